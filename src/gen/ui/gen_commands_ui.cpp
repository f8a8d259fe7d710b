#include "core/commands.h"
#include "gen/ui/gen_commands_ui.h"

#include <QAction>
#include <QLabel>

#include "core/build_state.h"
#include "core/build_stamp.h"
#include "core/project_file.h"
#include "core/ui/main_window.h"
#include "eco/eco_file.h"
#include "gen/lib_templates.h"
#include "gen/prm_system_header.h"

namespace movra {

void connectGenCommands(MainWindow& window, std::function<void(MainWindow&)> saveOpenTree) {
    MainWindow* w = &window;
    window.setCommand(cmd::CreateEco, [w, saveOpenTree] {
        if (saveOpenTree) saveOpenTree(*w);
        takeLastEcoMemberRenames();
        // A console image the tree wrote holds no edit the ECO file lacks now.
        if (CreateProjectEcoFile() && !PultTreeChanged()) markTreeEditsSaved(projectFileState().ProjectPath);
        // The project's own ECO file now renumbers parameters the last
        // build's headers name otherwise: the build's verdict says so.
        if (const QStringList renamed = takeLastEcoMemberRenames(); !renamed.isEmpty())
            if (QLabel* panel = w->statusPanel(3)) {
                const QString text = ecoBuiltButRenumberedText(renamed);
                panel->setText(text);
                panel->setToolTip(text);
            }
    });
    window.setCommand(cmd::Templates, [] { N39Click(); });
    window.setCommand(cmd::TextFilesC, [] { N39Click(); });
    window.setCommand(cmd::AltHeader, [] { N52Click(); });
    // The ECO file carries a built project: the build enables it, a project
    // reset disables it again.
    if (QAction* a = window.command(cmd::CreateEco)) a->setEnabled(ProjectBuilt());
}

}  // namespace movra
