// The converter screen on large documents, with its highlighted panes: the cost of one
// keystroke in a 1 or 5 MB JSON input, and the longest stall of the main thread while a
// conversion of that input runs in the background and its YAML result is put in the pane
// (what typing would wait for).
#include "Components/FastTextView/FastTextView.h"
#include "Modules/Data/Converter/ConverterView.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"
#include "support/BenchInput.h"
#include "support/ViewBenchEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench_support::managers;
using bench_support::spinUntil;

QString jsonInput(benchmark::State &state)
{
    const QString path = bench_support::inputFile(
        QStringLiteral("json"), QString::number(state.range(0)), QStringLiteral("json"));
    return path.isEmpty() ? QString() : QString::fromUtf8(bench_support::readAll(path));
}

// A converter screen showing TEXT converted from JSON to YAML.
std::unique_ptr<ConverterView> makeView(const QString &text)
{
    UserDefaults::standard().setBool(QStringLiteral("converter.didLoadDemo"), true);
    auto view = std::make_unique<ConverterView>(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                &managers().environment);
    view->viewModel()->setInput(text);
    view->resize(1200, 800);
    view->show();
    spinUntil([&] {
        return !view->viewModel()->output().isEmpty() && !view->viewModel()->isConverting();
    });
    spinUntil(
        [&] { return view->outputPane()->text().size() == view->viewModel()->output().size(); });
    return view;
}

void BM_ConverterView_TypeCharacter(benchmark::State &state)
{
    const QString text = jsonInput(state);
    if (text.isEmpty()) {
        state.SkipWithError("no input file (is gen-data in ../shared/bench/?)");
        return;
    }
    auto view = makeView(text);
    QPlainTextEdit *edit = view->inputPane()->textView();
    edit->setFocus();
    QTextCursor cursor(edit->document()->findBlockByNumber(edit->document()->blockCount() / 2));
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    for (auto _ : state) {
        // The keystroke, its paint and the hand-over of the text to the model.
        QTest::keyClick(edit, Qt::Key_Space);
        edit->viewport()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("JSON input to YAML");
}
BENCHMARK(BM_ConverterView_TypeCharacter)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

void BM_ConverterView_LongestStallWhileConverting(benchmark::State &state)
{
    const QString text = jsonInput(state);
    if (text.isEmpty()) {
        state.SkipWithError("no input file (is gen-data in ../shared/bench/?)");
        return;
    }
    auto view = makeView(text);
    double worstMs = 0;
    for (auto _ : state) {
        // A format change converts at once, in the background; a 1 ms timer measures how long
        // the main loop goes without turning until the new result is in its pane.
        state.PauseTiming();
        const DataFormat next = view->viewModel()->outputFormat() == DataFormat::yaml
            ? DataFormat::xml
            : DataFormat::yaml;
        state.ResumeTiming();
        QElapsedTimer gap;
        gap.start();
        double longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        ticker.start();
        view->viewModel()->setOutputFormat(next);
        spinUntil([&] {
            return !view->viewModel()->isConverting()
                && view->outputPane()->text().size() == view->viewModel()->output().size();
        });
        view->outputPane()->textView()->viewport()->repaint();
        QCoreApplication::processEvents();
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        state.SetIterationTime(longest / 1000.0);
        worstMs = std::max(worstMs, longest);
    }
    state.counters["worst_ms"] = worstMs;
    state.SetLabel("JSON input, YAML and XML result");
}
BENCHMARK(BM_ConverterView_LongestStallWhileConverting)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screen keeps its input in the user defaults: private ones, not the user's.
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.path().toUtf8() + '/' + name);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtWarningMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
