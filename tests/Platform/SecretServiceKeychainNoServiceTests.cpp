// Run in a private session bus with no secret service on it (with-secret-service.sh --bus-only).
#include "SecretServiceMissingCheck.h"

TEST(SecretServiceKeychainWithoutService, ReportsNoSecretService)
{
    expectNoSecretServiceReported();
}
