#pragma once

#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Components/RegexTextView/RegexTheme.h"

#include <QStringView>

// Colours a regular-expression pattern as it is typed, in one left-to-right scan that knows
// only whether it is inside a bracket class: class brackets and the "-" and "^" inside one,
// quantifiers (also brace quantifiers such as "{2,3}"), parentheses, the anchors "^" and "$",
// shorthand escapes such as "\d" and other escapes. Literal characters keep the editor's colour.
// It neither parses nor validates the pattern.
class RegexSyntaxHighlighter final : public SyntaxHighlighterOf<std::monostate>
{
public:
    explicit RegexSyntaxHighlighter(RegexTheme theme) : m_theme(theme) { }

    [[nodiscard]] RegexTheme theme() const { return m_theme; }

    [[nodiscard]] std::monostate makeDocumentCache(const TextSnapshot &) const override { return {}; }
    [[nodiscard]] QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range,
                                                  const std::monostate &) const override;
    // The same over a plain string.
    [[nodiscard]] QList<CodeEditorSpan> highlight(QStringView text, TextRange range) const;

    // Whether offset P of TEXT lies inside a bracket class, scanning from the start.
    [[nodiscard]] static bool characterClassState(QStringView text, qsizetype p);
    [[nodiscard]] static bool isShorthand(QChar c);

private:
    RegexTheme m_theme;
};
