#pragma once

#include <QByteArray>
#include <QString>

// Opening a file the user chose for reading, only when it is a regular file: a named pipe with
// no writer would block the open, and a device such as /dev/zero never ends, so neither can be
// waited on or cancelled. The open itself never blocks.
namespace RegularFile {

struct Opened
{
    int fd = -1; // blocking reads from here on; the caller closes it
    qint64 size = 0;
    QString error; // the reason when fd < 0

    [[nodiscard]] bool ok() const { return fd >= 0; }
};

[[nodiscard]] Opened openForReading(const QByteArray &nativePath);

} // namespace RegularFile
