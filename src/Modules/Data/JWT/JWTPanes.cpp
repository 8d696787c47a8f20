#include "Modules/Data/JWT/JWTPanes.h"

#include "Components/CodeEditor/CodeEditorThemeAppearance.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Extensions/SystemColors.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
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
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, SystemColors::separator(this->palette()));
    line->setPalette(palette);
    m_layout->addWidget(line);
    content->setParent(this);
    m_layout->addWidget(content, 1);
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
