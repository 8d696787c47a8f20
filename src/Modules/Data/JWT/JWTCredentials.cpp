#include "Modules/Data/JWT/JWTCredentials.h"

#include "Platform/SerialQueue.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

SerialQueue &keychainQueue()
{
    static SerialQueue queue(QStringLiteral("com.brindlex.jwt.keychain"),
                             SerialQueue::QualityOfService::UserInitiated);
    return queue;
}

} // namespace

JWTCredentials::JWTCredentials(std::array<QString, 2> accounts,
                               std::shared_ptr<JWTCredentialStore> store, QObject *parent)
    : QObject(parent), m_accounts(std::move(accounts)), m_store(std::move(store))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &JWTCredentials::save);
}

void JWTCredentials::load()
{
    const quint64 generation = ++m_generation;
    m_loaded = false;
    QPointer<JWTCredentials> self(this);
    const auto store = m_store;
    const auto accounts = m_accounts;
    keychainQueue().async([self, store, accounts, generation] {
        const std::array<JWTCredentialStore::Read, 2> reads = {store->read(accounts[0]),
                                                               store->read(accounts[1])};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, reads, generation] {
                if (!self || generation != self->m_generation)
                    return;
                using Status = JWTCredentialStore::Read::Status;
                self->m_unavailable = false;
                for (std::size_t i = 0; i < 2; ++i) {
                    self->m_values[i] = reads[i].value;
                    self->m_readFailed[i] = reads[i].status == Status::failed
                        || reads[i].status == Status::unavailable;
                    self->m_unavailable = self->m_unavailable || reads[i].status == Status::unavailable;
                    self->m_edited[i] = false;
                }
                self->m_loaded = true;
                Q_EMIT self->loaded();
            },
            Qt::QueuedConnection);
    });
}

QString JWTCredentials::keepingNotice() const
{
    if (!m_unavailable || !(m_edited[0] || m_edited[1]))
        return {};
    return tr("No secret service is running, so what you type here cannot be kept on this "
              "desktop: it is forgotten when you leave this screen.");
}

void JWTCredentials::setValue(int index, const QString &value)
{
    if (!m_loaded)
        return;
    m_values[std::size_t(index)] = value;
    m_edited[std::size_t(index)] = true;
    m_saveTimer.start();
}

void JWTCredentials::saveNow()
{
    m_saveTimer.stop();
    // A read still under way would land after the screen has gone.
    ++m_generation;
    if (m_loaded)
        save();
    m_loaded = false;
}

void JWTCredentials::save()
{
    for (std::size_t i = 0; i < 2; ++i) {
        if (m_readFailed[i] && !m_edited[i])
            continue;
        const auto store = m_store;
        const QString account = m_accounts[i];
        const QString value = m_values[i];
        keychainQueue().async([store, account, value] {
            if (value.isEmpty())
                store->remove(account);
            else
                store->write(account, value);
        });
    }
}

void JWTCredentials::drain()
{
    keychainQueue().drain();
}
