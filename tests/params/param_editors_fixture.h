#pragma once
// A project in a temporary folder for the special-parameter and PC-tool list
// editors: a parameter system made of (group, number) pairs and a <project>.ini
// that exists only when a test writes it.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <utility>
#include <vector>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "params/special_params.h"
#include "regmap_fixture.h"
#include "test_support.h"

namespace movra::test {

class ParamEditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        resetProjectSettings();
        resetSpecialParamsServices();
        projectFileState().ProjectPath = path(QStringLiteral("Drive.pjk"));
    }
    void TearDown() override {
        resetSpecialParamsServices();
        resetProjectSettings();
        resetProjectSession();
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QString iniPath() const { return path(QStringLiteral("Drive.ini")); }
    void writeIni(const QByteArray& bytes) { writeAll(iniPath(), bytes); }
    // Parameters "P<g>_<n>" with those groups and numbers, in the order given.
    static void setParams(const std::vector<std::pair<int, int>>& codes) {
        auto& t = model().TblParam;
        t.clear();
        for (auto [g, n] : codes)
            t.push_back(makeParam(QStringLiteral("P%1_%2").arg(g).arg(n), QStringLiteral("Ust"), g, n, 1));
    }
    // Runs python3 with the script and the INI path; its standard output, or
    // a skip when python3 is not there.
    QString python(const char* script) {
        const QString py = python3Path();
        if (py.isEmpty()) return QStringLiteral("<no python3>");
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QString::fromUtf8(script), iniPath()});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("<python failed> ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir dir;
    ScopedUi ui;
};

}  // namespace movra::test
