#pragma once
// What the program takes from its command line.
#include <QString>
#include <QStringList>

namespace movra {

// The project named on the command line (arguments as the application has
// them, the program first): the first argument that ends in ".pjk", in any
// letter case as projects from Windows machines have it, made absolute
// against the current folder. Empty when none is named.
QString projectArgument(const QStringList& arguments);

}  // namespace movra
