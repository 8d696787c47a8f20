#include "Modules/Dashboard/DashboardView.h"

#include "Components/AdaptiveGridLayout.h"
#include "Components/FlowLayout.h"
#include "Components/IconButton.h"
#include "Components/ShellIcons.h"
#include "Extensions/ProductInfo.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Dashboard/DashboardModuleCard.h"
#include "Modules/Dashboard/RateAppSheet.h"
#include "Modules/Dashboard/ReviewSubmitter.h"
#include "Modules/ModuleFavoritesStore.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ModuleSelection.h"
#include "Navigation/ToolViewRegistry.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kMaxContentWidth = 800;
constexpr size_t kFirstScreenCards = 8;

QFont pixelFont(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

DashboardView::DashboardView(ModuleSelection *selection, ModuleFavoritesStore *favorites,
                             QWidget *parent)
    : QWidget(parent), m_selection(selection), m_favorites(favorites)
{
    setObjectName(QStringLiteral("dashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("dashboardColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *header = new QVBoxLayout;
    header->setSpacing(10);
    m_title = new QLabel(QStringLiteral("Welcome to Brindlex v") + appVersion(), column);
    m_title->setObjectName(QStringLiteral("dashboardTitle"));
    m_title->setFont(pixelFont(font(), 26, QFont::Bold));
    header->addWidget(m_title);
    header->addWidget(dashboardActionButtons());
    layout->addLayout(header);

    m_sections = new QVBoxLayout;
    m_sections->setSpacing(16);
    layout->addLayout(m_sections);
    layout->addStretch(1);

    // The column stops growing at 800 points and stays centred in the detail area.
    column->setMaximumWidth(kMaxContentWidth);
    auto *content = new QWidget;
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addStretch(1);
    centring->addWidget(column, 1000);
    centring->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The title is always on the first screen: its first paint is the dashboard's.
    m_title->installEventFilter(this);
    outer->addWidget(scroll);

    if (m_favorites)
        connect(m_favorites, &ModuleFavoritesStore::favoriteIDsChanged, this,
                &DashboardView::rebuildSections);
    rebuildSections();
}

QString DashboardView::appVersion(const std::optional<QString> &shortVersion)
{
    return shortVersion.value_or(QStringLiteral("Unknown"));
}

QString DashboardView::appVersion()
{
    return appVersion(ProductInfo::shortVersion());
}

bool DashboardView::openURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

QWidget *DashboardView::dashboardActionButtons()
{
    // The links wrap in a narrow window instead of widening the dashboard past its pane.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("dashboardLinks"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    auto *layout = new FlowLayout(8, 6, row);
    const QColor secondary = SystemColors::secondaryLabel(palette());
    struct Link
    {
        QString text;
        QString symbol;
        std::function<void()> action;
    };
    const Link links[] = {
        {tr("Changelog"), QStringLiteral("list.bullet.clipboard"),
         [] { openURL(ProductInfo::websiteURL(QStringLiteral("/docs/changelog"))); }},
        {tr("Community & Feedback"), QStringLiteral("bubble.left.and.bubble.right"),
         [] { openURL(ProductInfo::communityBoard()); }},
        {tr("Docs"), QStringLiteral("book"),
         [] { openURL(ProductInfo::websiteURL(QStringLiteral("/docs"))); }},
        {tr("Support"), QStringLiteral("envelope"), [] { openURL(ProductInfo::supportMailto()); }},
        {tr("Rate App"), QStringLiteral("star"), [this] { showRateSheet(); }},
    };
    for (const Link &link : links) {
        auto *button = new IconButton(shellIcon(link.symbol, secondary), link.text, row);
        button->setObjectName(QStringLiteral("dashboardLink"));
        button->setIconSize(QSize(14, 14));
        button->setFont(pixelFont(font(), 12, QFont::Normal));
        ViewExtensions::setForegroundColor(button, secondary);
        connect(button, &IconButton::clicked, this, link.action);
        layout->addWidget(button);
    }
    return row;
}

void DashboardView::rebuildSections()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater(); // a star's click may be what got us here
        }
        delete item;
    }
    m_sectionTitles.clear();
    m_pendingSections.clear();
    std::vector<std::pair<QString, std::vector<Module>>> sections;
    if (m_favorites) {
        const std::vector<Module> favorites = m_favorites->favoriteModules();
        if (!favorites.empty())
            sections.emplace_back(tr("Favorites"), favorites);
    }
    for (ModuleGroup group : ModuleGroup::allCases()) {
        std::vector<Module> tools;
        if (m_favorites) {
            tools = m_favorites->modules(group);
        } else {
            for (Module m : Module::toolModules())
                if (m.group() == group)
                    tools.push_back(m);
        }
        if (!tools.empty())
            sections.emplace_back(group.title(), tools);
    }
    // The first window shows a screenful of cards; the sections below it are built right after
    // that first paint, which keeps the application's start quick.
    size_t cards = 0;
    for (auto &section : sections) {
        if (m_deferBelowFirstScreen && cards >= kFirstScreenCards) {
            m_pendingSections.push_back(std::move(section));
            continue;
        }
        cards += section.second.size();
        m_sections->addWidget(moduleSection(section.first, section.second));
    }
    m_deferBelowFirstScreen = false;
}

