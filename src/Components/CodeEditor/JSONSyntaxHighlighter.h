#pragma once

#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Theme/JSONTheme.h"

#include <QList>

#include <optional>
#include <vector>

// The colouring lexer's state before a character: inside a string, and whether the previous
// character was a backslash that escapes this one.
struct JSONLexerState
{
    bool isInsideString = false;
    bool isEscaping = false;
    friend bool operator==(const JSONLexerState &, const JSONLexerState &) = default;
};

struct LexerCheckpoint
{
    qsizetype offset = 0;
    JSONLexerState state;
    friend bool operator==(const LexerCheckpoint &, const LexerCheckpoint &) = default;
};

// The JSON highlighter's document cache: the lexer state every STRIDE units, so any range can
// be lexed from the nearest checkpoint before it instead of from the start of the text.
struct LexerCheckpointCache
{
    qsizetype stride = 2048;
    std::vector<LexerCheckpoint> checkpoints;

    // The checkpoint at or before OFFSET; nothing for an empty cache.
    [[nodiscard]] std::optional<LexerCheckpoint> checkpoint(qsizetype offset) const;
};

// Colours JSON text for the code editor: keys, strings, numbers, true/false, null and
// punctuation. A colouring lexer, not a validator: it reports nothing and knows no comments.
// Holds only its colours, so the editor's two queues may use it at once.
class JSONSyntaxHighlighter final : public SyntaxHighlighterOf<LexerCheckpointCache>
{
public:
    static constexpr qsizetype checkpointStride = 2048;

    explicit JSONSyntaxHighlighter(JSONTheme theme) : m_theme(std::move(theme)) {}

    [[nodiscard]] const JSONTheme &theme() const { return m_theme; }

    [[nodiscard]] LexerCheckpointCache makeDocumentCache(const TextSnapshot &text) const override;
    [[nodiscard]] QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range,
                                                  const LexerCheckpointCache &cache) const override;

    [[nodiscard]] static LexerCheckpointCache buildCheckpointCache(const TextSnapshot &text,
                                                                   qsizetype stride);

private:
    JSONTheme m_theme;
};
