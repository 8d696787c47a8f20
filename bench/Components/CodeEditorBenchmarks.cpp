// The code editor beside a bare QPlainTextEdit holding the same text: time from setting a
// whole JSON document to the first (coloured) paint, and the main-thread cost of one typed
// character in the middle (key handling, layout, applying the new colours, painting). Inputs
// come from the shared generator: the minified JSON it writes (one long line) and the same
// records laid out one value per line.
#include "Components/CodeEditor/CodeEditorDefaults.h"
#include "Components/CodeEditor/CodeEditorGutterView.h"
#include "Components/CodeEditor/CodeEditorHighlightingPipeline.h"
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Platform/SerialQueue.h"
#include "SimpleJsonHighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>

namespace {

double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Two-space layout, one value per line, strings copied untouched.
QString prettyPrinted(const QString &json)
{
    QString out;
    out.reserve(json.size() * 2);
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    auto newline = [&] {
        out += u'\n';
        out += QString(depth * 2, u' ');
    };
    for (QChar ch : json) {
        if (inString) {
            out += ch;
            if (escaped)
                escaped = false;
            else if (ch == u'\\')
                escaped = true;
            else if (ch == u'"')
                inString = false;
            continue;
        }
        switch (ch.unicode()) {
        case u'"':
            inString = true;
            out += ch;
            break;
        case u'{':
        case u'[':
            out += ch;
            ++depth;
            newline();
            break;
        case u'}':
        case u']':
            --depth;
            newline();
            out += ch;
            break;
        case u',':
            out += ch;
            newline();
            break;
        case u' ':
            break;
        case u':':
            out += u": ";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

const QString &document(int megabytes, bool pretty)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, bool>, QString> texts;
    auto key = std::make_pair(megabytes, pretty);
    auto it = texts.find(key);
    if (it != texts.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("data-%1.json").arg(megabytes));
    if (!QFile::exists(path)) {
        QProcess::execute(QStringLiteral(BRINDLEX_GEN_DATA),
                          {QStringLiteral("json"), QString::number(megabytes), path});
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read generated data %s", qPrintable(path));
    QString text = QString::fromUtf8(file.readAll());
    if (pretty)
        text = prettyPrinted(text);
    return texts.emplace(key, std::move(text)).first->second;
}

// A place in the middle of the text, inside a string value, where typing keeps the colours.
int middlePosition(const QString &text)
{
    const qsizetype note = text.indexOf(u"\"note\": \"", text.size() / 2);
    return static_cast<int>(note < 0 ? text.size() / 2 : note + 11);
}

void settle(CodeEditorView *editor)
{
    // Let the initial colouring, the cache build and its colouring finish.
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        CodeEditorDefaults::cacheQueue().drain();
        CodeEditorDefaults::highlightingQueue().drain();
        QCoreApplication::processEvents();
        if (editor && editor->pipeline()->hasDocumentCache() && !editor->pipeline()->isCacheRebuildScheduled())
            break;
    }
    QCoreApplication::processEvents();
}

struct Editors
{
    std::unique_ptr<QPlainTextEdit> bare;
    std::unique_ptr<CodeEditorView> editor;
};

QPlainTextEdit *makeBare()
{
    auto *bare = new QPlainTextEdit;
    bare->setFrameShape(QFrame::NoFrame);
    bare->setLineWrapMode(QPlainTextEdit::NoWrap);
    bare->setFont(CodeEditorAppearance::systemDefault().font);
    bare->resize(1000, 700);
    bare->show();
    return bare;
}

CodeEditorView *makeEditor()
{
    auto *editor = new CodeEditorView(std::make_shared<SimpleJsonHighlighter>());
    editor->setWordWrap(false);
    editor->resize(1000 + editor->gutter()->preferredWidth(), 700);
    editor->show();
    return editor;
}

// Counts the paints of the widgets below a root during keystrokes and the main-thread time
// they take, so painting can be told apart from key handling, layout and colouring.
class PaintCounter : public QObject
{
public:
    bool counting = false;
    bool inPaint = false;
    double paintSeconds = 0;
    std::map<QString, int> counts;
    void watch(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *child : root->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && counting && !inPaint) {
            ++counts[QString::fromLatin1(o->metaObject()->className()) + u':' + o->objectName()];
            // Delivered from here, inside the paint the widget system set up, so its time is known.
            inPaint = true;
            const double start = threadSeconds();
            QCoreApplication::sendEvent(o, event);
            paintSeconds += threadSeconds() - start;
            inPaint = false;
            return true;
        }
        return false;
    }
    void report(benchmark::State &state)
    {
        state.counters["paint_ms"] = paintSeconds * 1000 / double(state.iterations());
        int total = 0;
        for (auto &[name, n] : counts)
            total += n;
        state.counters["paints"] = double(total) / double(state.iterations());
    }
};

class PaintWatcher : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Time from handing over the text to the end of the first paint.
template<typename SetText>
void measureFirstPaint(benchmark::State &state, QWidget *viewport, SetText setText, std::function<void()> clear)
{
    PaintWatcher watcher;
    viewport->installEventFilter(&watcher);
    for (auto _ : state) {
        clear();
        QCoreApplication::processEvents();
        watcher.painted = false;
        QElapsedTimer timer;
        timer.start();
        setText();
        while (!watcher.painted) {
            viewport->update();
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
    viewport->removeEventFilter(&watcher);
}

void BM_FirstPaint_Bare(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<QPlainTextEdit> bare(makeBare());
    measureFirstPaint(
        state, bare->viewport(), [&] { bare->setPlainText(text); }, [&] { bare->setPlainText(QString()); });
}

void BM_FirstPaint_Editor(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<CodeEditorView> editor(makeEditor());
    measureFirstPaint(
        state, editor->textView()->viewport(), [&] { editor->setText(text); },
        [&] {
            editor->setText(QString());
            settle(editor.get());
        });
}

void sendKey(QWidget *target, QChar ch)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Runs the event loop for MS milliseconds. Waiting costs the main thread no CPU time, so what
// the thread spends in this time is the work the keystroke caused: handling the key, laying
// out the line, applying the new colours and painting what changed.
void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr int kKeystrokeWindowMs = 40;

template<typename View>
void placeCaretInTheMiddle(View *view, const QString &text)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(middlePosition(text));
    view->setTextCursor(cursor);
    view->centerCursor();
}

// Each keystroke goes into the next string value, so no line grows long over the run.
template<typename View>
void moveCaretToNextValue(View *view)
{
    QTextCursor cursor = view->textCursor();
    const QTextCursor found = view->document()->find(QStringLiteral("\"note\": \""), cursor);
    if (found.isNull())
        return;
    cursor.setPosition(found.selectionEnd() + 2);
    view->setTextCursor(cursor);
}

void BM_Typing_Bare(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<QPlainTextEdit> bare(makeBare());
    bare->setPlainText(text);
    placeCaretInTheMiddle(bare.get(), text);
    runEventLoopFor(200);
    PaintCounter paints;
    paints.watch(bare.get());
    double sendTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moveCaretToNextValue(bare.get());
        runEventLoopFor(kKeystrokeWindowMs);
        state.ResumeTiming();
        const double start = threadSeconds();
        paints.counting = true;
        sendKey(bare.get(), u'x');
        sendTime += threadSeconds() - start;
        runEventLoopFor(kKeystrokeWindowMs);
        state.SetIterationTime(threadSeconds() - start);
        paints.counting = false;
    }
    state.counters["key_ms"] = sendTime * 1000 / double(state.iterations());
    paints.report(state);
}

void BM_Typing_Editor(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<CodeEditorView> editor(makeEditor());
    editor->setText(text);
    placeCaretInTheMiddle(editor->textView(), text);
    settle(editor.get());
    runEventLoopFor(200);
    const int appliedBefore = editor->pipeline()->appliedColouringCount();
    PaintCounter paints;
    paints.watch(editor.get());
    double sendTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moveCaretToNextValue(editor->textView());
        settle(editor.get());
        runEventLoopFor(kKeystrokeWindowMs);
        state.ResumeTiming();
        const double start = threadSeconds();
        paints.counting = true;
        sendKey(editor->textView(), u'x');
        sendTime += threadSeconds() - start;
        runEventLoopFor(kKeystrokeWindowMs);
        state.SetIterationTime(threadSeconds() - start);
        paints.counting = false;
        state.PauseTiming();
        // The pause after typing: the cache rebuild and its colouring, outside the keystroke.
        settle(editor.get());
        runEventLoopFor(CodeEditorHighlightingPipeline::cacheRebuildDelayMs + 50);
        settle(editor.get());
        state.ResumeTiming();
    }
    state.counters["colourings"] = editor->pipeline()->appliedColouringCount() - appliedBefore;
    state.counters["key_ms"] = sendTime * 1000 / double(state.iterations());
    paints.report(state);
}

// Paging down through the text, one page a step, each step until its repaint has finished: the
// editor moves its window as it goes. "max_ms" is the slowest step.
template<typename Step>
void measurePaging(benchmark::State &state, QWidget *viewport, Step step)
{
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        step();
        QCoreApplication::processEvents();
        viewport->repaint();
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["max_ms"] = slowest * 1000;
}

// The editor holding the benchmark's document, coloured and settled.
CodeEditorView *makeSettledEditor(const benchmark::State &state)
{
    CodeEditorView *editor = makeEditor();
    editor->setText(document(static_cast<int>(state.range(0)), state.range(1) != 0));
    settle(editor);
    runEventLoopFor(200);
    return editor;
}

// The bar that scrolls the whole text: the overview bar of a windowed one.
QScrollBar *scrollBarOf(CodeEditorView *editor)
{
    return editor->textView()->textMirror().isWindowed() ? editor->overviewScrollBar()
                                                         : editor->textView()->verticalScrollBar();
}

void BM_PageDown_Bare(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<QPlainTextEdit> bare(makeBare());
    bare->setPlainText(text);
    runEventLoopFor(200);
    measurePaging(state, bare->viewport(),
                  [&] { bare->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); });
}

