#pragma once

#include "Modules/Data/JSON/JSONTheme.h"
#include "Modules/Data/JSON/JSONTreeTabModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class JSONDocumentSession;
class JSONInspectorPanel;
class JSONStatusBanner;
class JSONTableView;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedLayout;
class SettingsManager;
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    JSONTheme m_theme;
    JSONTreeTabModel *m_model = nullptr;
    QPointer<ThemeManager> m_themeManager;
    QPointer<SettingsManager> m_settingsManager;
    JSONStatusBanner *m_staleBanner = nullptr;
    QSplitter *m_splitter = nullptr;
    JSONTableView *m_table = nullptr;
    JSONInspectorPanel *m_inspector = nullptr;
    QWidget *m_mainLayer = nullptr;
    QWidget *m_overlay = nullptr;
    QLabel *m_overlayIcon = nullptr;
    QLabel *m_overlayTitle = nullptr;
    QPushButton *m_overlayButton = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_appeared = false;
};
