#include "Modules/Data/CSV/CSVEditorView.h"
#include "Extensions/ViewExtensions.h"

#include "Components/Document/DocumentSession.h"
#include "Components/PaletteIcons.h"
#include "Components/RecentFilesMenu.h"
#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Components/ViewKit/TextInputSheet.h"
#include "Extensions/SystemColors.h"
#include "Modules/Data/CSV/CSVDelimiterOption.h"
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVGridView.h"
#include "Modules/Data/CSV/CSVRowMenuTableView.h"
#include "Navigation/ToolViewRegistry.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

CSVEditorView::CSVEditorView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_host(this, CSVEditorViewModel::description()),
      m_viewModel(new CSVEditorViewModel(windowID, &m_host, this))
{
    // The road's panels are the two functions the tests replace.
    m_host.answerOpenPanel
        = [this] { return DocumentAnsweringHost::chosen(chooseOpenPath ? chooseOpenPath() : QString()); };
    m_host.answerSavePanel = [this](const QString &name) {
        // A document with a file proposes its own folder.
        const auto current = m_viewModel->currentFilePath();
        const QString proposed = current ? QFileInfo(*current).dir().filePath(name) : name;
        return DocumentAnsweringHost::chosen(chooseSavePath ? chooseSavePath(proposed) : QString());
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    buildToolbar(bar);
    layout->addWidget(bar);

    m_content = new QStackedWidget(this);
    m_gridPage = new QWidget(m_content);
    auto *gridLayout = new QVBoxLayout(m_gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    m_grid = new CSVGridView(m_viewModel, m_gridPage);
    gridLayout->addWidget(m_grid, 1);
    m_draftBanner = new StatusBannerView(StatusBannerType::warning, QString(), nullptr, nullptr,
                                         m_gridPage);
    m_draftBanner->setObjectName(QStringLiteral("csvDraftBanner"));
    m_draftBanner->hide();
    gridLayout->addWidget(m_draftBanner);
    m_content->addWidget(m_gridPage);
    layout->addWidget(m_content, 1);

    m_loadingOverlay = new QWidget(this);
    m_loadingOverlay->setObjectName(QStringLiteral("csvLoadingOverlay"));
    ViewExtensions::setFollowingStyleSheet(
        m_loadingOverlay, QStringLiteral("#csvLoadingOverlay { background: palette(window); border-radius: 10px; "
                                         "border: 1px solid palette(mid); }"));
    auto *overlayLayout = new QVBoxLayout(m_loadingOverlay);
    overlayLayout->setContentsMargins(18, 14, 18, 14);
    overlayLayout->setSpacing(10);
    auto *spinner = new QProgressBar(m_loadingOverlay);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedHeight(6);
    auto *loadingText = new QLabel(QStringLiteral("Loading CSV\u2026"), m_loadingOverlay);
    loadingText->setForegroundRole(QPalette::PlaceholderText);
    overlayLayout->addWidget(spinner);
    overlayLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    m_loadingOverlay->hide();

    m_noticeLabel = new QLabel(this);
    m_noticeLabel->setObjectName(QStringLiteral("csvPasteNotice"));
    ViewExtensions::setFollowingStyleSheet(
        m_noticeLabel, QStringLiteral("#csvPasteNotice { background: palette(window); border-radius: 10px; "
                                      "border: 1px solid palette(mid); padding: 10px 14px; }"));
    m_noticeLabel->hide();

    // The grid's requests.
    m_grid->onRequestInsertColumn
        = [this](qint64 index) { m_viewModel->requestInsertColumn(index); };
    m_grid->onRequestRenameColumn
        = [this](qint64 index) { m_viewModel->requestRenameColumn(index); };
    m_grid->onRequestDeleteColumn = [this](qint64 index) { m_viewModel->deleteColumn(index); };
    m_grid->onBeginEditing = [this] { clearFindSearch(); };
    m_grid->onSelectionChange = [this] { clearFindSearch(); };
    m_grid->onNotice = [this](const QString &text) { showPasteNotice(text); };

    // The two questions, the menu commands and the notifications go through the document road.
    m_viewModel->setPendingEditsSource([this] { commitPendingEditing(); });
    DocumentViewKit::attach(this, m_viewModel->session());
    connect(m_viewModel->session(), &DocumentSession::findCommandIssued, this, [this] {
        // Find has nothing to search until there is a document.
        if (!m_viewModel->hasDocument())
            closeFind();
    });

    connect(m_viewModel, &CSVEditorViewModel::stateChanged, this, &CSVEditorView::refresh);
    connect(m_viewModel, &CSVEditorViewModel::columnRequestsChanged, this,
            &CSVEditorView::updateColumnSheet);
    connect(m_viewModel, &CSVEditorViewModel::documentReplaced, this, [this] {
        m_grid->rebuildTable();
        refresh();
    });
    connect(m_viewModel, &CSVEditorViewModel::documentChanged, this, [this] {
        m_grid->updateFromDocument();
        if (m_findBar)
            m_findBar->setRevision(int(m_viewModel->findRevision()));
    });
    connect(m_viewModel, &CSVEditorViewModel::previewChanged, this, [this] {
        m_grid->rebuildTable();
        refresh();
    });
    connect(m_viewModel, &CSVEditorViewModel::recentFilesChanged, this,
            &CSVEditorView::rebuildOpenMenu);

    // Panels and questions.
    chooseOpenPath = [this] {
        return QFileDialog::getOpenFileName(window(), QStringLiteral("Open CSV File"), QString(),
                                            QStringLiteral("CSV files (*.csv *.tsv)"));
    };
    chooseSavePath = [this](const QString &proposed) {
        QString path = QFileDialog::getSaveFileName(window(), QStringLiteral("Save CSV File"),
                                                    proposed, QStringLiteral("CSV files (*.csv)"));
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".csv");
        return path;
    };
    refresh();
}

CSVEditorView::~CSVEditorView() = default;

void CSVEditorView::buildToolbar(QWidget *bar)
{
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 4, 8, 4);
    // The navigation title: the file's name (or the untitled draft) and the unsaved mark.
    m_titleLabel = new QLabel(bar);
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    layout->addWidget(m_titleLabel);
    layout->addSpacing(12);
    auto *toolbar = new QToolBar(bar);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    auto *newAction = toolbar->addAction(QIcon(), QStringLiteral("New"), this,
                                         &CSVEditorView::startNewDocument);
    PaletteIcons::follow(newAction, QStringLiteral("icons8-file"), toolbar);
    newAction->setToolTip(QStringLiteral("Create a new CSV document."));
    auto *openButton = new QToolButton(toolbar);
    openButton->setText(QStringLiteral("Open"));
    PaletteIcons::follow(openButton, QStringLiteral("icons8-folder"), QPalette::WindowText);
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openButton->setPopupMode(QToolButton::InstantPopup);
    openButton->setToolTip(QStringLiteral("Open CSV file."));
    m_openMenu = new QMenu(openButton);
    openButton->setMenu(m_openMenu);
    toolbar->addWidget(openButton);
    m_saveAction
        = toolbar->addAction(QIcon(), QStringLiteral("Save"), this, [this] { saveFile(); });
    PaletteIcons::follow(m_saveAction, QStringLiteral("icons8-save"), toolbar);
    m_saveAction->setToolTip(QStringLiteral("Save CSV file. (Ctrl+S)"));
    toolbar->addSeparator();
    m_findAction
        = toolbar->addAction(QIcon(), QStringLiteral("Find"), this, &CSVEditorView::toggleFind);
    PaletteIcons::follow(m_findAction, QStringLiteral("magnifyingglass"), toolbar);
    m_findAction->setToolTip(QStringLiteral("Find in CSV. (Ctrl+F)"));
    toolbar->addSeparator();
    m_delimiterButton = new QToolButton(toolbar);
    PaletteIcons::follow(m_delimiterButton, QStringLiteral("tablecells"), QPalette::WindowText);
    m_delimiterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_delimiterButton->setPopupMode(QToolButton::InstantPopup);
    m_delimiterButton->setToolTip(
        QStringLiteral("Choose the delimiter used when saving the CSV file."));
    auto *delimiterMenu = new QMenu(m_delimiterButton);
    for (CSVDelimiterOption option : CSVDelimiterOptions::allCases) {
        QAction *action = delimiterMenu->addAction(CSVDelimiterOptions::title(option));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, option, action](bool checked) {
            if (!checked) {
                action->setChecked(true); // one toggle is always on
                return;
            }
            commitPendingEditing();
            m_viewModel->updateDelimiter(CSVDelimiterOptions::character(option));
        });
        m_delimiterActions << action;
    }
    m_delimiterButton->setMenu(delimiterMenu);
    toolbar->addWidget(m_delimiterButton);
    layout->addWidget(toolbar);
    layout->addStretch(1);
    rebuildOpenMenu();
}

