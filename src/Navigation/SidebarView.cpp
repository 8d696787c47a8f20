#include "Navigation/SidebarView.h"

#include "Components/ShellIcons.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/ModuleFavoritesStore.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ModuleSelection.h"
#include "Platform/NotificationCenter.h"
#include "Services/SystemMetrics.h"
#include "Settings/SettingsManager.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kModuleRole = Qt::UserRole + 1;
constexpr int kHeaderRole = Qt::UserRole + 2;

// Rows in the style of a desktop sidebar: small grey section headers, rounded selection.
class SidebarDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        Q_UNUSED(option);
        if (index.data(kHeaderRole).toBool())
            return {0, 30};
        return {0, 28};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPalette &pal = option.palette;
        const QRect r = option.rect.adjusted(8, 1, -8, -1);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(kHeaderRole).toBool()) {
            QFont font = option.font;
            font.setPointSizeF(font.pointSizeF() * 0.85);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(SystemColors::secondaryLabel(pal));
            painter->drawText(r.adjusted(6, 0, 0, -4), Qt::AlignLeft | Qt::AlignBottom, text);
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const bool active = option.state & QStyle::State_Active;
        const bool hovered = option.state & QStyle::State_MouseOver;
        QColor textColor = SystemColors::label(pal);
        if (selected) {
            QColor fill
                = active ? SystemColors::accent(pal) : SystemColors::secondarySystemFill(pal);
            if (!active)
                fill.setAlphaF(std::min(1.0f, fill.alphaF() * 2.0f));
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(r, 6, 6);
            if (active)
                textColor = pal.color(QPalette::HighlightedText);
        } else if (hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(SystemColors::tertiarySystemFill(pal));
            painter->drawRoundedRect(r, 6, 6);
        }
        const auto module = index.data(kModuleRole).value<Module>();
        const int iconSize = 16;
        const QRect iconRect(r.left() + 8, r.center().y() - iconSize / 2 + 1, iconSize, iconSize);
        const QPixmap icon = shellPixmap(module.icon(), textColor, iconSize,
                                         painter->device()->devicePixelRatioF());
        if (!icon.isNull())
            painter->drawPixmap(iconRect, icon);
        painter->setPen(textColor);
        painter->setFont(option.font);
        const QRect textRect = r.adjusted(8 + iconSize + 8, 0, -6, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

QListWidgetItem *moduleItem(Module module)
{
    auto *item = new QListWidgetItem(module.title());
    item->setData(kModuleRole, QVariant::fromValue(module));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(module.description());
    return item;
}

QListWidgetItem *headerItem(const QString &title)
{
    auto *item = new QListWidgetItem(title);
    item->setData(kHeaderRole, true);
    // Not enabled: the keyboard skips it and it can never be the selection.
    item->setFlags(Qt::NoItemFlags);
    return item;
}

} // namespace

// --- Quick-switch field -------------------------------------------------------------------

QuickSwitchField::QuickSwitchField(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quickSwitchField"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Quick Switch (Ctrl+P)"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuickSwitchField::sizeHint() const
{
    return {200, fontMetrics().height() + 12 + 16};
}

void QuickSwitchField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRect field = rect().adjusted(8, 8, -8, -8);
    p.setPen(Qt::NoPen);
    p.setBrush(SystemColors::secondarySystemFill(pal));
    p.drawRoundedRect(field, 6, 6);

    const QRect inner = field.adjusted(8, 0, -8, 0);
    const int glyph = 12;
    const QPixmap icon = shellPixmap(QStringLiteral("magnifyingglass"),
                                     SystemColors::secondaryLabel(pal), glyph, devicePixelRatioF());
    if (!icon.isNull())
        p.drawPixmap(QRect(inner.left(), inner.center().y() - glyph / 2 + 1, glyph, glyph), icon);
    QFont font = this->font();
    p.setFont(font);
    p.setPen(SystemColors::secondaryLabel(pal));
    p.drawText(inner.adjusted(glyph + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Quick Switch"));
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.9);
    p.setFont(small);
    p.setPen(SystemColors::tertiaryLabel(pal));
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Ctrl+P"));
}

void QuickSwitchField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        NotificationCenter::defaultCenter().post(Notifications::showModuleSwitcher);
}

// --- Metrics footer -----------------------------------------------------------------------

MetricsView::MetricsView(SystemMetrics *metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics)
{
    setObjectName(QStringLiteral("metricsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    const auto row = [&](QLabel *&icon, QLabel *&label, QLabel *&value, const QString &text) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        icon = new QLabel(this);
        label = new QLabel(text, this);
        value = new QLabel(this);
        value->setObjectName(text == QLatin1String("CPU:") ? QStringLiteral("cpuValue")
                                                           : QStringLiteral("memoryValue"));
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.83);
        label->setFont(small);
        QFont medium = small;
        medium.setWeight(QFont::Medium);
        value->setFont(medium);
        line->addWidget(icon);
        line->addWidget(label);
        line->addWidget(value);
        line->addStretch();
        layout->addLayout(line);
    };
    row(m_cpuIcon, m_cpuLabel, m_cpuValue, QStringLiteral("CPU:"));
    row(m_memoryIcon, m_memoryLabel, m_memoryValue, QStringLiteral("RAM:"));
    if (metrics) {
        connect(metrics, &SystemMetrics::cpuUsagePercentChanged, this, &MetricsView::refresh);
        connect(metrics, &SystemMetrics::memoryUsageMBChanged, this, &MetricsView::refresh);
    }
    changeEvent(nullptr);
    refresh();
}

QString MetricsView::formatCPU(double percent)
{
    return QString::asprintf("%.1f%%", percent);
}

QString MetricsView::formatMemory(double megabytes)
{
    return QString::asprintf("%.1f MB", megabytes);
}

QString MetricsView::cpuText() const
{
    return m_cpuValue->text();
}
QString MetricsView::memoryText() const
{
    return m_memoryValue->text();
}

void MetricsView::refresh()
{
    m_cpuValue->setText(formatCPU(m_metrics ? m_metrics->cpuUsagePercent() : 0.0));
    m_memoryValue->setText(formatMemory(m_metrics ? m_metrics->memoryUsageMB() : 0.0));
}

void MetricsView::changeEvent(QEvent *event)
{
    if (event && event->type() != QEvent::PaletteChange) {
        QWidget::changeEvent(event);
        return;
    }
    if (event)
        m_iconsRendered = false;
    const QPalette pal = palette();
    ViewExtensions::setForegroundColor(m_cpuLabel, SystemColors::secondaryLabel(pal));
    ViewExtensions::setForegroundColor(m_memoryLabel, SystemColors::secondaryLabel(pal));
    if (isVisible())
        renderIcons();
    if (event)
        QWidget::changeEvent(event);
}

void MetricsView::renderIcons()
{
    if (m_iconsRendered)
        return;
    m_iconsRendered = true;
    const QColor glyph = SystemColors::secondaryLabel(palette());
    m_cpuIcon->setPixmap(shellPixmap(QStringLiteral("cpu"), glyph, 11, devicePixelRatioF()));
    m_memoryIcon->setPixmap(
        shellPixmap(QStringLiteral("memorychip"), glyph, 11, devicePixelRatioF()));
}

void MetricsView::showEvent(QShowEvent *event)
{
    // The footer is hidden unless the setting is on: its icons wait until it shows.
    renderIcons();
    QWidget::showEvent(event);
}

void MetricsView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), SystemColors::controlBackground(palette()));
    p.fillRect(QRect(0, 0, width(), 1), SystemColors::separator(palette()));
}

