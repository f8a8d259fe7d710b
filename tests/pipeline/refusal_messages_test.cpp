// One damaged value in each kind of file a build reads: the build is refused,
// and what it says names the file the value came from and the value itself,
// so the user knows where to look.
#include "console_demo_project.h"

#include "core/project_settings.h"
#include "platform/cp1251.h"

namespace movra::test {
namespace {


struct RefusalCase {
    const char* what;
    const char* file;  // the file the value is damaged in
    const char* from;  // its text replaced ...
    const char* to;    // ... by this, which holds the value
    const char* value;
};

// The console demo's ECO member: applied limits of UST1.
const QByteArray kRefusalEco = "CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\"\r\n";

const RefusalCase kRefusalCases[] = {
    {"a work parameter's code past 16 bits", "demo_console.net", "\"ADR_WORK0\" \"129\"",
     "\"ADR_WORK0\" \"70000\"", "70000"},
    {"a base's parameter code of five digits", "demo_console.net", "\"BASE0_PRM\" \"0101\"",
     "\"BASE0_PRM\" \"70000\"", "70000"},
    {"a limit not a number", "demo_console.net", "\"HIGHLIM\" \"1500\"", "\"HIGHLIM\" \"15x0\"", "15x0"},
    {"a settings value not a number", "demo_console.ini", "YesBaseID=", "YesBaseID=2x", "2x"},
    {"a troubleshooting limit not a number", "demo_consoleTroublShuting.ini", "DlNameWind=", "DlNameWind=7y",
     "7y"},
    {"an ECO value past its field", "demo_console.eco", "\"1400\"", "\"70000\"", "70000"},
    {"an ECO limit below the other", "demo_console.eco", "\"1400\"", "\"-1\"", "-1"},
    {"an ECO file cut mid-line", "demo_console.eco", "\"1400\"\r\n", "\"14", "14"},
};

class RefusalMessages : public ConsoleDemoTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusalMessages, NameTheFileAndTheValue) {
    {
        const RefusalCase& c = kRefusalCases[GetParam()];
        SCOPED_TRACE(c.what);
        const QString pjk = copyDemo();
        writeAll(file("demo_console.eco"), kRefusalEco);
        writeAll(pjk, "demo_console.net\r\n" + simFirmwarePath().toUtf8() + "\r\ndemo_console.eco\r\n");
        const QString target = file(c.file);
        QByteArray bytes = readAll(target);
        const QByteArray from = QByteArray(c.from), to = QByteArray(c.to);
        ASSERT_TRUE(bytes.contains(from)) << c.from;
        // The key's own value goes: "LengthName=12" becomes "LengthName=x".
        const qsizetype at = bytes.indexOf(from);
        qsizetype end = at + from.size();
        if (from.endsWith('=')) end = bytes.indexOf('\r', at);
        bytes.replace(at, end - at, to);
        writeAll(target, bytes);
        const auto before = readAll(file("demo_console.net"));
        ASSERT_TRUE(OpenProjectFile(pjk));
        ReadNastr(pjk);
        N29Click();
        EXPECT_FALSE(ProjectBuilt());
        QStringList texts = ui.dialogs.texts();
        texts << ui.sink.logLines();
        const QString all = texts.join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QLatin1String(c.file))) << all.toStdString();
        EXPECT_TRUE(all.contains(QLatin1String(c.value))) << all.toStdString();
        EXPECT_FALSE(QFile::exists(file("demo_console_Pult.mem")));
        EXPECT_EQ(readAll(file("demo_console.net")), before);
    }
}

INSTANTIATE_TEST_SUITE_P(FileKinds, RefusalMessages, ::testing::Range(0, int(std::size(kRefusalCases))));

}  // namespace
}  // namespace movra::test