void BM_PageDown_Editor(benchmark::State &state)
{
    std::unique_ptr<CodeEditorView> editor(makeSettledEditor(state));
    QScrollBar *bar = scrollBarOf(editor.get());
    measurePaging(state, editor->textView()->viewport(),
                  [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
}

// Dragging the scroll bar's thumb to places all over the text, each until its repaint has finished.
void BM_JumpAnywhere_Bare(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<QPlainTextEdit> bare(makeBare());
    bare->setPlainText(text);
    runEventLoopFor(200);
    QScrollBar *bar = bare->verticalScrollBar();
    int i = 0;
    measurePaging(state, bare->viewport(), [&] { bar->setValue(int(qint64(bar->maximum()) * ((i++ * 37) % 100) / 100)); });
}

void BM_JumpAnywhere_Editor(benchmark::State &state)
{
    std::unique_ptr<CodeEditorView> editor(makeSettledEditor(state));
    QScrollBar *bar = scrollBarOf(editor.get());
    int i = 0;
    measurePaging(state, editor->textView()->viewport(),
                  [&] { bar->setValue(int(qint64(bar->maximum()) * ((i++ * 37) % 100) / 100)); });
}

// Taking back a formatting of the whole text, until the repaint has finished.
void BM_UndoFormatting_Bare(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), false);
    const QString &formatted = document(static_cast<int>(state.range(0)), true);
    std::unique_ptr<QPlainTextEdit> bare(makeBare());
    bare->setPlainText(text);
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor all(bare->document());
        all.select(QTextCursor::Document);
        all.insertText(formatted);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        bare->undo();
        QCoreApplication::processEvents();
        bare->viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
}

