#pragma once

#include <QString>
#include <QWidget>

class MarkdownRenderingView;

// The regular-expression reference beside the regex tester, in the window's inspector column:
// the title, a table of contents whose links scroll to their sections, and the "RegexHelp"
// document among the application's resources ("Help content not found" without it). Keeps no
// state and does not talk to the tester.
class RegexInspectorView final : public QWidget
{
    Q_OBJECT
public:
    explicit RegexInspectorView(QWidget *parent = nullptr);

    // The document's text: the resource, or "Help content not found".
    [[nodiscard]] static QString helpText();
    // The page's title and table of contents, as HTML before the document.
    [[nodiscard]] static QString pageHeader(bool isDark);
    [[nodiscard]] MarkdownRenderingView *document() const { return m_document; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    MarkdownRenderingView *m_document = nullptr;
};
