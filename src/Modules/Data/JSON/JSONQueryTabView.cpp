#include "Modules/Data/JSON/JSONQueryTabView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/PaletteIcons.h"
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Components/MarkdownRendering/MarkdownHelpSheet.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    PaletteIcons::follow(button, symbol, QPalette::WindowText);
    button->setToolTip(tip);
    return button;
}

} // namespace

QString JSONQueryTabView::jmesPathTutorialURL()
{
    return UserDefaults::standard()
        .string(QStringLiteral("json.jmesPathTutorialURL"))
        .value_or(QStringLiteral("https://jmespath.org/tutorial.html"));
}

JSONQueryTabView::JSONQueryTabView(JSONQueryTabModel::Bindings bindings, JSONDocumentSession *session,
                                   ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent)
    : QWidget(parent), m_themeManager(themeManager), m_settingsManager(settingsManager)
{
    setObjectName(QStringLiteral("jsonQueryTab"));
    m_model = new JSONQueryTabModel(session, std::move(bindings), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QWidget(this);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 6, 8, 6);
    row->setSpacing(0);
    m_engineMenu = new QToolButton(toolbar);
    m_engineMenu->setObjectName(QStringLiteral("queryEngineMenu"));
    m_engineMenu->setPopupMode(QToolButton::InstantPopup);
    m_engineMenu->setAutoRaise(true);
    auto *menu = new QMenu(m_engineMenu);
    for (JSONQueryEngine engine : {JSONQueryEngine::jsonPath, JSONQueryEngine::jmesPath}) {
        menu->addAction(JSONQueryEngines::rawValue(engine), this, [this, engine] { m_model->setSelectedEngine(engine); });
    }
    m_engineMenu->setMenu(menu);
    row->addWidget(m_engineMenu);
    row->addStretch(1);
    m_run = toolButton(QStringLiteral("play"), QStringLiteral("Run"), toolbar);
    m_run->setObjectName(QStringLiteral("queryRun"));
    connect(m_run, &QToolButton::clicked, m_model, &JSONQueryTabModel::runQuery);
    row->addWidget(m_run);
    row->addSpacing(8);
    m_stop = toolButton(QStringLiteral("stop"), QStringLiteral("Stop"), toolbar);
    m_stop->setObjectName(QStringLiteral("queryStop"));
    connect(m_stop, &QToolButton::clicked, m_model, &JSONQueryTabModel::stopQuery);
    row->addWidget(m_stop);
    auto *separator = new QFrame(toolbar);
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedSize(17, 18);
    row->addWidget(separator);
    m_help = toolButton(QStringLiteral("questionmark.circle"), QStringLiteral("Help"), toolbar);
    m_help->setObjectName(QStringLiteral("queryHelp"));
    connect(m_help, &QToolButton::clicked, this, &JSONQueryTabView::showHelp);
    row->addWidget(m_help);
    layout->addWidget(toolbar);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *queryPane = new QWidget(split);
    m_queryPane = new QVBoxLayout(queryPane);
    m_queryPane->setContentsMargins(0, 0, 0, 0);
    m_queryPane->setSpacing(0);
    m_errorBanner = new StatusBannerView(StatusBannerType::error, QString(), themeManager,
                                         settingsManager, queryPane);
    m_queryPane->addWidget(m_errorBanner);
    split->addWidget(queryPane);

    auto *resultPane = new QWidget(split);
    auto *resultLayout = new QVBoxLayout(resultPane);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(0);
    auto *header = new QWidget(resultPane);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 6, 6, 6);
    headerRow->addWidget(new QLabel(QStringLiteral("Result"), header));
    headerRow->addStretch(1);
    m_copy = toolButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), header);
    m_copy->setObjectName(QStringLiteral("queryCopy"));
    connect(m_copy, &QToolButton::clicked, this, &JSONQueryTabView::copyResultToPasteboard);
    headerRow->addWidget(m_copy);
    resultLayout->addWidget(header);
    auto *resultDivider = new QFrame(resultPane);
    resultDivider->setFrameShape(QFrame::HLine);
    resultLayout->addWidget(resultDivider);
    m_resultStack = new QVBoxLayout();
    m_resultStack->setSpacing(0);
    // The spinner fills the pane in place of the result.
    m_spinner = new QWidget(resultPane);
    auto *spinnerCentre = new QVBoxLayout(m_spinner);
    spinnerCentre->addWidget(new BusyIndicator(m_spinner), 0, Qt::AlignCenter);
    m_resultStack->addWidget(m_spinner, 1);
    resultLayout->addLayout(m_resultStack, 1);
    split->addWidget(resultPane);
    split->setSizes({120, 400});
    layout->addWidget(split, 1);

    connect(m_model, &JSONQueryTabModel::changed, this, &JSONQueryTabView::refresh);
    connect(m_model, &JSONQueryTabModel::queryChanged, this, &JSONQueryTabView::refresh);
    if (themeManager)
        connect(themeManager, &ThemeManager::themeChanged, this, &JSONQueryTabView::refresh);
    if (settingsManager)
        connect(settingsManager, &SettingsManager::settingsIDChanged, this, &JSONQueryTabView::refresh);
    refresh();
}

