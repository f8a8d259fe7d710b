#pragma once
// C templates of function blocks from a component-library report exported by
// the schematic editor: one `LIB_H/<component>.h` beside the report per
// component, with the block's pin-pointer structure, its pin-type table, its
// entry of the firmware's function-block table and its function pointer.
#include <QString>
#include <QStringList>

#include <vector>

namespace movra {

// Every character other than 0-9, A-Z, a-z and "_" becomes "_"; a leading
// digit gets "_" in front; an empty text gives "_".
QString ToCIdent(const QString& text);

// One pin of a report component.
struct LibPin {
    QString name;      // as read
    QString cName;     // unique within the component (case-insensitively)
    QString typeLine;  // "        S16_PIN_TYPE | INPUT_PIN_MODE..." with its comma
};
struct LibComponent {
    QString name;    // as read
    QString ident;   // ToCIdent(name)
    QString prefix;  // "RefDes Prefix:", kept from the component before when absent
    std::vector<LibPin> pins;
};

// The components of a report's lines (tabs already blanks or not). A pin
// count that is no number, or promises more pins than the report lists, is
// noted in `faults` with its line.
std::vector<LibComponent> readLibReport(const QStringList& lines, QStringList* faults = nullptr);
// The lines of one template; adr32 gives u32 pin pointers, else u16.
QStringList libTemplateLines(const LibComponent& c, bool adr32);

// Writes the templates into LIB_H beside the report and reports by message
// boxes: a damaged report writes nothing, success is said only when every
// file was written, and a header there that this run would not write is
// deleted only when the user says so. The pointer width follows
// CodAdrShbln of the project.
void CreateLibTemplates(const QString& reportPath);

// "Сформировать шаблоны": asks for the report, then CreateLibTemplates.
void N39Click();

}  // namespace movra
