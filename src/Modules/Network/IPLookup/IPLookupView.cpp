#include "Modules/Network/IPLookup/IPLookupView.h"

#include "Components/MarkdownRendering/MarkdownHelpSheet.h"
#include "Components/ShellIcons.h"
#include "Components/WorldMap/RobinsonWorldMapView.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kRim = 6;

IPLookupView::DatabasePicker &databasePicker()
{
    static IPLookupView::DatabasePicker picker;
    return picker;
}

QToolButton *toolbarButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace

ResultRow::ResultRow(const QString &title, const QString &value, QWidget *parent)
    : QWidget(parent), m_titleText(title), m_valueText(value)
{
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = ViewExtensions::plainLabel(title, this);
    QFont caption = m_title->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_title->setFont(caption);
    m_value = ViewExtensions::plainLabel(value, this);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_value);
    row->addLayout(column, 1);
    m_copy = new QToolButton(this);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(13, 13));
    m_copy->setToolTip(QStringLiteral("Copy to Clipboard"));
    m_copy->setAccessibleName(QStringLiteral("Copy to Clipboard"));
    // Keeps its room, so rows do not move under the pointer.
    QSizePolicy keep = m_copy->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_copy->setSizePolicy(keep);
    m_copy->hide();
    connect(m_copy, &QToolButton::clicked, this, [this] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(m_valueText);
    });
    row->addWidget(m_copy);
    restyle();
}

void ResultRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_copy->show();
}

void ResultRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_copy->hide();
}

void ResultRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ResultRow::restyle()
{
    ViewExtensions::setForegroundColor(m_title, SystemColors::secondaryLabel(palette()));
    m_copy->setIcon(shellIcon(QStringLiteral("doc.on.doc"), SystemColors::secondaryLabel(palette())));
}

IPLookupCard::IPLookupCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ipLookupCard"));
}

double IPLookupCard::borderOpacity() const
{
    return SystemColors::isDark(palette()) ? 0.2 : 0.6;
}

void IPLookupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kRim, kRim, -kRim, -kRim);
    QColor rim(Qt::white);
    rim.setAlphaF(borderOpacity());
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), 6 + kRim / 2.0, 6 + kRim / 2.0);
    painter.fillPath(outer, rim);
    QColor shadow(0, 0, 0, 84);
    painter.setPen(QPen(shadow, 0.6));
    QPainterPath inner;
    inner.addRoundedRect(card, 8, 8);
    painter.fillPath(inner, SystemColors::controlBackground(palette()));
    painter.drawPath(inner);
}

void IPLookupView::setDatabasePicker(DatabasePicker picker)
{
    databasePicker() = std::move(picker);
}

IPLookupView::IPLookupView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_model(new IPLookupModel(windowID, this))
{
    setObjectName(QStringLiteral("ipLookupView"));
    const ViewExtensions::ToolPage tool = ViewExtensions::makeToolPage(this);
    QVBoxLayout *root = tool.root;
    QWidget *bar = tool.bar;
    QHBoxLayout *barLayout = tool.items;
    barLayout->addStretch(1);
    m_publicIP = toolbarButton(QStringLiteral("My Public IP"), bar);
    m_randomIP = toolbarButton(QStringLiteral("Random IP"), bar);
    m_database = toolbarButton(QString(), bar);
    m_database->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_database->setPopupMode(QToolButton::InstantPopup);
    m_database->setFixedWidth(160 + 24);
    m_database->setStyleSheet(QString());
    m_database->setAccessibleName(QStringLiteral("Database"));
    m_menu = new QMenu(m_database);
    m_database->setMenu(m_menu);
    m_help = new QToolButton(bar);
    m_help->setAutoRaise(true);
    m_help->setToolTip(QStringLiteral("IP Location Setup"));
    m_help->setAccessibleName(QStringLiteral("Help"));
    for (QWidget *item : {static_cast<QWidget *>(m_publicIP), static_cast<QWidget *>(m_randomIP),
                          static_cast<QWidget *>(m_database), static_cast<QWidget *>(m_help)})
        barLayout->addWidget(item);

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_map = new RobinsonWorldMapView(page);
    m_map->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pageLayout->addWidget(m_map);
    root->addWidget(page, 1);

    m_card = new IPLookupCard(page);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(kRim, kRim, kRim, kRim);
    cardLayout->setSpacing(0);
    auto *input = new QHBoxLayout;
    input->setContentsMargins(12, 12, 12, 10);
    m_address = new QLineEdit(m_card);
    m_address->setPlaceholderText(QStringLiteral("IP Address"));
    m_address->setFrame(false);
    QFont title2 = m_address->font();
    title2.setPointSizeF(title2.pointSizeF() * 1.4);
    m_address->setFont(title2);
    m_address->setText(m_model->address());
    m_address->setAttribute(Qt::WA_MacShowFocusRect, false);
    input->addWidget(m_address, 1);
    m_go = new QToolButton(m_card);
    m_go->setAutoRaise(true);
    m_go->setIconSize(QSize(20, 20));
    m_go->setToolTip(QStringLiteral("Look Up"));
    m_go->setAccessibleName(QStringLiteral("Look Up"));
    input->addWidget(m_go);
    cardLayout->addLayout(input);
    cardLayout->addWidget(ViewExtensions::horizontalDivider(m_card));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardLayout->addLayout(m_rows);

    connect(m_address, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->setAddress(text); });
    connect(m_address, &QLineEdit::returnPressed, this, [this] { m_model->lookupIP(true); });
    connect(m_go, &QToolButton::clicked, this, [this] { m_model->lookupIP(true); });
    connect(m_publicIP, &QToolButton::clicked, m_model, &IPLookupModel::lookupPublicIP);
    connect(m_randomIP, &QToolButton::clicked, m_model, &IPLookupModel::lookupRandomIP);
    connect(m_help, &QToolButton::clicked, this, &IPLookupView::showHelp);
    connect(m_menu, &QMenu::aboutToShow, this, &IPLookupView::rebuildMenu);
    connect(m_model, &IPLookupModel::changed, this, &IPLookupView::refresh);
    // The card floats outside any layout: it takes its layout's height whenever that changes.
    m_card->installEventFilter(this);
    connect(m_model, &IPLookupModel::errorAlertRequested, this, &IPLookupView::showErrorAlert, Qt::QueuedConnection);
    refresh();
}

