#include "console/console_editor_state.h"

#include <QFileInfo>

#include "console/console_events.h"
#include "console/console_ini.h"
#include "console/console_routes.h"
#include "core/console_tables.h"
#include "core/recovery_file.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The file a question names: the project's own console file, as written.
QString fileName(const QString& suffix) {
    const QString path = consoleIniPath(suffix);
    return path.isEmpty() ? suffix : QFileInfo(path).fileName();
}

// One close question: true when the window may close. "Да" writes, "Нет"
// restores what the file holds, "Отмена" (or a failed write) keeps the window.
template <class Save, class Take, class Restore>
bool askSave(const QString& text, const RecoveryPlan& recovery, Save save, Take take, Restore restore) {
    const int answer =
        askToSaveEdits(text, QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion, recovery);
    if (answer == id::Yes) {
        if (!save()) return false;
        take();
        return true;
    }
    if (answer != id::No) return false;
    restore();
    return true;
}

// A console file's sections written into a recovery file of their own.
RecoveryPlan iniRecovery(const char* tag, const char16_t* what,
                         bool (*save)(const IniSaveProgress&, const QString& saveTo)) {
    return {QStringLiteral("console_") + QLatin1String(tag), QStringLiteral(".ini"), QString::fromUtf16(what),
            [save](const QString& path) { return save({}, path); }};
}

}  // namespace

QString askTroublShutingText() {
    return QStringLiteral(u"В данные Troubleshooting внесены изменения! Сохранить в %1?")
        .arg(fileName(QStringLiteral("TroublShuting.ini")));
}
QString askDefaultASUText() {
    return QStringLiteral(u"В данные DefaultASU внесены изменения! Сохранить в %1?")
        .arg(fileName(QStringLiteral("Dostup_ASU.ini")));
}
QString askTrendText() {
    return QStringLiteral(u"В данные событий внесены изменения! Сохранить в %1?").arg(fileName(QStringLiteral("_Trend.ini")));
}
QString askUnappliedText() {
    return QStringLiteral(u"Изменения настроек пульта не применены! Сохранить их в %1?")
        .arg(fileName(QStringLiteral("_SPO.ini")));
}

bool ConsoleEditorState::ConfirmUnapplied() {
    if (!SettingsChanged && !backup.SpoTablesChanged()) return true;
    const int answer =
        askToSaveEdits(askUnappliedText(), QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
                       iniRecovery("settings", u"настройки пульта", SaveIniSPO));
    if (answer == id::Yes) return Apply();  // a failed write keeps the window and the edits
    if (answer != id::No) return false;
    // "Нет": the tables go back to what the file holds, so no later save
    // writes edits the user declined.
    Cancel();
    SettingsChanged = false;
    return true;
}

void ConsoleEditorState::takeCopiesAtShow() {
    backup.CopyAllToBackup();
    saved.takeAll();
}

bool ConsoleEditorState::Timer1Timer() {
    if (EditorBusy) return SettingsChanged;
    SettingsChanged = backup.SpoTablesChanged();
    return SettingsChanged;
}

bool ConsoleEditorState::Apply() {
    // A change made since the last tick is written too. A failed write was
    // reported; the edits stay pending, so Apply and Cancel stay on.
    if ((SettingsChanged || backup.SpoTablesChanged()) && !SaveIniSPO()) {
        SettingsChanged = true;
        return false;
    }
    backup.CopyAllToBackup();
    RefrFiltrLng();
    RefrHeadTableLng();
    RefrSlowSostLng();
    SettingsChanged = false;
    return true;
}

void ConsoleEditorState::Cancel() {
    backup.RestoreSpoTablesFromBackup();
    // Settings taken from a recovery file went with the rest: that file
    // stays to be offered again, and a later Apply of other edits does not
    // retire it.
    recoveryDataDropped(QStringLiteral("console_settings"));
}

bool ConsoleEditorState::ConfirmSaved() {
    PrepareEventULng();
    if (saved.EventUChanged() &&
        !askSave(askTroublShutingText(), iniRecovery("troubleshooting", u"маршруты неисправностей", SaveIniTroublShuting),
                 [] { return SaveIniTroublShuting(); }, [this] { saved.takeEventU(); }, [this] {
            saved.restoreEventU();
            PrepareEventULng();
        }))
        return false;
    if (saved.DefaultASUChanged() &&
        !askSave(askDefaultASUText(), iniRecovery("asu", u"данные доступа по АСУ", SaveIniDostupASU),
                 [] { return SaveIniDostupASU(); }, [this] { saved.takeDefaultASU(); },
                 [this] { saved.restoreDefaultASU(); }))
        return false;
    if (saved.MassTrendChanged() &&
        !askSave(askTrendText(), iniRecovery("events", u"данные событий", SaveIniTrend), [] { return SaveIniTrend(); }, [this] { saved.takeMassTrend(); }, [this] { saved.restoreMassTrend(); }))
        return false;
    return true;
}

void ConsoleEditorState::Close() {
    PrepareEventULng();
    backup.FreeBackupCopies();
    saved.free();
    EditorBusy = false;
}

}  // namespace movra
