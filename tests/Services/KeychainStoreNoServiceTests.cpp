// Runs inside a private D-Bus session without any secret service (with-secret-service.sh
// --bus-only).
#include "Services/KeychainStore.h"

#include <gtest/gtest.h>

TEST(KeychainStoreWithoutService, WritesFailWithAClearErrorAndReadsFindNothing)
{
    const KeychainResult result
        = KeychainStore::set(QStringLiteral("sk"), QStringLiteral("tokenizer.anthropic"));
    EXPECT_EQ(result.status, KeychainResult::Status::NoService);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("No secret service is running")));
    EXPECT_EQ(KeychainStore::value(QStringLiteral("tokenizer.anthropic")), std::nullopt);
    EXPECT_FALSE(KeychainStore::hasKey(TokenProvider::anthropic));
}
