#include "Modules/Generators/DataGenerator/DataGeneratorViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

#include <cstdio>

DataGeneratorViewModel::DataGeneratorViewModel(QString windowID, DataGeneratorHost *host,
                                               QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host)
{
}

QString DataGeneratorViewModel::fieldsKey() const
{
    return QStringLiteral("datagenerator.") + m_windowID + QStringLiteral(".fields");
}

QString DataGeneratorViewModel::rowCountKey() const
{
    return QStringLiteral("datagenerator.") + m_windowID + QStringLiteral(".rowCount");
}

QString DataGeneratorViewModel::outputFormatKey() const
{
    return QStringLiteral("datagenerator.") + m_windowID + QStringLiteral(".outputFormat");
}

QString DataGeneratorViewModel::generatedDataPath() const
{
    return FileManager::storageURL(QStringLiteral("generatedData.") + m_windowID
                                   + QStringLiteral(".txt"));
}

void DataGeneratorViewModel::screenDidAppear()
{
    loadFields();
    setRowCountText(QString::number(rowCount()));
    m_text = loadText(generatedDataPath());
    Q_EMIT textChanged();
}

void DataGeneratorViewModel::loadFields()
{
    const auto bytes = UserDefaults::standard().data(fieldsKey());
    if (!bytes)
        return;
    if (auto decoded = FieldListJSON::decode(*bytes))
        setFields(std::move(*decoded));
}

void DataGeneratorViewModel::saveFields()
{
    UserDefaults::standard().set(fieldsKey(), FieldListJSON::encode(m_fields));
}

void DataGeneratorViewModel::setFields(QList<Field> fields)
{
    m_fields = std::move(fields);
    saveFields();
    Q_EMIT fieldsChanged();
}

qsizetype DataGeneratorViewModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).id == id)
            return i;
    return -1;
}

std::optional<Field> DataGeneratorViewModel::field(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_fields.at(index);
}

void DataGeneratorViewModel::addField()
{
    QList<Field> fields = m_fields;
    fields.append(Field::make(QString(), FieldType::uuid));
    setFields(std::move(fields));
}

void DataGeneratorViewModel::moveFieldUp(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index <= 0)
        return;
    QList<Field> fields = m_fields;
    fields.swapItemsAt(index, index - 1);
    setFields(std::move(fields));
}

void DataGeneratorViewModel::moveFieldDown(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || index + 1 >= m_fields.size())
        return;
    QList<Field> fields = m_fields;
    fields.swapItemsAt(index, index + 1);
    setFields(std::move(fields));
}

void DataGeneratorViewModel::deleteField(const QUuid &id)
{
    QList<Field> fields = m_fields;
    fields.removeIf([&](const Field &field) { return field.id == id; });
    if (fields.size() != m_fields.size())
        setFields(std::move(fields));
}

void DataGeneratorViewModel::renameField(const QUuid &id, const QString &name)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_fields.at(index).name == name)
        return;
    // Saved keystroke by keystroke; the row's own entry already shows the text.
    m_fields[index].name = name;
    saveFields();
}

void DataGeneratorViewModel::setFieldType(const QUuid &id, FieldType type)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_fields.at(index).type == type)
        return;
    QList<Field> fields = m_fields;
    fields[index].type = type;
    fields[index].settings = FieldSettings::defaultFor(type);
    setFields(std::move(fields));
}

void DataGeneratorViewModel::setFieldSettings(const QUuid &id, const FieldSettingsValue &settings)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    m_fields[index].settings = settings;
    saveFields();
}

qint64 DataGeneratorViewModel::rowCount() const
{
    // A stored count outside the field's range (an edited defaults file) is read as its bound.
    return std::clamp<qint64>(UserDefaults::standard().integer(rowCountKey(), 10), kMinRows, kMaxRows);
}

void DataGeneratorViewModel::setRowCount(qint64 count)
{
    const qint64 clamped = std::clamp<qint64>(count, kMinRows, kMaxRows);
    const bool changed = clamped != rowCount() || !UserDefaults::standard().contains(rowCountKey());
    UserDefaults::standard().setInteger(rowCountKey(), clamped);
    // The entry follows the count unless it already says exactly that.
    if (m_rowCountText != QString::number(clamped) && changed)
        setRowCountText(QString::number(clamped));
    if (changed)
        Q_EMIT rowCountChanged();
}

void DataGeneratorViewModel::setRowCountText(const QString &text)
{
    if (m_rowCountText == text)
        return;
    m_rowCountText = text;
    Q_EMIT rowCountTextChanged();
}

void DataGeneratorViewModel::updateRowCount(const QString &text)
{
    QString digits = text;
    digits.removeIf([](QChar c) { return c < u'0' || c > u'9'; });
    if (digits != text) {
        // The filtered text goes back into the entry, which runs this again.
        setRowCountText(digits);
        updateRowCount(digits);
        return;
    }
    m_rowCountText = text;
    if (text.isEmpty())
        return;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return;
    const qint64 clamped = std::clamp<qint64>(number, kMinRows, kMaxRows);
    const qint64 before = rowCount();
    UserDefaults::standard().setInteger(rowCountKey(), clamped);
    if (clamped != number)
        setRowCountText(QString::number(clamped));
    else if (clamped != before)
        // "007" becomes "7" when the count changes; when it stays, the entry keeps its text.
        setRowCountText(QString::number(clamped));
    if (clamped != before)
        Q_EMIT rowCountChanged();
}

QString DataGeneratorViewModel::outputFormatRaw() const
{
    return UserDefaults::standard().string(outputFormatKey()).value_or(QStringLiteral("JSON"));
}

DataGeneration::OutputFormat DataGeneratorViewModel::outputFormat() const
{
    return DataGeneration::outputFormatFor(outputFormatRaw());
}

void DataGeneratorViewModel::setOutputFormat(DataGeneration::OutputFormat format)
{
    UserDefaults::standard().setString(outputFormatKey(), DataGeneration::rawValue(format));
    Q_EMIT outputFormatChanged();
    generateData();
}

void DataGeneratorViewModel::generateData()
{
    // Rows and their text are made on the thread pool; only the newest request's result lands.
    const quint64 generation = ++m_generation;
    const QList<Field> fields = m_fields;
    const qint64 rowTotal = rowCount();
    const DataGeneration::OutputFormat format = outputFormat();
    m_isGenerating = true;
    QPointer<DataGeneratorViewModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, fields, rowTotal, format] {
        FakeDataGenerator generator;
        const QList<DataGeneration::Row> rows = DataGeneration::generateRows(fields, rowTotal, generator);
        QString text = DataGeneration::render(fields, rows, format);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, text = std::move(text)] {
                if (self)
                    self->finishGeneration(generation, text);
            },
            Qt::QueuedConnection);
    });
}

void DataGeneratorViewModel::finishGeneration(quint64 generation, const QString &text)
{
    if (generation != m_generation)
        return;
    m_isGenerating = false;
    m_text = text;
    Q_EMIT textChanged();
    if (const auto problem = writeOutputFile(generatedDataPath(), m_text))
        std::fprintf(stderr, "Could not keep the generated data: %s\n",
                     problem->toLocal8Bit().constData());
}

void DataGeneratorViewModel::copy()
{
    if (m_host)
        m_host->copyToClipboard(m_text);
}

QString DataGeneratorViewModel::loadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

std::optional<QString> DataGeneratorViewModel::writeOutputFile(const QString &path,
                                                               const QString &text)
{
    if (const auto error = AtomicFile::write(path, text.toUtf8(), AtomicFile::ownerOnly()))
        return error->description;
    return std::nullopt;
}