IPLookupView::~IPLookupView()
{
    if (m_observer)
        NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void IPLookupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeCard();
    if (m_appeared)
        return;
    m_appeared = true;
    m_observer = NotificationCenter::defaultCenter().addObserver(
        Notifications::ipLookup, this, [this](const NotificationCenter::Notification &notification) {
            if (notification.object.metaType().id() == QMetaType::QString)
                m_model->lookupLinkAddress(notification.object.toString());
        });
    m_model->appear();
}

void IPLookupView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

bool IPLookupView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &IPLookupView::placeCard, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void IPLookupView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void IPLookupView::placeCard()
{
    const int width = 220 + 2 * kRim;
    m_card->layout()->activate();
    const int height = m_card->layout()->hasHeightForWidth() ? m_card->layout()->totalHeightForWidth(width)
                                                             : m_card->layout()->totalSizeHint().height();
    QRect place(50 - kRim, 50 - kRim, width, height);
    // The whole world is in view, so a pin under the card would be hidden: the card moves to the
    // other side then.
    if (!m_map->markers().isEmpty()) {
        const QPoint pin = m_map->mapTo(m_card->parentWidget(), m_map->markerCenter(m_map->markers().first()).toPoint());
        if (place.adjusted(-12, -12, 12, 12).contains(pin))
            place.moveRight(m_card->parentWidget()->width() - 50 + kRim);
    }
    m_card->setGeometry(place);
    m_card->raise();
}

QList<ResultRow *> IPLookupView::resultRows() const
{
    return m_card->findChildren<ResultRow *>();
}

void IPLookupView::refresh()
{
    if (m_address->text() != m_model->address())
        m_address->setText(m_model->address());
    const QPalette pal = palette();
    m_go->setVisible(!m_model->address().isEmpty());
    m_go->setIcon(shellIcon(QStringLiteral("arrow.right.circle"), SystemColors::secondaryLabel(pal)));
    m_help->setIcon(shellIcon(QStringLiteral("questionmark.circle"), SystemColors::secondaryLabel(pal)));
    const bool busy = m_model->isBusy();
    m_go->setEnabled(!busy);
    for (QToolButton *button : {m_publicIP, m_randomIP, m_database})
        button->setEnabled(!busy);
    const QString label = m_model->selectedDBPathLabel();
    m_database->setText(m_database->fontMetrics().elidedText(label, Qt::ElideMiddle, 160));
    m_database->setToolTip(label);

    if (m_shownRows != m_model->results()) {
        m_shownRows = m_model->results();
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto &[title, value] : m_shownRows) {
            auto *row = new ResultRow(title, value, m_card);
            auto *divider = ViewExtensions::horizontalDivider(m_card);
            m_rows->addWidget(row);
            m_rows->addWidget(divider);
            row->show();
            divider->show();
        }
    }
    QList<WorldMapMarker> markers;
    if (const auto &pin = m_model->pin())
        markers.append(WorldMapMarker {pin->id.toString(QUuid::WithoutBraces), pin->latitude, pin->longitude,
                                       QColor(255, 59, 48), QString(), QString()});
    if (markers != m_map->markers())
        m_map->setMarkers(markers);
    placeCard();
}

