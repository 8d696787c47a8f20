// app_bundle_inspect_run BUNDLE [REPEAT]: inspects BUNDLE as the App Bundle Inspector does and
// prints the total size, the number of Mach-O files and of their dependencies. With REPEAT it
// then inspects it REPEAT times more and prints the median of those inspections in seconds, the
// process's start-up left out, as the inspector inside the running application sees it. It links
// only the inspection's own library (brindlex_bundle), so a whole run loads Qt Core, libplist and
// libcrypto rather than every library of the application.
#include "Modules/Data/AppBundleTool/AppBundleToolService.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: app_bundle_inspect_run BUNDLE [REPEAT]\n");
        return 2;
    }
    const QString bundle = QString::fromLocal8Bit(argv[1]);
    const auto outcome = AppBundleInspectorService::inspect(bundle);
    if (const auto *error = std::get_if<AppBundleInspectorError>(&outcome)) {
        std::fprintf(stderr, "%s\n", qPrintable(description(*error)));
        return 1;
    }
    const auto &result = std::get<AppBundleInspectionResult>(outcome);
    qsizetype dependencies = 0;
    for (const AppMachOBinary &binary : result.machOBinaries)
        dependencies += binary.dependencies.size();
    std::printf("%lld bytes, %lld Mach-O files%s, %lld dependencies\n", result.bundleSizeInBytes,
                qint64(result.machOBinaries.size()), result.machOBinariesTruncated ? " (more found)" : "",
                qint64(dependencies));
    if (argc == 3) {
        const int repeat = std::max(1, std::atoi(argv[2]));
        std::vector<double> seconds;
        for (int run = 0; run < repeat; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const auto again = AppBundleInspectorService::inspect(bundle);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (again != outcome) {
                std::fprintf(stderr, "inspection %d differs from the first\n", run + 1);
                return 1;
            }
        }
        std::sort(seconds.begin(), seconds.end());
        std::printf("in process: median %.4f s (min %.4f, max %.4f) over %d inspections\n",
                    seconds[seconds.size() / 2], seconds.front(), seconds.back(), repeat);
    }
    return 0;
}
