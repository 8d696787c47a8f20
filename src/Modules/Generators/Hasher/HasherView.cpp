#include "Modules/Generators/Hasher/HasherView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/FileState/FileDropAreaView.h"
#include "Components/ShellIcons.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using HasherService::Algorithm;

namespace {

QFrame *line(Qt::Orientation orientation, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    frame->setFrameShadow(QFrame::Plain);
    frame->setForegroundRole(QPalette::Mid);
    return frame;
}

// One line, shortened in the middle when it does not fit; selecting it still copies it whole.
class MiddleElidedLabel final : public QLabel
{
public:
    MiddleElidedLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setToolTip(text);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, width());
        if (shown != text())
            setText(shown);
    }

private:
    QString m_full;
};

} // namespace

HasherView::HasherView(const QString &windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent),
      m_viewModel(new HasherViewModel(windowID, this, this)),
      m_environment(environment)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    m_options = new QToolButton(toolbar);
    m_options->setText(QStringLiteral("Hash Options"));
    m_options->setToolTip(QStringLiteral("Hash Options"));
    m_options->setIcon(shellIcon(QStringLiteral("slider.horizontal.3"),
                                 palette().color(QPalette::WindowText)));
    m_options->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_options->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_options);
    for (Algorithm algorithm : HasherService::allAlgorithms) {
        QAction *action = menu->addAction(HasherService::label(algorithm));
        action->setCheckable(true);
        action->setChecked(m_viewModel->isEnabled(algorithm));
        connect(action, &QAction::toggled, this,
                [this, algorithm](bool on) { m_viewModel->setEnabled(algorithm, on); });
        connect(m_viewModel, &HasherViewModel::switchesChanged, action, [this, action, algorithm] {
            const QSignalBlocker block(action);
            action->setChecked(m_viewModel->isEnabled(algorithm));
        });
    }
    m_options->setMenu(menu);
    toolbar->addWidget(m_options);
    layout->addWidget(toolbar);

    m_inputRow = new QWidget(this);
    m_inputRow->setFixedHeight(300);
    auto *inputLayout = new QHBoxLayout(m_inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(0);
    inputLayout->addWidget(line(Qt::Vertical, m_inputRow));
    m_drop = new FileDropAreaView(m_inputRow);
    m_drop->setMinimumWidth(260);
    inputLayout->addWidget(m_drop, 1);
    layout->addWidget(m_inputRow);
    layout->addWidget(line(Qt::Horizontal, this));

    m_progressRow = new QWidget(this);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(16, 8, 16, 8);
    m_progressText = new QLabel(m_progressRow);
    m_progressText->setForegroundRole(QPalette::PlaceholderText);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(8);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_progressRow);
    progressLayout->addWidget(m_progressText);
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_cancel);
    m_progressRow->hide();
    layout->addWidget(m_progressRow);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setContentsMargins(16, 8, 16, 0);
    {
        QPalette errorPalette = m_error->palette();
        errorPalette.setColor(QPalette::WindowText, QColor(0xD7, 0x3A, 0x49));
        m_error->setPalette(errorPalette);
    }
    m_error->hide();
    layout->addWidget(m_error);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *scrollContent = new QWidget(scroll);
    auto *centering = new QHBoxLayout(scrollContent);
    centering->setContentsMargins(16, 8, 16, 16);
    m_resultsBox = new QWidget(scrollContent);
    m_resultsBox->setMaximumWidth(500);
    m_resultsLayout = new QVBoxLayout(m_resultsBox);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(0);
    centering->addStretch(1);
    centering->addWidget(m_resultsBox, 100);
    centering->addStretch(1);
    scroll->setWidget(scrollContent);
    layout->addWidget(scroll, 1);
    m_empty = new QLabel(QStringLiteral("No hash results."), m_resultsBox);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_empty->setContentsMargins(0, 16, 0, 16);

    connect(m_drop, &FileDropAreaView::fileSelected, this,
            [this](const QString &path) { m_viewModel->selectFile(path); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_viewModel->cancel(); });
    connect(m_viewModel, &HasherViewModel::selectedFileChanged, this,
            [this] { m_drop->setSelectedFileName(m_viewModel->selectedFilePath()); });
    connect(m_viewModel, &HasherViewModel::resultsChanged, this, &HasherView::refreshResults);
    connect(m_viewModel, &HasherViewModel::busyChanged, this, &HasherView::refreshProgress);
    connect(m_viewModel, &HasherViewModel::progressChanged, this, &HasherView::refreshProgress);
    connect(m_viewModel, &HasherViewModel::errorChanged, this, [this] {
        m_error->setText(m_viewModel->errorText());
        m_error->setVisible(!m_viewModel->errorText().isEmpty());
    });
    if (m_environment && m_environment->themeManager)
        connect(m_environment->themeManager, &ThemeManager::themeChanged, this,
                &HasherView::refreshInputPane);
    if (m_environment && m_environment->settingsManager)
        connect(m_environment->settingsManager, &SettingsManager::settingsIDChanged, this,
                &HasherView::refreshInputPane);
    refreshInputPane();
    refreshResults();
}

