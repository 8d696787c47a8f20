#include "Platform/TreeSitterGrammars.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <ctime>
#include <map>

extern "C" {
const TSLanguage *tree_sitter_json(void);
const TSLanguage *tree_sitter_yaml(void);
const TSLanguage *tree_sitter_html(void);
const TSLanguage *tree_sitter_toml(void);
const TSLanguage *tree_sitter_markdown(void);
const TSLanguage *tree_sitter_markdown_inline(void);
}

namespace {

// In-progress matches one cursor may hold; beyond it the oldest are dropped, which bounds the
// work on a hostile document at the price of some missing colours.
constexpr std::uint32_t MatchLimit = 1024;
// ICU's step budget for one #match? on one node (roughly milliseconds), so a regex that
// backtracks badly on some text leaves that node uncoloured instead of freezing the view.
constexpr std::int32_t RegexTimeLimit = 50;

QByteArrayView nodeText(TSNode node, QByteArrayView utf8)
{
    const auto size = static_cast<std::uint32_t>(std::min<qsizetype>(utf8.size(), UINT32_MAX));
    const std::uint32_t start = std::min(ts_node_start_byte(node), size);
    const std::uint32_t end = std::clamp(ts_node_end_byte(node), start, size);
    return utf8.sliced(start, end - start);
}

QString stringValue(const TSQuery *query, std::uint32_t id)
{
    std::uint32_t length = 0;
    const char *text = ts_query_string_value_for_id(query, id, &length);
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

bool isLeadByte(unsigned char byte)
{
    return (byte & 0xC0) != 0x80;
}

// UTF-16 code units of the character that starts with BYTE.
qsizetype utf16Units(unsigned char byte)
{
    return byte >= 0xF0 ? 2 : 1;
}

} // namespace

// ---- grammars -------------------------------------------------------------------------------

const TSLanguage *TreeSitterGrammars::language(Syntax syntax)
{
    switch (syntax) {
    case Syntax::JSON:
        return tree_sitter_json();
    case Syntax::YAML:
        return tree_sitter_yaml();
    case Syntax::HTML:
        return tree_sitter_html();
    case Syntax::TOML:
        return tree_sitter_toml();
    case Syntax::Markdown:
        return tree_sitter_markdown();
    case Syntax::MarkdownInline:
        return tree_sitter_markdown_inline();
    }
    return tree_sitter_json();
}

QString TreeSitterGrammars::name(Syntax syntax)
{
    switch (syntax) {
    case Syntax::JSON:
        return QStringLiteral("json");
    case Syntax::YAML:
        return QStringLiteral("yaml");
    case Syntax::HTML:
        return QStringLiteral("html");
    case Syntax::TOML:
        return QStringLiteral("toml");
    case Syntax::Markdown:
        return QStringLiteral("markdown");
    case Syntax::MarkdownInline:
        return QStringLiteral("markdown_inline");
    }
    return {};
}

std::optional<TreeSitterGrammars::Syntax> TreeSitterGrammars::syntaxNamed(QStringView name)
{
    for (Syntax syntax : allSyntaxes) {
        if (name == TreeSitterGrammars::name(syntax))
            return syntax;
    }
    // The Markdown grammar's injections name front matter "yml".
    if (name == u"yml")
        return Syntax::YAML;
    return std::nullopt;
}

QString TreeSitterGrammars::queryResourcePath(Syntax syntax, QueryKind kind)
{
    return QStringLiteral(":/grammars/") + name(syntax)
           + (kind == QueryKind::Highlights ? QStringLiteral("/highlights.scm")
                                            : QStringLiteral("/injections.scm"));
}

QByteArray TreeSitterGrammars::queryText(Syntax syntax, QueryKind kind)
{
    QFile file(queryResourcePath(syntax, kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TreeSitterGrammars::TreeDeleter::operator()(TSTree *tree) const
{
    ts_tree_delete(tree);
}

TreeSitterGrammars::TreePointer
TreeSitterGrammars::parse(Syntax syntax, QByteArrayView utf8, const std::vector<TSRange> &includedRanges,
                          std::chrono::microseconds timeout, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return TreePointer();
    };
    if (utf8.size() > qsizetype(UINT32_MAX))
        return fail(QStringLiteral("The text is too large to colour."));
    if (syntax == Syntax::MarkdownInline && utf8.size() > InlineParseLimit)
        return fail(parseLimitMessage());
    std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(),
                                                                  &ts_parser_delete);
    if (!ts_parser_set_language(parser.get(), language(syntax)))
        return fail(QStringLiteral("The %1 grammar does not load.").arg(name(syntax)));
    if (!includedRanges.empty()
        && !ts_parser_set_included_ranges(parser.get(), includedRanges.data(),
                                          static_cast<std::uint32_t>(includedRanges.size())))
        return fail(QStringLiteral("The ranges to parse overlap or are out of order."));
    TSInput input{};
    input.payload = const_cast<QByteArrayView *>(&utf8);
    input.encoding = TSInputEncodingUTF8;
    input.read = [](void *payload, std::uint32_t byte, TSPoint, std::uint32_t *read) -> const char * {
        const auto *bytes = static_cast<const QByteArrayView *>(payload);
        const qsizetype from = std::min<qsizetype>(byte, bytes->size());
        *read = static_cast<std::uint32_t>(bytes->size() - from);
        return bytes->data() + from;
    };
    TreePointer tree(parseWithin(parser.get(), nullptr, input, timeout));
    if (!tree)
        return fail(parseLimitMessage());
    if (error)
        error->clear();
    return tree;
}

namespace {

// The calling thread's CPU time. Parse and query limits count work done, not time spent waiting
// for a core, so the same text is coloured (or refused) the same way on a busy machine.
std::chrono::nanoseconds threadCPUTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct ParseLimits
{
    std::chrono::nanoseconds deadline{};
    bool timed = false;
    const std::atomic<std::size_t> *cancel = nullptr;
    const std::function<bool()> *shouldStop = nullptr;
};

// Asked by the runtime every hundred or so parse steps.
bool stopRequested(TSParseState *state)
{
    const auto *limits = static_cast<const ParseLimits *>(state->payload);
    if (limits->cancel && limits->cancel->load(std::memory_order_relaxed) != 0)
        return true;
    if (limits->timed && threadCPUTime() >= limits->deadline)
        return true;
    return limits->shouldStop && (*limits->shouldStop)();
}

} // namespace

QString TreeSitterGrammars::parseLimitMessage()
{
    return QStringLiteral("Parsing the text took too long.");
}

TSTree *TreeSitterGrammars::parseWithin(TSParser *parser, const TSTree *oldTree, TSInput input,
                                        std::chrono::microseconds timeout,
                                        const std::atomic<std::size_t> *cancel,
                                        const std::function<bool()> &shouldStop)
{
    ParseLimits limits;
    limits.timed = timeout.count() > 0;
    if (limits.timed)
        limits.deadline = threadCPUTime() + timeout;
    limits.cancel = cancel;
    if (shouldStop)
        limits.shouldStop = &shouldStop;
    TSParseOptions options{};
    options.payload = &limits;
    options.progress_callback = stopRequested;
    TSTree *tree = ts_parser_parse_with_options(parser, oldTree, input, options);
    if (!tree)
        ts_parser_reset(parser);
    return tree;
}

// ---- predicates -----------------------------------------------------------------------------

struct TreeSitterQuery::Predicate
{
    enum class Kind { Equal, Match, AnyOf };
    Kind kind = Kind::Equal;
    bool positive = true;
    // Whether every node of a quantified capture must pass (eq?) or one is enough (any-eq?).
    bool matchAll = true;
    std::uint32_t captureId = 0;
    std::optional<std::uint32_t> otherCaptureId; // #eq? @a @b
    QByteArray literal;                          // #eq? @a "text"
    std::vector<QByteArray> values;              // #any-of?
    std::shared_ptr<const icu::RegexPattern> regex;
};

namespace {

struct ParsedStep
{
    bool isCapture;
    std::uint32_t id;
};

} // namespace

std::shared_ptr<const TreeSitterQuery>
TreeSitterQuery::compile(const TSLanguage *language, QByteArrayView source, QString *error)
{
    auto fail = [error](const QString &message) -> std::shared_ptr<const TreeSitterQuery> {
        if (error)
            *error = message;
        return nullptr;
    };
    if (!language)
        return fail(QStringLiteral("No grammar was given for the query."));
    if (source.size() > qsizetype(UINT32_MAX))
        return fail(QStringLiteral("The query is too large."));

    std::uint32_t errorOffset = 0;
    TSQueryError errorType = TSQueryErrorNone;
    TSQuery *handle = ts_query_new(language, source.data(), static_cast<std::uint32_t>(source.size()),
                                   &errorOffset, &errorType);
    if (!handle) {
        const QByteArrayView before = source.first(std::min<qsizetype>(errorOffset, source.size()));
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = before.size() - (before.lastIndexOf('\n') + 1) + 1;
        const char *kind = "syntax";
        switch (errorType) {
        case TSQueryErrorNodeType:
            kind = "unknown node type";
            break;
        case TSQueryErrorField:
            kind = "unknown field";
            break;
        case TSQueryErrorCapture:
            kind = "unknown capture";
            break;
        case TSQueryErrorStructure:
            kind = "impossible pattern";
            break;
        case TSQueryErrorLanguage:
            kind = "incompatible grammar";
            break;
        default:
            break;
        }
        return fail(QStringLiteral("Query error (%1) at line %2, column %3.")
                        .arg(QLatin1String(kind))
                        .arg(line)
                        .arg(column));
    }

    std::shared_ptr<TreeSitterQuery> query(new TreeSitterQuery);
    query->m_query = handle;
    const std::uint32_t captureCount = ts_query_capture_count(handle);
    for (std::uint32_t id = 0; id < captureCount; ++id) {
        std::uint32_t length = 0;
        const char *name = ts_query_capture_name_for_id(handle, id, &length);
        query->m_captureNames.append(QString::fromUtf8(name, static_cast<qsizetype>(length)));
    }

    const std::uint32_t patternCount = ts_query_pattern_count(handle);
    query->m_predicates.resize(patternCount);
    query->m_properties.resize(patternCount);
    for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern) {
        std::uint32_t stepCount = 0;
        const TSQueryPredicateStep *steps =
            ts_query_predicates_for_pattern(handle, pattern, &stepCount);
        std::vector<ParsedStep> current;
        for (std::uint32_t i = 0; i < stepCount; ++i) {
            if (steps[i].type != TSQueryPredicateStepTypeDone) {
                current.push_back({steps[i].type == TSQueryPredicateStepTypeCapture,
                                   steps[i].value_id});
                continue;
            }
            // One predicate is complete: its operator, then its arguments.
            if (current.empty() || current.front().isCapture)
                return fail(QStringLiteral("A predicate must start with its name."));
            const QString op = stringValue(handle, current.front().id);
            const std::vector<ParsedStep> args(current.begin() + 1, current.end());
            current.clear();
            auto argumentError = [&](const QString &expected) {
                return fail(QStringLiteral("Wrong arguments to #%1 in pattern %2: expected %3.")
                                .arg(op)
                                .arg(pattern + 1)
                                .arg(expected));
            };

            Predicate predicate;
            QString base = op;
            if (base.startsWith(QLatin1String("any-")) && base != QLatin1String("any-of?")) {
                predicate.matchAll = false;
                base = base.mid(4);
            }
            if (base.startsWith(QLatin1String("not-"))) {
                predicate.positive = false;
                base = base.mid(4);
            }

            if (base == QLatin1String("eq?")) {
                if (args.size() != 2 || !args[0].isCapture)
                    return argumentError(QStringLiteral("a capture and a capture or a string"));
                predicate.kind = Predicate::Kind::Equal;
                predicate.captureId = args[0].id;
                if (args[1].isCapture)
                    predicate.otherCaptureId = args[1].id;
                else
                    predicate.literal = stringValue(handle, args[1].id).toUtf8();
            } else if (base == QLatin1String("match?")) {
                if (args.size() != 2 || !args[0].isCapture || args[1].isCapture)
                    return argumentError(QStringLiteral("a capture and a regular expression"));
                predicate.kind = Predicate::Kind::Match;
                predicate.captureId = args[0].id;
                const QString pattern = stringValue(handle, args[1].id);
                UErrorCode status = U_ZERO_ERROR;
                UParseError parseError{};
                const icu::UnicodeString text(reinterpret_cast<const UChar *>(pattern.utf16()),
                                              static_cast<int32_t>(pattern.size()));
                std::shared_ptr<const icu::RegexPattern> regex(
                    icu::RegexPattern::compile(text, 0, parseError, status));
                if (U_FAILURE(status) || !regex)
                    return fail(QStringLiteral("Invalid regular expression \"%1\" in #%2: %3.")
                                    .arg(pattern, op, QLatin1String(u_errorName(status))));
                predicate.regex = std::move(regex);
            } else if (base == QLatin1String("any-of?")) {
                if (args.size() < 2 || !args[0].isCapture
                    || std::any_of(args.begin() + 1, args.end(),
                                   [](const ParsedStep &s) { return s.isCapture; }))
                    return argumentError(QStringLiteral("a capture and one or more strings"));
                predicate.kind = Predicate::Kind::AnyOf;
                predicate.captureId = args[0].id;
                for (auto it = args.begin() + 1; it != args.end(); ++it)
                    predicate.values.push_back(stringValue(handle, it->id).toUtf8());
            } else if (op == QLatin1String("set!")) {
                // (#set! key value), optionally with a leading capture some dialects add.
                std::vector<QString> strings;
                for (const ParsedStep &arg : args) {
                    if (!arg.isCapture)
                        strings.push_back(stringValue(handle, arg.id));
                }
                if (strings.empty() || strings.size() > 2)
                    return argumentError(QStringLiteral("a key and an optional value"));
                query->m_properties[pattern].insert(strings[0],
                                                    strings.size() > 1 ? strings[1] : QString());
                continue;
            } else if (op.endsWith(u'!') || op == QLatin1String("is?")
                       || op == QLatin1String("is-not?")) {
                continue; // directives and property tests carry no text condition
            } else {
                qWarning().noquote() << "TreeSitterQuery: ignoring the unknown predicate #" + op;
                continue;
            }
            query->m_predicates[pattern].push_back(std::move(predicate));
        }
        if (!current.empty())
            return fail(QStringLiteral("An unfinished predicate in pattern %1.").arg(pattern + 1));
    }
    return query;
}

TreeSitterQuery::~TreeSitterQuery()
{
    if (m_query)
        ts_query_delete(m_query);
}

std::uint32_t TreeSitterQuery::patternCount() const
{
    return ts_query_pattern_count(m_query);
}

QHash<QString, QString> TreeSitterQuery::properties(std::uint32_t patternIndex) const
{
    if (patternIndex >= m_properties.size())
        return {};
    return m_properties[patternIndex];
}

bool TreeSitterQuery::matchPasses(const TSQueryMatch &match, QByteArrayView utf8) const
{
    if (match.pattern_index >= m_predicates.size())
        return true;
    auto nodesOf = [&match](std::uint32_t captureId) {
        std::vector<TSNode> nodes;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            if (match.captures[i].index == captureId)
                nodes.push_back(match.captures[i].node);
        }
        return nodes;
    };
    // Each predicate asks "does the node pass?"; eq?-style ones need all nodes of a quantified
    // capture to pass (true when it caught none), any-eq?-style ones need one.
    auto judge = [](const Predicate &p, const std::vector<TSNode> &nodes, auto &&passes) {
        if (p.matchAll)
            return std::all_of(nodes.begin(), nodes.end(), passes);
        return std::any_of(nodes.begin(), nodes.end(), passes);
    };

