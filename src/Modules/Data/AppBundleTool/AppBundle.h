#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Our stand-in for the platform's bundle object: an application folder's Info.plist (in
// Contents/ or, for a shallow bundle, at the top), its main executable with the platform's
// fallback to the folder's own name, its .lproj localisations and the localised
// InfoPlist.strings. Reads are bounded; only regular files are read. Any thread.
class AppBundle final
{
public:
    // Nothing when PATH is not a folder.
    [[nodiscard]] static std::optional<AppBundle> open(const QString &path);

    [[nodiscard]] const QString &path() const { return m_path; }
    // Nothing when there is no readable Info.plist dictionary.
    [[nodiscard]] const std::optional<QVariantMap> &infoDictionary() const { return m_info; }
    // Info.plist with the strings of the preferred localisation's InfoPlist.strings over it.
    [[nodiscard]] QVariantMap localizedInfoDictionary() const;
    [[nodiscard]] std::optional<QString> bundleIdentifier() const;
    // The main executable when it exists. A CFBundleExecutable holding "/" or ".." is refused
    // (it would name a file outside Contents/MacOS); its raw text is still in the dictionary.
    [[nodiscard]] std::optional<QString> executablePath() const;
    [[nodiscard]] QStringList localizations() const;
    // The icon file CFBundleIconFile names in Resources (".icns" added when it has no
    // extension); nothing when it is missing or its name would leave the folder.
    [[nodiscard]] std::optional<QString> iconPath() const;
    [[nodiscard]] std::optional<QString> developmentLocalization() const;
    // Where Info.plist and Resources live: "<bundle>/Contents" or the bundle itself.
    [[nodiscard]] const QString &contentsPath() const { return m_contents; }
    // What contentsPath() gives for the bundle at PATH, without reading its Info.plist: its
    // Contents folder, or PATH itself for a shallow bundle.
    [[nodiscard]] static QString contentsPathOf(const QString &path);

    // Whether NAME may be used as a file name inside the bundle.
    [[nodiscard]] static bool isSafeFileName(const QString &name);

private:
    QString m_path;
    QString m_contents;
    bool m_shallow = false;
    std::optional<QVariantMap> m_info;
};
