#include "Modules/Data/AppBundleTool/AppBundle.h"

#include "Modules/Data/AppBundleTool/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

std::optional<AppBundle> AppBundle::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir())
        return std::nullopt;
    AppBundle bundle;
    bundle.m_path = path;
    bundle.m_contents = contentsPathOf(path);
    bundle.m_shallow = bundle.m_contents == path;
    // A framework keeps its Info.plist in Resources.
    const QStringList candidates{bundle.m_contents + QStringLiteral("/Info.plist"),
                                 path + QStringLiteral("/Resources/Info.plist")};
    for (const QString &candidate : candidates) {
        if (const auto bytes = PropertyList::readRegularFile(candidate)) {
            bundle.m_info = PropertyList::dictionary(*bytes);
            break;
        }
    }
    return bundle;
}

QString AppBundle::contentsPathOf(const QString &path)
{
    const QString contents = path + QStringLiteral("/Contents");
    return QFileInfo(contents).isDir() ? contents : path;
}

bool AppBundle::isSafeFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."))
           && !name.contains(QChar(0));
}

std::optional<QString> AppBundle::bundleIdentifier() const
{
    if (!m_info)
        return std::nullopt;
    const QVariant value = m_info->value(QStringLiteral("CFBundleIdentifier"));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> AppBundle::executablePath() const
{
    QString name;
    if (m_info) {
        const QVariant value = m_info->value(QStringLiteral("CFBundleExecutable"));
        if (value.typeId() == QMetaType::QString)
            name = value.toString();
    }
    if (name.isEmpty())
        name = QFileInfo(m_path).completeBaseName(); // the platform's fallback: the folder's name
    if (!isSafeFileName(name))
        return std::nullopt;
    const QString folder = m_shallow ? m_path : m_contents + QStringLiteral("/MacOS");
    const QString candidate = folder + QLatin1Char('/') + name;
    const QFileInfo info(candidate);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return candidate;
}

QStringList AppBundle::localizations() const
{
    const QString resources = m_shallow ? m_path : m_contents + QStringLiteral("/Resources");
    QStringList names;
    const QStringList folders = QDir(resources).entryList({QStringLiteral("*.lproj")},
                                                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &folder : folders)
        names.append(folder.chopped(6));
    return names;
}

std::optional<QString> AppBundle::developmentLocalization() const
{
    if (!m_info)
        return std::nullopt;
    const QVariant value = m_info->value(QStringLiteral("CFBundleDevelopmentRegion"));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QVariantMap AppBundle::localizedInfoDictionary() const
{
    QVariantMap merged = m_info.value_or(QVariantMap());
    const QStringList available = localizations();
    if (available.isEmpty())
        return merged;
    // The user's languages first, then the development region, "Base" and English.
    QStringList wanted;
    for (const QString &language : QLocale().uiLanguages()) {
        wanted.append(language);
        wanted.append(QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
        wanted.append(language.section(QLatin1Char('-'), 0, 0));
    }
    if (const auto development = developmentLocalization())
        wanted.append(*development);
    wanted.append({QStringLiteral("Base"), QStringLiteral("en"), QStringLiteral("English")});
    const QString resources = m_shallow ? m_path : m_contents + QStringLiteral("/Resources");
    for (const QString &language : wanted) {
        if (!available.contains(language))
            continue;
        const QString file = resources + QLatin1Char('/') + language + QStringLiteral(".lproj/InfoPlist.strings");
        if (const auto bytes = PropertyList::readRegularFile(file)) {
            if (const auto table = PropertyList::dictionaryOrStrings(*bytes)) {
                for (auto it = table->begin(); it != table->end(); ++it)
                    merged.insert(it.key(), it.value());
            }
        }
        break;
    }
    return merged;
}

std::optional<QString> AppBundle::iconPath() const
{
    if (!m_info)
        return std::nullopt;
    const QVariant value = m_info->value(QStringLiteral("CFBundleIconFile"));
    if (value.typeId() != QMetaType::QString || !isSafeFileName(value.toString()))
        return std::nullopt;
    QString name = value.toString();
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    const QString resources = m_shallow ? m_path : m_contents + QStringLiteral("/Resources");
    const QString path = resources + QLatin1Char('/') + name;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}
