#include "Modules/Network/IndexNow/IndexNowView.h"

#include "Components/ShellIcons.h"
#include "Components/ViewKit/ActivitySpinner.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Network/IndexNow/IndexNowProfileSheet.h"
#include "Modules/Network/IndexNow/SitemapURLTableModel.h"
#include "Navigation/ToolViewRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// A message box sizes itself to its longest line; give the sentence room for a profile name.
void widen(QMessageBox *box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(320, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

constexpr int kCellInset = 8;

// Cells keep their row background across the whole cell and inset only their text, so the
// columns do not run into the table's edge and each other.
class InsetCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        const QRect area = cell.rect.adjusted(kCellInset, 0, -kCellInset / 2, 0);
        const QPalette::ColorGroup group
            = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          cell.fontMetrics.elidedText(text, Qt::ElideMiddle, area.width()));
        painter->restore();
    }
};

// The column titles, inset like the cells below them.
class InsetHeaderView final : public QHeaderView
{
public:
    explicit InsetHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) { }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader section;
        initStyleOption(&section);
        section.rect = rect;
        section.section = logicalIndex;
        section.text = model() ? model()->headerData(logicalIndex, orientation()).toString()
                               : QString();
        section.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        section.position = count() == 1 ? QStyleOptionHeader::OnlyOneSection
            : visualIndex(logicalIndex) == 0 ? QStyleOptionHeader::Beginning
            : visualIndex(logicalIndex) == count() - 1 ? QStyleOptionHeader::End
                                                       : QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_HeaderSection, &section, painter, this);
        section.rect = rect.adjusted(kCellInset - 2, 0, -kCellInset / 2, 0);
        style()->drawControl(QStyle::CE_HeaderLabel, &section, painter, this);
    }
};

QToolButton *toolbarButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

IndexNowView::IndexNowView(IndexNowViewModel::Parts parts, QWidget *parent)
    : QWidget(parent), m_model(new IndexNowViewModel(std::move(parts), this))
{
    setObjectName(QStringLiteral("indexNowView"));
    m_rows = new SitemapURLTableModel(m_model, this);
    buildToolbar();

    m_empty = new CenteredMessageView(QStringLiteral("No Website Profiles"), std::nullopt,
                                      std::nullopt, SystemColors::controlBackground(palette()));
    m_empty->setObjectName(QStringLiteral("indexNowEmptyState"));

    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("indexNowResults"));
    auto *column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_table = new QTableView(results);
    m_table->setObjectName(QStringLiteral("indexNowTable"));
    m_table->setHorizontalHeader(new InsetHeaderView(m_table));
    m_table->setItemDelegate(new InsetCellDelegate(m_table));
    m_table->setModel(m_rows);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // Fixed row heights: a sitemap may list a million pages.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    QHeaderView *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(SitemapURLTableModel::url, QHeaderView::Stretch);
    const int dateWidth = m_table->fontMetrics().horizontalAdvance(
                              QStringLiteral("0000-00-00 00:00:00 +0000"))
        + 24;
    header->setSectionResizeMode(SitemapURLTableModel::status, QHeaderView::Interactive);
    header->resizeSection(SitemapURLTableModel::status,
                          m_table->fontMetrics().horizontalAdvance(QStringLiteral("Submitted"))
                              + 32);
    for (const int date : {int(SitemapURLTableModel::lastModified),
                           int(SitemapURLTableModel::lastSubmitted)}) {
        header->setSectionResizeMode(date, QHeaderView::Interactive);
        header->resizeSection(date, dateWidth);
    }
    column->addWidget(m_table, 1);

    m_statusDivider = ViewExtensions::horizontalDivider(results);
    column->addWidget(m_statusDivider);
    m_statusBar = new QWidget(results);
    m_statusBar->setObjectName(QStringLiteral("indexNowStatusBar"));
    auto *status = new QHBoxLayout(m_statusBar);
    status->setContentsMargins(8, 8, 8, 8);
    status->setSpacing(8);
    m_spinner = new ActivitySpinner(14, m_statusBar);
    status->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_statusLabel = ViewExtensions::plainLabel(QString(), m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("indexNowStatusMessage"));
    ViewExtensions::setTextColor(m_statusLabel, &SystemColors::secondaryLabel);
    status->addWidget(m_statusLabel, 1, Qt::AlignVCenter);
    column->addWidget(m_statusBar);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(results);
    layout()->addWidget(m_pages);
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(m_pages, 1);

    connect(m_model, &IndexNowViewModel::stateChanged, this, &IndexNowView::refresh);
    connect(m_model, &IndexNowViewModel::rowsChanged, this, &IndexNowView::refresh);
    refresh();
}

