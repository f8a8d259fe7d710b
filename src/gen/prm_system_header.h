#pragma once
// The alternative parameter-system header `PrmSystem.h`: the parameter system
// as rows of macros, one block per parameter group guarded by
// "MENU_PRM_<group>", then the group rows. Written on demand into the project
// folder ("Сформировать альтернативный h файл").
#include <QString>
#include <QStringList>

namespace movra {

// The display format name of a code ("NtxtFrmt", ...; "" for 19 to 31).
QString displayFormatName(int code);

// The text of the header, or an empty list with *refusal set to the message
// when a group's numbers have a gap or a group number is above 99; an empty
// list and an empty *refusal when no parameter belongs to any group.
QStringList prmSystemLines(QString* refusal);

// N52Click: writes <project folder>/PrmSystem.h and reports by message boxes.
// True when the file was written.
bool N52Click();

}  // namespace movra
