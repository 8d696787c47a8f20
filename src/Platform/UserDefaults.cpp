#include "Platform/UserDefaults.h"

#include "Platform/AtomicFile.h"
#include "Platform/StorageLocations.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The file: one JSON object from key to value. Strings, Booleans and arrays are plain JSON;
// the types JSON cannot tell apart carry a one-member tag object.
constexpr auto kInteger = "$int";
constexpr auto kDouble = "$double";
constexpr auto kData = "$data";
constexpr auto kDate = "$date";
constexpr auto kDictionary = "$dict";
// A value kept in a side file beside the main file: {"$file": "defaults.<sha1 of key>.json"}.
constexpr auto kSideFile = "$file";
constexpr int kMaxDepth = 64;
constexpr int kWriteDelayMs = 200;
// Beyond these the file is not read whole at start-up: big values live in side files.
constexpr qint64 kMaximumFileSize = qint64(64) << 20;
constexpr qint64 kMaximumSideFileSize = qint64(512) << 20;

// 2^63 as a double: the first value a qint64 cannot hold.
constexpr double kInt64Limit = 9223372036854775808.0;

std::optional<qint64> integralDouble(double d)
{
    if (!std::isfinite(d) || d != std::floor(d) || d >= kInt64Limit || d < -kInt64Limit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// A double cut to an integer the way the platform does, when a qint64 can hold it.
std::optional<qint64> truncatedDouble(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    return integralDouble(std::trunc(d));
}

QJsonValue encodeValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        // As text above 2^53, where a JSON number would lose digits.
        if (std::llabs(value.toLongLong()) > (1LL << 53))
            return QJsonObject{{kInteger, QString::number(value.toLongLong())}};
        return QJsonObject{{kInteger, value.toLongLong()}};
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QJsonObject{{kDouble, std::isnan(d) ? QStringLiteral("nan")
                                                       : (d > 0 ? QStringLiteral("inf")
                                                                : QStringLiteral("-inf"))}};
        return QJsonObject{{kDouble, d}};
    }
    case QMetaType::QByteArray:
        return QJsonObject{{kData, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{
            {kDate, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(encodeValue(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), encodeValue(it.value()));
        return QJsonObject{{kDictionary, object}};
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

std::optional<QVariant> decodeValue(const QJsonValue &json, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (json.type()) {
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Double:
        // Not written by us; read a bare number as the type its text suggests.
        if (const double d = json.toDouble(); d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QVariant(static_cast<qint64>(d));
        return QVariant(json.toDouble());
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &element : json.toArray()) {
            auto decoded = decodeValue(element, depth + 1);
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        return QVariant(list);
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        if (object.size() != 1)
            return std::nullopt;
        const QString tag = object.begin().key();
        const QJsonValue inner = object.begin().value();
        if (tag == QLatin1String(kInteger)) {
            if (inner.isDouble()) {
                // Out of range or fractional numbers are refused, not cast.
                const auto n = integralDouble(inner.toDouble());
                return n ? std::optional<QVariant>(QVariant(*n)) : std::nullopt;
            }
            bool ok = false;
            const qint64 n = inner.toString().toLongLong(&ok);
            return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
        }
        if (tag == QLatin1String(kDouble)) {
            if (inner.isDouble())
                return QVariant(inner.toDouble());
            const QString text = inner.toString();
            if (text == QLatin1String("nan"))
                return QVariant(std::nan(""));
            if (text == QLatin1String("inf"))
                return QVariant(HUGE_VAL);
            if (text == QLatin1String("-inf"))
                return QVariant(-HUGE_VAL);
            return std::nullopt;
        }
        if (tag == QLatin1String(kData)) {
            if (!inner.isString())
                return std::nullopt;
            auto result = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
            if (!result)
                return std::nullopt;
            return QVariant(result.decoded);
        }
        if (tag == QLatin1String(kDate)) {
            const QDateTime date = QDateTime::fromString(inner.toString(), Qt::ISODateWithMs);
            if (!date.isValid())
                return std::nullopt;
            return QVariant(date.toUTC());
        }
        if (tag == QLatin1String(kDictionary)) {
            if (!inner.isObject())
                return std::nullopt;
            QVariantMap map;
            const QJsonObject members = inner.toObject();
            for (auto it = members.begin(); it != members.end(); ++it) {
                auto decoded = decodeValue(it.value(), depth + 1);
                if (!decoded)
                    return std::nullopt;
                map.insert(it.key(), *decoded);
            }
            return QVariant(map);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// About how many bytes VALUE takes in the file, without encoding it (a big text is seen at once).
qint64 roughSize(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size() + 2;
    case QMetaType::QByteArray:
        return value.toByteArray().size() * 4 / 3 + 12;
    case QMetaType::QVariantList: {
        qint64 total = 2;
        for (const QVariant &element : value.toList())
            total += roughSize(element) + 1;
        return total;
    }
    case QMetaType::QVariantMap: {
        qint64 total = 12;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            total += it.key().size() + 4 + roughSize(it.value());
        return total;
    }
    default:
        return 24;
    }
}

bool isLarge(const QVariant &value)
{
    return roughSize(value) > UserDefaults::sideFileThreshold;
}

QString sideFileName(const QString &key)
{
    return QStringLiteral("defaults.")
           + QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".json");
}

bool isSideFileName(const QString &name)
{
    // "defaults." + 40 lower-case hexadecimal digits + ".json", nothing else (no path).
    if (name.size() != 54 || !name.startsWith(QLatin1String("defaults."))
        || !name.endsWith(QLatin1String(".json")))
        return false;
    for (qsizetype i = 9; i < 49; ++i) {
        const QChar c = name.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::optional<QJsonObject> parseRoot(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString() + QStringLiteral(" at offset ")
                               + QString::number(parseError.offset)
                         : QStringLiteral("the top level is not an object");
        return std::nullopt;
    }
    return document.object();
}

// A text is kept as its UTF-8 after a one-line header (escaping megabytes into JSON costs far
// more than writing them); other values as a JSON document {"value": ...}.
constexpr char kTextSideHeader[] = "brindlex-text\n";

QByteArray encodeSideFile(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return QByteArray(kTextSideHeader) + value.toString().toUtf8();
    return QJsonDocument(QJsonObject{{QStringLiteral("value"), encodeValue(value)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<QVariant> readSideFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumSideFileSize)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith(kTextSideHeader))
        return QVariant(QString::fromUtf8(bytes.constData() + sizeof kTextSideHeader - 1,
                                          bytes.size() - qsizetype(sizeof kTextSideHeader - 1)));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    return decodeValue(document.object().value(QStringLiteral("value")), 0);
}

bool isTrueText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar first = t.at(0).toLower();
    if (first == u'y' || first == u't')
        return true;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok && n != 0;
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults *instance = [] {
        auto *defaults = new UserDefaults(StorageLocations::userDefaultsFile());
        if (auto *app = QCoreApplication::instance()) {
            defaults->moveToThread(app->thread());
            QObject::connect(app, &QCoreApplication::aboutToQuit, defaults,
                             [defaults] { defaults->flush(); });
        }
        // Also at exit, for command-line runs that never enter an event loop.
        std::atexit([] { UserDefaults::standard().flush(); });
        return defaults;
    }();
    return *instance;
}

UserDefaults::UserDefaults(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(kWriteDelayMs);
    connect(m_writeTimer, &QTimer::timeout, this, [this] { flush(); });
    load();
}

UserDefaults::~UserDefaults()
{
    flush();
}

QString UserDefaults::loadError() const
{
    QMutexLocker lock(&m_mutex);
    return m_loadError;
}

QString UserDefaults::sideFilePath(const QString &key) const
{
    return QFileInfo(m_filePath).absolutePath() + u'/' + sideFileName(key);
}

void UserDefaults::load()
{
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir()) {
        m_writesDisabled = true;
        m_loadError = QStringLiteral("The preferences file “%1” is a folder, so preferences cannot "
                                     "be saved. Move the folder away and restart Brindlex.")
                          .arg(m_filePath);
        return;
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // Left in place: writing now would replace preferences that may be readable later.
        m_writesDisabled = true;
        m_loadError = QStringLiteral("The preferences file “%1” could not be read (%2). It was "
                                     "left as it is, and changes made now are not saved.")
                          .arg(m_filePath, file.errorString());
        return;
    }
    if (file.size() > kMaximumFileSize) {
        file.close();
        moveAside(QStringLiteral("it is larger than %1 MB").arg(kMaximumFileSize >> 20));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString error;
    const auto root = parseRoot(bytes, &error);
    if (!root) {
        moveAside(error);
        return;
    }
    for (auto it = root->begin(); it != root->end(); ++it) {
        // Side files are read when their key is asked for.
        if (it.value().isObject()) {
            const QJsonObject tagged = it.value().toObject();
            if (tagged.size() == 1 && tagged.contains(QLatin1String(kSideFile))) {
                const QString name = tagged.value(QLatin1String(kSideFile)).toString();
                if (isSideFileName(name)) {
                    m_unreadSideFiles.insert(it.key(), name);
                    m_currentSideFiles.insert(it.key());
                }
                continue;
            }
        }
        // An entry we cannot read is dropped alone; the others stay.
        if (auto value = decodeValue(it.value(), 0))
            m_values.insert(it.key(), *value);
    }
}

void UserDefaults::moveAside(const QString &reason)
{
    // Keep the damaged file for the user instead of overwriting it with the next change. The
    // name carries milliseconds and a counter, so two damaged files never meet.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(
        QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = m_filePath + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_filePath + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    if (QFile::rename(m_filePath, aside)) {
        m_loadError = QStringLiteral("The preferences file could not be read (%1). It was moved to "
                                     "“%2” and preferences start afresh.")
                          .arg(reason, aside);
        return;
    }
    m_writesDisabled = true;
    m_loadError = QStringLiteral("The preferences file “%1” could not be read (%2) and could not "
                                 "be moved aside. It was left as it is, and changes made now are "
                                 "not saved.")
                      .arg(m_filePath, reason);
}

void UserDefaults::loadSideValue(const QString &key) const
{
    const auto it = m_unreadSideFiles.constFind(key);
    if (it == m_unreadSideFiles.cend())
        return;
    const QString path = QFileInfo(m_filePath).absolutePath() + u'/' + it.value();
    m_unreadSideFiles.erase(it);
    // A side file that is gone or damaged drops its key alone.
    if (auto value = readSideFile(path))
        m_values.insert(key, *value);
}

void UserDefaults::loadAllSideValues() const
{
    const QStringList keys = m_unreadSideFiles.keys();
    for (const QString &key : keys)
        loadSideValue(key);
}

std::optional<QVariant> UserDefaults::object(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    loadSideValue(key);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key) || m_unreadSideFiles.contains(key);
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::LongLong:
        return value->toLongLong() != 0;
    case QMetaType::Double:
        return value->toDouble() != 0.0;
    case QMetaType::QString:
        return isTrueText(value->toString());
    default:
        return fallback;
    }
}

qint64 UserDefaults::integer(const QString &key, qint64 fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value->toLongLong();
    case QMetaType::Double:
        return truncatedDouble(value->toDouble()).value_or(fallback);
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value->toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const double d = value->toString().trimmed().toDouble(&ok);
        return ok ? truncatedDouble(d).value_or(fallback) : fallback;
    }
    default:
        return fallback;
    }
}

double UserDefaults::doubleValue(const QString &key, double fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return static_cast<double>(value->toLongLong());
    case QMetaType::Double:
        return value->toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = value->toString().trimmed().toDouble(&ok);
        return ok ? d : fallback;
    }
    default:
        return fallback;
    }
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::QString:
        return value->toString();
    case QMetaType::LongLong:
        return QString::number(value->toLongLong());
    case QMetaType::Double:
        return QString::number(value->toDouble(), 'g', 17);
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const auto value = object(key);
    if (value && value->typeId() == QMetaType::QByteArray)
        return value->toByteArray();
    return std::nullopt;
}

std::optional<QDateTime> UserDefaults::date(const QString &key) const
{
    const auto value = object(key);
    if (value && value->typeId() == QMetaType::QDateTime)
        return value->toDateTime();
    return std::nullopt;
}

std::optional<QVariantList> UserDefaults::array(const QString &key) const
{
    const auto value = object(key);
    if (value && value->typeId() == QMetaType::QVariantList)
        return value->toList();
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArray(const QString &key) const
{
    const auto list = array(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    strings.reserve(list->size());
    for (const QVariant &element : *list) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString &key) const
{
    const auto value = object(key);
    if (value && value->typeId() == QMetaType::QVariantMap)
        return value->toMap();
    return std::nullopt;
}

std::optional<QVariant> UserDefaults::normalized(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid())
            return std::nullopt;
        return QVariant(value.toDateTime().toUTC());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString &s : value.toStringList())
            list.append(s);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList()) {
            auto n = normalized(element);
            if (!n)
                return std::nullopt;
            list.append(*n);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            auto n = normalized(it.value());
            if (!n)
                return std::nullopt;
            map.insert(it.key(), *n);
        }
        return QVariant(map);
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash source = value.toHash();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            auto n = normalized(it.value());
            if (!n)
                return std::nullopt;
            map.insert(it.key(), *n);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

bool UserDefaults::set(const QString &key, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        remove(key);
        return true;
    }
    auto stored = normalized(value);
    if (!stored)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        loadSideValue(key);
        auto it = m_values.find(key);
        if (it != m_values.end() && *it == *stored && it->typeId() == stored->typeId())
            return true;
        m_values.insert(key, *stored);
        changed(key);
    }
    scheduleWrite(key);
    return true;
}

