#pragma once
// What the console tests start from: a cleared project, and the parameters
// of its table as the tests list them.
#include <QString>

#include <cstdint>

#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"

namespace movra::test {

// Clears the project's file state, its settings, its model and the console tables.
inline void resetConsoleState() {
    resetProjectFileState();
    resetProjectSettings();
    model().reset();
    resetConsoleTables();
}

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
