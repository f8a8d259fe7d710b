#pragma once
// The ECO change file: the changes the program made to the project's data
// (numbering of parameters, journal parameters and block functions, edited
// attributes, groups, journals, special parameters) as attribute changes and
// renamings of components, for the schematic editor to take in. The build
// also reads the project's .eco member back and applies its parameter lines.
//
// CreateFileEco writes it from the single-language journal tables,
// CreateFileEcoN from the multilingual ones; every caller takes the N variant
// exactly when YesPoliLang is set (CreateProjectEcoFile does that).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

namespace movra {

// Set by the console tree windows when they change data that goes into the
// ECO file; cleared when the file has been saved.
bool& PultTreeChanged();

// A value the ECO format cannot carry: it has no escapes, so a double quote
// inside a field would end it early.
class EcoValueError : public std::runtime_error {
public:
    EcoValueError(const QString& component, const QString& attribute);
    QString message() const { return message_; }

private:
    QString message_;
};

// The lines of the file from the project model. Sorts the journal-parameter
// table of the variant by journal and number. Throws EcoValueError.
QStringList BuildEcoLines(bool multilingual);

// The value forms of AddEcoAttrLine.
QString ecoIntText(std::uint32_t v);
QString ecoVersionText(std::int32_t verNumber, std::int32_t verDigits);

// True when a parameter has the group and number of the 16-bit code.
bool ParamCodeExists(std::uint16_t code);

// The file name the save dialog proposes: the first ".net" member (extension
// compared exactly) with ".eco", or "Test.eco", in the project's folder.
QString proposedEcoPath();

// Asks for the file name and writes the file. False when nothing was written
// (empty parameter table, cancelled dialog, a refused value or a failed write,
// the last two after a message).
bool WriteEcoFile(bool multilingual);
void CreateFileEco();
void CreateFileEcoN();
// The variant of the project's language mode; false when nothing was written.
bool CreateProjectEcoFile();

}  // namespace movra
