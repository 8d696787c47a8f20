#include "Modules/Data/TimeZones/TimeInputParser.h"

#include "Platform/TimeZoneRules.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <charconv>
#include <cmath>

namespace {

// The instants ICU's calendar can hold.
constexpr double kMinimumMilliseconds = -184303902528000000.0;
constexpr double kMaximumMilliseconds = 183882168921600000.0;

icu::UnicodeString toICU(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromICU(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale locale(const QString &name)
{
    return icu::Locale(name.toUtf8().constData());
}

void prepare(icu::DateFormat *format, const QString &zoneID)
{
    format->setLenient(false);
    format->adoptTimeZone(TimeZoneRules::createOr(zoneID, QStringLiteral("UTC")).release());
}

std::unique_ptr<icu::DateFormat> pattern(const char16_t *text, const icu::Locale &where,
                                         const QString &zoneID)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(text), where, status);
    if (U_FAILURE(status))
        return nullptr;
    prepare(format.get(), zoneID);
    return format;
}

bool isDigit(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
}

// Checks the whole text against the number grammar: digits with an optional point and
// fraction, and an exponent (decimal "e" or hexadecimal "p").
bool fitsNumberGrammar(QStringView text, bool hex)
{
    qsizetype i = 0;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i], hex)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i], hex)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size()) {
        const char16_t marker = text[i].toLower().unicode();
        if (marker != (hex ? u'p' : u'e'))
            return false;
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < text.size() && isDigit(text[i], false)) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

const QStringList &TimeInputParser::fixedPatterns()
{
    static const QStringList patterns{
        QStringLiteral("yyyy-MM-dd HH:mm:ss Z"),   QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZ"),  QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd h:mm a"),       QStringLiteral("yyyy-MM-dd hh:mm a"),
        QStringLiteral("yyyy-MM-dd h:mm:ss a"),    QStringLiteral("yyyy-MM-dd hh:mm:ss a"),
        QStringLiteral("MM/dd/yyyy HH:mm:ss"),     QStringLiteral("MM/dd/yyyy HH:mm"),
        QStringLiteral("MM/dd/yyyy"),              QStringLiteral("MM/dd/yyyy h:mm a"),
        QStringLiteral("MM/dd/yyyy hh:mm a"),      QStringLiteral("MM/dd/yyyy h:mm:ss a"),
        QStringLiteral("MM/dd/yyyy hh:mm:ss a"),   QStringLiteral("dd.MM.yyyy HH:mm:ss"),
        QStringLiteral("dd.MM.yyyy HH:mm"),        QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("dd.MM.yyyy h:mm a"),       QStringLiteral("dd.MM.yyyy hh:mm a"),
        QStringLiteral("dd.MM.yyyy h:mm:ss a"),    QStringLiteral("dd.MM.yyyy hh:mm:ss a"),
        QStringLiteral("dd/MM/yyyy HH:mm:ss"),     QStringLiteral("dd/MM/yyyy HH:mm"),
        QStringLiteral("dd/MM/yyyy"),              QStringLiteral("dd/MM/yyyy h:mm a"),
        QStringLiteral("dd/MM/yyyy hh:mm a"),      QStringLiteral("dd/MM/yyyy h:mm:ss a"),
        QStringLiteral("dd/MM/yyyy hh:mm:ss a"),   QStringLiteral("MMM d, yyyy h:mm:ss a"),
        QStringLiteral("MMM d, yyyy h:mm a"),      QStringLiteral("MMM d, yyyy"),
    };
    return patterns;
}

TimeInputParser::TimeInputParser(QString localeName, QString zoneID)
    : m_localeName(std::move(localeName)), m_zoneID(std::move(zoneID))
{
    const icu::Locale posix("en_US_POSIX");
    for (const QString &text : fixedPatterns()) {
        if (auto format = pattern(reinterpret_cast<const char16_t *>(text.utf16()), posix, m_zoneID))
            m_readers.push_back(std::move(format));
    }
    const icu::Locale here = locale(m_localeName);
    const icu::DateFormat::EStyle styles[] = {icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                              icu::DateFormat::kLong};
    for (auto dateStyle : styles) {
        for (auto timeStyle : styles) {
            if (auto *format = icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, here)) {
                prepare(format, m_zoneID);
                m_readers.emplace_back(format);
            }
        }
    }
    for (auto dateStyle : styles) {
        if (auto *format = icu::DateFormat::createDateInstance(dateStyle, here)) {
            prepare(format, m_zoneID);
            m_readers.emplace_back(format);
        }
    }
    // The internet date-time form: a full date, T, the time and Z or a numeric offset.
    if (auto format = pattern(u"yyyy-MM-dd'T'HH:mm:ssXXX", posix, m_zoneID))
        m_readers.push_back(std::move(format));
    m_medium.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                           icu::DateFormat::kMedium, here));
    if (m_medium)
        m_medium->adoptTimeZone(TimeZoneRules::createOr(m_zoneID, QStringLiteral("UTC")).release());
}