HasherView::~HasherView() = default;

void HasherView::refreshInputPane()
{
    ThemeManager *themes = m_environment ? m_environment->themeManager : nullptr;
    SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr;
    const QString identity = (themes ? themes->theme().name : Theme::light().name) + u' '
        + (settings ? settings->settingsID() : QString());
    if (m_input && identity == m_inputIdentity)
        return;
    FastTextView::Options options;
    options.isEditable = true;
    auto *pane = new FastTextView(m_viewModel->inputText(), options, themes, settings);
    pane->setOnTextChange([this](const QString &text) { m_viewModel->setInputText(text); });
    auto *row = static_cast<QHBoxLayout *>(m_inputRow->layout());
    const bool hadFocus = m_input && m_input->textView()->hasFocus();
    if (m_input) {
        row->replaceWidget(m_input, pane);
        delete m_input;
    } else {
        row->insertWidget(0, pane, 2);
    }
    m_input = pane;
    m_inputIdentity = identity;
    if (hadFocus)
        m_input->textView()->setFocus(Qt::OtherFocusReason);
}

QStringList HasherView::shownLabels() const
{
    return m_shownLabels;
}

void HasherView::refreshResults()
{
    while (QLayoutItem *item = m_resultsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget != m_empty)
            delete widget;
        delete item;
    }
    m_shownLabels.clear();
    const auto &results = m_viewModel->hashResults();
    m_empty->setVisible(results.isEmpty());
    if (results.isEmpty()) {
        m_resultsLayout->addWidget(m_empty);
        m_resultsLayout->addStretch(1);
        return;
    }
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont subheadline = font();
    subheadline.setPointSizeF(subheadline.pointSizeF() * 0.92);
    const QColor iconColor = palette().color(QPalette::WindowText);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const HasherService::HashResult &result = results.at(i);
        if (i > 0)
            m_resultsLayout->addWidget(line(Qt::Horizontal, m_resultsBox));
        auto *row = new QWidget(m_resultsBox);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *label = new QLabel(result.label, row);
        label->setFont(subheadline);
        label->setForegroundRole(QPalette::PlaceholderText);
        auto *value = new MiddleElidedLabel(result.value, row);
        value->setFont(mono);
        texts->addWidget(label);
        texts->addWidget(value);
        rowLayout->addLayout(texts, 1);
        auto *copy = new QToolButton(row);
        copy->setAutoRaise(true);
        copy->setIcon(shellIcon(QStringLiteral("doc.on.doc"), iconColor));
        copy->setToolTip(QStringLiteral("Copy ") + result.label);
        copy->setAccessibleName(QStringLiteral("Copy ") + result.label);
        const QString rowLabel = result.label;
        connect(copy, &QToolButton::clicked, this, [this, rowLabel] { m_viewModel->copy(rowLabel); });
        rowLayout->addWidget(copy, 0, Qt::AlignVCenter);
        m_resultsLayout->addWidget(row);
        m_shownLabels.append(result.label);
    }
    m_resultsLayout->addStretch(1);
}

void HasherView::refreshProgress()
{
    const bool busy = m_viewModel->isHashingFile();
    m_progressRow->setVisible(busy);
    if (!busy)
        return;
    const qint64 size = m_viewModel->fileSize();
    const qint64 read = m_viewModel->bytesRead();
    m_progress->setValue(size > 0 ? int(std::min<qint64>(1000, read * 1000 / size)) : 0);
    const QLocale locale;
    m_progressText->setText(QStringLiteral("Hashing\u2026 %1 of %2")
                                .arg(locale.formattedDataSize(read), locale.formattedDataSize(size)));
}

void HasherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->screenDidAppear();
}

void HasherView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_viewModel->screenDidDisappear();
}

void HasherView::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::hasher,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new HasherView(arguments.windowID, arguments.environment,
                                                      parent);
                            })
