#include "Platform/SQLiteDatabase.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

using Kind = SQLiteError::Kind;
using Type = SQLiteColumnType;

// Columns of every type, in this order.
enum { Name, Count, Ratio, Flag, When, Data, Note };

SQLiteSchema sampleSchema(const QString &version = QStringLiteral("2.3.4"))
{
    return SQLiteSchema{version,
                        {{QStringLiteral("Sample"),
                          {{QStringLiteral("name"), Type::Text},
                           {QStringLiteral("count"), Type::Integer},
                           {QStringLiteral("ratio"), Type::Real},
                           {QStringLiteral("flag"), Type::Boolean, false, SQLiteValue(false)},
                           {QStringLiteral("when"), Type::DateTime},
                           {QStringLiteral("data"), Type::Blob},
                           {QStringLiteral("note"), Type::Text, true}}},
                         {QStringLiteral("Other"), {{QStringLiteral("value"), Type::Integer}}}}};
}

std::vector<SQLiteValue> sampleRow(const QString &name, qint64 count = 1)
{
    return {name, count, 0.5, true,
            QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC), QByteArray("x"), nullptr};
}

// A plain SQLite connection, to look at and tamper with files behind the class's back.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    bool exec(const char *sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        if (message) {
            ADD_FAILURE() << message;
            sqlite3_free(message);
        }
        return rc == SQLITE_OK;
    }
    // The first column of every row, as text.
    QStringList column(const char *sql)
    {
        QStringList out;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db);
            return out;
        }
        while (sqlite3_step(statement) == SQLITE_ROW)
            out.append(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

class SQLiteDatabaseTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("store.db")) const
    {
        return m_dir.path() + u'/' + name;
    }
    std::unique_ptr<SQLiteDatabase> openFresh(const QString &file, const SQLiteSchema &schema = sampleSchema())
    {
        auto opened = SQLiteDatabase::open(file, schema);
        EXPECT_TRUE(opened.ok()) << (opened ? "" : qPrintable(opened.error().description()));
        if (!opened)
            return nullptr;
        EXPECT_FALSE(opened->recovery.has_value());
        return std::move(opened->database);
    }
    QStringList asideFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SQLiteDatabaseTest, OpeningCreatesFolderFileTablesAndVersion)
{
    const QString file = path(QStringLiteral("a/b/store.db"));
    {
        auto db = openFresh(file);
        ASSERT_TRUE(db);
        EXPECT_EQ(*db->storedSchemaVersion(), QStringLiteral("2.3.4"));
        EXPECT_EQ(*db->journalMode(), QStringLiteral("wal"));
        EXPECT_EQ(*db->count(*db->table(u"Sample")), 0);
    }
    ASSERT_TRUE(QFileInfo(file).isFile());
    RawDatabase raw(file);
    EXPECT_EQ(raw.column("PRAGMA user_version"), QStringList{QStringLiteral("20304")});
    EXPECT_EQ(raw.column("SELECT name FROM pragma_table_list WHERE schema = 'main' AND strict = 1 "
                         "ORDER BY name"),
              (QStringList{QStringLiteral("Other"), QStringLiteral("Sample"),
                           QStringLiteral("StoreMetadata")}));
    EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('Sample')"),
              (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("count"),
                           QStringLiteral("ratio"), QStringLiteral("flag"), QStringLiteral("when"),
                           QStringLiteral("data"), QStringLiteral("note")}));
}

