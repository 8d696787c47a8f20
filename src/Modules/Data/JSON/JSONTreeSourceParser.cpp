#include "Modules/Data/JSON/JSONTreeSourceParser.h"

#include <QHash>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstring>
#include <unordered_map>

QString JSONNodeSourceParserError::description() const
{
    const auto withOffset = [this](const char *name) -> QString {
        return QLatin1StringView(name) + u'(' + QString::number(offset) + u')';
    };
    switch (kind) {
    case Kind::trailingContent: return withOffset("trailingContent");
    case Kind::expectedObjectKey: return withOffset("expectedObjectKey");
    case Kind::expectedString: return withOffset("expectedString");
    case Kind::expectedColon: return withOffset("expectedColon");
    case Kind::expectedCommaOrTerminator:
        return QStringLiteral("expectedCommaOrTerminator(\"") + terminator + QStringLiteral("\", ")
               + QString::number(offset) + u')';
    case Kind::invalidString: return withOffset("invalidString");
    case Kind::invalidNumber: return withOffset("invalidNumber");
    case Kind::unexpectedToken: return withOffset("unexpectedToken");
    case Kind::unexpectedEnd: return QStringLiteral("unexpectedEnd");
    case Kind::nestingTooDeep: return withOffset("nestingTooDeep");
    case Kind::documentTooLarge: return QStringLiteral("documentTooLarge");
    }
    return {};
}

namespace {

using Kind = JSONNodeSourceParserError::Kind;

struct ViewHash
{
    std::size_t operator()(QStringView view) const noexcept { return qHash(view); }
};

int hexValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// Thrown inside the parser only; parse() turns it into its result.
struct Failure
{
    JSONNodeSourceParserError error;
};

} // namespace

// The parser's state for one call; builds the document's storage directly.
class JSONTreeDocumentBuilder final
{
public:
    static ServiceResult<JSONTreeDocument, JSONNodeSourceParserError> parse(const QString &text)
    {
        try {
            JSONTreeDocumentBuilder builder(text);
            return JSONTreeDocument(
                std::make_shared<const JSONTreeDocument::Storage>(builder.run()));
        } catch (const Failure &failure) {
            return failure.error;
        } catch (const std::bad_alloc &) {
            return JSONNodeSourceParserError{Kind::documentTooLarge, 0, {}};
        }
    }

private:
    explicit JSONTreeDocumentBuilder(const QString &text)
        : m_text(text), m_units(reinterpret_cast<const char16_t *>(text.utf16())),
          m_length(text.size())
    {
    }

    JSONTreeDocument::Storage run()
    {
        m_storage.source = m_text;
        // Typical documents hold about one node per twelve units.
        m_storage.nodes.reserve(std::size_t(m_length / 12 + 16));
        parseDocument();
        // Give back a large slack only; copying the nodes costs more than a little spare room.
        if (m_storage.nodes.capacity() > m_storage.nodes.size() + m_storage.nodes.size() / 4)
            m_storage.nodes.shrink_to_fit();
        return std::move(m_storage);
    }

    using PackedNode = JSONTreeDocument::PackedNode;
    static constexpr quint32 none = JSONTreeDocument::none;

    struct Frame
    {
        quint32 id;
        bool isObject;
        bool afterValue;
        quint32 position; // next element index of an array
    };

    [[noreturn]] static void fail(Kind kind, qsizetype offset = 0, QString terminator = {})
    {
        throw Failure{{kind, offset, std::move(terminator)}};
    }

