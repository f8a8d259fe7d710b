/*
 * Loads the cells of a workbook's first worksheet into a map keyed by (row, column).
 * readFirstSheet looks at the file's first bytes. A zip signature sends the file to readXlsx,
 * which pulls the workbook, its relationships, the shared strings and the sheet out of the archive
 * with libzip and walks them with QXmlStreamReader. Any other file goes to readXls through FreeXL.
 * Both readers keep only non-empty cells inside the requested bounds, and sheetCellToInt and
 * sheetCellText then read a stored cell as an integer or as text.
 */
#include "lang/sheet_reader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <memory>
#include <zip.h>

namespace movra {

namespace {

// A member of the zip archive, or nullopt-like false when absent.
bool zipMember(zip_t* z, const QString& name, QByteArray& out) {
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // A member whose size is unknown is refused, because the buffer is sized from that value
    // before reading.
    if (zip_stat(z, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    // A workbook member above 512 MiB is no sheet this program reads.
    if (st.size > (512u << 20)) return false;
    zip_file_t* f = zip_fopen(z, n.constData(), 0);
    if (!f) return false;
    out.resize(qsizetype(st.size));
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    // A short read counts as failure, so a truncated member is never passed on as whole.
    return got == zip_int64_t(st.size);
}

// "B12" -> (12, 2); false when the reference is malformed.
bool cellRef(QStringView r, int& row, int& col) {
    // The letters build a base-26 column number with A = 1: "AB" gives 1*26 + 2 = 28. The walk
    // stops at the first non-letter.
    int i = 0;
    col = 0;
    while (i < r.size() && r[i].isLetter()) {
        col = col * 26 + (r[i].toUpper().unicode() - 'A' + 1);
        // The cap ends an overlong run of letters before the column number can overflow.
        if (col > 20000) return false;
        ++i;
    }
    bool ok = false;
    // The rest must parse as a positive row number, so "B" alone or "B0" fails.
    row = r.mid(i).toInt(&ok);
    return ok && col > 0 && row > 0;
}

// Every text of the element the reader stands on (its <t> children, runs included).
QString elementText(QXmlStreamReader& x) {
    QString s;
    // depth counts the elements opened since the starting element, so the loop ends at that
    // element's matching end tag.
    int depth = 1;
    bool inPhonetic = false;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            // Texts inside an rPh element are skipped until that element closes.
            if (x.name() == u"rPh") inPhonetic = true;
            else if (x.name() == u"t" && !inPhonetic) s += x.readElementText(QXmlStreamReader::IncludeChildElements), --depth;
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == u"rPh") inPhonetic = false;
        }
    }
    return s;
}

bool readXlsx(const QString& path, int maxRow, int maxCol, SheetCells& cells, QString* error) {
    int zerr = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr),
                                                     &zip_discard);
    if (!z) {
        if (error) *error = QStringLiteral("не удалось открыть архив книги");
        return false;
    }
    QByteArray wb, rels, shared, sheet;
    if (!zipMember(z.get(), QStringLiteral("xl/workbook.xml"), wb)) {
        if (error) *error = QStringLiteral("в архиве нет книги");
        return false;
    }
    // The first sheet's relationship id.
    QString rid;
    {
        QXmlStreamReader x(wb);
        // Only the id of the first sheet element is taken; the loop stops as soon as rid is set.
        while (!x.atEnd() && rid.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet")
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == u"id") rid = a.value().toString();
        }
    }
    // This fallback is used when the workbook names no sheet or no matching relationship is found.
    QString target = QStringLiteral("worksheets/sheet1.xml");
    if (!rid.isEmpty() && zipMember(z.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship" && x.attributes().value(QStringLiteral("Id")) == rid) {
                target = x.attributes().value(QStringLiteral("Target")).toString();
                break;
            }
        }
    }
    // A target starting with '/' is taken from the archive root, and any other target from the xl
    // folder.
    const QString member = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    if (!zipMember(z.get(), member, sheet)) {
        if (error) *error = QStringLiteral("в книге нет листа");
        return false;
    }
    std::vector<QString> strings;
    // The shared-string table is optional. Without it, every cell of type "s" is dropped below
    // because its index is out of range.
    if (zipMember(z.get(), QStringLiteral("xl/sharedStrings.xml"), shared)) {
        QXmlStreamReader x(shared);
        while (!x.atEnd()) {
            x.readNext();
            // Each si item becomes one entry, so a vector index equals the string index that cells
            // refer to.
            if (x.isStartElement() && x.name() == u"si") strings.push_back(elementText(x));
        }
    }
    QXmlStreamReader x(sheet);
    int row = 0, col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(QStringLiteral("r")).toInt(&ok);
            // A row without a usable r attribute takes the number after the previous row.
            row = ok ? r : row + 1;
            col = 0;
        } else if (x.name() == u"c") {
            const auto attrs = x.attributes();
            // A cell without an r attribute sits one column right of the previous cell in its row.
            // A malformed r skips the cell.
            int r = row, c = col + 1;
            if (attrs.hasAttribute(QStringLiteral("r")) && !cellRef(attrs.value(QStringLiteral("r")), r, c)) continue;
            col = c;
            const QString type = attrs.value(QStringLiteral("t")).toString();
            QString value;
            bool inlineText = false;
            int depth = 1;
            // Walks the cell's children: v gives the stored value and "is" gives inline text.
            // Those two readers consume their own end tags, so only other elements raise the
            // depth.
            while (depth > 0 && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == u"v") {
                        value = x.readElementText();
                    } else if (x.name() == u"is") {
                        value = elementText(x);
                        inlineText = true;
                    } else {
                        ++depth;
                    }
                } else if (x.isEndElement()) {
                    --depth;
                }
            }
            // Bounds are checked only after the children are consumed, so the reader stays in step
            // with the XML.
            if (r < 1 || r > maxRow || c < 1 || c > maxCol) continue;
            SheetCell cell;
            if (type == u"s") {
                bool ok = false;
                const int k = value.toInt(&ok);
                // A shared-string index that does not parse, or that lies outside the table, drops
                // the cell.
                if (!ok || k < 0 || std::size_t(k) >= strings.size()) continue;
                cell.kind = SheetCell::Text;
                cell.text = strings[std::size_t(k)];
            } else if (type == u"inlineStr" || type == u"str" || inlineText) {
                cell.kind = SheetCell::Text;
                cell.text = value;
            } else if (type == u"e") {
                cell.kind = SheetCell::Text;
                cell.text = value;
            } else if (!value.isEmpty()) {
                bool ok = false;
                cell.number = value.toDouble(&ok);
                cell.kind = ok ? SheetCell::Number : SheetCell::Text;
                if (!ok) cell.text = value;
            }
            // A text cell with empty text is not stored, so the map holds only cells with content.
            if (cell.kind == SheetCell::Text && cell.text.isEmpty()) cell.kind = SheetCell::Empty;
            if (cell.kind != SheetCell::Empty) cells[{r, c}] = cell;
        }
    }
    // An XML error in the sheet fails the whole read, although cells stored before the error stay
    // in the map.
    if (x.hasError()) {
        if (error) *error = x.errorString();
        return false;
    }
    return true;
}

