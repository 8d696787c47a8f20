// The tree-sitter text view beside a bare QPlainTextEdit (same font) on the same 5 MB JSON and YAML files
// (first paint; one typed character, painted), the incremental reparse at three file sizes,
// and the find bar's search of a two-letter needle in 50 MB of text. gen-data writes its JSON
// as one line; "json-lines" is the same records one per line, as a formatted file has them.
#include "Components/FastTextView/FastTextView.h"
#include "Components/FastTextView/TreeSitterDocument.h"
#include "Components/FastTextView/TreeSitterHighlighter.h"
#include "Components/FindBar/TextFindMatcher.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"
#include "support/BenchInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char *kinds[] = {"json", "yaml", "json-lines"};
constexpr int yamlKind = 1;

const QString &document(int kind, const char *sizeMB = "5")
{
    static std::map<std::pair<int, std::string>, QString> cache;
    auto &text = cache[{kind, sizeMB}];
    if (text.isEmpty()) {
        const QString format = QString::fromLatin1(kind == yamlKind ? "yaml" : "json");
        const QString path = bench_support::inputFile(format, QString::fromLatin1(sizeMB), format);
        text = QString::fromUtf8(bench_support::readAll(path));
        if (kind == 2)
            text.replace(QStringLiteral("},{\"id\""), QStringLiteral("},\n{\"id\""));
    }
    return text;
}

TreeSitterGrammars::Syntax syntaxOf(int kind)
{
    return kind == yamlKind ? TreeSitterGrammars::Syntax::YAML : TreeSitterGrammars::Syntax::JSON;
}

// Where typing happens: inside a string value near the middle of the text.
int typingPosition(const QString &text, int kind)
{
    const QString marker = kind != yamlKind ? QStringLiteral("\"name\": \"user") : QStringLiteral("name: user");
    return int(text.indexOf(marker, text.size() / 2) + marker.size());
}

// Puts the caret of VIEW at the typing position by a jump, in the true text: a text held in a
// window has only part of itself in the view's document.
void placeCaretForTyping(FastTextView &view, const QString &text, int kind)
{
    const int position = typingPosition(text, kind);
    const int line = int(QStringView(text).first(position).count(u'\n')) + 1;
    const int column = position - int(text.lastIndexOf(u'\n', position - 1));
    view.setJumpRequest(TextJumpRequest{QUuid::createUuid(), line, column});
}

void spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Managers
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    SettingsManager settings{defaults};
    ThemeManager themes{defaults, [this] {
                            ThemeManager::Options options;
                            options.userFolder = dir.filePath(QStringLiteral("Themes"));
                            options.print = [](const QString &) {};
                            return options;
                        }()};
};

Managers &managers()
{
    static Managers instance;
    return instance;
}

std::unique_ptr<FastTextView> makeFastTextView(const QString &text, int kind)
{
    auto view = std::make_unique<FastTextView>(text, FastTextView::Options{kind == yamlKind ? QStringLiteral("yaml") : QStringLiteral("json")},
                                               &managers().themes, &managers().settings);
    view->resize(900, 700);
    // A large text goes in over several turns, the view read-only meanwhile.
    spinUntil([&] { return !view->textView()->isReadOnly(); });
    return view;
}

bool idle(const FastTextView &view)
{
    return view.highlighter() && !view.highlighter()->isBusy() && view.highlighter()->appliedColouringCount() > 0;
}

// --- first paint --------------------------------------------------------------------------