TEST_F(SQLiteDatabaseTest, EveryTypeReadsBackAfterReopening)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'987, Qt::UTC);
    const QDateTime early = QDateTime::fromMSecsSinceEpoch(-62'000'000'000'001, Qt::UTC);
    const QString hostile = QStringLiteral("x'); DROP TABLE Sample; -- \"quoted\" ''");
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    const QByteArray binary("\x00\x01\xfe\xff\x00", 5);
    const std::vector<std::vector<SQLiteValue>> rows{
        {QStringLiteral("Grüße, 東京 🙂 δεδομένα"), std::numeric_limits<qint64>::max(), 0.0125,
         true, when, binary, QStringLiteral("note")},
        {hostile, std::numeric_limits<qint64>::min(), -1e308, false, early, QByteArray(), nullptr},
        {withNul, qint64(0), std::numeric_limits<double>::infinity(), true,
         when.toOffsetFromUtc(3600 * 5 + 1800), QByteArray(100'000, '\xab'), QString()},
    };
    std::vector<qint64> ids;
    {
        auto db = openFresh(path());
        ASSERT_TRUE(db);
        for (const auto &row : rows) {
            auto id = db->insert(*db->table(u"Sample"), row);
            ASSERT_TRUE(id.ok()) << qPrintable(id.error().description());
            ids.push_back(*id);
        }
    }
    auto db = openFresh(path());
    ASSERT_TRUE(db);
    auto fetched = db->fetch(*db->table(u"Sample"));
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(fetched->size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const SQLiteRow &row = fetched->at(i);
        EXPECT_EQ(row.id, ids[i]);
        EXPECT_EQ(row.values[Name].toText(), rows[i][Name].toText());
        EXPECT_EQ(row.values[Count].toInteger(), rows[i][Count].toInteger());
        EXPECT_EQ(row.values[Ratio].toReal(), rows[i][Ratio].toReal());
        EXPECT_EQ(row.values[Flag].type(), Type::Boolean);
        EXPECT_EQ(row.values[Flag].toBool(), rows[i][Flag].toBool());
        // The same instant, to the millisecond, whatever offset it was given with.
        EXPECT_EQ(row.values[When].toDateTime().toMSecsSinceEpoch(),
                  rows[i][When].toDateTime().toMSecsSinceEpoch());
        EXPECT_EQ(row.values[Data].type(), Type::Blob);
        EXPECT_EQ(row.values[Data].toBlob(), rows[i][Data].toBlob());
    }
    EXPECT_EQ(fetched->at(0).values[Note].toText(), QStringLiteral("note"));
    EXPECT_TRUE(fetched->at(1).values[Note].isNull());
    EXPECT_FALSE(fetched->at(2).values[Note].isNull()) << "empty text is not null";
    EXPECT_EQ(fetched->at(2).values[Name].toText().size(), withNul.size());
    EXPECT_EQ(*db->count(*db->table(u"Other")), 0) << "the other table is still there";
}

TEST_F(SQLiteDatabaseTest, FetchFiltersByExactValueAndSortsWithStableTies)
{
    auto db = openFresh(path());
    ASSERT_TRUE(db);
    const SQLiteTable &sample = *db->table(u"Sample");
    const QStringList names{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B"),
                            QStringLiteral(" a"), QStringLiteral("a"),
                            QStringLiteral("' OR '1'='1")};
    const std::vector<qint64> counts{2, 1, 3, 1, 2, 0};
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(db->insert(sample, sampleRow(names[i], counts[size_t(i)])).ok());

    const auto fetchNames = [&](const SQLiteFetch &request) {
        QStringList out;
        for (const SQLiteRow &row : *db->fetch(sample, request))
            out.append(row.values[Name].toText() + u':' + QString::number(row.id));
        return out;
    };
    SQLiteFetch byName;
    byName.whereColumn = Name;
    byName.whereValue = QStringLiteral("a");
    EXPECT_EQ(fetchNames(byName), (QStringList{QStringLiteral("a:2"), QStringLiteral("a:5")}));
    byName.whereValue = QStringLiteral("x' OR '1'='1");
    EXPECT_TRUE(fetchNames(byName).isEmpty()) << "a hostile value is compared, not run";
    byName.whereValue = QStringLiteral("' OR '1'='1");
    EXPECT_EQ(fetchNames(byName), QStringList{QStringLiteral("' OR '1'='1:6")});

    SQLiteFetch byCount;
    byCount.orderByColumn = Count;
    byCount.descending = true;
    EXPECT_EQ(fetchNames(byCount),
              (QStringList{QStringLiteral("B:3"), QStringLiteral("a:5"), QStringLiteral("b:1"),
                           QStringLiteral(" a:4"), QStringLiteral("a:2"),
                           QStringLiteral("' OR '1'='1:6")}));
    byCount.limit = 2;
    EXPECT_EQ(fetchNames(byCount), (QStringList{QStringLiteral("B:3"), QStringLiteral("a:5")}));

    SQLiteFetch nullNotes;
    nullNotes.whereColumn = Note;
    EXPECT_EQ(db->fetch(sample, nullNotes)->size(), 6u) << "a null value finds null cells";
}

TEST_F(SQLiteDatabaseTest, UpdateAndRemoveSayWhetherTheRowExistedAndIdsAreNeverReused)
{
    auto db = openFresh(path());
    ASSERT_TRUE(db);
    const SQLiteTable &sample = *db->table(u"Sample");
    const qint64 first = *db->insert(sample, sampleRow(QStringLiteral("one")));
    const qint64 second = *db->insert(sample, sampleRow(QStringLiteral("two")));

    EXPECT_TRUE(*db->update(sample, first, sampleRow(QStringLiteral("uno"), 7)));
    EXPECT_FALSE(*db->update(sample, 9999, sampleRow(QStringLiteral("none"))));
    EXPECT_TRUE(*db->remove(sample, second));
    EXPECT_FALSE(*db->remove(sample, second));

    const qint64 third = *db->insert(sample, sampleRow(QStringLiteral("three")));
    EXPECT_GT(third, second) << "a deleted record's id must not name a new one";
    auto rows = db->fetch(sample);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).values[Name].toText(), QStringLiteral("uno"));
    EXPECT_EQ(rows->at(0).values[Count].toInteger(), 7);
}

