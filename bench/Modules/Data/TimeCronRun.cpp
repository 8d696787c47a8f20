// time_cron_run cron EXPRESSION [FILE] | cities QUERY DATABASE
//
// One job of the cron and time-zone tools as a whole process, for time-cron-beside.sh: the
// summary and next runs of EXPRESSION from Tuesday 5 March 2024, 10:00 UTC, in New York (as
// systemd-analyze and croniter list theirs), or the city search for QUERY in DATABASE (as the
// sqlite3 command runs the same query). Results go to standard output.
#include "Modules/Data/Cron/CronAnalysis.h"
#include "Modules/Data/TimeZones/CityDatabase.h"
#include "Platform/TimeContext.h"
#include "support/WholeProcess.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <string_view>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::string_view job = argc > 1 ? argv[1] : "";
    QByteArray out;
    if (job == "cron" && (argc == 3 || argc == 4)) {
        const FixedTimeContext context(1709632800000.0, QStringLiteral("America/New_York"),
                                       QStringLiteral("en_US"));
        const CronInspection inspection = CronInspector::inspect(QString::fromUtf8(argv[2]), context);
        if (inspection.error) {
            std::fprintf(stderr, "%s\n", qPrintable(*inspection.error));
            return 1;
        }
        out = inspection.summary.toUtf8() + '\n';
        for (const double run : inspection.nextRuns)
            out += QDateTime::fromMSecsSinceEpoch(qint64(run), Qt::UTC).toString(Qt::ISODate).toUtf8()
                + '\n';
    } else if (job == "cities" && argc == 4) {
        const auto found
            = CityDatabase::search(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
        for (const CityTimezone &city : found)
            out += (city.city + u'|' + city.country + u'|' + city.region + u'|' + city.timezone)
                       .toUtf8()
                + '\n';
    } else {
        std::fprintf(stderr, "usage: %s cron EXPRESSION [FILE] | cities QUERY DATABASE\n", argv[0]);
        return 2;
    }
    return bench_support::writeOutput({out.constData(), std::size_t(out.size())}) ? 0 : 1;
}