    for (const Predicate &p : m_predicates[match.pattern_index]) {
        const std::vector<TSNode> nodes = nodesOf(p.captureId);
        bool ok = true;
        switch (p.kind) {
        case Predicate::Kind::Equal:
            if (p.otherCaptureId) {
                // Compared pair by pair; a count mismatch fails.
                const std::vector<TSNode> others = nodesOf(*p.otherCaptureId);
                ok = p.matchAll;
                const std::size_t pairs = std::min(nodes.size(), others.size());
                for (std::size_t i = 0; i < pairs; ++i) {
                    const bool same = nodeText(nodes[i], utf8) == nodeText(others[i], utf8);
                    if (same != p.positive && p.matchAll) {
                        ok = false;
                        break;
                    }
                    if (same == p.positive && !p.matchAll) {
                        ok = true;
                        break;
                    }
                }
                if (ok && p.matchAll && nodes.size() != others.size())
                    ok = false;
            } else {
                ok = judge(p, nodes, [&](TSNode node) {
                    return (nodeText(node, utf8) == QByteArrayView(p.literal)) == p.positive;
                });
            }
            break;
        case Predicate::Kind::Match:
            ok = judge(p, nodes, [&](TSNode node) {
                const QByteArrayView text = nodeText(node, utf8);
                const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(
                    icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
                UErrorCode status = U_ZERO_ERROR;
                std::unique_ptr<icu::RegexMatcher> matcher(p.regex->matcher(subject, status));
                if (U_FAILURE(status) || !matcher)
                    return false;
                matcher->setTimeLimit(RegexTimeLimit, status);
                const bool found = matcher->find(status);
                if (U_FAILURE(status))
                    return false; // out of time: neither a match nor a non-match counts
                return found == p.positive;
            });
            break;
        case Predicate::Kind::AnyOf:
            ok = judge(p, nodes, [&](TSNode node) {
                const QByteArrayView text = nodeText(node, utf8);
                const bool listed = std::any_of(p.values.begin(), p.values.end(),
                                                [&](const QByteArray &v) { return text == v; });
                return listed == p.positive;
            });
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

std::vector<TreeSitterCapture> TreeSitterQuery::captures(const TSTree *tree, QByteArrayView utf8,
                                                         std::uint32_t startByte,
                                                         std::uint32_t endByte) const
{
    if (!tree)
        return {};
    return captures(ts_tree_root_node(tree), utf8, startByte, endByte);
}

std::vector<TreeSitterCapture> TreeSitterQuery::captures(TSNode node, QByteArrayView utf8,
                                                         std::uint32_t startByte,
                                                         std::uint32_t endByte) const
{
    std::vector<TreeSitterCapture> result;
    if (ts_node_is_null(node) || startByte > endByte)
        return result;
    std::unique_ptr<TSQueryCursor, decltype(&ts_query_cursor_delete)> cursor(
        ts_query_cursor_new(), &ts_query_cursor_delete);
    ts_query_cursor_set_match_limit(cursor.get(), MatchLimit);
    ts_query_cursor_set_byte_range(cursor.get(), startByte, endByte);
    // A query over a deep tree that error recovery built can take very long; past the limit
    // the captures found so far are the answer.
    const std::chrono::nanoseconds deadline = threadCPUTime() + QueryTimeLimit;
    TSQueryCursorOptions options{};
    options.payload = const_cast<std::chrono::nanoseconds *>(&deadline);
    options.progress_callback = [](TSQueryCursorState *state) {
        return threadCPUTime() >= *static_cast<const std::chrono::nanoseconds *>(state->payload);
    };
    ts_query_cursor_exec_with_options(cursor.get(), m_query, node, &options);

    // Whole matches, not the cursor's capture stream: a predicate can only be judged once
    // every capture of its match is known.
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        if (!matchPasses(match, utf8))
            continue;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSQueryCapture &capture = match.captures[i];
            TreeSitterCapture out;
            out.captureId = capture.index;
            out.name = capture.index < std::uint32_t(m_captureNames.size())
                           ? m_captureNames.at(capture.index)
                           : QString();
            out.startByte = ts_node_start_byte(capture.node);
            out.endByte = ts_node_end_byte(capture.node);
            out.patternIndex = match.pattern_index;
            out.node = capture.node;
            result.push_back(std::move(out));
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const TreeSitterCapture &a, const TreeSitterCapture &b) {
                         if (a.startByte != b.startByte)
                             return a.startByte < b.startByte;
                         if (a.endByte != b.endByte)
                             return a.endByte > b.endByte;
                         if (a.patternIndex != b.patternIndex)
                             return a.patternIndex < b.patternIndex;
                         return a.captureId < b.captureId;
                     });
    return result;
}

std::shared_ptr<const TreeSitterQuery>
TreeSitterQuery::shared(TreeSitterGrammars::Syntax syntax, TreeSitterGrammars::QueryKind kind,
                        QString *error)
{
    struct Entry
    {
        std::shared_ptr<const TreeSitterQuery> query;
        QString error;
    };
    static QMutex mutex;
    static std::map<std::pair<int, int>, Entry> cache;

    // Compiling under the lock keeps it to once per query; it takes a few milliseconds.
    QMutexLocker locker(&mutex);
    const auto key = std::make_pair(static_cast<int>(syntax), static_cast<int>(kind));
    auto it = cache.find(key);
    if (it == cache.end()) {
        Entry entry;
        const QByteArray source = TreeSitterGrammars::queryText(syntax, kind);
        if (!source.isEmpty()) {
            entry.query = compile(TreeSitterGrammars::language(syntax), source, &entry.error);
            if (!entry.query)
                qWarning().noquote() << "TreeSitterQuery: the" << TreeSitterGrammars::name(syntax)
                                     << "query does not compile:" << entry.error;
        }
        it = cache.emplace(key, std::move(entry)).first;
    }
    if (error)
        *error = it->second.error;
    return it->second.query;
}

// ---- UTF-8 to UTF-16 ------------------------------------------------------------------------

Utf8OffsetMap::Utf8OffsetMap(QByteArray utf8)
    : m_utf8(std::move(utf8))
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_utf8.constData());
    const qsizetype size = m_utf8.size();
    m_checkpoints.reserve(static_cast<std::size_t>(size / Stride + 1));
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (i % Stride == 0)
            m_checkpoints.push_back(static_cast<std::uint32_t>(units));
        if (isLeadByte(bytes[i]))
            units += utf16Units(bytes[i]);
    }
    if (size % Stride == 0)
        m_checkpoints.push_back(static_cast<std::uint32_t>(units));
    m_utf16Size = units;
}

