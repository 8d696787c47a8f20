#pragma once

#include "Modules/Text/TextCompare/TextCompareDiff.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

// The text compare tool's modes.
enum class DiffMode { line, word };

namespace DiffModes {
[[nodiscard]] QString rawValue(DiffMode mode); // "line", "word"
// A stored value other than "line" or "word" reads as word; no value as line.
[[nodiscard]] DiffMode fromStored(const std::optional<QString> &stored);
} // namespace DiffModes

// What the text compare view model asks of its screen.
class TextCompareHost
{
public:
    virtual ~TextCompareHost() = default;
    // The open panel for one text file; the completion gets the chosen path, or nothing.
    virtual void presentOpenPanel(std::function<void(std::optional<QString>)> completion) = 0;
};

// The text compare tool of one window without its widgets: the two texts in the window's files
// in the storage folder ("textCompareOriginal.<window>.txt", "textCompareUpdated.<window>.txt"),
// the mode in the user defaults, and the diff runs. Every change of a text or of the mode starts
// a run on the thread pool at once and stops the one before (it notices at its next level and
// gives up); the "Generating diff..." overlay shows only once a run has lasted half a second.
// Both texts are saved soon after every edit, not only when a run ends. Main thread.
class TextCompareViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kOverlayDelayMs = 500;
    static constexpr int kSaveDelayMs = 300;

    TextCompareViewModel(QString windowID, TextCompareHost *host, QObject *parent = nullptr);
    TextCompareViewModel(QString windowID, TextCompareHost *host, UserDefaults &defaults,
                         QObject *parent = nullptr);
    ~TextCompareViewModel() override;

    [[nodiscard]] const QString &originalText() const { return m_original; }
    [[nodiscard]] const QString &updatedText() const { return m_updated; }
    void setOriginalText(const QString &text);
    void setUpdatedText(const QString &text);
    [[nodiscard]] DiffMode diffMode() const;
    void setDiffMode(DiffMode mode);
    [[nodiscard]] bool didLoadDemo() const;

    [[nodiscard]] QString originalTextURL() const;
    [[nodiscard]] QString updatedTextURL() const;

    // The last rendering, never cleared; the message shows instead while either text is empty.
    [[nodiscard]] const std::shared_ptr<const TextDiffResult> &diffResult() const { return m_result; }
    [[nodiscard]] bool showsEmptyMessage() const { return m_original.isEmpty() || m_updated.isEmpty(); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool showLoadingIndicator() const { return m_showLoadingIndicator; }

    // The screen came on screen: the texts from the files (or the demonstration), then a run.
    void loadTexts();
    void saveTexts();
    void swapTexts();
    void openLeftFile();
    void openRightFile();
    // Reads PATH into one side; false (with "Failed to read file: ..." on standard output) when
    // it cannot be read as UTF-8.
    bool loadFile(const QString &path, bool left);
    void generateDiff();

Q_SIGNALS:
    void textsChanged();
    void modeChanged();
    void resultChanged(); // the rendering, the loading flags or the message

private:
    [[nodiscard]] QString modeKey() const;
    void textDidChange();

    const QString m_windowID;
    TextCompareHost *m_host;
    UserDefaults &m_defaults;
    QString m_original;
    QString m_updated;
    std::shared_ptr<const TextDiffResult> m_result;
    bool m_isLoading = false;
    bool m_showLoadingIndicator = false;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QTimer m_saveTimer;
};
