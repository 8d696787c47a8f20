#include "Platform/SecretServiceKeychain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <future>
#include <memory>
#include <mutex>

namespace {

const QString kSecretServiceBusName = QStringLiteral("org.freedesktop.secrets");
constexpr int kProbeTimeoutMs = 3000;

enum class Operation { Read, Write, Remove };

// The one thread that runs every QtKeychain job, with its event loop. Started on first use and
// stopped when the application object goes away (a QThread must not outlive its loop).
struct KeychainThread
{
    std::mutex mutex;
    QThread *thread = nullptr;
    QObject *context = nullptr; // lives on `thread`; jobs are started through it
    bool closed = false;
};

KeychainThread &keychainThread()
{
    static KeychainThread instance;
    return instance;
}

void stopKeychainThread()
{
    KeychainThread &kt = keychainThread();
    QThread *thread = nullptr;
    QObject *context = nullptr;
    {
        std::lock_guard lock(kt.mutex);
        kt.closed = true;
        std::swap(thread, kt.thread);
        std::swap(context, kt.context);
    }
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    // Requests still queued for the context are dropped with it, which breaks their promises,
    // so their callers return at once instead of waiting for the time limit.
    delete context;
    delete thread;
}

// Posts TASK to the keychain thread; false when there is no application object or it is gone.
bool postToKeychainThread(std::function<void()> task)
{
    KeychainThread &kt = keychainThread();
    std::lock_guard lock(kt.mutex);
    if (kt.closed || !QCoreApplication::instance())
        return false;
    if (!kt.thread) {
        kt.thread = new QThread;
        kt.thread->setObjectName(QStringLiteral("keychain"));
        // Stopped and deleted by the main thread when the application object goes.
        kt.thread->moveToThread(QCoreApplication::instance()->thread());
        kt.context = new QObject;
        kt.context->moveToThread(kt.thread);
        kt.thread->start();
        qAddPostRoutine(stopKeychainThread);
    }
    return QMetaObject::invokeMethod(kt.context, std::move(task), Qt::QueuedConnection);
}

bool onKeychainThread()
{
    KeychainThread &kt = keychainThread();
    std::lock_guard lock(kt.mutex);
    return kt.thread && QThread::currentThread() == kt.thread;
}

KeychainResult makeResult(KeychainResult::Status status, QString errorText = {})
{
    KeychainResult result;
    result.status = status;
    result.errorText = std::move(errorText);
    return result;
}

// Tells a missing secret service apart from other failures, which QtKeychain reports alike.
// Runs on the keychain thread; every bus call is bounded.
std::optional<QString> noServiceReason()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("No secret service is running: there is no D-Bus session bus.");
    const auto ask = [&bus](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, kProbeTimeoutMs);
    };
    const QDBusMessage owner = ask(QStringLiteral("NameHasOwner"), {kSecretServiceBusName});
    if (owner.type() != QDBusMessage::ReplyMessage)
        return std::nullopt; // the bus itself misbehaves: keep the original error
    if (owner.arguments().value(0).toBool())
        return std::nullopt;
    const QDBusMessage activatable = ask(QStringLiteral("ListActivatableNames"), {});
    if (activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kSecretServiceBusName))
        return std::nullopt;
    return QStringLiteral("No secret service is running: nothing provides %1 on the D-Bus "
                          "session bus. Start a keyring such as GNOME Keyring.")
        .arg(kSecretServiceBusName);
}

QString verb(Operation operation)
{
    switch (operation) {
    case Operation::Read:
        return QStringLiteral("read");
    case Operation::Write:
        return QStringLiteral("store");
    case Operation::Remove:
        return QStringLiteral("remove");
    }
    return {};
}

KeychainResult resultOf(QKeychain::Job *job, Operation operation)
{
    using Status = KeychainResult::Status;
    const QString detail
        = job->errorString().isEmpty() ? QStringLiteral("unknown error") : job->errorString();
    switch (job->error()) {
    case QKeychain::NoError: {
        KeychainResult result = makeResult(Status::Success);
        if (operation == Operation::Read)
            result.secret = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
        return result;
    }
    case QKeychain::EntryNotFound:
        if (operation == Operation::Read)
            return makeResult(Status::NotFound);
        if (operation == Operation::Remove)
            return makeResult(Status::Success);
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return makeResult(Status::AccessDenied,
                          QStringLiteral("The keyring refused to %1 the secret: %2")
                              .arg(verb(operation), detail));
    default:
        break;
    }
    if (std::optional<QString> reason = noServiceReason())
        return makeResult(Status::NoService, *reason);
    return makeResult(Status::Failed,
                      QStringLiteral("The secret service could not %1 the secret: %2")
                          .arg(verb(operation), detail));
}

// Runs on the keychain thread.
void startJob(Operation operation, const QString &service, const QString &account,
              const QString &secret, const std::shared_ptr<std::promise<KeychainResult>> &promise)
{
    QKeychain::Job *job = nullptr;
    switch (operation) {
    case Operation::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Operation::Write: {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setTextData(secret);
        job = write;
        break;
    }
    case Operation::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [operation, promise](QKeychain::Job *finished) {
                         promise->set_value(resultOf(finished, operation));
                     });
    job->start();
}

KeychainResult runOnKeychainThread(Operation operation, const QString &service,
                                   const QString &account, const QString &secret,
                                   std::chrono::milliseconds timeout)
{
    using Status = KeychainResult::Status;
    if (onKeychainThread())
        return makeResult(Status::Failed,
                          QStringLiteral("The keychain cannot be called from its own thread."));
    auto promise = std::make_shared<std::promise<KeychainResult>>();
    std::future<KeychainResult> future = promise->get_future();
    const bool posted
        = postToKeychainThread([operation, service, account, secret, promise]() mutable {
              startJob(operation, service, account, secret, promise);
          });
    promise.reset(); // the task holds the only reference now
    if (!posted)
        return makeResult(Status::Failed,
                          QStringLiteral("The keychain is not available: the application is not "
                                         "running."));
    if (future.wait_for(timeout) != std::future_status::ready)
        return makeResult(Status::TimedOut,
                          QStringLiteral("The secret service did not answer within %1 seconds.")
                              .arg(QString::number(double(timeout.count()) / 1000.0)));
    try {
        return future.get();
    } catch (const std::future_error &) {
        return makeResult(Status::Failed,
                          QStringLiteral("The keychain is not available: the application is "
                                         "quitting."));
    }
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QString serviceName, std::chrono::milliseconds timeout)
    : m_serviceName(std::move(serviceName)), m_timeout(timeout)
{ }

KeychainResult SecretServiceKeychain::read(const QString &account) const
{
    return runOnKeychainThread(Operation::Read, m_serviceName, account, {}, m_timeout);
}

KeychainResult SecretServiceKeychain::write(const QString &account, const QString &secret) const
{
    if (secret.contains(QChar(u'\0')))
        return makeResult(KeychainResult::Status::Failed,
                          QStringLiteral("The secret cannot be stored: it contains a NUL "
                                         "character."));
    return runOnKeychainThread(Operation::Write, m_serviceName, account, secret, m_timeout);
}

KeychainResult SecretServiceKeychain::remove(const QString &account) const
{
    return runOnKeychainThread(Operation::Remove, m_serviceName, account, {}, m_timeout);
}
