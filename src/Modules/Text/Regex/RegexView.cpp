#include "Modules/Text/Regex/RegexView.h"

#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/FastTextView/FastTextView.h"
#include "Components/PaletteIcons.h"
#include "Components/ViewKit/DynamicSplitView.h"
#include "Components/ViewKit/ManualVSplit.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Text/Regex/RegexSyntaxHighlighter.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QActionGroup>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    ViewExtensions::setTextColor(line, &SystemColors::separator);
    return line;
}

} // namespace

RegexView::RegexView(const QString &windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment)
{
    setObjectName(QStringLiteral("regexView"));
    m_model = new RegexViewModel(windowID, this, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(18, 18));
    auto *options = new QToolButton(toolbar);
    options->setObjectName(QStringLiteral("regexOptions"));
    options->setText(QStringLiteral("Options"));
    PaletteIcons::follow(options, QStringLiteral("icons8-slider"), QPalette::WindowText);
    options->setToolTip(QStringLiteral("Configure pattern options, appearance, and layout."));
    options->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(options);
    menu->addSection(QStringLiteral("Pattern Options"));
    const auto toggle = [menu](const QString &title, auto setter, RegexViewModel *model) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        QObject::connect(action, &QAction::toggled, model, setter);
        return action;
    };
    m_caseInsensitive = toggle(QStringLiteral("Case Insensitive"), &RegexViewModel::setCaseInsensitive, m_model);
    m_multiline = toggle(QStringLiteral("Multiline"), &RegexViewModel::setAnchorsMatchLines, m_model);
    m_dotAll = toggle(QStringLiteral("Dot Matches Newline"), &RegexViewModel::setDotMatchesNewlines, m_model);
    menu->addSection(QStringLiteral("Appearance"));
    m_groups = toggle(QStringLiteral("Highlight Capture Groups"), &RegexViewModel::setHighlightCaptureGroups, m_model);
    menu->addSection(QStringLiteral("Layout"));
    auto *layouts = new QActionGroup(menu);
    m_sideBySide = menu->addAction(RegexLayoutModes::menuLabel(RegexLayoutMode::horizontal));
    m_stacked = menu->addAction(RegexLayoutModes::menuLabel(RegexLayoutMode::vertical));
    for (QAction *action : {m_sideBySide, m_stacked}) {
        action->setCheckable(true);
        layouts->addAction(action);
    }
    connect(m_sideBySide, &QAction::triggered, this, [this] { m_model->setLayoutMode(RegexLayoutMode::horizontal); });
    connect(m_stacked, &QAction::triggered, this, [this] { m_model->setLayoutMode(RegexLayoutMode::vertical); });
    options->setMenu(menu);
    toolbar->addWidget(options);
    layout->addWidget(toolbar);

    const RegexTheme theme = isDarkAppearance() ? RegexTheme::dark : RegexTheme::light;
    m_pattern = new CodeEditorView(std::make_shared<RegexSyntaxHighlighter>(theme));
    m_pattern->setObjectName(QStringLiteral("regexPattern"));
    m_testData = new CodeEditorView(std::make_shared<PlainTextSyntaxHighlighter>());
    m_testData->setObjectName(QStringLiteral("regexTestData"));
    for (CodeEditorView *editor : {m_pattern, m_testData}) {
        editor->setShowLineNumbers(false);
        editor->setWordWrap(true);
        editor->setAutoIndentOnNewline(false);
        editor->setEditable(true);
    }
    m_pattern->setOnTextChange([this](const QString &text) { m_model->setPattern(text); });
    m_testData->setOnTextChange([this](const QString &text) { m_model->setTestData(text); });

    // The result pane: the tab picker, then Replace (field over output) or List.
    auto *resultPane = new QWidget;
    auto *resultLayout = new QVBoxLayout(resultPane);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(0);
    m_tabs = new TabPicker({QStringLiteral("replace"), QStringLiteral("list")}, 0, resultPane);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(6, 4, 6, 4);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_stopped = new QLabel(resultPane);
    m_stopped->setObjectName(QStringLiteral("regexStoppedNotice"));
    m_stopped->setForegroundRole(QPalette::PlaceholderText);
    m_stopped->hide();
    tabRow->addWidget(m_stopped);
    resultLayout->addLayout(tabRow);
    resultLayout->addWidget(divider(resultPane));
    m_tabPages = new QStackedWidget(resultPane);
    m_replacePage = new QWidget(m_tabPages);
    auto *replaceLayout = new QVBoxLayout(m_replacePage);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->setSpacing(0);
    m_replaceField = new QLineEdit(m_replacePage);
    m_replaceField->setObjectName(QStringLiteral("regexReplaceField"));
    m_replaceField->setPlaceholderText(QStringLiteral("Replace Expression"));
    m_replaceField->setFrame(false);
    m_replaceField->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_replaceField->setTextMargins(8, 8, 8, 8);
    m_replaceField->setAutoFillBackground(true);
    connect(m_replaceField, &QLineEdit::textEdited, m_model, &RegexViewModel::setReplace);
    replaceLayout->addWidget(m_replaceField);
    replaceLayout->addWidget(divider(m_replacePage));
    m_tabPages->addWidget(m_replacePage);
    resultLayout->addWidget(m_tabPages, 1);
    connect(m_tabs, &TabPicker::selected, m_tabPages, [this](int index) {
        m_tabPages->setCurrentIndex(index);
    });

    auto *testPane = makeHeader(QStringLiteral("Test Data"), m_testData);
    m_results = new DynamicSplitView(m_model->layoutMode() == RegexLayoutMode::vertical, testPane, resultPane);
    m_results->bindFraction(m_resultFraction, [this](double fraction) {
        m_resultFraction = fraction;
        m_results->setFraction(fraction);
    });
    auto *outer = new ManualVSplit(makeHeader(QStringLiteral("Regular Expression"), m_pattern), m_results, 0.34, this);
    outer->onFractionChange = [outer](double fraction) { outer->setFraction(fraction); };
    layout->addWidget(outer, 1);

    rebuildOutputs();
    restyle();
    refreshInputs();
    refreshResults();
    connect(m_model, &RegexViewModel::inputsChanged, this, &RegexView::refreshInputs);
    connect(m_model, &RegexViewModel::evaluationChanged, this, &RegexView::refreshResults);
    if (m_environment && m_environment->themeManager)
        connect(m_environment->themeManager, &ThemeManager::themeChanged, this, [this] {
            restyle();
            rebuildOutputs();
            refreshResults();
        });
    if (m_environment && m_environment->settingsManager)
        connect(m_environment->settingsManager, &SettingsManager::settingsIDChanged, this, &RegexView::restyle);
}

