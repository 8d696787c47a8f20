#pragma once

#include "Components/Document/DocumentSession.h"
#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Components/TextViews/TextRange.h"
#include "Modules/Text/TextAnalysis/TextStatistics.h"
#include "Services/TokenEncoding.h"
#include "Services/TokenProvider.h"
#include "Storage/RecentFiles.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class UserDefaults;

// The text inspector's window: the open panel (the shared document host).
using TextInspectorHost = DocumentHost;

// The collapsible sections of the statistics pane; collapsing one collapses it everywhere.
enum class TextInspectorSection { counts, tokens, time, encoding };

// The text inspector of one window without its widgets: the text kept in the user defaults
// under the window's identifier, opening (panel, recent files, dropped files), find, the
// statistics 0.1 seconds after the last change (computed on the thread pool, superseded
// results dropped), and the token counts: local vocabularies 0.35 seconds after the last
// change, the providers on request. A provider count that was asked for an older text is
// dropped when it arrives. Main thread.
class TextInspectorViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStatsDelayMs = 100;
    static constexpr int kTokenDelayMs = 350;
    // What sets the text inspector apart on the document road: it reads files and saves none.
    [[nodiscard]] static const DocumentDescription &description();

    TextInspectorViewModel(QString windowID, TextInspectorHost *host, QObject *parent = nullptr);
    TextInspectorViewModel(QString windowID, TextInspectorHost *host, UserDefaults &defaults,
                           QObject *parent = nullptr);
    ~TextInspectorViewModel() override;

    [[nodiscard]] QString input() const;
    void setInput(const QString &text);
    [[nodiscard]] bool fileHasBOM() const { return m_fileHasBOM.value_or(false); }
    [[nodiscard]] int inputRevision() const { return m_inputRevision; }
    [[nodiscard]] const TextStats &stats() const { return m_stats; }

    [[nodiscard]] bool isExpanded(TextInspectorSection section) const;
    void setExpanded(TextInspectorSection section, bool expanded);

    // The screen came on screen: recent files, tokens, statistics.
    void screenDidAppear();
    void scheduleStatsUpdate();

    // Files.
    void openFile();
    bool loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = std::nullopt,
                  const std::optional<QUuid> &replacing = std::nullopt);
    void openRecentFile(const RecentURLItem &item);
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    void clearRecentFiles();
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_document->recentFiles(); }
    [[nodiscard]] DocumentSession *documentSession() const { return m_document; }
    // A dropped item's "public.file-url" data: a file address as UTF-8 text.
    void loadDroppedFileURL(const QByteArray &data);

    // Find.
    void showFind();
    void openFind();
    void findNext();
    void findPrevious();
    void closeFind();
    void selectFindMatch(const std::optional<TextRange> &range);
    [[nodiscard]] bool isFindVisible() const { return m_document->isFindVisible(); }
    [[nodiscard]] const std::optional<TextFindCommand> &findCommand() const { return m_document->findCommand(); }
    [[nodiscard]] const std::optional<TextJumpRequest> &findJumpRequest() const { return m_document->findJumpRequest(); }
    [[nodiscard]] std::optional<TextRange> currentFindHighlight() const;
    [[nodiscard]] static QPair<int, int> offsetToLineColumn(qsizetype offset, QStringView text);

    // Tokens.
    void refreshTokens();
    void scheduleTokenCount();
    void clearProviderCounts();
    void refreshProvider(TokenProvider provider);
    [[nodiscard]] const QSet<TokenEncoding> &enabledEncodings() const { return m_enabledEncodings; }
    [[nodiscard]] const QSet<TokenEncoding> &availableEncodings() const { return m_availableEncodings; }
    [[nodiscard]] const QHash<TokenEncoding, qint64> &tokenCounts() const { return m_tokenCounts; }
    [[nodiscard]] const QSet<TokenProvider> &enabledProviders() const { return m_enabledProviders; }
    [[nodiscard]] const QSet<TokenProvider> &keyedProviders() const { return m_keyedProviders; }
    [[nodiscard]] const QHash<TokenProvider, QString> &providerModelNames() const { return m_providerModelNames; }
    [[nodiscard]] const QHash<TokenProvider, qint64> &providerCounts() const { return m_providerCounts; }
    [[nodiscard]] const QSet<TokenProvider> &providerCounting() const { return m_providerCounting; }
    [[nodiscard]] const QHash<TokenProvider, QString> &providerErrors() const { return m_providerErrors; }
    [[nodiscard]] bool showTokenSettings() const { return m_showTokenSettings; }
    void setShowTokenSettings(bool show);

    // What a token row shows, top to bottom.
    struct TokenRow
    {
        enum class Value { configure, spinner, number, retry, count, message };
        QString label;
        Value value = Value::spinner;
        qint64 number = 0;
        QString help; // the retry button's help text
        std::optional<TokenEncoding> encoding;
        std::optional<TokenProvider> provider;
    };
    [[nodiscard]] QList<TokenRow> tokenRows() const;

Q_SIGNALS:
    void inputChanged();
    void statsChanged();
    void recentFilesChanged();
    void findChanged();
    void tokensChanged();
    void sectionsChanged();

private:
    [[nodiscard]] QString key(const char *suffix) const;
    void inputDidChange(bool fromFileLoad);

    UserDefaults &m_defaults;
    DocumentSession *m_document = nullptr;
    std::optional<bool> m_fileHasBOM;
    int m_inputRevision = 0;
    TextStats m_stats;
    QTimer m_statsTimer;
    quint64 m_statsGeneration = 0;

    QSet<TokenEncoding> m_enabledEncodings;
    QSet<TokenEncoding> m_availableEncodings;
    QHash<TokenEncoding, qint64> m_tokenCounts;
    QTimer m_tokenTimer;
    quint64 m_tokenGeneration = 0;
    bool m_showTokenSettings = false;
    QSet<TokenProvider> m_enabledProviders;
    QSet<TokenProvider> m_keyedProviders;
    QHash<TokenProvider, QString> m_providerModelNames;
    QHash<TokenProvider, qint64> m_providerCounts;
    QSet<TokenProvider> m_providerCounting;
    QHash<TokenProvider, QString> m_providerErrors;
};
