// html_editor_run generate SIZE_MB FILE
// html_editor_run format|minify|own-format|own-minify FILE [RUNS]
//
// The HTML editor's Format and Minify as the editor runs them: through the script services
// (js-beautify, html-minifier-terser in the application's script engine) or with the tool's own
// formatter and minifier. After one untimed warm-up call, RUNS calls (default 5) are timed; the
// median, fastest and slowest times and the throughput go to standard error, the output's size
// to standard output. html-node.mjs does the same in node with the same libraries and options.
#include "Modules/Text/HTMLEditor/HTMLFormatter.h"
#include "Services/HTMLMinifierService.h"
#include "Services/JSBeautifyService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A page of a site's usual parts: nested blocks with classes and data attributes, text with
// inline markup, lists, a table, comments, and style and script blocks.
QString generate(qint64 bytes)
{
    QString out = QStringLiteral("<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>Generated</title>\n<style>\nbody { margin: 0 auto; max-width: 60em }\n"
                                 "@media screen and (max-width: 600px) { .card :first-child { padding: calc(1px + 2px) } }\n"
                                 "</style>\n</head>\n<body>\n");
    int i = 0;
    while (out.size() < bytes) {
        const QString n = QString::number(i);
        out += QStringLiteral("<!-- section ") + n + QStringLiteral(" -->\n<section class=\"card card-") + n
            + QStringLiteral("\" data-index=\"") + n + QStringLiteral("\">\n  <h2 id=\"s") + n
            + QStringLiteral("\">Section ") + n + QStringLiteral("</h2>\n  <p>Some <b>bold</b> and <i>italic</i> text, "
                                                                "with a <a href=\"page") + n
            + QStringLiteral(".html\" title=\"Page ") + n + QStringLiteral("\">link</a>   and   more words.</p>\n"
                                                                       "  <ul>\n    <li>one</li>\n    <li>two</li>\n    <li>three <br> four</li>\n  </ul>\n"
                                                                       "  <table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>\n"
                                                                       "  <img src=\"img") + n
            + QStringLiteral(".png\" alt=\"Image\" width=\"10\" height=\"10\">\n  <input type=\"checkbox\" checked=\"checked\" disabled>\n");
        if (i % 10 == 0)
            out += QStringLiteral("  <script>\n    var x") + n + QStringLiteral(" = ") + n
                + QStringLiteral(";\n    function f") + n + QStringLiteral("() { return x") + n
                + QStringLiteral(" * 2 }\n  </script>\n  <style>\n    .card-") + n
                + QStringLiteral(" > h2 { color : red ; }\n  </style>\n");
        out += QStringLiteral("</section>\n");
        ++i;
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

QString readText(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "generate") == 0) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(generate(qint64(std::atof(argv[2]) * 1024 * 1024)).toUtf8());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: html_editor_run generate SIZE_MB FILE | format|minify|own-format|own-minify FILE [RUNS]\n");
        return 2;
    }
    const QString text = readText(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::string mode = argv[1];
    std::function<std::optional<QString>()> job;
    if (mode == "format") {
        job = [&text]() -> std::optional<QString> {
            auto result = JSBeautifyService::shared().formatHTML(text);
            if (!result) {
                std::fprintf(stderr, "service failed: %s\n", qPrintable(result.error().description()));
                return std::nullopt;
            }
            return std::move(result).value();
        };
    } else if (mode == "minify") {
        job = [&text]() -> std::optional<QString> {
            auto result = HTMLMinifierService::shared().minifyHTML(text);
            if (!result) {
                std::fprintf(stderr, "service failed: %s\n", qPrintable(result.error().description()));
                return std::nullopt;
            }
            // The editor's clean-up of the service's result is part of the command.
            return HTMLFormatter::normalizeInlineCode(result.value());
        };
    } else if (mode == "own-format") {
        job = [&text]() -> std::optional<QString> { return HTMLFormatter::format(text); };
    } else if (mode == "own-minify") {
        job = [&text]() -> std::optional<QString> { return HTMLFormatter::minify(text); };
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    std::optional<QString> output = job();
    if (!output)
        return 1;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        output = job();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!output)
            return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double megabytes = double(text.toUtf8().size()) / (1024.0 * 1024.0);
    std::fprintf(stderr, "%s %.2f MB: median %.1f ms (%.1f..%.1f), %.1f MB/s\n", mode.c_str(), megabytes, median,
                 times.front(), times.back(), megabytes / (median / 1000.0));
    std::printf("%.3f\n", median);
    return 0;
}
