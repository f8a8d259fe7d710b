/*
 * Writes the console's additional-parameter tables to a 13-sheet workbook and reads them back.
 * writeSheets places each table on a fixed worksheet, some only when the table holds entries;
 * makeTables declares, per sheet (and per row kind on the two protocol sheets), the columns,
 * ranges and blank-cell rules that the reading doors check. readSheet sends each sheet to the
 * reader of its layout, which writes straight into consoleTables(). ImportDopPrmExcel copies the
 * tables first and puts the copy back when a sheet throws or any cell is refused, so a workbook is
 * taken whole or not at all; cells written only for the reader are compared and counted, never
 * taken.
 */
#include "office/dop_prm_workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>
#include <array>
#include <cstring>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "console/console_dop_prm.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "platform/main_sink.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

// Indexed by Sheet: the order here must match the enum, since sheetName reads this array with the
// enum value.
const char16_t* const kDopPrmSheetNames[13] = {
    u"Список специальных параметров",
    u"Список парам.авар.журналов",
    u"Список парам.пуск.журналов",
    u"Список парам.UF",
    u"Список парам.самописца",
    u"Список дост.парам.АСУ",
    u"Парам.сч.электричества",
    u"Парам.журн.электрич.",
    u"Список парам.XML",
    u"Словосостояние СУ",
    // The Latin q at the end of "Пользовательски" is part of the names.
    u"Пользовательскиq протокол АСУ",
    u"Пользовательскиq протокол ТМС",
    u"фильтры поддер.механизмов SPO",
};

