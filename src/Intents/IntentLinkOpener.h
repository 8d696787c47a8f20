#pragma once

#include <QString>

// Hands a link of the application's scheme to the running Brindlex over its single-instance
// socket, starting the application first when none runs. The link never passes through a shell
// or a command line (so its text stays out of the process list). Used by `brindlex-cli`.
namespace IntentLinkOpener {

struct Outcome
{
    bool delivered = false;
    QString error; // why not, when not delivered
};

// APPLICATION is the program started when no instance answers; SOCKET_PATH empty: the default.
// Waits up to START_TIMEOUT_MS for a started application to listen.
[[nodiscard]] Outcome open(const QString &link, const QString &application,
                           const QString &socketPath = {}, int startTimeoutMs = 30000);

// The application beside the running program (the build and install layouts keep them
// together), else "brindlex" on PATH; empty when there is none.
[[nodiscard]] QString applicationPath();

} // namespace IntentLinkOpener
