#pragma once
// Shared by the two "no secret service" test programs: without a secret service the keychain
// answers at once with a clear error instead of hanging.
#include "Platform/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <chrono>

inline void expectNoSecretServiceReported()
{
    using namespace std::chrono_literals;
    // The time limit is only the bound: the answer must come well before it.
    const SecretServiceKeychain keychain(QStringLiteral("com.morvatel.brindlex.tests"), 5s);
    const auto started = std::chrono::steady_clock::now();
    const KeychainResult results[] = {
        keychain.read(QStringLiteral("account")),
        keychain.write(QStringLiteral("account"), QStringLiteral("secret")),
        keychain.remove(QStringLiteral("account")),
    };
    for (const KeychainResult &result : results) {
        EXPECT_EQ(result.status, KeychainResult::Status::NoService)
            << result.errorText.toStdString();
        EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("No secret service is running")))
            << result.errorText.toStdString();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}
