#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <tree_sitter/api.h>

// The tree-sitter grammars built into the application, their shipped queries, and a query
// runner that evaluates the text predicates the runtime leaves to its callers.
//
// Text and offsets: tree-sitter parses UTF-8 and counts in bytes. Callers that hold a QString
// parse text.toUtf8() and keep those bytes next to the tree; every byte range here (query
// ranges, capture ranges) is into those bytes. To show a capture in a QString-based view,
// convert its bytes to UTF-16 positions with a Utf8OffsetMap built over the same bytes (and the
// other way round for a visible range or an edit); do not mix in QString indices directly,
// since they differ as soon as the text holds anything beyond ASCII.
class TreeSitterGrammars final
{
public:
    enum class Syntax { JSON, YAML, HTML, TOML, Markdown, MarkdownInline };
    enum class QueryKind { Highlights, Injections };

    static constexpr std::array<Syntax, 6> allSyntaxes{Syntax::JSON,     Syntax::YAML,
                                                       Syntax::HTML,     Syntax::TOML,
                                                       Syntax::Markdown, Syntax::MarkdownInline};

    // The compiled-in grammar; never null.
    [[nodiscard]] static const TSLanguage *language(Syntax syntax);
    // The grammar's own name, as injection queries spell it: "json", "yaml", "html", "toml",
    // "markdown", "markdown_inline".
    [[nodiscard]] static QString name(Syntax syntax);
    // The syntax of an injection language name (the names above, plus "yml"); nothing for a
    // language that is not built in.
    [[nodiscard]] static std::optional<Syntax> syntaxNamed(QStringView name);

    // The shipped query text, from the resources (":/grammars/<name>/highlights.scm");
    // empty when the grammar ships no query of that kind (only HTML and both Markdown grammars
    // ship injections).
    [[nodiscard]] static QByteArray queryText(Syntax syntax, QueryKind kind);
    [[nodiscard]] static QString queryResourcePath(Syntax syntax, QueryKind kind);

    struct TreeDeleter
    {
        void operator()(TSTree *tree) const;
    };
    using TreePointer = std::unique_ptr<TSTree, TreeDeleter>;

    // Parses UTF-8 text from scratch (INCLUDED_RANGES limits the parse to those ranges, as for
    // the inline Markdown grammar inside block inlines). Incremental reparsing is left to
    // callers, with the runtime's API and parseWithin().
    //
    // Null, with a message in ERROR, when parsing takes more than TIMEOUT of the calling
    // thread's CPU time (error recovery on some malformed input is quadratic), when inline
    // Markdown exceeds InlineParseLimit, or when the runtime refuses the language or the
    // ranges. Callers show such text uncoloured.
    [[nodiscard]] static TreePointer parse(Syntax syntax, QByteArrayView utf8,
                                           const std::vector<TSRange> &includedRanges = {},
                                           std::chrono::microseconds timeout = DefaultParseTimeout,
                                           QString *error = nullptr);
    static constexpr std::chrono::microseconds DefaultParseTimeout = std::chrono::seconds(5);
    // The message of a parse stopped by its time limit (or refused, below).
    static QString parseLimitMessage();
    // The inline Markdown grammar parses only inline content of the view's window. Its error
    // recovery over tens of thousands of unmatched delimiters grows by gigabytes between the
    // runtime's progress checks, so longer inline text is not parsed.
    static constexpr qsizetype InlineParseLimit = 64 * 1024;

    // Runs PARSER over INPUT (reusing OLD_TREE when given) until it is done, it has used TIMEOUT
    // of this thread's CPU time (no limit when zero), CANCEL, when given, holds a value other
    // than zero, or SHOULD_STOP, asked every few hundred parse steps, answers true. Null when
    // stopped; the parser is then reset, so the next call starts afresh.
    [[nodiscard]] static TSTree *parseWithin(TSParser *parser, const TSTree *oldTree, TSInput input,
                                             std::chrono::microseconds timeout,
                                             const std::atomic<std::size_t> *cancel = nullptr,
                                             const std::function<bool()> &shouldStop = {});
};

// One capture of a query match that passed its predicates.
struct TreeSitterCapture
{
    QString name;                // the capture's name without "@", such as "string.special.key"
    std::uint32_t startByte = 0; // into the UTF-8 text the tree was parsed from
    std::uint32_t endByte = 0;
    std::uint32_t patternIndex = 0; // which pattern of the query matched (earlier = listed first)
    std::uint32_t captureId = 0;    // index into TreeSitterQuery::captureNames()
    TSNode node{};

    friend bool operator==(const TreeSitterCapture &a, const TreeSitterCapture &b)
    {
        return a.name == b.name && a.startByte == b.startByte && a.endByte == b.endByte
               && a.patternIndex == b.patternIndex;
    }
};

