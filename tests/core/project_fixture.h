#pragma once
// A clean project state and a temporary folder per test.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/project_session.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "platform/paths.h"
#include "test_support.h"

namespace movra::test {

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        // [Common] of <exe>.ini survives a project change; a test starts without it.
        resetProjectSettings();
        projectHooks() = ProjectHooks{};
        QFile::remove(exeIniPath());
    }
    void TearDown() override {
        projectHooks() = ProjectHooks{};
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    void write(const QString& rel, const QByteArray& bytes) { writeAll(path(rel), bytes); }
    QByteArray read(const QString& rel) const { return readAll(path(rel)); }

    QTemporaryDir dir;
    ScopedUi ui;
};

}  // namespace movra::test
