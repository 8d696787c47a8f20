#include "Platform/StorageLocations.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString xdgFolder(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + u'/' + fallbackBelowHome);
}

} // namespace

namespace StorageLocations {

QString bundleIdentifier()
{
    return QStringLiteral("com.morvatel.brindlex");
}

QString applicationSupportDirectory()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString configDirectory()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString stateDirectory()
{
    return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString cacheDirectory()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString userDefaultsFile()
{
    return configDirectory() + u'/' + bundleIdentifier() + QStringLiteral("/defaults.json");
}

QString crashReportsDirectory()
{
    return stateDirectory() + QStringLiteral("/brindlex/crash-reports");
}

bool ensureDirectory(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    QDir().mkpath(dir);
    return QFileInfo(dir).isDir();
}

} // namespace StorageLocations
