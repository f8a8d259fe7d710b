#include "office/workbook_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <xlsxwriter.h>

#include "office/office_conventions.h"
#include "platform/file_access.h"

namespace movra {

WorkbookWriter::WorkbookWriter() {
    sheets_.push_back(Sheet{QStringLiteral(u"Лист1"), {}, false, {}, {}, {}});
    made_ = 1;
}

QString WorkbookWriter::sheetName(int sheet) const {
    return sheet >= 1 && sheet <= sheetCount() ? sheets_[std::size_t(sheet - 1)].name : QString();
}

void WorkbookWriter::activate(int sheet) {
    if (sheet >= 1 && sheet <= sheetCount()) active_ = sheet;
}

int WorkbookWriter::addSheet() {
    ++made_;
    const int at = active_;
    sheets_.insert(sheets_.begin() + (at - 1), Sheet{QStringLiteral(u"Лист%1").arg(made_), {}, false, {}, {}, {}});
    active_ = at;
    return at;
}

bool WorkbookWriter::setSheetName(int sheet, const QString& name) {
    if (sheet < 1 || sheet > sheetCount()) return false;
    sheets_[std::size_t(sheet - 1)].name = name;
    return true;
}

WorkbookWriter::Cell* WorkbookWriter::cellAt(int sheet, int row, int col) {
    if (sheet < 1 || sheet > sheetCount()) return nullptr;
    Sheet& s = sheets_[std::size_t(sheet - 1)];
    if (row < 1 || col < 1 || row > MaxRows || col > MaxCols) {
        s.outOfRange = true;
        return nullptr;
    }
    if (s.rows.size() < std::size_t(row)) s.rows.resize(std::size_t(row));
    std::vector<Cell>& r = s.rows[std::size_t(row - 1)];
    if (r.size() < std::size_t(col)) r.resize(std::size_t(col));
    return &r[std::size_t(col - 1)];
}

const WorkbookWriter::Cell* WorkbookWriter::cellAt(int sheet, int row, int col) const {
    if (sheet < 1 || sheet > sheetCount() || row < 1 || col < 1) return nullptr;
    const Sheet& s = sheets_[std::size_t(sheet - 1)];
    if (s.rows.size() < std::size_t(row)) return nullptr;
    const std::vector<Cell>& r = s.rows[std::size_t(row - 1)];
    return r.size() < std::size_t(col) ? nullptr : &r[std::size_t(col - 1)];
}

std::uint32_t WorkbookWriter::styleIndex(const CellStyle& style) {
    const auto [it, added] = styleIndex_.emplace(style, std::uint32_t(styles_.size()));
    if (added) styles_.push_back(style);
    return it->second;
}

template <class Edit>
std::uint32_t WorkbookWriter::edited(std::uint32_t from, std::map<std::uint32_t, std::uint32_t>& memo, const Edit& edit) {
    const auto known = memo.find(from);
    if (known != memo.end()) return known->second;
    CellStyle s = styles_[from];
    edit(s);
    const std::uint32_t to = styleIndex(s);
    memo.emplace(from, to);
    return to;
}

void WorkbookWriter::writeTextBlock(int sheet, int row0, int col0, const std::vector<QStringList>& rows, int cols) {
    std::map<std::uint32_t, std::uint32_t> memo;
    const auto asText = [](CellStyle& s) { s.numberFormat = CellStyle::TextFormat; };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& values = rows[i];
        // The last cell first, so the row grows once.
        if (cols > 0 && !cellAt(sheet, row0 + int(i), col0 + cols - 1)) continue;
        for (int j = 0; j < cols; ++j) {
            Cell* c = cellAt(sheet, row0 + int(i), col0 + j);
            if (!c) break;
            c->style = edited(c->style, memo, asText);
            c->number = false;
            c->text = j < values.size() ? values[j] : QString();
        }
    }
}

