#include "Platform/SQLiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Where the file keeps its schema version, beside PRAGMA user_version (a second, readable
// copy that also marks the file as one of ours).
const QString kMetadataTable = QStringLiteral("StoreMetadata");
const QString kSchemaVersionKey = QStringLiteral("schemaVersion");
const QString kPrimaryKey = QStringLiteral("id");

QString quoted(const QString &identifier)
{
    // Identifiers are checked to be plain names before any SQL is built from them; the quotes
    // only keep SQL keywords (such as a column called "query") from being read as keywords.
    return u'"' + identifier + u'"';
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch()
           && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

QString storageType(SQLiteColumnType type)
{
    switch (type) {
    case SQLiteColumnType::Text:
        return QStringLiteral("TEXT");
    case SQLiteColumnType::Real:
        return QStringLiteral("REAL");
    case SQLiteColumnType::Blob:
        return QStringLiteral("BLOB");
    case SQLiteColumnType::Integer:
    case SQLiteColumnType::Boolean:
    case SQLiteColumnType::DateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString typeName(SQLiteColumnType type)
{
    switch (type) {
    case SQLiteColumnType::Text:
        return QStringLiteral("text");
    case SQLiteColumnType::Integer:
        return QStringLiteral("an integer");
    case SQLiteColumnType::Real:
        return QStringLiteral("a real number");
    case SQLiteColumnType::Boolean:
        return QStringLiteral("a Boolean");
    case SQLiteColumnType::DateTime:
        return QStringLiteral("a date-time");
    case SQLiteColumnType::Blob:
        return QStringLiteral("data");
    }
    return {};
}

// The default as SQLite records it in the schema (and reports it in pragma_table_info).
QString defaultLiteral(const SQLiteValue &value)
{
    switch (value.type().value_or(SQLiteColumnType::Text)) {
    case SQLiteColumnType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case SQLiteColumnType::Integer:
        return QString::number(value.toInteger());
    case SQLiteColumnType::Real:
        return QString::number(value.toReal(), 'g', 17);
    default:
        break;
    }
    return {};
}

QString columnDefinition(const SQLiteColumn &column)
{
    QString sql = quoted(column.name) + u' ' + storageType(column.type);
    if (!column.nullable)
        sql += QStringLiteral(" NOT NULL");
    if (!column.defaultValue.isNull())
        sql += QStringLiteral(" DEFAULT ") + defaultLiteral(column.defaultValue);
    if (column.type == SQLiteColumnType::Boolean)
        sql += QStringLiteral(" CHECK (") + quoted(column.name) + QStringLiteral(" IN (0, 1))");
    return sql;
}

QString qualifiedName(const SQLiteTable &table, const SQLiteColumn &column)
{
    return table.name + u'.' + column.name;
}

SQLiteResult<void> validateSchema(const SQLiteSchema &schema)
{
    const auto misuse = [](const QString &detail) {
        return SQLiteError(SQLiteError::Kind::Misuse, detail);
    };
    if (!SQLiteDatabase::userVersion(schema.version))
        return misuse(QStringLiteral("the schema version “%1” is not major.minor.patch")
                          .arg(schema.version));
    QSet<QString> tableNames{kMetadataTable.toLower()};
    for (const SQLiteTable &table : schema.tables) {
        if (!isPlainIdentifier(table.name) || tableNames.contains(table.name.toLower()))
            return misuse(QStringLiteral("the table name “%1” cannot be used").arg(table.name));
        tableNames.insert(table.name.toLower());
        QSet<QString> columnNames{kPrimaryKey};
        for (const SQLiteColumn &column : table.columns) {
            if (!isPlainIdentifier(column.name) || columnNames.contains(column.name.toLower()))
                return misuse(QStringLiteral("the column name “%1” cannot be used")
                                  .arg(qualifiedName(table, column)));
            columnNames.insert(column.name.toLower());
            if (!column.defaultValue.isNull()
                && (column.defaultValue.type() != column.type
                    || defaultLiteral(column.defaultValue).isEmpty()))
                return misuse(QStringLiteral("the default of %1 is not supported")
                                  .arg(qualifiedName(table, column)));
        }
    }
    return {};
}

// Creates DIR and its missing parents, reporting the system's reason when it cannot.
SQLiteResult<void> ensureFolder(const QString &dir)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    const auto failure = [&](int error, const QString &at) {
        QString reason = QString::fromLocal8Bit(std::strerror(error));
        if (at != clean)
            reason += QStringLiteral(" (at “%1”)").arg(at);
        return SQLiteError(SQLiteError::Kind::FolderUnusable, reason, clean);
    };
    QString prefix;
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        prefix += u'/' + part;
        const QByteArray native = QFile::encodeName(prefix);
        struct stat info {};
        if (::stat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return failure(ENOTDIR, prefix);
            continue;
        }
        if (errno != ENOENT)
            return failure(errno, prefix);
        if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
            return failure(errno, prefix);
    }
    if (!QFileInfo(clean).isDir())
        return failure(ENOTDIR, clean);
    return {};
}

const char *const kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Renames the file and its companions to "<path>.corrupt-<time>[-n]" (companions keep their
// suffix after it, so the aside set opens as one database). Never deletes anything.
SQLiteResult<QString> moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto taken = [](const QString &candidate) {
        if (QFileInfo::exists(candidate))
            return true;
        for (const char *suffix : kCompanionSuffixes)
            if (QFileInfo::exists(candidate + QLatin1String(suffix)))
                return true;
        return false;
    };
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; taken(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);

    const auto rename = [](const QString &from, const QString &to) -> SQLiteResult<void> {
        QFile file(from);
        if (!file.rename(to))
            return SQLiteError(SQLiteError::Kind::MoveAsideFailed, file.errorString(), from);
        return {};
    };
    if (auto renamed = rename(path, aside); !renamed)
        return renamed.error();
    // A companion left behind would be read as part of the fresh file (an old -wal would be
    // replayed into it), so failing to move one fails the whole move.
    for (const char *suffix : kCompanionSuffixes) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            if (auto renamed = rename(companion, aside + QLatin1String(suffix)); !renamed)
                return renamed.error();
    }
    return aside;
}

