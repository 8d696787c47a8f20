#pragma once

#include "Modules/Data/JSON/JSONQueryTabModel.h"
#include "Theme/JSONTheme.h"
#include "Modules/Data/JSON/JSONViewModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class JSONDocumentSession;
class JSONQueryTabView;
class JSONTreeTabView;
class QVBoxLayout;
class SettingsManager;
class TabPicker;
class ThemeManager;

// The JSON tool's side panel: a tab picker over the tree and query tabs, the chosen one filling
// the rest. Only the shown tab exists: switching discards the other with its state. The shown
// tab and the query settings belong to the window and are read and written through the view
// model. Main thread.
class JSONSidebarView final : public QWidget
{
    Q_OBJECT

public:
    JSONSidebarView(JSONViewModel *viewModel, const JSONTheme &theme,
                    std::function<void(const QString &)> onPersistText, ThemeManager *themeManager,
                    SettingsManager *settingsManager, QWidget *parent = nullptr);
    ~JSONSidebarView() override;

    void selectTab(JSONSidebarTab tab);
    // The colour set of a new theme, handed on to the tree tab.
    void setTheme(const JSONTheme &theme);
    [[nodiscard]] JSONSidebarTab shownTab() const { return m_shownTab; }
    [[nodiscard]] JSONTreeTabView *treeTab() const { return m_treeTab; }
    [[nodiscard]] JSONQueryTabView *queryTab() const { return m_queryTab; }
    [[nodiscard]] TabPicker *tabPicker() const { return m_picker; }

private:
    void build(JSONSidebarTab tab);

    QPointer<JSONViewModel> m_viewModel;
    JSONTheme m_theme;
    std::function<void(const QString &)> m_onPersistText;
    QPointer<ThemeManager> m_themeManager;
    QPointer<SettingsManager> m_settingsManager;
    TabPicker *m_picker = nullptr;
    QVBoxLayout *m_content = nullptr;
    JSONSidebarTab m_shownTab = JSONSidebarTab::tree;
    JSONTreeTabView *m_treeTab = nullptr;
    JSONQueryTabView *m_queryTab = nullptr;
};
