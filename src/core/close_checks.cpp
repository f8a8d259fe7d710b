#include "core/close_checks.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "core/build_state.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/shell_services.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

bool sameParamFields(const TParam& a, const TParam& b) {
    return a.IDGR == b.IDGR && a.IDPRM == b.IDPRM && a.UNITRAZM == b.UNITRAZM && a.FLGPRM == b.FLGPRM &&
           a.LOWLIM == b.LOWLIM && a.HIGHLIM == b.HIGHLIM && a.DEFAULTSET == b.DEFAULTSET && a.OFSHLP == b.OFSHLP &&
           a.SHORTNAME == b.SHORTNAME && a.ID == b.ID && a.FullName == b.FullName && a.VER == b.VER &&
           a.ADDRPAR == b.ADDRPAR;
}

bool sameSecondHalf(const TParam& a, const TParam& b) {
    return a.LOWLIM == b.LOWLIM && a.HIGHLIM == b.HIGHLIM && a.DEFAULTSET == b.DEFAULTSET;
}

// Scans the table against its copy; same(i) compares record i, second(i)
// the record i that follows a record as its second half.
template <class Same, class Second>
bool scanParams(const std::vector<TParam>& tbl, const std::vector<TParam>& res, Same same, Second second) {
    if (res.empty()) return false;
    if (tbl.size() != res.size()) return true;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (!same(tbl[i], res[i])) return true;
        const std::size_t n = i + 1;
        if (n < tbl.size() && flgFormat(tbl[n].FLGPRM) == 0 && !second(tbl[n], res[n])) return true;
    }
    return false;
}

template <class J>
bool journalDiffers(const std::vector<J>& tbl, const std::vector<J>& res) {
    if (res.empty()) return false;
    bool changed = tbl.size() != res.size();
    const std::size_t n = std::min(tbl.size(), res.size());
    // Every entry is looked at, as the original comparison did not stop early.
    for (std::size_t i = 0; i < n; ++i) {
        const J& a = tbl[i];
        const J& b = res[i];
        if (a.IDJRN != b.IDJRN || a.IDPRM != b.IDPRM || a.UNITRAZM != b.UNITRAZM || a.FLGPRM != b.FLGPRM ||
            a.K != b.K || a.FullName != b.FullName)
            changed = true;
    }
    return changed;
}

}  // namespace

bool paramSystemChanged(const std::vector<TParam>& tbl, const std::vector<TParam>& res) {
    return scanParams(tbl, res, sameParamFields, sameSecondHalf);
}

bool setpointsChanged(const std::vector<TParam>& tbl, const std::vector<TParam>& res) {
    const auto sameValue = [](const TParam& a, const TParam& b) { return a.ValFile == b.ValFile; };
    return scanParams(tbl, res, sameValue, sameValue);
}

bool journalParamsChanged(const std::vector<TJrnPrm>& tbl, const std::vector<TJrnPrm>& res,
                          const std::vector<TJrnPrmN>& tblN, const std::vector<TJrnPrmN>& resN) {
    const bool n = journalDiffers(tblN, resN);
    const bool single = journalDiffers(tbl, res);
    return n || single;
}

QString ecoEditsWhereNote() {
    return QStringLiteral(u"Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта).");
}

CloseChanges detectCloseChanges(const ProjectModel& m) {
    CloseChanges c;
    c.setpoints = setpointsChanged(m.TblParam, m.TblParamRes);
    // Once an ECO file was written from the table, what it holds is saved:
    // only what differs from it since is changed (an edit undone after the
    // write too, since the file still holds it).
    if (m.EcoWritten) {
        c.params = paramSystemChanged(m.TblParam, m.TblParamWritten);
        c.journal = journalParamsChanged(m.TblJrnPrm, m.TblJrnPrmWritten, m.TblJrnPrmN, m.TblJrnPrmNWritten);
    } else {
        c.params = paramSystemChanged(m.TblParam, m.TblParamRes);
        c.journal = journalParamsChanged(m.TblJrnPrm, m.TblJrnPrmRes, m.TblJrnPrmN, m.TblJrnPrmNRes);
    }
    const ShellServices& sv = shellServices();
    c.bases = sv.BaseValuesChanged && sv.BaseValuesChanged();
    c.funcOrder = sv.FuncOrderUnsaved && sv.FuncOrderUnsaved();
    return c;
}