void WorkbookWriter::setFill(int sheet, int row, int col, int colorIndex) {
    Cell* c = cellAt(sheet, row, col);
    if (!c) return;
    const std::uint8_t fill = paletteRgb(colorIndex) >= 0 ? std::uint8_t(colorIndex) : 0;
    // Cells are filled one at a time, mostly alike: the last change is remembered.
    if (c->style == lastFill_.from && fill == lastFill_.fill) {
        c->style = lastFill_.to;
        return;
    }
    CellStyle s = styles_[c->style];
    s.fill = fill;
    lastFill_ = {c->style, fill, styleIndex(s)};
    c->style = lastFill_.to;
}

void WorkbookWriter::setThinBorders(int sheet, int row0, int col0, int row1, int col1) {
    editStyle(sheet, row0, col0, row1, col1, [](CellStyle& s) { s.borders = true; });
}

void WorkbookWriter::setBoldFont(int sheet, int row0, int col0, int row1, int col1, int size) {
    const std::uint8_t sz = std::uint8_t(std::clamp(size, 1, 255));
    editStyle(sheet, row0, col0, row1, col1, [sz](CellStyle& s) {
        s.bold = true;
        s.fontSize = sz;
    });
}

void WorkbookWriter::editStyle(int sheet, int row0, int col0, int row1, int col1,
                               const std::function<void(CellStyle&)>& edit) {
    std::map<std::uint32_t, std::uint32_t> memo;
    for (int r = row0; r <= row1; ++r)
        // The last cell first, so the row grows once.
        for (int c = col1; c >= col0; --c)
            if (Cell* cell = cellAt(sheet, r, c)) cell->style = edited(cell->style, memo, edit);
            else break;
}

WorkbookWriter::CellStyle WorkbookWriter::style(int sheet, int row, int col) const {
    const Cell* c = cellAt(sheet, row, col);
    return c ? styles_[c->style] : CellStyle{};
}

void WorkbookWriter::setText(int sheet, int row, int col, const QString& text) {
    if (Cell* c = cellAt(sheet, row, col)) {
        c->text = text;
        c->number = false;
    }
}

void WorkbookWriter::setNumber(int sheet, int row, int col, double value) {
    if (Cell* c = cellAt(sheet, row, col)) {
        c->text = QString::number(value, 'g', 17);
        c->number = true;
    }
}

void WorkbookWriter::setColumns(int sheet, int col0, int col1, double width, bool textFormat) {
    if (sheet < 1 || sheet > sheetCount()) return;
    Sheet& s = sheets_[std::size_t(sheet - 1)];
    if (col0 < 1 || col1 > MaxCols) {
        s.outOfRange = true;
        return;
    }
    for (int c = col0; c <= col1; ++c) {
        Column& column = s.columns[c - 1];
        column.width = width;
        column.textFormat = column.textFormat || textFormat;
    }
}

void WorkbookWriter::setRowHeight(int sheet, int row, double points) {
    if (sheet < 1 || sheet > sheetCount()) return;
    Sheet& s = sheets_[std::size_t(sheet - 1)];
    if (row < 1 || row > MaxRows) {
        s.outOfRange = true;
        return;
    }
    s.rowHeights[row - 1] = points;
}

void WorkbookWriter::mergeRow(int sheet, int row, int col0, int col1) {
    if (sheet < 1 || sheet > sheetCount() || col1 <= col0) return;
    if (!cellAt(sheet, row, col1) || !cellAt(sheet, row, col0)) return;
    sheets_[std::size_t(sheet - 1)].merges[{row - 1, col0 - 1}] = col1 - 1;
}

QString WorkbookWriter::text(int sheet, int row, int col) const {
    const Cell* c = cellAt(sheet, row, col);
    return c ? c->text : QString();
}

namespace {

QString failed(const QString& path, const QString& why) {
    return QStringLiteral(u"Книга %1 не записана: %2").arg(QDir::toNativeSeparators(path), why);
}

}  // namespace