    void skipWhitespace()
    {
        while (m_index < m_length) {
            const char16_t unit = m_units[m_index];
            if (unit != u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r')
                return;
            ++m_index;
        }
    }

    quint32 appendNode(quint32 keyOrIndex, quint32 parent, JSONType type, qsizetype location,
                       qsizetype length)
    {
        const auto id = quint32(m_storage.nodes.size());
        m_storage.nodes.push_back({parent, keyOrIndex, quint32(location), quint32(length), id + 1,
                                   quint32(type) << JSONTreeDocument::typeShift});
        if (parent != none) {
            quint32 &counter = m_storage.nodes[parent].childCountAndType;
            if ((counter & JSONTreeDocument::childCountMask) == JSONTreeDocument::childCountMask)
                fail(Kind::documentTooLarge);
            ++counter;
        }
        return id;
    }

    void closeContainer(quint32 id, qsizetype start)
    {
        PackedNode &node = m_storage.nodes[id];
        node.length = quint32(m_index - start);
        node.subtreeEnd = quint32(m_storage.nodes.size());
    }

    // Parses a value at the current position. A non-empty container is opened (its frame
    // pushed) and finished by the main loop; everything else is complete on return.
    void parseValue(quint32 keyOrIndex, quint32 parent)
    {
        skipWhitespace();
        if (m_index >= m_length)
            fail(Kind::unexpectedEnd);
        const qsizetype start = m_index;
        switch (m_units[m_index]) {
        case u'{':
        case u'[': {
            const bool isObject = m_units[m_index] == u'{';
            if (m_stack.size() >= std::size_t(JSONTreeSourceParser::maximumNestingDepth))
                fail(Kind::nestingTooDeep, start);
            ++m_index;
            const quint32 id = appendNode(keyOrIndex, parent,
                                          isObject ? JSONType::object : JSONType::array, start, 1);
            skipWhitespace();
            if (m_index < m_length && m_units[m_index] == (isObject ? u'}' : u']')) {
                ++m_index;
                closeContainer(id, start);
                return;
            }
            m_stack.push_back({id, isObject, false, 0});
            m_starts.push_back(start);
            return;
        }
        case u'"':
            scanStringLiteral();
            appendNode(keyOrIndex, parent, JSONType::string, start, m_index - start);
            return;
        case u't':
            consumeKeyword(u"true", 4);
            appendNode(keyOrIndex, parent, JSONType::boolean, start, 4);
            return;
        case u'f':
            consumeKeyword(u"false", 5);
            appendNode(keyOrIndex, parent, JSONType::boolean, start, 5);
            return;
        case u'n':
            consumeKeyword(u"null", 4);
            appendNode(keyOrIndex, parent, JSONType::null, start, 4);
            return;
        default:
            scanNumberLiteral();
            appendNode(keyOrIndex, parent, JSONType::number, start, m_index - start);
            return;
        }
    }

    void parseDocument()
    {
        if (m_length > JSONTreeSourceParser::maximumLength)
            fail(Kind::documentTooLarge);
        skipWhitespace();
        parseValue(none, none);
        while (!m_stack.empty()) {
            Frame &frame = m_stack.back();
            if (!frame.afterValue) {
                frame.afterValue = true;
                if (frame.isObject) {
                    const quint32 key = parseMemberKey();
                    parseValue(key, frame.id);
                } else {
                    parseValue(frame.position, frame.id);
                }
                continue;
            }
            skipWhitespace();
            const char16_t terminator = frame.isObject ? u'}' : u']';
            if (m_index >= m_length)
                fail(Kind::expectedCommaOrTerminator, m_index, QString(QChar(terminator)));
            const char16_t unit = m_units[m_index];
            if (unit == terminator) {
                ++m_index;
                closeContainer(frame.id, m_starts.back());
                m_stack.pop_back();
                m_starts.pop_back();
            } else if (unit == u',') {
                ++m_index;
                frame.afterValue = false;
                if (!frame.isObject) {
                    skipWhitespace();
                    ++frame.position;
                }
            } else {
                fail(Kind::expectedCommaOrTerminator, m_index, QString(QChar(terminator)));
            }
        }
        skipWhitespace();
        if (m_index != m_length)
            fail(Kind::trailingContent, m_index);
    }

    // Steps a to c of a member: its key, interned, and the colon.
    quint32 parseMemberKey()
    {
        skipWhitespace();
        if (m_index >= m_length || m_units[m_index] != u'"')
            fail(Kind::expectedObjectKey, m_index);
        const qsizetype start = m_index;
        const bool plain = scanStringLiteral<true>();
        const QStringView literal(m_units + start, m_index - start);
        const quint32 key = plain ? intern(literal.mid(1, literal.size() - 2)) : internDecoded(literal, start);
        skipWhitespace();
        if (m_index >= m_length || m_units[m_index] != u':')
            fail(Kind::expectedColon, m_index);
        ++m_index;
        skipWhitespace();
        return key;
    }

    quint32 intern(QStringView key)
    {
        // Documents repeat a handful of keys; a small direct-mapped cache in front of the pool
        // answers most lookups with one comparison.
        const std::size_t slot = (std::size_t(key.size()) * 31u
                                  + (key.isEmpty() ? 0u : key.front().unicode() * 7u + key.back().unicode()))
                                 % keyCacheSize;
        if (const quint32 cached = m_keyCache[slot]; cached != none) {
            const QString &candidate = m_storage.keys.at(qsizetype(cached));
            if (candidate.size() == key.size()
                && std::memcmp(candidate.constData(), key.data(), std::size_t(key.size()) * 2) == 0)
                return cached;
        }
        const quint32 index = internInPool(key);
        m_keyCache[slot] = index;
        return index;
    }

    quint32 internInPool(QStringView key)
    {
        if (const auto found = m_keyPool.find(key); found != m_keyPool.end())
            return found->second;
        const auto index = quint32(m_storage.keys.size());
        m_storage.keys.append(key.toString());
        m_keyPool.emplace(QStringView(m_storage.keys.constLast()), index);
        return index;
    }

    quint32 internDecoded(QStringView literal, qsizetype start)
    {
        const auto decoded = JSONTreeSourceParser::decodeStringLiteral(literal);
        if (!decoded)
            fail(Kind::invalidString, start);
        return intern(*decoded);
    }

    // The first unit at or after FROM that a string scan must look at: a quotation mark or a
    // backslash, and when CHECK_PLAIN also a control character or a surrogate. The length when
    // there is none.
    template<bool CheckPlain>
    qsizetype findSpecial(qsizetype from) const
    {
        qsizetype i = from;
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        const __m128i controlLimit = _mm_set1_epi16(0x1F);
        const __m128i surrogateMask = _mm_set1_epi16(short(0xF800));
        const __m128i surrogateBits = _mm_set1_epi16(short(0xD800));
        for (; i + 8 <= m_length; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_units + i));
            __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash));
            if constexpr (CheckPlain) {
                // unit <= 0x1F exactly when the saturating subtraction gives zero.
                const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(units, controlLimit), _mm_setzero_si128());
                const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(units, surrogateMask), surrogateBits);
                hits = _mm_or_si128(hits, _mm_or_si128(control, surrogate));
            }
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0)
                return i + (__builtin_ctz(unsigned(mask)) >> 1);
        }
