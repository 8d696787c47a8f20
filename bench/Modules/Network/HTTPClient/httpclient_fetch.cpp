// Sends one GET through the HTTP client's sender and prints the time it took (from the send to
// the response with its whole body), the body's size and, with "present", the time to make the
// response pane's texts as well. For fetch-beside.sh.
#include "Modules/Network/HTTPClient/HTTPClient.h"
#include "Modules/Network/HTTPClient/HTTPResponsePresentation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: httpclient_fetch URL [present]\n");
        return 2;
    }
    const bool present = argc > 2 && QByteArray(argv[2]) == "present";
    HTTPClient client;
    HTTPRequest request;
    request.url = QString::fromLocal8Bit(argv[1]);
    int status = 1;
    QElapsedTimer clock;
    clock.start();
    client.send(request, nullptr, [&](HTTPClient::Result result) {
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error().text));
        } else {
            const HTTPResponse &response = result.value();
            double total = response.responseTime;
            if (present) {
                const HTTPResponsePresentation shown = HTTPResponsePresentation::make(request, response);
                total = double(clock.nsecsElapsed()) / 1e9;
                if (shown.consoleText.isEmpty())
                    std::fprintf(stderr, "no console text\n");
            }
            std::printf("%.6f %lld\n", total, static_cast<long long>(response.responseSize));
            status = 0;
        }
        app.quit();
    });
    app.exec();
    return status;
}
