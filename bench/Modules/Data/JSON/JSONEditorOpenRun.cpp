// Opens one file in a real window and prints what the user feels, as one JSON line:
//   json_editor_open_run ours|bare FILE [KEYS] [--format] [--save]
// "ours" is the JSON editor's own Open (its view model and view); "bare" reads and decodes the
// file on the main thread and hands it to a bare QPlainTextEdit, as a plain editor would.
// Figures: open_ms (from the open to the end of the first paint showing the text), ready_ms
// (until the editor holds the whole text and takes typing), longest_block_ms (the longest the
// main loop went without turning until then, sampled by a 1 ms timer), typing_p99_ms / typing_max_ms (a key press after the first character until its repaint has
// finished, KEYS presses, 40 unless given, stopping after 20 s), rss_mb (resident memory after
// the open, beside file_mb). One side per process, so memory figures are the side's own.
// Ours then waits a second and a half after the typing, for its report of the typed text:
// idle_block_ms is the longest the main loop stood still meanwhile.
// With --format (ours only), a pretty-print of the whole text follows the typing: format_ms
// until its result is painted, format_block_ms the longest the main loop stood still meanwhile.
// With --save, a save of a copy of FILE follows: save_ms until it is on disk, save_block_ms.
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONEditorView.h"
#include "Modules/Data/JSON/JSONView.h"
#include "Modules/Data/JSON/JSONViewModel.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// Turns of the main loop, sampled by a 1 ms timer: the longest gap between two of them.
class LoopWatch final : public QObject
{
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_blocks.clear();
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick()
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        if (now - m_last >= 16)
            m_blocks.push_back({now - m_last, now});
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEnd = now;
        }
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;

public:
    // When the longest gap ended, from the start.
    double m_longestEnd = 0;
    // Every gap of 16 ms or more: its length and when it ended.
    std::vector<std::pair<double, double>> m_blocks;
};

// Records the end of the first paint of VIEWPORT once ARMED says the text is in.
class PaintProbe final : public QObject
{
public:
    PaintProbe(QWidget *viewport, std::function<bool()> armed) : m_armed(std::move(armed))
    {
        viewport->installEventFilter(this);
    }
    bool painted = false;
    QElapsedTimer clock;
    double paintedAtMs = 0;
    // How long the first paint itself took.
    double paintMs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || painted || m_inside || !m_armed())
            return false;
        m_inside = true;
        const double start = double(clock.nsecsElapsed()) / 1e6;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        painted = true;
        paintedAtMs = double(clock.nsecsElapsed()) / 1e6;
        paintMs = paintedAtMs - start;
        return true;
    }

private:
    std::function<bool()> m_armed;
    bool m_inside = false;
};

} // namespace

