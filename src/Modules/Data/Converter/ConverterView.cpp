#include "Modules/Data/Converter/ConverterView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/Document/DocumentSession.h"
#include "Components/Document/DocumentToolbar.h"
#include "Components/FrontToolCommands.h"
#include "Components/RecentFilesMenu.h"
#include "Components/PaletteIcons.h"
#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Extensions/SystemColors.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ConverterView::ConverterView(const QString &windowID, const AppEnvironment *environment,
                             QWidget *parent)
    : QWidget(parent),
      m_host(this, ConverterViewModel::description()),
      m_viewModel(new ConverterViewModel(windowID, &m_host, this)),
      m_environment(environment)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    auto *openButton = new QToolButton(toolbar);
    openButton->setText(QStringLiteral("Open"));
    PaletteIcons::follow(openButton, QStringLiteral("icons8-folder"), QPalette::WindowText);
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openButton->setPopupMode(QToolButton::InstantPopup);
    openButton->setToolTip(QStringLiteral("Open a file for conversion."));
    m_openMenu = new QMenu(openButton);
    openButton->setMenu(m_openMenu);
    toolbar->addWidget(openButton);
    m_saveAction = toolbar->addAction(QIcon(), QStringLiteral("Save"), this,
                                      &ConverterView::saveOutputFile);
    PaletteIcons::follow(m_saveAction, QStringLiteral("icons8-save"), toolbar);
    m_saveAction->setToolTip(QStringLiteral("Save the converted output to a file."));
    toolbar->addSeparator();
    m_inputPicker = makePicker(QStringLiteral("Input Format"),
                               QStringLiteral("Select the format of the input data."));
    toolbar->addWidget(m_inputPicker);
    auto *swap = toolbar->addAction(QIcon(), QStringLiteral("Swap"), this,
                                    [this] { m_viewModel->swapFormats(); });
    PaletteIcons::follow(swap, QStringLiteral("icons8-data-transfer"), toolbar);
    swap->setToolTip(QStringLiteral("Swap input and output formats."));
    m_outputPicker = makePicker(QStringLiteral("Output Format"),
                                QStringLiteral("Select the format to convert to."));
    toolbar->addWidget(m_outputPicker);
    layout->addWidget(toolbar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // The result pane and the message over it share one cell.
    m_outputArea = new QWidget(m_splitter);
    auto *outputLayout = new QGridLayout(m_outputArea);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(m_outputArea);
    layout->addWidget(m_splitter, 1);
    // Filled with the text background by role, not a copied palette, so an appearance switch
    // recolours it (a copied colour would stay from the appearance it was made in).
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    chooseOpenPath = [this] {
        return QFileDialog::getOpenFileName(
            window(), QStringLiteral("Open File"), QString(),
            QStringLiteral("Data files (*.json *.yaml *.yml *.xml *.toml *.csv)"));
    };
    chooseSavePath = [this](const QString &name, const QString &extension) {
        QString path = QFileDialog::getSaveFileName(
            window(), QStringLiteral("Save Converted Output"), name,
            extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
        if (!path.isEmpty() && QFileInfo(path).suffix() != extension)
            path += QLatin1Char('.') + extension;
        return path;
    };
    showProblem = [this](const QString &message) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Converter"), message, QMessageBox::Ok,
                        window());
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    };
    // The road's open panel and read failures, and the output's save panel, are the functions
    // above, which the tests replace.
    m_host.answerOpenPanel
        = [this] { return DocumentAnsweringHost::chosen(chooseOpenPath ? chooseOpenPath() : QString()); };
    m_host.answerSavePanel = [this](const QString &name) {
        const QString extension = DataFormats::fileExtension(m_viewModel->outputFormat());
        return DocumentAnsweringHost::chosen(chooseSavePath ? chooseSavePath(name, extension) : QString());
    };
    m_host.answerAlert = [this](const QString &, const QString &message) {
        if (showProblem)
            showProblem(message);
    };

    connect(m_viewModel, &ConverterViewModel::inputChanged, this, [this] {
        // Written back only when it differs from what the pane last handed over.
        m_input->setText(m_viewModel->input());
    });
    connect(m_viewModel, &ConverterViewModel::formatsChanged, this, [this] {
        m_inputPicker->setCurrentIndex(int(m_viewModel->inputFormat()));
        m_outputPicker->setCurrentIndex(int(m_viewModel->outputFormat()));
        refreshPanes();
    });
    // A format change converts right after; a new look only needs the result put back.
    auto restyle = [this] {
        refreshPanes();
        refreshResult();
    };
    if (m_environment && m_environment->themeManager)
        connect(m_environment->themeManager, &ThemeManager::themeChanged, this, restyle);
    if (m_environment && m_environment->settingsManager)
        connect(m_environment->settingsManager, &SettingsManager::settingsIDChanged, this, restyle);
    connect(m_viewModel, &ConverterViewModel::resultChanged, this, &ConverterView::refreshResult);
    connect(m_viewModel, &ConverterViewModel::recentFilesChanged, this,
            &ConverterView::rebuildOpenMenu);
    connect(m_inputPicker, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setInputFormat(DataFormats::allCases[std::size_t(index)]);
    });
    connect(m_outputPicker, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setOutputFormat(DataFormats::allCases[std::size_t(index)]);
    });
    m_inputPicker->setCurrentIndex(int(m_viewModel->inputFormat()));
    m_outputPicker->setCurrentIndex(int(m_viewModel->outputFormat()));
    refreshPanes();
    rebuildOpenMenu();
    refreshResult();

    // The menu's Open and Find reach the converter in front through the document road; Find
    // searches the pane that has the focus (the result when neither has). Save saves the output.
    DocumentViewKit::attach(this, m_viewModel->session());
    FrontToolCommands &front = FrontToolCommands::shared();
    front.claim(this, ToolCommand::save, [this] { saveOutputFile(); });
    // Every save of the result asks where, so Save As is the same command.
    front.claim(this, ToolCommand::saveAs, [this] { saveOutputFile(); });
    connect(m_viewModel->session(), &DocumentSession::findCommandIssued, this, [this] {
        if (const auto &command = m_viewModel->session()->findCommand())
            runFind(*command);
    });
    connect(m_viewModel, &ConverterViewModel::inputChanged, this, [this] {
        ++m_findRevision;
        if (m_findBar)
            m_findBar->setRevision(m_findRevision);
    });
    connect(m_viewModel, &ConverterViewModel::resultChanged, this, [this] {
        ++m_findRevision;
        if (m_findBar)
            m_findBar->setRevision(m_findRevision);
    });
}

