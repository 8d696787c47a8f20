#include "Modules/Data/JWT/JWTCredentialStore.h"

#include "Services/KeychainStore.h"

namespace {

class KeychainCredentialStore final : public JWTCredentialStore
{
public:
    Read read(const QString &account) override
    {
        KeychainResult result = KeychainStore::read(account);
        switch (result.status) {
        case KeychainResult::Status::Success: return {Read::Status::found, std::move(result.secret)};
        case KeychainResult::Status::NotFound: return {Read::Status::notFound, QString()};
        case KeychainResult::Status::NoService: return {Read::Status::unavailable, QString()};
        default: return {Read::Status::failed, QString()};
        }
    }
    void write(const QString &account, const QString &value) override
    {
        (void)KeychainStore::set(value, account);
    }
    void remove(const QString &account) override { (void)KeychainStore::remove(account); }
};

} // namespace

std::shared_ptr<JWTCredentialStore> JWTCredentialStore::keychain()
{
    static const std::shared_ptr<JWTCredentialStore> store = std::make_shared<KeychainCredentialStore>();
    return store;
}
