#include "Modules/Text/TextCompare/TextCompareView.h"
#include "Extensions/ViewExtensions.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/PaletteIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/SystemColors.h"
#include "Modules/Text/TextCompare/DiffResultView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"

#include <QFileDialog>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

TextCompareView::TextCompareView(const QString &windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment)
{
    setObjectName(QStringLiteral("textCompareView"));
    m_model = new TextCompareViewModel(windowID, this, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(18, 18));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction *openLeft = toolbar->addAction(QStringLiteral("Open Left"), m_model, &TextCompareViewModel::openLeftFile);
    PaletteIcons::follow(openLeft, QStringLiteral("icons8-folder-left"), toolbar);
    openLeft->setToolTip(QStringLiteral("Open a file in the left panel."));
    QAction *openRight = toolbar->addAction(QStringLiteral("Open Right"), m_model, &TextCompareViewModel::openRightFile);
    PaletteIcons::follow(openRight, QStringLiteral("icons8-folder-right"), toolbar);
    openRight->setToolTip(QStringLiteral("Open a file in the right panel."));
    toolbar->addSeparator();
    QAction *swap = toolbar->addAction(QStringLiteral("Swap Texts"), m_model, &TextCompareViewModel::swapTexts);
    PaletteIcons::follow(swap, QStringLiteral("icons8-data-transfer"), toolbar);
    swap->setToolTip(QStringLiteral("Swap the contents of left and right panels."));
    toolbar->addSeparator();
    m_modePicker = new TabPicker({QStringLiteral("line"), QStringLiteral("word")},
                                 m_model->diffMode() == DiffMode::line ? 0 : 1, toolbar);
    m_modePicker->setAccessibleName(QStringLiteral("Mode"));
    m_modePicker->setToolTip(QStringLiteral("Switch between line-by-line or word-by-word comparison mode."));
    connect(m_modePicker, &TabPicker::selected, this, [this](int index) {
        m_model->setDiffMode(index == 0 ? DiffMode::line : DiffMode::word);
    });
    toolbar->addWidget(m_modePicker);
    layout->addWidget(toolbar);

    auto *vertical = new QSplitter(Qt::Vertical, this);
    vertical->setChildrenCollapsible(false);
    auto *panes = new QSplitter(Qt::Horizontal, vertical);
    panes->setChildrenCollapsible(false);
    FastTextView::Options options;
    ThemeManager *themes = environment ? environment->themeManager : nullptr;
    SettingsManager *settings = environment ? environment->settingsManager : nullptr;
    m_left = new FastTextView(QString(), options, themes, settings, panes);
    m_right = new FastTextView(QString(), options, themes, settings, panes);
    m_left->setObjectName(QStringLiteral("textCompareOriginal"));
    m_right->setObjectName(QStringLiteral("textCompareUpdated"));
    m_left->setOnTextChange([this](const QString &text) { m_model->setOriginalText(text); });
    m_right->setOnTextChange([this](const QString &text) { m_model->setUpdatedText(text); });
    panes->addWidget(m_left);
    panes->addWidget(m_right);
    panes->setStretchFactor(0, 1);
    panes->setStretchFactor(1, 1);

    auto *resultArea = new QWidget(vertical);
    auto *grid = new QGridLayout(resultArea);
    grid->setContentsMargins(0, 0, 0, 0);
    // Texts that differ almost everywhere are compared with a cost cut-off; the note says so.
    m_cutOffNote = new QLabel(
        QStringLiteral("These texts differ in so many places that the comparison stopped looking "
                       "for the fewest changes: the changes shown are correct, but some lines "
                       "shown as removed and added may be common to both."),
        resultArea);
    m_cutOffNote->setObjectName(QStringLiteral("textCompareCutOffNote"));
    m_cutOffNote->setWordWrap(true);
    m_cutOffNote->setContentsMargins(8, 4, 8, 4);
    m_cutOffNote->setForegroundRole(QPalette::PlaceholderText);
    m_cutOffNote->hide();
    grid->addWidget(m_cutOffNote, 0, 0);
    m_result = new DiffResultView(resultArea);
    m_result->setObjectName(QStringLiteral("textCompareResult"));
    grid->addWidget(m_result, 1, 0);
    grid->setRowStretch(1, 1);
    m_message = new CenteredMessageView(QStringLiteral("No Text to Compare"), std::nullopt, std::nullopt,
                                        SystemColors::controlBackground(palette()), nullptr, resultArea);
    grid->addWidget(m_message, 1, 0);

    m_overlay = new QFrame(resultArea);
    m_overlay->setObjectName(QStringLiteral("textCompareOverlay"));
    ViewExtensions::setFollowingStyleSheet(
        m_overlay, QStringLiteral("#textCompareOverlay { background: palette(window); border-radius: 8px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_overlay);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84));
    m_overlay->setGraphicsEffect(shadow);
    auto *overlayLayout = new QHBoxLayout(m_overlay);
    overlayLayout->setContentsMargins(16, 12, 16, 12);
    auto *spinner = new QProgressBar(m_overlay);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(48);
    overlayLayout->addWidget(spinner);
    overlayLayout->addWidget(new QLabel(QStringLiteral("Generating diff..."), m_overlay));
    grid->addWidget(m_overlay, 1, 0, Qt::AlignCenter);
    m_overlay->hide();

    vertical->addWidget(panes);
    vertical->addWidget(resultArea);
    vertical->setStretchFactor(0, 1);
    vertical->setStretchFactor(1, 1);
    // The texts and the result share the height equally to begin with.
    vertical->setSizes({1000, 1000});
    layout->addWidget(vertical, 1);

    chooseOpenPath = [this]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            window(), QString(), QString(), QStringLiteral("Text files (*.txt *.text *.md *.log *.csv *.json *.xml *.html *.*)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };

    connect(m_model, &TextCompareViewModel::textsChanged, this, &TextCompareView::refreshTexts);
    connect(m_model, &TextCompareViewModel::resultChanged, this, &TextCompareView::refreshResult);
    connect(m_model, &TextCompareViewModel::modeChanged, this, [this] {
        m_modePicker->setSelectedIndex(m_model->diffMode() == DiffMode::line ? 0 : 1);
    });
    refreshResult();
}

void TextCompareView::presentOpenPanel(std::function<void(std::optional<QString>)> completion)
{
    completion(chooseOpenPath ? chooseOpenPath() : std::nullopt);
}

void TextCompareView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_watching) {
        m_watching = true;
        m_model->loadTexts();
    }
}

void TextCompareView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->saveTexts();
}

void TextCompareView::refreshTexts()
{
    m_left->setText(m_model->originalText());
    m_right->setText(m_model->updatedText());
}

bool TextCompareView::isShowingEmptyMessage() const
{
    return !m_message->isHidden();
}

bool TextCompareView::isShowingOverlay() const
{
    return !m_overlay->isHidden();
}

bool TextCompareView::isShowingCutOffNote() const
{
    return !m_cutOffNote->isHidden();
}

void TextCompareView::refreshResult()
{
    const bool empty = m_model->showsEmptyMessage();
    m_message->setVisible(empty);
    m_result->setVisible(!empty && m_model->diffResult());
    m_cutOffNote->setVisible(!empty && m_model->diffResult() && m_model->diffResult()->isApproximate());
    if (m_result->result() != m_model->diffResult())
        m_result->setResult(m_model->diffResult());
    m_overlay->setVisible(m_model->showLoadingIndicator());
    if (m_overlay->isVisible())
        m_overlay->raise();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::textCompare, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new TextCompareView(arguments.windowID, arguments.environment, parent);
})
