#pragma once
// What the orderly stop compares with the reserve copies the build took, to
// ask whether changes should be saved.
#include <QString>

#include <functional>
#include <vector>

#include "core/project_model.h"
#include "core/recovery_file.h"

namespace movra {

// The parameter system: IDGR, IDPRM, UNITRAZM, FLGPRM, LOWLIM, HIGHLIM,
// DEFAULTSET, OFSHLP, SHORTNAME, ID, the full name (VALUE), VER and ADDRPAR
// of every record, and the limits and
// default of a following second half of a 32-bit parameter. Tables of
// different length count as changed (unless no reserve copy was taken).
bool paramSystemChanged(const std::vector<TParam>& tbl, const std::vector<TParam>& res);

// The values of the setpoint file being prepared (ValFile), with the same rule
// for the record that follows.
bool setpointsChanged(const std::vector<TParam>& tbl, const std::vector<TParam>& res);

// The journal parameters of both language modes: journal number, number,
// unit, format word, coefficient and text. A table is compared only when its
// reserve copy is not empty.
bool journalParamsChanged(const std::vector<TJrnPrm>& tbl, const std::vector<TJrnPrm>& res,
                          const std::vector<TJrnPrmN>& tblN, const std::vector<TJrnPrmN>& resN);

// The three flags over the project model.
struct CloseChanges {
    bool params = false;
    bool setpoints = false;
    bool journal = false;
    // Edits the ECO file carries besides the grid's: base values, the
    // function order (through the ShellServices hooks).
    bool bases = false;
    bool funcOrder = false;
};
CloseChanges detectCloseChanges(const ProjectModel& m);
// Where the edits saved into an ECO file go, said the same way by every
// question and report that speaks of it: the build takes them from the
// project's ECO member; the schematic, once it takes the file in.
QString ecoEditsWhereNote();

// The orderly stop's questions for a changed parameter system (with the base
// values and the function order, which go into the same ECO file: one
// question for them all) and changed journal parameters, also asked before a
// build would discard them. Each Yes
// writes the ECO file and, with YesBaseID, the Base ID file. With canCancel
// the questions offer Cancel too, and false means the caller stops: the user
// chose Cancel, or a Yes saved nothing (its file dialog cancelled, the write
// failed), so the edits must stay where they are.
bool offerToSaveParamChanges(const CloseChanges& changes, const QString& title, bool canCancel);

// The question for changed setpoints, asked at exit, before a project is
// replaced and before a build re-reads the parameter system: a Yes asks for a
// .dtu file (the project's name proposed) and writes the setpoints to it.
// With canCancel the question offers Cancel, and false means the caller
// stops (Cancel, or a Yes that wrote nothing).
bool offerToSaveSetpoints(const QString& title, bool canCancel);

// An ECO file was written from the tables in memory: their edits so far are
// saved (detectCloseChanges measures later ones against what it holds).
void markEcoEditsWritten();

// The questions of the exit and of another project for what the build's
// tables hold: the setpoint values, the parameter system (with the bases and
// the function order) and the journal parameters, each with Cancel. False
// when the caller must stop (Cancel, or a Yes that saved nothing). `step`
// marks the points between them ("4", "5").
bool offerToSaveTableEdits(const QString& title, const std::function<void(const char*)>& step);

// A build's tables are in memory (built, or left by a build that failed).
bool builtTableHeld();

// The project's ECO member is about to change (excluded, another listed in
// its place, another added, one listed where there was none). The table in
// memory was built with the old member's lines: an ECO file written from it
// would carry them into whatever file is saved, and drop the new member's.
// So, as opening the project again would, the built project is let go
// (ShellServices::DropBuild): the grid says the project is not built and
// «Создать ECO файл» is grey until the next build. Edits not yet written to
// an ECO file are asked about first, with the exit's questions: «Да» writes
// them into the file they were made against, «Нет» lets them go, «Отмена»
// (or a window that will not close) returns false and the caller leaves the
// member list as it was. True at once when nothing is built.
bool leaveBuildForEcoMemberChange();

// Where unanswered questions keep their edits on a stop signal: all
// setpoint values in a .dtu, the parameter system in an ECO file.
RecoveryPlan setpointRecovery();
RecoveryPlan paramRecovery();

}  // namespace movra