IndexNowView::~IndexNowView()
{
    // The sheet and alerts are children of the window, not of this view.
    delete m_sheet.data();
    delete m_deleteConfirmation.data();
    delete m_errorAlert.data();
    // The toolbar hands its row back while it is destroyed, and the palette change that brings
    // would reach the picker's popup through a half-destroyed parent.
    delete m_picker;
}

void IndexNowView::buildToolbar()
{
    const ViewExtensions::ToolPage page = ViewExtensions::makeToolPage(this);
    page.bar->setObjectName(QStringLiteral("indexNowToolbar"));
    page.items->addStretch(1);

    m_picker = new QComboBox(page.bar);
    m_picker->setObjectName(QStringLiteral("indexNowProfilePicker"));
    m_picker->setAccessibleName(QStringLiteral("Website"));
    m_picker->setToolTip(QStringLiteral("Website"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_picker->setMinimumContentsLength(12);
    page.items->addWidget(m_picker);
    m_pickerDivider = ViewExtensions::verticalDivider(page.bar, 18);
    page.items->addWidget(m_pickerDivider);

    m_add = toolbarButton(QStringLiteral("Add Profile"), QStringLiteral("indexNowAddProfile"),
                          page.bar);
    m_edit = toolbarButton(QStringLiteral("Edit Profile"), QStringLiteral("indexNowEditProfile"),
                           page.bar);
    m_remove = toolbarButton(QStringLiteral("Remove Profile"),
                             QStringLiteral("indexNowRemoveProfile"), page.bar);
    page.items->addWidget(m_add);
    page.items->addWidget(m_edit);
    page.items->addWidget(m_remove);
    page.items->addWidget(ViewExtensions::verticalDivider(page.bar, 18));
    m_refresh = toolbarButton(QStringLiteral("Refresh Sitemap"),
                              QStringLiteral("indexNowRefresh"), page.bar);
    m_submit = toolbarButton(QStringLiteral("Submit URLs"), QStringLiteral("indexNowSubmit"),
                             page.bar);
    page.items->addWidget(m_refresh);
    page.items->addWidget(m_submit);

    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        m_model->selectProfile(m_picker->itemData(index).toString());
    });
    connect(m_add, &QToolButton::clicked, m_model, &IndexNowViewModel::presentAddProfileSheet);
    connect(m_edit, &QToolButton::clicked, m_model, &IndexNowViewModel::presentEditProfileSheet);
    connect(m_remove, &QToolButton::clicked, m_model,
            &IndexNowViewModel::confirmProfileDeletion);
    connect(m_refresh, &QToolButton::clicked, m_model, &IndexNowViewModel::refreshButtonClicked);
    connect(m_submit, &QToolButton::clicked, m_model, &IndexNowViewModel::submitButtonClicked);
}

void IndexNowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->loadProfiles();
}

void IndexNowView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_add) {
        m_refreshIcon.clear();
        m_submitIcon.clear();
        refreshIcons();
    }
}

void IndexNowView::refresh()
{
    const IndexNowProfiles &profiles = m_model->profiles();
    const bool hasProfile = profiles.hasSelectedProfile();
    m_pages->setCurrentIndex(hasProfile ? 1 : 0);

    refreshPicker();
    m_add->setEnabled(!m_model->isProfileToolbarDisabled());
    m_edit->setEnabled(!m_model->isEditProfileDisabled());
    m_remove->setEnabled(!m_model->isRemoveProfileDisabled());
    m_refresh->setEnabled(!m_model->isRefreshDisabled());
    m_submit->setEnabled(!m_model->isSubmitDisabled());
    const bool refreshing = m_model->isRefreshing();
    const bool submitting = m_model->isSubmitting();
    m_refresh->setToolTip(refreshing ? QStringLiteral("Stop Refreshing")
                                     : QStringLiteral("Refresh Sitemap"));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_submit->setToolTip(submitting ? QStringLiteral("Stop Submitting")
                                    : QStringLiteral("Submit URLs"));
    m_submit->setAccessibleName(m_submit->toolTip());
    refreshIcons();

    const std::optional<QString> message = m_model->statusMessage();
    m_statusDivider->setVisible(message.has_value());
    m_statusBar->setVisible(message.has_value());
    m_statusLabel->setText(message.value_or(QString()));
    const bool processing = m_model->isProcessing();
    m_spinner->setVisible(processing);
    m_spinner->setSpinning(processing);

    syncProfileSheet();
    syncDeleteConfirmation();
    syncErrorAlert();
}

