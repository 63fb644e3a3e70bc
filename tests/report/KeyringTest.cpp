// The desktop's keyring where none runs (the test machines have no Secret Service): the
// user is told in Hungarian what to install or start, not the keyring's "Unknown error".
#include "data/UserError.h"
#include "platform/SecretStore.h"

#include <gtest/gtest.h>

TEST(Keyring, AMissingKeyringIsToldWithThePackageToStart)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    KeyringSecretStore keyring(QStringLiteral("szamla-online-teszt"));
    try {
        keyring.read(QStringLiteral("login"));
        GTEST_SKIP() << "a keyring answers on this machine";
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("A jelszótároló (kulcstartó)"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("„gnome-keyring”"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("Unknown error"))) << error.what();
    }
}
