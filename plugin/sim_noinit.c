/* A library that looks like a firmware plug-in but lacks the InitDllIFace
 * export: the loader must refuse it with a clear message. */
#include "plugin_iface.h"

MOVRA_PLUGIN_EXPORT int movra_simfw_noinit_version(void) { return 1; }