void CSVEditorView::rebuildOpenMenu()
{
    RecentFilesMenu::fill(
        m_openMenu, m_viewModel->recentFiles(), [this] { openFile(); },
        [this](const RecentURLItem &item) { m_viewModel->session()->openRecentFile(item); },
        [this] { m_viewModel->clearRecentFiles(); });
}

QString CSVEditorView::viewTitle() const
{
    return m_viewModel->viewTitle();
}

void CSVEditorView::refresh()
{
    const bool hasDocument = m_viewModel->hasDocument();
    const bool showsRows = hasDocument || (m_viewModel->isLoading() && m_viewModel->preview())
        || m_viewModel->showsPlaceholder();
    m_saveAction->setEnabled(hasDocument && m_viewModel->isDirty());
    m_findAction->setEnabled(hasDocument);
    m_delimiterButton->setEnabled(hasDocument);
    const QChar delimiter = hasDocument ? m_viewModel->document().delimiter : QLatin1Char(',');
    const CSVDelimiterOption current = CSVDelimiterOptions::option(delimiter);
    m_delimiterButton->setText(CSVDelimiterOptions::title(current));
    for (int i = 0; i < m_delimiterActions.size(); ++i)
        m_delimiterActions.at(i)->setChecked(
            CSVDelimiterOptions::allCases[std::size_t(i)] == current
            && CSVDelimiterOptions::character(current) == delimiter);
    const std::optional<QString> &error = m_viewModel->errorMessage();
    if (error != m_shownMessage) {
        // The message view is made for its text.
        delete m_message;
        m_message = nullptr;
        m_shownMessage = error;
        if (error) {
            m_message
                = new CenteredMessageView(*error, QStringLiteral("exclamationmark.triangle"),
                                          std::nullopt, SystemColors::controlBackground(palette()));
            m_content->addWidget(m_message);
        }
    }
    if (m_message) {
        m_content->setCurrentWidget(m_message);
    } else {
        m_content->setCurrentWidget(m_gridPage);
        m_grid->setVisible(showsRows);
    }
    const std::optional<QString> &draftNotice = m_viewModel->draftNotice();
    m_draftBanner->setVisible(draftNotice.has_value());
    if (draftNotice)
        m_draftBanner->setMessage(*draftNotice);
    updateFindBar();
    m_grid->updateFromDocument();
    m_loadingOverlay->setVisible(m_viewModel->isLoading() && m_viewModel->showLoadingIndicator());
    if (m_loadingOverlay->isVisible())
        m_loadingOverlay->raise();
    const QString title = viewTitle();
    m_titleLabel->setText(title);
    if (windowTitle() != title) {
        setWindowTitle(title);
        Q_EMIT titleChanged(title);
    }
    layoutOverlays();
}

