#pragma once

#include "Modules/Data/JWT/JWTService.h"

#include <QString>
#include <QWidget>

#include <memory>

class CenteredMessageView;
class CodeEditorView;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SettingsManager;
class SyntaxHighlighter;
class ThemeManager;

// A titled pane of the JWT screens: the title inset 6 points, a divider, then the content.
class JWTTitledPane final : public QWidget
{
    Q_OBJECT
public:
    JWTTitledPane(const QString &title, QWidget *content, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    [[nodiscard]] QString title() const;
    // Adds a widget under the content (a banner).
    void addBelow(QWidget *widget);

private:
    QLabel *m_title;
    QVBoxLayout *m_layout;
};

// The key pane of both JWT screens: the secret's editor or the key's, as the algorithm asks, a
// message when it needs neither, and a spinner while the keychain is read.
class JWTKeyPane final : public QWidget
{
    Q_OBJECT
public:
    JWTKeyPane(CodeEditorView *secretEditor, CodeEditorView *keyEditor, QWidget *parent = nullptr);
    void present(const QString &title, JWTService::KeyInput kind, const QString &message,
                 bool loading);
    // Adds a widget under the content (a banner).
    void addBelow(QWidget *widget);
    [[nodiscard]] QWidget *currentContent() const;
    [[nodiscard]] QString title() const;
    // The message shown in place of an editor, empty while an editor or the spinner shows.
    [[nodiscard]] QString message() const;

private:
    CodeEditorView *m_secretEditor;
    CodeEditorView *m_keyEditor;
    QStackedWidget *m_stack;
    QWidget *m_messageHolder;
    CenteredMessageView *m_message = nullptr;
    QWidget *m_loading;
    JWTTitledPane *m_pane;
};

// A code editor for a JWT text: editable, no line numbers, wrapping, in the editor font and
// the theme's colours.
[[nodiscard]] CodeEditorView *makeJWTEditor(std::shared_ptr<const SyntaxHighlighter> highlighter,
                                            bool autoIndent, ThemeManager *themes,
                                            SettingsManager *settings, QWidget *parent = nullptr);
