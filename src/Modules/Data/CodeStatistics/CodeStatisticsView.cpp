#include "Modules/Data/CodeStatistics/CodeStatisticsView.h"

#include "Components/AdaptiveGridLayout.h"
#include "Components/FileState/DropAreaView.h"
#include "Components/FileState/DropTarget.h"
#include "Components/PaletteIcons.h"
#include "Components/RecentFilesMenu.h"
#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Data/CodeStatistics/CodeStatisticsTableModel.h"
#include "Modules/Data/CodeStatistics/CodeStatisticsViewModel.h"
#include "Navigation/ToolViewRegistry.h"

#include <QShowEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont scaledFont(const QFont &base, qreal factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// A path on one line, cut in the middle when it does not fit; selectable.
class MiddleElidedLabel final : public QLabel
{
public:
    explicit MiddleElidedLabel(QWidget *parent) : QLabel(parent)
    {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        updateShown();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        updateShown();
    }

private:
    void updateShown()
    {
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, width());
        if (shown != text())
            setText(shown);
    }
    QString m_full;
};

// A summary card: a caption and a large number on a faint rounded panel.
class CodeStatisticsSummaryCard final : public QWidget
{
public:
    CodeStatisticsSummaryCard(const QString &title, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(5);
        auto *caption = new QLabel(title, this);
        caption->setFont(scaledFont(font(), 0.85));
        ViewExtensions::setTextColor(caption, &SystemColors::secondaryLabel);
        layout->addWidget(caption);
        m_value = new QLabel(this);
        m_value->setFont(scaledFont(font(), 1.55, QFont::DemiBold));
        layout->addWidget(m_value);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    [[nodiscard]] QLabel *valueLabel() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = SystemColors::secondaryLabel(palette());
        fill.setAlphaF(0.08);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, fill);
    }

private:
    QLabel *m_value = nullptr;
};

QToolButton *toolButton(QToolBar *toolbar, const QString &title, const QString &icon,
                        const QString &tip)
{
    auto *button = new QToolButton(toolbar);
    button->setText(title);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PaletteIcons::follow(button, icon, QPalette::WindowText);
    return button;
}

} // namespace