TimeInputParser::~TimeInputParser() = default;

std::optional<double> TimeInputParser::parseTimestamp(QStringView text, bool *isNumber)
{
    if (isNumber)
        *isNumber = false;
    QStringView rest = text;
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    const bool hex = rest.size() > 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X');
    if (hex)
        rest = rest.mid(2);
    const bool word = !hex
                      && (rest.compare(u"inf", Qt::CaseInsensitive) == 0
                          || rest.compare(u"infinity", Qt::CaseInsensitive) == 0
                          || rest.compare(u"nan", Qt::CaseInsensitive) == 0);
    if (!word && !fitsNumberGrammar(rest, hex))
        return std::nullopt;
    if (isNumber)
        *isNumber = true;
    // A number that is not finite or names no instant the calendar holds is refused.
    if (word)
        return std::nullopt;
    const QByteArray ascii = rest.toLatin1();
    double seconds = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(),
                                              seconds, hex ? std::chars_format::hex
                                                           : std::chars_format::general);
    if (error != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(seconds))
        return std::nullopt;
    const double milliseconds = (negative ? -seconds : seconds) * 1000.0;
    if (!(milliseconds >= kMinimumMilliseconds && milliseconds <= kMaximumMilliseconds))
        return std::nullopt;
    return milliseconds;
}

std::optional<double> TimeInputParser::parse(const QString &text) const
{
    QString candidate = text.trimmed();
    candidate.replace(QStringLiteral(" at "), QStringLiteral(" "));
    bool isNumber = false;
    if (const auto timestamp = parseTimestamp(candidate, &isNumber))
        return timestamp;
    if (isNumber)
        return std::nullopt;
    if (candidate.isEmpty())
        return std::nullopt;
    const icu::UnicodeString input = toICU(candidate);
    for (const auto &reader : m_readers) {
        icu::ParsePosition position(0);
        const UDate date = reader->parse(input, position);
        if (position.getErrorIndex() == -1 && position.getIndex() == input.length())
            return date;
    }
    return std::nullopt;
}

QString TimeInputParser::convert(double milliseconds, const QString &zoneID,
                                 TimeFormatPreference preference) const
{
    const QString key = TimeFormatPreferences::rawValue(preference) + QLatin1Char('|') + zoneID;
    auto found = m_writers.find(key);
    if (found == m_writers.end()) {
        std::shared_ptr<icu::DateFormat> format;
        const icu::Locale here = locale(m_localeName);
        if (preference == TimeFormatPreference::system)
            format.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                                 icu::DateFormat::kMedium, here));
        else
            format = pattern(preference == TimeFormatPreference::twelveHour
                                 ? u"MMM d, yyyy h:mm:ss a"
                                 : u"MMM d, yyyy HH:mm:ss",
                             here, m_zoneID);
        if (format)
            format->adoptTimeZone(TimeZoneRules::createOr(zoneID, m_zoneID).release());
        found = m_writers.insert(key, format);
    }
    if (!*found)
        return {};
    icu::UnicodeString text;
    (*found)->format(milliseconds, text);
    return fromICU(text);
}

QString TimeInputParser::mediumDateTime(double milliseconds) const
{
    if (!m_medium)
        return {};
    icu::UnicodeString text;
    m_medium->format(milliseconds, text);
    return fromICU(text);
}

TimeFormatPreference TimeInputParser::preferredClock(const QString &localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale(localeName), status));
    QString best;
    if (U_SUCCESS(status) && generator)
        best = fromICU(generator->getBestPattern(icu::UnicodeString(u"j"), status));
    if (U_FAILURE(status))
        best.clear();
    // Only pattern letters count, not quoted literal text.
    bool quoted = false;
    for (QChar c : best) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'a')
            return TimeFormatPreference::twelveHour;
    }
    return TimeFormatPreference::twentyFourHour;
}
