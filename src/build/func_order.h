#pragma once
// The function execution order, checked as the last step of a compilation.
//
// The implementation here is the least the compiler needs (the order is
// accepted as it is); the function-order stage completes it.

namespace movra {

// Builds ListFuncNum and checks the numbering; with ask the order dialog is
// shown. False when the user cancelled or duplicate numbers were found.
bool CheckFuncOrder(bool ask);

}  // namespace movra
