#include "Modules/Data/Converter/ConverterViewModel.h"

#include "Platform/AtomicFile.h"
#include "Modules/Data/Converter/ConverterFactory.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <cstdio>

namespace {

const QString kDidLoadDemoKey = QStringLiteral("converter.didLoadDemo");

} // namespace

ConverterViewModel::ConverterViewModel(QString windowID, QObject *parent)
    : QObject(parent),
      m_windowID(std::move(windowID)),
      m_recentFilesStore(RecentURLStore::forList(RecentList::Converter))
{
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
    return QStringLiteral("converter.") + m_windowID + QLatin1String(suffix);
}

QString ConverterViewModel::input() const
{
    return UserDefaults::standard().string(key(".input.text")).value_or(QString());
}

void ConverterViewModel::setInput(const QString &text)
{
    if (text == input())
        return;
    UserDefaults::standard().setString(key(".input.text"), text);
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
    const auto raw = UserDefaults::standard().string(key(".input.format"));
    return raw ? DataFormats::fromRawValue(*raw).value_or(DataFormat::json) : DataFormat::json;
}

DataFormat ConverterViewModel::outputFormat() const
{
    const auto raw = UserDefaults::standard().string(key(".output.format"));
    return raw ? DataFormats::fromRawValue(*raw).value_or(DataFormat::yaml) : DataFormat::yaml;
}

void ConverterViewModel::setInputFormat(DataFormat format)
{
    if (format == inputFormat() && UserDefaults::standard().contains(key(".input.format")))
        return;
    UserDefaults::standard().setString(key(".input.format"), DataFormats::rawValue(format));
    Q_EMIT formatsChanged();
    convert();
}

void ConverterViewModel::setOutputFormat(DataFormat format)
{
    if (format == outputFormat() && UserDefaults::standard().contains(key(".output.format")))
        return;
    UserDefaults::standard().setString(key(".output.format"), DataFormats::rawValue(format));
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
    m_recentFiles = m_recentFilesStore.load();
    Q_EMIT recentFilesChanged();
    auto &defaults = UserDefaults::standard();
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
        UserDefaults::standard().setString(key(".input.text"), text);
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
        UserDefaults::standard().setString(key(".input.text"), text);
        Q_EMIT inputChanged();
        scheduleDelayedConversion();
    }
    if (const auto format = detectFormat(path))
        setInputFormat(*format);
    m_recentFiles = m_recentFilesStore.record(path, bookmark, replacing);
    Q_EMIT recentFilesChanged();
    return std::nullopt;
}

std::optional<QString> ConverterViewModel::resolveRecentFile(const RecentURLItem &item)
{
    const auto path = m_recentFilesStore.resolve(item);
    if (!path) {
        m_recentFiles = m_recentFilesStore.remove(item.id);
        Q_EMIT recentFilesChanged();
    }
    return path;
}

void ConverterViewModel::clearRecentFiles()
{
    m_recentFilesStore.clear();
    m_recentFiles.clear();
    Q_EMIT recentFilesChanged();
}

QString ConverterViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return RecentURLStore::menuTitle(item, m_recentFiles);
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
