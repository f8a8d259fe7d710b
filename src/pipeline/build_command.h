#pragma once
// The build: "Собрать все" (N29Click) saves and reloads the project, reads
// and compiles its member files (AssembleProject), has the derived tables,
// the firmware image and the headers made, gives the plug-in its work memory
// and starts the simulation. ResetProject empties the project model and
// unloads the plug-in library.
//
// Everything runs on the main thread. The window parts of the build (reader
// threads, child windows, which commands are enabled) go through
// BuildUiHooks, which the main window fills in; headless, they do nothing.
#include <QString>

#include "core/build_state.h"

namespace movra {

// "Собрать все": the whole build. Refused (nothing done) while a build runs.
// True when this build made the project; a refusal or failure is false even
// when an earlier build of the session left a built project in place.
bool N29Click();
// Why the last "Собрать все" stopped after the assembly had read the project
// (a console reference, damaged console data...) or in a stage that said its
// faults in the log (the schematic's), as its log line says it; empty when it
// built or stopped with a box. The window's verdict names this,
// not a message shown earlier in the build that did not stop it.
QString BuildStopReason();
// The verdict of a "Собрать все" as the window and movra-build say it: of a
// build whose numbering save wrote renamings into the project's ECO file,
// which the headers it wrote do not yet carry, that it must be built again.
QString BuildVerdictText(bool built, const QString& reason);
// The last build stopped at the project's language files (unreadable or not
// prepared): the project is read and compiled, and the language editor opens
// on it so that they can be written again.
bool LangFilesRefused();
// "Собрать": the assembly alone. Refused while a build runs.
void N37Click();
// "Включить отладку": the work memory of the last image set up anew, the
// debugging commands enabled and the plug-in initialised with UstFileName.
// Refused while a build runs; "Память не распределена!" without an image.
void N19Click();
// "Пересортировать функции": the function order checked again with its dialog
// allowed (a running function runner is stopped first: it walks ListFuncNum);
// the ECO file is written when the order changed.
void N38Click();
// The assembly: member files, netlist, plug-in, ECO list, compilation and
// the derived tables. False after its message.
bool AssembleProject();

// The text of the numbering report at the end of a build; empty when there
// are no gaps and the function order did not change.
QString NumberingReportText();

// Empties the project model and unloads the plug-in library; with newProject
// the file list goes too and the project becomes "NewProject.pjk". False,
// with nothing changed, when a child window refuses to close or a build runs.
bool ResetProject(bool newProject);
// Steps of the reset that touch no window: the model, the lists, the image,
// the work memory and the library.
void ResetProjectModel();

// Installs the reset into the main window's services and the compiler (so
// that opening a project or a failed compilation resets through here), and
// sets the allocator up for builds (keepAllocatedMemory).
void installBuildServices();
// Large blocks from the heap, the heap grown in large steps and freed memory
// kept for reuse rather than handed back (glibc): the stages of a build reuse
// pages instead of faulting fresh ones in. Once per process; idempotent.
void keepAllocatedMemory();

}  // namespace movra
