#pragma once
// The Base ID file and the editors' working list over the lists of
// core/base_id_lists.h.
#include "core/base_id_lists.h"

namespace movra {

// The working list from the file list when both the netlist's and the file's
// lists are there; true in every case. Until the editor unit completes it,
// the working list is left as it is.
bool MergeBaseIDFile();

}  // namespace movra