namespace {

// The enum value is the array index into kDopPrmSheetNames, the input of worksheetOf, and the
// order in which the import loop visits the sheets from SpecialSheet to MechanismSheet.
enum Sheet : int {
    SpecialSheet,
    AlarmSheet,
    StartSheet,
    UFSheet,
    PlotterSheet,
    LimitASUSheet,
    ElectrSheet,
    ElectrJournalSheet,
    XMLSheet,
    SlowSostSheet,
    ProtASUSheet,
    ProtTMCSheet,
    MechanismSheet,
};

QString sheetName(Sheet s) { return QString::fromUtf16(kDopPrmSheetNames[s]); }
// The worksheet a table goes to: 1..9, then 11..14.
int worksheetOf(Sheet s) { return s < SlowSostSheet ? int(s) + 1 : int(s) + 2; }

constexpr int kWorksheets = 20;
// The image counts status words in one byte.
constexpr int kMaxSlowSostIndex = 254;
// Longest list a count cell may ask for, as the console's INI files allow.
constexpr int kMaxListRows = 65535;

const QString kFileName = QStringLiteral("DopPrmZuro07.xls");

QString N(std::int64_t v) { return QString::number(v); }
QString T(const char16_t* s) { return QString::fromUtf16(s); }

// Head row shared by the special, alarm and start sheets; the reader's fixed tables declare the
// same names for columns 1-8.
QStringList refHeads() {
    return {T(u"№"),  T(u"Обозн. в СПО"), T(u"Наименов. для поиска"), T(u"Симв.обозначение Prm"),
            T(u"ID"), T(u"Группа"),       T(u"В группе"),             T(u"Наименование Prm")};
}

// Column 1 is the entry's index, which readNumbered later uses to place the row back into the same
// entry.
QStringList refRow(int i, const TDopPrmSPOZur07& p) {
    return {N(i), p.NameVal_SPO, p.NameSearchPrm, p.NameSym, N(p.ID), N(p.InGrp), N(p.InOfGrp), p.NamePrm};
}

using Rows = std::vector<QStringList>;

// The caller's rows are copied so that an empty block can be padded to one row before it is
// written at A1.
void put(WorkbookWriter& book, Sheet s, const Rows& rows, int cols) {
    const int n = worksheetOf(s);
    book.setSheetName(n, sheetName(s));
    Rows block = rows;
    block.resize(std::max<std::size_t>(block.size(), 1));
    book.writeTextBlock(n, 1, 1, block, cols);
    FormatSheetHeader(book, n);
}

// Alarm and start tables share one layout: the reference columns plus NameColumn in column 9.
template <typename Array>
void putGrn(WorkbookWriter& book, Sheet s, const Array& table) {
    QStringList head = refHeads();
    head << T(u"Наименование Column Prm");
    Rows rows = {head};
    for (std::size_t i = 0; i < table.size(); ++i) rows.push_back(refRow(int(i), table[i]) << table[i].NameColumn);
    put(book, s, rows, 9);
}

// What each plotter entry is for is fixed by its index: the export writes these texts, and the
// import only compares column 2 with them.
const char16_t* const kPlotterPurposes[kPlotterCount] = {u"Полный ток ПЭД", u"Активный ток ПЭД", u"Ток ПЭД фазы А",
                                                         u"Ток ПЭД фазы В", u"Ток ПЭД фазы С"};
// Band names of the electricity groups: heads of the journal sheet's flag columns, and the column
// names its table checks.
const char16_t* const kElectrGroups[kElectrArrays] = {u"Уставки",  u"Данные",    u"Предыдущие",
                                                      u"Текущие", u"Суммарные", u"Добыча"};

QStringList protHead() { return {QStringLiteral("-----"), T(u"№"), T(u"ID параметра"), T(u"группа"), T(u"№ в группе")}; }

// The four setup references in a fixed order, each labelled in column A; the reader finds them by
// that label, not by position.
void setupRows(Rows& rows, const TProtSetup& s) {
    const std::pair<const char*, const TPrmRef*> refs[] = {
        {"PrmAdr", &s.PrmAdr}, {"PrmSpeed", &s.PrmSpeed}, {"PrmStopByte", &s.PrmStopByte}, {"PrmEdIzm", &s.PrmEdIzm}};
    for (const auto& [label, r] : refs) rows.push_back({QString::fromLatin1(label), N(r->ID), N(r->Gr), N(r->InGr)});
}

void writeSheets(WorkbookWriter& book) {
    const ConsoleTables& t = consoleTables();

    // Row 0 is the head; entry i goes to row i+1 with its index in column 1.
    Rows special = {refHeads()};
    for (std::size_t i = 0; i < t.DopPrmSPOZur07.size(); ++i) special.push_back(refRow(int(i), t.DopPrmSPOZur07[i]));
    put(book, SpecialSheet, special, 8);
    putGrn(book, AlarmSheet, t.ErrGPrmSPOZur07);
    putGrn(book, StartSheet, t.PuskGPrmSPOZur07);

    Rows uf = {{T(u"№"), T(u"Назначение"), T(u"Наименование"), T(u"ID"), T(u"Группа"), T(u"В группе"),
                T(u"Cимв.обозн.")}};
    for (std::size_t i = 0; i < t.PrmUF_SPOZur07.size(); ++i) {
        const TPrmGrnSPOZur07& p = t.PrmUF_SPOZur07[i];
        uf.push_back({N(int(i)), p.NameSearchPrm, p.NamePrm, N(p.ID), N(p.InGrp), N(p.InOfGrp), p.NameSym});
    }
    put(book, UFSheet, uf, 7);

    Rows plot = {{T(u"№"), T(u"Назначение Prm"), T(u"Наименование Prm"), T(u"ID Prm"), T(u"Gr Prm"), T(u"InGr Prm"),
                  T(u"Sym Prm"), T(u"Назначение Ust"), T(u"Наименование Ust"), T(u"ID Ust"), T(u"Gr Ust"),
                  T(u"InGr Ust"), T(u"Sym Ust")}};
    for (std::size_t i = 0; i < t.MassPlotter.size(); ++i) {
        const TPlotter07& p = t.MassPlotter[i];
        plot.push_back({N(int(i)), T(kPlotterPurposes[i]), p.NamePar, N(p.IDprm), N(p.InGrpPrm), N(p.InOfGrpPrm),
                        p.SymNamePar, T(u"Ном. ток двиг"), p.NameUst, N(p.IDust), N(p.InGrpUst), N(p.InOfGrpUst),
                        p.SymNameUst});
    }
    put(book, PlotterSheet, plot, 14);

    // Written only when the list holds entries; the import's `written` test repeats this
    // condition, so a missing sheet is noted only when the export would have written it.
    if (!t.MassLimitPrmASU_z.empty()) {
        Rows asu = {{T(u"№"), T(u"Наименование Prm"), T(u"ID Prm"), T(u"Gr Prm"), T(u"InGr Prm"), T(u"Sym Prm")}};
        for (std::size_t i = 0; i < t.MassLimitPrmASU_z.size(); ++i) {
            const TPrmDop_type& p = t.MassLimitPrmASU_z[i];
            asu.push_back({N(int(i)), p.Name, N(p.ID), N(p.Gr), N(p.InGr), p.Sym});
        }
        put(book, LimitASUSheet, asu, 7);
    }

    // The electricity groups stand side by side, five columns per group, so the sheet needs as
    // many data rows as the longest group holds.
    std::size_t longest = 0;
    for (const TMasPrmDop_type& g : t.MassPrmElectr_z) longest = std::max(longest, g.size());
    if (longest > 0) {
        const int groups = int(t.MassPrmElectr_z.size());
        Rows electr(longest + 1, QStringList());
        for (int g = 0; g < groups; ++g) {
            electr[0] << T(u"№") << T(u"Наименование Prm") << T(u"Gr Prm") << T(u"InGr Prm") << T(u"Sym Prm");
            const TMasPrmDop_type& group = t.MassPrmElectr_z[std::size_t(g)];
            for (std::size_t i = 0; i < longest; ++i) {
                QStringList& row = electr[i + 1];
                while (row.size() < 5 * g) row << QString();
                if (i < group.size()) {
                    const TPrmDop_type& p = group[i];
                    row << N(int(i)) << p.Name << N(p.Gr) << N(p.InGr) << p.Sym;
                }
            }
        }
        // One column more than the bands hold, five per group.
        put(book, ElectrSheet, electr, 5 * groups + 1);
    }

    // Row 1 carries the band names and row 2 the flags as 1 or 0; a flag beyond kElectrArrays gets
    // an empty name.
    if (!t.GurnalElectr.empty()) {
        Rows journal(2);
        for (std::size_t b = 0; b < t.GurnalElectr.size(); ++b) {
            journal[0] << (b < std::size_t(kElectrArrays) ? T(kElectrGroups[b]) : QString());
            journal[1] << (t.GurnalElectr[b] ? QStringLiteral("1") : QStringLiteral("0"));
        }
        put(book, ElectrJournalSheet, journal, int(t.GurnalElectr.size()) + 1);
    }

    if (!t.MassPrmXML_Mass.empty()) {
        Rows xml = {{T(u"№"), T(u"Наименование Prm"), T(u"Gr Prm"), T(u"InGr Prm"), T(u"Sym Prm"), T(u"Name Prm XML")}};
        for (std::size_t i = 0; i < t.MassPrmXML_Mass.size(); ++i) {
            const TPrmDop_type& p = t.MassPrmXML_Mass[i];
            xml.push_back({N(int(i)), p.Name, N(p.Gr), N(p.InGr), p.Sym, p.NameSearchPrm});
        }
        put(book, XMLSheet, xml, 6);
    }

    if (!t.SlowSostSU.empty()) {
        // One block per word: the word and its first state share a row, one
        // empty row follows a word that has states. Each head stands over its
        // data: the name in column 5, the number of states in column 6.
        Rows sost = {{T(u"№"), T(u"ID параметра"), T(u"группа"), T(u"№ в группе"), T(u"compInst"),
                      T(u"количество состояний"), T(u"№"), T(u"Маска"), T(u"наименование состояния 0"),
                      T(u"наименование состояния 1")}};
        for (std::size_t k = 0; k < t.SlowSostSU.size(); ++k) {
            const TStructSlowSost& w = t.SlowSostSU[k];
            // A negative state count is written as it stands in column 6 but gives no state rows;
            // max(states, 1) still gives a word without states a row of its own.
            const int states = std::max(w.CountRash, 0);
            const std::size_t first = sost.size();
            sost.resize(first + std::size_t(std::max(states, 1)));
            sost[first] = {N(int(k)), N(w.ID), N(w.IDGr), N(w.IDPrm), w.compInst, N(w.CountRash)};
            for (int j = 0; j < states; ++j) {
                const auto js = std::size_t(j);
                QStringList& row = sost[first + js];
                while (row.size() < 6) row << QString();
                // A mask or name missing from a short array is written as 0 or empty.
                row << N(j) << N(js < w.CombByte.size() ? w.CombByte[js] : 0)
                    << (js < w.CombNamSost0.size() ? w.CombNamSost0[js] : QString())
                    << (js < w.CombNamSost1.size() ? w.CombNamSost1[js] : QString());
            }
            // The empty row after a word's states is what readSlowSost takes as the end of that
            // word; none is written after the last word or after a word with no states.
            if (states > 0 && k + 1 < t.SlowSostSU.size()) sost.emplace_back();
        }
        put(book, SlowSostSheet, sost, 10);
    }

    const int asuCount = std::max(t.NastrPolzProtASU.countPrmIsxProt, 0);
    // Head, count row, then the four setup rows, then one row per counted entry.
    Rows asu = {protHead(), {QStringLiteral("countPrmIsxProt"), N(t.NastrPolzProtASU.countPrmIsxProt)}};
    setupRows(asu, t.NastrPolzProtASU);
    for (int i = 0; i < asuCount; ++i) {
        QStringList row = {QStringLiteral("MassPrmIsxPolzProtASU_") + N(i), N(i)};
        // An entry beyond the stored array gets only its label and number.
        if (std::size_t(i) < t.MassPrmIsxPolzProtASU.size()) {
            const TPrmIsxPolzProt& p = t.MassPrmIsxPolzProtASU[std::size_t(i)];
            row << N(p.ID) << N(p.Gr) << N(p.InGr);
        }
        asu.push_back(row);
    }
    // The rows so far are count+6 (head, count, four setup rows, the list); resizing to count+10
    // adds four empty rows.
    asu.resize(std::size_t(asuCount) + 10);
    put(book, ProtASUSheet, asu, 15);

    const int pairs = int(t.MassPolzProtTMC.Rows.size());
    // The TMC count written is the number of stored pairs, not a field of the setup.
    Rows tmc = {protHead(), {QStringLiteral("countPrmIsxProt"), N(pairs)}};
    setupRows(tmc, t.NastrPolzProtTMC);
    for (int i = 0; i < pairs; ++i) {
        const TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[std::size_t(i)];
        tmc.push_back({QStringLiteral("MassPolzProtTMC_PrmIst") + N(i), N(i), N(p.PrmIst_ID), N(p.PrmIst_Gr),
                       N(p.PrmIst_InGr)});
    }
    // Source rows, one empty row, then value rows; both lists are numbered from 0 and joined again
    // by that number on import.
    tmc.emplace_back();
    for (int i = 0; i < pairs; ++i) {
        const TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[std::size_t(i)];
        tmc.push_back({QStringLiteral("MassPolzProtTMC_PrmValue") + N(i), N(i), N(p.PrmValue_ID), N(p.PrmValue_Gr),
                       N(p.PrmValue_InGr)});
    }
    // Rows written are 2*pairs+7, so the resize adds three empty rows.
    tmc.resize(std::size_t(2 * pairs) + 10);
    put(book, ProtTMCSheet, tmc, 15);

    // Row 1 is empty and row 2 holds the key and the mask; the reader scans from row 1 and finds
    // the key row wherever it stands.
    put(book, MechanismSheet, {{}, {QStringLiteral("FiltrMexSPO"), N(t.FiltrMexSPO)}}, 2);
}

// ---------------------------------------------------------------------------
// Reading

// A group or a number in a group: -1 says "none", anything below it is damage.
constexpr FieldRange kGroupField{-1, 65535};

// Number columns refuse an empty cell unless another blank rule is given.
SheetColumn numCol(int col, const char16_t* name, FieldRange range, BlankCell blank = BlankCell::Damage) {
    return numberColumn(col, QString::fromUtf16(name), range, blank);
}
SheetColumn textCol(int col, const char16_t* name) { return textColumn(col, QString::fromUtf16(name)); }

// The tables of the sheets, by sheet (the protocol sheets have one per kind of row).
std::vector<SheetTable> makeTables() {
    std::vector<SheetTable> t;
    // The three fixed reference tables: «№» must lie in 0..size-1, so each row names one existing
    // entry.
    const auto fixed = [&](Sheet s, int size, bool column) {
        SheetTable table{sheetName(s), 2,
                         {numCol(1, u"№", countRange(size - 1)), textCol(2, u"Обозн. в СПО"), textCol(3, u"Наименов. для поиска"),
                          textCol(4, u"Симв.обозначение Prm"), numCol(5, u"ID", kFieldU32), numCol(6, u"Группа", kGroupField),
                          numCol(7, u"В группе", kGroupField), textCol(8, u"Наименование Prm")}};
        if (column) table.columns.push_back(textCol(9, u"Наименование Column Prm"));
        t.push_back(std::move(table));
    };
    // Only the alarm and start tables carry column 9.
    fixed(SpecialSheet, kDopPrmCount, false);
    fixed(AlarmSheet, kErrGPrmCount, true);
    fixed(StartSheet, kPuskGPrmCount, true);
    t.push_back({sheetName(UFSheet), 2,
                 {numCol(1, u"№", countRange(kPrmUFCount - 1)), textCol(2, u"Назначение"), textCol(3, u"Наименование"),
                  numCol(4, u"ID", kFieldU32), numCol(5, u"Группа", kGroupField), numCol(6, u"В группе", kGroupField),
                  textCol(7, u"Cимв.обозн.")}});
    // Columns 2 and 8 are declared as shown columns: written for the reader, compared on import,
    // never stored.
    t.push_back({sheetName(PlotterSheet), 2,
                 {numCol(1, u"№", countRange(kPlotterCount - 1)), shownColumn(2, QString::fromUtf16(u"Назначение Prm")), textCol(3, u"Наименование Prm"),
                  numCol(4, u"ID Prm", kFieldU32), numCol(5, u"Gr Prm", kGroupField), numCol(6, u"InGr Prm", kGroupField),
                  textCol(7, u"Sym Prm"), shownColumn(8, QString::fromUtf16(u"Назначение Ust")), textCol(9, u"Наименование Ust"),
                  numCol(10, u"ID Ust", kFieldU32), numCol(11, u"Gr Ust", kGroupField), numCol(12, u"InGr Ust", kGroupField),
                  textCol(13, u"Sym Ust")}});
    // The limit list has no fixed length, so its «№» may go up to kMaxListRows.
    t.push_back({sheetName(LimitASUSheet), 2,
                 {numCol(1, u"№", countRange(kMaxListRows)), textCol(2, u"Наименование Prm"), numCol(3, u"ID Prm", kFieldU32),
                  numCol(4, u"Gr Prm", kGroupField), numCol(5, u"InGr Prm", kGroupField), textCol(6, u"Sym Prm")}});
    SheetTable electr{sheetName(ElectrSheet), 2, {}};
    for (int g = 0; g < kElectrArrays; ++g) {
        // Group g's band starts at column 5g+1, matching the export: band 0 at column 1, band 1 at
        // column 6.
        const int c = 5 * g + 1;
        // Each band is a group of its own: a row may end one band and not another.
        electr.columns.push_back(numCol(c, u"№", countRange(kMaxListRows), BlankCell::NoRow));
        electr.columns.push_back(textCol(c + 1, u"Наименование Prm"));
        electr.columns.push_back(numCol(c + 2, u"Gr Prm", kGroupField));
        electr.columns.push_back(numCol(c + 3, u"InGr Prm", kGroupField));
        electr.columns.push_back(textCol(c + 4, u"Sym Prm"));
    }
    t.push_back(std::move(electr));
    SheetTable journal{sheetName(ElectrJournalSheet), 2, {}};
    // Each flag under the name of its band, as the export heads it.
    for (int b = 0; b < kElectrArrays; ++b) journal.columns.push_back(numCol(b + 1, kElectrGroups[b], kFieldBool));
    t.push_back(std::move(journal));
    t.push_back({sheetName(XMLSheet), 2,
                 {numCol(1, u"№", countRange(kMaxListRows)), textCol(2, u"Наименование Prm"), numCol(3, u"Gr Prm", kGroupField),
                  numCol(4, u"InGr Prm", kGroupField), textCol(5, u"Sym Prm"), textCol(6, u"Name Prm XML")}});
    // The word «№» is held to 254 since the image counts status words in one byte; both «№»
    // columns may be empty, one on a state row, the other on a word row without states.
    t.push_back({sheetName(SlowSostSheet), 2,
                 {numCol(1, u"№", countRange(kMaxSlowSostIndex), BlankCell::NoRow), numCol(2, u"ID параметра", kFieldU16),
                  numCol(3, u"группа", kGroupField), numCol(4, u"№ в группе", kGroupField), textCol(5, u"compInst"),
                  numCol(6, u"количество состояний", countRange(kMaxListRows)),
                  numCol(7, u"№", countRange(kMaxListRows), BlankCell::NoRow), numCol(8, u"Маска", kFieldU16),
                  textCol(9, u"наименование состояния 0"), textCol(10, u"наименование состояния 1")}});
    // The protocol sheets mix row kinds told apart by the text in column A: one table per kind,
    // with that text as its key.
    for (const Sheet s : {ProtASUSheet, ProtTMCSheet}) {
        const bool asu = s == ProtASUSheet;
        const auto keyed = [&](const QString& key, std::vector<SheetColumn> cols) {
            // Every kind gets the same column 1, the label that selects it.
            cols.insert(cols.begin(), textColumn(1, QStringLiteral("-----"), BlankCell::NoRow));
            SheetTable table{sheetName(s), 2, std::move(cols)};
            table.rowKey = key;
            t.push_back(std::move(table));
        };
        keyed(QStringLiteral("countPrmIsxProt"), {numCol(2, u"количество", countRange(kMaxListRows))});
        for (const char* ref : {"PrmAdr", "PrmSpeed", "PrmStopByte", "PrmEdIzm"}) {
            // The unit row of the SCADA protocol keeps a group or number whose cell is empty.
            const BlankCell kept = asu && std::strcmp(ref, "PrmEdIzm") == 0 ? BlankCell::Keeps : BlankCell::Damage;
            keyed(QString::fromLatin1(ref), {numCol(2, u"ID параметра", kFieldU32), numCol(3, u"группа", kGroupField, kept),
                                             numCol(4, u"№ в группе", kGroupField, kept)});
        }
        // A list row: its number, then the referenced parameter's ID, group and number in group.
        const std::vector<SheetColumn> listRow = {numCol(2, u"№", countRange(kMaxListRows)),
                                                  numCol(3, u"ID параметра", kFieldU32), numCol(4, u"группа", kGroupField),
                                                  numCol(5, u"№ в группе", kGroupField)};
        if (asu) {
            keyed(QStringLiteral("MassPrmIsxPolzProtASU_"), listRow);
        } else {
            // The TMC sheet holds two lists, source and value, each with its own key.
            keyed(QStringLiteral("MassPolzProtTMC_PrmIst"), listRow);
            keyed(QStringLiteral("MassPolzProtTMC_PrmValue"), listRow);
        }
        // The sheet's headings (row 1) name the list rows' columns: the first
        // list's table checks them for the sheet, whose other rows (the
        // count, the setup) stand under the same columns.
        for (SheetTable& table : t)
            if (table.sheet == sheetName(s) && table.rowKey == (asu ? QStringLiteral("MassPrmIsxPolzProtASU_")
                                                                    : QStringLiteral("MassPolzProtTMC_PrmIst")))
                table.headingRow = 1;
    }
    // First row 1 and a key: the final heading loop leaves it without a heading row, as the export
    // writes row 1 empty.
    SheetTable mech{sheetName(MechanismSheet), 1,
                    {textColumn(1, QStringLiteral("-----"), BlankCell::NoRow), numCol(2, u"FiltrMexSPO", kFieldU32)}};
    mech.rowKey = QStringLiteral("FiltrMexSPO");
    t.push_back(std::move(mech));
    // A sheet of one kind of row has its headings in row 1.
    for (SheetTable& table : t)
        if (table.rowKey.isEmpty() && table.firstRow == 2) table.headingRow = 1;
    // Tables are searched in this order by tableOf and by readSheet's key-less lookup.
    return t;
}

const std::vector<SheetTable>& tables() {
    // Built once on first use and shared by the import and dopPrmWorkbookTables.
    static const std::vector<SheetTable> t = makeTables();
    return t;
}

// The table of a sheet (of its rows that start with `key`).
const SheetTable& tableOf(Sheet s, const QString& key = {}) {
    // The first table with that sheet and key.
    for (const SheetTable& t : tables())
        if (t.sheet == sheetName(s) && t.rowKey == key) return t;
    // Asking for a table that was never declared is a coding error; a build without asserts falls
    // back to the first table.
    Q_ASSERT_X(false, "tableOf", "a sheet read without its table");
    return tables().front();
}

// The rows of a table numbered in column `col` (its «№»): each number of
// 0..size-1 stands once. Calls fill(row, number) for each row of data; a
// number given twice and one missing are damage. A list (`list`) takes as
// many numbers as it has rows, in their order.
template <typename Fill>
void readNumbered(SheetCellDoor& c, int col, std::size_t size, bool list, Fill fill) {
    const int last = c.lastRow();
    // Zero marks a number not yet seen: data rows start at row 2 or later, so a real row is never
    // 0.
    std::vector<int> rowOf(size, 0);
    std::size_t next = 0;
    for (int r = c.table().firstRow; r <= last; ++r) {
        if (c.rowBlank(r)) continue;
        std::int64_t k = 0;
        // A row whose «№» is refused still takes its place in a list: with rows 0, bad, 2 the
        // third row is still expected to be 2.
        if (!c.number(r, col, k)) {
            ++next;
            continue;
        }
        if (list) {
            // In a list a number out of turn is damage; the row is still handed to fill.
            if (std::size_t(k) != next) c.invalid(r, col, QStringLiteral(u"ожидается № %1").arg(next));
            ++next;
            fill(r, std::size_t(k));
            continue;
        }
        // A number beyond the table was already refused by the column's range; it must not index
        // rowOf.
        if (std::size_t(k) >= size) continue;  // the column's range refused it
        if (rowOf[std::size_t(k)]) {
            c.invalid(r, col, QStringLiteral(u"номер уже задан в строке %1").arg(rowOf[std::size_t(k)]));
            continue;
        }
        rowOf[std::size_t(k)] = r;
        fill(r, std::size_t(k));
    }
    if (list) return;
    for (std::size_t k = 0; k < size; ++k)
        if (!rowOf[k]) c.missingRow(last + 1, QStringLiteral(u"нет строки № %1").arg(k));
}

// Column 1 is the «№», read by readNumbered; the reference fields fill columns 2 to 8.
void readRefRow(SheetCellDoor& c, int r, TDopPrmSPOZur07& p) {
    c.text(r, 2, p.NameVal_SPO);
    c.text(r, 3, p.NameSearchPrm);
    c.text(r, 4, p.NameSym);
    c.number(r, 5, p.ID);
    c.number(r, 6, p.InGrp);
    c.number(r, 7, p.InOfGrp);
    c.text(r, 8, p.NamePrm);
}

// A parameter named in five columns from first on: name, ID, group, number
// in group and symbol.
void readParamCells(SheetCellDoor& c, int r, int first, QString& name, std::uint32_t& id, std::int32_t& group,
                    std::int32_t& number, QString& sym) {
    c.text(r, first, name);
    c.number(r, first + 1, id);
    c.number(r, first + 2, group);
    c.number(r, first + 3, number);
    c.text(r, first + 4, sym);
}

// The status words: a word's row (its number from 0 on, in turn) and the
// rows of its states, numbered from 0, one under the other.
void readSlowSost(const SheetBlock& b, ConsoleTables& t, FieldReport& d) {
    // A fresh list is built and replaces SlowSostSU at the end; an invalid book is undone by the
    // import, which restores its copy.
    SheetCellDoor c(b, tableOf(SlowSostSheet), d);
    auto& list = t.SlowSostSU;
    std::vector<TStructSlowSost> read;
    TStructSlowSost* word = nullptr;
    int wordRow = 0, next = 0;
    // Closing a word whose state rows stopped short of its count is damage; the word is then
    // closed either way.
    const auto wordEnds = [&](int r) {
        if (word && next < word->CountRash)
            c.missingRow(r, QStringLiteral(u"слово строки %1: состояний %2, строк состояний %3")
                                .arg(wordRow)
                                .arg(word->CountRash)
                                .arg(next));
        word = nullptr;
    };
    const int last = c.lastRow();
    for (int r = 2; r <= last; ++r) {
        bool wordCells = false, stateCells = false;
        // Columns 1-6 hold a word's cells, 7-10 a state's; a row may hold both when it carries
        // state 0.
        for (int col = 1; col <= 6; ++col) wordCells = wordCells || !c.blank(r, col);
        for (int col = 7; col <= 10; ++col) stateCells = stateCells || !c.blank(r, col);
        // An empty row ends the current word.
        if (!wordCells && !stateCells) {
            wordEnds(r);
            continue;
        }
        if (wordCells) {
            // A new word ends the previous one first, so its state count is checked.
            wordEnds(r);
            std::int64_t k = 0;
            bool none = false;
            if (!c.number(r, 1, k, &none)) continue;
            // Words must be numbered 0, 1, 2, ... in turn; an empty or out-of-turn number is
            // refused and the row read no further.
            if (none || std::size_t(k) != read.size()) {
                c.invalid(r, 1, QStringLiteral(u"ожидается слово № %1").arg(read.size()));
                continue;
            }
            // A word starts from the current entry of that number, so fields the sheet does not
            // carry keep their values; a new word starts empty.
            TStructSlowSost w = k < std::int64_t(list.size()) ? list[std::size_t(k)] : TStructSlowSost{};
            c.number(r, 2, w.ID);
            c.number(r, 3, w.IDGr);
            c.number(r, 4, w.IDPrm);
            c.text(r, 5, w.compInst);
            std::int64_t n = 0;
            // Without a valid state count the word is not added, and its state rows are then
            // refused as belonging to no word.
            if (!c.number(r, 6, n)) continue;
            w.CountRash = int(n);
            // The state arrays are sized to the count here, so each state row writes into an
            // existing slot.
            w.CombByte.assign(std::size_t(n), 0);
            w.CombNamSost0.assign(std::size_t(n), QString());
            w.CombNamSost1.assign(std::size_t(n), QString());
            read.push_back(std::move(w));
            // The pointer into `read` stays valid: the next push_back only follows a wordEnds call
            // that has cleared it.
            word = &read.back();
            wordRow = r;
            next = 0;
            // A word row without state cells is done; with them it goes on to read state 0 from
            // the same row.
            if (!stateCells) continue;
        }
        // A state row needs an open word that still expects states.
        if (!word || next >= word->CountRash) {
            c.invalid(r, 7, QStringLiteral(u"строка состояния не относится ни к одному слову"));
            continue;
        }
        std::int64_t j = 0;
        bool none = false;
        if (!c.number(r, 7, j, &none)) continue;
        if (none || j != next) {
            c.invalid(r, 7, QStringLiteral(u"ожидается состояние № %1 слова строки %2").arg(next).arg(wordRow));
            // A state out of turn closes the word, so its remaining state rows are refused too.
            word = nullptr;
            continue;
        }
        // Takes the expected number and moves it on for the next state row.
        const auto js = std::size_t(next++);
        c.number(r, 8, word->CombByte[js]);
        c.text(r, 9, word->CombNamSost0[js]);
        c.text(r, 10, word->CombNamSost1[js]);
    }
    // The last word is checked as if an empty row followed the sheet.
    wordEnds(last + 1);
    list = std::move(read);
}

void readProt(Sheet sheet, const SheetBlock& b, ConsoleTables& t, FieldReport& d) {
    const bool asu = sheet == ProtASUSheet;
    const QString name = sheetName(sheet);
    // The setup references of the chosen protocol; both protocols keep them in a TProtSetup.
    TProtSetup& setup = asu ? static_cast<TProtSetup&>(t.NastrPolzProtASU) : t.NastrPolzProtTMC;
    const std::pair<const char*, TPrmRef*> refs[] = {{"PrmAdr", &setup.PrmAdr},
                                                     {"PrmSpeed", &setup.PrmSpeed},
                                                     {"PrmStopByte", &setup.PrmStopByte},
                                                     {"PrmEdIzm", &setup.PrmEdIzm}};
    // The list rows by their kind, read after the count they depend on.
    struct ListRows {
        QString key;
        std::vector<int> rows;
    };
    std::vector<ListRows> lists;
    if (asu) lists = {{QStringLiteral("MassPrmIsxPolzProtASU_"), {}}};
    else lists = {{QStringLiteral("MassPolzProtTMC_PrmIst"), {}}, {QStringLiteral("MassPolzProtTMC_PrmValue"), {}}};
    // -1 means no valid count row was read; the lists cannot be sized without it.
    std::int64_t count = -1;
    QHash<QString, int> seen;  // the count and setup rows the book holds, by their rows
    // The rows are told apart by column A; the list rows' table spans every
    // column a row of the sheet holds.
    SheetCellDoor kinds(b, tableOf(sheet, lists.front().key), d);
    const int last = kinds.lastRow();
    for (int r = 2; r <= last; ++r) {
        QString a;
        // A label cell that cannot be read as text leaves the row unread.
        if (!kinds.text(r, 1, a)) continue;
        a = a.trimmed();
        if (a.isEmpty()) {
            // Values in a row that says not what they are belong to no entry.
            if (!kinds.rowBlank(r)) kinds.invalid(r, 1, QStringLiteral(u"строка без обозначения в столбце A"));
            continue;
        }
        // A count or setup row given twice would let the last one win unseen.
        const bool single = a == u"countPrmIsxProt" ||
                            std::any_of(std::begin(refs), std::end(refs),
                                        [&](const auto& ref) { return a == QLatin1String(ref.first); });
        // A second count or setup row with the same label is refused, naming the row that came
        // first.
        if (single && seen.contains(a)) {
            kinds.invalid(r, 1, QStringLiteral(u"строка уже задана в строке %1").arg(seen.value(a)));
            continue;
        }
        if (single) seen.insert(a, r);
        if (a == u"countPrmIsxProt") {
            // The count row has a table of its own, for its own column 2 range.
            SheetCellDoor c(b, tableOf(sheet, a), d);
            c.number(r, 2, count);
            continue;
        }
        bool matched = false;
        // Setup rows are read straight into the setup references.
        for (const auto& [label, ref] : refs) {
            if (a != QLatin1String(label)) continue;
            matched = true;
            SheetCellDoor c(b, tableOf(sheet, a), d);
            c.number(r, 2, ref->ID);
            c.number(r, 3, ref->Gr);
            c.number(r, 4, ref->InGr);
        }
        // List rows are only collected here, by label prefix (e.g. "MassPrmIsxPolzProtASU_3");
        // their index comes from column 2, not from the label, and they are read once the count is
        // known.
        for (ListRows& l : lists)
            if (!matched && a.startsWith(l.key)) {
                matched = true;
                l.rows.push_back(r);
            }
        // A label that is neither count, setup nor list prefix is damage.
        if (!matched) kinds.invalid(r, 1, QStringLiteral(u"неизвестная строка"));
    }
    // Each of the four setup rows must be present.
    for (const auto& [label, ref] : refs)
        if (!seen.contains(QLatin1String(label)))
            d.missing(QStringLiteral(u"лист «%1», %2").arg(name, QLatin1String(label)), QStringLiteral(u"нет строки"));
    // Without a count the lists are left as they were; the noted damage makes the import refuse
    // the book.
    if (count < 0) {
        d.missing(QStringLiteral(u"лист «%1», countPrmIsxProt").arg(name), QStringLiteral(u"нет строки количества"));
        return;
    }
    const auto n = std::size_t(count);
    std::vector<TPrmRef> read[2];
    for (std::size_t l = 0; l < lists.size(); ++l) {
        // The first list's rows are read through the door that checked the headings.
        std::optional<SheetCellDoor> other;
        // Later lists get their own table; only the first list's door checked the headings.
        if (l > 0) other.emplace(b, tableOf(sheet, lists[l].key), d);
        SheetCellDoor& c = l > 0 ? *other : kinds;
        // Each entry starts as ID 0 with group and number -1, the "none" of kGroupField.
        read[l].assign(n, TPrmRef{0, -1, -1});
        std::vector<int> rowOf(n, 0);
        for (const int r : lists[l].rows) {
            std::int64_t i = 0;
            TPrmRef ref{0, -1, -1};
            // All four cells are read even after one fails, so each bad cell is reported.
            bool ok = c.number(r, 2, i);
            ok = c.number(r, 3, ref.ID) && ok;
            ok = c.number(r, 4, ref.Gr) && ok;
            ok = c.number(r, 5, ref.InGr) && ok;
            if (!ok) continue;
            // An index not below the count, or one given twice, is refused.
            if (std::size_t(i) >= n || rowOf[std::size_t(i)]) {
                c.invalid(r, 2,
                          std::size_t(i) >= n ? QStringLiteral(u"номер не меньше количества %1").arg(n)
                                              : QStringLiteral(u"номер уже задан в строке %1").arg(rowOf[std::size_t(i)]));
                continue;
            }
            rowOf[std::size_t(i)] = r;
            read[l][std::size_t(i)] = ref;
        }
        // Every index below the count needs a row in each list.
        for (std::size_t i = 0; i < n; ++i)
            if (!rowOf[i])
                d.missing(QStringLiteral(u"лист «%1», %2%3").arg(name, lists[l].key).arg(i), QStringLiteral(u"нет строки"));
    }
    // The count and the array are rewritten to the same length, so they cannot differ after an
    // import.
    if (asu) {
        t.NastrPolzProtASU.countPrmIsxProt = int(n);
        t.MassPrmIsxPolzProtASU.assign(n, TPrmIsxPolzProt{});
        for (std::size_t i = 0; i < n; ++i)
            t.MassPrmIsxPolzProtASU[i] = {read[0][i].ID, read[0][i].Gr, read[0][i].InGr};
        return;
    }
    auto& rows = t.MassPolzProtTMC.Rows;
    t.MassPolzProtTMC.countPrmIsxProt = int(n);
    // TMC rows pair source and value by index: with a count of 2, row 1 takes source 1 and value
    // 1.
    rows.assign(n, TPolzProtTMCRow{0, -1, -1, 0, -1, -1});
    for (std::size_t i = 0; i < n; ++i) {
        rows[i].PrmIst_ID = read[0][i].ID;
        rows[i].PrmIst_Gr = read[0][i].Gr;
        rows[i].PrmIst_InGr = read[0][i].InGr;
        rows[i].PrmValue_ID = read[1][i].ID;
        rows[i].PrmValue_Gr = read[1][i].Gr;
        rows[i].PrmValue_InGr = read[1][i].InGr;
    }
}

void readSheet(Sheet sheet, const SheetBlock& block, FieldReport& damage, QStringList& shownEdits) {
    ConsoleTables& t = consoleTables();
    // The sheet's table of rows without a key (the first of its kinds on a
    // sheet of several), so that no other sheet's headings are asked here.
    const auto own = std::find_if(tables().begin(), tables().end(), [&](const SheetTable& x) {
        return x.sheet == sheetName(sheet) && x.rowKey.isEmpty();
    });
    // Protocol and mechanism sheets have only keyed tables; their readers open doors of their own.
    SheetCellDoor c(block, own != tables().end() ? *own : tableOf(sheet, sheet == MechanismSheet ? QStringLiteral("FiltrMexSPO") : QStringLiteral("countPrmIsxProt")), damage);
    // The fixed tables: each row goes to the entry its «№» names.
    const auto fixed = [&](auto& table, auto fill) {
        readNumbered(c, 1, table.size(), false, [&](int r, std::size_t k) { fill(r, table[k]); });
    };
    switch (sheet) {
    case SpecialSheet:
        fixed(t.DopPrmSPOZur07, [&](int r, TDopPrmSPOZur07& p) { readRefRow(c, r, p); });
        break;
    case AlarmSheet:
    case StartSheet:
    {
        const auto grn = [&](int r, TPrmGrnSPOZur07& p) {
            readRefRow(c, r, p);
            // The alarm and start tables also carry the column name in column 9.
            c.text(r, 9, p.NameColumn);
        };
        if (sheet == AlarmSheet) fixed(t.ErrGPrmSPOZur07, grn);
        else fixed(t.PuskGPrmSPOZur07, grn);
    }
        break;
    case UFSheet:
        // The UF sheet keeps the search name in column 2 and the parameter in columns 3-7.
        fixed(t.PrmUF_SPOZur07, [&](int r, TPrmGrnSPOZur07& p) {
            c.text(r, 2, p.NameSearchPrm);
            readParamCells(c, r, 3, p.NamePrm, p.ID, p.InGrp, p.InOfGrp, p.NameSym);
        });
        break;
    case PlotterSheet:
        fixed(t.MassPlotter, [&](int r, TPlotter07& p) {
            // What each entry is for is fixed by its number: shown for the
            // reader, an edit is not taken, but it is counted.
            const std::size_t k = std::size_t(&p - t.MassPlotter.data());
            const auto shown = [&](int col, const QString& written) {
                QString purpose;
                // Compared after trimming, so spaces around a shown text are no edit.
                if (c.text(r, col, purpose) && purpose.trimmed() != written)
                    shownEdits << QStringLiteral(u"%1: «%2» не принято (назначение задается номером строки: %3)")
                                      .arg(cellPlace(sheetName(sheet), r, col), purpose, written);
            };
            shown(2, k < kPlotterCount ? QString::fromUtf16(kPlotterPurposes[k]) : QString());
            shown(8, QStringLiteral(u"Ном. ток двиг"));
            // Columns 3-7 name the parameter, 9-13 the setpoint.
            readParamCells(c, r, 3, p.NamePar, p.IDprm, p.InGrpPrm, p.InOfGrpPrm, p.SymNamePar);
            readParamCells(c, r, 9, p.NameUst, p.IDust, p.InGrpUst, p.InOfGrpUst, p.SymNameUst);
        });
        break;
    case LimitASUSheet:
    case XMLSheet: {
        // A list of the sheet's rows, numbered in turn. The limit sheet does
        // not carry the search name, the XML sheet not the ID: an entry keeps
        // its own, a new one has none.
        auto& list = sheet == LimitASUSheet ? t.MassLimitPrmASU_z : t.MassPrmXML_Mass;
        // The old list is kept so that rows at an existing index keep the fields the sheet lacks;
        // the list is rebuilt from the rows.
        const std::vector<TPrmDop_type> before = list;
        list.clear();
        readNumbered(c, 1, 0, true, [&](int r, std::size_t k) {
            TPrmDop_type p = k < before.size() ? before[k] : TPrmDop_type{};
            if (sheet == LimitASUSheet) {
                // The limit sheet carries name, ID, group, number and symbol in columns 2-6; the
                // search name comes only from the old entry.
                p.NameSearchPrm = k < before.size() ? before[k].NameSearchPrm : QString();
                readParamCells(c, r, 2, p.Name, p.ID, p.Gr, p.InGr, p.Sym);
            } else {
                // The XML sheet has no ID column: the ID stays the old entry's or the default of a
                // new one.
                c.text(r, 2, p.Name);
                c.number(r, 3, p.Gr);
                c.number(r, 4, p.InGr);
                c.text(r, 5, p.Sym);
                c.text(r, 6, p.NameSearchPrm);
            }
            list.push_back(std::move(p));
        });
        break;
    }
    case ElectrSheet: {
        // Each band is one group, its rows by their «№».
        const int groups = std::min<int>(int(t.MassPrmElectr_z.size()), kElectrArrays);
        const int last = c.lastRow();
        for (int g = 0; g < groups; ++g) {
            const int col = 5 * g + 1;
            TMasPrmDop_type& group = t.MassPrmElectr_z[std::size_t(g)];
            std::vector<int> rowOf(group.size(), 0);
            for (int r = 2; r <= last; ++r) {
                bool any = false;
                // Only this band's five cells are looked at; a row empty in this band belongs to
                // another band.
                for (int k = 0; k < 5; ++k) any = any || !c.blank(r, col + k);
                if (!any) continue;
                std::int64_t k = 0;
                bool none = false;
                if (!c.number(r, col, k, &none)) continue;
                // An empty «№» with other cells filled, a number past the group, or one given
                // twice is refused.
                if (none || std::size_t(k) >= group.size() || rowOf[std::size_t(k)]) {
                    c.invalid(r, col,
                              none ? blankCellText(*c.table().column(col))
                              : std::size_t(k) >= group.size()
                                  ? QStringLiteral(u"в группе %1 записей").arg(group.size())
                                  : QStringLiteral(u"номер уже задан в строке %1").arg(rowOf[std::size_t(k)]));
                    continue;
                }
                rowOf[std::size_t(k)] = r;
                TPrmDop_type& p = group[std::size_t(k)];
                c.text(r, col + 1, p.Name);
                c.number(r, col + 2, p.Gr);
                c.number(r, col + 3, p.InGr);
                c.text(r, col + 4, p.Sym);
            }
            // Each entry of the group needs its row; the message names the band by the column
            // letter of its «№».
            for (std::size_t k = 0; k < group.size(); ++k)
                if (!rowOf[k])
                    c.missingRow(last + 1, QStringLiteral(u"нет строки № %1 в столбце %2").arg(k).arg(ExcelColumnName(col - 1)));
        }
        break;
    }
    case ElectrJournalSheet: {
        // Without row 2, only a project that holds flags counts it as damage.
        if (c.lastRow() < 2) {
            if (!t.GurnalElectr.empty()) c.missingRow(2, QStringLiteral(u"нет строки флагов журнала"));
            break;
        }
        const std::size_t n = std::min<std::size_t>(t.GurnalElectr.size(), kElectrArrays);
        for (std::size_t b = 0; b < n; ++b) {
            bool on = t.GurnalElectr[b];
            // A refused flag cell leaves the flag as it was.
            if (c.flag(2, int(b) + 1, on)) t.GurnalElectr[b] = on;
        }
        // The flags are one row: a row under it would be read by nothing.
        for (int r = 3; r <= c.lastRow(); ++r)
            if (!c.rowBlank(r)) c.invalid(r, 1, QStringLiteral(u"флаги журнала — одна строка (строка 2)"));
        break;
    }
    case SlowSostSheet:
        readSlowSost(block, t, damage);
        break;
    case ProtASUSheet:
    case ProtTMCSheet:
        readProt(sheet, block, t, damage);
        break;
    case MechanismSheet: {
        SheetCellDoor m(block, tableOf(sheet, QStringLiteral("FiltrMexSPO")), damage);
        const int last = m.lastRow();
        int maskRow = 0;
        // The key row may stand on any row from 1 on, but only once.
        for (int r = 1; r <= last; ++r) {
            if (m.rowBlank(r)) continue;
            QString a;
            if (!m.text(r, 1, a)) continue;
            if (a.trimmed() != u"FiltrMexSPO") {
                m.invalid(r, 1, QStringLiteral(u"неизвестная строка"));
                continue;
            }
            if (maskRow) {
                m.invalid(r, 1, QStringLiteral(u"строка уже задана в строке %1").arg(maskRow));
                continue;
            }
            m.number(r, 2, t.FiltrMexSPO);
            maskRow = r;
        }
        // No key row at all is damage reported after the last row.
        if (!maskRow) m.missingRow(last + 1, QStringLiteral(u"нет строки FiltrMexSPO"));
        break;
    }
    }
}

}  // namespace

