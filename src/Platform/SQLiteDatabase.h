#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A failed store operation. description() is the text shown to the user.
class SQLiteError final
{
public:
    enum class Kind {
        FolderUnusable,     // the folder of the file cannot be created or is not a folder
        CannotOpen,         // the file cannot be opened or created (permissions, a folder there)
        NotADatabase,       // the file is not an SQLite database
        Corrupt,            // the file is damaged
        IncompatibleSchema, // another schema or schema version, or foreign objects in the file
        MoveAsideFailed,    // an unusable file could not be renamed out of the way
        Busy,               // another process holds the file locked
        ReadOnly,
        DiskFull,
        Io,
        Constraint,   // a value broke a column rule (a missing required value, a bad Boolean)
        TypeMismatch, // a value of another type than its column's
        Misuse,       // a programming error: an unknown table, a wrong number of values
        Other,
    };

    SQLiteError(Kind kind, QString detail, QString path = {}, int resultCode = 0);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The SQLite extended result code, or 0 when the error did not come from SQLite.
    [[nodiscard]] int resultCode() const { return m_resultCode; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] QString description() const;

    // True for the kinds that say the file itself cannot serve as this store (so it is moved
    // aside); false for conditions that may pass (a lock, a full disk, permissions).
    [[nodiscard]] bool meansUnusableFile() const;

private:
    Kind m_kind;
    QString m_detail;
    QString m_path;
    int m_resultCode;
};

