#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace testing_support {

namespace {
constexpr const char *kVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                      "XDG_CACHE_HOME"};
}

TemporaryXdgFolders::TemporaryXdgFolders()
{
    const QString folders[] = {dataHome(), configHome(), stateHome(), cacheHome()};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name(kVariables[i]);
        m_previous[name] = qEnvironmentVariableIsSet(kVariables[i])
                               ? std::optional<QByteArray>(qgetenv(kVariables[i]))
                               : std::nullopt;
        QDir().mkpath(folders[i]);
        qputenv(kVariables[i], folders[i].toLocal8Bit());
    }
}

TemporaryXdgFolders::~TemporaryXdgFolders()
{
    for (const auto &[name, value] : m_previous) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    if (predicate())
        return true;
    // A real loop that blocks between events, so idle-time work (aboutToBlock) runs as in the
    // application.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return predicate();
}

void spinEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace testing_support