void ConverterView::runFind(const TextFindCommand &command)
{
    if (!m_findBar) {
        m_findsInput = m_input && m_input->textView()->hasFocus();
        TextFindBar::TextInputs inputs;
        inputs.revision = m_findRevision;
        inputs.command = command;
        QPointer<ConverterView> self(this);
        inputs.sourceText = [self] {
            if (!self)
                return QString();
            return self->m_findsInput ? self->m_viewModel->input() : self->m_viewModel->output();
        };
        inputs.onSelect = [self](const std::optional<TextRange> &range) {
            if (self)
                self->showFindMatch(range);
        };
        inputs.onClose = [self] {
            if (self)
                QTimer::singleShot(0, self, &ConverterView::closeFind);
        };
        m_findBar = new TextFindBar(std::move(inputs), this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_findBar);
        return;
    }
    m_findBar->setCommand(command);
}

void ConverterView::closeFind()
{
    m_viewModel->session()->closeFind();
    delete m_findBar;
    m_findBar = nullptr;
    showFindMatch(std::nullopt);
}

void ConverterView::showFindMatch(const std::optional<TextRange> &range)
{
    FastTextView *pane = m_findsInput ? m_input : m_output;
    FastTextView *other = m_findsInput ? m_output : m_input;
    if (other)
        other->setHighlightedRanges({});
    if (!pane)
        return;
    if (!range) {
        pane->setHighlightedRanges({});
        return;
    }
    pane->setHighlightedRanges(DocumentToolbar::findMarks(range, palette()));
    const QString text = m_findsInput ? m_viewModel->input() : m_viewModel->output();
    const QStringView before = QStringView(text).left(range->location);
    const int line = int(before.count(u'\n')) + 1;
    const int column = int(range->location - (before.lastIndexOf(u'\n') + 1)) + 1;
    pane->setJumpRequest(TextJumpRequest {QUuid::createUuid(), line, column});
}

QComboBox *ConverterView::makePicker(const QString &label, const QString &tooltip)
{
    auto *picker = new QComboBox(this);
    picker->setAccessibleName(label);
    picker->setToolTip(tooltip);
    for (DataFormat format : DataFormats::allCases)
        picker->addItem(DataFormats::rawValue(format));
    picker->setMinimumContentsLength(6);
    return picker;
}

QString ConverterView::paneIdentity(DataFormat format) const
{
    ThemeManager *themes = m_environment ? m_environment->themeManager : nullptr;
    SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr;
    const QString themeName = themes ? themes->theme().name : Theme::light().name;
    const QString settingsID = settings ? settings->settingsID() : QString();
    return DataFormats::syntaxName(format) + u' ' + themeName + u' ' + settingsID;
}

