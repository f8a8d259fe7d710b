#include "office/workbook_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <memory>
#include <vector>
#include <zip.h>

#include "core/project_file.h"

namespace movra {

namespace {

// A member of the zip archive, or nullopt-like false when absent.
bool zipMember(zip_t* z, const QString& name, QByteArray& out) {
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    // A workbook member above 512 MiB is no sheet this program reads.
    if (st.size > (512u << 20)) return false;
    zip_file_t* f = zip_fopen(z, n.constData(), 0);
    if (!f) return false;
    out.resize(qsizetype(st.size));
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return got == zip_int64_t(st.size);
}

// "B12" -> (12, 2); false when the reference is malformed.
bool cellRef(QStringView r, int& row, int& col) {
    int i = 0;
    col = 0;
    while (i < r.size() && r[i].isLetter()) {
        col = col * 26 + (r[i].toUpper().unicode() - 'A' + 1);
        if (col > 20000) return false;
        ++i;
    }
    bool ok = false;
    row = r.mid(i).toInt(&ok);
    return ok && col > 0 && row > 0;
}

// Every text of the element the reader stands on (its <t> children, runs included).
QString elementText(QXmlStreamReader& x) {
    QString s;
    int depth = 1;
    bool inPhonetic = false;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (x.name() == u"rPh") inPhonetic = true;
            else if (x.name() == u"t" && !inPhonetic) s += x.readElementText(QXmlStreamReader::IncludeChildElements), --depth;
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == u"rPh") inPhonetic = false;
        }
    }
    return s;
}

// The cell of an `.xlsx` sheet that the reader stands on (a <c> element), its
// value and type resolved against the shared strings.
SheetCell xlsxCell(QXmlStreamReader& x, const QString& type, const std::vector<QString>& strings) {
    QString value;
    bool inlineText = false;
    int depth = 1;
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
    SheetCell cell;
    if (type == u"s") {
        bool ok = false;
        const int k = value.toInt(&ok);
        if (!ok || k < 0 || std::size_t(k) >= strings.size()) return cell;
        cell.kind = SheetCell::Text;
        cell.text = strings[std::size_t(k)];
    } else if (type == u"inlineStr" || type == u"str" || type == u"e" || inlineText) {
        cell.kind = SheetCell::Text;
        cell.text = value;
    } else if (!value.isEmpty()) {
        bool ok = false;
        cell.number = value.toDouble(&ok);
        cell.kind = ok ? SheetCell::Number : SheetCell::Text;
        if (!ok) cell.text = value;
    }
    if (cell.kind == SheetCell::Text && cell.text.isEmpty()) cell.kind = SheetCell::Empty;
    return cell;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

const SheetCell* SheetBlock::cell(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? nullptr : &it->second;
}

QString SheetBlock::text(int row, int col) const {
    const SheetCell* c = cell(row, col);
    return c ? sheetCellText(*c) : QString();
}

struct WorkbookReader::Impl {
    enum Kind { Xlsx, Xls } kind = Xlsx;
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip{nullptr, &zip_discard};
    std::unique_ptr<const void, int (*)(const void*)> xls{nullptr, &freexl_close};
    std::vector<QString> names;
    std::vector<QString> members;  // `.xlsx`: the zip member of each sheet
    std::vector<QString> strings;  // `.xlsx`: the shared strings, read with the first block
    bool stringsRead = false;

    bool openXlsx(const QString& path, QString* error);
    bool openXls(const QString& path, QString* error);
    bool blockXlsx(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out, QString* error);
    bool blockXls(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out, QString* error);
};

bool WorkbookReader::Impl::openXlsx(const QString& path, QString* error) {
    int zerr = 0;
    zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr));
    if (!zip) {
        setError(error, QStringLiteral(u"не удалось открыть архив книги"));
        return false;
    }
    QByteArray wb, rels;
    if (!zipMember(zip.get(), QStringLiteral("xl/workbook.xml"), wb)) {
        setError(error, QStringLiteral(u"в архиве нет книги"));
        return false;
    }
    std::vector<QString> ids;
    {
        QXmlStreamReader x(wb);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"sheet") continue;
            QString id;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == u"id") id = a.value().toString();
            names.push_back(x.attributes().value(QStringLiteral("name")).toString());
            ids.push_back(id);
        }
        if (x.hasError()) {
            setError(error, QStringLiteral(u"книга повреждена: ") + x.errorString());
            return false;
        }
    }
    // Sheet i lives where the workbook's relationships point; without them, at
    // the conventional name.
    members.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        members[i] = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
    if (zipMember(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"Relationship") continue;
            const QString id = x.attributes().value(QStringLiteral("Id")).toString();
            const QString target = x.attributes().value(QStringLiteral("Target")).toString();
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (!ids[i].isEmpty() && ids[i] == id)
                    members[i] = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return true;
}

