// The Java lists of the 32-bit plain layout: lines worked out from the
// format, the net-name warnings, and javac as the peer.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/java_lists.h"
#include "test_support.h"

namespace movra {
namespace {


// Fixture for the Java list generators. Each test starts and ends with empty netlist and model
// tables. The project path points into a temporary folder, so Netlist.java and Keylist.java land
// beside demo.pjk there, where the tests read them.
class JavaLists : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        model().reset();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("demo.pjk"));
    }
    // Clears the same global tables and the project-file state, so a later test sees neither this
    // test's parameters nor its path.
    void TearDown() override {
        resetNetlist();
        model().reset();
        resetProjectFileState();
    }
    // Adds a component whose pin 1 carries `net`, then a parameter that points at it. CompIndex is
    // taken after the push, so it is this component's index in TblOpisComponentAll.
    void addParam(const char* name, const char* kindText, int gr, int num, int format, const char* net,
                  const char16_t* fullName) {
        NetlistTables& n = netlist();
        OpisComponent_type c;
        c.compInst = QString::fromLatin1(name);
        c.setPinNet(1, QString::fromLatin1(net));
        n.TblOpisComponentAll.push_back(c);
        TParam p;
        p.Name = c.compInst;
        p.Kind = QString::fromLatin1(kindText);
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(num);
        p.FLGPRM = std::uint32_t(format);
        p.FullName = S(fullName);
        p.CompIndex = int(n.TblOpisComponentAll.size()) - 1;
        model().TblParam.push_back(p);
    }
    void install(bool problems) {
        NetlistTables& n = netlist();
        // These show up in head() as LOGIC_VERSION 37000 and LOGIC_SUB_VERSION 2.
        n.VerNumber = 37000;
        n.VerSubNumber = 2;
        for (const char* v : {"SPEED", "NET00012", "TORQUE"}) {
            TNetVarAdr32 nv;
            nv.NameNet = QString::fromLatin1(v);
            n.TblNetVar32.push_back(nv);
        }
        addParam("UST1", "UST", 5, 12, 3, "SPEED", u"Скорость");
        addParam("UST9", "UST_4BYTE", 5, 14, 0, "TORQUE", u"second register");
        addParam("FRM1", "FRM", 5, 15, 3, "TORQUE", u"not a parameter kind");
        addParam("TEK2", "TEK", 2, 2, 3, "NOVAR", u"no net variable");
        addParam("TEK3", "TEK", 2, 3, 3, "TORQUE", u"Момент");
        if (problems) {
            addParam("UST2", "UST", 5, 13, 3, "SPEED", u"Уставка 2");
            addParam("TEK1", "TEK", 2, 1, 3, "NET00012", u"Ток");
        }
    }
    QTemporaryDir dir;
    test::ScopedUi ui;
};

// Expected opening of both lists: a generated-file comment, the package, the class name and the
// two version constants. Each declaration is padded to 70 columns, and every line ends in CRLF.
QString head(const char* cls) {
    return S(u"//Файл автоматически сгенерирован в Мовра. Ручная коррекция приведет к ошибкам.\r\n\r\n"
             u"package appZuro07.generalModes.constants;\r\n\r\npublic abstract class ") +
           QLatin1String(cls) + QStringLiteral("\r\n{\r\n") +
           QStringLiteral("    public static final int    LOGIC_VERSION").leftJustified(70) + QStringLiteral("      = 37000;\r\n") +
           QStringLiteral("    public static final int    LOGIC_SUB_VERSION").leftJustified(70) + QStringLiteral("      = 2;\r\n");
}

// One Netlist line: the declaration padded to 70 columns, then group and number as three digits
// each joined by '@', then a nine-character mark and the full name. UST1 (group 5, number 12)
// gives "005@012".
QString netLine(const char* net, const char* gp, const char* mark, const char16_t* fullName) {
    return QStringLiteral("    ") + (QStringLiteral("public static final String ") + QLatin1String(net)).leftJustified(70) +
           QStringLiteral("  = \"") + QLatin1String(gp) + QStringLiteral("\"; ") + QLatin1String(mark) + S(fullName) +
           QStringLiteral("\r\n");
}
// Keylist uses the same pair as the key name, e.g. "_005_012". The declaration is padded to 35
// columns and the whole assignment to 80 before the mark.
QString keyLine(const char* key, const char* net, const char* mark, const char16_t* fullName) {
    return QStringLiteral("    ") +
           ((QStringLiteral("public static final String ") + QLatin1String(key)).leftJustified(35) + QStringLiteral("  =  \"") +
            QLatin1String(net) + QStringLiteral("\";"))
               .leftJustified(80) +
           QLatin1String(mark) + S(fullName) + QStringLiteral("\r\n");
}

TEST_F(JavaLists, LinesMarksAndWarnings) {
    install(true);
    ASSERT_TRUE(MakeNetlistJava());
    ASSERT_TRUE(MakeKeylistJava());
    // Lines follow install order: UST1, TEK3, then the problem parameters UST2 and TEK1 appended
    // after them.
    const QString netlistJava = head("Netlist") + netLine("SPEED", "005@012", "//       ", u"Скорость") +
                                netLine("TORQUE", "002@003", "//       ", u"Момент") +
                                netLine("SPEED", "005@013", "//FIXME  ", u"Уставка 2") +
                                netLine("NET00012", "002@001", "//TODO   ", u"Ток") + QStringLiteral("}\r\n");
    EXPECT_EQ(QString::fromUtf8(test::readAll(dir.filePath(QStringLiteral("Netlist.java")))).toStdString(),
              netlistJava.toStdString());
    const QString keylistJava = head("Keylist") + keyLine("_005_012", "SPEED", "//       ", u"Скорость") +
                                keyLine("_002_003", "TORQUE", "//       ", u"Момент") +
                                keyLine("_005_013", "SPEED", "//FIXME  ", u"Уставка 2") +
                                keyLine("_002_001", "NET00012", "//TODO   ", u"Ток") + QStringLiteral("}\r\n");
    EXPECT_EQ(QString::fromUtf8(test::readAll(dir.filePath(QStringLiteral("Keylist.java")))).toStdString(),
              keylistJava.toStdString());
    // NET00012 is reported as unnamed and SPEED as repeated. Each generator shows both warnings,
    // so the dialogs hold the pair twice.
    const QStringList warn = {S(u"Есть неименованные NET: NET00012 !"), S(u"Есть повтор именованых NET: SPEED !")};
    EXPECT_EQ(ui.dialogs.texts(), warn + warn);
    EXPECT_EQ(ui.dialogs.records()[0].caption, S(u"Предупреждение"));
}

TEST_F(JavaLists, CompileWithJavac) {
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (javac.isEmpty()) GTEST_SKIP() << "javac not installed (default-jdk-headless)";
    // Without the problem parameters neither generator warns, which the check below relies on.
    install(false);
    ASSERT_TRUE(MakeNetlistJava());
    ASSERT_TRUE(MakeKeylistJava());
    EXPECT_TRUE(ui.dialogs.records().empty());
    QProcess p;
    // The files carry Cyrillic full names and are read back as UTF-8 above, so javac is told that
    // encoding. The class file path follows the package written by head().
    p.start(javac, {QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("-d"), dir.filePath(QStringLiteral("classes")),
                    dir.filePath(QStringLiteral("Netlist.java")), dir.filePath(QStringLiteral("Keylist.java"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("classes/appZuro07/generalModes/constants/Keylist.class"))));
}

}  // namespace
}  // namespace movra