// A value or an SQLiteError.
template<typename T>
class [[nodiscard]] SQLiteResult final
{
public:
    SQLiteResult(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    SQLiteResult(SQLiteError error) : m_value(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] T &value() & { return std::get<0>(m_value); }
    [[nodiscard]] const T &value() const & { return std::get<0>(m_value); }
    // By value from a temporary result, so `for (auto &x : *db.fetch(...))` does not dangle.
    [[nodiscard]] T value() && { return std::get<0>(std::move(m_value)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T operator*() && { return std::move(*this).value(); }
    [[nodiscard]] const SQLiteError &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, SQLiteError> m_value;
};

template<>
class [[nodiscard]] SQLiteResult<void> final
{
public:
    SQLiteResult() = default;
    SQLiteResult(SQLiteError error) : m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const SQLiteError &error() const { return *m_error; }

private:
    std::optional<SQLiteError> m_error;
};

enum class SQLiteColumnType {
    Text,
    Integer,  // 64-bit signed
    Real,     // 64-bit floating point; NaN cannot be stored (SQLite keeps it as NULL)
    Boolean,  // stored as integer 0 or 1
    DateTime, // stored as integer milliseconds since 1970-01-01T00:00:00Z
    Blob,
};

// One stored value. Each alternative matches one column type; null is the absent value.
class SQLiteValue final
{
public:
    SQLiteValue() = default;
    SQLiteValue(std::nullptr_t) {}
    SQLiteValue(qint64 value) : m_value(value) {}
    SQLiteValue(int value) : m_value(qint64(value)) {}
    SQLiteValue(double value) : m_value(value) {}
    SQLiteValue(bool value) : m_value(value) {}
    SQLiteValue(QString value) : m_value(std::move(value)) {}
    SQLiteValue(QByteArray value) : m_value(std::move(value)) {}
    SQLiteValue(QDateTime value) : m_value(std::move(value)) {}
    // A C string would silently become a Boolean.
    SQLiteValue(const char *) = delete;

    [[nodiscard]] bool isNull() const { return m_value.index() == 0; }
    // The column type this value fits; nothing for null.
    [[nodiscard]] std::optional<SQLiteColumnType> type() const;

    // Each accessor gives the value when it holds that type, else an empty value.
    [[nodiscard]] qint64 toInteger() const { return get<qint64>(); }
    [[nodiscard]] double toReal() const { return get<double>(); }
    [[nodiscard]] bool toBool() const { return get<bool>(); }
    [[nodiscard]] QString toText() const { return get<QString>(); }
    [[nodiscard]] QByteArray toBlob() const { return get<QByteArray>(); }
    [[nodiscard]] QDateTime toDateTime() const { return get<QDateTime>(); }

    friend bool operator==(const SQLiteValue &, const SQLiteValue &) = default;

private:
    template<typename T>
    T get() const
    {
        const T *value = std::get_if<T>(&m_value);
        return value ? *value : T{};
    }

    std::variant<std::monostate, qint64, double, bool, QString, QByteArray, QDateTime> m_value;
};

// A column declared in code. Names are plain identifiers (letters, digits, underscores,
// starting with a letter); every table also has the implicit primary key "id".
struct SQLiteColumn
{
    QString name;
    SQLiteColumnType type = SQLiteColumnType::Text;
    bool nullable = false;
    // The column's default in the file's schema; null for none. Boolean, Integer and Real only.
    SQLiteValue defaultValue;
};

// A table declared in code. Its rows have an "id" primary key that is never reused, so a
// record's id stays its identity even after other records were deleted.
struct SQLiteTable
{
    QString name;
    std::vector<SQLiteColumn> columns;

    // The index of the column called NAME; -1 when there is none.
    [[nodiscard]] int columnIndex(QStringView name) const;
};

struct SQLiteSchema
{
    // "major.minor.patch"; the file must hold exactly this version to be used.
    QString version;
    std::vector<SQLiteTable> tables;
};

// A stored row: its id and the values of the table's columns in declaration order.
struct SQLiteRow
{
    qint64 id = 0;
    std::vector<SQLiteValue> values;
};

// What fetch() returns. Column indices refer to the table's declared columns.
struct SQLiteFetch
{
    // Only rows whose column whereColumn equals whereValue (exact, case-sensitive comparison).
    std::optional<int> whereColumn;
    SQLiteValue whereValue;
    // Sorted by this column, ties by id in the same direction; by id ascending when unset.
    std::optional<int> orderByColumn;
    bool descending = false;
    std::optional<qint64> limit;
};

// What search() returns: the rows where any of the listed text columns, lower-cased by SQLite
// (ASCII letters only), is LIKE the pattern, which is bound as a parameter (its "%" and "_" act
// as wildcards). Column indices refer to the table's declared columns.
struct SQLiteSearch
{
    std::vector<int> lowerCaseLikeColumns;
    QString pattern;
    std::optional<int> orderByColumn;
    bool descending = false;
    std::optional<qint64> limit;
};

class SQLiteDatabase;

// A transaction that rolls back unless commit() succeeded. Transactions nest (the inner ones
// are savepoints). Made by SQLiteDatabase::transaction(); must not outlive its database.
class [[nodiscard]] SQLiteTransaction final
{
public:
    SQLiteTransaction(SQLiteTransaction &&other) noexcept;
    SQLiteTransaction &operator=(SQLiteTransaction &&) = delete;
    SQLiteTransaction(const SQLiteTransaction &) = delete;
    ~SQLiteTransaction();

    SQLiteResult<void> commit();
    void rollback();

private:
    friend class SQLiteDatabase;
    SQLiteTransaction(SQLiteDatabase *database, int depth);

    SQLiteDatabase *m_database;
    int m_depth;
    bool m_active = true;
};

// One SQLite database file with a schema declared in code: the store class behind the
// application's object store.
//
// open() creates the file and its folder when missing, and checks an existing file: that it is
// a database, passes PRAGMA quick_check, holds exactly the declared schema version (kept in a
// metadata table and in PRAGMA user_version) and the declared tables, and nothing else. A file
// that fails these checks is renamed to "<name>.corrupt-<time>" (with its -wal, -shm and
// -journal companions, so the set stays openable), never deleted, and a fresh file is started;
// the result reports it. Conditions that may pass (a lock, a full disk, permissions) are errors
// and leave the file alone.
//
// All SQL is built in here from the declared names; values are always bound parameters. The
// file is kept in WAL mode with full syncs: a committed change survives a crash or power loss.
//
// Not thread-safe: use an instance from one thread at a time (the store uses the main thread).
class SQLiteDatabase final
{
public:
    struct Recovery
    {
        SQLiteError reason;     // why the file could not be used
        QString movedAsidePath; // where it is now
    };
    struct Opened
    {
        std::unique_ptr<SQLiteDatabase> database;
        // Set when the file was unusable and moved aside before a fresh one was started.
        std::optional<Recovery> recovery;
    };

    static constexpr int kBusyTimeoutMs = 5000;

    [[nodiscard]] static SQLiteResult<Opened> open(const QString &filePath, SQLiteSchema schema);
    // A database that is only read, such as one among the application's resources (a path
    // starting with ":/", read in place from memory). The file is neither checked nor changed;
    // a table or column the file lacks fails the query that names it.
    [[nodiscard]] static SQLiteResult<std::unique_ptr<SQLiteDatabase>>
    openReadOnly(const QString &filePath, SQLiteSchema schema);

    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase &) = delete;
    SQLiteDatabase &operator=(const SQLiteDatabase &) = delete;

    [[nodiscard]] const QString &filePath() const { return m_filePath; }
    [[nodiscard]] const SQLiteSchema &schema() const { return m_schema; }
    // The table declared with NAME; nullptr when none is.
    [[nodiscard]] const SQLiteTable *table(QStringView name) const;

    // The schema version as the file records it.
    [[nodiscard]] SQLiteResult<QString> storedSchemaVersion();
    // The journal mode in effect ("wal" normally).
    [[nodiscard]] SQLiteResult<QString> journalMode();

    // TABLE must be one of this database's schema's tables (from table()); VALUES holds one
    // value per declared column, in order. insert() returns the new row's id.
    SQLiteResult<qint64> insert(const SQLiteTable &table, const std::vector<SQLiteValue> &values);
    // True when a row with ID existed and was changed.
    SQLiteResult<bool> update(const SQLiteTable &table, qint64 id,
                              const std::vector<SQLiteValue> &values);
    // True when a row with ID existed and was deleted.
    SQLiteResult<bool> remove(const SQLiteTable &table, qint64 id);
    [[nodiscard]] SQLiteResult<std::vector<SQLiteRow>> fetch(const SQLiteTable &table,
                                                             const SQLiteFetch &request = {});
    [[nodiscard]] SQLiteResult<qint64> count(const SQLiteTable &table);
    [[nodiscard]] SQLiteResult<std::vector<SQLiteRow>> search(const SQLiteTable &table,
                                                              const SQLiteSearch &request);

    [[nodiscard]] SQLiteResult<SQLiteTransaction> transaction();

    // Encodes a schema version as PRAGMA user_version: major * 10000 + minor * 100 + patch;
    // nothing when VERSION is not three numbers that fit.
    [[nodiscard]] static std::optional<int> userVersion(const QString &version);

private:
    friend class SQLiteTransaction;

    SQLiteDatabase(QString filePath, SQLiteSchema schema, sqlite3 *connection);

    static SQLiteResult<std::unique_ptr<SQLiteDatabase>> openFile(const QString &filePath,
                                                                  const SQLiteSchema &schema);
    SQLiteResult<void> prepareFile();
    // True when the file is new and empty; an error when it cannot serve as this store.
    SQLiteResult<bool> checkFile();
    SQLiteResult<void> checkExistingSchema();
    SQLiteResult<void> createSchema();

    // A cached prepared statement for SQL built in this class; reset and unbound after use.
    SQLiteResult<sqlite3_stmt *> statement(const QString &sql);
    SQLiteResult<void> execute(const QString &sql);
    // The first column of the first row of SQL, read as an integer.
    SQLiteResult<qint64> integerQuery(const QString &sql);
    SQLiteResult<void> checkTable(const SQLiteTable &table) const;
    SQLiteResult<void> bind(sqlite3_stmt *statement, int index, const SQLiteTable &table,
                            const SQLiteColumn &column, const SQLiteValue &value);
    SQLiteError lastError(int resultCode) const;
    // Steps SELECT (the id, then TABLE's columns) to its end.
    SQLiteResult<std::vector<SQLiteRow>> readRows(sqlite3_stmt *select, const SQLiteTable &table);
    // "SELECT id, columns... FROM table".
    [[nodiscard]] static QString selectAll(const SQLiteTable &table);

    QString m_filePath;
    SQLiteSchema m_schema;
    sqlite3 *m_connection;
    QHash<QString, sqlite3_stmt *> m_statements;
    int m_transactionDepth = 0;
};
