#pragma once

#include <QByteArray>
#include <QString>

// Writes a MaxMind DB file from a JSON spec with tests/support/write-mmdb.pl; false on failure.
bool writeTestDatabase(const QString &path, const QByteArray &specJson);

// The sample places of the tests: a US city block, a German one, a country-only one, a record
// without a usable location, and an entry whose names are not all texts.
QByteArray sampleDatabaseSpec();
