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
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "eco/eco_line.h"
#include "platform/strict_field.h"

namespace movra {

// Set by the console tree windows when they change data that goes into the
// ECO file; cleared when the file has been saved.
bool& PultTreeChanged();

// A name or value the ECO format cannot carry, so the file would not read
// back as written: the format has no escapes, so a double quote would end the
// field early and a line break would cut the line; the file is CP1251, so a
// character outside it would come back as "?". A semicolon, blanks at either
// end and any CP1251 text are carried whole.
class EcoValueError : public std::runtime_error {
public:
    // attribute empty: the component's name is at fault.
    EcoValueError(const QString& component, const QString& attribute, const QString& fault);
    // Throws when text cannot be written as a field.
    static void check(const QString& component, const QString& attribute, const QString& text);
    QString message() const { return message_; }

private:
    QString message_;
};

// The project's ECO file as the build reads it, checked against the loaded
// netlist before the build applies it (applyEcoToNetlist): the build applies
// every line or fails naming the line.
//
// A line cut short (a field left open, a field missing, or a last line
// without its line end that is no whole command) is damage: the file was cut
// or damaged, and the changes it held would be lost. So is a value of a
// parameter attribute that is not a number of its field (IDGR and IDPRM
// 0..255, UNITRAZM 0..65535, FLGPRM and SHORTNAME 0..2^32-1, the limits and
// the default -32768..65535, or -2^31..2^32-1 on a 32-bit parameter).
//
// A line the build cannot apply is refused, one "строка N: …" each: a
// command it does not know, a command line with other text outside its fields
// or a field too many, and a component the netlist does not have once
// the renamings before the line are done (an edit that would be lost, or land
// on another component).
//
// A file the program wrote (its first line the header mark) must end with the
// end mark: without it the file was cut. A renaming the program wrote carries
// the identity of its component (the line before it): a component of that
// name that is another one means the schematic has done the renaming already
// (taken the file in, in whole or in part), and the file is refused whole
// (`verdict`) rather than rename a second time. A component left with a
// temporary name (the first of the two renamings without the second) is
// refused too.
struct EcoCheck {
    QStringList refused;     // "Файл demo.eco: строка 7: компонент UST99 не найден"
    QString verdict;         // a refusal of the whole file, said as the build's message
    FieldReport damage;      // places "строка N: UST1 HIGHLIM", "строка N"
    std::vector<EcoResolved> lines;  // the lines with their components, to apply
    // What the build says of lines it applies otherwise than they read (an
    // attribute of a renamed attribute component): for the log.
    QStringList notes;
    // The attribute lines whose value the schematic changed after the file
    // was written (neither the file's value nor the one it replaced): each
    // also refused, naming both values.
    std::vector<int> superseded;
    // Of those, the lines where the schematic holds the value the file
    // recorded as replaced (other lines of the file taken in): the schematic
    // did not take this line in, or set the value back since; which of the
    // two, the file cannot tell.
    std::vector<int> asRecorded;
    // A file the schematic has taken in, in whole or in part (the verdict
    // says so): the lines it took in, with their identity and value records,
    // when every renaming of the file is among them. Written again without
    // them, the file holds only what the schematic still lacks.
    // A renaming the schematic made moot is among them too: its component
    // has a name of the schematic's own since, or is gone (known by the one
    // component of its recorded ID, or by none holding it). Nothing is
    // listed when a line that would stay reaches no component known for sure.
    std::vector<int> takenIn;
    // Of those, the lines of such a renaming: what the schematic did instead
    // ("после записи файла схема сама переименовала этот компонент, … в UST18"),
    // for the question that lists them.
    std::map<int, QString> takenInMarks;
    // Of the lines that stay, those written again under the name the
    // schematic gives their component now (known by the recorded ID and
    // what the file recorded of it): the line as it will be written, the
    // value record with it. A schematic that takes the file in applies a
    // line by its name, so a name the schematic has since given another
    // component would put the edit there.
    std::map<int, QString> takenInRewrites;
    // Of the lines that stay, those whose component (by the recorded ID) the
    // schematic has removed: "строка N «…»", for the question to say the
    // build asks about them next, not that it applies them.
    QStringList takenInGone;
    // Of the lines that stay, renamings the schematic took in, kept with the
    // rest of their chain taken in part (the first, to the temporary name):
    // applied again they change nothing, so they are not among the lines
    // the schematic has yet to take in.
    std::vector<int> takenInKept;
};
EcoCheck checkEcoLines(const QStringList& lines, const QString& file, bool lastLineEnded = true);
// The lines (numbers from 1) a file written again without what the netlist
// no longer has would leave out: the lines refused because their component
// is gone or its new name is taken, the identity lines of such renamings,
// and the attribute lines under a name such a renaming would have given
// (which would otherwise land on whichever component has that name now),
// and the lines whose value the schematic changed since (`superseded`, with
// their recorded values): without them the schematic's value stands.
// Empty when the check refused anything else, or the file as a whole.
std::vector<int> ecoLinesNotApplying(const EcoCheck& check);
// Of a file written again without the lines `drop`: the function blocks
// that its remaining call-number (NUM) lines would leave with one number,
// "функции U1, U2 получили бы одинаковый номер 0 (строка 3)". Half of a
// reorder dropped loses the order and ends in the next build's refusal.
// Empty: none.
QString ecoBlockNumbersCollideWithout(const EcoCheck& check, const std::vector<int>& drop);
// The lines whose value the schematic changed after the file was written
// (`superseded` less `asRecorded`: a third value, whether or not the
// schematic took the line in first), each as the check refused it: "строка
// 38: «…»: схема изменила HIGHLIM компонента UST1 …: в файле «1600», в схеме
// «1700» (…)". Not lines the schematic has yet to take in: applied, they
// would undo the schematic's change.
QStringList ecoLinesChangedBySchematic(const EcoCheck& check, const QString& file);

// A list of the file's lines as a question or a refusal shows it: the first
// kEcoListShown joined by "; ", the rest counted ("и еще N, все перечислены в
// журнале сборки": the caller logs them all), so the box fits the screen.
// `shown` lowers the count where one box holds several lists.
inline constexpr qsizetype kEcoListShown = 10;
QString ecoListCapped(const QStringList& items, qsizetype shown = kEcoListShown);
// What a refusal that would advise excluding the file must say of the
// attribute lines the schematic does not hold (not taken in, or a value as
// recorded), named by their text: " Значений этих его строк в схеме нет (N):
// …; исключенный из проекта, файл их не применит…", empty when there are
// none. *log gets the lines a long list leaves to the build log.
QString ecoNotTakenInNote(const EcoCheck& check, const QStringList& lines, const QString& file, QStringList* log);
// How the build knows the component a renaming it follows by its record
// (`followed` set) is the one the file was written for: "тот же ID", or, for
// a component recorded without an ID (a journal parameter), what the record
// matched: "те же описание и номера: «Current» (IDJRN 1, IDPRM 2)".
QString ecoFollowedBy(const EcoResolved& r);

// Reads the project's ECO file for the build: CP1251 text, refused (false,
// *error says what to do) when it was saved as UTF-8 or UTF-16, is empty, or cannot be read.
// *lastLineEnded tells whether the file ends with a line end.
bool readEcoFile(const QString& path, QStringList& lines, QString* error, bool* lastLineEnded = nullptr);

// The lines of the file from the project model: the whole difference between
// the netlist as read and what the program holds (so a file written after a
// build that applied an earlier file keeps every change of that file). The
// renamings come first, from the netlist's names, and only for parameters
// whose name the numbering changes; then the attribute lines under the names
// the renamings leave, each only for a value that differs from the netlist's.
// *renamed gets "UST5 → UST3" for each renamed parameter. Sorts the
// journal-parameter table of the variant by journal and number. Throws
// EcoValueError.
QStringList BuildEcoLines(bool multilingual, QStringList* renamed = nullptr);
// The parameters the numbering renames from the netlist's own names ("UST5 →
// UST3"), as a file written now would rename them: none when the netlist's
// names already follow the numbering; nullopt when a name cannot be written.
std::optional<QStringList> ParamRenamesNeeded();
// Notes, after a build, the values the file's sections other than the
// parameters' would write: a later file writes such a value only when it was
// edited since, or the applied ECO file set it (the parameters are compared
// with the netlist's own table instead).
void noteBuiltEcoValues();
// The log line that names the parameters a written file renumbers.
QString renamedNote(const QStringList& renamed);

// The value forms of AddEcoAttrLine.
QString ecoIntText(std::uint32_t v);
QString ecoVersionText(std::int32_t verNumber, std::int32_t verDigits);

// The file name the save dialog proposes: the project's ECO member (the
// file the table was built with); without one, the first ".net" member
// (extension compared exactly) with ".eco", or "Test.eco", in the project's
// folder.
QString proposedEcoPath();

// Asks for the file name and writes the file. False when nothing was written
// (empty parameter table, cancelled dialog, a refused value or a failed write,
// the last two after a message).
bool WriteEcoFile(bool multilingual);
// The log line after the ECO file was written to `path`: where the changes
// are, and whether the build reads them (the file is the project's ".eco"
// member) or they reach it only once the file is added or taken into the
// schematic.
QString ecoWrittenNote(const QString& path);
// The lines of `old`, the file at `path` a save would replace, that the
// lines `now` it writes do not carry over and the netlist as read does not
// hold (a renaming only on its own component, a value only as written), the
// user's comment lines among them: "строка N «…»" each, in the file's order.
QStringList ecoLinesNotCarriedOver(const QString& path, const QStringList& old, const QStringList& now);
// The note of the last file "Создать ECO файл" wrote when the project does
// not list it (the build will not see it), else "". Said once: taken, it is
// cleared.
QString lastEcoOutsideProjectNote();
// The renamings ("UST13 → UST3") of the last file WriteEcoFile wrote when
// that file is the project's ECO member, else empty: the next build applies
// them, so outputs written before it still carry the old names. Taken, it is
// cleared.
QStringList takeLastEcoMemberRenames();
// What the build's outputs are once the project's ECO member renumbers
// parameters (`renamed`, as takeLastEcoMemberRenames gives them): the
// status bar's verdict of a build ("Проект собран, но соберите проект
// снова: …"), whether the file was written by the build's numbering save or
// by "Создать ECO файл" after it.
QString ecoBuiltButRenumberedText(const QStringList& renamed);
void CreateFileEco();
void CreateFileEcoN();
// The variant of the project's language mode; false when nothing was written.
bool CreateProjectEcoFile();
// The project's ECO file written to `path`, asking nothing and leaving the
// tree's change mark as it is (a recovery copy, not the user's ECO file).
bool writeProjectEcoFileTo(const QString& path);

}  // namespace movra
