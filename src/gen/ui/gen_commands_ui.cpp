#include "core/commands.h"
#include "gen/ui/gen_commands_ui.h"

#include <QAction>

#include "core/build_state.h"
#include "core/ui/main_window.h"
#include "eco/eco_file.h"
#include "gen/lib_templates.h"
#include "gen/prm_system_header.h"

namespace movra {

void connectGenCommands(MainWindow& window, std::function<void(MainWindow&)> saveOpenTree) {
    MainWindow* w = &window;
    window.setCommand(cmd::CreateEco, [w, saveOpenTree] {
        if (saveOpenTree) saveOpenTree(*w);
        CreateProjectEcoFile();
    });
    window.setCommand(cmd::Templates, [] { N39Click(); });
    window.setCommand(cmd::TextFilesC, [] { N39Click(); });
    window.setCommand(cmd::AltHeader, [] { N52Click(); });
    // The ECO file carries a built project: the build enables it, a project
    // reset disables it again.
    if (QAction* a = window.command(cmd::CreateEco)) a->setEnabled(ProjectBuilt());
}

}  // namespace movra
