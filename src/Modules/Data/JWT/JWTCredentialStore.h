#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where the JWT screens keep their secrets and keys: one item per account. The screens call it
// from a worker thread, never from the main thread (a locked keyring may take its time).
class JWTCredentialStore
{
public:
    struct Read
    {
        // unavailable: no secret service runs, so nothing can be kept.
        enum class Status { found, notFound, failed, unavailable };
        Status status = Status::failed;
        QString value;
    };

    virtual ~JWTCredentialStore() = default;
    [[nodiscard]] virtual Read read(const QString &account) = 0;
    virtual void write(const QString &account, const QString &value) = 0;
    virtual void remove(const QString &account) = 0;

    // The desktop keychain (KeychainStore).
    [[nodiscard]] static std::shared_ptr<JWTCredentialStore> keychain();
};
