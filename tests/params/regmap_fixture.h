#pragma once
// A small parameter system for the register-map tests: a project file in a
// temporary folder and parameters made by group, number, kind and format.
#include <QString>
#include <QTemporaryDir>

#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "lang/lang_tables.h"
#include "params/regmap_model.h"
#include "test_support.h"

namespace movra::test {

inline TParam makeParam(const QString& name, const QString& kind, int gr, int num, int frmt, const QString& full = {}) {
    TParam p;
    p.Name = name;
    p.Kind = kind;
    p.FullName = full.isEmpty() ? name + QStringLiteral(" full") : full;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = std::uint32_t(frmt);
    return p;
}

class RegMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        projectFileState().ProjectPath = path(QStringLiteral("Drive.pjk"));
    }
    void TearDown() override { resetProjectSession(); }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QString mapPath() const { return path(QStringLiteral("DriveKonfigMapeReg.ini")); }

    QTemporaryDir dir;
    ScopedUi ui;
};

}  // namespace movra::test
