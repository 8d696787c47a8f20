#pragma once

#include <QString>

#include <functional>
#include <optional>

// Sends an in-app review to the product's review service. The rating sheet relies only on
// whether a submission succeeded; the error's text is shown to the user. The service itself
// belongs to the shared services, which install an implementation with setShared(); until one
// is installed, every submission fails with a clear message.
class ReviewSubmitter
{
public:
    // Called once on the main thread: nothing on success, the error's description on failure.
    using Completion = std::function<void(std::optional<QString> error)>;

    virtual ~ReviewSubmitter() = default;
    virtual void submitReview(int rating, const QString &name, const QString &review,
                              Completion completion)
        = 0;

    // The installed service, or a stand-in that always fails.
    [[nodiscard]] static ReviewSubmitter &shared();
    // Installs SUBMITTER (not owned; it must outlive its use), or the stand-in for null.
    static void setShared(ReviewSubmitter *submitter);
};
