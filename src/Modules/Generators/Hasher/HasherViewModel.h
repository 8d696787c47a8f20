#pragma once

#include "Modules/Generators/Hasher/HasherTypes.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

// What the hasher's model asks of its window: the pasteboard. Main thread.
class HasherHost
{
public:
    virtual ~HasherHost() = default;
    virtual void copyToClipboard(const QString &text) = 0;
};

// The hasher of one window without its widgets: the input text, the five switches, the chosen
// file's path and the last values, kept in the user defaults under the window's identifier.
// Typing is hashed 0.3 seconds after it stops; a chosen file is streamed off the main thread
// with progress and can be cancelled. Every computation carries a generation: a result that a
// newer request overtook is dropped (and a file run it overtook is cancelled). Main thread.
class HasherViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr int kProgressIntervalMs = 50;

    HasherViewModel(QString windowID, HasherHost *host, QObject *parent = nullptr);
    ~HasherViewModel() override;

    [[nodiscard]] QString key(const QString &suffix) const;

    // Restores the file (when it still exists) and the shown values; computes nothing.
    void screenDidAppear();
    // Drops a pending debounced computation.
    void screenDidDisappear();

    [[nodiscard]] QString inputText() const;
    // Stores the text and restarts the 0.3-second wait.
    void setInputText(const QString &text);

    [[nodiscard]] bool isEnabled(HasherService::Algorithm algorithm) const;
    // Stores the switch and computes again from the current input.
    void setEnabled(HasherService::Algorithm algorithm, bool enabled);
    [[nodiscard]] QString storedValue(HasherService::Algorithm algorithm) const;

    [[nodiscard]] const std::optional<QString> &selectedFilePath() const { return m_selectedFile; }
    [[nodiscard]] QString storedFilePath() const;
    // The file becomes the input and is hashed.
    void selectFile(const QString &path);

    [[nodiscard]] const HasherService::ResultList &hashResults() const { return m_results; }
    [[nodiscard]] bool isHashingFile() const { return m_fileRun != nullptr; }
    [[nodiscard]] qint64 bytesRead() const { return m_bytesRead; }
    [[nodiscard]] qint64 fileSize() const { return m_fileSize; }
    // Why the last file could not be hashed; empty otherwise.
    [[nodiscard]] const QString &errorText() const { return m_error; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    // Stops the running file computation; the shown values stay.
    void cancel();
    void copy(const QString &label);

Q_SIGNALS:
    void inputTextChanged();
    void switchesChanged();
    void selectedFileChanged();
    void resultsChanged();
    void progressChanged();
    void busyChanged();
    void errorChanged();

private:
    struct FileRun
    {
        std::atomic<bool> cancel{false};
        std::atomic<qint64> bytesRead{0};
    };

    [[nodiscard]] std::vector<HasherService::Algorithm> enabledAlgorithms() const;
    void recalculateHashes();
    void calculateHashesFromText();
    void calculateHashesFromFile(const QString &path);
    void apply(quint64 generation, const HasherService::ResultList &results);
    void setError(const QString &error);
    void stopFileRun();
    void setSelectedFile(const std::optional<QString> &path);

    const QString m_windowID;
    HasherHost *m_host;
    std::optional<QString> m_selectedFile;
    HasherService::ResultList m_results;
    QString m_error;
    quint64 m_generation = 0;
    std::shared_ptr<FileRun> m_fileRun;
    qint64 m_bytesRead = 0;
    qint64 m_fileSize = 0;
    QTimer m_debounce;
    QTimer m_progressTimer;
};