int main(int argc, char **argv)
{
    // The JSON tool records recent files and settings: they go to a folder of this run.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: json_editor_open_run ours|bare FILE [KEYS]\n");
        return 2;
    }
    const bool ours = arguments.at(1) == u"ours";
    QString path = QFileInfo(arguments.at(2)).absoluteFilePath();
    const int keys = arguments.size() > 3 && !arguments.at(3).startsWith(u"--") ? arguments.at(3).toInt() : 40;
    const bool formats = ours && arguments.contains(QStringLiteral("--format"));
    const bool saves = ours && arguments.contains(QStringLiteral("--save"));
    if (saves) {
        // The save writes over the file it opened: a copy of the input, never the input.
        const QString copy = home.path() + QStringLiteral("/") + QFileInfo(path).fileName();
        if (!QFile::copy(path, copy)) {
            std::fprintf(stderr, "could not copy %s\n", qPrintable(path));
            return 2;
        }
        path = copy;
    }

    const double fileMB = double(QFileInfo(path).size()) / (1 << 20);
    QWidget *window = nullptr;
    QPlainTextEdit *textView = nullptr;
    JSONView *jsonView = nullptr;
    if (ours) {
        // A window of its own, as in the application: its file and draft are kept.
        jsonView = new JSONView(QStringLiteral("bench"), nullptr);
        textView = jsonView->findChild<CodeEditorView *>()->textView();
        window = jsonView;
    } else {
        textView = new QPlainTextEdit;
        window = textView;
    }
    window->resize(1200, 800);
    window->show();
    // The window is up, painted and idle (its first document validated) before the clock starts.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);

    const double rssBefore = residentMB();
    // The window's first document (the welcome text) is up already: the file's own text counts.
    const qint64 versionBefore = ours ? jsonView->viewModel()->session()->documentVersion() : 0;
    PaintProbe probe(textView->viewport(), [=] {
        if (ours)
            return !jsonView->viewModel()->isLoading() && jsonView->viewModel()->session()->documentVersion() > versionBefore;
        return textView->document()->characterCount() > 1;
    });
    LoopWatch watch;
    watch.start();
    probe.clock.start();
    if (ours) {
        jsonView->viewModel()->loadFile(path);
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            textView->setPlainText(QString::fromUtf8(file.readAll()));
    }
    QElapsedTimer limit;
    limit.start();
    // The JSON editor refuses what it cannot show (a line over its limit) with an alert.
    const auto refused = [&] {
        return ours && !jsonView->viewModel()->isLoading()
               && jsonView->viewModel()->session()->committedText().isEmpty();
    };
    while (!probe.painted && !refused() && limit.elapsed() < 600'000)
        app.processEvents(QEventLoop::AllEvents, 5);
    if (refused()) {
        std::printf("{\"side\": \"ours\", \"file_mb\": %.1f, \"refused\": true, \"refused_after_ms\": %.0f, "
                    "\"longest_block_ms\": %.0f}\n",
                    fileMB, double(probe.clock.nsecsElapsed()) / 1e6,
                    watch.stop());
        std::fflush(stdout);
        std::_Exit(0);
    }
    // The editor takes typing from its first paint on; the open ends when the window that
    // follows the first screen is in too.
    for (int turn = 0; turn < 5; ++turn)
        app.processEvents(QEventLoop::AllEvents, 5);
    const double readyMs = double(probe.clock.nsecsElapsed()) / 1e6;
    const double longest = watch.stop();
    if (qEnvironmentVariableIsSet("BRINDLEX_BENCH_TRACE")) {
        std::fprintf(stderr, "longest block ended at %.0f ms (first paint ended %.0f ms, took %.1f ms)\n",
                     watch.m_longestEnd, probe.paintedAtMs, probe.paintMs);
        for (const auto &[length, end] : watch.m_blocks)
            std::fprintf(stderr, "block %.1f ms ended at %.0f ms\n", length, end);
    }
    const double rssAfter = residentMB();

    // Typing after the text's first character, each key until its repaint is done.
    textView->setFocus();
    QTextCursor caret = textView->textCursor();
    caret.setPosition(1);
    textView->setTextCursor(caret);
    std::vector<double> costs;
    QElapsedTimer typing;
    typing.start();
    for (int i = 0; i < keys && typing.elapsed() < 20'000; ++i) {
        QElapsedTimer one;
        one.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(textView, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(textView, &release);
        app.processEvents();
        textView->viewport()->repaint();
        costs.push_back(double(one.nsecsElapsed()) / 1e6);
    }
    if (qEnvironmentVariableIsSet("BRINDLEX_BENCH_TRACE")) {
        for (const double cost : costs)
            std::fprintf(stderr, "%.1f ", cost);
        std::fprintf(stderr, "\n");
    }
    std::sort(costs.begin(), costs.end());
    const auto percentile = [&costs](double p) {
        if (costs.empty())
            return 0.0;
        return costs[std::min(costs.size() - 1, std::size_t(p * double(costs.size() - 1) + 0.5))];
    };

    // A phase of work after the typing: how long until WHEN says it is done, and the longest
    // the main loop stood still meanwhile.
    const auto phase = [&](const std::function<void()> &start, const std::function<bool()> &done) {
        QElapsedTimer clock;
        watch.start();
        clock.start();
        start();
        while (!done() && clock.elapsed() < 600'000)
            app.processEvents(QEventLoop::AllEvents, 5);
        for (int turn = 0; turn < 5; ++turn)
            app.processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double longest = watch.stop();
        if (qEnvironmentVariableIsSet("BRINDLEX_BENCH_TRACE")) {
            for (const auto &[length, end] : watch.m_blocks)
                std::fprintf(stderr, "phase block %.1f ms ended at %.0f ms\n", length, end);
        }
        return std::pair{ms, longest};
    };
    QString extra;
    if (ours) {
        // The editor reports the typed text after a quiet second (the draft is written then).
        QElapsedTimer quiet;
        quiet.start();
        const auto [ms, block] = phase([] {}, [&] { return quiet.elapsed() >= 1500; });
        extra += QStringLiteral(", \"idle_block_ms\": %1").arg(block, 0, 'f', 0);
    }
    if (formats) {
        JSONDocumentSession *session = jsonView->viewModel()->session();
        const qint64 version = session->documentVersion();
        PaintProbe formatted(textView->viewport(), [session, version] { return session->documentVersion() > version; });
        formatted.clock.start();
        const auto [ms, block] = phase(
            [&] { jsonView->viewModel()->format(JSONViewModel::FormatCommand::pretty); },
            [&] { return formatted.painted; });
        extra += QStringLiteral(", \"format_ms\": %1, \"format_block_ms\": %2").arg(ms, 0, 'f', 0).arg(block, 0, 'f', 0);
    }
    if (saves) {
        std::optional<bool> saved;
        const auto [ms, block] = phase(
            [&] { jsonView->viewModel()->saveFile([&saved](bool ok) { saved = ok; }); },
            [&] { return saved.has_value(); });
        extra += QStringLiteral(", \"save_ms\": %1, \"save_block_ms\": %2, \"saved\": %3")
                     .arg(ms, 0, 'f', 0).arg(block, 0, 'f', 0).arg(saved.value_or(false) ? u"true" : u"false");
    }

    std::printf("{\"side\": \"%s\", \"file_mb\": %.1f, \"open_ms\": %.0f, \"ready_ms\": %.0f, \"longest_block_ms\": %.0f, "
                "\"typing_keys\": %zu, \"typing_p50_ms\": %.1f, \"typing_p99_ms\": %.1f, "
                "\"typing_max_ms\": %.1f, \"rss_mb\": %.0f, \"rss_growth_mb\": %.0f%s}\n",
                ours ? "ours" : "bare", fileMB,
                probe.painted ? probe.paintedAtMs : -1.0, readyMs, longest, costs.size(), percentile(0.5),
                percentile(0.99), costs.empty() ? 0.0 : costs.back(), rssAfter, rssAfter - rssBefore,
                qPrintable(extra));
    std::fflush(stdout);
    // Quitting without tearing down a 100 MB document keeps the run short.
    std::_Exit(0);
}