// Resets and unbinds a cached statement when it goes out of scope.
class StatementUse final
{
public:
    explicit StatementUse(sqlite3_stmt *statement) : m_statement(statement) {}
    ~StatementUse()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;

private:
    sqlite3_stmt *m_statement;
};

SQLiteValue readColumn(sqlite3_stmt *statement, int index, SQLiteColumnType type)
{
    if (sqlite3_column_type(statement, index) == SQLITE_NULL)
        return {};
    switch (type) {
    case SQLiteColumnType::Text: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
    }
    case SQLiteColumnType::Integer:
        return qint64(sqlite3_column_int64(statement, index));
    case SQLiteColumnType::Real:
        return sqlite3_column_double(statement, index);
    case SQLiteColumnType::Boolean:
        return sqlite3_column_int64(statement, index) != 0;
    case SQLiteColumnType::DateTime:
        return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, index), Qt::UTC);
    case SQLiteColumnType::Blob: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, index));
        return QByteArray(data, sqlite3_column_bytes(statement, index));
    }
    }
    return {};
}

QString columnText(sqlite3_stmt *statement, int index)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
}

} // namespace

// ---------------------------------------------------------------------------------------------

SQLiteError::SQLiteError(Kind kind, QString detail, QString path, int resultCode)
    : m_kind(kind), m_detail(std::move(detail)), m_path(std::move(path)), m_resultCode(resultCode)
{
}

QString SQLiteError::description() const
{
    const QString file = m_path.isEmpty() ? QStringLiteral("the store")
                                          : QStringLiteral("“%1”").arg(m_path);
    QString lead;
    switch (m_kind) {
    case Kind::FolderUnusable:
        lead = QStringLiteral("The folder %1 cannot be used").arg(file);
        break;
    case Kind::CannotOpen:
        lead = QStringLiteral("The store %1 could not be opened").arg(file);
        break;
    case Kind::NotADatabase:
        lead = QStringLiteral("The file %1 is not a database").arg(file);
        break;
    case Kind::Corrupt:
        lead = QStringLiteral("The store %1 is damaged").arg(file);
        break;
    case Kind::IncompatibleSchema:
        lead = QStringLiteral("The store %1 was made by an incompatible version").arg(file);
        break;
    case Kind::MoveAsideFailed:
        lead = QStringLiteral("The unusable file %1 could not be moved aside").arg(file);
        break;
    case Kind::Busy:
        lead = QStringLiteral("The store %1 is locked by another process").arg(file);
        break;
    case Kind::ReadOnly:
        lead = QStringLiteral("The store %1 cannot be written").arg(file);
        break;
    case Kind::DiskFull:
        lead = QStringLiteral("The disk is full; the store %1 could not be written").arg(file);
        break;
    case Kind::Io:
        lead = QStringLiteral("The store %1 could not be read or written").arg(file);
        break;
    case Kind::Constraint:
        lead = QStringLiteral("The store refused a value");
        break;
    case Kind::TypeMismatch:
        lead = QStringLiteral("The store was given a value of the wrong type");
        break;
    case Kind::Misuse:
    case Kind::Other:
        lead = QStringLiteral("The store failed");
        break;
    }
    // SQLite's own text for a non-database only repeats the lead.
    if (m_detail.isEmpty() || m_kind == Kind::NotADatabase)
        return lead + u'.';
    return lead + QStringLiteral(": ") + m_detail + u'.';
}