// --- Sidebar ------------------------------------------------------------------------------

SidebarView::SidebarView(ModuleSelection *selection, const AppEnvironment *environment,
                         QWidget *parent)
    : QWidget(parent),
      m_selection(selection),
      m_environment(environment),
      m_favorites(environment ? environment->moduleFavorites : nullptr)
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(tr("Modules"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // The column's own background shows through the list.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(listPalette);
    layout->addWidget(m_list, 1);

    layout->addWidget(new QuickSwitchField(this));

    m_metrics = new MetricsView(environment ? environment->systemMetrics : nullptr, this);
    layout->addWidget(m_metrics);

    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { itemChosen(item); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { itemChosen(item); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QListWidgetItem *item = m_list->itemAt(pos);
        if (!item || item->data(kHeaderRole).toBool())
            return;
        showContextMenu(item->data(kModuleRole).value<Module>(),
                        m_list->viewport()->mapToGlobal(pos));
    });
    if (m_favorites)
        connect(m_favorites, &ModuleFavoritesStore::favoriteIDsChanged, this,
                &SidebarView::rebuild);
    if (selection)
        connect(selection, &ModuleSelection::selectedModuleChanged, this,
                &SidebarView::selectCurrent);
    if (SettingsManager *settings = environment ? environment->settingsManager : nullptr)
        connect(settings, &SettingsManager::showMetricsChanged, this, &SidebarView::updateFooter);
    rebuild();
    updateFooter();
}

void SidebarView::rebuild()
{
    m_syncing = true;
    m_list->clear();
    m_list->addItem(moduleItem(Module::dashboard));
    if (m_favorites) {
        const std::vector<Module> favorites = m_favorites->favoriteModules();
        if (!favorites.empty()) {
            m_list->addItem(headerItem(tr("Favorites")));
            for (Module m : favorites)
                m_list->addItem(moduleItem(m));
        }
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
        if (tools.empty())
            continue;
        m_list->addItem(headerItem(group.title()));
        for (Module m : tools)
            m_list->addItem(moduleItem(m));
    }
    m_syncing = false;
    selectCurrent();
}

void SidebarView::selectCurrent()
{
    if (!m_selection)
        return;
    const Module current = m_selection->selectedModule();
    m_syncing = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (!item->data(kHeaderRole).toBool()
            && item->data(kModuleRole).value<Module>() == current) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            break;
        }
    }
    m_syncing = false;
}

void SidebarView::itemChosen(QListWidgetItem *item)
{
    if (m_syncing || !item || item->data(kHeaderRole).toBool() || !m_selection)
        return;
    m_selection->setSelectedModule(item->data(kModuleRole).value<Module>());
}

void SidebarView::updateFooter()
{
    SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr;
    m_metrics->setVisible(settings && settings->showMetrics());
}

QStringList SidebarView::rowTexts() const
{
    QStringList rows;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        rows << (item->data(kHeaderRole).toBool() ? QStringLiteral("# ") + item->text()
                                                  : item->text());
    }
    return rows;
}

QString SidebarView::contextMenuText(Module module) const
{
    if (module == Module::dashboard)
        return {};
    return m_favorites && m_favorites->contains(module) ? tr("Remove from Favorites")
                                                        : tr("Add to Favorites");
}

void SidebarView::showContextMenu(Module module, const QPoint &globalPos)
{
    if (module == Module::dashboard || !m_favorites)
        return;
    const bool favorite = m_favorites->contains(module);
    QMenu menu(this);
    QAction *action
        = menu.addAction(shellIcon(favorite ? QStringLiteral("star.slash") : QStringLiteral("star"),
                                   SystemColors::label(palette())),
                         contextMenuText(module));
    QPointer<ModuleFavoritesStore> favorites = m_favorites;
    connect(action, &QAction::triggered, this, [favorites, module] {
        if (favorites)
            favorites->toggle(module);
    });
    menu.exec(globalPos);
}
