#include "Modules/Data/Converter/ConverterViewModel.h"

#include "Platform/AtomicFile.h"
#include "Modules/Data/Converter/ConverterFactory.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>

#include <cstdio>

namespace {

const QString kDidLoadDemoKey = QStringLiteral("converter.didLoadDemo");

} // namespace

ConverterViewModel::ConverterViewModel(QString windowID, QObject *parent)
    : ConverterViewModel(std::move(windowID), nullptr, UserDefaults::standard(), parent)
{
}

ConverterViewModel::ConverterViewModel(QString windowID, DocumentHost *host, QObject *parent)
    : ConverterViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

const DocumentDescription &ConverterViewModel::description()
{
    static const DocumentDescription described = DocumentDescription::forReader(
        QStringLiteral("converter"), RecentList::Converter, QStringLiteral("Open File"),
        {QStringLiteral("Data files (*.json *.yaml *.yml *.xml *.toml *.csv)")});
    return described;
}

ConverterViewModel::ConverterViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults,
                                       QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    DocumentHooks hooks = DocumentHooks::forReader([this] { return input(); },
                                                   [this](const QString &text) { setInput(text); });
    // A file it cannot read is told, and the input stays as it was.
    hooks.load = [this](const QString &path, const std::optional<QByteArray> &bookmark,
                        const std::optional<QUuid> &replacing) {
        const std::optional<QString> problem = loadFile(path, bookmark, replacing);
        if (problem && m_road->host())
            m_road->host()->showAlert(QStringLiteral("Converter"), *problem);
        return !problem;
    };
    m_road = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_road, &DocumentSession::changed, this, &ConverterViewModel::recentFilesChanged);

    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // Only the text that stayed unchanged for the whole wait is converted.
        if (input() == m_pendingText)
            convert();
    });
}

QString ConverterViewModel::key(const char *suffix) const
{
    return description().keyPrefix + u'.' + m_road->windowID() + QLatin1String(suffix);
}

QString ConverterViewModel::input() const
{
    return m_defaults.string(key(".input.text")).value_or(QString());
}

void ConverterViewModel::setInput(const QString &text)
{
    if (text == input())
        return;
    m_defaults.setString(key(".input.text"), text);
    Q_EMIT inputChanged();
    scheduleDelayedConversion();
    // The empty-input message follows the text at once.
    Q_EMIT resultChanged();
}

void ConverterViewModel::scheduleDelayedConversion()
{
    m_pendingText = input();
    m_debounce.start();
}

DataFormat ConverterViewModel::inputFormat() const
{
    const auto raw = m_defaults.string(key(".input.format"));
    return raw ? DataFormats::fromRawValue(*raw).value_or(DataFormat::json) : DataFormat::json;
}

DataFormat ConverterViewModel::outputFormat() const
{
    const auto raw = m_defaults.string(key(".output.format"));
    return raw ? DataFormats::fromRawValue(*raw).value_or(DataFormat::yaml) : DataFormat::yaml;
}

void ConverterViewModel::setInputFormat(DataFormat format)
{
    if (format == inputFormat() && m_defaults.contains(key(".input.format")))
        return;
    m_defaults.setString(key(".input.format"), DataFormats::rawValue(format));
    Q_EMIT formatsChanged();
    convert();
}

void ConverterViewModel::setOutputFormat(DataFormat format)
{
    if (format == outputFormat() && m_defaults.contains(key(".output.format")))
        return;
    m_defaults.setString(key(".output.format"), DataFormats::rawValue(format));
    Q_EMIT formatsChanged();
    convert();
}

void ConverterViewModel::setResult(QString output, QString error)
{
    m_output = std::move(output);
    m_error = std::move(error);
    m_converting = false;
    Q_EMIT resultChanged();
}

void ConverterViewModel::convert()
{
    const quint64 generation = ++m_generation;
    const QString text = input();
    if (text.isEmpty()) {
        setResult(QString(), QString());
        return;
    }
    const ConverterFactory factory {inputFormat(), outputFormat()};
    if (text.size() < kBackgroundThreshold) {
        auto result = factory.convert(text);
        if (result)
            setResult(std::move(result.value()), QString());
        else
            setResult(QString(), result.error().description);
        return;
    }
    m_converting = true;
    Q_EMIT resultChanged();
    QPointer<ConverterViewModel> self(this);
    QThreadPool::globalInstance()->start([self, factory, text, generation] {
        auto result = factory.convert(text);
        QString output = result ? std::move(result.value()) : QString();
        QString error = result ? QString() : result.error().description;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, output = std::move(output), error = std::move(error)]() mutable {
                if (self && self->m_generation == generation)
                    self->setResult(std::move(output), std::move(error));
            },
            Qt::QueuedConnection);
    });
}

