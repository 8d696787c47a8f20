#include "TestDatabases.h"

#include <QProcess>

bool writeTestDatabase(const QString &path, const QByteArray &specJson)
{
    QProcess perl;
    perl.start(QStringLiteral("perl"),
               {QStringLiteral(BRINDLEX_SOURCE_DIR "/tests/support/write-mmdb.pl"), path});
    if (!perl.waitForStarted(5000))
        return false;
    perl.write(specJson);
    perl.closeWriteChannel();
    return perl.waitForFinished(60000) && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
}

QByteArray sampleDatabaseSpec()
{
    return R"({"database_type": "Brindlex-Test-City", "networks": [
 {"network": "8.8.8.0/24", "data": {
   "continent": {"code": "NA", "names": {"en": "North America", "de": "Nordamerika"}},
   "country": {"iso_code": "US", "names": {"en": "United States"}},
   "subdivisions": [{"iso_code": "CA", "names": {"en": "California"}}, {"names": {"en": "Second"}}],
   "city": {"names": {"en": "Mountain View"}},
   "postal": {"code": "94035"},
   "location": {"latitude": 37.386, "longitude": -122.0838, "accuracy_radius": 1000, "time_zone": "America/Los_Angeles"}}},
 {"network": "81.2.69.0/24", "data": {
   "continent": {"names": {"en": "Europe"}},
   "country": {"iso_code": "DE", "names": {"en": "Germany"}},
   "subdivisions": [{"names": {"en": "Hesse"}}],
   "city": {"names": {"en": "Frankfurt am Main"}},
   "postal": {"code": "60311"},
   "location": {"latitude": 50.1188, "longitude": 8.6843}}},
 {"network": "2.2.2.0/24", "data": {
   "continent": {"names": {"en": "Europe"}},
   "country": {"iso_code": "FR", "names": {"en": "France"}}}},
 {"network": "3.3.3.0/24", "data": {
   "country": {"iso_code": "US", "names": {"en": "United States"}},
   "subdivisions": [],
   "location": {"latitude": 51.0, "longitude": 10}}},
 {"network": "4.4.4.0/24", "data": {
   "registered_country": {"names": {"en": "Nowhere"}}}}
]})";
}
