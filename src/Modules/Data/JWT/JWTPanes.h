#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class CodeEditorView;
class QLabel;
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

// A code editor for a JWT text: editable, no line numbers, wrapping, in the editor font and
// the theme's colours.
[[nodiscard]] CodeEditorView *makeJWTEditor(std::shared_ptr<const SyntaxHighlighter> highlighter,
                                            bool autoIndent, ThemeManager *themes,
                                            SettingsManager *settings, QWidget *parent = nullptr);
