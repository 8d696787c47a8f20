// The Markdown editor's interactive costs: colouring a visible range of a 10 MB document, a
// keystroke in a 5 MB document (its 95th percentile against one 60 Hz frame), keystroke to updated
// preview on a 200 KB document, and how many renders a burst of edits in one turn costs.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (the preview's web engine wants a display:
// QT_QPA_PLATFORM=xcb DISPLAY=:N).
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/MarkdownRendering/MarkdownRenderQueue.h"
#include "Components/MarkdownRendering/MarkdownRenderingView.h"
#include "Modules/Text/MarkdownEditor/MarkdownSyntaxHighlighter.h"
#include "Modules/Text/MarkdownEditor/MarkdownView.h"
#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"
#include "Platform/WebPreview.h"
#include "support/ViewBenchEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

// A deterministic Markdown text of about BYTES characters (the generator of markdown-beside.sh).
QString markdownOf(qsizetype bytes)
{
    static QHash<qsizetype, QString> made;
    if (made.contains(bytes))
        return made[bytes];
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("doc.md"));
    QProcess::execute(QStringLiteral("python3"),
                      {QStringLiteral(BRINDLEX_BENCH_DIR "/Modules/Text/make-markdown.py"),
                       QString::number(double(bytes) / (1024 * 1024)), out});
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    made[bytes] = QString::fromUtf8(file.readAll());
    return made[bytes];
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

void BM_ColourVisibleRange10MB(benchmark::State &state)
{
    const QString text = markdownOf(10 * 1024 * 1024);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const MarkdownSyntaxHighlighter highlighter(Theme::light(), font);
    const TextSnapshot snapshot(text);
    const MarkdownDocumentCache cache = highlighter.makeDocumentCache(snapshot);
    // About one screen (60 lines) plus the editor's margin, in the middle of the document.
    const TextRange visible{text.size() / 2, 8000};
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter.highlight(snapshot, visible, cache));
    state.counters["text_MB"] = double(text.size()) / (1024 * 1024);
}
BENCHMARK(BM_ColourVisibleRange10MB)->Unit(benchmark::kMillisecond);

void BM_DocumentCache10MB(benchmark::State &state)
{
    const QString text = markdownOf(10 * 1024 * 1024);
    const MarkdownSyntaxHighlighter highlighter(Theme::light(), QFont());
    const TextSnapshot snapshot(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter.makeDocumentCache(snapshot));
}
BENCHMARK(BM_DocumentCache10MB)->Unit(benchmark::kMillisecond);

// A window showing the editor with TEXT as its document.
struct Window
{
    QWidget top;
    MarkdownView *view;
    explicit Window(const QString &text)
    {
        auto &managers = bench_support::managers();
        managers.defaults.setBool(QStringLiteral("markdown.didLoadDemo"), true);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        managers.defaults.setString(QStringLiteral("markdown.") + id + QStringLiteral(".input"), text);
        view = new MarkdownView(id, &managers.environment, &top);
        auto *layout = new QVBoxLayout(&top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        top.resize(1400, 900);
        top.show();
        bench_support::spinUntil([] { return false; }, 300);
    }
    void key(QChar ch)
    {
        QWidget *target = view->editor()->textView();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
};

void BM_Keystroke5MB(benchmark::State &state)
{
    Window window(markdownOf(5 * 1024 * 1024));
    window.view->editor()->textView()->setFocus();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window.key(u'x');
        // The keystroke's own turn and what it queued for the next one (render request, colouring).
        QCoreApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(times, 0.50);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["frame_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_Keystroke5MB)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_KeystrokeToPreview200KB(benchmark::State &state)
{
    Window window(markdownOf(200 * 1024));
    MarkdownRenderingView *preview = window.view->preview();
    bool shown = false;
    QObject::connect(preview, &MarkdownRenderingView::liveUpdateShown, [&] { shown = true; });
    bench_support::spinUntil([&] { return shown; }, 30000);
    std::vector<double> times;
    for (auto _ : state) {
        shown = false;
        QElapsedTimer clock;
        clock.start();
        window.key(u'y');
        bench_support::spinUntil([&] { return shown; }, 30000);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(times, 0.50);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["web_engine"] = preview->preview() ? 1 : 0;
}
BENCHMARK(BM_KeystrokeToPreview200KB)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_RendersPerTurn(benchmark::State &state)
{
    const QString text = markdownOf(200 * 1024);
    double renders = 0;
    for (auto _ : state) {
        MarkdownRenderQueue queue;
        for (int i = 0; i < 20; ++i)
            queue.request(text + QString::number(i));
        bench_support::spinUntil([&] { return queue.isIdle(); }, 30000);
        renders = queue.renderCount();
    }
    state.counters["renders_for_20_edits_in_one_turn"] = renders;
}
BENCHMARK(BM_RendersPerTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WebPreview::prepareApplication();
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
