#pragma once

#include <QString>

#include <chrono>

// What a keychain call came to. errorText is a sentence for the user; it never holds a secret.
struct KeychainResult
{
    enum class Status {
        Success,
        NotFound, // read only: no item for the account
        NoService, // no secret service runs (no session bus, or nothing owns the service name)
        AccessDenied, // the keyring refused (for example, it is locked)
        TimedOut, // no answer in time; a write or removal may still happen later
        Failed, // any other error, described by errorText
    };

    Status status = Status::Failed;
    QString secret; // read: the stored text (ill-formed UTF-8 replaced by U+FFFD)
    QString errorText; // empty for Success and NotFound

    [[nodiscard]] bool succeeded() const { return status == Status::Success; }
};

// Generic-password items of one service in the desktop's Secret Service, through QtKeychain
// (items are told apart by account name; the plain-text fallback is always off). Calls are
// synchronous and may be made from the main thread or any worker thread, with or without an
// event loop.
//
// QtKeychain's jobs are asynchronous and queued through one process-wide executor that belongs
// to the thread which first used it, so every job runs on one dedicated keychain thread with its
// own event loop; callers wait for its answer, at most `timeout`. Waiting on a local event loop
// instead would re-enter the caller's loop and tie the executor to whichever thread came first.
// Needs a QCoreApplication; after it is destroyed every call reports Failed.
class SecretServiceKeychain final
{
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout {20000};

    explicit SecretServiceKeychain(QString serviceName,
                                   std::chrono::milliseconds timeout = kDefaultTimeout);

    [[nodiscard]] const QString &serviceName() const { return m_serviceName; }

    // Success with the secret, NotFound, or an error.
    [[nodiscard]] KeychainResult read(const QString &account) const;
    // Creates the account's item or replaces its secret (stored as UTF-8). A text holding U+0000
    // is refused (Failed): the secret service would cut it short there.
    [[nodiscard]] KeychainResult write(const QString &account, const QString &secret) const;
    // Removes the account's item; removing an account that has none succeeds.
    [[nodiscard]] KeychainResult remove(const QString &account) const;

private:
    const QString m_serviceName;
    const std::chrono::milliseconds m_timeout;
};