bool offerToSaveParamChanges(const CloseChanges& asked, const QString& title, bool canCancel) {
    CloseChanges changes = asked;
    // After a failed build the edits that build asked about were written or
    // declined then: only what changed since is asked about again.
    if (ParamTableStale() && changes.params && !paramSystemChanged(model().TblParam, model().TblParamAsked))
        changes.params = false;
    // A Yes whose file dialog is cancelled (or whose write failed) saved
    // nothing: with canCancel that cancels what asked, so the edits stay.
    const auto save = [] {
        ShellServices& sv = shellServices();
        // A note left by an earlier file is not this one's.
        if (sv.EcoOutsideProjectNote) sv.EcoOutsideProjectNote();
        if (sv.WriteEcoFile && !sv.WriteEcoFile()) return false;
        // The log that says a file outside the project was written goes with
        // the window at the exit: said where it is seen.
        if (const QString note = sv.EcoOutsideProjectNote ? sv.EcoOutsideProjectNote() : QString(); !note.isEmpty())
            dialogs().messageBox(note, QStringLiteral(u"Предупреждение"), mb::IconWarning);
        if (model().ProjectNastr.YesBaseID && sv.SaveBaseIDFile) sv.SaveBaseIDFile(model().ProjectNastr.IndexProj);
        return true;
    };
    const auto ask = [&](const QString& text) {
        // Edits made on a table out of date cannot be written (the writer
        // refuses): said before anything is asked, and dropped only when the
        // user says so.
        if (ParamTableStale()) {
            const QString why = text.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(u"\n\n") + staleTableEcoRefusal();
            if (!canCancel) {
                dialogs().messageBox(why + QStringLiteral(u"\n\nЭти изменения не сохранены."), title, mb::IconWarning);
                return true;
            }
            return dialogs().messageBox(why + QStringLiteral(u"\n\nПродолжить без этих изменений? Они будут потеряны. "
                                                             u"«Нет» оставляет их и отменяет действие."),
                                        title, mb::YesNo | mb::IconWarning | mb::DefButton2) == id::Yes;
        }
        const int answer = askToSaveEdits(text, title, canCancel ? mb::YesNoCancel : mb::YesNo, paramRecovery());
        if (answer == id::Yes) return save() || !canCancel;
        return answer != id::Cancel || !canCancel;
    };
    const QString where = QStringLiteral(u"\n\nОни будут записаны в ECO файл. ") + ecoEditsWhereNote();
    QStringList what;
    if (changes.params) what << QStringLiteral(u"система параметров");
    if (changes.bases) what << QStringLiteral(u"значения Base");
    if (changes.funcOrder) what << QStringLiteral(u"порядок функций");
    if (what == QStringList{QStringLiteral(u"система параметров")}) {
        if (!ask(QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?") + where)) return false;
    } else if (!what.isEmpty() &&
               !ask(QStringLiteral(u"Изменены: ") + what.join(QStringLiteral(", ")) +
                    QStringLiteral(u". Хотите сохранить изменения?") + where)) {
        return false;
    }
    if (changes.journal && !ask(QStringLiteral(u"Дополнительные параметры были изменены. Хотите сохранить изменения?")))
        return false;
    return true;
}

void markEcoEditsWritten() {
    ProjectModel& m = model();
    m.EcoWritten = true;
    m.TblParamWritten = m.TblParam;
    m.TblJrnPrmWritten = m.TblJrnPrm;
    m.TblJrnPrmNWritten = m.TblJrnPrmN;
}

bool offerToSaveTableEdits(const QString& title, const std::function<void(const char*)>& step) {
    const auto mark = [&](const char* m) {
        if (step) step(m);
    };
    const CloseChanges changes = detectCloseChanges(model());
    if (changes.setpoints && !offerToSaveSetpoints(title, true)) return false;
    mark("4");
    if (!offerToSaveParamChanges({changes.params, false, false, changes.bases, changes.funcOrder}, title, true))
        return false;
    mark("5");
    return offerToSaveParamChanges({false, false, changes.journal}, title, true);
}

bool builtTableHeld() { return ProjectBuilt() || !model().TblParam.empty(); }

bool leaveBuildForEcoMemberChange() {
    if (BuildBusy()) return false;
    if (!builtTableHeld()) return true;
    // The questions come while the windows showing the edits are still open,
    // so «Отмена» keeps them and the member list as they were.
    if (!offerToSaveTableEdits(QStringLiteral(u"Предупреждение"), nullptr)) return false;
    const ShellServices& sv = shellServices();
    if (sv.DropBuild) {
        if (!sv.DropBuild()) return false;
    } else {
        model().clearBuildTables();
        mainState().ProjectBuilt = 0;
    }
    mainSink().addLogLine(QStringLiteral(u"ECO файл проекта изменен: таблица параметров прежней сборки (с ее ECO "
                                         u"файлом) закрыта. Соберите проект (Проект → «Собрать все», Ctrl+R): "
                                         u"таблица и «Создать ECO файл» будут от сборки с нынешним ECO файлом."),
                          LogColor(0xFF0000FF));
    return true;
}

RecoveryPlan setpointRecovery() {
    if (shellServices().SetpointRecovery) return shellServices().SetpointRecovery();
    return {QStringLiteral("setpoints"), QStringLiteral(".dtu"), QStringLiteral(u"значения уставок"),
            [](const QString& path) { return shellServices().WriteUstImage && shellServices().WriteUstImage(path); }};
}

RecoveryPlan paramRecovery() {
    return {QStringLiteral("params"), QStringLiteral(".eco"), QStringLiteral(u"изменения параметров"),
            [](const QString& path) { return shellServices().WriteEcoFileTo && shellServices().WriteEcoFileTo(path); }};
}

bool offerToSaveSetpoints(const QString& title, bool canCancel) {
    const int answer = askToSaveEdits(QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?"), title,
                                      canCancel ? mb::YesNoCancel : mb::YesNo, setpointRecovery());
    if (answer == id::No) {
        // "Нет" lets the values go: the file editor's own close, which comes
        // next on the way out, must not ask about them a second time.
        ProjectModel& m = model();
        for (std::size_t i = 0; i < std::min(m.TblParam.size(), m.TblParamRes.size()); ++i)
            m.TblParam[i].ValFile = m.TblParamRes[i].ValFile;
        return true;
    }
    if (answer != id::Yes) return answer != id::Cancel || !canCancel;
    const QString projectPath = projectFileState().ProjectPath;
    const QString proposed =
        projectFolder(projectPath) + QLatin1Char('/') + QFileInfo(projectPath).completeBaseName() + QStringLiteral(".dtu");
    const QString file = saveFileNameCompleted(QString(), proposed, QStringLiteral(u"Файлы уставок (*.dtu)|*.dtu"));
    if (file.isEmpty()) return !canCancel;
    const bool written = shellServices().WriteUstImage && shellServices().WriteUstImage(file);
    return written || !canCancel;
}

}  // namespace movra
