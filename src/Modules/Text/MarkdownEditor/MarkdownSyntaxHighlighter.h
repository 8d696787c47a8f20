#pragma once

#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Theme/Theme.h"

#include <QFont>
#include <QList>

// The fenced code blocks of a whole document, in text order: each from the start of its opening
// fence line to the end (terminator included) of its closing one, or to the text's end.
struct MarkdownDocumentCache
{
    QList<TextRange> fencedCodeRanges;
};

// The Markdown editor's colouring: a line-oriented pattern colourer, not a parser. Block rules
// look at one line at a time (headings, quotes, list markers, rules), inline patterns run over
// runs of lines (code, strong, emphasis, links, strikethrough), and only fenced code blocks and
// the YAML front matter are tracked across lines. Colours come from the editor theme's roles;
// headings, strong and emphasis also change the font. Immutable, so the editor's background
// queues may share it.
class MarkdownSyntaxHighlighter final : public SyntaxHighlighterOf<MarkdownDocumentCache>
{
public:
    MarkdownSyntaxHighlighter(Theme theme, QFont baseFont, bool usesFontAttributes = true);

    [[nodiscard]] bool usesFontAttributes() const override { return m_usesFontAttributes; }
    [[nodiscard]] MarkdownDocumentCache makeDocumentCache(const TextSnapshot &text) const override;
    [[nodiscard]] QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range,
                                                  const MarkdownDocumentCache &cache) const override;

    // The same over a plain string (tests, benchmarks).
    [[nodiscard]] MarkdownDocumentCache makeDocumentCache(const QString &text) const;
    [[nodiscard]] QList<CodeEditorSpan> highlight(const QString &text, TextRange range,
                                                  const MarkdownDocumentCache &cache) const;

    [[nodiscard]] const QFont &baseFont() const { return m_baseFont; }
    [[nodiscard]] QFont boldFont() const;
    [[nodiscard]] QFont italicFont() const;
    // Level 1 to 6: bold at the base size plus max(0, (4 - level) * 2) points.
    [[nodiscard]] QFont headingFont(int level) const;

private:
    Theme m_theme;
    QFont m_baseFont;
    bool m_usesFontAttributes;
};
