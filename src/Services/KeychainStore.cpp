#include "Services/KeychainStore.h"

#include "Platform/StorageLocations.h"

namespace {

const SecretServiceKeychain &keychain()
{
    static const SecretServiceKeychain instance(StorageLocations::bundleIdentifier());
    return instance;
}

} // namespace

QString KeychainStore::serviceName()
{
    return keychain().serviceName();
}

std::optional<QString> KeychainStore::value(const QString &account)
{
    KeychainResult result = keychain().read(account);
    if (!result.succeeded())
        return std::nullopt;
    return std::move(result.secret);
}

KeychainResult KeychainStore::read(const QString &account)
{
    return keychain().read(account);
}

KeychainResult KeychainStore::set(const QString &secret, const QString &account)
{
    return keychain().write(account, secret);
}

KeychainResult KeychainStore::remove(const QString &account)
{
    return keychain().remove(account);
}

bool KeychainStore::has(const QString &account)
{
    const std::optional<QString> secret = value(account);
    return secret && !secret->isEmpty();
}

std::optional<QString> KeychainStore::key(TokenProvider provider)
{
    return value(provider.keychainAccount());
}

bool KeychainStore::hasKey(TokenProvider provider)
{
    return has(provider.keychainAccount());
}

KeychainResult KeychainStore::setKey(const QString &key, TokenProvider provider)
{
    return set(key, provider.keychainAccount());
}

KeychainResult KeychainStore::deleteKey(TokenProvider provider)
{
    return remove(provider.keychainAccount());
}
