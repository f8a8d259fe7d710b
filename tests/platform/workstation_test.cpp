#include <gtest/gtest.h>

#include "platform/workstation.h"

using namespace movra;

TEST(Workstation, TestsRunWithPinnedSettings) {
    const Workstation& w = workstation();
    EXPECT_EQ(w.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(w.dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(w.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(w.shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(w.longTimeFormat, QStringLiteral("HH:mm:ss"));
}

TEST(Workstation, SettingsCanBeReplaced) {
    Workstation w = Workstation::pinned();
    w.decimalSeparator = QLatin1Char('.');
    setWorkstation(w);
    EXPECT_EQ(workstation().decimalSeparator, QLatin1Char('.'));
    setWorkstation(Workstation::pinned());
    EXPECT_EQ(workstation().decimalSeparator, QLatin1Char(','));
}

TEST(Workstation, FromSystemHasSeparators) {
    const Workstation w = Workstation::fromSystem();
    EXPECT_FALSE(w.decimalSeparator.isNull());
    EXPECT_FALSE(w.shortDateFormat.isEmpty());
    EXPECT_FALSE(w.dateSeparator.isLetter());
    EXPECT_FALSE(w.timeSeparator.isLetter());
}