void BM_FirstPaint_BarePlainTextEdit(benchmark::State &state)
{
    const QString &text = document(int(state.range(0)));
    for (auto _ : state) {
        auto view = std::make_unique<QPlainTextEdit>();
        view->resize(900, 700);
        view->setFont(managers().settings.effectiveFont());
        view->setPlainText(text);
        view->show();
        view->viewport()->repaint();
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(kinds[state.range(0)]);
}
BENCHMARK(BM_FirstPaint_BarePlainTextEdit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPaint_FastTextView(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString &text = document(kind);
    for (auto _ : state) {
        auto view = makeFastTextView(text, kind);
        view->show();
        view->textView()->viewport()->repaint();
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(kinds[kind]);
}
BENCHMARK(BM_FirstPaint_FastTextView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Until the visible text is coloured and painted (the parse runs on the view's own queue).
void BM_FirstColouredPaint_FastTextView(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString &text = document(kind);
    for (auto _ : state) {
        auto view = makeFastTextView(text, kind);
        view->show();
        view->textView()->viewport()->repaint();
        spinUntil([&] { return idle(*view); });
        view->textView()->viewport()->repaint();
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(kinds[kind]);
}
BENCHMARK(BM_FirstColouredPaint_FastTextView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- typing -------------------------------------------------------------------------------

// One character typed and painted; a backspace outside the timing keeps the text the same.
template<typename Settle>
void typeCharacters(benchmark::State &state, QPlainTextEdit *edit, int position, Settle settle)
{
    // A negative position: the caret is where the caller put it.
    if (position >= 0) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }
    edit->ensureCursorVisible();
    edit->viewport()->repaint();
    settle();
    QElapsedTimer clock;
    qint64 keyNs = 0;
    qint64 paintNs = 0;
    std::vector<qint64> perKey;
    for (auto _ : state) {
        clock.start();
        QTest::keyClick(edit, Qt::Key_A);
        const qint64 key = clock.nsecsElapsed();
        keyNs += key;
        clock.start();
        edit->viewport()->repaint();
        const qint64 paint = clock.nsecsElapsed();
        paintNs += paint;
        perKey.push_back(key + paint);
        state.PauseTiming();
        settle();
        QTest::keyClick(edit, Qt::Key_Backspace);
        edit->viewport()->repaint();
        settle();
        state.ResumeTiming();
    }
    const double count = double(std::max<int64_t>(1, state.iterations()));
    state.counters["key_us"] = double(keyNs) / count / 1000;
    state.counters["paint_us"] = double(paintNs) / count / 1000;
    // A key and its repaint, the 99th percentile of this run's keys.
    if (!perKey.empty()) {
        std::sort(perKey.begin(), perKey.end());
        state.counters["p99_us"] = double(perKey[std::min(perKey.size() - 1, perKey.size() * 99 / 100)]) / 1000;
    }
}

void BM_TypeCharacter_BarePlainTextEdit(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString &text = document(kind);
    QPlainTextEdit view;
    view.resize(900, 700);
    view.setFont(managers().settings.effectiveFont());
    view.setPlainText(text);
    view.show();
    typeCharacters(state, &view, typingPosition(text, kind), [] { QCoreApplication::processEvents(); });
    state.SetLabel(kinds[kind]);
}
BENCHMARK(BM_TypeCharacter_BarePlainTextEdit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_TypeCharacter_FastTextView(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString &text = document(kind);
    auto view = makeFastTextView(text, kind);
    view->setOnTextChange([](const QString &) {});
    view->show();
    placeCaretForTyping(*view, text, kind);
    typeCharacters(state, view->textView(), -1, [&] {
        QCoreApplication::processEvents();
        spinUntil([&] { return idle(*view); });
    });
    state.SetLabel(kinds[kind]);
}
BENCHMARK(BM_TypeCharacter_FastTextView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The same with the tool's text hand-over, the reparse and the recolouring waited for and
// painted: the latency until the typed character shows its final colour.
void BM_TypeCharacterUntilRecoloured_FastTextView(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString &text = document(kind);
    auto view = makeFastTextView(text, kind);
    view->setOnTextChange([](const QString &) {});
    view->show();
    QPlainTextEdit *edit = view->textView();
    auto settle = [&] {
        QCoreApplication::processEvents();
        spinUntil([&] { return idle(*view); });
    };
    placeCaretForTyping(*view, text, kind);
    edit->ensureCursorVisible();
    settle();
    for (auto _ : state) {
        QTest::keyClick(edit, Qt::Key_A);
        edit->viewport()->repaint();
        settle();
        edit->viewport()->repaint();
        state.PauseTiming();
        QTest::keyClick(edit, Qt::Key_Backspace);
        settle();
        state.ResumeTiming();
    }
    state.SetLabel(kinds[kind]);
}
BENCHMARK(BM_TypeCharacterUntilRecoloured_FastTextView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// --- incremental reparse ------------------------------------------------------------------

// A typed character and the reparse it needs, at 1, 10 and 50 MB: the cost follows the edit,
// not the file. The counters split it into the edit (buffer and tree) and the parse.
void BM_TypeAndReparse(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const std::string size = std::to_string(state.range(1));
    const QString &text = document(kind, size.c_str());
    TreeSitterDocument parsed(syntaxOf(kind));
    parsed.setText(text);
    parsed.parse();
    const int position = typingPosition(text, kind);
    QElapsedTimer clock;
    qint64 editNs = 0;
    qint64 parseNs = 0;
    for (auto _ : state) {
        clock.start();
        parsed.applyEdit(position, 0, QStringLiteral("a"));
        editNs += clock.nsecsElapsed();
        clock.start();
        parsed.parse();
        parseNs += clock.nsecsElapsed();
        benchmark::DoNotOptimize(parsed.tree());
        state.PauseTiming();
        parsed.applyEdit(position, 1, QString());
        parsed.parse();
        state.ResumeTiming();
    }
    const double count = double(std::max<int64_t>(1, state.iterations()));
    state.counters["edit_us"] = double(editNs) / count / 1000;
    state.counters["parse_us"] = double(parseNs) / count / 1000;
    state.counters["incremental"] = parsed.lastParseWasIncremental() ? 1 : 0;
    state.SetLabel(std::string(kinds[kind]) + " " + size + " MB");
}
BENCHMARK(BM_TypeAndReparse)->ArgsProduct({{0, 1, 2}, {1, 10, 50}})->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The colouring of one window (visible text and margin) after the reparse.
void BM_HighlightWindow(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString &text = document(kind);
    TreeSitterDocument parsed(syntaxOf(kind));
    parsed.setText(text);
    parsed.parse();
    const qsizetype middle = text.size() / 2;
    qsizetype spans = 0;
    for (auto _ : state) {
        const auto result = parsed.highlight({middle - 8000, 18000});
        spans = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["spans"] = double(spans);
    state.SetLabel(std::string(kinds[kind]) + (parsed.hasTree() ? "" : " (no tree: ") + parsed.error().toStdString());
}
BENCHMARK(BM_HighlightWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// --- find bar -----------------------------------------------------------------------------

void BM_FindBarSearch(benchmark::State &state)
{
    static const QByteArray bytes = bench_support::readAll(
        bench_support::inputFile(QStringLiteral("text"), QStringLiteral("50"), QStringLiteral("txt")));
    static const QString text = QString::fromUtf8(bytes);
    qsizetype matches = 0;
    for (auto _ : state) {
        const QList<TextRange> found = TextFindMatcher::findRanges(QStringLiteral("er"), text);
        matches = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_FindBarSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtWarningMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
