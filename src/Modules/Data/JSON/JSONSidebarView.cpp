#include "Modules/Data/JSON/JSONSidebarView.h"

#include "Components/ViewKit/TabPicker.h"
#include "Modules/Data/JSON/JSONQueryTabView.h"
#include "Modules/Data/JSON/JSONTreeTabView.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

JSONSidebarView::JSONSidebarView(JSONViewModel *viewModel, const JSONTheme &theme,
                                 std::function<void(const QString &)> onPersistText,
                                 ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_theme(theme), m_onPersistText(std::move(onPersistText)),
      m_themeManager(themeManager), m_settingsManager(settingsManager)
{
    setObjectName(QStringLiteral("jsonSidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The picker stands centred, as wide as its segments.
    auto *pickerRow = new QHBoxLayout();
    pickerRow->setContentsMargins(0, 0, 0, 0);
    const QList<JSONSidebarTab> tabs {JSONSidebarTab::tree, JSONSidebarTab::query};
    QStringList rawValues;
    for (JSONSidebarTab tab : tabs)
        rawValues.append(JSONSidebarTabs::rawValue(tab));
    m_picker = new TabPicker(rawValues, 0, this);
    pickerRow->addStretch(1);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    layout->addLayout(pickerRow);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    m_content = new QVBoxLayout();
    m_content->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_content, 1);
    connect(m_picker, &TabPicker::selected, this,
            [this, tabs](int index) { selectTab(tabs.value(index)); });
    build(viewModel ? viewModel->selectedSidebarTab() : JSONSidebarTab::tree);
}

JSONSidebarView::~JSONSidebarView() = default;

void JSONSidebarView::selectTab(JSONSidebarTab tab)
{
    if (m_viewModel)
        m_viewModel->setSelectedSidebarTab(tab);
    if (tab != m_shownTab || (!m_treeTab && !m_queryTab))
        build(tab);
}

void JSONSidebarView::setTheme(const JSONTheme &theme)
{
    m_theme = theme;
    if (m_treeTab)
        m_treeTab->setTheme(theme);
}

void JSONSidebarView::build(JSONSidebarTab tab)
{
    m_shownTab = tab;
    m_picker->setSelectedIndex(tab == JSONSidebarTab::tree ? 0 : 1);
    delete m_treeTab;
    m_treeTab = nullptr;
    delete m_queryTab;
    m_queryTab = nullptr;
    JSONDocumentSession *session = m_viewModel ? m_viewModel->session() : nullptr;
    if (tab == JSONSidebarTab::tree) {
        m_treeTab = new JSONTreeTabView(m_theme, session, m_onPersistText, m_themeManager, m_settingsManager, this);
        m_content->addWidget(m_treeTab);
    } else {
        JSONQueryTabModel::Bindings bindings = m_viewModel ? m_viewModel->queryBindings() : JSONQueryTabModel::Bindings{};
        m_queryTab = new JSONQueryTabView(bindings, session, m_themeManager, m_settingsManager, this);
        m_content->addWidget(m_queryTab);
    }
}
