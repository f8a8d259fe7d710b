#pragma once
// The Java lists of the 32-bit plain layout, "Netlist.java" and
// "Keylist.java", written after both generator runs. Until their writer is
// there they write nothing.
namespace movra {

bool MakeNetlistJava();
bool MakeKeylistJava();

}  // namespace movra
