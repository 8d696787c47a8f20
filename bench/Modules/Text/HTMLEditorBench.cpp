// The HTML editor on large documents: colouring the visible part of a 10 MB page (what the
// editor asks of the highlighter for one screen), and a keystroke in the real tool view holding
// a 5 MB page, from the key press to the end of the work it causes (stored text, colouring,
// layout, painting), with its median and 95th percentile.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/HTMLSyntax/HTMLSyntaxHighlighter.h"
#include "Modules/Text/HTMLEditor/HTMLEditorView.h"
#include "Platform/UserDefaults.h"
#include "support/OffscreenBenchMain.h"
#include "support/ViewBenchEnvironment.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// A page of repeated sections with attributes, comments, text and inline blocks.
QString page(qsizetype bytes)
{
    const QString section = QStringLiteral(
        "<!-- section -->\n<section class=\"card\" data-index=\"7\" title='A card'>\n"
        "  <h2 id=\"s7\">Section</h2>\n  <p>Some <b>bold</b> and <i>italic</i> text with a "
        "<a href=\"page.html\" title=\"Page\">link</a>.</p>\n  <img src=\"img.png\" alt=\"Image\">\n"
        "  <ul><li>one</li><li>two</li></ul>\n</section>\n");
    QString out = QStringLiteral("<!doctype html>\n<html>\n<body>\n");
    out.reserve(bytes + section.size());
    while (out.size() < bytes)
        out += section;
    return out;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_HTMLColourVisibleRange(benchmark::State &state)
{
    static const TextSnapshot text(page(10 * 1024 * 1024));
    const HTMLSyntaxHighlighter highlighter(bench_support::managers().themes.theme());
    // One screen of about 60 lines of 80 columns, with the editor's margin, in the middle.
    const TextRange range {text.length() / 2, 60 * 80 * 2};
    qsizetype spans = 0;
    for (auto _ : state) {
        const QList<CodeEditorSpan> result = highlighter.makeSpans(text, range);
        spans = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["spans"] = double(spans);
}
BENCHMARK(BM_HTMLColourVisibleRange)->Unit(benchmark::kMillisecond);

void BM_HTMLKeystroke5MB(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults &defaults = UserDefaults::standard();
    const QString windowID = QStringLiteral("6A1B2C3D-0000-4000-8000-00000000BE5C");
    const QString text = page(5 * 1024 * 1024);
    defaults.setString(QStringLiteral("html.") + windowID + QStringLiteral(".input"), text);
    auto *view = new HTMLEditorView(windowID, &bench_support::managers().environment);
    view->resize(1200, 800);
    view->show();
    bench_support::spinUntil([view] { return view->editor() && !view->editor()->text().isEmpty(); });
    runEventLoopFor(500);
    CodeEditorTextView *target = view->editor()->textView();
    QTextCursor cursor(target->document());
    cursor.setPosition(int(text.size() / 2));
    target->setTextCursor(cursor);
    target->centerCursor();
    target->setFocus();
    runEventLoopFor(300);

    std::vector<double> times;
    for (auto _ : state) {
        const double start = threadSeconds();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        // The work the key caused, on the main thread (waiting costs no thread time).
        runEventLoopFor(30);
        const double elapsed = threadSeconds() - start;
        times.push_back(elapsed * 1000);
        state.SetIterationTime(elapsed);
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    delete view;
    defaults.remove(QStringLiteral("html.") + windowID + QStringLiteral(".input"));
}
BENCHMARK(BM_HTMLKeystroke5MB)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Private folders, so the bench never touches the user's own defaults.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toLocal8Bit());
    return bench_support::runOffscreenBenchmarks(argc, argv);
}