void IndexNowView::refreshPicker()
{
    const IndexNowProfiles &profiles = m_model->profiles();
    const QList<IndexNowWebsiteProfile> &list = profiles.profiles();
    const bool shown = !list.isEmpty();
    m_picker->setVisible(shown);
    m_pickerDivider->setVisible(shown);
    m_picker->setEnabled(!m_model->isProfileToolbarDisabled());

    bool same = m_picker->count() == list.size();
    for (qsizetype i = 0; same && i < list.size(); ++i) {
        same = m_picker->itemText(int(i)) == list[i].name
            && m_picker->itemData(int(i)).toString() == idText(list[i].id);
    }
    const QSignalBlocker block(m_picker);
    if (!same) {
        m_picker->clear();
        for (const IndexNowWebsiteProfile &profile : list)
            m_picker->addItem(profile.name, idText(profile.id));
    }
    const auto selected = profiles.selectedProfile();
    m_picker->setCurrentIndex(
        selected ? m_picker->findData(idText(selected->id)) : -1);
}

void IndexNowView::refreshIcons()
{
    const QColor color = palette().color(QPalette::WindowText);
    if (m_refreshIcon.isEmpty()) {
        // First drawn, or the palette changed: every glyph in the new colour.
        m_add->setIcon(shellIcon(QStringLiteral("icons8-plus"), color));
        m_edit->setIcon(shellIcon(QStringLiteral("icons8-edit"), color));
        m_remove->setIcon(shellIcon(QStringLiteral("icons8-delete"), color));
        m_submitIcon.clear();
    }
    const auto apply = [&color](QToolButton *button, const QString &name, QString &shown) {
        if (shown == name)
            return;
        shown = name;
        button->setIcon(shellIcon(name, color));
    };
    apply(m_refresh, m_model->refreshIconName(), m_refreshIcon);
    apply(m_submit, m_model->submitIconName(), m_submitIcon);
}

void IndexNowView::syncProfileSheet()
{
    IndexNowProfiles &profiles = m_model->profiles();
    if (!profiles.showProfileSheet()) {
        if (IndexNowProfileSheet *sheet = m_sheet) {
            m_sheet = nullptr;
            sheet->dismiss();
        }
        return;
    }
    if (m_sheet)
        return;
    QPointer<IndexNowViewModel> model(m_model);
    m_sheet = new IndexNowProfileSheet(
        profiles.profileSheetTitle(), &profiles.profileDraft(),
        [model] {
            if (model)
                model->saveProfileFromSheet();
        },
        [model] {
            if (model)
                model->cancelProfileSheet();
        },
        window());
    m_sheet->open();
}

void IndexNowView::syncDeleteConfirmation()
{
    IndexNowProfiles &profiles = m_model->profiles();
    if (!profiles.showDeleteProfileConfirmation()) {
        if (m_deleteConfirmation) {
            QMessageBox *box = m_deleteConfirmation;
            m_deleteConfirmation = nullptr;
            box->close();
            box->deleteLater();
        }
        return;
    }
    if (m_deleteConfirmation)
        return;
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("indexNowDeleteConfirmation"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Delete Website Profile?"));
    box->setText(QStringLiteral("Delete Website Profile?"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(profiles.deleteProfileMessage());
    QPushButton *remove
        = box->addButton(QStringLiteral("Delete Profile"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    widen(box);
    box->setWindowModality(Qt::WindowModal);
    m_deleteConfirmation = box;
    QPointer<IndexNowViewModel> model(m_model);
    connect(box, &QMessageBox::finished, this, [this, box, remove, model] {
        box->deleteLater();
        if (m_deleteConfirmation != box || !model)
            return;
        m_deleteConfirmation = nullptr;
        if (box->clickedButton() == remove)
            model->removeSelectedProfile();
        else
            model->dismissDeleteProfileConfirmation();
    });
    box->open();
}

void IndexNowView::syncErrorAlert()
{
    const std::optional<QString> message = m_model->sitemapErrorAlertMessage();
    if (!message) {
        if (m_errorAlert) {
            QMessageBox *box = m_errorAlert;
            m_errorAlert = nullptr;
            box->close();
            box->deleteLater();
        }
        return;
    }
    if (m_errorAlert) {
        // A later failure of the same refresh replaces the text in the open alert.
        m_errorAlert->setInformativeText(*message);
        return;
    }
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("indexNowSitemapError"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Unable to Refresh Sitemap"));
    box->setText(QStringLiteral("Unable to Refresh Sitemap"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(*message);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    widen(box);
    box->setWindowModality(Qt::WindowModal);
    m_errorAlert = box;
    QPointer<IndexNowViewModel> model(m_model);
    connect(box, &QMessageBox::finished, this, [this, box, model] {
        box->deleteLater();
        if (m_errorAlert != box || !model)
            return;
        m_errorAlert = nullptr;
        model->dismissSitemapError();
    });
    box->open();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::indexNow,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                IndexNowViewModel::Parts parts;
                                parts.windowID = arguments.windowID;
                                return new IndexNowView(std::move(parts), parent);
                            })
