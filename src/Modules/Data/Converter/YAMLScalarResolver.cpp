#include "Modules/Data/Converter/YAMLScalarResolver.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace YAMLScalarResolver {

namespace {

// A small cursor over the text for the matchers.
struct Cursor
{
    std::string_view s;
    std::size_t i = 0;
    [[nodiscard]] bool done() const { return i >= s.size(); }
    [[nodiscard]] char peek(std::size_t ahead = 0) const
    {
        return i + ahead < s.size() ? s[i + ahead] : '\0';
    }
    bool take(char c)
    {
        if (peek() == c && !done()) {
            ++i;
            return true;
        }
        return false;
    }
    bool takeSign() { return take('-') || take('+'); }
    template<typename Pred> std::size_t takeWhile(Pred pred)
    {
        std::size_t start = i;
        while (!done() && pred(s[i]))
            ++i;
        return i - start;
    }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isDigitOrUnderscore(char c)
{
    return isDigit(c) || c == '_';
}

// (?::[0-5]?[0-9])+ ; at least one group.
bool takeSexagesimalGroups(Cursor &c)
{
    int groups = 0;
    while (c.peek() == ':') {
        Cursor probe = c;
        probe.i++;
        if (probe.peek() >= '0' && probe.peek() <= '5' && isDigit(probe.peek(1)))
            probe.i += 2;
        else if (isDigit(probe.peek()))
            probe.i += 1;
        else
            break;
        c = probe;
        ++groups;
    }
    return groups > 0;
}

bool matchesBool(std::string_view t)
{
    static constexpr std::string_view words[]
        = {"yes",   "Yes",   "YES",   "no", "No", "NO", "true", "True", "TRUE",
           "false", "False", "FALSE", "on", "On", "ON", "off",  "Off",  "OFF"};
    for (auto w : words)
        if (t == w)
            return true;
    return false;
}

bool matchesInt(std::string_view t)
{
    auto whole = [&](auto alternative) {
        Cursor c {t};
        return alternative(c) && c.done();
    };
    // [-+]?0b[0-1_]+
    if (whole([](Cursor &c) {
            c.takeSign();
            return c.take('0') && c.take('b')
                && c.takeWhile([](char x) { return x == '0' || x == '1' || x == '_'; }) > 0;
        }))
        return true;
    // [-+]?0o?[0-7_]+
    if (whole([](Cursor &c) {
            c.takeSign();
            if (!c.take('0'))
                return false;
            c.take('o');
            return c.takeWhile([](char x) { return (x >= '0' && x <= '7') || x == '_'; }) > 0;
        }))
        return true;
    // [-+]?(?:0|[1-9][0-9_]*)
    if (whole([](Cursor &c) {
            c.takeSign();
            if (c.take('0'))
                return true;
            if (!(c.peek() >= '1' && c.peek() <= '9'))
                return false;
            c.i++;
            c.takeWhile(isDigitOrUnderscore);
            return true;
        }))
        return true;
    // [-+]?0x[0-9a-fA-F_]+
    if (whole([](Cursor &c) {
            c.takeSign();
            return c.take('0') && c.take('x') && c.takeWhile([](char x) {
                return std::isxdigit(static_cast<unsigned char>(x)) || x == '_';
            }) > 0;
        }))
        return true;
    // [-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+
    return whole([](Cursor &c) {
        c.takeSign();
        if (!(c.peek() >= '1' && c.peek() <= '9'))
            return false;
        c.i++;
        c.takeWhile(isDigitOrUnderscore);
        return takeSexagesimalGroups(c);
    });
}

bool matchesFloat(std::string_view t)
{
    auto whole = [&](auto alternative) {
        Cursor c {t};
        return alternative(c) && c.done();
    };
    // [-+]?(?:[0-9][0-9_]*)(?:\.[0-9_]*)?(?:[eE][-+]?[0-9]+)?
    if (whole([](Cursor &c) {
            c.takeSign();
            if (!isDigit(c.peek()))
                return false;
            c.takeWhile(isDigitOrUnderscore);
            if (c.take('.'))
                c.takeWhile(isDigitOrUnderscore);
            if (c.peek() == 'e' || c.peek() == 'E') {
                Cursor probe = c;
                probe.i++;
                probe.takeSign();
                if (probe.takeWhile(isDigit) == 0)
                    return false;
                c = probe;
            }
            return true;
        }))
        return true;
    // \.[0-9_]+(?:[eE][-+][0-9]+)?
    if (whole([](Cursor &c) {
            if (!c.take('.') || c.takeWhile(isDigitOrUnderscore) == 0)
                return false;
            if (c.peek() == 'e' || c.peek() == 'E') {
                Cursor probe = c;
                probe.i++;
                if (!probe.takeSign() || probe.takeWhile(isDigit) == 0)
                    return false;
                c = probe;
            }
            return true;
        }))
        return true;
    // [-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\.[0-9_]*
    if (whole([](Cursor &c) {
            c.takeSign();
            if (!isDigit(c.peek()))
                return false;
            c.takeWhile(isDigitOrUnderscore);
            if (!takeSexagesimalGroups(c) || !c.take('.'))
                return false;
            c.takeWhile(isDigitOrUnderscore);
            return true;
        }))
        return true;
    // [-+]?\.(?:inf|Inf|INF) and \.(?:nan|NaN|NAN)
    std::string_view rest = t;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+'))
        rest.remove_prefix(1);
    if (rest == ".inf" || rest == ".Inf" || rest == ".INF")
        return true;
    return t == ".nan" || t == ".NaN" || t == ".NAN";
}

bool matchesNull(std::string_view t)
{
    return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
}

struct TimestampParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t nanos = 0;
    int offsetSeconds = 0;
};

std::optional<int> takeNumber(Cursor &c, std::size_t minDigits, std::size_t maxDigits)
{
    std::size_t start = c.i;
    while (c.i - start < maxDigits && isDigit(c.peek()))
        c.i++;
    if (c.i - start < minDigits)
        return std::nullopt;
    int value = 0;
    for (std::size_t k = start; k < c.i; ++k)
        value = value * 10 + (c.s[k] - '0');
    return value;
}

std::optional<TimestampParts> parseTimestamp(std::string_view t)
{
    TimestampParts p;
    // [0-9]{4}-[0-9]{2}-[0-9]{2}
    {
        Cursor c {t};
        auto y = takeNumber(c, 4, 4);
        if (y && c.take('-')) {
            auto m = takeNumber(c, 2, 2);
            if (m && c.take('-')) {
                auto d = takeNumber(c, 2, 2);
                if (d && c.done()) {
                    p.year = *y;
                    p.month = *m;
                    p.day = *d;
                    return p;
                }
            }
        }
    }
    Cursor c {t};
    auto y = takeNumber(c, 4, 4);
    if (!y || !c.take('-'))
        return std::nullopt;
    auto m = takeNumber(c, 1, 2);
    if (!m || !c.take('-'))
        return std::nullopt;
    auto d = takeNumber(c, 1, 2);
    if (!d)
        return std::nullopt;
    if (!c.take('T') && !c.take('t')) {
        if (c.takeWhile([](char x) { return x == ' ' || x == '\t'; }) == 0)
            return std::nullopt;
    }
    auto h = takeNumber(c, 1, 2);
    if (!h || !c.take(':'))
        return std::nullopt;
    auto mi = takeNumber(c, 2, 2);
    if (!mi || !c.take(':'))
        return std::nullopt;
    auto s = takeNumber(c, 2, 2);
    if (!s)
        return std::nullopt;
    if (c.take('.')) {
        std::size_t start = c.i;
        c.takeWhile(isDigit);
        std::string_view fraction = t.substr(start, c.i - start);
        std::int64_t nanos = 0;
        for (std::size_t k = 0; k < 9; ++k)
            nanos = nanos * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
        p.nanos = nanos;
    }
    if (!c.done()) {
        c.takeWhile([](char x) { return x == ' ' || x == '\t'; });
        if (c.take('Z')) {
        } else if (c.peek() == '-' || c.peek() == '+') {
            const int sign = c.peek() == '-' ? -1 : 1;
            c.i++;
            auto oh = takeNumber(c, 1, 2);
            if (!oh)
                return std::nullopt;
            int om = 0;
            if (c.take(':')) {
                auto parsed = takeNumber(c, 2, 2);
                if (!parsed)
                    return std::nullopt;
                om = *parsed;
            }
            p.offsetSeconds = sign * (*oh * 3600 + om * 60);
        } else {
            return std::nullopt;
        }
        if (!c.done())
            return std::nullopt;
    }
    p.year = *y;
    p.month = *m;
    p.day = *d;
    p.hour = *h;
    p.minute = *mi;
    p.second = *s;
    return p;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string withoutUnderscores(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '_')
            out += c;
    return out;
}

std::optional<std::int64_t> parseInteger(std::string_view raw)
{
    std::string text = withoutUnderscores(raw);
    if (text == "0")
        return 0;
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Accumulated as unsigned magnitude so the most negative value fits.
    unsigned __int128 total = 0;
    const unsigned __int128 limit = negative
        ? (unsigned __int128)(std::numeric_limits<std::int64_t>::max()) + 1
        : (unsigned __int128)(std::numeric_limits<std::int64_t>::max());
    auto accumulate = [&](std::string_view digits, int base) -> bool {
        if (digits.empty())
            return false;
        std::uint64_t value = 0;
        auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            return false;
        total = value;
        return total <= limit;
    };
    bool ok = false;
    if (body.substr(0, 2) == "0x")
        ok = accumulate(body.substr(2), 16);
    else if (body.substr(0, 2) == "0b")
        ok = accumulate(body.substr(2), 2);
    else if (body.substr(0, 2) == "0o")
        ok = accumulate(body.substr(2), 8);
    else if (!body.empty() && body[0] == '0')
        ok = accumulate(body.substr(1), 8);
    else if (body.find(':') != std::string_view::npos) {
        total = 0;
        ok = true;
        std::size_t start = 0;
        while (ok && start <= body.size()) {
            std::size_t colon = body.find(':', start);
            std::string_view group = body.substr(
                start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
            std::uint64_t value = 0;
            auto result = std::from_chars(group.data(), group.data() + group.size(), value);
            if (group.empty() || result.ec != std::errc()
                || result.ptr != group.data() + group.size())
                ok = false;
            total = total * 60 + value;
            if (total > limit)
                ok = false;
            if (colon == std::string_view::npos)
                break;
            start = colon + 1;
        }
    } else {
        ok = accumulate(body, 10);
    }
    if (!ok)
        return std::nullopt;
    if (negative)
        return total == limit ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(total);
    return static_cast<std::int64_t>(total);
}

std::optional<double> parseFloat(std::string_view raw)
{
    std::string lower(raw);
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".inf" || lower == "+.inf")
        return std::numeric_limits<double>::infinity();
    if (lower == "-.inf")
        return -std::numeric_limits<double>::infinity();
    if (lower == ".nan")
        return std::numeric_limits<double>::quiet_NaN();
    std::string text = withoutUnderscores(raw);
    if (text.find(':') != std::string::npos) {
        double sign = 1;
        std::string_view body = text;
        if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
            sign = body[0] == '-' ? -1 : 1;
            body.remove_prefix(1);
        }
        double total = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t colon = body.find(':', start);
            std::string group(body.substr(
                start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
            char *end = nullptr;
            const double value = std::strtod(group.c_str(), &end);
            if (group.empty() || end != group.c_str() + group.size())
                return std::nullopt;
            total = total * 60 + value;
            if (colon == std::string_view::npos)
                break;
            start = colon + 1;
        }
        return sign * total;
    }
    double value = 0;
    // from_chars takes neither a leading "+" nor a bare leading ".".
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    std::string normalized(body);
    if (!normalized.empty() && normalized[0] == '.')
        normalized = "0" + normalized;
    if (!normalized.empty() && normalized.back() == '.')
        normalized += '0';
    auto result = std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::strtod(normalized.c_str(), nullptr);
    } else if (result.ec != std::errc() || result.ptr != normalized.data() + normalized.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::string> decodeBase64(std::string_view text)
{
    auto valueOf = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string symbols;
    std::size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (valueOf(c) >= 0) {
            if (padding)
                return std::nullopt; // data after padding
            symbols += c;
        }
    }
    if (symbols.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : symbols) {
        buffer = (buffer << 6) | std::uint32_t(valueOf(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace

Tag resolvePlain(std::string_view text)
{
    if (matchesBool(text))
        return Tag::boolean;
    if (matchesInt(text))
        return Tag::integer;
    if (matchesFloat(text))
        return Tag::floating;
    if (text == "<<")
        return Tag::merge;
    if (matchesNull(text))
        return Tag::null;
    if (parseTimestamp(text))
        return Tag::timestamp;
    if (text == "=")
        return Tag::value;
    return Tag::str;
}

Tag fromTagName(std::string_view name)
{
    constexpr std::string_view prefix = "tag:yaml.org,2002:";
    if (name == "!")
        return Tag::str;
    if (name.substr(0, prefix.size()) != prefix)
        return Tag::other;
    const auto local = name.substr(prefix.size());
    if (local == "str")
        return Tag::str;
    if (local == "bool")
        return Tag::boolean;
    if (local == "int")
        return Tag::integer;
    if (local == "float")
        return Tag::floating;
    if (local == "null")
        return Tag::null;
    if (local == "timestamp")
        return Tag::timestamp;
    if (local == "binary")
        return Tag::binary;
    if (local == "merge")
        return Tag::merge;
    if (local == "value")
        return Tag::value;
    return Tag::other;
}

std::optional<DataValue> construct(Tag tag, std::string_view text, bool plain)
{
    switch (tag) {
    case Tag::str:
        return DataValue(text);
    case Tag::boolean: {
        std::string lower(text);
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true" || lower == "yes" || lower == "on")
            return DataValue(true);
        if (lower == "false" || lower == "no" || lower == "off")
            return DataValue(false);
        return std::nullopt;
    }
    case Tag::integer:
        if (!plain)
            return std::nullopt;
        if (auto value = parseInteger(text))
            return DataValue(*value);
        return std::nullopt;
    case Tag::floating:
        if (!plain)
            return std::nullopt;
        if (auto value = parseFloat(text))
            return DataValue(*value);
        return std::nullopt;
    case Tag::null:
        if (plain && matchesNull(text))
            return DataValue(DataNull {});
        return std::nullopt;
    case Tag::timestamp: {
        auto parts = parseTimestamp(text);
        if (!parts || parts->month < 1 || parts->month > 12 || parts->day < 1 || parts->day > 31)
            return std::nullopt;
        std::int64_t seconds
            = daysFromCivil(parts->year, unsigned(parts->month), unsigned(parts->day)) * 86400
            + parts->hour * 3600 + parts->minute * 60 + parts->second - parts->offsetSeconds;
        return DataValue(DataDate {seconds, std::int32_t(parts->nanos)});
    }
    case Tag::binary:
        if (auto bytes = decodeBase64(text))
            return DataValue(DataBinary {std::move(*bytes)});
        return std::nullopt;
    case Tag::merge:
    case Tag::value:
    case Tag::other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace YAMLScalarResolver
