/*
 * Checks the process-wide workstation settings that the test entry pins before any test runs:
 * their values, replacing them through setWorkstation, reading them from the system, and reading
 * them while another thread replaces them. Each test that changes the settings ends by setting the
 * pinned ones again, so later tests still see a comma as the decimal separator.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/workstation.h"

using namespace movra;

// These values come from Workstation::pinned(), which the test main installs before GoogleTest
// starts.
TEST(Workstation, TestsRunWithPinnedSettings) {
    const Workstation& w = workstation();
    EXPECT_EQ(w.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(w.dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(w.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(w.shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(w.longTimeFormat, QStringLiteral("HH:mm:ss"));
}

// Restoring the pinned settings at the end keeps the replacement from leaking into later tests.
TEST(Workstation, SettingsCanBeReplaced) {
    Workstation w = Workstation::pinned();
    w.decimalSeparator = QLatin1Char('.');
    setWorkstation(w);
    EXPECT_EQ(workstation().decimalSeparator, QLatin1Char('.'));
    setWorkstation(Workstation::pinned());
    EXPECT_EQ(workstation().decimalSeparator, QLatin1Char(','));
}

// The system's settings differ from machine to machine, so only their shape is checked, not their
// values.
TEST(Workstation, FromSystemHasSeparators) {
    const Workstation w = Workstation::fromSystem();
    EXPECT_FALSE(w.decimalSeparator.isNull());
    EXPECT_FALSE(w.shortDateFormat.isEmpty());
    EXPECT_FALSE(w.dateSeparator.isLetter());
    EXPECT_FALSE(w.timeSeparator.isLetter());
}

// A worker reads the separators while the settings are replaced (a data race
// here shows under ThreadSanitizer; a torn value shows as a wrong separator).
TEST(Workstation, ReplacedWhileWorkersRead) {
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop) {
            const QChar c = workstation().decimalSeparator;
            // Only ',' and '.' are ever written, so any other character read here is a torn value.
            if (c != QLatin1Char(',') && c != QLatin1Char('.')) ++odd;
        }
    });
    Workstation dot = Workstation::pinned();
    dot.decimalSeparator = QLatin1Char('.');
    // Alternates between the two settings, 200 replacements while the reader runs.
    for (int i = 0; i < 200; ++i) setWorkstation(i % 2 ? Workstation::pinned() : dot);
    setWorkstation(Workstation::pinned());
    stop = true;
    reader.join();
    EXPECT_EQ(odd.load(), 0);
}
