// A DNS server for the propagation benchmark: the tests' loopback DNS server on each of N
// loopback addresses (127.0.0.1, 127.0.0.2, ...) on one shared port, each answering every query
// after its own set delay with one address record. Prints the port, then serves until stopped.
//   dns_delay_server N DELAY_MS[,DELAY_MS...]   (the delays repeat when fewer than N)
// A delay of -1 never answers; -2 and -5 answer at once with SERVFAIL or REFUSED, -3 with
// NXDOMAIN, -4 with no records (for trying the screen's row states by hand).
#include "support/LoopbackDNSServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::LoopbackDNSServer;

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void stop(int) { stopRequested = 1; }

LoopbackDNSServer::Reply replyAfter(int delay, const LoopbackDNSServer::Question &question)
{
    using S = LoopbackDNSServer;
    if (delay == -1)
        return {{}, 0, true};
    if (delay < -1)
        return {S::response(question, {}, delay == -4 ? 0 : -delay)};
    // One address record whose owner points at the question's name.
    QByteArray message = S::response(question, {});
    message[7] = 1;
    message += S::resourceRecord(S::pointerToQuestion(), 1, 300, S::a("192.0.2.1"));
    return {message, delay};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s N DELAY_MS[,DELAY_MS...]\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    std::vector<int> delays;
    for (char *p = std::strtok(argv[2], ","); p; p = std::strtok(nullptr, ","))
        delays.push_back(std::atoi(p));
    if (count < 1 || delays.empty())
        return 2;
    // The first address picks a free port; the others must get the same one.
    std::vector<std::unique_ptr<LoopbackDNSServer>> servers;
    for (int attempt = 0; attempt < 50 && int(servers.size()) < count; ++attempt) {
        servers.clear();
        quint16 port = 0;
        for (int i = 0; i < count; ++i) {
            const std::string address = "127.0.0." + std::to_string(i + 1);
            auto server = std::make_unique<LoopbackDNSServer>(address.c_str(), port);
            if (!server->isListening())
                break;
            port = server->port();
            const int delay = delays[size_t(i) % delays.size()];
            server->setScript([delay](const auto &question) { return replyAfter(delay, question); });
            servers.push_back(std::move(server));
        }
    }
    if (int(servers.size()) < count) {
        std::fprintf(stderr, "no free port on all addresses\n");
        return 1;
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::printf("%u\n", unsigned(servers.front()->port()));
    std::fflush(stdout);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
