#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr auto kUsage = R"(Usage: brindlex-cli [--help] [--version] <action> [arguments]

Runs Brindlex's automation actions without opening a window.

Options:
  -h, --help      Show this help and exit.
  -v, --version   Show the version and exit.
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindlex-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRINDLEX_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << kUsage;
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-v")) {
        out << "brindlex-cli " << BRINDLEX_VERSION << '\n';
        return 0;
    }
    err << "brindlex-cli: unknown action '" << args.first() << "'. See 'brindlex-cli --help'.\n";
    return 2;
}
