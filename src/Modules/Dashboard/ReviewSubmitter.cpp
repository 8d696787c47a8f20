#include "Modules/Dashboard/ReviewSubmitter.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

class UnavailableReviewService final : public ReviewSubmitter
{
public:
    void submitReview(int, const QString &, const QString &, Completion completion) override
    {
        // Asynchronous like a real submission, so callers see one behaviour.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [completion = std::move(completion)] {
                completion(QStringLiteral("The review service is not available in this build."));
            },
            Qt::QueuedConnection);
    }
};

UnavailableReviewService &unavailable()
{
    static UnavailableReviewService service;
    return service;
}

ReviewSubmitter *&installed()
{
    static ReviewSubmitter *submitter = nullptr;
    return submitter;
}

} // namespace

ReviewSubmitter &ReviewSubmitter::shared()
{
    return installed() ? *installed() : unavailable();
}

void ReviewSubmitter::setShared(ReviewSubmitter *submitter)
{
    installed() = submitter;
}