CodeStatisticsView::CodeStatisticsView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_model(new CodeStatisticsViewModel(windowID, this)),
      m_tableModel(new CodeStatisticsTableModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_openButton = toolButton(toolbar, QStringLiteral("Open Folder"), QStringLiteral("folder"),
                              QStringLiteral("Choose a project folder to scan."));
    m_openButton->setPopupMode(QToolButton::InstantPopup);
    m_openMenu = new QMenu(m_openButton);
    m_openButton->setMenu(m_openMenu);
    toolbar->addWidget(m_openButton);
    auto *cancel = toolButton(toolbar, QStringLiteral("Cancel"), QStringLiteral("xmark.circle"),
                              QStringLiteral("Cancel the current scan."));
    connect(cancel, &QToolButton::clicked, m_model, &CodeStatisticsViewModel::cancelScan);
    auto *rescan = toolButton(toolbar, QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"),
                               QStringLiteral("Scan the selected project again."));
    connect(rescan, &QToolButton::clicked, m_model, &CodeStatisticsViewModel::refreshScan);
    // Widgets in a toolbar hide through their actions.
    m_cancelAction = toolbar->addWidget(cancel);
    m_refreshAction = toolbar->addWidget(rescan);
    layout->addWidget(toolbar);

    m_stack = new QStackedWidget(this);
    m_dropArea = new DropAreaView(QStringLiteral("folder"), QStringLiteral("Drop a project folder here"),
                                  std::nullopt, QStringLiteral("Choose Folder"), m_stack);
    connect(m_dropArea, &DropAreaView::actionTriggered, this, &CodeStatisticsView::chooseFolder);
    m_stack->addWidget(m_dropArea);

    auto *stop = new QPushButton(QStringLiteral("Cancel"));
    connect(stop, &QPushButton::clicked, m_model, &CodeStatisticsViewModel::cancelScan);
    m_loading = new CenteredLoadingView(QString(), stop, m_stack);
    m_stack->addWidget(m_loading);

    auto *choose = new QPushButton(QStringLiteral("Choose Folder"));
    connect(choose, &QPushButton::clicked, this, &CodeStatisticsView::chooseFolder);
    m_message = new CenteredMessageView(QString(), std::nullopt, std::nullopt,
                                        palette().color(QPalette::Button), choose, m_stack);
    m_stack->addWidget(m_message);

    m_results = makeResultsPage();
    m_stack->addWidget(m_results);
    layout->addWidget(m_stack, 1);
    ViewExtensions::useContentBackground(this);
    new DropTarget(this, m_dropArea, [this] { return !m_model->isScanning(); },
                   [this](const QMimeData *data) { return handleFolderDrop(data); });

    chooseFolderPath = [this] {
        QFileDialog dialog(window());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

    connect(m_model, &CodeStatisticsViewModel::stateChanged, this, &CodeStatisticsView::refresh);
    connect(m_model, &CodeStatisticsViewModel::recentFoldersChanged, this,
            &CodeStatisticsView::rebuildMenu);
    connect(m_model, &CodeStatisticsViewModel::folderPanelRequested, this,
            &CodeStatisticsView::chooseFolder, Qt::QueuedConnection);
    rebuildMenu();
    refresh();
}

QWidget *CodeStatisticsView::makeResultsPage()
{
    auto *page = new QWidget(m_stack);
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *column = new QWidget(page);
    column->setMaximumWidth(700);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_folderName = new QLabel(column);
    m_folderName->setWordWrap(true);
    m_folderName->setFont(scaledFont(font(), 1.55, QFont::DemiBold));
    m_folderName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(m_folderName);
    auto *path = new MiddleElidedLabel(column);
    path->setFont(scaledFont(font(), 0.85));
    ViewExtensions::setTextColor(path, &SystemColors::secondaryLabel);
    m_folderPath = path;
    names->addWidget(m_folderPath);
    header->addLayout(names, 1);
    m_headerIndicator = new BusyIndicator(column);
    header->addWidget(m_headerIndicator, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_errorLine = new QWidget(column);
    auto *errorLayout = new QHBoxLayout(m_errorLine);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    auto *errorIcon = new QLabel(m_errorLine);
    errorIcon->setPixmap(shellPixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                     QColor(255, 59, 48), 14, devicePixelRatioF()));
    errorLayout->addWidget(errorIcon);
    m_errorText = new QLabel(m_errorLine);
    m_errorText->setWordWrap(true);
    ViewExtensions::setForegroundColor(m_errorText, QColor(255, 59, 48));
    errorLayout->addWidget(m_errorText, 1);
    layout->addWidget(m_errorLine);

    auto *cards = new QWidget(column);
    auto *grid = new AdaptiveGridLayout(120, 12, cards);
    for (const QString &title : {QStringLiteral("Files"), QStringLiteral("Code"),
                                 QStringLiteral("Comments"), QStringLiteral("Blank"),
                                 QStringLiteral("Total")}) {
        auto *card = new CodeStatisticsSummaryCard(title, cards);
        grid->addWidget(card);
        m_cardValues.append(card->valueLabel());
    }
    layout->addWidget(cards);

    m_tableStack = new QStackedWidget(column);
    m_table = new QTableView(m_tableStack);
    m_table->setModel(m_tableModel);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFrameShape(QFrame::StyledPanel);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setMinimumSectionSize(55);
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int index = 1; index < CodeStatisticsTableModel::columnCount_; ++index) {
        columns->setSectionResizeMode(index, QHeaderView::Interactive);
        columns->resizeSection(index, CodeStatisticsTableModel::columnWidths(index).second);
    }
    m_tableStack->addWidget(m_table);
    auto *noSourcesText = new QLabel(
        QStringLiteral("The selected folder does not contain source files supported by this version."));
    noSourcesText->setWordWrap(true);
    noSourcesText->setAlignment(Qt::AlignCenter);
    ViewExtensions::setTextColor(noSourcesText, &SystemColors::secondaryLabel);
    m_noSources = new CenteredMessageView(QStringLiteral("No Supported Source Files"), std::nullopt,
                                          std::nullopt, palette().color(QPalette::Button),
                                          noSourcesText, m_tableStack);
    m_tableStack->addWidget(m_noSources);
    layout->addWidget(m_tableStack, 1);
    return page;
}

