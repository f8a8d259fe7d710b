/*
 * Holds the single LangTables shared by the whole program and registers it with the project
 * session at its fixed order. The session gets a reset that clears the tables and a check that
 * they are empty.
 */
#include "lang/lang_tables.h"

#include "core/project_session.h"

namespace movra {

LangTables& langTables() {
    // The tables are created on the first call, and every later caller gets the same object.
    static LangTables t;
    return t;
}

namespace {
const ProjectStateRegistrar kLangTablesUnit{"lang.langTables", session_order::LangTables, [] { langTables().reset(); },
                                            [] {
                                                const LangTables& t = langTables();
                                                return t.ListLang.empty() && t.ListLangSaved.empty() &&
                                                       t.LangNamesExcluded.isEmpty() && t.LangCount == 0 &&
                                                       t.NameStrTabW.empty();
                                            }};
}  // namespace

}  // namespace movra
