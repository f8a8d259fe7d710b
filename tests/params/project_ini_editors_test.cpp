// <project>.ini holds the sections of several windows: the project settings,
// the special parameters, the PC tool's lists, the extra-flag names, the
// quick graph's check boxes and the drive-file list. For each value damaged
// in turn, the file is loaded by the program's readers, one part is edited
// through its own editor and saved: the damaged line and every section the
// edit does not write keep their bytes, the edit is in, and the file with
// the damage mended loads clean. A part whose data the load did not take is
// not offered for an edit, and its save leaves the file as it is, with no
// question.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "link/drive_file_list.h"
#include "online/quick_graph_data.h"
#include "params/extra_flags.h"
#include "params/pc_tool_lists.h"
#include "params/special_params.h"
#include "platform/ini_keep.h"
#include "ini_lines_lost.h"
#include "test_support.h"

namespace movra::test {
namespace {

struct Part {
    QString name;
    QStringList writes;              // the sections (folded) its save may write
    std::function<bool()> locked;    // the editor does not offer the edit after this load
    std::function<void()> edit;      // one value, through the editor
    std::function<bool()> save;
};

QByteArray goodIni() {
    QByteArray b =
        "[Nastr]\r\nLengthName=20\r\nLengthMess=20\r\nLengthEdIzm=8\r\nLengthHelp=20\r\nYesMessPult=0\r\n"
        "YesPoliLang=0\r\nYesAddAttr=0\r\nYesLedName=0\r\nVerForPelta=0\r\nVerForZuro07=0\r\nYesSPO_Zuro07=0\r\n"
        "YesVelmar=0\r\nYesUnicod=0\r\nIndexProj=1\r\nYesBaseID=0\r\nCodAdrShbln=0\r\n"
        "[SpezPrm]\r\nSwapDan=1\r\nnumLogFile=2\r\nKodPuskStop=3\r\nKodBeginEndLog1=4\r\nKodBeginEndLog2=5\r\n"
        "KodBeginEndLog3=6\r\nKodBeginEndLog4=7\r\nKodBeginEndLog5=8\r\nMaskLogN=9\r\n"
        "[PrmVelmar]\r\ncountEditPrm=2\r\ncountMonitorPrm=3\r\n"
        "[PrmVelmarCountMonitorPrm]\r\n0=100\r\n1=101\r\n2=102\r\n"
        "[PrmVelmarCountEditPrm]\r\n0=200\r\n1=201\r\n"
        "[NameDopFlag]\r\ncount=32\r\n";
    for (int i = 0; i < DopFlagCount; ++i) b += "Name_" + QByteArray::number(i) + '=' + (i == 2 ? "F2" : "") + "\r\n";
    b += "[Graf_CheckBoxes]\r\n";
    for (int c = 0; c < QuickGraphChannels; ++c)
        b += "Ch" + QByteArray::number(c) + "=1\r\nK" + QByteArray::number(c) + "=1\r\n";
    b += "cbIndex=0\r\n";
    b += "[FileData]\r\nCountNumFile=1\r\nCurrIndexFile=0\r\n"
         "[FileData0]\r\nNameFileForWrite=log\r\nKolWord=10\r\nNumFile=2\r\nYesFileIndex=0\r\nBlocUserFunc=0\r\n"
         "BlocGraf=0\r\n"
         "[Form1Placement]\r\nLeft=3\r\n";
    return b;
}

// The file's sections (folded) as their bytes.
std::map<QString, QByteArray> sections(const QByteArray& file) {
    std::map<QString, QByteArray> out;
    QString current;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith('[') && l.endsWith(']')) current = QString::fromLatin1(l.mid(1, l.size() - 2)).toLower();
        if (!line.isEmpty()) out[current] += line + '\n';
    }
    return out;
}

class ProjectIniEditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        specialParamsServices() = {[](bool) { return true; }, [](int) {}};
        load(goodIni());
    }
    void TearDown() override {
        resetSpecialParamsServices();
        resetProjectSession();
    }
    QString ini() const { return dir.filePath(QStringLiteral("Pump.ini")); }
    // The program's readers of the file, as a project opening runs them;
    // true when every one read it whole.
    bool load(const QByteArray& bytes) {
        resetProjectSession();
        const QString pjk = dir.filePath(QStringLiteral("Pump.pjk"));
        writeAll(pjk, "Pump.net\r\n");
        writeAll(ini(), bytes);
        projectFileState().ProjectPath = pjk;
        ui.dialogs.clear();
        ReadProjectIni(pjk);
        ReadFileDataIni();
        const bool flags = ReadDopFlagNames(ini());
        graf = readGrafCheckBoxes(ini());
        spez.begin();
        pc.begin();
        const ProjectSettingsState& st = projectSettings();
        return flags && graf.damage.clean() && st.NastrDamage.clean() && st.SpezPrmDamage.clean() &&
               st.FileDataDamage.clean();
    }
    std::vector<Part> parts() {
        auto& st = projectSettings();
        return {
            {QStringLiteral("Nastr"), {QStringLiteral("nastr")}, [] { return false; },
             [] { model().ProjectNastr.YesMessPult = 1; },
             [this] { return WriteNastr(projectFileState().ProjectPath); }},
            {QStringLiteral("SpezPrm"), {QStringLiteral("spezprm")}, [] { return false; },
             [this] { spez.setStartBit(4, true); }, [this] { return spez.apply(); }},
            {QStringLiteral("PrmVelmar"), {QStringLiteral("prmvelmar"), QStringLiteral("prmvelmarcounteditprm")},
             [this] { return pc.refused(); }, [this] { pc.add(PcList::Edit, 300); }, [this] { return pc.apply(); }},
            {QStringLiteral("NameDopFlag"), {QStringLiteral("namedopflag")},
             [] { return !keptIniUnloaded(dopFlagNamesKind()).isEmpty(); },
             [] { DopFlagNames()[5] = QStringLiteral("F5"); },
             [this] { return SaveDopFlagNames(ini(), DopFlagNames(), &why); }},
            {QStringLiteral("Graf_CheckBoxes"), {QStringLiteral("graf_checkboxes")}, [] { return false; },
             [this] {
                 graf.channels[1].shown = false;
                 graf.set(quickShownKey(1));
             },
             [this] { return writeGrafCheckBoxes(ini(), graf, &why); }},
            {QStringLiteral("FileData0"), {QStringLiteral("filedata0"), QStringLiteral("filedata")},
             [&st] { return st.FileDataRefused || st.MassFileGrafPrm.empty() || st.MassFileGrafPrm[0].Damaged; },
             [&st] {
                 // The drive-file window edits only an entry it could select.
                 if (selectFileEntry(0)) st.MassFileGrafPrm[0].KolWord = 11;
             },
             [this] { return WriteFileDataIni(false, &why); }},
        };
    }

    QTemporaryDir dir;
    ScopedUi ui;
    SpecialParamsEditor spez;
    PcToolListsEditor pc;
    QuickGraphSettings graf;
    QString why;
};

TEST_F(ProjectIniEditorsTest, EachPartSavedAloneWritesOnlyItsSections) {
    const QByteArray good = goodIni();
    for (const Part& p : parts()) {
        SCOPED_TRACE(p.name.toStdString());
        ASSERT_TRUE(load(good)) << ui.dialogs.texts().join(u'\n').toStdString();
        p.edit();
        ASSERT_TRUE(p.save()) << why.toStdString() << ui.dialogs.texts().join(u'\n').toStdString();
        const auto before = sections(good), after = sections(readAll(ini()));
        for (const auto& [s, bytes] : before) {
            ASSERT_TRUE(after.count(s)) << s.toStdString();
            if (!p.writes.contains(s)) EXPECT_EQ(after.at(s), bytes) << "[" << s.toStdString() << "] changed";
        }
        EXPECT_NE(after.at(p.writes.front()), before.at(p.writes.front())) << "the edit is not in";
    }
}