QWidget *RegexView::makeHeader(const QString &title, QWidget *editor)
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QLabel(title, pane);
    header->setContentsMargins(6, 6, 6, 6);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    column->addWidget(header);
    column->addWidget(divider(pane));
    column->addWidget(editor, 1);
    return pane;
}

bool RegexView::isDarkAppearance() const
{
    return SystemColors::isDark(palette());
}

CodeEditorAppearance RegexView::editorAppearance() const
{
    CodeEditorAppearance appearance = CodeEditorAppearance::systemDefault();
    const ThemeManager *themes = m_environment ? m_environment->themeManager : nullptr;
    const Theme &theme = themes ? themes->theme() : Theme::light();
    if (const SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr) {
        appearance.font = settings->effectiveFont();
        appearance.backgroundColor = settings->effectiveBackgroundColor(theme);
    } else if (theme.backgroundColor) {
        appearance.backgroundColor = *theme.backgroundColor;
    }
    appearance.textColor = theme.foregroundColor.value_or(Theme::platformTextColor());
    appearance.gutterBackgroundColor = appearance.backgroundColor;
    return appearance;
}

void RegexView::restyle()
{
    const CodeEditorAppearance appearance = editorAppearance();
    m_pattern->setAppearance(appearance);
    m_testData->setAppearance(appearance);
    m_pattern->setHighlighter(std::make_shared<RegexSyntaxHighlighter>(isDarkAppearance() ? RegexTheme::dark : RegexTheme::light));
    QPalette field = m_replaceField->palette();
    field.setColor(QPalette::Base, palette().color(QPalette::Base));
    m_replaceField->setPalette(field);
}

