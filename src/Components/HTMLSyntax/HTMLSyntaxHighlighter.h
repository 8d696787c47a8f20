#pragma once

#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Theme/Theme.h"

#include <QColor>
#include <QList>

#include <variant>

// Colours HTML (and other tag markup, such as SVG) for the code editor: tags and their names,
// attribute names and "=", quoted attribute values, comments and document types. A pattern
// colourer, not a parser: every search stays inside the requested range, except the look-ahead
// for the ">" that closes a tag's attributes, and nothing is kept between calls. Later spans win
// where they overlap, so the order of the list is the precedence (tags, attributes, values,
// comments, document types). Holds only its colours, so the editor's queues may share it.
class HTMLSyntaxHighlighter final : public SyntaxHighlighterOf<std::monostate>
{
public:
    explicit HTMLSyntaxHighlighter(const Theme &theme);

    [[nodiscard]] std::monostate makeDocumentCache(const TextSnapshot &) const override { return {}; }
    [[nodiscard]] QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range,
                                                  const std::monostate &cache) const override;

    // The spans for RANGE of TEXT, in application order.
    [[nodiscard]] QList<CodeEditorSpan> makeSpans(const TextSnapshot &text, TextRange range) const;
    [[nodiscard]] QList<CodeEditorSpan> makeSpans(const QString &text, TextRange range) const;

    [[nodiscard]] QColor tagColor() const { return m_tagColor; }
    [[nodiscard]] QColor attributeColor() const { return m_attributeColor; }
    [[nodiscard]] QColor valueColor() const { return m_valueColor; }
    [[nodiscard]] QColor commentColor() const { return m_commentColor; }
    [[nodiscard]] QColor doctypeColor() const { return m_doctypeColor; }

private:
    QColor m_tagColor;
    QColor m_attributeColor;
    QColor m_valueColor;
    QColor m_commentColor;
    QColor m_doctypeColor;
};
