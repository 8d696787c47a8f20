#include "Theme/ThemeManager.h"

#include "Platform/NotificationCenter.h"
#include "Platform/StorageLocations.h"
#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"
#include "Theme/VSCodeTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>

namespace {

const QString kLightThemeName = QStringLiteral("lightThemeName");
const QString kDarkThemeName = QStringLiteral("darkThemeName");

Q_LOGGING_CATEGORY(themeLog, "brindlex.themes", QtInfoMsg)

// Qt's log, never standard output. Each theme read is a trace line (shown with
// QT_LOGGING_RULES="brindlex.themes.debug=true"); what went wrong is a warning.
void logThemeLine(const QString &line)
{
    if (line.startsWith(u"Attempting to load theme: "))
        qCDebug(themeLog).noquote() << line;
    else
        qCWarning(themeLog).noquote() << line;
}

bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

} // namespace

ThemeManager::Options ThemeManager::Options::standard()
{
    Options options;
    options.resourceFolder = QStringLiteral(":/Themes");
    options.userFolder = ThemeManager::userThemesDirectory();
    options.print = &logThemeLine;
    return options;
}

std::optional<QString> ThemeManager::userThemesDirectory()
{
    const QString base = StorageLocations::applicationSupportDirectory();
    if (base.isEmpty())
        return std::nullopt;
    return base + QStringLiteral("/Brindlex/Themes");
}

ThemeManager::ThemeManager(QObject *parent)
    : ThemeManager(UserDefaults::standard(), Options::standard(), parent)
{
}

ThemeManager::ThemeManager(UserDefaults &defaults, Options options, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_options(std::move(options)),
      m_lightTheme(Theme::light()),
      m_darkTheme(Theme::dark()),
      m_theme(Theme::light())
{
    if (!m_options.print)
        m_options.print = &logThemeLine;
    if (!m_options.appearance)
        m_options.appearance = &AppAppearance::shared();

    m_availableThemesCache.insert(Theme::dark().name, Theme::dark());
    m_availableThemesCache.insert(Theme::light().name, Theme::light());
    listThemeFiles();
    loadSavedThemePreferences();

    connect(m_options.appearance, &AppAppearance::systemAppearanceChanged, this,
            &ThemeManager::appearanceChanged);
    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("appAppearanceChanged"), this,
        [this](const NotificationCenter::Notification &) { applyAppearanceRule(); });
}

ThemeManager::~ThemeManager() = default;

void ThemeManager::listThemeFiles()
{
    if (m_options.resourceFolder)
        listFolder(*m_options.resourceFolder);
    else
        m_options.print(QStringLiteral("Warning: Could not find Themes directory in bundle"));
    if (m_options.userFolder) {
        StorageLocations::ensureDirectory(*m_options.userFolder);
        listFolder(*m_options.userFolder);
    }
}

void ThemeManager::listFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        m_options.print(QStringLiteral("Warning: Could not read directory: ") + folder);
        return;
    }
    // Hidden entries are skipped; the extension test is exact, case included.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != QLatin1String("json"))
            continue;
        m_files.push_back(ThemeFile{entry.filePath(), entry.fileName()});
    }
}

const ThemeManager::ThemeFile &ThemeManager::parse(ThemeFile &file)
{
    if (file.parsed)
        return file;
    file.parsed = true;
    QString error;
    std::optional<VSCodeTheme> decoded;
    if (file.bytes)
        decoded = VSCodeTheme::decode(*file.bytes, &error);
    else
        decoded = VSCodeTheme::load(file.path, &error);
    file.bytes.reset();
    if (decoded)
        file.theme = decoded->toTheme();
    else
        file.error = error;
    return file;
}

bool ThemeManager::mayDeclareName(ThemeFile &file, const QString &name)
{
    if (file.parsed)
        return file.theme && file.theme->name == name;
    if (!file.bytes) {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly) || source.size() > VSCodeTheme::kMaxFileBytes)
            return true; // let the parse report it
        file.bytes = source.readAll();
    }
    // A file can only name a theme NAME if it spells it out, or writes it with escapes.
    return file.bytes->contains(name.toUtf8()) || file.bytes->contains('\\');
}