bool SQLiteError::meansUnusableFile() const
{
    return m_kind == Kind::NotADatabase || m_kind == Kind::Corrupt
           || m_kind == Kind::IncompatibleSchema;
}

std::optional<SQLiteColumnType> SQLiteValue::type() const
{
    switch (m_value.index()) {
    case 1:
        return SQLiteColumnType::Integer;
    case 2:
        return SQLiteColumnType::Real;
    case 3:
        return SQLiteColumnType::Boolean;
    case 4:
        return SQLiteColumnType::Text;
    case 5:
        return SQLiteColumnType::Blob;
    case 6:
        return SQLiteColumnType::DateTime;
    default:
        return std::nullopt;
    }
}

int SQLiteTable::columnIndex(QStringView name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------

SQLiteTransaction::SQLiteTransaction(SQLiteDatabase *database, int depth)
    : m_database(database), m_depth(depth)
{
}

SQLiteTransaction::SQLiteTransaction(SQLiteTransaction &&other) noexcept
    : m_database(other.m_database), m_depth(other.m_depth), m_active(other.m_active)
{
    other.m_active = false;
}

SQLiteTransaction::~SQLiteTransaction()
{
    rollback();
}

SQLiteResult<void> SQLiteTransaction::commit()
{
    if (!m_active || m_depth != m_database->m_transactionDepth)
        return SQLiteError(SQLiteError::Kind::Misuse,
                           QStringLiteral("a transaction was committed out of order"));
    const QString sql = m_depth == 1 ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE sp%1").arg(m_depth);
    if (auto done = m_database->execute(sql); !done)
        return done; // still active: the destructor rolls it back
    m_active = false;
    --m_database->m_transactionDepth;
    return {};
}

void SQLiteTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // Errors are ignored: SQLite may already have rolled back after a failed statement.
    if (m_depth == 1) {
        (void)m_database->execute(QStringLiteral("ROLLBACK"));
    } else {
        (void)m_database->execute(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
        (void)m_database->execute(QStringLiteral("RELEASE sp%1").arg(m_depth));
    }
    --m_database->m_transactionDepth;
}

// ---------------------------------------------------------------------------------------------

SQLiteDatabase::SQLiteDatabase(QString filePath, SQLiteSchema schema, sqlite3 *connection)
    : m_filePath(std::move(filePath)), m_schema(std::move(schema)), m_connection(connection)
{
}

SQLiteDatabase::~SQLiteDatabase()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_connection);
}

std::optional<int> SQLiteDatabase::userVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})\\.(\\d{1,2})\\.(\\d{1,2})$"));
    const auto match = pattern.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt() * 10000 + match.captured(2).toInt() * 100
           + match.captured(3).toInt();
}

SQLiteResult<SQLiteDatabase::Opened> SQLiteDatabase::open(const QString &filePath,
                                                          SQLiteSchema schema)
{
    if (auto valid = validateSchema(schema); !valid)
        return valid.error();
    const QFileInfo info(filePath);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (auto folder = ensureFolder(info.absolutePath()); !folder)
        return folder.error();

    auto first = openFile(path, schema);
    if (first)
        return Opened{std::move(first).value(), std::nullopt};
    if (!first.error().meansUnusableFile())
        return first.error();

    auto aside = moveAside(path);
    if (!aside)
        return aside.error();
    auto fresh = openFile(path, schema);
    if (!fresh)
        return fresh.error();
    return Opened{std::move(fresh).value(), Recovery{first.error(), aside.value()}};
}

SQLiteResult<std::unique_ptr<SQLiteDatabase>> SQLiteDatabase::openFile(const QString &filePath,
                                                                       const SQLiteSchema &schema)
{
    if (QFileInfo(filePath).isDir())
        return SQLiteError(SQLiteError::Kind::CannotOpen, QStringLiteral("a folder is in its place"),
                           filePath);
    sqlite3 *connection = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &connection,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                       | SQLITE_OPEN_EXRESCODE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection))
                                           : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(connection);
        return SQLiteError(SQLiteError::Kind::CannotOpen, message, filePath, rc);
    }
    std::unique_ptr<SQLiteDatabase> database(new SQLiteDatabase(filePath, schema, connection));
    if (auto prepared = database->prepareFile(); !prepared)
        return prepared.error();
    return database;
}

