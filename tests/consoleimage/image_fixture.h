#pragma once
// What the console image tests share: the state a console build reads reset
// to empty, the language of the small test project, and one run of the
// independent decoder spo_decode.py.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/netlist_events.h"
#include "consoleimage/spo_data.h"
#include "core/console_tables.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {

// The project, its netlist and every table a console build reads, empty; the
// language tables are left to the caller.
inline void resetConsoleBuildState() {
    resetProjectSession();
    model().reset();
    resetNetlist();
    resetProjectFileState();
    resetConsoleTables();
    resetEventTables();
    resetDerivedTables();
    resetProjectSettings();
    PrmSPOZur07() = TPrmSPOZURO07{};
    consoleImageSettings() = ConsoleImageSettings{};
}

// The language of the small test project (two parameters, a group, a journal
// group, journal 3): 4-character names, two empty help texts, one unit.
inline TListLang smallLanguage(const char* name, const char* abbrev) {
    TListLang r;
    r.LenPrmName = r.LenName = 4;
    r.PageHead.NameLang = r.PageHead.NameNative = QString::fromLatin1(name);
    r.PageHead.Abbrev = QString::fromLatin1(abbrev);
    r.PageHead.CodePageAnsi = QStringLiteral("1252");
    r.CountPrm = 2;
    r.PrmUni.resize(2);
    r.PrmUni[0].FullName = QStringLiteral("Spd");
    r.PrmUni[0].OFSHLP = QStringLiteral("h");
    r.PrmUni[1].FullName = QStringLiteral("Log");
    r.CountGrp = 2;
    TGroupUni u;
    u.Gr = 1;
    u.Name = QStringLiteral("Grp");
    u.Help = QStringLiteral("gh");
    r.GrpUni.push_back(u);
    u = TGroupUni{};
    u.Gr = 2;
    u.IsMenu = 1;
    u.Name = QStringLiteral("Jr");
    r.GrpUni.push_back(u);
    r.CountJrn = 1;
    r.JrnUni.resize(1);
    r.JrnUni[0].Name = QStringLiteral("J");
    r.JrnUni[0].Help = QStringLiteral("jh");
    r.CountEdIzm = 1;
    r.EdIzmText = {QStringLiteral("V")};
    return r;
}

// Runs the decoder on the bytes (args: the command, then its arguments after
// the file); an empty object when python3 is missing.
inline QJsonObject decode(const QByteArray& image, const QStringList& args) {
    const QString python = python3Path();
    if (python.isEmpty()) return {};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.bin"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(image);
    f.close();
    QProcess p;
    QStringList all = {QStringLiteral(MOVRA_SOURCE_DIR "/tests/consoleimage/spo_decode.py"), args.front(), file};
    all += args.mid(1);
    p.start(python, all);
    p.waitForFinished(30000);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

#define REQUIRE_DECODED(obj)                                \
    if ((obj).isEmpty()) GTEST_SKIP() << "python3 missing"; \
    EXPECT_TRUE((obj)["errors"].toArray().isEmpty())        \
        << QJsonDocument((obj)["errors"].toArray()).toJson().toStdString()

}  // namespace movra::test
