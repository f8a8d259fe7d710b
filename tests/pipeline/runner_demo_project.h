#pragma once
// The demo project, copied into a temporary folder, built in-process with the
// simulated firmware as its plug-in library: the function runner, the watch
// windows and the drive readers are tried on its blocks, variables and
// parameters.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/project_session.h"
#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/plugin_loader.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/base_id_lists.h"
#include "test_support.h"

namespace movra::test {

inline QString simFirmwarePath() { return QStringLiteral(MOVRA_BINARY_DIR "/plugin/movra_simfw.so"); }

// The window hooks of the build stay: a widget test installs them before it builds.
inline void resetBuiltProject() {
    ResetProjectModel();
    resetProjectSession();
    // The main window's own state lives for the whole run; a test starts afresh.
    resetMainState();
}

class DemoProject {
public:
    // Copies the demo (its netlist and settings) and builds it; false when the
    // build did not end with the project built.
    bool build() {
        resetBuiltProject();
        buildSettings().initPauseMs = 0;
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        for (const char* f : {"demo.net", "demo.ini"})
            if (!QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f)))) return false;
        path = dir.filePath(QStringLiteral("demo.pjk"));
        writeAll(path, "demo.net\r\n" + simFirmwarePath().toUtf8() + "\r\n");
        if (!OpenProjectFile(path)) return false;
        N29Click();
        return ProjectBuilt() && pluginState().DllInitOK == 1;
    }
    ~DemoProject() { resetBuiltProject(); }

    QTemporaryDir dir;
    QString path;
};

}  // namespace movra::test
