#include "Modules/Text/TextCompare/TextCompareViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimer>


namespace {

const QString kDidLoadDemoKey = QStringLiteral("textCompare.didLoadDemo");

// A window's file, the encoding told by its content (a byte order mark), else UTF-8.
std::optional<QString> readStateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString &path, const QString &text)
{
    if (const auto error = AtomicFile::write(path, text.toUtf8(), AtomicFile::ownerOnly()))
        qWarning("%s", qPrintable(error->description));
}

} // namespace

namespace DiffModes {

QString rawValue(DiffMode mode)
{
    return mode == DiffMode::line ? QStringLiteral("line") : QStringLiteral("word");
}

DiffMode fromStored(const std::optional<QString> &stored)
{
    if (!stored || *stored == QStringLiteral("line"))
        return DiffMode::line;
    return DiffMode::word;
}

} // namespace DiffModes

TextCompareViewModel::TextCompareViewModel(QString windowID, TextCompareHost *host, QObject *parent)
    : TextCompareViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

TextCompareViewModel::TextCompareViewModel(QString windowID, TextCompareHost *host,
                                           UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host), m_defaults(defaults)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &TextCompareViewModel::saveTexts);
}

TextCompareViewModel::~TextCompareViewModel()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_saveTimer.isActive())
        saveTexts();
}

QString TextCompareViewModel::modeKey() const
{
    return QStringLiteral("textCompare.") + m_windowID + QStringLiteral(".diffMode");
}

DiffMode TextCompareViewModel::diffMode() const
{
    return DiffModes::fromStored(m_defaults.string(modeKey()));
}

void TextCompareViewModel::setDiffMode(DiffMode mode)
{
    const bool changed = mode != diffMode();
    m_defaults.setString(modeKey(), DiffModes::rawValue(mode));
    Q_EMIT modeChanged();
    if (changed)
        generateDiff();
}

bool TextCompareViewModel::didLoadDemo() const
{
    return m_defaults.boolValue(kDidLoadDemoKey);
}

QString TextCompareViewModel::originalTextURL() const
{
    return FileManager::storageURL(QStringLiteral("textCompareOriginal.") + m_windowID + QStringLiteral(".txt"));
}

QString TextCompareViewModel::updatedTextURL() const
{
    return FileManager::storageURL(QStringLiteral("textCompareUpdated.") + m_windowID + QStringLiteral(".txt"));
}

void TextCompareViewModel::setOriginalText(const QString &text)
{
    if (text == m_original)
        return;
    m_original = text;
    textDidChange();
}

void TextCompareViewModel::setUpdatedText(const QString &text)
{
    if (text == m_updated)
        return;
    m_updated = text;
    textDidChange();
}

void TextCompareViewModel::textDidChange()
{
    Q_EMIT textsChanged();
    m_saveTimer.start();
    generateDiff();
}

void TextCompareViewModel::loadTexts()
{
    if (const auto text = readStateFile(originalTextURL()))
        m_original = *text;
    if (const auto text = readStateFile(updatedTextURL()))
        m_updated = *text;
    if (!didLoadDemo() && m_original.isEmpty() && m_updated.isEmpty()) {
        if (const auto demo = readResource(QStringLiteral(":/textCompare/demo-compare-original.txt")))
            m_original = *demo;
        if (const auto demo = readResource(QStringLiteral(":/textCompare/demo-compare-updated.txt")))
            m_updated = *demo;
        m_defaults.setBool(kDidLoadDemoKey, true);
    }
    Q_EMIT textsChanged();
    generateDiff();
}

void TextCompareViewModel::saveTexts()
{
    m_saveTimer.stop();
    writeText(originalTextURL(), m_original);
    writeText(updatedTextURL(), m_updated);
}

void TextCompareViewModel::swapTexts()
{
    std::swap(m_original, m_updated);
    Q_EMIT textsChanged();
    saveTexts();
    generateDiff();
}

void TextCompareViewModel::openLeftFile()
{
    if (!m_host)
        return;
    QPointer<TextCompareViewModel> self(this);
    m_host->presentOpenPanel([self](std::optional<QString> path) {
        if (self && path)
            self->loadFile(*path, true);
    });
}

void TextCompareViewModel::openRightFile()
{
    if (!m_host)
        return;
    QPointer<TextCompareViewModel> self(this);
    m_host->presentOpenPanel([self](std::optional<QString> path) {
        if (self && path)
            self->loadFile(*path, false);
    });
}

bool TextCompareViewModel::loadFile(const QString &path, bool left)
{
    QFile file(path);
    QString problem;
    QString text;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(bytes);
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
        else if (decoder.hasError())
            problem = QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened because it isn\u2019t in the correct format.")
                          .arg(path.section(u'/', -1));
    }
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Failed to read file: ") + problem;
        return false;
    }
    if (left)
        setOriginalText(text);
    else
        setUpdatedText(text);
    return true;
}

void TextCompareViewModel::generateDiff()
{
    if (m_cancel)
        m_cancel->store(true);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 generation = ++m_generation;
    m_showLoadingIndicator = false;
    m_isLoading = true;
    Q_EMIT resultChanged();

    QPointer<TextCompareViewModel> self(this);
    QTimer::singleShot(kOverlayDelayMs, this, [self] {
        if (self && self->m_isLoading && !self->m_showLoadingIndicator) {
            self->m_showLoadingIndicator = true;
            Q_EMIT self->resultChanged();
        }
    });
    const TextDiffResult::Mode mode
        = diffMode() == DiffMode::line ? TextDiffResult::Mode::line : TextDiffResult::Mode::word;
    QThreadPool::globalInstance()->start([self, generation, cancel, mode, original = m_original,
                                          updated = m_updated] {
        auto result = TextDiffResult::make(mode, original, updated, cancel.get());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, result = std::move(result)]() mutable {
                if (!self || self->m_generation != generation || !result)
                    return;
                self->m_result = std::move(result);
                self->m_isLoading = false;
                self->m_showLoadingIndicator = false;
                self->saveTexts();
                Q_EMIT self->resultChanged();
            },
            Qt::QueuedConnection);
    });
}