SQLiteResult<std::unique_ptr<SQLiteDatabase>> SQLiteDatabase::openReadOnly(const QString &filePath,
                                                                           SQLiteSchema schema)
{
    if (auto valid = validateSchema(schema); !valid)
        return valid.error();
    const bool inResources = filePath.startsWith(QLatin1String(":/"));
    QResource resource(filePath);
    if (inResources && (!resource.isValid() || resource.size() <= 0))
        return SQLiteError(SQLiteError::Kind::CannotOpen, QStringLiteral("no such resource"),
                           filePath);
    sqlite3 *connection = nullptr;
    const QByteArray name = inResources ? QByteArray(":memory:") : QFile::encodeName(filePath);
    int rc = sqlite3_open_v2(name.constData(), &connection,
                             (inResources ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY)
                                 | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    if (rc == SQLITE_OK && inResources) {
        // An uncompressed resource is read in place (it stays mapped for the life of the
        // process); a compressed one is unpacked into memory SQLite frees on close.
        unsigned char *image = const_cast<uchar *>(resource.data());
        qint64 size = resource.size();
        unsigned flags = SQLITE_DESERIALIZE_READONLY;
        if (resource.compressionAlgorithm() != QResource::NoCompression) {
            const QByteArray bytes = resource.uncompressedData();
            size = bytes.size();
            image = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(size)));
            if (image)
                std::memcpy(image, bytes.constData(), size_t(size));
            flags |= SQLITE_DESERIALIZE_FREEONCLOSE;
        }
        rc = image ? sqlite3_deserialize(connection, "main", image, size, size, flags) : SQLITE_NOMEM;
    }
    if (rc != SQLITE_OK) {
        const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection))
                                           : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(connection);
        return SQLiteError(SQLiteError::Kind::CannotOpen, message, filePath, rc);
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return std::unique_ptr<SQLiteDatabase>(new SQLiteDatabase(filePath, std::move(schema), connection));
}