void ConverterViewModel::screenDidAppear()
{
    {
        const QSignalBlocker quiet(m_road);
        m_road->appear();
    }
    Q_EMIT recentFilesChanged();
    auto &defaults = m_defaults;
    if (!defaults.boolValue(kDidLoadDemoKey) && input().isEmpty()) {
        QFile demo(QStringLiteral(":/converter/demo-converter.json"));
        if (demo.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = demo.readAll();
            const QString text = QString::fromUtf8(bytes);
            if (!bytes.isEmpty() && text.toUtf8() == bytes) {
                defaults.setString(key(".input.text"), text);
                defaults.setBool(kDidLoadDemoKey, true);
                Q_EMIT inputChanged();
            }
        }
    }
    convert();
}

void ConverterViewModel::swapFormats()
{
    const DataFormat oldInput = inputFormat();
    const DataFormat oldOutput = outputFormat();
    const QString text = m_output;
    if (text != input()) {
        m_defaults.setString(key(".input.text"), text);
        Q_EMIT inputChanged();
        scheduleDelayedConversion();
    }
    setInputFormat(oldOutput);
    setOutputFormat(oldInput);
}

std::optional<DataFormat> ConverterViewModel::detectFormat(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("json"))
        return DataFormat::json;
    if (extension == QLatin1String("yaml") || extension == QLatin1String("yml"))
        return DataFormat::yaml;
    if (extension == QLatin1String("xml"))
        return DataFormat::xml;
    if (extension == QLatin1String("toml"))
        return DataFormat::toml;
    if (extension == QLatin1String("csv"))
        return DataFormat::csv;
    return std::nullopt;
}

std::optional<QString> ConverterViewModel::loadFile(const QString &path,
                                                    const std::optional<QByteArray> &bookmarkData,
                                                    const std::optional<QUuid> &replacing)
{
    QString problem;
    std::optional<QByteArray> bookmark;
    const std::optional<QByteArray> bytes
        = RecentURLStore::withSecurityScopedAccess(path, [&]() -> std::optional<QByteArray> {
              QFile file(path);
              std::optional<QByteArray> read;
              if (file.open(QIODevice::ReadOnly)) {
                  read = file.readAll();
                  if (file.error() != QFileDevice::NoError)
                      read.reset();
              }
              if (!read)
                  problem = file.errorString();
              bookmark = RecentURLStore::makeBookmark(path);
              return read;
          });
    if (!bookmark)
        bookmark = bookmarkData;
    if (!bytes) {
        const QString line = QStringLiteral("Failed to read file: ") + problem;
        qWarning().noquote() << line;
        return QStringLiteral("The file \u201c%1\u201d could not be read: %2")
            .arg(QFileInfo(path).fileName(), problem);
    }
    // Invalid sequences become U+FFFD, so any readable file yields text.
    const QString text = QString::fromUtf8(*bytes);
    if (text != input()) {
        m_defaults.setString(key(".input.text"), text);
        Q_EMIT inputChanged();
        scheduleDelayedConversion();
    }
    if (const auto format = detectFormat(path))
        setInputFormat(*format);
    m_road->recordRecentFile(path, bookmark, replacing);
    return std::nullopt;
}

std::optional<QString> ConverterViewModel::resolveRecentFile(const RecentURLItem &item)
{
    return m_road->resolveRecentFile(item);
}

void ConverterViewModel::clearRecentFiles()
{
    m_road->clearRecentFiles();
}

QString ConverterViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_road->recentFileTitle(item);
}

QString ConverterViewModel::proposedSaveName() const
{
    return QStringLiteral("converted.") + DataFormats::fileExtension(outputFormat());
}

std::optional<QString> ConverterViewModel::saveOutput(const QString &path) const
{
    if (m_output.isEmpty())
        return std::nullopt;
    const auto error = AtomicFile::write(path, m_output.toUtf8());
    if (!error)
        return std::nullopt;
    const QString problem = error->reason;
    const QString line = QStringLiteral("Failed to save file: ") + problem;
    qWarning().noquote() << line;
    return QStringLiteral("The converted output could not be saved to \u201c%1\u201d: %2")
        .arg(QFileInfo(path).fileName(), problem);
}
