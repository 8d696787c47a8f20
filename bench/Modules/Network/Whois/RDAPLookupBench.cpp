// A WHOIS lookup whose RDAP answer is about 15 MB, from a loopback server: the longest the main
// loop goes without turning while the answer is parsed, decoded, stored and shown, and the
// lookup's whole time.
#include "Modules/Network/Whois/WhoisLookupModel.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "Storage/ModelContainer.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using testing_support::LoopbackHttpServer;

QByteArray hugeAnswer()
{
    QByteArray notices;
    for (int i = 0; i < 100000; ++i)
        notices += (i ? "," : "") + QByteArray(R"({"title": "t", "description": [")") + QByteArray(120, 'n') + "\"]}";
    return R"({"ldhName": "HUGE.TEST", "events": [], "notices": [)" + notices + "]}";
}

void BM_WhoisLookup_HugeRDAPAnswer(benchmark::State &state)
{
    LoopbackHttpServer registry;
    LoopbackHttpServer rdap;
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey), registry.baseUrl());
    registry.setResponse("/rdap/dns.json",
                         LoopbackHttpServer::Response::json(
                             200, "{\"services\": [[[\"test\"], [\"" + rdap.url(QStringLiteral("/rdap/")).toUtf8() + "\"]]]}"));
    const QByteArray answer = hugeAnswer();
    rdap.setResponse("/rdap/domain/huge.test", LoopbackHttpServer::Response::json(200, answer));
    QTemporaryDir folder;
    auto store = ModelContainer::open(folder.path());
    if (!store) {
        state.SkipWithError("no store");
        return;
    }
    WhoisLookupModel model(store->get(), RDAPService::AddressPolicy::httpsOrLoopbackHTTP);
    double longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer gap;
        gap.start();
        double longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        ticks.start(1);
        model.setSearch(QStringLiteral("huge.test"));
        model.performLookup();
        while (model.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        longestStall = std::max(longestStall, longest);
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    state.counters["answerMB"] = double(answer.size()) / 1e6;
    state.counters["longestStallMs"] = longestStall;
}
BENCHMARK(BM_WhoisLookup_HugeRDAPAnswer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The lookup stores its answer under the user's folders: private ones here.
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.path().toUtf8() + '/' + name);
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
