// text_analysis_run diff-lines A B | diff-words A B | stats FILE | replace FILE | find FILE
//
// One job of the text analysis tools as a whole process: read the files as the tools do (UTF-8
// into UTF-16 text), do the work and write what the outside program would (the changed lines of
// the rendering, the counts, the replaced text).
#include "Components/TextPatterns/ICURegularExpression.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Text/Regex/RegexReplacementTemplate.h"
#include "Modules/Text/TextCompare/TextCompareDiff.h"
#include "Modules/Text/TextAnalysis/TextStatistics.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

// A file's text as the text inspector opens one (the fast decoder), or with Qt's decoder,
// which the comparison tool's figures were measured with.
enum class Decoder { inspector, qt };

QString readText(const char *path, Decoder decoder = Decoder::qt)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    const QByteArray bytes = file.readAll();
    return decoder == Decoder::inspector ? StringExtensions::decodeUtf8Replacing(bytes) : QString::fromUtf8(bytes);
}

// The time of the work alone, after the files are read, on standard error.
void reportWork(const QElapsedTimer &clock)
{
    std::fprintf(stderr, "work %lld ms\n", static_cast<long long>(clock.elapsed()));
}

int diff(TextDiffResult::Mode mode, const char *a, const char *b)
{
    const QString original = readText(a);
    const QString updated = readText(b);
    QElapsedTimer work;
    work.start();
    const auto result = TextDiffResult::make(mode, original, updated);
    reportWork(work);
    // What the result view formats first: one screen of lines.
    QElapsedTimer clock;
    clock.start();
    const DiffStyledText screen = result->lines(0, 60);
    const qint64 showMs = clock.elapsed();
    qint64 changed = 0;
    for (const DiffRun &run : result->runs())
        if (run.kind != DiffItemKind::unchanged)
            changed += run.count;
    std::printf("%lld lines, %lld changed items, first screen in %lld ms (%lld units)\n",
                static_cast<long long>(result->lineCount()), static_cast<long long>(changed),
                static_cast<long long>(showMs), static_cast<long long>(screen.text.size()));
    return 0;
}

int stats(const char *path)
{
    const QString text = readText(path, Decoder::inspector);
    QElapsedTimer work;
    work.start();
    const TextStats stats = TextStatistics::analyzeText(text, false);
    reportWork(work);
    std::printf("%lld %lld %lld\n", static_cast<long long>(stats.lineCount),
                static_cast<long long>(stats.wordCount), static_cast<long long>(stats.charCount));
    return 0;
}

int replace(const char *path)
{
    const QString text = readText(path, Decoder::inspector);
    QElapsedTimer work;
    work.start();
    const auto expression = ICURegularExpression::compile(QStringLiteral("\\d+"));
    bool timedOut = false;
    const QString out = RegexReplacementTemplate::replaceAll(*expression, text, QStringLiteral("X"), 600000, &timedOut);
    reportWork(work);
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return timedOut ? 1 : 0;
}

int find(const char *path)
{
    const QString text = readText(path, Decoder::inspector);
    QElapsedTimer work;
    work.start();
    const auto expression = ICURegularExpression::compile(QStringLiteral("\\d+"));
    qint64 count = 0;
    const bool finished = expression->forEachMatch(text, 600000, [&](qsizetype, qsizetype, const auto &) { ++count; });
    reportWork(work);
    std::printf("%lld\n", static_cast<long long>(count));
    return finished ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "diff-lines") == 0)
        return diff(TextDiffResult::Mode::line, argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "diff-words") == 0)
        return diff(TextDiffResult::Mode::word, argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "stats") == 0)
        return stats(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "replace") == 0)
        return replace(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "find") == 0)
        return find(argv[2]);
    std::fprintf(stderr, "usage: text_analysis_run diff-lines A B | diff-words A B | stats FILE | replace FILE | find FILE\n");
    return 2;
}
