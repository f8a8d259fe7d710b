#pragma once
// What the plug-in calls need of the last build: the work memory, the image,
// the project file and the function order.
#include "compiler/plugin_loader.h"

namespace movra {

PluginProject buildPluginProject();

}  // namespace movra
