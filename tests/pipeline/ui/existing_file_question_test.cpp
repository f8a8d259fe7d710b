// Every export and every save dialog on the built console demo, with a file
// of the user's already standing at the name it would write: the file is
// never replaced without a question, and an export says in the log where it
// wrote instead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include "../console_demo_project.h"
#include "core/close_checks.h"
#include "core/shell_services.h"
#include "link/setpoint_reader.h"
#include "eco/eco_file.h"
#include "office/asu_workbook.h"
#include "office/dop_prm_workbook.h"
#include "office/dopflag_workbook.h"
#include "office/param_document.h"
#include "office/regmap_workbook.h"
#include "office/trend_workbook.h"
#include "office/troubl_workbook.h"
#include "online/calendar_model.h"
#include "online/setpoint_edit.h"
#include "online/ui/calendar_window.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_window.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

class ExistingFileTest : public ConsoleDemoTest {
protected:
    QStringList asked() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.kind == QLatin1StringView("messageBox") || r.kind == QLatin1StringView("messageDlg")) out << r.text;
        return out;
    }
};

struct Case {
    const char* name;
    const char* existing;  // the completed name, in the project folder
    // Exports: where a new file goes when the user keeps his (empty: the
    // export asks, and the default answer keeps the file by a free name too).
    const char* freeName;
    bool exportCase;
    // Runs the command; `typed` is the name typed into a save dialog (the
    // existing file's name without its extension).
    std::function<void(ScriptedDialogs&, const QString& typed)> run;
};

const Case kCases[] = {
    {"event list", "SpisTrend.xlsx", "SpisTrend (2).xlsx", true, [](ScriptedDialogs&, const QString&) { ExportSpisTrendExcel(); }},
    {"troubleshooting", "TroublShuting.xlsx", "TroublShuting (2).xlsx", true,
     [](ScriptedDialogs&, const QString&) { ExportTroublShutingExcel(); }},
    {"SCADA access", "Dostup_ASU.xlsx", "Dostup_ASU (2).xlsx", true,
     [](ScriptedDialogs&, const QString&) { ExportDostupASUExcel(); }},
    {"extra flags", "DopFlagPrm.xlsx", "DopFlagPrm (2).xlsx", true,
     [](ScriptedDialogs&, const QString&) { ExportDopFlagPrmExcel(); }},
    {"extra parameters", "DopPrmZuro07.xlsx", "DopPrmZuro07 (2).xlsx", true,
     [](ScriptedDialogs&, const QString&) { ExportDopPrmExcel(); }},
    {"register map", "demo_console__MapReg.xlsx", "demo_console__MapReg (2).xlsx", true,
     [](ScriptedDialogs&, const QString&) { CreateMapRegExcel(nullptr, -1, false); }},
    {"parameter document", "demo_console_Param.docx", "demo_console_Param (2).docx", true,
     [](ScriptedDialogs&, const QString&) { ExportParamToWord(); }},
    {"ECO file", "mine.eco", nullptr, false,
     [](ScriptedDialogs& d, const QString& typed) {
         d.queue(typed);
         WriteEcoFile(false);
     }},
    {"save as", "other.pjk", nullptr, false,
     [](ScriptedDialogs& d, const QString& typed) {
         d.queue(typed);
         SaveProjectAs();
     }},
    {"setpoints at close", "mine.dtu", nullptr, false,
     [](ScriptedDialogs& d, const QString& typed) {
         d.queue(id::Yes);  // "Хотите сохранить уставки?"
         d.queue(typed);
         offerToSaveSetpoints(QStringLiteral("t"), true);
     }},
    {"setpoint window", "mine.dtu", nullptr, false,
     [](ScriptedDialogs& d, const QString& typed) {
         SetpointWindow w;
         // Values the drive gave: a save of unknown ones is refused before any name is asked.
         for (int i = 0; i < int(model().TblParam.size()); ++i) markSetpointValueConfirmed(i);
         d.queue(typed);
         w.saveFile();
     }},
    {"setpoint file window", "mine.dtu", nullptr, false,
     [](ScriptedDialogs& d, const QString& typed) {
         SetpointFileWindow w;
         markAllUstFileValuesOwn(true);  // the file's own values: they save
         d.queue(typed);
         w.saveFile();
     }},
    {"calendar", "mine.dta", nullptr, false,
     [](ScriptedDialogs& d, const QString& typed) {
         newCalendar(2026);
         calendarState().CalendarModified = true;
         CalendarWindow w;
         d.queue(typed);
         w.save();
     }},
};

TEST_F(ExistingFileTest, NoExistingFileIsReplacedUnaskedAndEveryExportSaysWhereItWrote) {
    ASSERT_TRUE(buildDemo());
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/Param.docx"), file("Param.docx")));
    auto& sv = shellServices();
    const auto writeUst = sv.WriteUstImage;
    sv.WriteUstImage = [](const QString& f) { return writeFileAtomic(f, "written"); };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString existing = file(c.existing);
        writeAll(existing, "the user's own");
        ui.dialogs.clear();
        ui.sink.setLogLines({}, LogBlack);
        c.run(ui.dialogs, QFileInfo(existing).path() + QLatin1Char('/') + QFileInfo(existing).completeBaseName());

        EXPECT_EQ(readAll(existing), "the user's own");
        const QString shown = QDir::toNativeSeparators(existing);
        if (c.exportCase) {
            const QString written = QDir::toNativeSeparators(file(c.freeName));
            EXPECT_TRUE(QFileInfo(file(c.freeName)).size() > 0);
            EXPECT_FALSE(ui.sink.logLines().filter(written).isEmpty()) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
            // A workbook its import reads back by this name is asked about;
            // the others go to a free name at once.
            const bool readBack = !QString::fromLatin1(c.existing).startsWith(QLatin1String("demo_console"));
            EXPECT_EQ(!asked().filter(shown).isEmpty(), readBack) << asked().join(QLatin1Char('|')).toStdString();
            QFile::remove(file(c.freeName));
        } else {
            EXPECT_FALSE(asked().filter(shown).isEmpty()) << asked().join(QLatin1Char('|')).toStdString();
        }
        QFile::remove(existing);
    }
    sv.WriteUstImage = writeUst;
}

}  // namespace
}  // namespace movra::test