void RegexView::rebuildOutputs()
{
    // The outputs are made anew for a new theme, as their identity is the theme.
    const ThemeManager *themes = m_environment ? m_environment->themeManager : nullptr;
    const QString themeName = themes ? themes->theme().name : Theme::light().name;
    if (m_replaceOutput && themeName == m_outputsTheme)
        return;
    m_outputsTheme = themeName;
    FastTextView::Options options;
    options.isEditable = false;
    ThemeManager *themeManager = m_environment ? m_environment->themeManager : nullptr;
    SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr;
    auto *replace = new FastTextView(QString(), options, themeManager, settings, m_replacePage);
    replace->setObjectName(QStringLiteral("regexReplaceOutput"));
    auto *list = new FastTextView(QString(), options, themeManager, settings, m_tabPages);
    list->setObjectName(QStringLiteral("regexListOutput"));
    if (m_replaceOutput) {
        m_replacePage->layout()->replaceWidget(m_replaceOutput, replace);
        delete m_replaceOutput;
        m_tabPages->removeWidget(m_listOutput);
        delete m_listOutput;
    } else {
        static_cast<QVBoxLayout *>(m_replacePage->layout())->addWidget(replace, 1);
    }
    m_replaceOutput = replace;
    m_listOutput = list;
    m_tabPages->addWidget(m_listOutput);
    m_tabPages->setCurrentIndex(m_tabs->selectedIndex());
}

void RegexView::refreshInputs()
{
    // Only text that differs from the editors' own goes in, so typing keeps its caret.
    if (m_pattern->text() != m_model->pattern())
        m_pattern->setText(m_model->pattern());
    if (m_testData->text() != m_model->testData())
        m_testData->setText(m_model->testData());
    if (m_replaceField->text() != m_model->replace())
        m_replaceField->setText(m_model->replace());
    const QSignalBlocker a(m_caseInsensitive), b(m_multiline), c(m_dotAll), d(m_groups);
    m_caseInsensitive->setChecked(m_model->caseInsensitive());
    m_multiline->setChecked(m_model->anchorsMatchLines());
    m_dotAll->setChecked(m_model->dotMatchesNewlines());
    m_groups->setChecked(m_model->highlightCaptureGroups());
    const bool vertical = m_model->layoutMode() == RegexLayoutMode::vertical;
    m_stacked->setChecked(vertical);
    m_sideBySide->setChecked(!vertical);
    if (m_results->isVertical() != vertical) {
        m_results->setVertical(vertical);
        m_results->setFraction(m_resultFraction);
    }
}

void RegexView::refreshResults()
{
    m_testData->setHighlightedRanges(m_model->highlightList(isDarkAppearance()));
    const RegexViewModel::Evaluation &evaluation = m_model->evaluation();
    m_replaceOutput->setText(evaluation.isValid ? evaluation.replacement : m_model->testData());
    m_listOutput->setText(m_model->errorMessage() ? QString() : evaluation.listText);
    const QString stopped = m_model->stoppedNotice();
    m_stopped->setText(stopped);
    m_stopped->setVisible(!stopped.isEmpty());
}

void RegexView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->screenDidAppear();
}

void RegexView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_replaceOutput) {
        restyle();
        refreshResults();
    }
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::regex, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new RegexView(arguments.windowID, arguments.environment, parent);
})
