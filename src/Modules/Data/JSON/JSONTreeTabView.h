#pragma once

#include "Theme/JSONTheme.h"
#include "Modules/Data/JSON/JSONTreeTabModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class JSONBannerButton;
class JSONDocumentSession;
class JSONInspectorPanel;
class JSONTableView;
class QSplitter;
class QVBoxLayout;
class SettingsManager;
class StatusBannerView;
class ThemeManager;

// The side panel's tree tab: the outline of the window's document with its inspector, the
// out-of-date banner of a large document, and the overlays (invalid JSON, the delayed progress
// indicator, the large-document message). Its state is a JSONTreeTabModel that lives as long as
// the tab is on screen. Main thread.
class JSONTreeTabView final : public QWidget
{
    Q_OBJECT

public:
    JSONTreeTabView(const JSONTheme &theme, JSONDocumentSession *session,
                    std::function<void(const QString &)> onPersistText, ThemeManager *themeManager,
                    SettingsManager *settingsManager, QWidget *parent = nullptr);
    ~JSONTreeTabView() override;

    [[nodiscard]] JSONTreeTabModel *model() const { return m_model; }
    // A new colour set restyles the outline; the outline and its state stay.
    void setTheme(const JSONTheme &theme);
    [[nodiscard]] JSONTableView *table() const { return m_table; }
    [[nodiscard]] JSONInspectorPanel *inspector() const { return m_inspector; }
    // The text identifying the outline's look: theme, settings, font size and family.
    [[nodiscard]] QString tableConfigurationID() const;
    [[nodiscard]] QColor effectiveBackgroundColor() const;
    [[nodiscard]] StatusBannerView *staleBanner() const { return m_staleBanner; }
    [[nodiscard]] JSONBannerButton *refreshButton() const { return m_refreshButton; }
    // What the overlay shows now (a CenteredMessageView or the progress indicator's area), or
    // nothing.
    [[nodiscard]] QWidget *overlayContent() const { return m_overlayContent; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showOverlay(JSONTreeTabModel::Overlay overlay, bool withButton);

    JSONTheme m_theme;
    JSONTreeTabModel *m_model = nullptr;
    QPointer<ThemeManager> m_themeManager;
    QPointer<SettingsManager> m_settingsManager;
    StatusBannerView *m_staleBanner = nullptr;
    JSONBannerButton *m_refreshButton = nullptr;
    QSplitter *m_splitter = nullptr;
    JSONTableView *m_table = nullptr;
    JSONInspectorPanel *m_inspector = nullptr;
    QWidget *m_mainLayer = nullptr;
    QWidget *m_overlay = nullptr;
    QVBoxLayout *m_overlayLayout = nullptr;
    QWidget *m_overlayContent = nullptr;
    // The overlay shown, and whether it carries its button; a change builds it anew.
    std::optional<std::pair<JSONTreeTabModel::Overlay, bool>> m_shownOverlay;
    bool m_appeared = false;
};
