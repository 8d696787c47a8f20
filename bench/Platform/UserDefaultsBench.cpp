// The user-defaults file with large values kept beside it: a keystroke in one tool (its small
// text set and written) while other tools keep texts of 5 KB or 5 MB, the keystroke in the
// tool that holds the large text itself, and start-up with none or ten such texts.
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString text(qsizetype size, int seed)
{
    QString out(size, u'a');
    for (qsizetype i = 0; i < size; i += 97)
        out[i] = QChar(char16_t(u'a' + (i / 97 + seed) % 26));
    return out;
}

// A keystroke in a tool whose text is small, beside another tool's text of range(0) bytes.
void BM_UserDefaultsKeystroke(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setString(QStringLiteral("markdown.W.input"), text(state.range(0), 1));
    defaults.setString(QStringLiteral("regex.W.pattern"), QStringLiteral("a+b"));
    defaults.flush();
    QString typed = text(2000, 2);
    int i = 0;
    for (auto _ : state) {
        typed[i++ % typed.size()] = u'x';
        defaults.setString(QStringLiteral("http.W.input"), typed);
        benchmark::DoNotOptimize(defaults.flush());
    }
}
BENCHMARK(BM_UserDefaultsKeystroke)->Arg(5 << 10)->Arg(5 << 20)->Unit(benchmark::kMicrosecond);

// A keystroke in the tool whose text is range(0) bytes: that text alone is written again.
void BM_UserDefaultsKeystrokeInTheLargeText(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    QString typed = text(state.range(0), 3);
    defaults.setString(QStringLiteral("markdown.W.input"), typed);
    defaults.flush();
    int i = 0;
    for (auto _ : state) {
        typed[(i++ * 7919) % typed.size()] = u'x';
        defaults.setString(QStringLiteral("markdown.W.input"), typed);
        benchmark::DoNotOptimize(defaults.flush());
    }
}
BENCHMARK(BM_UserDefaultsKeystrokeInTheLargeText)
    ->Arg(5 << 10)
    ->Arg(5 << 20)
    ->Unit(benchmark::kMicrosecond);

// Start-up: the file is read and one setting looked up, with range(0) texts of 5 MB stored.
void BM_UserDefaultsStartUp(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(path);
        for (int i = 0; i < 40; ++i)
            defaults.setString(QStringLiteral("setting.%1").arg(i), QStringLiteral("value %1").arg(i));
        for (int i = 0; i < state.range(0); ++i)
            defaults.setString(QStringLiteral("tool.%1.input").arg(i), text(5 << 20, i));
        defaults.flush();
    }
    for (auto _ : state) {
        UserDefaults defaults(path);
        benchmark::DoNotOptimize(defaults.string(QStringLiteral("setting.7")));
    }
}
BENCHMARK(BM_UserDefaultsStartUp)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same start-up with the texts inside the main file, as it was before side files.
void BM_UserDefaultsStartUpInline(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QVariantMap values;
    for (int i = 0; i < 40; ++i)
        values.insert(QStringLiteral("setting.%1").arg(i), QStringLiteral("value %1").arg(i));
    for (int i = 0; i < state.range(0); ++i)
        values.insert(QStringLiteral("tool.%1.input").arg(i), text(5 << 20, i));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(UserDefaults::encode(values)) < 0)
        state.SkipWithError("could not write the file");
    file.close();
    for (auto _ : state) {
        UserDefaults defaults(path);
        benchmark::DoNotOptimize(defaults.string(QStringLiteral("setting.7")));
    }
}
BENCHMARK(BM_UserDefaultsStartUpInline)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
