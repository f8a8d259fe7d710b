#pragma once
// The cells of one `.xlsx` sheet part inside a block, read as a stream from
// the part's XML. The sheet is the bulk of a workbook (a block of 6,500 x 100
// filled cells is some 20 MB of XML), so it is parsed by expat, a parser that
// hands over names and texts as they stand in the buffer; a part that
// declares a document type of its own (entities, which no spreadsheet program
// writes) is read by QXmlStreamReader instead, whose entity rules the reader
// has always kept. Both feed one reading of the cells, so a sheet reads the
// same through either.
#include <QIODevice>

#include <functional>
#include <limits>
#include <vector>

#include "office/formula_kind.h"
#include "office/workbook_reader.h"
#include "platform/strict_field.h"

namespace movra {

// The rows and columns a sheet has: a row number or a cell address past them
// is damage.
constexpr FieldRange kSheetRowNumbers{1, 1048576};
constexpr int kSheetColumns = 16384;
// A shared string's index.
constexpr FieldRange kSharedStringIndexes{0, std::numeric_limits<int>::max()};

// How reading a sheet's cells ended.
struct SheetXmlEnd {
    enum Kind {
        Read,          // the block's last row passed, the cells ended, or the part ended well
        Damaged,       // the XML is broken (or the device stopped giving it)
        BadRow,        // a row's number is no row of a sheet
        BadAddress,    // a cell's address is none
        BadShared,     // a cell's shared-string index is no index
        LongText,      // a cell's text is longer than a cell holds
        DocumentType,  // expat only: the part declares a document type; read it with QXmlStreamReader
    } kind = Read;
    int row = 0, col = 0;  // the cell, for BadShared and LongText
    // The number or the address as it stands, and what is wrong with it.
    QString value;
    FieldFault fault = FieldFault::None;
};

// One filled or emptied cell inside the block, at its row and column of the
// sheet: its value, or in `shared` (>= 0) the index of the shared string that
// is its text; a formula's expression in `tokens` (null for a value).
using SheetXmlCell =
    std::function<void(int row, int col, SheetCell&& cell, int shared, const formula::Tokens* tokens)>;

enum class SheetXmlParser { Expat, QtStream };

// Reads the cells of rows r0..r1 and columns c0..c1 from the sheet part the
// device gives, in the order they stand, up to the first row past r1.
// `dateStyles` says what each cell style (by index) shows a number as: a
// number cell of a date or time style is typed so.
SheetXmlEnd readSheetXml(QIODevice& dev, SheetXmlParser parser, long long r0, long long c0, long long r1, long long c1,
                         const SheetXmlCell& cell, const std::vector<SheetCell::Typed>& dateStyles = {});

// What the cell styles of a workbook's style part (xl/styles.xml) show a
// number as (Plain, Date, Time, Elapsed), by index.
std::vector<SheetCell::Typed> dateCellStyles(const QByteArray& stylesXml);

}  // namespace movra
