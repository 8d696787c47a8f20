#pragma once

#include "Modules/Generators/DataGenerator/DataGeneration.h"
#include "Modules/Generators/DataGenerator/DataGeneratorField.h"

#include <QObject>
#include <QString>
#include <QUuid>

// What the data generator's model asks of its window: the pasteboard. The view implements it
// with the clipboard, tests with a recorder. Main thread.
class DataGeneratorHost
{
public:
    virtual ~DataGeneratorHost() = default;
    virtual void copyToClipboard(const QString &text) = 0;
};

// The data generator of one window without its widgets: the field list, the row count and the
// output format kept in the user defaults under the window's identifier, and the last output in
// "generatedData.<windowID>.txt" in the storage folder. Generation runs on the thread pool; the
// newest request's text lands. Main thread.
class DataGeneratorViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinRows = 1;
    static constexpr int kMaxRows = 1000;

    DataGeneratorViewModel(QString windowID, DataGeneratorHost *host, QObject *parent = nullptr);

    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    [[nodiscard]] QString fieldsKey() const;
    [[nodiscard]] QString rowCountKey() const;
    [[nodiscard]] QString outputFormatKey() const;
    [[nodiscard]] QString generatedDataPath() const;

    // The screen came on screen: the stored fields (with fresh identifiers), the row count's
    // text and the last output; nothing is generated.
    void screenDidAppear();

    [[nodiscard]] const QList<Field> &fields() const { return m_fields; }
    // Every assignment saves the list.
    void setFields(QList<Field> fields);
    void addField();
    void moveFieldUp(const QUuid &id);
    void moveFieldDown(const QUuid &id);
    void deleteField(const QUuid &id);
    void renameField(const QUuid &id, const QString &name);
    // A new type takes that type's default settings; the same type changes nothing.
    void setFieldType(const QUuid &id, FieldType type);
    void setFieldSettings(const QUuid &id, const FieldSettingsValue &settings);
    [[nodiscard]] std::optional<Field> field(const QUuid &id) const;

    // The stored count, read within 1...1000.
    [[nodiscard]] qint64 rowCount() const;
    // Clamped to 1...1000.
    void setRowCount(qint64 count);
    [[nodiscard]] const QString &rowCountText() const { return m_rowCountText; }
    // The rows entry was edited: digits only, clamped, the entry corrected where it must be.
    void updateRowCount(const QString &text);

    [[nodiscard]] QString outputFormatRaw() const;
    [[nodiscard]] DataGeneration::OutputFormat outputFormat() const;
    // Stores the choice and generates with it at once.
    void setOutputFormat(DataGeneration::OutputFormat format);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool canGenerate() const { return !m_fields.isEmpty(); }
    // Starts making the rows; text() and textChanged() follow when they are done.
    void generateData();
    [[nodiscard]] bool isGenerating() const { return m_isGenerating; }
    void copy();

    // Reads a whole file as UTF-8 (invalid sequences become U+FFFD); empty when unreadable.
    [[nodiscard]] static QString loadText(const QString &path);
    // Replaces PATH's content with TEXT in one step (a temporary file renamed over it); the
    // problem when it cannot.
    static std::optional<QString> writeOutputFile(const QString &path, const QString &text);

Q_SIGNALS:
    // The list's shape changed (a field added, moved, removed, or its type changed).
    void fieldsChanged();
    void rowCountChanged();
    void rowCountTextChanged();
    void outputFormatChanged();
    void textChanged();

private:
    [[nodiscard]] qsizetype indexOf(const QUuid &id) const;
    void saveFields();
    void loadFields();
    void setRowCountText(const QString &text);
    void finishGeneration(quint64 generation, const QString &text);

    const QString m_windowID;
    DataGeneratorHost *m_host;
    QList<Field> m_fields;
    QString m_rowCountText = QStringLiteral("10");
    QString m_text;
    quint64 m_generation = 0;
    bool m_isGenerating = false;
};