void CSVEditorView::layoutOverlays()
{
    const QSize overlay = m_loadingOverlay->sizeHint().expandedTo(QSize(160, 60));
    m_loadingOverlay->setGeometry(
        QRect(QPoint((width() - overlay.width()) / 2, (height() - overlay.height()) / 2), overlay));
    const QSize notice = m_noticeLabel->sizeHint();
    m_noticeLabel->setGeometry(
        QRect(QPoint((width() - notice.width()) / 2, height() - 36 - notice.height()), notice));
}

void CSVEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void CSVEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->screenDidAppear();
    refresh();
}

void CSVEditorView::commitPendingEditing()
{
    m_grid->commitPendingEditing();
}

void CSVEditorView::startNewDocument()
{
    m_viewModel->session()->startNewDocument();
}

void CSVEditorView::openFile()
{
    m_viewModel->session()->openFile();
}

void CSVEditorView::loadFileAskingFirst(const QString &path)
{
    m_viewModel->session()->loadFromOutside(path);
}

void CSVEditorView::saveFile(const std::function<void(bool)> &completion)
{
    m_viewModel->session()->saveFile(completion);
}

void CSVEditorView::saveAsFile(const std::function<void(bool)> &completion)
{
    m_viewModel->session()->saveAsFile(completion);
}

// --- Find

void CSVEditorView::openFind()
{
    if (m_viewModel->hasDocument())
        m_viewModel->session()->openFind();
}

void CSVEditorView::findNext()
{
    if (m_viewModel->hasDocument())
        m_viewModel->session()->findNext();
}

void CSVEditorView::findPrevious()
{
    if (m_viewModel->hasDocument())
        m_viewModel->session()->findPrevious();
}

void CSVEditorView::toggleFind()
{
    if (m_viewModel->session()->isFindVisible())
        closeFind();
    else
        openFind();
}

void CSVEditorView::closeFind()
{
    m_viewModel->session()->closeFind();
}

void CSVEditorView::clearFindSearch()
{
    if (!m_viewModel->session()->isFindVisible())
        return;
    ++m_findClearRevision;
    if (m_findBar)
        m_findBar->setClearRevision(m_findClearRevision);
}

