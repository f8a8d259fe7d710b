#pragma once
// The generation pass ("Выделение памяти" of the build): checks the parameter
// table, chooses one of the four firmware generators by YesBaseID and
// CodAdrShbln, and runs it for the TMS320 target and then for the generic
// target. Each run writes the work-memory and non-volatile headers, the
// memory image with its listing and define header, and has the console
// images written. The generic run comes last, so the image in memory
// (MicroProgStream) and the addresses in the project tables are the generic
// target's, in bytes.
#include <QStringList>

#include <cstddef>
#include <vector>

#include "core/project_model.h"
#include "gen/gen_run.h"
#include "gen/mem_image.h"

namespace movra {

// The whole pass. False when the parameter check or a generator run failed
// (after its message); the build then stops.
bool CreateSections();

// The parameter check. False after the log pane has been shown with the
// problem lines (black, replacing its content).
bool CheckParamSystem();
// The problem lines of a parameter table with unitCount units, in table
// order (several per parameter in a fixed order); empty when it passes.
QStringList paramSystemProblems(const std::vector<TParam>& params, std::size_t unitCount);

// One generator run for target 1 (generic) or 2 (TMS320). False after the
// message that names the stage reached.
bool CreateTheSection(int target);
bool CreateTheSectionAdr32(int target);
bool CreateTheSectionID(int target);
bool CreateTheSectionIDAdr32(int target);
// `order`, when given, carries the state order of the blocks from one run to
// the next of the same tables (sorting a large project's blocks is slow).
struct WorkMemLayout;
bool runGenerator(GenLayout layout, int target, WorkMemLayout* order = nullptr);

}  // namespace movra
