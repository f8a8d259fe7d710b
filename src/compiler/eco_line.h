#pragma once
// One line of an ECO change file as the build reads it. The build applies
// the file's parameter lines and checks them first; both read a line here so
// they agree with each other and with the writer.
//
// A field is the text between a double quote and the next one, taken as it
// stands (blanks, semicolons and all). A semicolon outside a field starts a
// comment. The command is the word outside the fields; a command word inside
// a quoted value does not make the line that command.
#include <QString>
#include <QStringList>

namespace movra {

struct EcoLine {
    enum class Kind { Blank, Rename, Attribute, Unknown };
    Kind kind = Kind::Blank;
    QString text;        // the line up to its comment, trimmed: what a message quotes
    QStringList fields;  // the closed quoted fields, in order
};

EcoLine parseEcoLine(const QString& line);

}  // namespace movra