TEST_F(SQLiteDatabaseTest, ValuesThatDoNotFitTheirColumnAreRefused)
{
    auto db = openFresh(path());
    ASSERT_TRUE(db);
    const SQLiteTable &sample = *db->table(u"Sample");
    const SQLiteTable foreign{QStringLiteral("Sample"), sample.columns};
    struct Case
    {
        const char *what;
        int column;
        SQLiteValue value;
        Kind kind;
    };
    const std::vector<Case> cases{
        {"integer into text", Name, qint64(3), Kind::TypeMismatch},
        {"text into integer", Count, QStringLiteral("3"), Kind::TypeMismatch},
        {"integer into real", Ratio, qint64(3), Kind::TypeMismatch},
        {"integer into Boolean", Flag, qint64(2), Kind::TypeMismatch},
        {"text into date", When, QStringLiteral("2024-01-01"), Kind::TypeMismatch},
        {"null into required", Name, nullptr, Kind::Constraint},
        {"invalid date", When, QDateTime(), Kind::Constraint},
        {"NaN into real", Ratio, std::nan(""), Kind::Constraint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto row = sampleRow(QStringLiteral("x"));
        row[size_t(c.column)] = c.value;
        auto inserted = db->insert(sample, row);
        ASSERT_FALSE(inserted.ok());
        EXPECT_EQ(inserted.error().kind(), c.kind) << qPrintable(inserted.error().description());
        EXPECT_FALSE(inserted.error().description().isEmpty());
    }
    auto shortRow = sampleRow(QStringLiteral("x"));
    shortRow.pop_back();
    EXPECT_EQ(db->insert(sample, shortRow).error().kind(), Kind::Misuse);
    EXPECT_EQ(db->insert(foreign, sampleRow(QStringLiteral("x"))).error().kind(), Kind::Misuse)
        << "only the schema's own tables are used";
    EXPECT_EQ(*db->count(sample), 0);
}

TEST_F(SQLiteDatabaseTest, SchemasWithUnusableNamesAreRefused)
{
    const std::vector<SQLiteSchema> schemas{
        {QStringLiteral("1.0"), {}},
        {QStringLiteral("1.0.0"), {{QStringLiteral("x\"; DROP TABLE y"), {}}}},
        {QStringLiteral("1.0.0"), {{QStringLiteral("sqlite_master"), {}}}},
        {QStringLiteral("1.0.0"), {{QStringLiteral("T"), {{QStringLiteral("id"), Type::Text}}}}},
        {QStringLiteral("1.0.0"), {{QStringLiteral("T"), {}}, {QStringLiteral("t"), {}}}},
    };
    for (const SQLiteSchema &schema : schemas) {
        auto opened = SQLiteDatabase::open(path(), schema);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().kind(), Kind::Misuse);
    }
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(SQLiteDatabaseTest, TransactionsRollBackUnlessCommitted)
{
    auto db = openFresh(path());
    ASSERT_TRUE(db);
    const SQLiteTable &sample = *db->table(u"Sample");
    {
        auto transaction = db->transaction();
        ASSERT_TRUE(transaction.ok());
        ASSERT_TRUE(db->insert(sample, sampleRow(QStringLiteral("dropped"))).ok());
    }
    EXPECT_EQ(*db->count(sample), 0);
    {
        auto outer = db->transaction();
        ASSERT_TRUE(outer.ok());
        ASSERT_TRUE(db->insert(sample, sampleRow(QStringLiteral("kept"))).ok());
        {
            auto inner = db->transaction();
            ASSERT_TRUE(inner.ok());
            ASSERT_TRUE(db->insert(sample, sampleRow(QStringLiteral("inner"))).ok());
        }
        EXPECT_EQ(*db->count(sample), 1) << "the inner level rolled back alone";
        ASSERT_TRUE(outer->commit().ok());
        EXPECT_FALSE(outer->commit().ok()) << "committed twice";
    }
    db.reset();
    db = openFresh(path());
    auto rows = db->fetch(*db->table(u"Sample"));
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->at(0).values[Name].toText(), QStringLiteral("kept"));
}