void IPLookupView::rebuildMenu()
{
    m_menu->clear();
    const QStringList &paths = m_model->recentDBs();
    if (paths.isEmpty()) {
        m_menu->addAction(QStringLiteral("Get a Database"), this,
                          [] { QDesktopServices::openUrl(QUrl(IPLookupModel::databaseDocsURL())); });
        m_menu->addSeparator();
    }
    m_menu->addAction(QStringLiteral("Select a Database"), this, &IPLookupView::openDatabasePicker);
    if (paths.isEmpty())
        return;
    m_menu->addSeparator();
    for (const QString &path : paths) {
        QAction *entry = m_menu->addAction(QFileInfo(path).fileName(), this, [this, path] { m_model->selectDB(path); });
        entry->setCheckable(true);
        entry->setChecked(path == m_model->selectedDBPath());
        entry->setToolTip(path);
    }
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Manage Databases"), this, &IPLookupView::showManageDatabases);
    m_menu->addAction(QStringLiteral("Get More Databases"), this,
                      [] { QDesktopServices::openUrl(QUrl(IPLookupModel::databaseDocsURL())); });
}

QStringList IPLookupView::databaseMenuEntries()
{
    rebuildMenu();
    QStringList entries;
    for (QAction *action : m_menu->actions())
        entries.append(action->isSeparator() ? QString() : (action->isChecked() ? QStringLiteral("✓ ") : QString()) + action->text());
    return entries;
}

void IPLookupView::openDatabasePicker()
{
    const auto chosen = [self = QPointer<IPLookupView>(this)](const QString &path) {
        if (self && !path.isEmpty())
            self->m_model->addDatabase(path);
    };
    if (databasePicker()) {
        databasePicker()(this, chosen);
        return;
    }
    auto *dialog = new QFileDialog(window(), QStringLiteral("Select a Database"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("MaxMind databases (*.mmdb)")});
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, chosen);
    dialog->open();
}

void IPLookupView::showManageDatabases()
{
    if (m_manageSheet)
        return;
    auto *sheet = new QDialog(this);
    m_manageSheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QStringLiteral("Manage Databases"));
    sheet->setFixedSize(400, 300);
    auto *layout = new QVBoxLayout(sheet);
    auto *title = ViewExtensions::plainLabel(QStringLiteral("Manage Databases"), sheet);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    layout->addWidget(title);
    layout->addWidget(ViewExtensions::horizontalDivider(sheet));
    auto *list = new QVBoxLayout;
    layout->addLayout(list);
    const auto fill = [this, sheet, list] {
        while (QLayoutItem *item = list->takeAt(0)) {
            if (item->layout()) {
                while (QLayoutItem *inner = item->layout()->takeAt(0)) {
                    delete inner->widget();
                    delete inner;
                }
            }
            delete item->widget();
            delete item;
        }
        if (m_model->recentDBs().isEmpty()) {
            auto *empty = ViewExtensions::plainLabel(QStringLiteral("No databases added yet."), sheet);
            empty->setContentsMargins(0, 8, 0, 0);
            ViewExtensions::setForegroundColor(empty, SystemColors::secondaryLabel(sheet->palette()));
            list->addWidget(empty);
            return;
        }
        for (const QString &path : m_model->recentDBs()) {
            auto *row = new QHBoxLayout;
            auto *name = ViewExtensions::plainLabel(QString(), sheet);
            name->setText(name->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, 320));
            name->setToolTip(path);
            row->addWidget(name, 1);
            auto *remove = new QToolButton(sheet);
            remove->setAutoRaise(true);
            remove->setIcon(shellIcon(QStringLiteral("trash"), QColor(255, 59, 48)));
            remove->setToolTip(QStringLiteral("Remove"));
            remove->setAccessibleName(QStringLiteral("Remove ") + QFileInfo(path).fileName());
            connect(remove, &QToolButton::clicked, sheet, [this, path] { m_model->removeDB(path); });
            row->addWidget(remove);
            list->addLayout(row);
        }
    };
    fill();
    connect(m_model, &IPLookupModel::changed, sheet, fill);
    layout->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"), sheet);
    connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void IPLookupView::showHelp()
{
    auto *help = new MarkdownHelpSheet(QStringLiteral("IP Location Setup"),
                                       MarkdownHelpSheet::helpText(QStringLiteral(":/IPLookup/IPLookupHelp.md")),
                                       QSize(520, 420), this);
    help->setObjectName(QStringLiteral("ipLookupHelp"));
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowModality(Qt::WindowModal);
    help->open();
}

void IPLookupView::showErrorAlert()
{
    if (m_model->error().isEmpty())
        return;
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), m_model->error(), QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("ipLookupErrorAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    connect(alert, &QMessageBox::finished, this, [this] { m_model->dismissError(); });
    alert->open();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::ipLookup, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new IPLookupView(arguments.windowID, parent);
})
