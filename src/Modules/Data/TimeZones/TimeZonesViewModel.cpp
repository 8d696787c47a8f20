#include "Modules/Data/TimeZones/TimeZonesViewModel.h"

#include "Extensions/NotificationNames.h"
#include "Modules/Data/TimeZones/CityDatabase.h"
#include "Modules/Data/TimeZones/TimeInputParser.h"
#include "Platform/NotificationCenter.h"
#include "Platform/TimeContext.h"
#include "Platform/TimeZoneRules.h"
#include "Platform/UserDefaults.h"

namespace {

CityTimezone utcEntry()
{
    return CityTimezone::make(QStringLiteral("UTC"), QStringLiteral("Coordinated Universal Time"),
                              QString(), QStringLiteral("UTC"));
}

} // namespace

TimeInspectorViewModel::TimeInspectorViewModel(QString windowID, const TimeContext &context,
                                               QObject *parent)
    : QObject(parent),
      m_windowID(std::move(windowID)),
      m_context(context),
      m_date(context.now()),
      m_databasePath(CityDatabase::resourcePath())
{
    NotificationCenter::defaultCenter().addObserver(
        Notifications::setTimeInspectorInput, this,
        [this](const NotificationCenter::Notification &note) {
            if (note.object.typeId() == QMetaType::QString)
                setSmartInput(note.object.toString());
        });
    // The city list and a window's own keys may change in another window.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &changed) {
        if (changed == citiesKey)
            Q_EMIT citiesChanged();
        else if (changed == key(".formatPreference"))
            Q_EMIT formatChanged();
    });
}

TimeInspectorViewModel::~TimeInspectorViewModel() = default;

QString TimeInspectorViewModel::key(const char *suffix) const
{
    return QStringLiteral("timeInspector.") + m_windowID + QLatin1String(suffix);
}

const TimeInputParser &TimeInspectorViewModel::parser() const
{
    // Built once, again only when the locale or the machine's zone changes.
    const QString locale = m_context.localeName();
    const QString zone = m_context.zoneID();
    if (!m_parser || m_parser->localeName() != locale || m_parser->zoneID() != zone)
        m_parser = std::make_unique<TimeInputParser>(locale, zone);
    return *m_parser;
}

void TimeInspectorViewModel::screenDidAppear()
{
    seedDefaultTimezonesIfNeeded();
    const QString input = smartInput();
    if (!input.isEmpty())
        parseInput(input);
}

QString TimeInspectorViewModel::smartInput() const
{
    return UserDefaults::standard().string(key(".input")).value_or(QString());
}

void TimeInspectorViewModel::setSmartInput(const QString &text)
{
    const bool changed = text != smartInput();
    UserDefaults::standard().setString(key(".input"), text);
    if (changed)
        Q_EMIT inputChanged();
    parseInput(text);
}

void TimeInspectorViewModel::setToNow()
{
    m_showInputError = false;
    setSmartInput(parser().mediumDateTime(m_context.now()));
}

void TimeInspectorViewModel::parseInput(const QString &text)
{
    m_showInputError = false;
    if (!text.isEmpty()) {
        if (const auto parsed = parser().parse(text))
            m_date = *parsed;
        else
            m_showInputError = true;
    }
    Q_EMIT dateChanged();
}

TimeFormatPreference TimeInspectorViewModel::formatPreference() const
{
    const auto stored = UserDefaults::standard().string(key(".formatPreference"));
    return stored ? TimeFormatPreferences::fromRawValue(*stored).value_or(TimeFormatPreference::system)
                  : TimeFormatPreference::system;
}

void TimeInspectorViewModel::setFormatPreference(TimeFormatPreference preference)
{
    if (preference == formatPreference() && UserDefaults::standard().contains(key(".formatPreference")))
        return;
    UserDefaults::standard().setString(key(".formatPreference"),
                                       TimeFormatPreferences::rawValue(preference));
    Q_EMIT formatChanged();
}

