#pragma once

#include "Modules/Network/Whois/WhoisProgram.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

// A script that answers like a registry, installed as the whois program setting. It refuses
// to answer unless the query follows "--", and records each query in a log. Names starting
// with "free" are unregistered, "slow" ones take five seconds, "silent" ones print nothing,
// "limited" ones are rate limited; the rest are registered.
class FakeWhois
{
public:
    FakeWhois()
    {
        m_path = m_dir.filePath(QStringLiteral("whois"));
        QFile script(m_path);
        script.open(QIODevice::WriteOnly);
        script.write(QByteArray(R"(#!/bin/sh
[ "$1" = "--" ] || { echo "usage error: query without --"; exit 2; }
[ $# -eq 2 ] || { echo "usage error: $# arguments"; exit 2; }
echo "$2 $LC_ALL" >> ")") + m_dir.filePath(QStringLiteral("log")).toUtf8() + QByteArray(R"("
upper=$(printf '%s' "$2" | tr a-z A-Z)
case "$2" in
  free*) printf 'No match for "%s".\n>>> Last update of whois database <<<\n' "$upper" ;;
  slow*) sleep 5; printf 'Domain Name: %s\n' "$upper" ;;
  silent*) ;;
  limited*) printf 'Error: rate limit exceeded. No match for "%s"\n' "$upper" ;;
  label*) printf 'Domain Name:\n%s\n' "$2" ;;
  *) printf '   Domain Name: %s\n   Registrar: Example Registrar, Inc.\n' "$upper" ;;
esac
)"));
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        UserDefaults::standard().setString(QString::fromLatin1(WhoisProgram::kProgramPathKey), m_path);
    }
    ~FakeWhois()
    {
        UserDefaults::standard().remove(QString::fromLatin1(WhoisProgram::kProgramPathKey));
    }

    [[nodiscard]] QString path() const { return m_path; }
    // One line per run: the query and the LC_ALL the program saw.
    [[nodiscard]] QStringList log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
