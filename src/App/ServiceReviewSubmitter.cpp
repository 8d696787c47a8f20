#include "App/ServiceReviewSubmitter.h"

#include "Services/ReviewManager.h"

void ServiceReviewSubmitter::submitReview(int rating, const QString &name, const QString &review,
                                          Completion completion)
{
    // No context: the caller guards its own lifetime, and the completion must always come.
    ReviewManager::submitReview(
        rating, name, review, nullptr,
        [completion = std::move(completion)](std::optional<APIError> error) {
            completion(error ? std::optional<QString>(error->description()) : std::nullopt);
        });
}
