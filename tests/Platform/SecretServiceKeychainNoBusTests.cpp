// Run with DBUS_SESSION_BUS_ADDRESS pointing at nothing.
#include "SecretServiceMissingCheck.h"

TEST(SecretServiceKeychainWithoutBus, ReportsNoSecretService)
{
    expectNoSecretServiceReported();
}
