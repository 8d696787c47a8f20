#pragma once

#include <QDialog>

#include <optional>

class QTextBrowser;

// The licence acknowledgements, a Markdown document among the resources, shown as a sheet over
// the About window. Escape or Done closes the sheet only.
class ThirdPartyLicensesView final : public QDialog
{
    Q_OBJECT

public:
    static inline const QString resourcePath = QStringLiteral(":/app/ThirdPartyLicenses.md");

    explicit ThirdPartyLicensesView(QWidget *parent = nullptr, const QString &path = resourcePath);

    [[nodiscard]] const QString &licenseText() const { return m_licenseText; }
    // The document at PATH as UTF-8, or "License content not found".
    [[nodiscard]] static QString loadLicenseText(const QString &path);

private:
    QString m_licenseText;
    QTextBrowser *m_browser = nullptr;
};

// The About window's content: the icon, name, version with build number, and the Licenses and
// Website buttons.
class AboutView final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutView(QWidget *parent = nullptr);

    // "CFBundleName", or "Brindlex".
    [[nodiscard]] static QString appName(const std::optional<QString> &bundleName);
    // "Version " + short version (or "1.0") + " (" + build (or "1") + ")".
    [[nodiscard]] static QString versionString(const std::optional<QString> &shortVersion,
                                               const std::optional<QString> &buildNumber);

    void showLicenses();
    [[nodiscard]] ThirdPartyLicensesView *licensesSheet() const;
};
