#include "Modules/Network/IPLookup/MaxMindDatabase.h"

#include <maxminddb.h>

#include <QByteArray>
#include <QVariantList>

#include <sys/stat.h>

#include <list>
#include <memory>
#include <mutex>

namespace {

// Nesting beyond this is not a geolocation record.
constexpr int kMaxDepth = 64;

struct Walk
{
    MMDB_entry_data_list_s *cursor = nullptr;
    bool failed = false;
};

QVariant value(Walk &walk, int depth);

QVariant mapValue(Walk &walk, quint32 size, int depth)
{
    QVariantMap map;
    for (quint32 i = 0; i < size && !walk.failed; ++i) {
        if (!walk.cursor || walk.cursor->entry_data.type != MMDB_DATA_TYPE_UTF8_STRING) {
            walk.failed = true;
            break;
        }
        const QString key = QString::fromUtf8(walk.cursor->entry_data.utf8_string,
                                              qsizetype(walk.cursor->entry_data.data_size));
        walk.cursor = walk.cursor->next;
        map.insert(key, value(walk, depth + 1));
    }
    return map;
}

QVariant value(Walk &walk, int depth)
{
    if (!walk.cursor || depth > kMaxDepth) {
        walk.failed = true;
        return {};
    }
    const MMDB_entry_data_s data = walk.cursor->entry_data;
    walk.cursor = walk.cursor->next;
    switch (data.type) {
    case MMDB_DATA_TYPE_MAP: return mapValue(walk, data.data_size, depth);
    case MMDB_DATA_TYPE_ARRAY: {
        QVariantList list;
        for (quint32 i = 0; i < data.data_size && !walk.failed; ++i)
            list.append(value(walk, depth + 1));
        return list;
    }
    case MMDB_DATA_TYPE_UTF8_STRING: return QString::fromUtf8(data.utf8_string, qsizetype(data.data_size));
    case MMDB_DATA_TYPE_DOUBLE: return data.double_value;
    case MMDB_DATA_TYPE_FLOAT: return data.float_value;
    case MMDB_DATA_TYPE_BYTES:
        return QByteArray(reinterpret_cast<const char *>(data.bytes), qsizetype(data.data_size));
    case MMDB_DATA_TYPE_UINT16: return QVariant::fromValue<quint16>(data.uint16);
    case MMDB_DATA_TYPE_UINT32: return QVariant::fromValue<quint32>(data.uint32);
    case MMDB_DATA_TYPE_INT32: return QVariant::fromValue<qint32>(data.int32);
    case MMDB_DATA_TYPE_UINT64: return QVariant::fromValue<quint64>(data.uint64);
    case MMDB_DATA_TYPE_UINT128: {
        QByteArray bytes(reinterpret_cast<const char *>(data.uint128), 16);
        return bytes;
    }
    case MMDB_DATA_TYPE_BOOLEAN: return data.boolean;
    default: break;
    }
    walk.failed = true;
    return {};
}

// The English name under KEY: {"names": {"en": text, ...}} with every name a text.
std::optional<QString> englishName(const QVariant &entry)
{
    if (entry.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant names = entry.toMap().value(QStringLiteral("names"));
    if (names.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = names.toMap();
    for (const QVariant &name : map) {
        if (name.metaType().id() != QMetaType::QString)
            return std::nullopt;
    }
    const auto it = map.constFind(QStringLiteral("en"));
    if (it == map.constEnd())
        return std::nullopt;
    return it->toString();
}

std::optional<double> floatingPoint(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return value.toDouble();
    return std::nullopt;
}

// An opened file, kept while the file on disk is the same one (device, inode, size, change time),
// so a lookup pays one stat instead of an open; a replaced, moved or deleted file is opened again
// or fails to open as before. libmaxminddb allows lookups on one handle from several threads.
struct OpenDatabase
{
    QByteArray path;
    struct stat identity {};
    MMDB_s database {};
    ~OpenDatabase() { MMDB_close(&database); }
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

constexpr size_t kKeptDatabases = 4;

// The opened database at PATH, or the libmaxminddb status of the failed open.
std::variant<std::shared_ptr<OpenDatabase>, int> openDatabase(const QByteArray &path)
{
    static std::mutex mutex;
    static std::list<std::shared_ptr<OpenDatabase>> kept;
    struct stat identity {};
    if (::stat(path.constData(), &identity) != 0)
        return int(MMDB_FILE_OPEN_ERROR);
    {
        std::lock_guard lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if ((*it)->path == path) {
                if (sameFile((*it)->identity, identity))
                    return *it;
                kept.erase(it);
                break;
            }
        }
    }
    auto opened = std::make_shared<OpenDatabase>();
    opened->path = path;
    opened->identity = identity;
    const int status = MMDB_open(path.constData(), MMDB_MODE_MMAP, &opened->database);
    if (status != MMDB_SUCCESS) {
        // Nothing to close: the handle was never opened.
        opened->database = MMDB_s {};
        return status;
    }
    std::lock_guard lock(mutex);
    kept.push_front(opened);
    if (kept.size() > kKeptDatabases)
        kept.pop_back();
    return opened;
}

} // namespace

namespace MaxMindDatabase {

QString statusText(int code)
{
    static const char *const texts[] = {"Success",
                                        "File open error",
                                        "Corrupt search tree",
                                        "Invalid metadata",
                                        "I/O error",
                                        "Out of memory",
                                        "Unknown database format",
                                        "Invalid data",
                                        "Invalid lookup path",
                                        "Lookup path does not match data",
                                        "Invalid node number",
                                        "IPv6 lookup in IPv4 database"};
    if (code >= 0 && code < int(std::size(texts)))
        return QString::fromLatin1(texts[code]);
    return QStringLiteral("Unknown error");
}

LookupOutcome lookup(const QString &path, const QString &address)
{
    const auto opened = openDatabase(path.toLocal8Bit());
    if (const int *status = std::get_if<int>(&opened))
        return QStringLiteral("Failed to open database: ") + QString::number(*status) + QStringLiteral(" - ")
               + statusText(*status);
    const std::shared_ptr<OpenDatabase> &handle = std::get<std::shared_ptr<OpenDatabase>>(opened);
    int gaiError = 0;
    int mmdbError = 0;
    const QByteArray text = address.toUtf8();
    const MMDB_lookup_result_s result
        = MMDB_lookup_string(&handle->database, text.constData(), &gaiError, &mmdbError);
    LookupOutcome outcome = QVariantMap();
    if (gaiError != 0) {
        outcome = QStringLiteral("Failed to lookup: mmdb error ") + QString::number(mmdbError) + QStringLiteral(" (")
                  + statusText(mmdbError) + QStringLiteral("), network error ") + QString::number(gaiError);
    } else if (mmdbError != MMDB_SUCCESS) {
        outcome = QStringLiteral("Failed to lookup: error ") + QString::number(mmdbError) + QStringLiteral(" - ")
                  + statusText(mmdbError);
    } else if (result.found_entry) {
        MMDB_entry_s entry = result.entry;
        MMDB_entry_data_list_s *list = nullptr;
        const int status = MMDB_get_entry_data_list(&entry, &list);
        if (status != MMDB_SUCCESS) {
            outcome = QStringLiteral("Failed to parse data: Failed to get entry data list, status: ")
                      + QString::number(status);
        } else if (!list || list->entry_data.type != MMDB_DATA_TYPE_MAP) {
            outcome = QStringLiteral("Failed to parse data: Top level data is not a MAP");
        } else {
            Walk walk {list, false};
            const QVariant record = value(walk, 0);
            if (walk.failed)
                outcome = QStringLiteral("Failed to parse data: Failed to get entry data list, status: ")
                          + QString::number(MMDB_INVALID_DATA_ERROR);
            else
                outcome = record.toMap();
        }
        MMDB_free_entry_data_list(list);
    }
    return outcome;
}

} // namespace MaxMindDatabase

QString IPLocationRows::decimalText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

IPLocationRows IPLocationRows::fromRecord(const QVariantMap &record)
{
    IPLocationRows rows;
    const QVariant country = record.value(QStringLiteral("country"));
    QString countryCode;
    if (country.metaType().id() == QMetaType::QVariantMap) {
        const QVariant code = country.toMap().value(QStringLiteral("iso_code"));
        if (code.metaType().id() == QMetaType::QString)
            countryCode = code.toString();
    }
    const bool us = countryCode == QLatin1String("US");
    const auto add = [&rows](const QString &label, const std::optional<QString> &value) {
        if (value)
            rows.rows.append({label, *value});
    };
    add(QStringLiteral("Continent"), englishName(record.value(QStringLiteral("continent"))));
    add(QStringLiteral("Country"), englishName(country));
    const QVariant subdivisions = record.value(QStringLiteral("subdivisions"));
    if (subdivisions.metaType().id() == QMetaType::QVariantList && !subdivisions.toList().isEmpty())
        add(us ? QStringLiteral("State") : QStringLiteral("Subdivision"), englishName(subdivisions.toList().first()));
    add(QStringLiteral("City"), englishName(record.value(QStringLiteral("city"))));
    const QVariant postal = record.value(QStringLiteral("postal"));
    if (postal.metaType().id() == QMetaType::QVariantMap) {
        const QVariant code = postal.toMap().value(QStringLiteral("code"));
        if (code.metaType().id() == QMetaType::QString)
            rows.rows.append({us ? QStringLiteral("ZIP Code") : QStringLiteral("Postal"), code.toString()});
    }
    const QVariant location = record.value(QStringLiteral("location"));
    if (location.metaType().id() == QMetaType::QVariantMap) {
        const auto latitude = floatingPoint(location.toMap().value(QStringLiteral("latitude")));
        const auto longitude = floatingPoint(location.toMap().value(QStringLiteral("longitude")));
        if (latitude && longitude) {
            rows.rows.append({QStringLiteral("Latitude"), decimalText(*latitude)});
            rows.rows.append({QStringLiteral("Longitude"), decimalText(*longitude)});
            rows.coordinate = std::make_pair(*latitude, *longitude);
        }
    }
    return rows;
}
