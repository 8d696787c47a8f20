#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Why an atomic write failed, with the text a caller shows the user. The target is unchanged.
struct AtomicFileError
{
    // "Could not save “<file>”: No space left on device"
    QString description;
    // The cause alone ("No space left on device"), for callers that word the sentence.
    QString reason;
    // The errno of the failing call (ENOSPC for a full disk), 0 when none applies.
    int systemError = 0;
};

// The one way user data reaches a file. Writes to a temporary file beside the target, checks
// every write, the flush, the sync and the close, and renames only a complete file over the
// target; on any failure the temporary file is removed and the old file stays as it was.
// (QSaveFile::commit() in Qt 6.4 reports success on a full disk for small writes and renames an
// empty file over the target.) Callable from any thread.
namespace AtomicFile {

struct Options
{
    // Mode of a new file; an existing file keeps its own mode unless forceMode is set.
    std::optional<unsigned> mode;
    bool forceMode = false;
    // Creates missing parent folders (with mode 0700 when privateFolders is set, else 0777
    // less the umask). Off for a user's own files: saving into a folder that is gone fails.
    bool createFolders = false;
    bool privateFolders = false;
    // Off skips the flush to the disk of the file and of the rename: readers still see the old
    // or the new complete file, but a crash may lose the write. Only for a file rewritten many
    // times a second whose last version is then written again with the flush.
    bool sync = true;
};

// Options for files that hold a user's texts, tokens and settings: 0600 files, 0700 folders.
[[nodiscard]] Options ownerOnly();

// Writes BYTES to PATH. Nothing on success. A symbolic link at PATH is followed, so the link
// stays and its target is replaced.
[[nodiscard]] std::optional<AtomicFileError> write(const QString &path, QByteArrayView bytes,
                                                   const Options &options = {});

// Writes TEXT to PATH as UTF-8, encoded a part at a time as it goes out, so a text of
// hundreds of megabytes never has a second whole copy in memory. The same bytes as
// write(path, text.toUtf8()).
[[nodiscard]] std::optional<AtomicFileError> writeText(const QString &path, const QString &text,
                                                       const Options &options = {});

// Creates FOLDER and its missing parents with MODE; an existing folder keeps its mode unless
// FORCE is set. False when it is not a folder afterwards.
bool ensureFolder(const QString &folder, unsigned mode, bool force = false);

namespace Testing {
// Replaces the ::write(2) call the function makes (tests simulate a full disk with it);
// nullptr restores the real call. Not thread-safe: set it before writing starts.
using WriteCall = std::function<long(int fd, const void *data, unsigned long size)>;
void setWriteCall(WriteCall call);
} // namespace Testing

} // namespace AtomicFile
