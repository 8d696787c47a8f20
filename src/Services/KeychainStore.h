#pragma once

#include "Platform/SecretServiceKeychain.h"
#include "Services/TokenProvider.h"

#include <QString>

#include <optional>

// The secrets users type into the application (the vendors' API keys, the JSON Web Token
// tool's secrets and keys), kept as generic-password items of the keychain service
// "com.morvatel.brindlex" in the desktop's Secret Service, one account per use. Static
// operations without state; safe from any thread.
//
// Replacing a secret is one write that the secret service applies whole, so a failed write
// leaves the earlier secret in place; writes and removals report how they went.
class KeychainStore final
{
public:
    KeychainStore() = delete;

    [[nodiscard]] static QString serviceName();

    // The stored secret, or nothing (never stored, removed, or unreadable: locked, refused,
    // no secret service).
    [[nodiscard]] static std::optional<QString> value(const QString &account);
    // The read with its outcome, so a caller can tell "nothing stored" from "could not read".
    [[nodiscard]] static KeychainResult read(const QString &account);
    // Stores SECRET for ACCOUNT, replacing its earlier secret.
    static KeychainResult set(const QString &secret, const QString &account);
    // Removes the account's secret; removing what is not there succeeds.
    static KeychainResult remove(const QString &account);
    // True when value() yields a text that is not empty.
    [[nodiscard]] static bool has(const QString &account);

    [[nodiscard]] static std::optional<QString> key(TokenProvider provider);
    [[nodiscard]] static bool hasKey(TokenProvider provider);
    static KeychainResult setKey(const QString &key, TokenProvider provider);
    static KeychainResult deleteKey(TokenProvider provider);
};