void TimeInspectorViewModel::resolveSystemFormat()
{
    if (formatPreference() != TimeFormatPreference::system)
        return;
    setFormatPreference(TimeInputParser::preferredClock(m_context.localeName()));
}

QString TimeInspectorViewModel::convertDate(double milliseconds, const QString &zoneID) const
{
    return parser().convert(milliseconds, zoneID, formatPreference());
}

QList<CityTimezone> TimeInspectorViewModel::cityTimezones() const
{
    const QByteArray data = UserDefaults::standard().data(citiesKey).value_or(QByteArray());
    return CityTimezone::decodeList(data).value_or(QList<CityTimezone>());
}

void TimeInspectorViewModel::saveCityTimezones(const QList<CityTimezone> &list)
{
    UserDefaults::standard().set(citiesKey, CityTimezone::encodeList(list));
}

void TimeInspectorViewModel::seedDefaultTimezonesIfNeeded()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.boolValue(didSeedKey))
        return;
    if (cityTimezones().isEmpty()) {
        saveCityTimezones({
            CityTimezone::make(QStringLiteral("New York"), QStringLiteral("United States"),
                               QStringLiteral("New York"), QStringLiteral("America/New_York")),
            CityTimezone::make(QStringLiteral("London"), QStringLiteral("United Kingdom"),
                               QStringLiteral("England"), QStringLiteral("Europe/London")),
            CityTimezone::make(QStringLiteral("Singapore"), QStringLiteral("Singapore"), QString(),
                               QStringLiteral("Asia/Singapore")),
            CityTimezone::make(QStringLiteral("Sydney"), QStringLiteral("Australia"),
                               QStringLiteral("New South Wales"), QStringLiteral("Australia/Sydney")),
        });
    }
    defaults.setBool(didSeedKey, true);
}

void TimeInspectorViewModel::addTimezone(const CityTimezone &entry)
{
    QList<CityTimezone> list = cityTimezones();
    const bool listed = std::any_of(list.cbegin(), list.cend(), [&entry](const CityTimezone &city) {
        return city.timezone == entry.timezone;
    });
    if (!listed) {
        list.append(entry);
        saveCityTimezones(list);
    }
    m_searchInput.clear();
    m_searchResults.clear();
    Q_EMIT searchChanged();
}

void TimeInspectorViewModel::removeTimezone(const CityTimezone &entry)
{
    QList<CityTimezone> list = cityTimezones();
    list.removeIf([&entry](const CityTimezone &city) { return city.id == entry.id; });
    saveCityTimezones(list);
}

QList<TimeInspectorViewModel::Row> TimeInspectorViewModel::rows() const
{
    QList<CityTimezone> entries{CityTimezone::make(localCity, QString(), QString(), m_context.zoneID())};
    entries.append(cityTimezones());
    QList<Row> rows;
    for (const CityTimezone &entry : entries) {
        Row row;
        row.entry = entry;
        row.isLocal = entry.city == localCity;
        row.title = entry.title();
        row.zoneID = TimeZoneRules::isKnown(entry.timezone) ? entry.timezone : m_context.zoneID();
        row.abbreviation = TimeZoneRules::abbreviation(row.zoneID, m_date);
        if (row.abbreviation.isEmpty())
            row.abbreviation = row.zoneID;
        row.timeText = convertDate(m_date, entry.timezone);
        rows.append(row);
    }
    return rows;
}

void TimeInspectorViewModel::setSearchInput(const QString &text)
{
    if (text == m_searchInput)
        return;
    m_searchInput = text;
    if (!text.isEmpty() && !m_pickerPresented) {
        m_pickerPresented = true;
        Q_EMIT pickerChanged();
    }
    searchTimezones(text);
}

void TimeInspectorViewModel::searchTimezones(const QString &query)
{
    m_searchResults.clear();
    if (!query.isEmpty()) {
        const QString lower = query.toLower();
        if (lower.startsWith(QLatin1String("utc")) || lower.startsWith(QLatin1String("coordinated"))
            || lower.contains(QLatin1String("universal")))
            m_searchResults.append(utcEntry());
        m_searchResults.append(CityDatabase::search(query, m_databasePath));
    }
    Q_EMIT searchChanged();
}

