// Serves a small zone ("example.test" with every record type, plus a few names that fail) on a
// loopback address until it is stopped, and prints the port it listens on.
// Usage: dns_zone_server [ADDRESS [PORT]]   (default 127.0.0.1 and a free port)

#include "support/LoopbackDNSServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

using testing_support::LoopbackDNSServer;

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void stop(int) { stopRequested = 1; }
} // namespace

int main(int argc, char **argv)
{
    const char *address = argc > 1 ? argv[1] : "127.0.0.1";
    const quint16 port = argc > 2 ? quint16(std::atoi(argv[2])) : 0;
    LoopbackDNSServer server(address, port);
    if (!server.isListening()) {
        std::fprintf(stderr, "cannot listen on %s:%u\n", address, unsigned(port));
        return 1;
    }
    using S = LoopbackDNSServer;
    const QByteArray zone = "example.test";
    server.addRecord({zone, 1, 300, S::a("192.0.2.10")});
    server.addRecord({zone, 1, 300, S::a("192.0.2.11")});
    server.addRecord({zone, 28, 300, S::aaaa("2001:db8::10")});
    server.addRecord({"www.example.test", 5, 3600, S::wireName("example.test")});
    server.addRecord({zone, 15, 3600, S::mx(10, S::wireName("mail.example.test"))});
    server.addRecord({zone, 15, 3600, S::mx(20, S::wireName("backup-mail.example.test"))});
    server.addRecord({zone, 16, 300, S::txt({"v=spf1 include:_spf.example.test -all"})});
    server.addRecord({zone, 16, 300, S::txt({"google-site-verification=Zx81rTq0cQ"})});
    server.addRecord({zone, 2, 86400, S::wireName("ns1.example.test")});
    server.addRecord({zone, 2, 86400, S::wireName("ns2.example.test")});
    server.addRecord({zone, 6, 3600, S::soa(S::wireName("ns1.example.test"),
                                            S::wireName("hostmaster.example.test"), 2026121701,
                                            7200, 3600, 1209600, 300)});
    server.addRecord({zone, 257, 3600, S::caa(0, "issue", "letsencrypt.org")});
    server.addRecord({zone, 257, 3600, S::caa(0, "iodef", "mailto:security@example.test")});
    server.addRecord({"10.2.0.192.in-addr.arpa", 12, 3600, S::wireName("example.test")});
    server.addRecord({"nomail.test", 15, 3600, S::mx(0, S::wireName(""))});
    server.setBehaviour("gone.test", {3});
    server.setBehaviour("broken.test", {2});

    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
