// app_bundle_inspect_run BUNDLE: inspects BUNDLE as the App Bundle Inspector does and prints the
// total size, the number of Mach-O files and of their dependencies.
#include "Modules/Data/AppBundleInspector/AppBundleInspectorService.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_bundle_inspect_run BUNDLE\n");
        return 2;
    }
    const auto outcome = AppBundleInspectorService::inspect(QString::fromLocal8Bit(argv[1]));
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
    return 0;
}
