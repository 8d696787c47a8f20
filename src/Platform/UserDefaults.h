#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QVariant>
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

    [[nodiscard]] QString filePath() const { return m_filePath; }
    // Set when the file existed but could not be read; the damaged file was moved aside.
    [[nodiscard]] QString loadError() const;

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
    void scheduleWrite(const QString &changedKey);

    const QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    bool m_dirty = false;
    QString m_loadError;
    QTimer *m_writeTimer = nullptr;
};