CityTimezone TimeInspectorViewModel::currentSessionTimezoneSuggestion() const
{
    const QString id = m_context.zoneID();
    const QStringList parts = id.split(u'/', Qt::SkipEmptyParts);
    QString city = parts.isEmpty() ? id : parts.last();
    city.replace(u'_', u' ');
    QString region = parts.size() > 1 ? parts[parts.size() - 2] : QString();
    region.replace(u'_', u' ');
    return CityTimezone::make(city, QStringLiteral("Current Time Zone"), region, id);
}

QList<CityTimezone> TimeInspectorViewModel::suggestedTimezones() const
{
    const auto entry = [](const char *city, const char *country, const char *region, const char *zone) {
        return CityTimezone::make(QString::fromUtf8(city), QString::fromUtf8(country),
                                  QString::fromUtf8(region), QString::fromUtf8(zone));
    };
    return {
        currentSessionTimezoneSuggestion(),
        utcEntry(),
        entry("New York", "United States", "New York", "America/New_York"),
        entry("London", "United Kingdom", "England", "Europe/London"),
        entry("Paris", "France", "Ile-de-France", "Europe/Paris"),
        entry("Los Angeles", "United States", "California", "America/Los_Angeles"),
        entry("Sao Paulo", "Brazil", "Sao Paulo", "America/Sao_Paulo"),
        entry("Dubai", "United Arab Emirates", "Dubai", "Asia/Dubai"),
        entry("Singapore", "Singapore", "", "Asia/Singapore"),
        entry("Tokyo", "Japan", "Tokyo", "Asia/Tokyo"),
        entry("Sydney", "Australia", "New South Wales", "Australia/Sydney"),
        entry("Hong Kong", "Hong Kong", "", "Asia/Hong_Kong"),
    };
}

QList<CityTimezone> TimeInspectorViewModel::timezonePickerResults() const
{
    return m_searchInput.isEmpty() ? suggestedTimezones() : m_searchResults;
}

void TimeInspectorViewModel::openTimezonePicker()
{
    if (m_pickerPresented)
        return;
    m_pickerPresented = true;
    Q_EMIT pickerChanged();
}

void TimeInspectorViewModel::closeTimezonePicker()
{
    const bool wasPresented = m_pickerPresented;
    m_pickerPresented = false;
    m_searchInput.clear();
    m_searchResults.clear();
    Q_EMIT searchChanged();
    if (wasPresented)
        Q_EMIT pickerChanged();
}

void TimeInspectorViewModel::chooseTimezone(const CityTimezone &entry)
{
    addTimezone(entry);
    closeTimezonePicker();
}

void TimeInspectorViewModel::setDraggingID(std::optional<QUuid> id)
{
    if (id == m_draggingID)
        return;
    m_draggingID = id;
    Q_EMIT draggingChanged();
}

std::optional<QString> TimeInspectorViewModel::startDrag(const CityTimezone &entry, bool isLocal)
{
    if (isLocal)
        return std::nullopt;
    setDraggingID(entry.id);
    return entry.id.toString(QUuid::WithoutBraces).toUpper();
}

void TimeInspectorViewModel::dragEnded()
{
    setDraggingID(std::nullopt);
}

TimezoneDropDelegate TimeInspectorViewModel::dropDelegate(const CityTimezone &entry, bool isLocal)
{
    TimezoneDropDelegate delegate;
    delegate.targetTimezone = entry;
    delegate.isTargetFixed = isLocal;
    delegate.readList = [this] { return cityTimezones(); };
    delegate.writeList = [this](const QList<CityTimezone> &list) { saveCityTimezones(list); };
    delegate.draggingID = [this] { return m_draggingID; };
    delegate.setDraggingID = [this](std::optional<QUuid> id) { setDraggingID(id); };
    return delegate;
}
