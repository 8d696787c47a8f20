#include "Modules/Text/TextAnalysis/TextAnalysisViewModel.h"

#include "Modules/Text/TextAnalysis/TokenizerSettingsModel.h"

#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Services/KeychainStore.h"
#include "Services/TokenProviderService.h"
#include "Services/TokenizerFileStore.h"
#include "Services/TokenizerService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace {

QString sectionKey(TextInspectorSection section)
{
    switch (section) {
    case TextInspectorSection::counts:
        return QStringLiteral("textInspector.section.counts");
    case TextInspectorSection::tokens:
        return QStringLiteral("textInspector.section.tokens");
    case TextInspectorSection::time:
        return QStringLiteral("textInspector.section.time");
    case TextInspectorSection::encoding:
        return QStringLiteral("textInspector.section.encoding");
    }
    return {};
}

} // namespace

TextInspectorViewModel::TextInspectorViewModel(QString windowID, TextInspectorHost *host, QObject *parent)
    : TextInspectorViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

TextInspectorViewModel::TextInspectorViewModel(QString windowID, TextInspectorHost *host,
                                               UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    DocumentHooks hooks = DocumentHooks::forReader([this] { return input(); },
                                                   [this](const QString &text) { setInput(text); });
    hooks.load = [this](const QString &path, const std::optional<QByteArray> &bookmark,
                        const std::optional<QUuid> &replacing) { return loadFile(path, bookmark, replacing); };
    hooks.findJump = [this](const TextRange &match) {
        const auto [line, column] = offsetToLineColumn(match.location, input());
        TextJumpRequest request;
        request.line = line;
        request.column = column;
        return request;
    };
    m_document = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_document, &DocumentSession::changed, this, &TextInspectorViewModel::findChanged);
    connect(m_document, &DocumentSession::changed, this, &TextInspectorViewModel::recentFilesChanged);
    m_statsTimer.setSingleShot(true);
    m_statsTimer.setTimerType(Qt::PreciseTimer);
    m_statsTimer.setInterval(kStatsDelayMs);
    connect(&m_statsTimer, &QTimer::timeout, this, [this] {
        const quint64 generation = ++m_statsGeneration;
        QPointer<TextInspectorViewModel> self(this);
        QThreadPool::globalInstance()->start([self, generation, text = input(), bom = fileHasBOM()] {
            TextStats stats = TextStatistics::analyzeText(text, bom);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, stats = std::move(stats)]() mutable {
                    if (!self || self->m_statsGeneration != generation)
                        return;
                    self->m_stats = std::move(stats);
                    Q_EMIT self->statsChanged();
                },
                Qt::QueuedConnection);
        });
    });
    m_tokenTimer.setSingleShot(true);
    m_tokenTimer.setInterval(kTokenDelayMs);
    connect(&m_tokenTimer, &QTimer::timeout, this, [this] {
        const quint64 generation = m_tokenGeneration;
        QList<TokenEncoding> active;
        for (TokenEncoding encoding : TokenEncoding::allCases())
            if (m_enabledEncodings.contains(encoding) && m_availableEncodings.contains(encoding))
                active.append(encoding);
        // Counted one encoding after the other on the tokenizer's queue; published together.
        auto counts = std::make_shared<QHash<TokenEncoding, qint64>>();
        // Each count's completion holds the next step, so the chain frees itself at its end.
        auto step = std::make_shared<std::function<void(qsizetype)>>();
        std::weak_ptr<std::function<void(qsizetype)>> weakStep = step;
        QPointer<TextInspectorViewModel> self(this);
        const QString text = input();
        *step = [self, generation, active, counts, weakStep, text](qsizetype index) {
            if (!self || self->m_tokenGeneration != generation)
                return;
            if (index == active.size()) {
                self->m_tokenCounts = *counts;
                Q_EMIT self->tokensChanged();
                return;
            }
            const TokenEncoding encoding = active[index];
            auto next = weakStep.lock();
            TokenizerService::shared().countAsync(text, encoding, self, [counts, next, encoding, index](std::optional<qint64> count) {
                if (count)
                    counts->insert(encoding, *count);
                if (next)
                    (*next)(index + 1);
            });
        };
        (*step)(0);
    });
}

TextInspectorViewModel::~TextInspectorViewModel() = default;

const DocumentDescription &TextInspectorViewModel::description()
{
    static const DocumentDescription described = [] {
        DocumentDescription d = DocumentDescription::forReader(
            QStringLiteral("textInspector"), RecentList::TextInspector, QStringLiteral("Open"),
            {QStringLiteral("Text files (*.txt *.md *.log *.csv *.json *.*)")});
        d.setInputNotification = Notifications::setTextInspectorInput;
        return d;
    }();
    return described;
}

QString TextInspectorViewModel::key(const char *suffix) const
{
    return m_document->description().keyPrefix + u'.' + m_document->windowID() + QLatin1String(suffix);
}

QString TextInspectorViewModel::input() const
{
    return m_defaults.string(key(".input")).value_or(QString());
}