// A compiled tree-sitter query with its predicates prepared. The runtime's C API parses
// predicates but evaluates none, so this class does: #eq?, #not-eq?, #any-eq?,
// #any-not-eq?, #match?, #not-match?, #any-match?, #any-not-match?, #any-of? and #not-any-of?.
// #match? searches the node text with an ICU regular expression (a find, not a whole match,
// as tree-sitter defines it). #set! directives are kept as per-pattern properties (injection
// queries name their language that way); #is?, #is-not? and other directives ("...!") are
// accepted and ignored. A malformed predicate or a regex ICU rejects fails the compilation.
//
// Immutable once built, so one instance is shared by every thread; each run uses its own
// cursor. The shipped queries are compiled once per syntax and kind and cached.
class TreeSitterQuery final
{
public:
    // The shipped query of SYNTAX, compiled on first use and cached (thread-safe). Null when
    // the grammar ships no query of that kind, or (with a message in ERROR) when it does not
    // compile.
    [[nodiscard]] static std::shared_ptr<const TreeSitterQuery>
    shared(TreeSitterGrammars::Syntax syntax, TreeSitterGrammars::QueryKind kind,
           QString *error = nullptr);

    // Compiles SOURCE for LANGUAGE. Null on failure, with a message naming the line and column
    // (or the predicate) in ERROR.
    [[nodiscard]] static std::shared_ptr<const TreeSitterQuery>
    compile(const TSLanguage *language, QByteArrayView source, QString *error = nullptr);

    ~TreeSitterQuery();
    TreeSitterQuery(const TreeSitterQuery &) = delete;
    TreeSitterQuery &operator=(const TreeSitterQuery &) = delete;

    // The captures of every match inside [startByte, endByte) of TREE's root whose predicates
    // hold, judged on UTF8 (the text TREE was parsed from). Captures of nodes that only overlap
    // the range are included whole, unclipped. Sorted by start byte, then longer ranges first,
    // then pattern index, then capture id; one node captured by several patterns appears once
    // per pattern, so a highlighter chooses which wins.
    [[nodiscard]] std::vector<TreeSitterCapture>
    captures(const TSTree *tree, QByteArrayView utf8, std::uint32_t startByte = 0,
             std::uint32_t endByte = UINT32_MAX) const;
    [[nodiscard]] std::vector<TreeSitterCapture>
    captures(TSNode node, QByteArrayView utf8, std::uint32_t startByte = 0,
             std::uint32_t endByte = UINT32_MAX) const;
    // How much of its thread's CPU time one call of captures() may use; a query stopped there
    // answers what it found.
    static constexpr std::chrono::milliseconds QueryTimeLimit{500};

    [[nodiscard]] const TSQuery *handle() const { return m_query; }
    [[nodiscard]] std::uint32_t patternCount() const;
    [[nodiscard]] const QStringList &captureNames() const { return m_captureNames; }
    // The #set! properties of a pattern: key to value (an empty value when the directive gave
    // none), such as "injection.language" to "html".
    [[nodiscard]] QHash<QString, QString> properties(std::uint32_t patternIndex) const;

private:
    struct Predicate;

    TreeSitterQuery() = default;
    [[nodiscard]] bool matchPasses(const TSQueryMatch &match, QByteArrayView utf8) const;

    TSQuery *m_query = nullptr;
    QStringList m_captureNames;
    std::vector<std::vector<Predicate>> m_predicates;        // per pattern
    std::vector<QHash<QString, QString>> m_properties;        // per pattern
};

// Maps byte offsets of a UTF-8 text to UTF-16 positions of the same text and back, in about
// constant time (a checkpoint every 64 bytes, then a short scan). Built over the bytes a tree
// was parsed from; keeps a shallow copy of them. An offset inside a multi-byte sequence maps to
// the start of its character; a UTF-16 position inside a surrogate pair maps to the start of
// its character too. Offsets past the end clamp to the end.
class Utf8OffsetMap final
{
public:
    Utf8OffsetMap() = default;
    explicit Utf8OffsetMap(QByteArray utf8);

    [[nodiscard]] qsizetype utf8Size() const { return m_utf8.size(); }
    [[nodiscard]] qsizetype utf16Size() const { return m_utf16Size; }
    [[nodiscard]] qsizetype utf16Offset(qsizetype utf8Offset) const;
    [[nodiscard]] qsizetype utf8Offset(qsizetype utf16Offset) const;

    // One-off conversion without building a map (a linear scan).
    [[nodiscard]] static qsizetype utf16OffsetIn(QByteArrayView utf8, qsizetype utf8Offset);

private:
    static constexpr qsizetype Stride = 64;
    QByteArray m_utf8;
    std::vector<std::uint32_t> m_checkpoints; // UTF-16 position at byte k * Stride
    qsizetype m_utf16Size = 0;
};