std::optional<Theme> ThemeManager::savedTheme(const QString &name)
{
    if (m_discovered) {
        const auto it = m_availableThemesCache.constFind(name);
        return it == m_availableThemesCache.cend() ? std::nullopt : std::optional<Theme>(*it);
    }
    // The last file of the name wins, as it would in a full discovery.
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        if (!mayDeclareName(*it, name))
            continue;
        const ThemeFile &file = parse(*it);
        if (file.theme && file.theme->name == name)
            return file.theme;
    }
    if (name == Theme::dark().name)
        return Theme::dark();
    if (name == Theme::light().name)
        return Theme::light();
    return std::nullopt;
}

void ThemeManager::loadSavedThemePreferences()
{
    if (const auto name = m_defaults.string(kLightThemeName)) {
        if (auto found = savedTheme(*name))
            setLightTheme(*found);
    }
    if (const auto name = m_defaults.string(kDarkThemeName)) {
        if (auto found = savedTheme(*name))
            setDarkTheme(*found);
    }
}

void ThemeManager::discoverThemes()
{
    if (m_discovered)
        return;
    m_discovered = true;
    for (ThemeFile &entry : m_files) {
        m_options.print(QStringLiteral("Attempting to load theme: ") + entry.fileName);
        const ThemeFile &file = parse(entry);
        if (!file.theme) {
            m_options.print(QStringLiteral("Failed to load theme from: ") + entry.fileName);
            m_options.print(QStringLiteral("Error: ") + file.error);
            continue;
        }
        m_availableThemesCache.insert(file.theme->name, *file.theme);
    }
    // Parsed themes now live in the registry.
    m_files.clear();
    m_files.shrink_to_fit();
    Q_EMIT availableThemesChanged();
}

bool ThemeManager::isDark() const
{
    return m_options.appearance->isDark();
}

void ThemeManager::applyAppearanceRule()
{
    setCurrentTheme(isDark() ? m_darkTheme : m_lightTheme);
}

void ThemeManager::initializeTheme()
{
    loadSavedThemePreferences();
    applyAppearanceRule();
}

void ThemeManager::appearanceChanged()
{
    applyAppearanceRule();
}

void ThemeManager::setTheme(const Theme &theme, ColorScheme scheme)
{
    if (scheme == ColorScheme::dark) {
        setDarkTheme(theme);
        if (isDark())
            setCurrentTheme(theme);
    } else {
        setLightTheme(theme);
        if (!isDark())
            setCurrentTheme(theme);
    }
}

QStringList ThemeManager::namesOfType(const QString &type)
{
    discoverThemes();
    QStringList names;
    for (auto it = m_availableThemesCache.cbegin(); it != m_availableThemesCache.cend(); ++it) {
        if (it->type == type)
            names.append(it->name);
    }
    std::sort(names.begin(), names.end(), codePointLess);
    return names;
}

QStringList ThemeManager::lightThemes()
{
    return namesOfType(QStringLiteral("light"));
}

QStringList ThemeManager::darkThemes()
{
    return namesOfType(QStringLiteral("dark"));
}

std::optional<Theme> ThemeManager::theme(const QString &name)
{
    discoverThemes();
    QString key = name;
    if (key == QLatin1String("Brindlex Light"))
        key = Theme::light().name;
    else if (key == QLatin1String("Brindlex Dark"))
        key = Theme::dark().name;
    const auto it = m_availableThemesCache.constFind(key);
    if (it == m_availableThemesCache.cend())
        return std::nullopt;
    return *it;
}

QHash<QString, Theme> ThemeManager::availableThemes()
{
    discoverThemes();
    return m_availableThemesCache;
}

void ThemeManager::setLightTheme(const Theme &theme)
{
    if (theme == m_lightTheme)
        return;
    m_lightTheme = theme;
    Q_EMIT lightThemeChanged();
}

void ThemeManager::setDarkTheme(const Theme &theme)
{
    if (theme == m_darkTheme)
        return;
    m_darkTheme = theme;
    Q_EMIT darkThemeChanged();
}

void ThemeManager::setCurrentTheme(const Theme &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    Q_EMIT themeChanged();
}
