// Typing into the encoder with a 10 MB input: the main thread's cost of one keystroke (the
// edit, its paint and the hand-over to the model), and the longest the main loop goes without
// turning while the debounced Base64 run of that input happens off the main thread.
#include "Components/FastTextView/FastTextView.h"
#include "Modules/Data/Encoder/EncoderView.h"
#include "Modules/Data/Encoder/EncoderViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"
#include "support/BenchInput.h"
#include "support/OffscreenBenchMain.h"
#include "support/ViewBenchEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench_support::managers;
using bench_support::spinUntil;

std::unique_ptr<EncoderView> makeView()
{
    const QString path = bench_support::inputFile(QStringLiteral("text"), QStringLiteral("10"), QStringLiteral("txt"));
    const QString text = path.isEmpty() ? QString() : QString::fromUtf8(bench_support::readAll(path));
    const QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);
    UserDefaults::standard().setString(QStringLiteral("encoder.") + window + QStringLiteral(".input"), text);
    auto view = std::make_unique<EncoderView>(window, &managers().environment);
    view->resize(1200, 800);
    view->show();
    spinUntil([&] { return !view->viewModel()->output().isEmpty(); });
    return view;
}

void BM_EncoderView_TypeCharacter10MB(benchmark::State &state)
{
    auto view = makeView();
    QPlainTextEdit *edit = view->inputPane()->textView();
    edit->setFocus();
    QTextCursor cursor(edit->document()->findBlockByNumber(edit->document()->blockCount() / 2));
    edit->setTextCursor(cursor);
    for (auto _ : state) {
        QTest::keyClick(edit, Qt::Key_Space);
        edit->viewport()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        view->viewModel()->screenWillDisappear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EncoderView_TypeCharacter10MB)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EncoderView_LongestStallWhileTransforming10MB(benchmark::State &state)
{
    auto view = makeView();
    for (auto _ : state) {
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
        const EncoderMode next = view->viewModel()->mode() == EncoderMode::encode ? EncoderMode::decode
                                                                                 : EncoderMode::encode;
        const QString before = view->viewModel()->output();
        view->viewModel()->setMode(next);
        spinUntil([&] { return view->viewModel()->output().constData() != before.constData(); });
        QCoreApplication::processEvents();
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        state.SetIterationTime(longest / 1000.0);
    }
}
BENCHMARK(BM_EncoderView_LongestStallWhileTransforming10MB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    // The screen keeps its input in the user defaults: private ones, not the user's.
    return bench_support::runOffscreenBenchmarksInPrivateFolders(argc, argv);
}