void TextInspectorViewModel::setInput(const QString &text)
{
    if (text == input())
        return;
    m_defaults.setString(key(".input"), text);
    inputDidChange(false);
}

void TextInspectorViewModel::inputDidChange(bool fromFileLoad)
{
    ++m_inputRevision;
    if (!fromFileLoad)
        m_fileHasBOM.reset();
    Q_EMIT inputChanged();
    scheduleStatsUpdate();
    scheduleTokenCount();
    clearProviderCounts();
}

bool TextInspectorViewModel::isExpanded(TextInspectorSection section) const
{
    return m_defaults.boolValue(sectionKey(section), true);
}

void TextInspectorViewModel::setExpanded(TextInspectorSection section, bool expanded)
{
    m_defaults.setBool(sectionKey(section), expanded);
    Q_EMIT sectionsChanged();
}

void TextInspectorViewModel::screenDidAppear()
{
    m_document->loadRecentFiles();
    Q_EMIT recentFilesChanged();
    refreshTokens();
    scheduleStatsUpdate();
}

void TextInspectorViewModel::scheduleStatsUpdate()
{
    // A result still on its way is for an older text.
    ++m_statsGeneration;
    m_statsTimer.start();
}

void TextInspectorViewModel::openFile()
{
    m_document->openFile();
}

bool TextInspectorViewModel::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                                      const std::optional<QUuid> &replacing)
{
    QString problem;
    std::optional<QByteArray> bookmark;
    const std::optional<QByteArray> bytes
        = RecentURLStore::withSecurityScopedAccess(path, [&]() -> std::optional<QByteArray> {
              QFile file(path);
              std::optional<QByteArray> read;
              const qint64 bound = description().maximumFileSize;
              if (QFileInfo(path).isDir()) {
                  problem = QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened because it is a folder.")
                                .arg(QFileInfo(path).fileName());
              } else if (QFileInfo(path).size() > bound) {
                  problem = QStringLiteral("The file is larger than %1 MB.").arg(bound >> 20);
              } else if (file.open(QIODevice::ReadOnly)) {
                  read = file.readAll();
                  if (file.error() != QFileDevice::NoError) {
                      problem = file.errorString();
                      read.reset();
                  }
              } else {
                  problem = file.errorString();
              }
              bookmark = RecentURLStore::makeBookmark(path);
              return read;
          });
    if (!bytes) {
        qWarning().noquote() << QStringLiteral("Failed to read file: ") + problem;
        return false;
    }
    if (!bookmark)
        bookmark = bookmarkData;
    const bool hasBOM = bytes->startsWith("\xEF\xBB\xBF");
    // Decoded once, with the fast decoder, and without a copy of the bytes.
    const QString text = StringExtensions::decodeUtf8Replacing(QByteArrayView(*bytes).sliced(hasBOM ? 3 : 0));
    m_fileHasBOM = hasBOM;
    if (text != input()) {
        m_defaults.setString(key(".input"), text);
        inputDidChange(true);
    } else {
        // The same text again still reports this file's mark.
        scheduleStatsUpdate();
    }
    m_document->recordRecentFile(path, bookmark, replacing);
    return true;
}

void TextInspectorViewModel::openRecentFile(const RecentURLItem &item)
{
    m_document->openRecentFile(item);
}

QString TextInspectorViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_document->recentFileTitle(item);
}

void TextInspectorViewModel::clearRecentFiles()
{
    m_document->clearRecentFiles();
}

void TextInspectorViewModel::loadDroppedFileURL(const QByteArray &data)
{
    QString text = QString::fromUtf8(data);
    if (text.toUtf8() != data)
        return;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    QPointer<TextInspectorViewModel> self(this);
    QMetaObject::invokeMethod(this, [self, path] {
        if (self)
            self->loadFile(path);
    }, Qt::QueuedConnection);
}

void TextInspectorViewModel::showFind()
{
    m_document->showFind();
}

void TextInspectorViewModel::openFind()
{
    m_document->openFind();
}

void TextInspectorViewModel::findNext()
{
    m_document->findNext();
}

void TextInspectorViewModel::findPrevious()
{
    m_document->findPrevious();
}

void TextInspectorViewModel::closeFind()
{
    m_document->closeFind();
}

void TextInspectorViewModel::selectFindMatch(const std::optional<TextRange> &range)
{
    m_document->selectFindMatch(range);
}

std::optional<TextRange> TextInspectorViewModel::currentFindHighlight() const
{
    return m_document->currentFindHighlight();
}

QPair<int, int> TextInspectorViewModel::offsetToLineColumn(qsizetype offset, QStringView text)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        qsizetype end = -1; // one past the terminator
        if (c == '\r')
            end = (i + 1 < text.size() && text[i + 1] == u'\n') ? i + 2 : i + 1;
        else if (c == '\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
            end = i + 1;
        if (end < 0)
            continue;
        if (end > offset)
            break;
        ++line;
        lineStart = end;
        i = end - 1;
    }
    return {line, int(std::max<qsizetype>(1, offset - lineStart + 1))};
}

