#pragma once

#include "Components/Document/DocumentSession.h"
#include "Modules/Data/Converter/DataFormat.h"
#include "Storage/RecentURLItem.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class UserDefaults;

// The converter of one window without its widgets: the input text and the two formats kept in
// the user defaults under the window's identifier, the conversion (0.4 seconds after typing
// stops, at once on a format change), opening files, the recent list and saving the output.
// Owned by the converter screen; main thread. Large inputs convert on the thread pool, and a
// result that a newer conversion superseded is dropped.
class ConverterViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 400;
    // Inputs at least this long convert off the main thread.
    static constexpr qsizetype kBackgroundThreshold = 256 * 1024;

    explicit ConverterViewModel(QString windowID, QObject *parent = nullptr);
    // HOST shows the open panel and the read failures of the document road.
    ConverterViewModel(QString windowID, DocumentHost *host, QObject *parent = nullptr);
    ConverterViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults, QObject *parent = nullptr);

    // What sets the converter apart on the document road: it reads files into its input and
    // saves its output, never the document.
    [[nodiscard]] static const DocumentDescription &description();
    // The shared road: the open panel, the recent list and find.
    [[nodiscard]] DocumentSession *session() const { return m_road; }

    [[nodiscard]] QString input() const;
    void setInput(const QString &text);
    [[nodiscard]] DataFormat inputFormat() const;
    void setInputFormat(DataFormat format);
    [[nodiscard]] DataFormat outputFormat() const;
    void setOutputFormat(DataFormat format);
    [[nodiscard]] const QString &output() const { return m_output; }
    // Empty when the last conversion did not fail.
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool isConverting() const { return m_converting; }
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_road->recentFiles(); }

    // The screen came on screen: the recent list, the demonstration document, a conversion.
    void screenDidAppear();
    void convert();
    void swapFormats();
    [[nodiscard]] static std::optional<DataFormat> detectFormat(const QString &path);
    // Reads PATH into the input; the error text to show when it cannot be read.
    std::optional<QString> loadFile(const QString &path,
                                    const std::optional<QByteArray> &bookmarkData = {},
                                    const std::optional<QUuid> &replacing = {});
    // The resolved path of a recent entry, or nothing after removing it.
    std::optional<QString> resolveRecentFile(const RecentURLItem &item);
    void clearRecentFiles();
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    // "converted." and the output format's extension.
    [[nodiscard]] QString proposedSaveName() const;
    // Writes the output atomically as UTF-8; the error text to show when it fails.
    std::optional<QString> saveOutput(const QString &path) const;

Q_SIGNALS:
    void inputChanged();
    void formatsChanged();
    void resultChanged();
    void recentFilesChanged();

private:
    [[nodiscard]] QString key(const char *suffix) const;
    void scheduleDelayedConversion();
    void setResult(QString output, QString error);

    UserDefaults &m_defaults;
    DocumentSession *m_road = nullptr;
    QString m_output;
    QString m_error;
    bool m_converting = false;
    quint64 m_generation = 0;
    QTimer m_debounce;
    QString m_pendingText;
};
