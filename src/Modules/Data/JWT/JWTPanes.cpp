#include "Modules/Data/JWT/JWTPanes.h"

#include "Components/CodeEditor/CodeEditorThemeAppearance.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

JWTTitledPane::JWTTitledPane(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title->setContentsMargins(6, 6, 6, 6);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    m_layout->addWidget(m_title);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    ViewExtensions::setTextColor(line, &SystemColors::separator);
    m_layout->addWidget(line);
    content->setParent(this);
    m_layout->addWidget(content, 1);
}

JWTKeyPane::JWTKeyPane(CodeEditorView *secretEditor, CodeEditorView *keyEditor, QWidget *parent)
    : QWidget(parent),
      m_secretEditor(secretEditor),
      m_keyEditor(keyEditor),
      m_stack(new QStackedWidget),
      m_messageHolder(new QWidget(m_stack)),
      m_loading(new CenteredLoadingView(QStringLiteral("Reading the keychain\u2026"), nullptr, m_stack))
{
    auto *holderLayout = new QVBoxLayout(m_messageHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(secretEditor);
    m_stack->addWidget(keyEditor);
    m_stack->addWidget(m_messageHolder);
    m_stack->addWidget(m_loading);
    m_pane = new JWTTitledPane(QString(), m_stack, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
}

void JWTKeyPane::present(const QString &title, JWTService::KeyInput kind, const QString &message,
                         bool loading)
{
    m_pane->setTitle(title);
    if (kind == JWTService::KeyInput::none) {
        if (!m_message || m_message->titleLabel()->text() != message) {
            delete m_message;
            m_message = new CenteredMessageView(message, std::nullopt, std::nullopt,
                                                SystemColors::controlBackground(palette()), nullptr,
                                                m_messageHolder);
            m_messageHolder->layout()->addWidget(m_message);
        }
        m_stack->setCurrentWidget(m_messageHolder);
    } else if (loading) {
        m_stack->setCurrentWidget(m_loading);
    } else {
        m_stack->setCurrentWidget(kind == JWTService::KeyInput::secret ? m_secretEditor
                                                                        : m_keyEditor);
    }
}

void JWTKeyPane::addBelow(QWidget *widget)
{
    m_pane->addBelow(widget);
}

QWidget *JWTKeyPane::currentContent() const
{
    return m_stack->currentWidget();
}

QString JWTKeyPane::title() const
{
    return m_pane->title();
}

QString JWTKeyPane::message() const
{
    return m_stack->currentWidget() == m_messageHolder && m_message ? m_message->titleLabel()->text()
                                                                    : QString();
}

void JWTTitledPane::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString JWTTitledPane::title() const
{
    return m_title->text();
}

void JWTTitledPane::addBelow(QWidget *widget)
{
    m_layout->addWidget(widget);
}

CodeEditorView *makeJWTEditor(std::shared_ptr<const SyntaxHighlighter> highlighter, bool autoIndent,
                              ThemeManager *themes, SettingsManager *settings, QWidget *parent)
{
    auto *editor = new CodeEditorView(std::move(highlighter), parent);
    editor->setEditable(true);
    editor->setShowLineNumbers(false);
    editor->setWordWrap(true);
    editor->setAutoIndentOnNewline(autoIndent);
    QPointer<ThemeManager> themeManager(themes);
    auto apply = [editor, themeManager, settings] {
        editor->setAppearance(codeEditorAppearance(themeManager ? themeManager->theme() : Theme::light(), settings));
    };
    apply();
    if (themes)
        QObject::connect(themes, &ThemeManager::themeChanged, editor, apply);
    if (settings)
        QObject::connect(settings, &SettingsManager::settingsIDChanged, editor, apply);
    return editor;
}
