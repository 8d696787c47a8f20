#pragma once

#include "Modules/Dashboard/ReviewSubmitter.h"

// The rating sheet's reviews sent through the shared services' ReviewManager; a failure hands
// on the error's user text.
class ServiceReviewSubmitter final : public ReviewSubmitter
{
public:
    void submitReview(int rating, const QString &name, const QString &review,
                      Completion completion) override;
};
