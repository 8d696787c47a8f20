#include "Modules/Data/JSON/JSONSidebarView.h"

#include "Modules/Data/JSON/JSONQueryTabView.h"
#include "Modules/Data/JSON/JSONTreeTabView.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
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
    auto *pickerRow = new QWidget(this);
    auto *pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(8, 6, 8, 6);
    pickerLayout->setSpacing(0);
    pickerLayout->addStretch(1);
    m_picker = new QButtonGroup(this);
    m_picker->setExclusive(true);
    for (JSONSidebarTab tab : {JSONSidebarTab::tree, JSONSidebarTab::query}) {
        auto *button = new QToolButton(pickerRow);
        button->setObjectName(QStringLiteral("sidebarTab") + JSONSidebarTabs::rawValue(tab));
        button->setText(JSONSidebarTabs::rawValue(tab));
        button->setCheckable(true);
        button->setMinimumWidth(72);
        m_picker->addButton(button, int(tab));
        pickerLayout->addWidget(button);
    }
    pickerLayout->addStretch(1);
    layout->addWidget(pickerRow);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    m_content = new QVBoxLayout();
    m_content->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_content, 1);
    connect(m_picker, &QButtonGroup::idClicked, this, [this](int id) { selectTab(JSONSidebarTab(id)); });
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
    m_picker->button(int(tab))->setChecked(true);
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
