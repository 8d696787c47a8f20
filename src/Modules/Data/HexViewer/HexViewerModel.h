#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// The hex viewer's file without its widgets. Opening checks the file on a worker (only a
// regular file is read: a pipe or a device would hang or never end) and then pages it with
// pread, so only the rows on screen are ever read and a file of any size opens at once. A file
// that shrinks while shown gives short rows or none, never a crash (no memory map). Each open
// carries a generation, so a slower older open never replaces a newer choice. Main thread.
class HexViewerModel final : public QObject
{
    Q_OBJECT
public:
    enum class State { noFile, loading, dump, message };

    explicit HexViewerModel(QObject *parent = nullptr);
    ~HexViewerModel() override;

    // Shows PATH: loading at once, then the dump, "File is empty." or "Failed to read file: ...".
    void loadFile(const QString &path);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QString &selectedFilePath() const { return m_path; }
    // The message shown in place of the dump (empty file or read failure).
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] qint64 fileSize() const;
    [[nodiscard]] qint64 rowCount() const;
    // The dump lines of rows FIRST .. FIRST + COUNT - 1 (fewer at the end of the file), joined
    // by line feeds, as read now.
    [[nodiscard]] QByteArray rows(qint64 first, qint64 count) const;
    // The whole dump, for a file small enough to hold (tests, copying).
    [[nodiscard]] QString hexOutput() const;

    // The text of a failed read.
    [[nodiscard]] static QString failureMessage(const QString &description);

Q_SIGNALS:
    void stateChanged();

private:
    struct OpenFile;
    void finishOpen(quint64 generation, std::shared_ptr<OpenFile> file, QString error);

    State m_state = State::noFile;
    QString m_path;
    QString m_message;
    std::shared_ptr<OpenFile> m_file;
    quint64 m_generation = 0;
    // The last page read, so repaints of the same rows read nothing.
    mutable qint64 m_pageOffset = -1;
    mutable QByteArray m_page;
};
