#pragma once

#include "Platform/SQLiteDatabase.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The record types of the application's object store. Each carries the store's identifier of
// its row: 0 until inserted, then fixed and never reused, so it is the record's identity
// (two records with equal values are still two records).

// Part of the schema only: nothing creates, reads or deletes Item records.
struct Item
{
    qint64 id = 0;
    QDateTime timestamp;
};

// One WHOIS or RDAP lookup result, kept per query text.
struct WhoisEntry
{
    qint64 id = 0;
    QString query;    // exactly as typed
    QString response; // RDAP JSON text or whois text
    QDateTime created;
    QDateTime refreshed;
    QDateTime accessed;
    bool isBookmarked = false;

    [[nodiscard]] bool isStored() const { return id != 0; }
};

// One finished speed test.
struct SpeedTestResult
{
    qint64 id = 0;
    QDateTime created;
    double latency = 0;       // seconds
    double downloadSpeed = 0; // megabits per second
    double uploadSpeed = 0;   // megabits per second
    QString serverName;
    QString country;

    [[nodiscard]] bool isStored() const { return id != 0; }
};

// The application's persistent object store: the schema Item, WhoisEntry, SpeedTestResult at
// version 1.0.0 in "default.store" in the storage folder, over SQLiteDatabase. The application
// opens one at start-up and keeps it for the process's life; every main window's tools use it.
//
// Every change is saved when its call returns (there is nothing pending to save), and each
// change emits the matching signal so that lists showing records can follow the store.
// Dates are kept to the millisecond.
//
// Main thread only, like the platform's main context: create it, call it and connect to it on
// the main thread; it must not be used from other threads.
class ModelContainer final : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kStoreFileName = "default.store";
    static constexpr auto kSchemaVersion = "1.0.0";

    // The store's schema, as declared to SQLiteDatabase.
    [[nodiscard]] static SQLiteSchema schema();

    // Opens or creates FOLDER/default.store, creating FOLDER when missing. A store file that
    // cannot be used (not a database, damaged, another schema version) is moved aside and a new
    // store started; recoveryNotice() then says so. Fails when the folder or the file cannot be
    // used at all; the error's description completes "Could not create ModelContainer: ".
    [[nodiscard]] static SQLiteResult<std::unique_ptr<ModelContainer>>
    open(const QString &storageFolder, QObject *parent = nullptr);
    // open() over the storage folder: <Application Support>/<bundle identifier>.
    [[nodiscard]] static SQLiteResult<std::unique_ptr<ModelContainer>>
    openDefault(QObject *parent = nullptr);
    [[nodiscard]] static QString defaultStorageFolder();

    ~ModelContainer() override;

    [[nodiscard]] QString storeFilePath() const;
    // The schema version the store file records.
    [[nodiscard]] SQLiteResult<QString> storedSchemaVersion() const;

    // Set when the store file found at open could not be used: a sentence for the user naming
    // the reason and where the old file was moved. Shown once by the application.
    [[nodiscard]] const std::optional<QString> &recoveryNotice() const { return m_recoveryNotice; }
    // Where the unusable file was moved; empty when nothing was.
    [[nodiscard]] const QString &movedAsidePath() const { return m_movedAsidePath; }

    // All WHOIS entries, the most recently accessed first (ties: the later inserted first).
    [[nodiscard]] SQLiteResult<std::vector<WhoisEntry>> fetchWhoisEntries() const;
    // The entries whose query equals QUERY exactly (case and spaces count), oldest first.
    [[nodiscard]] SQLiteResult<std::vector<WhoisEntry>> fetchWhoisEntries(const QString &query) const;
    // Stores a new entry and sets its id.
    SQLiteResult<void> insert(WhoisEntry &entry);
    // Writes every field of a stored entry. False when no entry has that id.
    SQLiteResult<bool> update(const WhoisEntry &entry);
    // False when no entry has that id.
    SQLiteResult<bool> remove(const WhoisEntry &entry);

    // All speed-test results, newest first (by created; ties: the later inserted first).
    [[nodiscard]] SQLiteResult<std::vector<SpeedTestResult>> fetchSpeedTestResults() const;
    // Stores a new result and sets its id.
    SQLiteResult<void> insert(SpeedTestResult &result);
    // False when no result has that id.
    SQLiteResult<bool> remove(const SpeedTestResult &result);
    // Removes the given results in one transaction: all or none.
    SQLiteResult<void> remove(const std::vector<SpeedTestResult> &results);

Q_SIGNALS:
    void whoisEntriesChanged();
    void speedTestResultsChanged();

private:
    ModelContainer(std::unique_ptr<SQLiteDatabase> database, QObject *parent);
    void checkThread() const;

    std::unique_ptr<SQLiteDatabase> m_database;
    const SQLiteTable *m_whoisTable;
    const SQLiteTable *m_speedTestTable;
    std::optional<QString> m_recoveryNotice;
    QString m_movedAsidePath;
};
