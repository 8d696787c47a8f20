#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

// Readable failure messages for the Qt values the service tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}