QString CodeStatisticsView::page() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_dropArea)
        return QStringLiteral("drop");
    if (current == m_loading)
        return QStringLiteral("loading");
    if (current == m_message)
        return QStringLiteral("message");
    return QStringLiteral("results");
}

QString CodeStatisticsView::cardText(int index) const
{
    return index >= 0 && index < m_cardValues.size() ? m_cardValues.at(index)->text() : QString();
}

void CodeStatisticsView::refresh()
{
    const auto &result = m_model->result();
    const bool scanning = m_model->isScanning();
    m_openButton->setEnabled(!scanning);
    m_cancelAction->setVisible(scanning);
    m_refreshAction->setVisible(!scanning && result);

    if (!result) {
        m_tableModel->setResult(std::nullopt);
        if (const auto &message = m_model->errorMessage()) {
            m_message->titleLabel()->setText(*message);
            m_stack->setCurrentWidget(m_message);
        } else if (scanning) {
            const auto &folder = m_model->folderPath();
            const QString name = folder ? QFileInfo(*folder).fileName() : QStringLiteral("project");
            m_loading->titleLabel()->setText(QStringLiteral("Scanning ") + name
                                             + QStringLiteral("\u2026"));
            m_stack->setCurrentWidget(m_loading);
        } else {
            m_stack->setCurrentWidget(m_dropArea);
        }
        return;
    }
    const QFileInfo folder(result->folderPath);
    m_folderName->setText(folder.fileName().isEmpty() ? result->folderPath : folder.fileName());
    static_cast<MiddleElidedLabel *>(m_folderPath)->setFullText(result->folderPath);
    m_headerIndicator->setVisible(scanning);
    m_errorLine->setVisible(m_model->errorMessage().has_value());
    m_errorText->setText(m_model->errorMessage().value_or(QString()));
    const qint64 values[] = {result->files(), result->codeLines(), result->commentLines(),
                             result->blankLines(), result->totalLines()};
    for (int index = 0; index < m_cardValues.size(); ++index)
        m_cardValues[index]->setText(CodeStatisticsViewModel::integerText(values[index]));
    m_tableModel->setResult(result);
    m_tableStack->setCurrentWidget(result->languages.isEmpty() ? m_noSources : m_table);
    m_stack->setCurrentWidget(m_results);
}

void CodeStatisticsView::rebuildMenu()
{
    RecentFilesMenu::fill(
        m_openMenu, m_model->recentFolders(),
        {QStringLiteral("Choose Folder\u2026"), QStringLiteral("Recent Folders"),
         QStringLiteral("Clear Recent Folders")},
        [this] { chooseFolder(); },
        [this](const RecentURLItem &item) { m_model->openRecentFolder(item); },
        [this] { m_model->clearRecentFolders(); });
}

void CodeStatisticsView::chooseFolder()
{
    const QString path = chooseFolderPath ? chooseFolderPath() : QString();
    if (!path.isEmpty())
        m_model->selectFolder(path);
}

bool CodeStatisticsView::handleFolderDrop(const QMimeData *data)
{
    return m_model->handleFolderDrop(data ? data->urls() : QList<QUrl>());
}

void CodeStatisticsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->appeared();
}

void CodeStatisticsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->disappeared();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::codeStatistics,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new CodeStatisticsView(arguments.windowID, parent);
                            })
