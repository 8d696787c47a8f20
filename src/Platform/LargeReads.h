#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Reading files of hundreds of megabytes quickly. Fresh memory costs a page fault per page on
// its first write, and for such a buffer those faults take longer than the read itself; huge
// pages and several threads cut that cost.
namespace LargeReads {

// Asks that the SIZE bytes at DATA, not yet written, be backed by huge pages where the system
// offers them. Only a hint: nothing changes when it is not taken.
void adviseHugePages(void *data, qsizetype size);

// The whole of FILE (open for reading, at its start), read in up to PARTS pieces at once when
// it is large; what the file grew by meanwhile is read too. Nothing, and ERROR set to the
// system's reason, when a read fails.
[[nodiscard]] std::optional<QByteArray> readWholeFile(QFile &file, int parts, QString *error);

} // namespace LargeReads