// Files that cannot serve as the store: each is moved aside whole and a fresh store started.
struct UnusableFile
{
    const char *name;
    Kind kind;
    // Makes the file at PATH.
    std::function<void(const QString &path)> make;
};

void PrintTo(const UnusableFile &file, std::ostream *out)
{
    *out << file.name;
}

class SQLiteUnusableFileTest : public SQLiteDatabaseTest,
                               public ::testing::WithParamInterface<UnusableFile>
{
};

TEST_P(SQLiteUnusableFileTest, IsMovedAsideAndAFreshStoreWorks)
{
    const QString file = path();
    GetParam().make(file);
    ASSERT_TRUE(QFileInfo::exists(file));
    const QByteArray before = readFile(file);
    const QByteArray walBefore = readFile(file + QStringLiteral("-wal"));

    auto opened = SQLiteDatabase::open(file, sampleSchema());
    ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().description());
    ASSERT_TRUE(opened->recovery.has_value());
    EXPECT_EQ(opened->recovery->reason.kind(), GetParam().kind)
        << qPrintable(opened->recovery->reason.description());
    const QString aside = opened->recovery->movedAsidePath;
    EXPECT_TRUE(aside.startsWith(file + QStringLiteral(".corrupt-"))) << qPrintable(aside);
    EXPECT_EQ(readFile(aside), before) << "the aside file keeps the old bytes";
    if (!walBefore.isEmpty()) {
        EXPECT_EQ(readFile(aside + QStringLiteral("-wal")), walBefore) << "companions move with it";
    }

    SQLiteDatabase &db = *opened->database;
    ASSERT_TRUE(db.insert(*db.table(u"Sample"), sampleRow(QStringLiteral("fresh"))).ok());
    EXPECT_EQ(*db.count(*db.table(u"Sample")), 1);
    EXPECT_EQ(*db.storedSchemaVersion(), QStringLiteral("2.3.4"));
    opened->database.reset();

    // The fresh store now opens without complaint, and the aside file is left alone.
    auto again = SQLiteDatabase::open(file, sampleSchema());
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->recovery.has_value());
    EXPECT_EQ(*again->database->count(*again->database->table(u"Sample")), 1);
    EXPECT_EQ(readFile(aside), before);
}