bool readXls(const QString& path, int maxRow, int maxCol, SheetCells& cells, QString* error) {
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (error) *error = QStringLiteral("файл не является книгой Excel");
        // A handle set despite the failed open is closed here.
        if (h) freexl_close(h);
        return false;
    }
    // From here on the guard closes the handle on every return.
    std::unique_ptr<const void, int (*)(const void*)> guard(h, &freexl_close);
    unsigned rows = 0;
    unsigned short cols = 0;
    // Index 0 selects the first worksheet.
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        if (error) *error = QStringLiteral("в книге нет листа");
        return false;
    }
    // The sheet's dimensions are clipped to the requested bounds before the loops.
    const unsigned lastRow = std::min<unsigned>(rows, unsigned(maxRow));
    const unsigned lastCol = std::min<unsigned>(cols, unsigned(maxCol));
    for (unsigned r = 0; r < lastRow; ++r) {
        for (unsigned short c = 0; c < lastCol; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            SheetCell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Number;
                cell.number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = SheetCell::Number;
                cell.number = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // Dates and times arrive as text and are stored as text.
                cell.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                cell.kind = cell.text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
                break;
            default:
                break;
            }
            // FreeXL's row and column start at 0, so (0,0) is stored under the key (1,1).
            if (cell.kind != SheetCell::Empty) cells[{int(r) + 1, int(c) + 1}] = cell;
        }
    }
    return true;
}

}  // namespace

bool readFirstSheet(const QString& path, int maxRow, int maxCol, SheetCells& cells, QString* error) {
    // The map is cleared first, so no cells from an earlier sheet survive a new read.
    cells.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray magic = f.read(4);
    f.close();
    // A file that does not start with "PK", including one shorter than that, goes to the xls
    // reader. That reader reports the file when it is no workbook.
    if (magic.startsWith("PK")) return readXlsx(path, maxRow, maxCol, cells, error);
    return readXls(path, maxRow, maxCol, cells, error);
}

bool sheetCellToInt(const SheetCell& cell, long long& value) {
    if (cell.kind == SheetCell::Number) {
        // Non-finite numbers and magnitudes above 9e18 are refused before the cast, because the
        // cast could otherwise fall outside long long.
        if (!std::isfinite(cell.number) || std::fabs(cell.number) > 9.0e18) return false;
        // nearbyint rounds in the current rounding mode; in the default mode, 2.5 gives 2 and 3.5
        // gives 4.
        value = static_cast<long long>(std::nearbyint(cell.number));
        return true;
    }
    if (cell.kind != SheetCell::Text) return false;
    bool ok = false;
    // The text is trimmed and parsed as a base-10 integer: " 42 " gives 42, while "4.2" fails.
    value = cell.text.trimmed().toLongLong(&ok, 10);
    return ok;
}

QString sheetCellText(const SheetCell& cell) {
    if (cell.kind == SheetCell::Text) return cell.text;
    // The 'g' format with 15 significant digits drops a needless fraction: 3.0 gives "3" and 0.1
    // gives "0.1".
    if (cell.kind == SheetCell::Number) return QString::number(cell.number, 'g', 15);
    return QString();
}

}  // namespace movra