#endif
        for (; i < m_length; ++i) {
            const char16_t unit = m_units[i];
            if (unit == u'"' || unit == u'\\')
                return i;
            if (CheckPlain && (unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF)))
                return i;
        }
        return m_length;
    }

    // Scans a string literal from its opening quote to after its closing quote. Returns true
    // when the literal holds nothing that needs decoding or checking (no backslash, no control
    // character, no surrogate), so a key can be taken as it stands. Values never need that
    // answer (CHECK_PLAIN false), so their scan looks for less.
    template<bool CheckPlain = false>
    bool scanStringLiteral()
    {
        if (m_index >= m_length || m_units[m_index] != u'"')
            fail(Kind::expectedString, m_index);
        ++m_index;
        bool plain = true;
        while (true) {
            m_index = plain ? findSpecial<CheckPlain>(m_index) : findSpecial<false>(m_index);
            if (m_index >= m_length)
                break;
            const char16_t unit = m_units[m_index];
            if (unit == u'"') {
                ++m_index;
                return plain;
            }
            if (unit != u'\\') {
                // A control character or a surrogate: the key needs the strict decoder.
                plain = false;
                ++m_index;
                continue;
            }
            plain = false;
            if (m_index + 1 >= m_length) {
                m_index = m_length;
                fail(Kind::unexpectedEnd);
            }
            if (m_units[m_index + 1] == u'u') {
                if (m_length - m_index < 6) {
                    m_index += 2;
                    fail(Kind::unexpectedEnd);
                }
                m_index += 6;
            } else {
                m_index += 2;
            }
        }
        m_index = m_length;
        fail(Kind::unexpectedEnd);
    }

    void consumeKeyword(const char16_t *keyword, qsizetype length)
    {
        if (m_length - m_index < length)
            fail(Kind::unexpectedToken, m_index);
        for (qsizetype i = 0; i < length; ++i) {
            if (m_units[m_index + i] != keyword[i])
                fail(Kind::unexpectedToken, m_index);
        }
        m_index += length;
    }

    void consumeDigits(bool allowLeadingZero)
    {
        if (m_index >= m_length)
            fail(Kind::unexpectedEnd);
        const char16_t first = m_units[m_index];
        if (first < u'0' || first > u'9')
            fail(Kind::invalidNumber, m_index);
        if (!allowLeadingZero && first == u'0') {
            ++m_index;
            if (m_index < m_length && m_units[m_index] >= u'0' && m_units[m_index] <= u'9')
                fail(Kind::invalidNumber, m_index);
            return;
        }
        while (m_index < m_length && m_units[m_index] >= u'0' && m_units[m_index] <= u'9')
            ++m_index;
    }

    void scanNumberLiteral()
    {
        if (m_index < m_length && m_units[m_index] == u'-')
            ++m_index;
        consumeDigits(false);
        if (m_index < m_length && m_units[m_index] == u'.') {
            ++m_index;
            consumeDigits(true);
        }
        if (m_index < m_length && (m_units[m_index] == u'e' || m_units[m_index] == u'E')) {
            ++m_index;
            if (m_index < m_length && (m_units[m_index] == u'+' || m_units[m_index] == u'-'))
                ++m_index;
            consumeDigits(true);
        }
    }

    const QString &m_text;
    const char16_t *m_units;
    const qsizetype m_length;
    qsizetype m_index = 0;
    JSONTreeDocument::Storage m_storage;
    std::unordered_map<QStringView, quint32, ViewHash> m_keyPool;
    static constexpr std::size_t keyCacheSize = 256;
    std::array<quint32, keyCacheSize> m_keyCache = filledCache();
    static std::array<quint32, keyCacheSize> filledCache()
    {
        std::array<quint32, keyCacheSize> cache;
        cache.fill(none);
        return cache;
    }
    std::vector<Frame> m_stack;
    std::vector<qsizetype> m_starts;
};