qsizetype Utf8OffsetMap::utf16Offset(qsizetype utf8Offset) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_utf8.constData());
    const qsizetype size = m_utf8.size();
    qsizetype offset = std::clamp<qsizetype>(utf8Offset, 0, size);
    while (offset > 0 && offset < size && !isLeadByte(bytes[offset]))
        --offset;
    const qsizetype checkpoint = offset / Stride;
    qsizetype units = m_checkpoints[static_cast<std::size_t>(checkpoint)];
    for (qsizetype i = checkpoint * Stride; i < offset; ++i) {
        if (isLeadByte(bytes[i]))
            units += utf16Units(bytes[i]);
    }
    return units;
}

qsizetype Utf8OffsetMap::utf8Offset(qsizetype utf16Offset) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_utf8.constData());
    const qsizetype size = m_utf8.size();
    const qsizetype target = std::clamp<qsizetype>(utf16Offset, 0, m_utf16Size);
    if (m_checkpoints.empty())
        return 0;
    // The last checkpoint at or before the target.
    const auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(),
                                     static_cast<std::uint32_t>(target));
    const auto checkpoint = static_cast<qsizetype>(std::distance(m_checkpoints.begin(), it)) - 1;
    qsizetype byte = std::max<qsizetype>(checkpoint, 0) * Stride;
    qsizetype units = m_checkpoints[static_cast<std::size_t>(std::max<qsizetype>(checkpoint, 0))];
    for (; byte < size; ++byte) {
        if (!isLeadByte(bytes[byte]))
            continue;
        const qsizetype width = utf16Units(bytes[byte]);
        if (units >= target || units + width > target)
            break;
        units += width;
    }
    return byte;
}

qsizetype Utf8OffsetMap::utf16OffsetIn(QByteArrayView utf8, qsizetype utf8Offset)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype offset = std::clamp<qsizetype>(utf8Offset, 0, size);
    while (offset > 0 && offset < size && !isLeadByte(bytes[offset]))
        --offset;
    qsizetype units = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (isLeadByte(bytes[i]))
            units += utf16Units(bytes[i]);
    }
    return units;
}