void DashboardView::buildPendingSections()
{
    std::vector<std::pair<QString, std::vector<Module>>> pending;
    pending.swap(m_pendingSections);
    for (const auto &section : pending)
        m_sections->addWidget(moduleSection(section.first, section.second));
}

void DashboardView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        const QColor secondary = SystemColors::secondaryLabel(palette());
        for (QWidget *link : findChildren<QWidget *>(QStringLiteral("dashboardLink")))
            ViewExtensions::setForegroundColor(link, secondary);
    }
    QWidget::changeEvent(event);
}

bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_pendingSections.empty() && !m_pendingScheduled) {
        m_pendingScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_pendingScheduled = false;
            buildPendingSections();
        });
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *DashboardView::moduleSection(const QString &title, const std::vector<Module> &modules)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("dashboardSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *header = new QLabel(title, section);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setFont(pixelFont(font(), 13, QFont::Bold));
    header->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(header);
    layout->addWidget(moduleGrid(modules));
    m_sectionTitles << title;
    return section;
}

QWidget *DashboardView::moduleGrid(const std::vector<Module> &modules)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("dashboardGrid"));
    grid->setMinimumWidth(300);
    grid->setMaximumWidth(kMaxContentWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    grid->setSizePolicy(policy);
    auto *layout = new AdaptiveGridLayout(250, 16, grid);
    for (Module module : modules) {
        const bool favorite = m_favorites && m_favorites->contains(module);
        QPointer<ModuleSelection> selection = m_selection;
        QPointer<ModuleFavoritesStore> favorites = m_favorites;
        layout->addWidget(new DashboardModuleCard(
            module, iconSize, favorite,
            [selection, module] {
                if (selection)
                    selection->setSelectedModule(module);
            },
            [favorites, module] {
                if (favorites)
                    favorites->toggle(module);
            },
            grid));
    }
    return grid;
}

QStringList DashboardView::sectionTitles() const
{
    QStringList titles = m_sectionTitles;
    for (const auto &section : m_pendingSections)
        titles << section.first;
    return titles;
}

QString DashboardView::titleText() const
{
    return m_title->text();
}

void DashboardView::showRateSheet()
{
    auto *sheet = new RateAppSheet(ReviewSubmitter::shared(), this);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::dashboard,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                ModuleFavoritesStore *favorites = arguments.environment
                                    ? arguments.environment->moduleFavorites
                                    : nullptr;
                                return new DashboardView(arguments.selection, favorites, parent);
                            })