void BM_UndoFormatting_Editor(benchmark::State &state)
{
    const QString &text = document(static_cast<int>(state.range(0)), false);
    const QString &formatted = document(static_cast<int>(state.range(0)), true);
    std::unique_ptr<CodeEditorView> editor(makeEditor());
    editor->setText(text, 1);
    settle(editor.get());
    int version = 1;
    for (auto _ : state) {
        state.PauseTiming();
        editor->setTextAsEdit(formatted, ++version);
        settle(editor.get());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        editor->textView()->undo();
        QCoreApplication::processEvents();
        editor->textView()->viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
}

// Arguments: megabytes, and 1 for the records laid out one value per line (0: the generator's
// minified single line). A keystroke's cost varies with what the machine's other threads do, so
// the typing runs are long enough for a steady mean; compare with --benchmark_repetitions=5.
void arguments(benchmark::internal::Benchmark *b, int megabytes, int pretty, int iterations)
{
    b->Args({megabytes, pretty})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

} // namespace

BENCHMARK(BM_FirstPaint_Bare)->Apply([](auto *b) { arguments(b, 5, 0, 3); });
BENCHMARK(BM_FirstPaint_Editor)->Apply([](auto *b) { arguments(b, 5, 0, 3); });
BENCHMARK(BM_FirstPaint_Bare)->Apply([](auto *b) { arguments(b, 5, 1, 3); });
BENCHMARK(BM_FirstPaint_Editor)->Apply([](auto *b) { arguments(b, 5, 1, 3); });
BENCHMARK(BM_FirstPaint_Bare)->Apply([](auto *b) { arguments(b, 50, 0, 1); });
BENCHMARK(BM_FirstPaint_Editor)->Apply([](auto *b) { arguments(b, 50, 0, 1); });
BENCHMARK(BM_FirstPaint_Bare)->Apply([](auto *b) { arguments(b, 50, 1, 1); });
BENCHMARK(BM_FirstPaint_Editor)->Apply([](auto *b) { arguments(b, 50, 1, 1); });
BENCHMARK(BM_Typing_Bare)->Apply([](auto *b) { arguments(b, 5, 1, 60); });
BENCHMARK(BM_Typing_Editor)->Apply([](auto *b) { arguments(b, 5, 1, 60); });
BENCHMARK(BM_Typing_Bare)->Apply([](auto *b) { arguments(b, 5, 0, 3); });
BENCHMARK(BM_Typing_Editor)->Apply([](auto *b) { arguments(b, 5, 0, 3); });
BENCHMARK(BM_Typing_Bare)->Apply([](auto *b) { arguments(b, 50, 1, 30); });
BENCHMARK(BM_Typing_Editor)->Apply([](auto *b) { arguments(b, 50, 1, 30); });
BENCHMARK(BM_Typing_Bare)->Apply([](auto *b) { arguments(b, 50, 0, 1); });
BENCHMARK(BM_PageDown_Bare)->Apply([](auto *b) { arguments(b, 50, 1, 100); });
BENCHMARK(BM_PageDown_Editor)->Apply([](auto *b) { arguments(b, 50, 1, 100); });
BENCHMARK(BM_PageDown_Editor)->Apply([](auto *b) { arguments(b, 50, 0, 100); });
BENCHMARK(BM_JumpAnywhere_Bare)->Apply([](auto *b) { arguments(b, 50, 1, 20); });
BENCHMARK(BM_JumpAnywhere_Editor)->Apply([](auto *b) { arguments(b, 50, 1, 20); });
BENCHMARK(BM_JumpAnywhere_Editor)->Apply([](auto *b) { arguments(b, 50, 0, 20); });
BENCHMARK(BM_UndoFormatting_Bare)->Apply([](auto *b) { arguments(b, 5, 0, 2); });
BENCHMARK(BM_UndoFormatting_Editor)->Apply([](auto *b) { arguments(b, 5, 0, 2); });
BENCHMARK(BM_UndoFormatting_Editor)->Apply([](auto *b) { arguments(b, 50, 0, 2); });
BENCHMARK(BM_Typing_Editor)->Apply([](auto *b) { arguments(b, 50, 0, 1); });

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
