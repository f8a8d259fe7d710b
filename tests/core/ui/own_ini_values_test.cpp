// The program's own remembered window state: a value it cannot read gives the
// window's default (nothing of the user's work hangs on it).
#include <gtest/gtest.h>

#include "core/ui/own_ini_values.h"
#include "platform/ini_file.h"

using namespace movra;

TEST(OwnIniValuesTest, IntegersAndBoolsFallBackToTheWindowsDefault) {
    const IniFile ini = IniFile::fromBytes(QByteArray("[A]\r\nhex=$10\r\nneg= -5 \r\nbad=12x\r\nempty=\r\n"
                                                      "true=True\r\ntwo=2\r\n[a]\r\nlater=1\r\n"));
    const struct { const char* key; int def; int value; } ints[] = {
        {"hex", 0, 16}, {"neg", 0, -5}, {"bad", 7, 7}, {"empty", 7, 7}, {"missing", -1, -1}, {"later", 3, 3}};
    for (const auto& c : ints)
        EXPECT_EQ(readOwnStoredInteger(ini, QStringLiteral("A"), QString::fromLatin1(c.key), c.def), c.value) << c.key;
    EXPECT_FALSE(readOwnStoredBool(ini, QStringLiteral("A"), QStringLiteral("true"), false));
    EXPECT_TRUE(readOwnStoredBool(ini, QStringLiteral("A"), QStringLiteral("two"), false));
    EXPECT_TRUE(readOwnStoredBool(ini, QStringLiteral("A"), QStringLiteral("missing"), true));
}