// The project's path through filePath with the fixed workbook name appended.
QString dopPrmWorkbookName() { return filePath(projectFileState().ProjectPath) + kFileName; }

bool ExportDopPrmExcel() {
    WorkbookWriter book;
    while (book.sheetCount() < kWorksheets) book.addSheet();
    writeSheets(book);
    book.activate(1);
    // An empty path means the target was not chosen; nothing is written.
    const QString path = exportTargetAsking(workbookSaveName(dopPrmWorkbookName()));
    if (path.isEmpty()) return false;
    QString why;
    if (book.save(path, &why)) {
        noteExportWritten(path, QStringLiteral(u"Дополнительные параметры"));
        return true;
    }
    // A failed save is logged and shown; the workbook built in memory is dropped.
    logWorkbookFailure(why);
    dialogs().showMessage(QStringLiteral(u"Файл ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(u" не сохранен! Возможно, он открыт другой программой."));
    return false;
}

bool ImportDopPrmExcel(QObject* activeChild, const QString& file) {
    (void)activeChild;
    const QString path = findWorkbookFile(file);
    // A missing file or one that cannot be opened returns false; damage in the content is thrown
    // instead.
    if (!QFileInfo::exists(path)) return false;
    WorkbookReader book;
    QString why;
    if (!book.open(path, &why)) {
        logUnreadWorkbook(QDir::toNativeSeparators(path), why);
        return false;
    }
    // A workbook is taken whole or not at all: a refused cell or a stop
    // leaves every table as it was.
    const ConsoleTables before = consoleTables();
    FieldReport damage(path);
    QStringList shownEdits;  // edits of cells written for the reader only: counted, not taken
    Not8BitTexts not8Bit(path);
    try {
        const BookTables declared = dopPrmWorkbookTables();
        BookSheets sheets(book, declared, damage);
        // The `written` tests below look at the tables as they were before this import, since
        // readSheet changes consoleTables() sheet by sheet.
        const ConsoleTables& t = before;
        // A book made by hand may hold a few of the sheets: a sheet is
        // looked for by force only when another sheet stands under a name
        // the book does not have (a sheet renamed).
        const bool renamed = sheets.holdsUnknownSheet();
        for (int s = SpecialSheet; s <= MechanismSheet; ++s) {
            const Sheet sheet = Sheet(s);
            const QString name = sheetName(sheet);
            // The sheets the export writes for what the project holds.
            bool written = true;
            // The same conditions as in writeSheets: a sheet the export would not have written may
            // be absent without notice.
            if (sheet == LimitASUSheet) written = !t.MassLimitPrmASU_z.empty();
            else if (sheet == ElectrSheet)
                written = std::any_of(t.MassPrmElectr_z.cbegin(), t.MassPrmElectr_z.cend(),
                                      [](const TMasPrmDop_type& g) { return !g.empty(); });
            else if (sheet == ElectrJournalSheet) written = !t.GurnalElectr.empty();
            else if (sheet == XMLSheet) written = !t.MassPrmXML_Mass.empty();
            else if (sheet == SlowSostSheet) written = !t.SlowSostSU.empty();
            // Zero means the sheet was not found; require is used only when a written sheet may
            // have been renamed.
            const int i = written && renamed ? sheets.require(name) : sheets.find(name);
            if (!i) {
                // A sheet the export writes, deleted from the book: its
                // tables stay as they are, and the log says so.
                if (written) {
                    mainSink().showLogPanel();
                    mainSink().addLogLine(QStringLiteral(u"Книга %1: нет листа «%2»: он не прочитан, его данные не изменены")
                                              .arg(QDir::toNativeSeparators(path), name),
                                          0xFFFF0000);
                }
                continue;
            }
            SheetBlock block;
            // A sheet that cannot be read ends the import through the catch, which restores the
            // tables.
            if (!book.readBlock(i, 1, 1, kReadRows, kReadCols, block, &why))
                throw DopPrmImportError(why.toStdString());
            readSheet(sheet, block, damage, shownEdits);
            not8Bit.check(name, block);
        }
        sheets.nameUnread(path);
        not8Bit.finish();
    } catch (...) {
        consoleTables() = before;
        throw;
    }
    // One refused cell refuses the whole book: tables restored, cells logged, and the summary
    // thrown to the caller.
    if (!damage.clean()) {
        consoleTables() = before;
        logRefusedCells(path, damage, QStringLiteral(u"книга не принята, таблицы не изменены"));
        throw DopPrmImportError(damage.summary(5).toStdString());
    }
    // Edits in shown cells do not refuse the book; they are only logged as not taken.
    logShownCellsNotTaken(path, shownEdits);
    return true;
}

void installDopPrmWorkbookHooks() {
    DopPrmWorkbookHooks& h = dopPrmWorkbookHooks();
    h.exportWorkbook = [] { ExportDopPrmExcel(); };
    // The hook has no active child to pass.
    h.importWorkbook = [](const QString& file) { return ImportDopPrmExcel(nullptr, file); };
}

// The declared tables under the workbook's name, for the import's sheet checks.
BookTables dopPrmWorkbookTables() { return {QStringLiteral("DopPrmZuro07"), tables()}; }

}  // namespace movra