SQLiteResult<void> SQLiteDatabase::prepareFile()
{
    // The file may come from anywhere: no schema-defined code runs, and SQL cannot be used to
    // damage it on purpose.
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(m_connection, kBusyTimeoutMs);
    // Until the file has passed, closing must not fold a -wal into it or delete the -wal: an
    // unusable file is moved aside exactly as it was found.
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto checked = checkFile();
    if (!checked) {
        // While checking, an SQL error comes from the file's own schema (a table of an unknown
        // kind, say), so it tells an unusable file rather than a fault of ours.
        const SQLiteError &error = checked.error();
        if ((error.resultCode() & 0xff) == SQLITE_ERROR)
            return SQLiteError(SQLiteError::Kind::IncompatibleSchema, error.detail(), m_filePath,
                               error.resultCode());
        return error;
    }
    const bool fresh = checked.value();

    // WAL with full syncs: a committed change is on disk when commit returns, a crash never
    // leaves a half-written file, and readers do not block the writer.
    {
        auto mode = statement(QStringLiteral("PRAGMA journal_mode = WAL"));
        if (!mode)
            return mode.error();
        StatementUse use(*mode);
        if (const int rc = sqlite3_step(*mode); rc != SQLITE_ROW)
            return lastError(rc);
    }
    if (auto synced = execute(QStringLiteral("PRAGMA synchronous = FULL")); !synced)
        return synced;
    if (fresh)
        if (auto created = createSchema(); !created)
            return created;
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

SQLiteResult<bool> SQLiteDatabase::checkFile()
{
    // quick_check is the first read of the file: it tells a non-database at once.
    QStringList problems;
    {
        auto check = statement(QStringLiteral("PRAGMA quick_check"));
        if (!check)
            return check.error();
        StatementUse use(*check);
        int rc;
        while ((rc = sqlite3_step(*check)) == SQLITE_ROW)
            if (problems.size() < 5)
                problems.append(columnText(*check, 0));
        if (rc != SQLITE_DONE)
            return lastError(rc);
    }
    if (problems != QStringList{QStringLiteral("ok")})
        return SQLiteError(SQLiteError::Kind::Corrupt, problems.join(QStringLiteral("; ")),
                           m_filePath);

    auto objects = integerQuery(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    if (!objects)
        return objects.error();
    if (*objects != 0) {
        if (auto compatible = checkExistingSchema(); !compatible)
            return compatible.error();
        return false;
    }
    // An empty file is a new store, unless it carries a version: then it is someone else's.
    auto version = integerQuery(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return version.error();
    if (*version != 0)
        return SQLiteError(SQLiteError::Kind::IncompatibleSchema,
                           QStringLiteral("it has a version but no tables"), m_filePath);
    return true;
}

SQLiteResult<qint64> SQLiteDatabase::integerQuery(const QString &sql)
{
    auto select = statement(sql);
    if (!select)
        return select.error();
    StatementUse use(*select);
    if (const int rc = sqlite3_step(*select); rc != SQLITE_ROW)
        return lastError(rc);
    return qint64(sqlite3_column_int64(*select, 0));
}

SQLiteResult<void> SQLiteDatabase::checkExistingSchema()
{
    const auto incompatible = [this](const QString &detail) {
        return SQLiteError(SQLiteError::Kind::IncompatibleSchema, detail, m_filePath);
    };

    // Every object must be one we would have made.
    QSet<QString> ours{kMetadataTable.toLower(), QStringLiteral("sqlite_sequence")};
    for (const SQLiteTable &table : m_schema.tables)
        ours.insert(table.name.toLower());
    bool hasMetadata = false;
    {
        auto objects = statement(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_schema"));
        if (!objects)
            return objects.error();
        StatementUse use(*objects);
        int rc;
        while ((rc = sqlite3_step(*objects)) == SQLITE_ROW) {
            const QString type = columnText(*objects, 0);
            const QString name = columnText(*objects, 1);
            const QString table = columnText(*objects, 2).toLower();
            const bool known = type == QLatin1String("table") ? ours.contains(name.toLower())
                               : type == QLatin1String("index")
                                   ? name.startsWith(QLatin1String("sqlite_autoindex_"))
                                         && ours.contains(table)
                                   : false;
            if (!known)
                return incompatible(QStringLiteral("it holds an unknown %1 “%2”").arg(type, name));
            hasMetadata = hasMetadata || name.compare(kMetadataTable, Qt::CaseInsensitive) == 0;
        }
        if (rc != SQLITE_DONE)
            return lastError(rc);
    }
    if (!hasMetadata)
        return incompatible(QStringLiteral("it has no schema version"));

    auto stored = storedSchemaVersion();
    if (!stored)
        return stored.error();
    auto userVersion = integerQuery(QStringLiteral("PRAGMA user_version"));
    if (!userVersion)
        return userVersion.error();
    if (*stored != m_schema.version || *userVersion != *SQLiteDatabase::userVersion(m_schema.version))
        return incompatible(QStringLiteral("its schema version is %1, this version uses %2")
                                .arg(stored->isEmpty() ? QStringLiteral("unknown") : *stored,
                                     m_schema.version));

    for (const SQLiteTable &table : m_schema.tables) {
        // What the file says about the table, against what we would have created.
        QStringList found;
        {
            auto columns = statement(QStringLiteral(
                "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"));
            if (!columns)
                return columns.error();
            StatementUse use(*columns);
            const QByteArray name = table.name.toUtf8();
            sqlite3_bind_text(*columns, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            int rc;
            while ((rc = sqlite3_step(*columns)) == SQLITE_ROW) {
                const QString defaultValue = sqlite3_column_type(*columns, 3) == SQLITE_NULL
                                                 ? QStringLiteral("-")
                                                 : columnText(*columns, 3);
                found.append(QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(columnText(*columns, 0), columnText(*columns, 1).toUpper(),
                                      columnText(*columns, 2), defaultValue,
                                      columnText(*columns, 4)));
            }
            if (rc != SQLITE_DONE)
                return lastError(rc);
        }
        QStringList expected{QStringLiteral("%1 INTEGER 0 - 1").arg(kPrimaryKey)};
        for (const SQLiteColumn &column : table.columns)
            expected.append(QStringLiteral("%1 %2 %3 %4 0")
                                .arg(column.name, storageType(column.type),
                                     column.nullable ? QStringLiteral("0") : QStringLiteral("1"),
                                     column.defaultValue.isNull()
                                         ? QStringLiteral("-")
                                         : defaultLiteral(column.defaultValue)));
        if (found.isEmpty())
            return incompatible(QStringLiteral("the table %1 is missing").arg(table.name));
        if (found != expected)
            return incompatible(QStringLiteral("the table %1 has other columns").arg(table.name));
    }
    return {};
}

SQLiteResult<void> SQLiteDatabase::createSchema()
{
    auto transaction = this->transaction();
    if (!transaction)
        return transaction.error();
    if (auto made = execute(QStringLiteral("CREATE TABLE %1 (\"key\" TEXT PRIMARY KEY NOT NULL, "
                                           "\"value\" TEXT NOT NULL) STRICT, WITHOUT ROWID")
                                .arg(quoted(kMetadataTable)));
        !made)
        return made;
    {
        auto insert = statement(QStringLiteral("INSERT INTO %1 (\"key\", \"value\") VALUES (?1, ?2)")
                                    .arg(quoted(kMetadataTable)));
        if (!insert)
            return insert.error();
        StatementUse use(*insert);
        const QByteArray key = kSchemaVersionKey.toUtf8();
        const QByteArray value = m_schema.version.toUtf8();
        sqlite3_bind_text(*insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(*insert, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        if (const int rc = sqlite3_step(*insert); rc != SQLITE_DONE)
            return lastError(rc);
    }
    for (const SQLiteTable &table : m_schema.tables) {
        QStringList columns{quoted(kPrimaryKey) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")};
        for (const SQLiteColumn &column : table.columns)
            columns.append(columnDefinition(column));
        if (auto made = execute(QStringLiteral("CREATE TABLE %1 (%2) STRICT")
                                    .arg(quoted(table.name), columns.join(QStringLiteral(", "))));
            !made)
            return made;
    }
    // The version is a validated number, so it can stand in the pragma's text.
    if (auto versioned = execute(QStringLiteral("PRAGMA user_version = %1")
                                     .arg(*userVersion(m_schema.version)));
        !versioned)
        return versioned;
    return transaction->commit();
}

SQLiteResult<QString> SQLiteDatabase::storedSchemaVersion()
{
    auto select = statement(QStringLiteral("SELECT \"value\" FROM %1 WHERE \"key\" = ?1")
                                .arg(quoted(kMetadataTable)));
    if (!select)
        return select.error();
    StatementUse use(*select);
    const QByteArray key = kSchemaVersionKey.toUtf8();
    sqlite3_bind_text(*select, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(*select);
    if (rc == SQLITE_DONE)
        return QString();
    if (rc != SQLITE_ROW)
        return lastError(rc);
    return columnText(*select, 0);
}

SQLiteResult<QString> SQLiteDatabase::journalMode()
{
    auto mode = statement(QStringLiteral("PRAGMA journal_mode"));
    if (!mode)
        return mode.error();
    StatementUse use(*mode);
    if (const int rc = sqlite3_step(*mode); rc != SQLITE_ROW)
        return lastError(rc);
    return columnText(*mode, 0);
}

const SQLiteTable *SQLiteDatabase::table(QStringView name) const
{
    for (const SQLiteTable &table : m_schema.tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

SQLiteResult<void> SQLiteDatabase::checkTable(const SQLiteTable &table) const
{
    // Only the schema's own table objects: SQL is built from declared names alone.
    for (const SQLiteTable &own : m_schema.tables)
        if (&own == &table)
            return {};
    return SQLiteError(SQLiteError::Kind::Misuse,
                       QStringLiteral("the table “%1” is not one of this store's").arg(table.name));
}

SQLiteResult<void> SQLiteDatabase::bind(sqlite3_stmt *statement, int index,
                                        const SQLiteTable &table, const SQLiteColumn &column,
                                        const SQLiteValue &value)
{
    int rc = SQLITE_OK;
    const bool invalidDate = value.type() == SQLiteColumnType::DateTime && !value.toDateTime().isValid();
    if (value.isNull() || invalidDate) {
        if (!column.nullable)
            return SQLiteError(SQLiteError::Kind::Constraint,
                               QStringLiteral("%1 needs a value").arg(qualifiedName(table, column)));
        rc = sqlite3_bind_null(statement, index);
    } else if (value.type() != column.type) {
        return SQLiteError(SQLiteError::Kind::TypeMismatch,
                           QStringLiteral("%1 takes %2, not %3")
                               .arg(qualifiedName(table, column), typeName(column.type),
                                    typeName(*value.type())));
    } else {
        switch (column.type) {
        case SQLiteColumnType::Text: {
            const QByteArray text = value.toText().toUtf8();
            rc = sqlite3_bind_text64(statement, index, text.size() ? text.constData() : "",
                                     sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case SQLiteColumnType::Integer:
            rc = sqlite3_bind_int64(statement, index, value.toInteger());
            break;
        case SQLiteColumnType::Real:
            rc = sqlite3_bind_double(statement, index, value.toReal());
            break;
        case SQLiteColumnType::Boolean:
            rc = sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
            break;
        case SQLiteColumnType::DateTime:
            rc = sqlite3_bind_int64(statement, index, value.toDateTime().toMSecsSinceEpoch());
            break;
        case SQLiteColumnType::Blob: {
            const QByteArray data = value.toBlob();
            rc = data.isEmpty() ? sqlite3_bind_zeroblob(statement, index, 0)
                                : sqlite3_bind_blob64(statement, index, data.constData(),
                                                      sqlite3_uint64(data.size()),
                                                      SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        return lastError(rc);
    return {};
}

SQLiteResult<qint64> SQLiteDatabase::insert(const SQLiteTable &table,
                                            const std::vector<SQLiteValue> &values)
{
    if (auto own = checkTable(table); !own)
        return own.error();
    if (values.size() != table.columns.size())
        return SQLiteError(SQLiteError::Kind::Misuse,
                           QStringLiteral("%1 values for the %2 columns of %3")
                               .arg(values.size()).arg(table.columns.size()).arg(table.name));
    QStringList names, parameters;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        names.append(quoted(table.columns[i].name));
        parameters.append(u'?' + QString::number(i + 1));
    }
    auto insert = statement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted(table.name), names.join(QStringLiteral(", ")),
                                     parameters.join(QStringLiteral(", "))));
    if (!insert)
        return insert.error();
    StatementUse use(*insert);
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (auto bound = bind(*insert, int(i + 1), table, table.columns[i], values[i]); !bound)
            return bound.error();
    if (const int rc = sqlite3_step(*insert); rc != SQLITE_DONE)
        return lastError(rc);
    return qint64(sqlite3_last_insert_rowid(m_connection));
}

SQLiteResult<bool> SQLiteDatabase::update(const SQLiteTable &table, qint64 id,
                                          const std::vector<SQLiteValue> &values)
{
    if (auto own = checkTable(table); !own)
        return own.error();
    if (values.size() != table.columns.size())
        return SQLiteError(SQLiteError::Kind::Misuse,
                           QStringLiteral("%1 values for the %2 columns of %3")
                               .arg(values.size()).arg(table.columns.size()).arg(table.name));
    QStringList assignments;
    for (size_t i = 0; i < table.columns.size(); ++i)
        assignments.append(quoted(table.columns[i].name) + QStringLiteral(" = ?")
                           + QString::number(i + 1));
    const int idParameter = int(table.columns.size()) + 1;
    auto update = statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                                .arg(quoted(table.name), assignments.join(QStringLiteral(", ")),
                                     quoted(kPrimaryKey))
                                .arg(idParameter));
    if (!update)
        return update.error();
    StatementUse use(*update);
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (auto bound = bind(*update, int(i + 1), table, table.columns[i], values[i]); !bound)
            return bound.error();
    sqlite3_bind_int64(*update, idParameter, id);
    if (const int rc = sqlite3_step(*update); rc != SQLITE_DONE)
        return lastError(rc);
    return sqlite3_changes64(m_connection) > 0;
}

SQLiteResult<bool> SQLiteDatabase::remove(const SQLiteTable &table, qint64 id)
{
    if (auto own = checkTable(table); !own)
        return own.error();
    auto remove = statement(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
                                .arg(quoted(table.name), quoted(kPrimaryKey)));
    if (!remove)
        return remove.error();
    StatementUse use(*remove);
    sqlite3_bind_int64(*remove, 1, id);
    if (const int rc = sqlite3_step(*remove); rc != SQLITE_DONE)
        return lastError(rc);
    return sqlite3_changes64(m_connection) > 0;
}

SQLiteResult<std::vector<SQLiteRow>> SQLiteDatabase::fetch(const SQLiteTable &table,
                                                           const SQLiteFetch &request)
{
    if (auto own = checkTable(table); !own)
        return own.error();
    const auto validColumn = [&](const std::optional<int> &index) {
        return !index || (*index >= 0 && size_t(*index) < table.columns.size());
    };
    if (!validColumn(request.whereColumn) || !validColumn(request.orderByColumn))
        return SQLiteError(SQLiteError::Kind::Misuse,
                           QStringLiteral("a fetch names a column %1 does not have").arg(table.name));

    QString sql = selectAll(table);
    if (request.whereColumn)
        sql += QStringLiteral(" WHERE %1 IS ?1").arg(quoted(table.columns[*request.whereColumn].name));
    const QString direction = request.descending ? QStringLiteral(" DESC") : QString();
    if (request.orderByColumn)
        sql += QStringLiteral(" ORDER BY %1%2, %3%2")
                   .arg(quoted(table.columns[*request.orderByColumn].name), direction,
                        quoted(kPrimaryKey));
    else
        sql += QStringLiteral(" ORDER BY %1%2").arg(quoted(kPrimaryKey), direction);
    if (request.limit)
        sql += QStringLiteral(" LIMIT ?2");

    auto select = statement(sql);
    if (!select)
        return select.error();
    StatementUse use(*select);
    if (request.whereColumn) {
        SQLiteColumn column = table.columns[*request.whereColumn];
        column.nullable = true; // looking for null is allowed
        if (auto bound = bind(*select, 1, table, column, request.whereValue); !bound)
            return bound.error();
    }
    if (request.limit)
        sqlite3_bind_int64(*select, 2, *request.limit);
    return readRows(*select, table);
}

QString SQLiteDatabase::selectAll(const SQLiteTable &table)
{
    QStringList names{quoted(kPrimaryKey)};
    for (const SQLiteColumn &column : table.columns)
        names.append(quoted(column.name));
    return QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")),
                                                  quoted(table.name));
}

SQLiteResult<std::vector<SQLiteRow>> SQLiteDatabase::readRows(sqlite3_stmt *select,
                                                              const SQLiteTable &table)
{
    std::vector<SQLiteRow> rows;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        SQLiteRow row;
        row.id = sqlite3_column_int64(select, 0);
        row.values.reserve(table.columns.size());
        for (size_t i = 0; i < table.columns.size(); ++i)
            row.values.push_back(readColumn(select, int(i + 1), table.columns[i].type));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return lastError(rc);
    return rows;
}

SQLiteResult<std::vector<SQLiteRow>> SQLiteDatabase::search(const SQLiteTable &table,
                                                            const SQLiteSearch &request)
{
    if (auto own = checkTable(table); !own)
        return own.error();
    const auto validColumn = [&](int index) {
        return index >= 0 && size_t(index) < table.columns.size();
    };
    bool valid = !request.lowerCaseLikeColumns.empty()
                 && (!request.orderByColumn || validColumn(*request.orderByColumn));
    for (int index : request.lowerCaseLikeColumns)
        valid = valid && validColumn(index);
    if (!valid)
        return SQLiteError(SQLiteError::Kind::Misuse,
                           QStringLiteral("a search names a column %1 does not have").arg(table.name));
    QStringList conditions;
    for (int index : request.lowerCaseLikeColumns)
        conditions.append(QStringLiteral("lower(%1) LIKE ?1").arg(quoted(table.columns[size_t(index)].name)));
    QString sql = selectAll(table) + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" OR "));
    if (request.orderByColumn)
        sql += QStringLiteral(" ORDER BY %1%2").arg(quoted(table.columns[size_t(*request.orderByColumn)].name),
                                                    request.descending ? QStringLiteral(" DESC") : QString());
    if (request.limit)
        sql += QStringLiteral(" LIMIT ?2");
    auto select = statement(sql);
    if (!select)
        return select.error();
    StatementUse use(*select);
    const QByteArray pattern = request.pattern.toUtf8();
    sqlite3_bind_text(*select, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    if (request.limit)
        sqlite3_bind_int64(*select, 2, *request.limit);
    return readRows(*select, table);
}

SQLiteResult<qint64> SQLiteDatabase::count(const SQLiteTable &table)
{
    if (auto own = checkTable(table); !own)
        return own.error();
    return integerQuery(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table.name)));
}

SQLiteResult<SQLiteTransaction> SQLiteDatabase::transaction()
{
    // The outer level takes the write lock at once, so a transaction never fails half-way for
    // want of it; inner levels are savepoints.
    const int depth = m_transactionDepth + 1;
    const QString sql = depth == 1 ? QStringLiteral("BEGIN IMMEDIATE")
                                   : QStringLiteral("SAVEPOINT sp%1").arg(depth);
    if (auto begun = execute(sql); !begun)
        return begun.error();
    m_transactionDepth = depth;
    return SQLiteTransaction(this, depth);
}

SQLiteResult<sqlite3_stmt *> SQLiteDatabase::statement(const QString &sql)
{
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const int rc = sqlite3_prepare_v3(m_connection, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return lastError(rc);
    }
    m_statements.insert(sql, prepared);
    return prepared;
}

SQLiteResult<void> SQLiteDatabase::execute(const QString &sql)
{
    auto prepared = statement(sql);
    if (!prepared)
        return prepared.error();
    StatementUse use(*prepared);
    int rc;
    while ((rc = sqlite3_step(*prepared)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return lastError(rc);
    return {};
}

SQLiteError SQLiteDatabase::lastError(int resultCode) const
{
    using Kind = SQLiteError::Kind;
    Kind kind = Kind::Other;
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
        kind = Kind::NotADatabase;
        break;
    case SQLITE_CORRUPT:
        kind = Kind::Corrupt;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        kind = Kind::Busy;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        kind = Kind::ReadOnly;
        break;
    case SQLITE_FULL:
        kind = Kind::DiskFull;
        break;
    case SQLITE_IOERR:
        kind = Kind::Io;
        break;
    case SQLITE_CANTOPEN:
        kind = Kind::CannotOpen;
        break;
    case SQLITE_CONSTRAINT:
        kind = Kind::Constraint;
        break;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
    case SQLITE_ERROR:
        kind = Kind::Misuse;
        break;
    default:
        break;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_connection));
    return SQLiteError(kind, message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode))
                                               : message,
                       m_filePath, resultCode);
}