void TextInspectorViewModel::refreshTokens()
{
    m_enabledEncodings.clear();
    m_availableEncodings.clear();
    const TokenizerFileStore store;
    for (TokenEncoding encoding : TokenEncoding::allCases()) {
        if (TokenizerSettings::isEnabled(m_defaults, encoding))
            m_enabledEncodings.insert(encoding);
        if (store.isAvailable(encoding))
            m_availableEncodings.insert(encoding);
    }
    m_enabledProviders.clear();
    m_keyedProviders.clear();
    m_providerModelNames.clear();
    for (TokenProvider provider : TokenProvider::allCases()) {
        if (TokenizerSettings::isEnabled(m_defaults, provider))
            m_enabledProviders.insert(provider);
        if (KeychainStore::hasKey(provider)) {
            m_keyedProviders.insert(provider);
            if (const auto name = m_defaults.string(provider.selectedModelNameDefaultsKey()))
                m_providerModelNames.insert(provider, *name);
        }
    }
    clearProviderCounts();
    scheduleTokenCount();
}

void TextInspectorViewModel::scheduleTokenCount()
{
    ++m_tokenGeneration;
    bool anyActive = false;
    for (TokenEncoding encoding : TokenEncoding::allCases())
        anyActive = anyActive || (m_enabledEncodings.contains(encoding) && m_availableEncodings.contains(encoding));
    if (!anyActive) {
        m_tokenTimer.stop();
        m_tokenCounts.clear();
        Q_EMIT tokensChanged();
        return;
    }
    m_tokenTimer.start();
    Q_EMIT tokensChanged();
}

void TextInspectorViewModel::clearProviderCounts()
{
    m_providerCounts.clear();
    m_providerErrors.clear();
    Q_EMIT tokensChanged();
}

void TextInspectorViewModel::refreshProvider(TokenProvider provider)
{
    const QString text = input();
    const QString model = m_defaults.string(provider.selectedModelDefaultsKey()).value_or(QString());
    m_providerErrors.remove(provider);
    m_providerCounting.insert(provider);
    Q_EMIT tokensChanged();
    const int revision = m_inputRevision;
    QPointer<TextInspectorViewModel> self(this);
    TokenProviderService::shared().count(text, provider, model, this,
                                         [self, provider, revision](ServiceResult<qint64, ProviderError> result) {
        if (!self)
            return;
        self->m_providerCounting.remove(provider);
        // A count made for a text that has changed since is not this text's.
        if (revision == self->m_inputRevision) {
            if (result)
                self->m_providerCounts.insert(provider, result.value());
            else {
                const QString message = result.error().description();
                self->m_providerErrors.insert(provider, message.isEmpty() ? QStringLiteral("Couldn\u2019t count tokens.") : message);
            }
        }
        Q_EMIT self->tokensChanged();
    });
}

void TextInspectorViewModel::setShowTokenSettings(bool show)
{
    if (show == m_showTokenSettings)
        return;
    m_showTokenSettings = show;
    Q_EMIT tokensChanged();
}

QList<TextInspectorViewModel::TokenRow> TextInspectorViewModel::tokenRows() const
{
    QList<TokenRow> rows;
    for (TokenEncoding encoding : TokenEncoding::allCases()) {
        if (!m_enabledEncodings.contains(encoding))
            continue;
        TokenRow row;
        row.label = encoding.displayName();
        row.encoding = encoding;
        if (!m_availableEncodings.contains(encoding)) {
            row.value = TokenRow::Value::configure;
        } else if (const auto it = m_tokenCounts.constFind(encoding); it != m_tokenCounts.cend()) {
            row.value = TokenRow::Value::number;
            row.number = *it;
        } else {
            row.value = TokenRow::Value::spinner;
        }
        rows.append(row);
    }
    for (TokenProvider provider : TokenProvider::allCases()) {
        if (!m_enabledProviders.contains(provider))
            continue;
        TokenRow row;
        row.label = m_providerModelNames.value(provider, provider.displayName());
        row.provider = provider;
        if (!m_keyedProviders.contains(provider)) {
            row.value = TokenRow::Value::configure;
        } else if (m_providerCounting.contains(provider)) {
            row.value = TokenRow::Value::spinner;
        } else if (const auto it = m_providerCounts.constFind(provider); it != m_providerCounts.cend()) {
            row.value = TokenRow::Value::number;
            row.number = *it;
        } else if (const auto error = m_providerErrors.constFind(provider); error != m_providerErrors.cend()) {
            row.value = TokenRow::Value::retry;
            row.help = *error;
        } else {
            row.value = TokenRow::Value::count;
        }
        rows.append(row);
    }
    if (rows.isEmpty()) {
        TokenRow row;
        row.label = QStringLiteral("No models enabled");
        row.value = TokenRow::Value::message;
        rows.append(row);
    }
    return rows;
}

