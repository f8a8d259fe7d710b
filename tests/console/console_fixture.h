#pragma once
// What the console tests start from: a cleared project, and the parameters
// of its table as the tests list them.
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

#include "console/console_editor_state.h"
#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"

namespace movra::test {

// Clears the project's file state, its settings, its model and the console tables.
inline void resetConsoleState() {
    resetProjectFileState();
    resetProjectSettings();
    model().reset();
    resetConsoleTables();
    clearUnloadedSections();
}

// A row of the console tables that names a parameter: its search text, ID,
// group, number in group, symbol and name.
template <typename Row>
void paramRow(Row& r, const QString& label, std::uint32_t id, int gr, int num, const char* sym, const char16_t* name) {
    r.NameSearchPrm = label;
    r.ID = id;
    r.InGrp = gr;
    r.InOfGrp = num;
    r.NameSym = QString::fromLatin1(sym);
    r.NamePrm = QString::fromUtf16(name);
}

// The project Pump.pjk in a temporary folder with an empty Pump_SPO.ini
// beside it, and an editor state whose copies were taken as at show: what
// the state's Apply writes lands in spo.
struct ApplyTarget {
    ApplyTarget() {
        projectFileState().ProjectPath = dir.path() + QStringLiteral("/Pump.pjk");
        writeAll(spo, QByteArray());
        state.takeCopiesAtShow();
    }
    QTemporaryDir dir;
    const QString spo = dir.path() + QStringLiteral("/Pump_SPO.ini");
    ConsoleEditorState state;
};

// A parameter of TblParam: symbol, full name, ID, group and number in group.
inline TParam tableParam(const QString& name, const QString& full, std::int32_t id, int gr, int num) {
    TParam p;
    p.Name = name;
    p.FullName = full;
    p.ID = id;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    return p;
}
inline TParam tableParam(const char* name, const char16_t* full, std::int32_t id, int gr, int num) {
    return tableParam(QString::fromLatin1(name), QString::fromUtf16(full), id, gr, num);
}
inline TParam tableParam(const char16_t* name, const char16_t* full, std::int32_t id, int gr, int num) {
    return tableParam(QString::fromUtf16(name), QString::fromUtf16(full), id, gr, num);
}

}  // namespace movra::test