bool WorkbookReader::Impl::openXls(const QString& path, QString* error) {
    const void* h = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &h);
    if (rc != FREEXL_OK) {
        if (h) freexl_close(h);
        setError(error, QStringLiteral(u"файл не является книгой Excel"));
        return false;
    }
    xls.reset(h);
    unsigned count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    for (unsigned i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK) break;
        names.push_back(name ? QString::fromUtf8(name) : QString());
    }
    return true;
}

bool WorkbookReader::Impl::blockXlsx(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out,
                                     QString* error) {
    if (!stringsRead) {
        stringsRead = true;
        QByteArray shared;
        if (zipMember(zip.get(), QStringLiteral("xl/sharedStrings.xml"), shared)) {
            QXmlStreamReader x(shared);
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"si") strings.push_back(elementText(x));
            }
        }
    }
    QByteArray data;
    if (!zipMember(zip.get(), members[std::size_t(sheet - 1)], data)) {
        setError(error, QStringLiteral(u"в книге нет листа ") + names[std::size_t(sheet - 1)]);
        return false;
    }
    QXmlStreamReader x(data);
    int row = 0, col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(QStringLiteral("r")).toInt(&ok);
            row = ok ? r : row + 1;
            col = 0;
        } else if (x.name() == u"c") {
            const auto attrs = x.attributes();
            int r = row, c = col + 1;
            if (attrs.hasAttribute(QStringLiteral("r")) && !cellRef(attrs.value(QStringLiteral("r")), r, c)) continue;
            col = c;
            const SheetCell cell = xlsxCell(x, attrs.value(QStringLiteral("t")).toString(), strings);
            if (r < r0 || r > r1 || c < c0 || c > c1 || cell.kind == SheetCell::Empty) continue;
            out[{int(r - r0 + 1), int(c - c0 + 1)}] = cell;
        }
    }
    if (x.hasError()) {
        setError(error, QStringLiteral(u"лист повреждён: ") + x.errorString());
        return false;
    }
    return true;
}

bool WorkbookReader::Impl::blockXls(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out,
                                    QString* error) {
    const void* h = xls.get();
    unsigned rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(sheet - 1)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        setError(error, QStringLiteral(u"в книге нет листа ") + names[std::size_t(sheet - 1)]);
        return false;
    }
    // FreeXL counts from 0; only the part of the block inside the sheet's dimensions is visited.
    const long long lastRow = std::min<long long>(rows, r1);
    const long long lastCol = std::min<long long>(cols, c1);
    for (long long r = r0; r <= lastRow; ++r) {
        for (long long c = c0; c <= lastCol; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, unsigned(r - 1), static_cast<unsigned short>(c - 1), &v) != FREEXL_OK) continue;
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
                cell.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                cell.kind = cell.text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
                break;
            default:
                break;
            }
            if (cell.kind != SheetCell::Empty) out[{int(r - r0 + 1), int(c - c0 + 1)}] = cell;
        }
    }
    return true;
}