namespace {

void makeStore(const QString &path, const SQLiteSchema &schema, int rows)
{
    auto opened = SQLiteDatabase::open(path, schema);
    ASSERT_TRUE(opened.ok());
    SQLiteDatabase &db = *opened->database;
    auto transaction = db.transaction();
    for (int i = 0; i < rows; ++i)
        ASSERT_TRUE(db.insert(*db.table(u"Sample"),
                              sampleRow(QString(200, QChar(u'a' + i % 26)), i))
                        .ok());
    ASSERT_TRUE(transaction->commit().ok());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Files, SQLiteUnusableFileTest,
    ::testing::Values(
        UnusableFile{"Garbage", Kind::NotADatabase,
                     [](const QString &path) {
                         QByteArray garbage;
                         for (int i = 0; i < 10'000; ++i)
                             garbage.append(char((i * 7919) % 251));
                         writeFile(path, garbage);
                         // A stale companion must not be replayed into the fresh store.
                         writeFile(path + QStringLiteral("-wal"), QByteArray(4096, 'w'));
                     }},
        UnusableFile{"TextFile", Kind::NotADatabase,
                     [](const QString &path) { writeFile(path, "{\"not\": \"a database\"}\n"); }},
        UnusableFile{"Truncated", Kind::Corrupt,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 2000);
                         QFile file(path);
                         ASSERT_GT(file.size(), 100'000);
                         ASSERT_TRUE(file.resize(file.size() * 6 / 10));
                     }},
        UnusableFile{"TruncatedToHeader", Kind::Corrupt,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 10);
                         QFile file(path);
                         ASSERT_TRUE(file.resize(60));
                     }},
        UnusableFile{"DamagedPage", Kind::Corrupt,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 2000);
                         QFile file(path);
                         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                         file.seek(file.size() / 2);
                         file.write(QByteArray(8192, '\xff'));
                     }},
        UnusableFile{"OtherVersion", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(QStringLiteral("3.0.0")), 3);
                     }},
        UnusableFile{"SomeoneElsesDatabase", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         RawDatabase raw(path);
                         raw.exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                                  "INSERT INTO notes(body) VALUES ('keep me');");
                     }},
        UnusableFile{"VersionButNoTables", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         RawDatabase raw(path);
                         raw.exec("PRAGMA user_version = 7");
                     }},
        UnusableFile{"MissingTable", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 1);
                         RawDatabase raw(path);
                         raw.exec("DROP TABLE Other");
                     }},
        UnusableFile{"ChangedColumn", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 1);
                         RawDatabase raw(path);
                         raw.exec("ALTER TABLE Other ADD COLUMN extra TEXT");
                     }},
        UnusableFile{"ForeignTrigger", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 1);
                         RawDatabase raw(path);
                         raw.exec("CREATE TRIGGER t AFTER INSERT ON Sample BEGIN "
                                  "DELETE FROM Other; END");
                     }},
        UnusableFile{"UnknownTableKind", Kind::IncompatibleSchema,
                     [](const QString &path) {
                         makeStore(path, sampleSchema(), 1);
                         RawDatabase raw(path);
                         raw.exec("CREATE VIRTUAL TABLE v USING fts5(x)");
                         raw.exec("PRAGMA writable_schema = ON;"
                                  "UPDATE sqlite_schema SET sql = 'CREATE VIRTUAL TABLE v USING "
                                  "nosuchmodule(x)' WHERE name = 'v'");
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SQLiteDatabaseTest, AnEmptyFileIsANewStore)
{
    ASSERT_TRUE(writeFile(path(), QByteArray()));
    auto db = openFresh(path());
    ASSERT_TRUE(db);
    EXPECT_EQ(*db->storedSchemaVersion(), QStringLiteral("2.3.4"));
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(SQLiteDatabaseTest, AFolderThatCannotBeMadeGivesATypedError)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("file")), "I am a file"));
    const QString file = path(QStringLiteral("file/store/store.db"));
    auto opened = SQLiteDatabase::open(file, sampleSchema());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind(), Kind::FolderUnusable);
    const QString description = opened.error().description();
    EXPECT_TRUE(description.contains(path(QStringLiteral("file/store")))) << qPrintable(description);
    EXPECT_TRUE(description.contains(QStringLiteral("Not a directory"))) << qPrintable(description);
    EXPECT_EQ(readFile(path(QStringLiteral("file"))), QByteArray("I am a file"));
}

TEST_F(SQLiteDatabaseTest, AFolderInThePlaceOfTheFileIsAnErrorAndIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral("/inside")));
    auto opened = SQLiteDatabase::open(path(), sampleSchema());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind(), Kind::CannotOpen);
    EXPECT_TRUE(QFileInfo(path() + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(SQLiteDatabaseTest, AStoreLockedByAnotherProcessIsAnErrorNotDamage)
{
    makeStore(path(), sampleSchema(), 3);
    RawDatabase holder(path());
    ASSERT_TRUE(holder.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"));
    auto opened = SQLiteDatabase::open(path(), sampleSchema());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind(), Kind::Busy) << qPrintable(opened.error().description());
    EXPECT_TRUE(asideFiles().isEmpty());
    ASSERT_TRUE(holder.exec("COMMIT; PRAGMA locking_mode = NORMAL; SELECT count(*) FROM Sample;"));
}

TEST(SQLiteDatabase, SchemaVersionsEncodeAsUserVersion)
{
    EXPECT_EQ(SQLiteDatabase::userVersion(QStringLiteral("1.0.0")), 10000);
    EXPECT_EQ(SQLiteDatabase::userVersion(QStringLiteral("2.3.4")), 20304);
    EXPECT_EQ(SQLiteDatabase::userVersion(QStringLiteral("1.0")), std::nullopt);
    EXPECT_EQ(SQLiteDatabase::userVersion(QStringLiteral("1.0.0; DROP")), std::nullopt);
    EXPECT_EQ(SQLiteDatabase::userVersion(QStringLiteral("1.100.0")), std::nullopt);
}
