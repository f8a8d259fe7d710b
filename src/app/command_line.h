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

// What the program prints and ends with, before any window, when the command
// line asks for it: the usage for "-h" or "--help", the version for
// "--version" (arguments as given, the program first). Empty: it starts.
QString commandLineAnswer(const QStringList& arguments, const QString& version);

}  // namespace movra