JSONQueryTabView::~JSONQueryTabView() = default;

QString JSONQueryTabView::themeKey() const
{
    const QString themeName = m_themeManager ? m_themeManager->theme().name : Theme::light().name;
    const QString settingsID = m_settingsManager ? m_settingsManager->settingsID() : QString();
    return themeName + u'-' + settingsID;
}

void JSONQueryTabView::rebuildExpressionEditor()
{
    // The editor is made anew whenever the language, the theme or an editor setting changes.
    const QString identity = QStringLiteral("query-input-") + JSONQueryEngines::rawValue(m_model->selectedEngine())
                             + u'-' + themeKey();
    if (identity == m_expressionIdentity && m_expression)
        return;
    m_expressionIdentity = identity;
    delete m_expression;
    FastTextView::Options options;
    options.syntax = QString();
    options.isEditable = true;
    m_expression = new FastTextView(m_model->activeQuery(), options, m_themeManager, m_settingsManager, this);
    m_expression->setObjectName(QStringLiteral("queryExpression"));
    m_expression->setOnTextChange([this](const QString &text) { m_model->setActiveQuery(text); });
    m_queryPane->insertWidget(0, m_expression, 1);
}

void JSONQueryTabView::rebuildResultView()
{
    const QString identity = QStringLiteral("query-result-") + themeKey();
    if (identity == m_resultIdentity && m_result)
        return;
    m_resultIdentity = identity;
    delete m_result;
    FastTextView::Options options;
    options.syntax = QString();
    options.isEditable = false;
    m_result = new FastTextView(m_model->result(), options, m_themeManager, m_settingsManager, this);
    m_result->setObjectName(QStringLiteral("queryResult"));
    m_resultStack->insertWidget(0, m_result, 1);
}

void JSONQueryTabView::refresh()
{
    rebuildExpressionEditor();
    rebuildResultView();
    m_expression->setText(m_model->activeQuery());
    m_result->setText(m_model->result());
    m_engineMenu->setText(JSONQueryEngines::rawValue(m_model->selectedEngine()));
    m_run->setEnabled(m_model->canRun());
    m_stop->setEnabled(m_model->canStop());
    m_copy->setEnabled(m_model->canCopy());
    const auto &state = m_model->executionState();
    m_errorBanner->setVisible(state.kind == JSONQueryExecutionState::Kind::failed);
    m_errorBanner->setMessage(state.message);
    const bool spinning = state.kind == JSONQueryExecutionState::Kind::running && m_model->showLoadingIndicator();
    m_spinner->setVisible(spinning);
    m_result->setVisible(!spinning);
}

void JSONQueryTabView::showHelp()
{
    if (m_model->selectedEngine() == JSONQueryEngine::jmesPath) {
        QDesktopServices::openUrl(QUrl(jmesPathTutorialURL()));
        return;
    }
    auto *help = new MarkdownHelpSheet(QStringLiteral("What is JSONPath"),
                                       MarkdownHelpSheet::helpText(QStringLiteral(":/JSON/JSONPathHelp.md")),
                                       QSize(640, 480), this);
    help->setObjectName(QStringLiteral("jsonQueryHelp"));
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowModality(Qt::WindowModal);
    help->open();
}

void JSONQueryTabView::copyResultToPasteboard()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(m_model->result());
}
