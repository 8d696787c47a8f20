// A DNS server for the propagation benchmark: one UDP socket on each of N loopback addresses
// (127.0.0.1, 127.0.0.2, ...) on one shared port, each answering every A query after its own
// set delay with one address record. Prints the port, then serves until killed.
//   dns_delay_server N DELAY_MS[,DELAY_MS...]   (the delays repeat when fewer than N)
// A delay of -1 never answers; -2 and -5 answer at once with SERVFAIL or REFUSED, -3 with
// NXDOMAIN, -4 with no records (for trying the screen's row states by hand).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Due
{
    Clock::time_point when;
    int fd;
    sockaddr_in to;
    std::vector<unsigned char> bytes;
    bool operator>(const Due &o) const { return when > o.when; }
};

std::vector<unsigned char> answer(const unsigned char *q, ssize_t n)
{
    // Header and question copied; QR, RA set; one answer pointing at the question's name.
    if (n < 12)
        return {};
    // Only the header and the question: anything after it (dig's EDNS record) is left out.
    ssize_t end = 12;
    while (end < n && q[end] != 0)
        end += 1 + q[end];
    end += 5;
    if (end > n)
        return {};
    std::vector<unsigned char> m(q, q + end);
    m[2] = 0x81;
    m[3] = 0x80;
    m[6] = 0;
    m[7] = 1;
    m[8] = m[9] = m[10] = m[11] = 0;
    const unsigned char rr[] = { 0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0x01, 0x2C, 0, 4, 192, 0, 2, 1 };
    m.insert(m.end(), rr, rr + sizeof rr);
    return m;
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
    std::vector<int> fds;
    int port = 0;
    for (int attempt = 0; attempt < 50 && fds.empty(); ++attempt) {
        std::vector<int> opened;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(0x7F000001u + unsigned(i));
            a.sin_port = htons(uint16_t(port));
            ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
            if (ok && i == 0) {
                socklen_t len = sizeof a;
                ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
                port = ntohs(a.sin_port);
            }
            opened.push_back(fd);
        }
        if (ok) {
            fds = opened;
        } else {
            for (int fd : opened)
                ::close(fd);
            port = 0;
        }
    }
    if (fds.empty()) {
        std::fprintf(stderr, "no free port on all addresses\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    std::vector<pollfd> polls;
    for (int fd : fds)
        polls.push_back({ fd, POLLIN, 0 });
    while (true) {
        int timeout = 1000;
        if (!due.empty())
            timeout = std::max(0, int(std::chrono::duration_cast<std::chrono::microseconds>(due.top().when - Clock::now()).count() / 1000));
        ::poll(polls.data(), polls.size(), timeout);
        for (size_t i = 0; i < polls.size(); ++i) {
            if (!(polls[i].revents & POLLIN))
                continue;
            unsigned char buffer[4096];
            sockaddr_in from {};
            socklen_t len = sizeof from;
            while (true) {
                const ssize_t n = ::recvfrom(polls[i].fd, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr *>(&from), &len);
                if (n <= 0)
                    break;
                const int delay = delays[i % delays.size()];
                if (delay == -1)
                    continue;
                std::vector<unsigned char> reply = answer(buffer, n);
                if (delay < -1 && reply.size() > 16) {
                    reply.resize(reply.size() - 16);
                    reply[7] = 0;
                    if (delay != -4)
                        reply[3] = (unsigned char)(0x80 | -delay);
                }
                due.push({ Clock::now() + std::chrono::milliseconds(std::max(delay, 0)), polls[i].fd, from, reply });
            }
        }
        // Spin the last part of a wait so replies leave on time.
        while (!due.empty() && due.top().when <= Clock::now() + std::chrono::microseconds(300)) {
            while (Clock::now() < due.top().when) { }
            const Due &d = due.top();
            ::sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr *>(&d.to), sizeof d.to);
            due.pop();
        }
    }
}
