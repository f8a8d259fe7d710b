// Files the program reads and later rewrites from what it holds: the watch
// list, the Base ID file, the ECO file and Language.ini. Changed (or
// created) by another program after the read, none is replaced without a
// question naming it, and "Отмена" keeps the other program's file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include "console_demo_project.h"
#include "core/base_id_lists.h"
#include "eco/eco_file.h"
#include "lang/lang_project.h"
#include "online/watch_model.h"
#include "params/base_id.h"
#include "platform/file_guard.h"

namespace movra::test {
namespace {

class OutsideChangeTest : public ConsoleDemoTest {
protected:
    QStringList questions() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.kind == QLatin1StringView("messageDlg")) out << r.text;
        return out;
    }
};

struct Case {
    const char* name;
    const char* file;       // in the project folder
    QByteArray atRead;      // what the program reads (empty: no file)
    // Reads the file as the program does, then saves what it holds; the
    // save's result.
    std::function<void(const QString& path)> read;
    // `answer`: the user's answer to the question about the change.
    std::function<bool(ScriptedDialogs&, const QString& path, int answer)> save;
};

QByteArray emptyBaseId() { return EncodeBaseIDFile({}, 1, model().ProjectNastr.LengthName); }

void loadWatchListAndAdd() {
    resetWatchLists();
    loadWatchList(projectFileState().ProjectPath);
    watchLists().ListWatch().push_back(0);
}

const Case kCases[] = {
    // A variable added after the read: an empty list leaves the file alone.
    {"watch list", "demo_console.wt", "X1\r\n", [](const QString&) { loadWatchListAndAdd(); },
     [](ScriptedDialogs& d, const QString&, int answer) {
         d.queue(answer); return saveWatchList(projectFileState().ProjectPath); }},
    {"watch list absent at the read", "demo_console.wt", QByteArray(),
     [](const QString&) { loadWatchListAndAdd(); },
     [](ScriptedDialogs& d, const QString&, int answer) {
         d.queue(answer); return saveWatchList(projectFileState().ProjectPath); }},
    {"Base ID file", "RV57_BaseID_Prm.bin", QByteArray("base"),
     [](const QString&) { LoadBaseIDFile(1); },
     [](ScriptedDialogs& d, const QString&, int answer) {
         d.queue(answer);
         baseID().WorkFilled = true;
         return SaveBaseIDFile(1) == BaseIDSave::Saved;
     }},
    {"Base ID file absent at the read", "RV57_BaseID_Prm.bin", QByteArray(),
     [](const QString&) { LoadBaseIDFile(1); },
     [](ScriptedDialogs& d, const QString&, int answer) {
         d.queue(answer);
         baseID().WorkFilled = true;
         return SaveBaseIDFile(1) == BaseIDSave::Saved;
     }},
    {"ECO file", "demo_console.eco", "AddAttribute\r\n",
     [](const QString& path) {
         QStringList lines;
         readEcoFile(path, lines, nullptr);
     },
     [](ScriptedDialogs& d, const QString& path, int answer) {
         d.queue(path);  // the save dialog
         d.queue(answer);
         return WriteEcoFile(false);
     }},
    {"Language.ini", "Language.ini", "[KolLang]\r\n0=0\r\n", [](const QString&) { PrepareLangData(false, 1); },
     [](ScriptedDialogs& d, const QString&, int answer) {
         d.queue(answer); return WriteLanguageIni(); }},
};

TEST_F(OutsideChangeTest, AFileChangedAfterTheReadIsAskedAboutAndCancelKeepsIt) {
    ASSERT_TRUE(buildDemo());
    model().ProjectNastr.YesBaseID = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.file);
        const QByteArray atRead = c.atRead == "base" ? emptyBaseId() : c.atRead;
        // Another program's version: for the Base ID file one that still
        // declares no records, so only the change itself is asked about.
        const QByteArray theirs = c.atRead == "base" || c.atRead.isEmpty() ? emptyBaseId() + "theirs" : "theirs\r\n";
        for (int answer : {id::Cancel, id::Yes}) {
            clearFileGuard();
            QFile::remove(path);
            if (!atRead.isEmpty()) writeAll(path, atRead);
            c.read(path);
            writeAll(path, theirs);
            ui.dialogs.clear();
            const bool saved = c.save(ui.dialogs, path, answer);
            ASSERT_EQ(questions().filter(QDir::toNativeSeparators(path)).size(), 1)
                << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
            if (answer == id::Cancel) {
                EXPECT_FALSE(saved);
                EXPECT_EQ(readAll(path), theirs);
            } else {
                EXPECT_TRUE(saved);
                EXPECT_NE(readAll(path), theirs);
            }
        }
    }
}

}  // namespace
}  // namespace movra::test
