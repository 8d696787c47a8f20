#pragma once

#include <QtGlobal>

// Qt's HTTP connections keep Nagle's algorithm on and do not hand out their sockets. A request
// body goes out in 16 KiB writes, so on a connection that has answered before, its last piece
// waits for the server's delayed acknowledgement (40 ms on Linux) before it is sent. Turning the
// algorithm off on the process's connections to the server's port ends that wait; the setting
// stays with the connection for the requests that reuse it.
namespace TCPLowDelay {

// Sets TCP_NODELAY on every connected TCP socket of this process whose peer port is PORT and
// that does not have it yet. Returns how many it changed.
int enableForConnectionsTo(quint16 port);

// Whether the connected TCP socket FD sends without Nagle's delay.
[[nodiscard]] bool isEnabled(int fd);

} // namespace TCPLowDelay
