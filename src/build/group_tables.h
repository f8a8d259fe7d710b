#pragma once
// Groups, menus and journal tables built at the end of a compilation. Each
// returns true to go on; on false it has already shown its messages and reset
// the project.
//
// The implementations here are the least the compiler needs (nothing built);
// the group, menu and journal stage completes them.

namespace movra {

bool BuildGroups();
bool BuildMenus();
bool BuildJrnPrm();   // single-language projects
bool BuildJrnPrmN();  // multilingual projects

}  // namespace movra
