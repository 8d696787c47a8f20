#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QVariant>
#include <QSet>
#include <QVariantMap>

#include <optional>

class QTimer;

// Typed application preferences in one JSON file, standing in for the platform's user defaults.
//
// Values keep their type: Boolean, integer, double, string, data, date, array and dictionary
// (a QSettings INI file would hand back text for all of them, and several rules depend on
// telling a Boolean from a text). The file is rewritten atomically shortly after each change
// and at quit. The getters coerce the way the platform's defaults do (an integer key read as a
// Boolean is true when non-zero, a "YES" text is true), while object() gives the stored value.
//
// A value whose text passes sideFileThreshold is kept in a side file beside the main file
// (same key, type and API), written only when that value changes and read only when asked for,
// so a big text does not ride every write of the small ones. Files are owner-only.
//
// One shared instance, standard(), lives for the process; tests make their own over a path.
// All members are safe to call from any thread; the write happens on the owner's thread.
class UserDefaults final : public QObject
{
    Q_OBJECT

public:
    // The shared defaults over StorageLocations::userDefaultsFile().
    static UserDefaults &standard();

    explicit UserDefaults(QString filePath, QObject *parent = nullptr);
    ~UserDefaults() override;

    static constexpr qint64 sideFileThreshold = 64 * 1024;

    [[nodiscard]] QString filePath() const { return m_filePath; }
    // Set when the file existed but could not be read: a damaged file was moved aside (the text
    // says where), or one that could not be moved or read stays as it was and nothing is
    // written this session. Meant for the user.
    [[nodiscard]] QString loadError() const;
    // Where KEY's value is kept once it is large.
    [[nodiscard]] QString sideFilePath(const QString &key) const;

    // The stored value with its own type: bool, qint64, double, QString, QByteArray, QDateTime,
    // QVariantList or QVariantMap (elements likewise).
    [[nodiscard]] std::optional<QVariant> object(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;

    [[nodiscard]] bool boolValue(const QString &key, bool fallback = false) const;
    [[nodiscard]] qint64 integer(const QString &key, qint64 fallback = 0) const;
    [[nodiscard]] double doubleValue(const QString &key, double fallback = 0.0) const;
    // A string, or a number's text; nothing for other types.
    [[nodiscard]] std::optional<QString> string(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const;
    [[nodiscard]] std::optional<QDateTime> date(const QString &key) const;
    [[nodiscard]] std::optional<QVariantList> array(const QString &key) const;
    // An array whose elements are all strings; nothing otherwise.
    [[nodiscard]] std::optional<QStringList> stringArray(const QString &key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionary(const QString &key) const;

    // Stores VALUE after normalising it to one of the kept types (every integer type becomes
    // qint64, float becomes double, QStringList becomes an array). An invalid or null QVariant
    // removes the key; a value of another type is refused and returns false.
    bool set(const QString &key, const QVariant &value);
    void setBool(const QString &key, bool value) { set(key, value); }
    void setInteger(const QString &key, qint64 value) { set(key, value); }
    void setDouble(const QString &key, double value) { set(key, value); }
    void setString(const QString &key, const QString &value) { set(key, value); }
    void remove(const QString &key);

    // Every key, sorted (tools scan them for a window identifier).
    [[nodiscard]] QStringList allKeys() const;
    [[nodiscard]] QVariantMap dictionaryRepresentation() const;

    // Writes pending changes now. Returns false when the file could not be written.
    bool flush();

    // The file format, exposed for tests and the fuzz target.
    [[nodiscard]] static QByteArray encode(const QVariantMap &values);
    [[nodiscard]] static std::optional<QVariantMap> decode(const QByteArray &bytes,
                                                           QString *error = nullptr);
    // Normalises a value to a kept type; nothing when it cannot be kept.
    [[nodiscard]] static std::optional<QVariant> normalized(const QVariant &value);

Q_SIGNALS:
    // Emitted on the owner's thread after a key was set or removed.
    void valueChanged(const QString &key);
    // Emitted when a write failed; the values stay in memory and the next change tries again.
    void writeFailed(const QString &message);

private:
    void load();
    void moveAside(const QString &reason);
    void scheduleWrite(const QString &changedKey);
    // Reads the side files of KEY (or of every key) not read yet; the lock is held.
    void loadSideValue(const QString &key) const;
    void loadAllSideValues() const;
    void changed(const QString &key);

    const QString m_filePath;
    mutable QMutex m_mutex;
    mutable QVariantMap m_values;
    // Keys whose value is in a side file not read yet, with that file's name.
    mutable QHash<QString, QString> m_unreadSideFiles;
    // Side files that hold the key's current value, and ones no key needs any more.
    QSet<QString> m_currentSideFiles;
    QSet<QString> m_obsoleteSideFiles;
    QHash<QString, quint64> m_generations;
    bool m_dirty = false;
    bool m_writesDisabled = false;
    QString m_loadError;
    QTimer *m_writeTimer = nullptr;
};