FastTextView *ConverterView::makePane(DataFormat format, bool isEditable, const QString &text)
{
    FastTextView::Options options;
    options.syntax = DataFormats::syntaxName(format);
    options.isEditable = isEditable;
    return new FastTextView(text, options, m_environment ? m_environment->themeManager : nullptr,
                            m_environment ? m_environment->settingsManager : nullptr);
}

void ConverterView::refreshPanes()
{
    // A pane is made anew when its identity changes, so its grammar, font and colours are
    // set from the start.
    const QString inputIdentity = paneIdentity(m_viewModel->inputFormat());
    if (!m_input || inputIdentity != m_inputIdentity) {
        const bool hadFocus = m_input && m_input->textView()->hasFocus();
        FastTextView *pane = makePane(m_viewModel->inputFormat(), true, m_viewModel->input());
        pane->setOnTextChange([this](const QString &text) { m_viewModel->setInput(text); });
        if (m_input) {
            m_splitter->replaceWidget(0, pane);
        } else {
            // The two panes share the width equally.
            m_splitter->insertWidget(0, pane);
            m_splitter->setStretchFactor(0, 1);
            m_splitter->setStretchFactor(1, 1);
        }
        delete m_input;
        m_input = pane;
        m_inputIdentity = inputIdentity;
        if (hadFocus)
            m_input->textView()->setFocus(Qt::OtherFocusReason);
    }
    const QString outputIdentity = paneIdentity(m_viewModel->outputFormat());
    if (!m_output || outputIdentity != m_outputIdentity) {
        // Made empty: the result follows at once, or when a background conversion ends (the
        // text of the last one would be shown in the wrong syntax until then).
        m_shownOutput.clear();
        FastTextView *pane = makePane(m_viewModel->outputFormat(), false, QString());
        auto *grid = static_cast<QGridLayout *>(m_outputArea->layout());
        delete m_output;
        m_output = pane;
        grid->addWidget(m_output, 0, 0);
        m_outputIdentity = outputIdentity;
        if (m_message)
            m_message->raise();
    }
}

QString ConverterView::overlayText() const
{
    return m_message ? m_messageTitle : QString();
}

void ConverterView::refreshResult()
{
    // The same result again (a keystroke, a format change that gave the same text) is not
    // written into the pane: a large result costs its layout once.
    const QString &output = m_viewModel->output();
    const bool changed
        = output.constData() != m_shownOutput.constData() || output.size() != m_shownOutput.size();
    if (changed && !m_viewModel->isConverting()) {
        m_shownOutput = output;
        m_output->setText(m_shownOutput);
    }
    m_saveAction->setEnabled(!output.isEmpty());
    std::optional<QString> title;
    std::optional<QString> icon;
    if (m_viewModel->input().isEmpty()) {
        title = QStringLiteral("No Result");
    } else if (!m_viewModel->error().isEmpty()) {
        title = m_viewModel->error();
        icon = QStringLiteral("exclamationmark.triangle");
    }
    if (m_message && (!title || *title != m_messageTitle)) {
        delete m_message;
        m_message = nullptr;
        m_messageTitle.clear();
    }
    if (title && !m_message) {
        m_message = new CenteredMessageView(*title, icon, std::nullopt,
                                            SystemColors::controlBackground(palette()));
        // Clicks reach the pane under it.
        m_message->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QGridLayout *>(m_outputArea->layout())->addWidget(m_message, 0, 0);
        m_message->raise();
        m_messageTitle = *title;
    }
}

void ConverterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->screenDidAppear();
    m_input->textView()->setFocus(Qt::OtherFocusReason);
}

void ConverterView::rebuildOpenMenu()
{
    RecentFilesMenu::fill(
        m_openMenu, m_viewModel->recentFiles(), [this] { openFile(); },
        [this](const RecentURLItem &item) { m_viewModel->session()->openRecentFile(item); },
        [this] { m_viewModel->clearRecentFiles(); });
}

void ConverterView::openFile()
{
    m_viewModel->session()->openFile();
}

void ConverterView::saveOutputFile()
{
    if (m_viewModel->output().isEmpty())
        return;
    QPointer<ConverterView> self(this);
    m_host.presentSavePanel(m_viewModel->proposedSaveName(), [self](std::optional<QString> path) {
        if (!self || !path)
            return;
        if (const auto problem = self->m_viewModel->saveOutput(*path))
            self->m_host.showAlert(QStringLiteral("Converter"), *problem);
    });
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::converter,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new ConverterView(arguments.windowID, arguments.environment,
                                                         parent);
                            })
