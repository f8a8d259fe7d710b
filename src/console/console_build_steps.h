#pragma once
// The console-data steps the assembly runs: the console event list from the
// netlist's trends and the journal column heads (console_events.h), and the
// language slots of the alarm routes. Each may throw; the assembly reports
// the error and goes on.
#include "console/console_events.h"
#include "console/console_routes.h"
