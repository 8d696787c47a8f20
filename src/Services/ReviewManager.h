#pragma once

#include "Services/APIClient.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The body of an in-app review.
struct CreateReviewRequest
{
    QString product; // "brindlex"
    QString machineId;
    QString name;
    QString review;
    qint64 rating = 0;

    [[nodiscard]] QJsonObject toJson() const;
};

// The success body: an object whose members are not read.
struct CreateReviewResponse
{
    [[nodiscard]] static std::optional<CreateReviewResponse> decode(const QByteArray &body);
};

// Posts the rating sheet's reviews to "/api/reviews" of the vendor's web service (the base
// address is the setting ServiceHosts::kWebServiceKey).
class ReviewManager final
{
public:
    ReviewManager() = delete;

    // Nothing on success; the failure of the call otherwise. Runs on the main thread; the
    // completion is called there once, unless CONTEXT is gone by then.
    static void submitReview(int rating, const QString &name, const QString &review,
                             QObject *context,
                             std::function<void(std::optional<APIError>)> completion);

    // A random identifier made on first use and kept in the user defaults under
    // "webService.machineId"; it names the installation, nothing about the machine.
    [[nodiscard]] static QString machineId();
};