ServiceResult<JSONTreeDocument, JSONNodeSourceParserError> JSONTreeSourceParser::parse(const QString &text)
{
    return JSONTreeDocumentBuilder::parse(text);
}

std::optional<QString> JSONTreeSourceParser::decodeStringLiteral(QStringView literal)
{
    if (literal.size() < 2 || literal.front() != u'"' || literal.back() != u'"')
        return std::nullopt;
    const QStringView body = literal.mid(1, literal.size() - 2);
    QString result;
    result.reserve(body.size());
    const auto readHex4 = [&](qsizetype at) -> int {
        if (at + 4 > body.size())
            return -1;
        int value = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            const int digit = hexValue(body[at + i].unicode());
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t unit = body[i].unicode();
        if (unit == u'"' || unit < 0x20)
            return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= body.size() || !QChar::isLowSurrogate(body[i + 1].unicode()))
                return std::nullopt;
            result.append(body[i]).append(body[i + 1]);
            ++i;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit != u'\\') {
            result.append(QChar(unit));
            continue;
        }
        if (++i >= body.size())
            return std::nullopt;
        switch (body[i].unicode()) {
        case u'"': result.append(u'"'); break;
        case u'\\': result.append(u'\\'); break;
        case u'/': result.append(u'/'); break;
        case u'b': result.append(u'\b'); break;
        case u'f': result.append(u'\f'); break;
        case u'n': result.append(u'\n'); break;
        case u'r': result.append(u'\r'); break;
        case u't': result.append(u'\t'); break;
        case u'u': {
            const int code = readHex4(i + 1);
            if (code < 0)
                return std::nullopt;
            i += 4;
            if (QChar::isHighSurrogate(char16_t(code))) {
                // A high surrogate must be followed by an escaped low one.
                if (i + 2 >= body.size() || body[i + 1] != u'\\' || body[i + 2] != u'u')
                    return std::nullopt;
                const int low = readHex4(i + 3);
                if (low < 0 || !QChar::isLowSurrogate(char16_t(low)))
                    return std::nullopt;
                result.append(QChar(char16_t(code))).append(QChar(char16_t(low)));
                i += 6;
            } else if (QChar::isLowSurrogate(char16_t(code))) {
                return std::nullopt;
            } else {
                result.append(QChar(char16_t(code)));
            }
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return result;
}