TEST_F(ProjectIniEditorsTest, ADamagedValueAndEverySectionNotEditedKeepTheirBytes) {
    const QByteArray good = goodIni();
    // One value of each section the editors read.
    const char* const damaged[] = {"LengthName=20",  "SwapDan=1",   "countEditPrm=2", "1=101",
                                   "1=201",          "count=32",    "Ch0=1",          "K2=1",
                                   "CountNumFile=1", "KolWord=10",  "cbIndex=0"};
    for (const char* line : damaged) {
        const QByteArray goodLine = QByteArray(line) + "\r\n";
        const QByteArray badLine = goodLine.left(goodLine.indexOf('=') + 1) + "x\r\n";
        QByteArray bad = good;
        ASSERT_EQ(bad.count(goodLine), 1) << line;
        bad.replace(goodLine, badLine);
        for (const Part& p : parts()) {
            SCOPED_TRACE(QStringLiteral("%1=x, edit %2").arg(QString::fromLatin1(line).section(u'=', 0, 0), p.name).toStdString());
            ASSERT_FALSE(load(bad)) << "the damage was not noted";
            const bool locked = p.locked();
            p.edit();
            ui.dialogs.clear();
            why.clear();
            const bool saved = p.save();
            const QByteArray out = readAll(ini());
            for (const QString& text : ui.dialogs.texts()) EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
            if (locked) {
                // Nothing of it was loaded to edit: the file stays as it is.
                EXPECT_EQ(out, bad);
                continue;
            }
            ASSERT_TRUE(saved) << why.toStdString() << ui.dialogs.texts().join(u'\n').toStdString();
            EXPECT_TRUE(out.contains(badLine)) << "the damaged value was replaced";
            const auto before = sections(bad), after = sections(out);
            for (const auto& [s, bytes] : before) {
                ASSERT_TRUE(after.count(s)) << s.toStdString();
                if (!p.writes.contains(s)) EXPECT_EQ(after.at(s), bytes) << "[" << s.toStdString() << "] changed";
            }
            EXPECT_NE(after.at(p.writes.front()), before.at(p.writes.front())) << "the edit is not in";
            // Mended, the file loads whole in the program's readers.
            QByteArray mended = out;
            mended.replace(badLine, goodLine);
            EXPECT_TRUE(load(mended)) << ui.dialogs.texts().join(u'\n').toStdString();
        }
    }
}

// The keys ("name_5") of lines in `after` that `before` lacks.
QList<QByteArray> changedKeys(const QByteArray& before, const QByteArray& after) {
    QList<QByteArray> keys;
    for (const QByteArray& l : linesLost(after, before))
        if (l.contains('=')) keys << lineKey(l);
    return keys;
}

// Each section an editor writes, with a comment, a key no editor knows and a
// comment line before its header, given a second time whole at the end of
// the file: saved without an edit the file keeps every byte; saved after one
// edit, only the lines of the keys the edit changed differ, the same in both
// copies, and the file loads whole again.
TEST_F(ProjectIniEditorsTest, CommentsUnknownKeysAndCopiesOfASectionStay) {
    for (const Part& p : parts()) {
        SCOPED_TRACE(p.name.toStdString());
        QByteArray file = goodIni();
        QByteArray copies;
        for (const QString& s : p.writes) {
            const auto all = sections(file);
            const QByteArray header = '[' + s.toLatin1() + ']';
            const qsizetype at = file.toLower().indexOf(header.toLower());
            ASSERT_GE(at, 0) << s.toStdString();
            QByteArray body = all.at(s);
            body.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
            // [SpezPrm] names a key no project type has as damage: it gets the comment alone.
            const QByteArray extra =
                p.name == QStringLiteral("SpezPrm") ? QByteArray("; my note\r\n") : QByteArray("; my note\r\nMyKey=7\r\n");
            // After the header's line: the section's own comment and key.
            const qsizetype eol = file.indexOf('\n', at) + 1;
            file.insert(eol, extra);
            file.insert(at, "; a note before the section\r\n");
            copies += body.left(body.indexOf('\n') + 1) + extra + body.mid(body.indexOf('\n') + 1);
        }
        file += copies;
        ASSERT_TRUE(load(file)) << ui.dialogs.texts().join(u'\n').toStdString();
        ASSERT_TRUE(p.save()) << why.toStdString() << ui.dialogs.texts().join(u'\n').toStdString();
        EXPECT_EQ(readAll(ini()), file) << "a save without an edit changed the file";

        ASSERT_TRUE(load(file));
        p.edit();
        ASSERT_TRUE(p.save()) << why.toStdString() << ui.dialogs.texts().join(u'\n').toStdString();
        const QByteArray out = readAll(ini());
        const QList<QByteArray> keys = changedKeys(file, out);
        EXPECT_FALSE(keys.isEmpty()) << "the edit is not in";
        for (const QByteArray& l : linesLost(file, out))
            EXPECT_TRUE(l.contains('=') && keys.contains(lineKey(l))) << "lost a line not edited: " << l.toStdString();
        // Both copies took the edit: the file reads back whole.
        EXPECT_TRUE(load(out)) << ui.dialogs.texts().join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace movra::test