WorkbookReader::WorkbookReader() : d_(std::make_unique<Impl>()) {}
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::open(const QString& path, QString* error) {
    close();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, f.errorString());
        return false;
    }
    const QByteArray magic = f.read(4);
    f.close();
    const bool ok = magic.startsWith("PK") ? d_->openXlsx(path, error) : (d_->kind = Impl::Xls, d_->openXls(path, error));
    if (!ok) close();
    return ok;
}

void WorkbookReader::close() { d_ = std::make_unique<Impl>(); }

int WorkbookReader::sheetCount() const { return int(d_->names.size()); }

QString WorkbookReader::sheetName(int sheet) const {
    return sheet >= 1 && sheet <= sheetCount() ? d_->names[std::size_t(sheet - 1)] : QString();
}

int WorkbookReader::findSheet(const QString& name) const {
    for (int i = 1; i <= sheetCount(); ++i)
        if (d_->names[std::size_t(i - 1)] == name) return i;
    return 0;
}

bool WorkbookReader::readBlock(int sheet, int row0, int col0, int rows, int cols, SheetBlock& block, QString* error) {
    block = SheetBlock();
    if (sheet < 1 || sheet > sheetCount()) {
        setError(error, QStringLiteral(u"в книге нет листа %1").arg(sheet));
        return false;
    }
    if (row0 < 1 || col0 < 1 || rows < 0 || cols < 0) {
        setError(error, QStringLiteral(u"неверный диапазон ячеек"));
        return false;
    }
    block.rows_ = rows;
    block.cols_ = cols;
    if (rows == 0 || cols == 0) return true;
    const long long r1 = (long long)row0 + rows - 1, c1 = (long long)col0 + cols - 1;
    return d_->kind == Impl::Xlsx ? d_->blockXlsx(sheet, row0, col0, r1, c1, block.cells_, error)
                                  : d_->blockXls(sheet, row0, col0, r1, c1, block.cells_, error);
}

bool readFirstSheet(const QString& path, int maxRow, int maxCol, SheetCells& cells, QString* error) {
    cells.clear();
    WorkbookReader book;
    if (!book.open(path, error)) return false;
    if (book.sheetCount() == 0) {
        setError(error, QStringLiteral(u"в книге нет листа"));
        return false;
    }
    SheetBlock block;
    if (!book.readBlock(1, 1, 1, maxRow, maxCol, block, error)) return false;
    cells = block.cells();
    return true;
}

QString findWorkbookFile(const QString& path) {
    const QString exact = resolvePathCase(path);
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    if (suffix != u"xls" && suffix != u"xlsx") return QFileInfo::exists(exact) ? exact : path;
    const QString twin = resolvePathCase(path.left(path.size() - fi.suffix().size()) +
                                         (suffix == u"xls" ? QStringLiteral("xlsx") : QStringLiteral("xls")));
    const QFileInfo a(exact), b(twin);
    // Workbooks are written as .xlsx: an .xls left from before must not
    // shadow a fresher export of the same name, so of the two the newer wins.
    if (a.exists() && b.exists()) return b.lastModified() > a.lastModified() ? twin : exact;
    if (a.exists()) return exact;
    return b.exists() ? twin : path;
}

bool sheetCellToInt(const SheetCell& cell, long long& value) {
    if (cell.kind == SheetCell::Number) {
        if (!std::isfinite(cell.number) || std::fabs(cell.number) > 9.0e18) return false;
        value = static_cast<long long>(std::nearbyint(cell.number));
        return true;
    }
    if (cell.kind != SheetCell::Text) return false;
    bool ok = false;
    value = cell.text.trimmed().toLongLong(&ok, 10);
    return ok;
}

bool sheetCellToWholeInt(const SheetCell& cell, long long& value) {
    if (cell.kind == SheetCell::Number && std::trunc(cell.number) != cell.number) return false;
    return sheetCellToInt(cell, value);
}

QString sheetCellText(const SheetCell& cell) {
    if (cell.kind == SheetCell::Text) return cell.text;
    if (cell.kind == SheetCell::Number) return QString::number(cell.number, 'g', 15);
    return QString();
}

}  // namespace movra