void UserDefaults::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        const bool unread = m_unreadSideFiles.remove(key) > 0;
        if (m_values.remove(key) == 0 && !unread)
            return;
        changed(key);
    }
    scheduleWrite(key);
}

void UserDefaults::changed(const QString &key)
{
    m_dirty = true;
    ++m_generations[key];
    if (m_currentSideFiles.remove(key))
        m_obsoleteSideFiles.insert(key);
}

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    QStringList keys = m_values.keys();
    for (auto it = m_unreadSideFiles.cbegin(); it != m_unreadSideFiles.cend(); ++it)
        keys.append(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    loadAllSideValues();
    return m_values;
}

void UserDefaults::scheduleWrite(const QString &changedKey)
{
    if (QThread::currentThread() == thread()) {
        m_writeTimer->start();
        Q_EMIT valueChanged(changedKey);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, changedKey] {
            m_writeTimer->start();
            Q_EMIT valueChanged(changedKey);
        },
        Qt::QueuedConnection);
}

bool UserDefaults::flush()
{
    struct SideWrite
    {
        QString key;
        QString name;
        QByteArray bytes;
        quint64 generation = 0;
    };
    QByteArray bytes;
    std::vector<SideWrite> sideWrites;
    QStringList obsoleteNames;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty)
            return true;
        if (m_writesDisabled) {
            const QString error = m_loadError;
            lock.unlock();
            Q_EMIT writeFailed(error);
            return false;
        }
        QJsonObject root;
        QSet<QString> referenced;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (!isLarge(it.value())) {
                root.insert(it.key(), encodeValue(it.value()));
                continue;
            }
            const QString name = sideFileName(it.key());
            referenced.insert(name);
            root.insert(it.key(), QJsonObject{{kSideFile, name}});
            if (!m_currentSideFiles.contains(it.key()))
                sideWrites.push_back({it.key(), name, encodeSideFile(it.value()),
                                      m_generations.value(it.key())});
        }
        for (auto it = m_unreadSideFiles.cbegin(); it != m_unreadSideFiles.cend(); ++it) {
            referenced.insert(it.value());
            root.insert(it.key(), QJsonObject{{kSideFile, it.value()}});
        }
        for (const QString &key : std::as_const(m_obsoleteSideFiles)) {
            if (!referenced.contains(sideFileName(key)))
                obsoleteNames.append(sideFileName(key));
        }
        bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
        m_dirty = false;
    }
    QString error;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!AtomicFile::ensureFolder(folder, 0700, true)) {
        error = QStringLiteral("Could not create “%1”").arg(folder);
    } else {
        // Side files first: the main file never names one that is not on disk.
        for (const SideWrite &side : sideWrites) {
            if (const auto failure = AtomicFile::write(folder + u'/' + side.name, side.bytes,
                                                       AtomicFile::ownerOnly())) {
                error = failure->description;
                break;
            }
        }
        if (error.isEmpty()) {
            if (const auto failure = AtomicFile::write(m_filePath, bytes, AtomicFile::ownerOnly()))
                error = failure->description;
        }
    }
    QMutexLocker lock(&m_mutex);
    if (!error.isEmpty()) {
        m_dirty = true;
        lock.unlock();
        Q_EMIT writeFailed(error);
        return false;
    }
    for (const SideWrite &side : sideWrites) {
        // A value changed again while it was written is written again next time.
        if (m_generations.value(side.key) == side.generation)
            m_currentSideFiles.insert(side.key);
    }
    for (const QString &name : std::as_const(obsoleteNames))
        QFile::remove(folder + u'/' + name);
    for (auto it = m_obsoleteSideFiles.begin(); it != m_obsoleteSideFiles.end();) {
        if (obsoleteNames.contains(sideFileName(*it)) || m_currentSideFiles.contains(*it))
            it = m_obsoleteSideFiles.erase(it);
        else
            ++it;
    }
    return true;
}

QByteArray UserDefaults::encode(const QVariantMap &values)
{
    QJsonObject root;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        root.insert(it.key(), encodeValue(it.value()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QVariantMap> UserDefaults::decode(const QByteArray &bytes, QString *error)
{
    const auto root = parseRoot(bytes, error);
    if (!root)
        return std::nullopt;
    QVariantMap values;
    for (auto it = root->begin(); it != root->end(); ++it) {
        // An entry we cannot read is dropped alone; the others stay.
        if (auto value = decodeValue(it.value(), 0))
            values.insert(it.key(), *value);
    }
    return values;
}
