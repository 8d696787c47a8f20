#include "Services/ReviewManager.h"

#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

namespace {
const QString kMachineIdKey = QStringLiteral("webService.machineId");
}

QJsonObject CreateReviewRequest::toJson() const
{
    return QJsonObject {{QStringLiteral("product"), product},
                        {QStringLiteral("machineId"), machineId},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("review"), review},
                        {QStringLiteral("rating"), rating}};
}

std::optional<CreateReviewResponse> CreateReviewResponse::decode(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return CreateReviewResponse {};
}

QString ReviewManager::machineId()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (std::optional<QString> stored = defaults.string(kMachineIdKey);
        stored && !stored->isEmpty())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    defaults.setString(kMachineIdKey, made);
    return made;
}

void ReviewManager::submitReview(int rating, const QString &name, const QString &review,
                                 QObject *context,
                                 std::function<void(std::optional<APIError>)> completion)
{
    const QString url = ServiceHosts::webServiceBaseURL() + QStringLiteral("/api/reviews");
    const CreateReviewRequest request {QStringLiteral("brindlex"), machineId(), name, review,
                                       rating};
    APIClient::perform<CreateReviewResponse>(
        url, "POST", request.toJson(), {}, context,
        [completion = std::move(completion)](ServiceResult<CreateReviewResponse, APIError> result) {
            completion(result ? std::nullopt : std::optional<APIError>(result.error()));
        });
}
