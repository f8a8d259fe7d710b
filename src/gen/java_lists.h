#pragma once
// The Java lists of the 32-bit plain layout, `Netlist.java` and
// `Keylist.java` in the project folder: the firmware version and one string
// constant per setpoint or current value tied to a net variable, by net name
// (Netlist: "GGG@PPP") or by group and number (Keylist: the net name).
// Written after both generator runs; UTF-8, CR LF.
#include <QString>
#include <QStringList>

namespace movra {

// The lines of a list and the net-name problems found on the way.
struct JavaListText {
    QStringList lines;
    QStringList unnamed;  // nets the schematic did not name ("NET0...")
    QStringList repeated; // nets that carry more than one parameter
};
JavaListText netlistJavaText();
JavaListText keylistJavaText();

// Write their file; net-name problems are warnings after the file is written.
// False when the file could not be written (after a message).
bool MakeNetlistJava();
bool MakeKeylistJava();

}  // namespace movra
