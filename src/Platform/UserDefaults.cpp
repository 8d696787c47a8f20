#include "Platform/UserDefaults.h"

#include "Platform/StorageLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

// The file: one JSON object from key to value. Strings, Booleans and arrays are plain JSON;
// the types JSON cannot tell apart carry a one-member tag object.
constexpr auto kInteger = "$int";
constexpr auto kDouble = "$double";
constexpr auto kData = "$data";
constexpr auto kDate = "$date";
constexpr auto kDictionary = "$dict";
constexpr int kMaxDepth = 64;
constexpr int kWriteDelayMs = 200;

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
            if (inner.isDouble())
                return QVariant(static_cast<qint64>(inner.toDouble()));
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

void UserDefaults::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("Could not read %1: %2").arg(m_filePath, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString error;
    if (auto values = decode(bytes, &error)) {
        m_values = std::move(*values);
        return;
    }
    // Keep the damaged file for the user instead of overwriting it with the next change.
    const QString aside = m_filePath + QStringLiteral(".corrupt-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(m_filePath, aside);
    m_loadError = QStringLiteral("The preferences file could not be read (%1) and was moved to %2.")
                      .arg(error, aside);
}

std::optional<QVariant> UserDefaults::object(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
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
    case QMetaType::Double: {
        const double d = value->toDouble();
        return std::isfinite(d) ? static_cast<qint64>(d) : fallback;
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value->toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const double d = value->toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? static_cast<qint64>(d) : fallback;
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
        auto it = m_values.find(key);
        if (it != m_values.end() && *it == *stored && it->typeId() == stored->typeId())
            return true;
        m_values.insert(key, *stored);
        m_dirty = true;
    }
    scheduleWrite(key);
    return true;
}

void UserDefaults::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_values.remove(key) == 0)
            return;
        m_dirty = true;
    }
    scheduleWrite(key);
}

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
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
    QByteArray bytes;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty)
            return true;
        bytes = encode(m_values);
        m_dirty = false;
    }
    QString error;
    const QFileInfo info(m_filePath);
    if (!StorageLocations::ensureDirectory(info.absolutePath())) {
        error = QStringLiteral("Could not create %1").arg(info.absolutePath());
    } else {
        QSaveFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = QStringLiteral("Could not write %1: %2").arg(m_filePath, file.errorString());
    }
    if (error.isEmpty())
        return true;
    {
        QMutexLocker lock(&m_mutex);
        m_dirty = true;
    }
    Q_EMIT writeFailed(error);
    return false;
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
    QVariantMap values;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        // An entry we cannot read is dropped alone; the others stay.
        if (auto value = decodeValue(it.value(), 0))
            values.insert(it.key(), *value);
    }
    return values;
}
