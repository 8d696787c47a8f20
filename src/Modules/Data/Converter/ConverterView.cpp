#include "Modules/Data/Converter/ConverterView.h"

#include "Components/ShellIcons.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ConverterView::ConverterView(const QString &windowID, const AppEnvironment *environment,
                             QWidget *parent)
    : QWidget(parent),
      m_viewModel(new ConverterViewModel(windowID, this)),
      m_environment(environment)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    const QColor iconColor = palette().color(QPalette::WindowText);
    auto *openButton = new QToolButton(toolbar);
    openButton->setText(QStringLiteral("Open"));
    openButton->setIcon(shellIcon(QStringLiteral("icons8-folder"), iconColor));
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openButton->setPopupMode(QToolButton::InstantPopup);
    openButton->setToolTip(QStringLiteral("Open a file for conversion."));
    m_openMenu = new QMenu(openButton);
    openButton->setMenu(m_openMenu);
    toolbar->addWidget(openButton);
    m_saveAction = toolbar->addAction(shellIcon(QStringLiteral("icons8-save"), iconColor),
                                      QStringLiteral("Save"), this, &ConverterView::saveOutputFile);
    m_saveAction->setToolTip(QStringLiteral("Save the converted output to a file."));
    toolbar->addSeparator();
    m_inputPicker = makePicker(QStringLiteral("Input Format"),
                               QStringLiteral("Select the format of the input data."));
    toolbar->addWidget(m_inputPicker);
    auto *swap
        = toolbar->addAction(shellIcon(QStringLiteral("icons8-data-transfer"), iconColor),
                             QStringLiteral("Swap"), this, [this] { m_viewModel->swapFormats(); });
    swap->setToolTip(QStringLiteral("Swap input and output formats."));
    m_outputPicker = makePicker(QStringLiteral("Output Format"),
                                QStringLiteral("Select the format to convert to."));
    toolbar->addWidget(m_outputPicker);
    layout->addWidget(toolbar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_input = new QPlainTextEdit(splitter);
    m_output = new QPlainTextEdit(splitter);
    m_output->setReadOnly(true);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (m_environment && m_environment->settingsManager)
        font = m_environment->settingsManager->effectiveFont();
    for (QPlainTextEdit *pane : {m_input, m_output}) {
        pane->setFont(font);
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
        pane->setFrameShape(QFrame::NoFrame);
    }
    if (m_environment && m_environment->settingsManager)
        connect(m_environment->settingsManager, &SettingsManager::settingsIDChanged, this, [this] {
            for (QPlainTextEdit *pane : {m_input, m_output})
                pane->setFont(m_environment->settingsManager->effectiveFont());
        });
    splitter->addWidget(m_input);
    splitter->addWidget(m_output);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    m_overlay = new QLabel(m_output);
    m_overlay->setAlignment(Qt::AlignCenter);
    m_overlay->setWordWrap(true);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont overlayFont = m_overlay->font();
    overlayFont.setPointSizeF(overlayFont.pointSizeF() + 4);
    m_overlay->setFont(overlayFont);
    m_overlay->setForegroundRole(QPalette::PlaceholderText);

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

    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updatingInput)
            m_viewModel->setInput(m_input->toPlainText());
    });
    connect(m_viewModel, &ConverterViewModel::inputChanged, this, [this] {
        const QString text = m_viewModel->input();
        if (m_input->toPlainText() == text)
            return;
        m_updatingInput = true;
        m_input->setPlainText(text);
        m_updatingInput = false;
    });
    connect(m_viewModel, &ConverterViewModel::formatsChanged, this, [this] {
        m_inputPicker->setCurrentIndex(int(m_viewModel->inputFormat()));
        m_outputPicker->setCurrentIndex(int(m_viewModel->outputFormat()));
    });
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
    m_updatingInput = true;
    m_input->setPlainText(m_viewModel->input());
    m_updatingInput = false;
    rebuildOpenMenu();
    refreshResult();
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

QString ConverterView::overlayText() const
{
    return m_overlay->isHidden() ? QString() : m_overlay->text();
}

void ConverterView::refreshResult()
{
    if (m_output->toPlainText() != m_viewModel->output())
        m_output->setPlainText(m_viewModel->output());
    m_saveAction->setEnabled(!m_viewModel->output().isEmpty());
    if (m_viewModel->input().isEmpty()) {
        m_overlay->setText(QStringLiteral("No Result"));
        m_overlay->show();
    } else if (!m_viewModel->error().isEmpty()) {
        m_overlay->setText(QStringLiteral("\u26A0\n") + m_viewModel->error());
        m_overlay->show();
    } else {
        m_overlay->hide();
    }
    placeOverlay();
}

void ConverterView::placeOverlay()
{
    m_overlay->setGeometry(m_output->rect().adjusted(24, 24, -24, -24));
}

void ConverterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

void ConverterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->screenDidAppear();
    m_input->setFocus(Qt::OtherFocusReason);
}

void ConverterView::rebuildOpenMenu()
{
    m_openMenu->clear();
    m_openMenu->addAction(QStringLiteral("Open File\u2026"), this, &ConverterView::openFile);
    const auto &recent = m_viewModel->recentFiles();
    if (recent.isEmpty())
        return;
    m_openMenu->addSeparator();
    m_openMenu->addSection(QStringLiteral("Recent Files"));
    for (const RecentURLItem &item : recent)
        m_openMenu->addAction(m_viewModel->recentFileTitle(item), this, [this, item] {
            if (const auto path = m_viewModel->resolveRecentFile(item)) {
                if (const auto problem = m_viewModel->loadFile(*path, item.bookmarkData, item.id))
                    showProblem(*problem);
                return;
            }
            openFile();
        });
    m_openMenu->addSeparator();
    m_openMenu->addAction(QStringLiteral("Clear Recent Files"), this,
                          [this] { m_viewModel->clearRecentFiles(); });
}

void ConverterView::openFile()
{
    const QString path = chooseOpenPath ? chooseOpenPath() : QString();
    if (path.isEmpty())
        return;
    if (const auto problem = m_viewModel->loadFile(path))
        showProblem(*problem);
}

void ConverterView::saveOutputFile()
{
    if (m_viewModel->output().isEmpty())
        return;
    const QString path = chooseSavePath(m_viewModel->proposedSaveName(),
                                        DataFormats::fileExtension(m_viewModel->outputFormat()));
    if (path.isEmpty())
        return;
    if (const auto problem = m_viewModel->saveOutput(path))
        showProblem(*problem);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::converter,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new ConverterView(arguments.windowID, arguments.environment,
                                                         parent);
                            })