void CSVEditorView::selectFindMatch(const std::optional<CSVCellCoordinate> &match)
{
    if (match)
        m_grid->applySelectionRequest(CSVCellSelectionRequest {QUuid::createUuid(), *match});
}

void CSVEditorView::updateFindBar()
{
    // The bar exists while it is shown (never over the error message), so it comes back empty.
    const DocumentSession *road = m_viewModel->session();
    if (!road->isFindVisible() || m_viewModel->errorMessage()) {
        if (m_findBar) {
            // It may be closing itself from its own Done button.
            m_findBar->hide();
            m_findBar->deleteLater();
            m_findBar = nullptr;
        }
        return;
    }
    if (m_findBar) {
        m_findBar->setCommand(road->findCommand());
        m_findBar->setRevision(int(m_viewModel->findRevision()));
        return;
    }
    CSVGridFindBar::Inputs inputs;
    inputs.command = road->findCommand();
    inputs.revision = int(m_viewModel->findRevision());
    inputs.clearRevision = m_findClearRevision;
    inputs.height = 29;
    QPointer<CSVEditorViewModel> model(m_viewModel);
    inputs.source = [model]() -> std::optional<CSVDocument> {
        if (!model || !model->hasDocument())
            return std::nullopt;
        return model->document(); // a copy shares the rows
    };
    inputs.findMatches = &CSVEditorViewModel::findMatches;
    QPointer<CSVEditorView> self(this);
    inputs.onSelect = [self](const std::optional<CSVCellCoordinate> &match) {
        if (self)
            self->selectFindMatch(match);
    };
    inputs.onClose = [self] {
        if (self)
            self->closeFind();
    };
    m_findBar = new CSVGridFindBar(std::move(inputs), m_gridPage);
    static_cast<QVBoxLayout *>(m_gridPage->layout())->insertWidget(0, m_findBar);
}

// --- Columns and notices

void CSVEditorView::updateColumnSheet()
{
    const auto &insertion = m_viewModel->columnInsertionRequest();
    const auto &rename = m_viewModel->columnRenameRequest();
    const std::optional<QUuid> wanted = insertion ? std::optional<QUuid>(insertion->id)
        : rename                                  ? std::optional<QUuid>(rename->id)
                                                  : std::nullopt;
    if (m_columnSheet && (!wanted || *wanted != m_columnSheetRequestID)) {
        // Its request went (a new document) or a newer one replaced it.
        TextInputSheet *old = m_columnSheet;
        m_columnSheet = nullptr;
        old->disconnect(this);
        old->hide();
        old->deleteLater();
    }
    if (!wanted || m_columnSheet)
        return;
    TextInputSheet::Options options;
    options.placeholder = QStringLiteral("Column Name");
    options.cancelLabel = QStringLiteral("Cancel");
    QPointer<CSVEditorViewModel> model(m_viewModel);
    const bool inserting = insertion.has_value();
    if (inserting) {
        options.title = QStringLiteral("New Column");
        options.message = QStringLiteral("Enter a name for the new column.");
        options.confirmLabel = QStringLiteral("Insert");
        options.initialText = insertion->proposedName;
        options.onConfirm = [model](const QString &name) {
            if (model)
                model->confirmColumnInsertion(name);
        };
    } else {
        options.title = QStringLiteral("Rename Column");
        options.message = QStringLiteral("Enter a new name for the column.");
        options.confirmLabel = QStringLiteral("Rename");
        options.initialText = rename->currentName;
        options.onConfirm = [model](const QString &name) {
            if (model)
                model->confirmColumnRename(name);
        };
    }
    m_columnSheetRequestID = *wanted;
    auto *sheet = new TextInputSheet(std::move(options), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_columnSheet = sheet;
    // Closing the sheet in any way ends its request.
    connect(sheet, &QDialog::finished, this, [this, sheet, inserting] {
        if (m_columnSheet != sheet)
            return;
        m_columnSheet = nullptr;
        if (inserting)
            m_viewModel->clearColumnInsertionRequest();
        else
            m_viewModel->clearColumnRenameRequest();
        updateColumnSheet();
    });
    sheet->open();
}

void CSVEditorView::showPasteNotice(const QString &text)
{
    const QUuid token = QUuid::createUuid();
    m_pasteNoticeID = token;
    m_pasteNotice = text;
    m_noticeLabel->setText(text);
    m_noticeLabel->adjustSize();
    m_noticeLabel->show();
    m_noticeLabel->raise();
    layoutOverlays();
    QTimer::singleShot(3000, this, [this, token] {
        if (m_pasteNoticeID != token)
            return;
        m_pasteNotice.reset();
        m_noticeLabel->hide();
    });
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::csvEditor,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new CSVEditorView(arguments.windowID, parent);
                            })