bool WorkbookWriter::save(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = failed(path, why);
        return false;
    };
    // A refusal of the file door names the file itself.
    auto refusedBy = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral(u"не задано имя файла"));
    for (const Sheet& s : sheets_)
        if (s.outOfRange) return fail(QStringLiteral(u"ячейка за пределами листа %1").arg(s.name));

    // The new workbook goes to a temporary file beside the old one, which it
    // replaces only once it is complete.
    // A link, a FIFO or a folder at the name is refused before anything is
    // written; the temporary is created afresh (never an existing name or a
    // link) with the permissions the workbook will have.
    QString refused;
    if (const PathKind kind = pathKind(path); kind != PathKind::Absent && kind != PathKind::Regular)
        return fail(QStringLiteral(u"на его месте ") + pathKindDescription(path, kind));
    if (!writableTarget(path, &refused)) return fail(QStringLiteral(u"он только для чтения"));
    removeStaleTemporaries(path);
    const QString tmpName = writeTemporaryBeside(path, QByteArray(), &refused);
    if (tmpName.isEmpty()) return refusedBy(refused);
    struct DropTemporary {
        QString name;
        ~DropTemporary() { removeTemporary(name); }
    } tmp{tmpName};

    lxw_workbook_options options{};
    // Rows go out in order, so each row is written as it comes (texts inline):
    // a large sheet then costs a fraction of the time and memory.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    lxw_workbook* wb = workbook_new_opt(tmpPath.constData(), &options);
    if (!wb) return fail(QStringLiteral(u"нет памяти для книги"));

    QString why;
    // The format of each style of the table, made when a cell first needs it.
    std::vector<lxw_format*> formats(styles_.size(), nullptr);
    std::vector<bool> made(styles_.size(), false);
    auto formatOf = [&](std::uint32_t index) -> lxw_format* {
        if (made[index]) return formats[index];
        made[index] = true;
        const CellStyle& c = styles_[index];
        if (c == CellStyle{}) return nullptr;
        lxw_format* f = workbook_add_format(wb);
        if (c.numberFormat == CellStyle::TextFormat) format_set_num_format(f, "@");
        if (c.borders) format_set_border(f, LXW_BORDER_THIN);
        if (c.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(paletteRgb(c.fill)));
        }
        if (c.bold) format_set_bold(f);
        if (c.fontSize) format_set_font_size(f, c.fontSize);
        // libxlsxwriter takes colour 0 for "none": black has its own value.
        if (c.fontColor >= 0) format_set_font_color(f, c.fontColor == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(c.fontColor));
        if (!c.fontName.isEmpty()) format_set_font_name(f, c.fontName.toUtf8().constData());
        switch (c.hAlign) {
        case 2: format_set_align(f, LXW_ALIGN_LEFT); break;
        case 3: format_set_align(f, LXW_ALIGN_CENTER); break;
        default: break;  // general
        }
        if (c.vAlign == 1) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (c.wrap) format_set_text_wrap(f);
        formats[index] = f;
        return f;
    };
    // Each text as UTF-8 in one buffer kept across cells, escaped where the
    // sheet's XML needs it (a control character; a "_" that would read as
    // the start of an escape).
    std::vector<char> utf8;
    auto toUtf8 = [&utf8](const QString& plain) -> const char* {
        const QString text = escapeCellText(plain);
        utf8.resize(std::size_t(text.size()) * 3 + 1);
        QStringEncoder encoder(QStringEncoder::Utf8);
        char* end = encoder.appendToBuffer(utf8.data(), text);
        *end = '\0';
        return utf8.data();
    };
    lxw_format* textColumn = nullptr;

    std::vector<lxw_worksheet*> sheets;
    for (const Sheet& s : sheets_) {
        const QByteArray name = s.name.toUtf8();
        const lxw_error check = workbook_validate_sheet_name(wb, name.constData());
        lxw_worksheet* ws = check == LXW_NO_ERROR ? workbook_add_worksheet(wb, name.constData()) : nullptr;
        if (!ws) {
            why = QStringLiteral(u"недопустимое имя листа \"%1\" (%2)")
                      .arg(s.name, QString::fromUtf8(lxw_strerror(check == LXW_NO_ERROR ? LXW_ERROR_MEMORY_MALLOC_FAILED : check)));
            break;
        }
        sheets.push_back(ws);
        for (const auto& [col, column] : s.columns) {
            lxw_format* f = nullptr;
            if (column.textFormat) {
                if (!textColumn) {
                    textColumn = workbook_add_format(wb);
                    format_set_num_format(textColumn, "@");
                }
                f = textColumn;
            }
            worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), column.width < 0 ? LXW_DEF_COL_WIDTH : column.width, f);
        }
    }
    for (std::size_t k = 0; why.isEmpty() && k < sheets.size(); ++k) {
        const Sheet& s = sheets_[k];
        for (std::size_t r = 0; why.isEmpty() && r < s.rows.size(); ++r) {
            const std::vector<Cell>& row = s.rows[r];
            // Rows stream out in order: a row's height goes before its cells.
            if (const auto h = s.rowHeights.find(int(r)); h != s.rowHeights.end())
                worksheet_set_row(sheets[k], lxw_row_t(r), h->second, nullptr);
            for (std::size_t c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                lxw_format* f = formatOf(cell.style);
                lxw_error e = LXW_NO_ERROR;
                // A merge goes out with its first cell, while its row is the one
                // being written (the streaming mode writes rows in order).
                const auto merge = s.merges.empty() ? s.merges.end() : s.merges.find({int(r), int(c)});
                if (merge != s.merges.end()) {
                    const std::size_t last = std::size_t(merge->second);
                    e = worksheet_merge_range(sheets[k], lxw_row_t(r), lxw_col_t(c), lxw_row_t(r), lxw_col_t(last),
                                              toUtf8(cell.text), f);
                    if (e == LXW_NO_ERROR && cell.number)
                        e = worksheet_write_number(sheets[k], lxw_row_t(r), lxw_col_t(c), cell.text.toDouble(), f);
                    if (e == LXW_NO_ERROR) {
                        c = last;
                        continue;
                    }
                } else if (cell.number) {
                    e = worksheet_write_number(sheets[k], lxw_row_t(r), lxw_col_t(c), cell.text.toDouble(), f);
                } else if (!cell.text.isEmpty()) {
                    e = worksheet_write_string(sheets[k], lxw_row_t(r), lxw_col_t(c), toUtf8(cell.text), f);
                } else if (f) {
                    e = worksheet_write_blank(sheets[k], lxw_row_t(r), lxw_col_t(c), f);
                }
                if (e != LXW_NO_ERROR) {
                    why = QStringLiteral(u"лист %1, ячейка %2: %3")
                              .arg(s.name, ExcelCellName(int(c), int(r) + 1), QString::fromUtf8(lxw_strerror(e)));
                    break;
                }
            }
        }
    }
    if (why.isEmpty() && active_ >= 1 && std::size_t(active_) <= sheets.size()) worksheet_activate(sheets[std::size_t(active_ - 1)]);
    errno = 0;
    const lxw_error closed = workbook_close(wb);  // frees the workbook in every case
    const int err = errno;
    if (!why.isEmpty()) return fail(why);
    // The library's zip layer reports a failed write ("ZIP_ERRNO", a full
    // disk) without its reason; the system's reason says what to do about it.
    if (closed != LXW_NO_ERROR) return fail(err != 0 ? systemErrorText(err) : QString::fromUtf8(lxw_strerror(closed)));
    // The library wrote the book by name: on the disk before it replaces the
    // old one. The temporary holds the old file's permissions (a new one the usual ones).
    if (!syncTemporary(tmpName, path, &refused)) return refusedBy(refused);
    tmp.name.clear();
    if (!replaceWithTemporary(tmpName, path, &refused)) return refusedBy(refused);
    return true;
}

void FormatSheetHeader(WorkbookWriter& book, int sheetIndex) {
    if (sheetIndex < 1 || sheetIndex > book.sheetCount()) return;
    book.setBoldFont(sheetIndex, 1, 1, 1, 10, 12);
}

}  // namespace movra
