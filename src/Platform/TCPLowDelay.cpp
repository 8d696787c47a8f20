#include "Platform/TCPLowDelay.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>

namespace TCPLowDelay {

namespace {

bool isTCPConnectionTo(int fd, quint16 port)
{
    int value = 0;
    socklen_t length = sizeof value;
    // Most descriptors are files: this first call tells them apart (ENOTSOCK).
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &length) != 0 || value != SOCK_STREAM)
        return false;
    sockaddr_storage peer {};
    socklen_t peerLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return false;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port) == port;
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port) == port;
    return false;
}

} // namespace

bool isEnabled(int fd)
{
    int value = 0;
    socklen_t length = sizeof value;
    return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 && value != 0;
}

int enableForConnectionsTo(quint16 port)
{
    DIR *descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return 0;
    const int own = dirfd(descriptors);
    int changed = 0;
    while (const dirent *entry = readdir(descriptors)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        // The socket may be another thread's, closed or reused meanwhile: each call only asks
        // the kernel about whatever the number names now, and the option harms no connection.
        if (!isTCPConnectionTo(int(fd), port) || isEnabled(int(fd)))
            continue;
        const int on = 1;
        if (setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0)
            ++changed;
    }
    closedir(descriptors);
    return changed;
}

} // namespace TCPLowDelay
