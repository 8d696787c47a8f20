// A brindlex://url-editor link with thousands of query parameters reaching a URL editor on
// screen: the main thread's whole cost, from the link's notification to the painted table.
#include "Extensions/NotificationNames.h"
#include "Modules/Data/URLEditor/URLEditorView.h"
#include "Platform/NotificationCenter.h"
#include "support/OffscreenBenchMain.h"

#include <QCoreApplication>
#include <QTableView>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

QString linkWith(int parameters)
{
    QString url = QStringLiteral("https://api.example.com/v1/items?");
    for (int i = 0; i < parameters; ++i)
        url += QStringLiteral("k%1=%1&").arg(i);
    url.chop(1);
    return url;
}

void BM_URLEditorView_LinkWithParameters(benchmark::State &state)
{
    URLEditorView view(QUuid::createUuid().toString(QUuid::WithoutBraces));
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();
    const int parameters = int(state.range(0));
    const QString links[] = {linkWith(parameters), linkWith(parameters) + QStringLiteral("&last=1")};
    int turn = 0;
    for (auto _ : state) {
        // Alternating links, so every round takes a new URL apart.
        NotificationCenter::defaultCenter().post(Notifications::setURLEditorInput, links[turn++ % 2]);
        view.repaint();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(view.queryTable()->model()->rowCount());
    state.counters["linkKB"] = double(links[0].size()) / 1024.0;
}
BENCHMARK(BM_URLEditorView_LinkWithParameters)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The screen keeps its URL in the user defaults: private ones, not the user's.
    return bench_support::runOffscreenBenchmarksInPrivateFolders(argc, argv);
}
