#pragma once

#include "Components/CodeEditor/CodeEditorSpan.h"
#include "Components/CodeEditor/TextSnapshot.h"

#include <QList>

#include <memory>
#include <variant>

// What a highlighter precomputes from a whole document (for a JSON highlighter, lexer
// checkpoints). The editor owns, replaces and drops it; it must be immutable once made, since
// one cache may be read on the highlighting queue while a newer one is being built.
class SyntaxDocumentCache
{
public:
    virtual ~SyntaxDocumentCache() = default;
};

// The contract every code-editor highlighter fulfils. The editor calls it from the main
// thread and from its two background queues at once, so an implementation holds only
// immutable data (a theme's colours, a font, a flag) and is shared as
// std::shared_ptr<const SyntaxHighlighter>. Highlighters usually derive from
// SyntaxHighlighterOf<Cache>, which gives the cache its type.
class SyntaxHighlighter
{
public:
    virtual ~SyntaxHighlighter() = default;

    // True when the spans' fonts must be applied; off unless a highlighter says otherwise.
    [[nodiscard]] virtual bool usesFontAttributes() const { return false; }

    // Builds the cache from TEXT (possibly empty).
    [[nodiscard]] virtual std::shared_ptr<const SyntaxDocumentCache>
    makeAnyDocumentCache(const TextSnapshot &text) const = 0;

    // The spans for RANGE of TEXT, using CACHE, which may come from an earlier state of the
    // text. Every span should lie inside TEXT; the editor clips those that do not.
    [[nodiscard]] virtual QList<CodeEditorSpan> highlightWithAnyCache(const TextSnapshot &text, TextRange range,
                                                                      const SyntaxDocumentCache &cache) const = 0;
};

// Base for a highlighter whose document cache is a value of type Cache.
template<typename Cache>
class SyntaxHighlighterOf : public SyntaxHighlighter
{
public:
    using DocumentCache = Cache;

    [[nodiscard]] virtual Cache makeDocumentCache(const TextSnapshot &text) const = 0;
    [[nodiscard]] virtual QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range,
                                                          const Cache &cache) const = 0;

    [[nodiscard]] std::shared_ptr<const SyntaxDocumentCache>
    makeAnyDocumentCache(const TextSnapshot &text) const final
    {
        return std::make_shared<const Box>(makeDocumentCache(text));
    }

    [[nodiscard]] QList<CodeEditorSpan> highlightWithAnyCache(const TextSnapshot &text, TextRange range,
                                                              const SyntaxDocumentCache &cache) const final
    {
        if (const auto *box = dynamic_cast<const Box *>(&cache))
            return highlight(text, range, box->value);
        return highlight(text, range, Cache{});
    }

private:
    struct Box final : SyntaxDocumentCache
    {
        explicit Box(Cache v) : value(std::move(v)) {}
        const Cache value;
    };
};

// The highlighter that colours nothing: every character shows the plain text colour.
class PlainTextSyntaxHighlighter final : public SyntaxHighlighterOf<std::monostate>
{
public:
    [[nodiscard]] std::monostate makeDocumentCache(const TextSnapshot &) const override { return {}; }
    [[nodiscard]] QList<CodeEditorSpan> highlight(const TextSnapshot &, TextRange,
                                                  const std::monostate &) const override
    {
        return {};
    }
};
