#pragma once

#include "Registry/Module.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class ModuleFavoritesStore;
class ModuleSelection;
class QVBoxLayout;
class QLabel;

// The first page of every window: a greeting with the version, five links, the favourite tools
// and one grid of cards per tool group. Clicking a card switches the window's tool; a card's
// star adds or removes the favourite. Keeps no state of its own beyond the rating sheet.
class DashboardView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int iconSize = 42;

    DashboardView(ModuleSelection *selection, ModuleFavoritesStore *favorites,
                  QWidget *parent = nullptr);

    // "CFBundleShortVersionString", or "Unknown".
    [[nodiscard]] static QString appVersion(const std::optional<QString> &shortVersion);
    [[nodiscard]] static QString appVersion();
    // Opens TEXT in the browser or mail client when it forms a URL; false otherwise.
    static bool openURL(const QString &text);

    // Section titles in page order, for tests.
    [[nodiscard]] QStringList sectionTitles() const;
    [[nodiscard]] QString titleText() const;
    void showRateSheet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildSections();
    void buildPendingSections();
    QWidget *moduleSection(const QString &title, const std::vector<Module> &modules);
    QWidget *moduleGrid(const std::vector<Module> &modules);
    QWidget *dashboardActionButtons();

    QPointer<ModuleSelection> m_selection;
    QPointer<ModuleFavoritesStore> m_favorites;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QStringList m_sectionTitles;
    std::vector<std::pair<QString, std::vector<Module>>> m_pendingSections;
    bool m_deferBelowFirstScreen = true;
    bool m_pendingScheduled = false;
};
