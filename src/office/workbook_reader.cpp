#include "office/workbook_reader.h"

#include "office/formula_kind.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <zip.h>

#include "core/project_file.h"
#include "office/office_conventions.h"
#include "office/sheet_xml.h"
#include "platform/file_access.h"
#include "platform/main_sink.h"

namespace movra {

// How far a scan of the shared string list for where its strings may start
// has come (see countStringStarts).
struct SharedStringStarts {
    quint64 count = 0;
    bool ended = false;    // the member's end, its limit or a fault
    bool doctype = false;  // a document type seen: the count means nothing
    bool off = false;      // the scan could not be made: the parse alone decides
    QByteArray carry;      // the last bytes of the previous piece
};

namespace {

// Books findWorkbookFile found beside a twin of the same time, with the
// reason: opening one of them is refused.
QHash<QString, QString>& twinClashes() {
    static QHash<QString, QString> clashes;
    return clashes;
}


// What one member of an `.xlsx` may inflate to before the reader gives up on
// it: any member this far, beyond that no more than kMaxRatio times its packed
// size, and never more than kMemberCap (a sheet is read only up to the block's
// last row, so a large sheet costs what the block needs, not what it holds).
constexpr quint64 kMemberFloor = 8u << 20;
constexpr quint64 kMaxRatio = 100;
constexpr quint64 kMemberCap = 64u << 20;
// The workbook's own lists (sheets, relationships) are small.
constexpr quint64 kIndexCap = 4u << 20;
// All the reads of one open workbook together (every block of every sheet and
// the shared strings), and the shared strings alone: what a workbook a
// program writes needs many times over, and what the reader gets through
// within about a second.
constexpr quint64 kBookCap = 64u << 20;
constexpr quint64 kStringsCap = 32u << 20;
// How often a long read says how far it is.
constexpr quint64 kProgressStep = 4u << 20;
// A shared string list stated larger than this is first scanned for where
// its strings may start, a far cheaper pass than the parse: a list that
// cannot hold the string a block wants within its limit is refused at once
// rather than parsed to its limit.
constexpr quint64 kStringsScanFrom = 4u << 20;
// A list that declares a document type of its own (entities, which no
// spreadsheet program writes) may make strings no such scan can count: it is
// read only this far. So is a sheet that declares one, which goes to the
// slower parser whose entity rules the reader keeps.
constexpr quint64 kEntityStringsCap = 8u << 20;
// The longest stretch of a member between two "<": a cell holds at most 32767
// characters, some ten bytes each when written as character references, so
// anything longer is no text a spreadsheet wrote. Refused as it streams in,
// before the parser would gather it into one string.
constexpr quint64 kTextRunCap = 1u << 20;

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// A member of the zip archive as a stream that counts what it inflates: it
// ends (and says why) when the member grows past its limit or past the size
// its header states.
class ZipMemberDevice : public QIODevice {
public:
    enum Fault { None, Missing, TooLarge, Damaged };

    // `book` counts what every read of the workbook inflated; the read ends
    // when it passes kBookCap.
    ZipMemberDevice(zip_t* z, const QString& name, quint64 cap, quint64* book = nullptr) : book_(book) {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(z, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            fault_ = Missing;
            return;
        }
        stated_ = st.size;
        const quint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size;
        // The limit counts what is read, not what the header states: a large
        // sheet read only to its first rows is fine.
        limit_ = std::min(cap, std::max(kMemberFloor, packed > cap ? cap : packed * kMaxRatio));
        file_ = zip_fopen(z, n.constData(), 0);
        if (!file_) {
            fault_ = Damaged;
            return;
        }
        open(QIODevice::ReadOnly);
    }
    ~ZipMemberDevice() override {
        if (file_) zip_fclose(file_);
    }
    bool isSequential() const override { return true; }
    Fault fault() const { return fault_; }
    // What the member's headers say it inflates to, and how far it may.
    quint64 stated() const { return stated_; }
    quint64 limit() const { return limit_; }
    // Reads end earlier than the limit the device was made with.
    void lowerLimit(quint64 cap) { limit_ = std::min(limit_, cap); }
    // What was read no longer counts for the workbook: the member is read
    // again from its start.
    void uncount() {
        if (book_) *book_ -= got_;
        got_ = 0;
    }
    // The whole member (within its limit); false with the fault. A member
    // whose header states more than the limit is refused before any of it is
    // inflated.
    bool readWhole(QByteArray& out) {
        if (fault_ == None && stated_ > limit_) fault_ = TooLarge;
        if (fault_ != None) return false;
        out = readAll();
        return fault_ == None;
    }

protected:
    qint64 readData(char* data, qint64 max) override {
        if (!file_ || fault_ != None || max <= 0) return fault_ == None ? 0 : -1;
        const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(max));
        if (got < 0) {
            fault_ = Damaged;
            return -1;
        }
        got_ += quint64(got);
        if (book_) {
            const quint64 before = *book_;
            *book_ += quint64(got);
            if (before / kProgressStep != *book_ / kProgressStep)
                mainSink().showProgress(QStringLiteral(u"Чтение книги"), int(*book_ >> 20), int(kBookCap >> 20));
        }
        const void* lt = got > 0 ? memrchr(data, '<', std::size_t(got)) : nullptr;
        run_ = lt ? quint64(data + got - static_cast<const char*>(lt) - 1) : run_ + quint64(got);
        // More than the header said: the stated size lies, and so may the rest.
        if (got_ > stated_) fault_ = Damaged;
        else if (got_ > limit_ || run_ > kTextRunCap || (book_ && *book_ > kBookCap)) fault_ = TooLarge;
        else if (got == 0 && got_ != stated_) fault_ = Damaged;
        return fault_ == None ? got : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_ = nullptr;
    quint64 stated_ = 0, limit_ = 0, got_ = 0;
    quint64 run_ = 0;  // bytes since the last "<"
    quint64* book_ = nullptr;
    Fault fault_ = None;
};

QString tooLargeText(const QString& what) {
    return QStringLiteral(u"файл слишком велик или повреждён (%1)").arg(what);
}

QString damagedText(const QString& what) { return QStringLiteral(u"файл повреждён (%1)").arg(what); }

// The reason a member could not be read; what names it in the message.
QString memberFaultText(ZipMemberDevice::Fault fault, const QString& what, const QString& missing) {
    return fault == ZipMemberDevice::Missing ? missing : tooLargeText(what);
}

// A small member read whole; false with the fault when it is absent or too large.
bool zipMember(zip_t* z, const QString& name, QByteArray& out, ZipMemberDevice::Fault* fault = nullptr) {
    ZipMemberDevice dev(z, name, kIndexCap);
    const bool ok = dev.readWhole(out);
    if (fault) *fault = dev.fault();
    return ok;
}

// Every text of the element the reader stands on (its <t> children, runs
// included), its escapes undone; false (text dropped) as soon as the text
// grows past what one cell can hold, before any more of it is gathered.
bool elementText(QXmlStreamReader& x, QString& s) {
    s.clear();
    int depth = 1;
    bool inPhonetic = false;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (x.name() == u"rPh") {
                inPhonetic = true;
            } else if (x.name() == u"t" && !inPhonetic) {
                s += undoCellTextEscapes(x.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
                if (s.size() > kCellTextMax) {
                    s.clear();
                    return false;
                }
            }
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == u"rPh") inPhonetic = false;
        }
    }
    return true;
}

// Counts, from where the last call stopped, the places of a shared string
// list where a string may start: "si" after "<" or after a prefix's ":",
// followed by what ends a tag's name. Every string the parser reads starts at
// one (comments, end tags with a prefix and the like only add to the count),
// unless the list declares a document type, whose entities may expand to
// strings: the scan stops there and says so. It stops as soon as it has
// counted `enough`.
void countStringStarts(QIODevice& dev, SharedStringStarts& st, quint64 enough) {
    // Long enough for "<!DOCTYPE" and for "<si" with what follows it.
    constexpr qsizetype kCarry = 9;
    constexpr qsizetype kPiece = 256 << 10;
    QByteArray buf;
    while (st.count < enough && !st.ended && !st.doctype) {
        const qsizetype kept = st.carry.size();
        buf.resize(kept + kPiece);
        std::memcpy(buf.data(), st.carry.constData(), std::size_t(kept));
        const qint64 got = dev.read(buf.data() + kept, kPiece);
        if (got <= 0) {
            st.ended = true;
            break;
        }
        const std::string_view v(buf.constData(), std::size_t(kept + got));
        if (v.find("<!DOCTYPE") != std::string_view::npos) {
            st.doctype = true;
            break;
        }
        // A place whose name ends on the last byte is decided with the next
        // piece, where it lies in the carried bytes: the carry starts two
        // bytes before the first place not yet decided.
        for (std::size_t i = v.find("si", std::size_t(std::max<qsizetype>(1, kept - 2))); i != std::string_view::npos && i + 2 < v.size();
             i = v.find("si", i + 1)) {
            const char before = v[i - 1], after = v[i + 2];
            if ((before == '<' || before == ':') &&
                (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n'))
                ++st.count;
        }
        st.carry = QByteArray(v.data() + v.size() - std::min<std::size_t>(v.size(), kCarry),
                              qsizetype(std::min<std::size_t>(v.size(), kCarry)));
    }
}

// The `.xls` reading tool and its time limit.
struct XlsTool {
    std::mutex lock;
    QString path;
    int timeLimitMs = 5000;
    XlsToolRunner runner;
};
XlsTool& xlsTool() {
    static XlsTool tool;
    return tool;
}

QString xlsToolPath() {
    XlsTool& t = xlsTool();
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (!t.path.isEmpty()) return t.path;
    }
    const QString name = QStringLiteral("movra-xlsread");
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo(beside).isExecutable()) return beside;
    }
#ifdef MOVRA_BUILD_DIR
    const QString built = QDir(QStringLiteral(MOVRA_BUILD_DIR)).filePath(name);
    if (QFileInfo(built).isExecutable()) return built;
#endif
    return QString();
}

// The tool's output cap (its own is lower): anything longer is no answer.
constexpr qint64 kXlsOutputCap = 64ll << 20;

// Starts the tool with the arguments and collects its output within the time
// limit; killed when it runs out of time or writes too much.
XlsToolRun startXlsTool(const QString& tool, const QStringList& arguments, int limit) {
    XlsToolRun run;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(tool, arguments);
    QByteArray& out = run.output;
    bool clean = p.waitForStarted(limit);
    QDeadlineTimer deadline(limit);
    while (clean && p.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || out.size() > kXlsOutputCap) {
            clean = false;
            break;
        }
        p.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 200))));
        out += p.readAllStandardOutput();
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    out += p.readAllStandardOutput();
    run.ended = clean && p.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.ended ? p.exitCode() : -1;
    return run;
}

QString unescaped(QByteArrayView field);

// Runs the tool on a file; its records (the lines before "E") when it ended
// cleanly, else false with the reason.
bool runXlsTool(const QString& path, const QStringList& args, std::vector<QByteArray>& records, QString* error) {
    records.clear();
    XlsToolRunner runner;
    int limit = 0;
    {
        std::lock_guard<std::mutex> g(xlsTool().lock);
        runner = xlsTool().runner;
        limit = xlsTool().timeLimitMs;
    }
    const QStringList arguments = QStringList{QFileInfo(path).absoluteFilePath()} + args;
    XlsToolRun run;
    if (runner) {
        run = runner(arguments);
    } else {
        const QString tool = xlsToolPath();
        if (tool.isEmpty() || !QFileInfo(tool).isExecutable()) {
            setError(error, QStringLiteral(u"не найдена программа чтения книг .xls (movra-xlsread)"));
            return false;
        }
        run = startXlsTool(tool, arguments, limit);
    }
    const QByteArray& out = run.output;
    const bool clean = run.ended && out.size() <= kXlsOutputCap && (run.exitCode == 0 || run.exitCode == 2);
    if (clean) {
        QList<QByteArray> lines = out.split('\n');
        // Every record ends with a newline: the last piece is empty, the one
        // before it the end mark or a refusal.
        if (lines.size() >= 2 && lines.back().isEmpty()) {
            lines.removeLast();
            const QByteArray last = lines.takeLast();
            if (last == "E" && run.exitCode == 0) {
                records.assign(lines.begin(), lines.end());
                return true;
            }
            if (last == "X\tsheet") {
                setError(error, QString());
                return false;
            }
            if (last.startsWith("X\tchart\t")) {
                setError(error, QStringLiteral(u"на листе «%1» книги .xls есть диаграмма (или это лист диаграммы), а "
                                               u"книгу .xls с диаграммой программа не читает: сохраните книгу в формате "
                                               u".xlsx или удалите диаграмму")
                                    .arg(unescaped(QByteArrayView(last).sliced(8))));
                return false;
            }
            if (last == "X\tbig") {
                setError(error, tooLargeText(QStringLiteral(u"лист книги .xls")));
                return false;
            }
        }
    }
    setError(error, xlsUnreadableText());
    return false;
}

// A text field of the tool's output, its escapes undone.
QString unescaped(QByteArrayView field) {
    QByteArray s;
    s.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char e = field[++i];
            c = e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
        }
        s += c;
    }
    return QString::fromUtf8(s);
}

// The cells of a block as they are read, in the order they stand: a value
// put at a place, an empty cell clearing it, a cell whose text is a shared
// string named later (after every value, as the strings are read once the
// sheet is). Cells standing in row and column order, as every spreadsheet
// program writes them, go side by side as they come; from the first one out
// of that order on, the places are kept in a tree, where a place met twice
// keeps what it was given last.
class CellsBuilder {
public:
    // Room for the cells a block may hold, taken before they come: growing
    // by doubling would move them all over again (and on some machines
    // touching fresh memory is what costs most). Room never used is never
    // touched.
    void expect(std::size_t cells) { flat_.reserve(std::min<std::size_t>(cells, kMostExpected)); }
    void put(std::pair<int, int> at, SheetCell&& cell) {
        if (inOrder(at)) flat_.push_back({at, std::move(cell)});
        else tree_.insert_or_assign(at, std::move(cell));
    }
    void clear(std::pair<int, int> at) {
        if (!inOrder(at)) tree_.erase(at);
    }
    void shared(std::pair<int, int> at, int k) {
        if (inOrder(at)) {
            flat_.push_back({at, placeholder(k)});
            anyShared_ = true;
        } else {
            sharedOut_.push_back({at, k});
        }
    }
    // The block's cells, each shared string's text given by `text` (an
    // empty one leaves its place empty).
    template <class Text>
    SheetCells finish(const Text& text) {
        if (!outOfOrder_) {
            if (!anyShared_) return SheetCells(std::move(flat_));
            for (SheetCells::Entry& e : flat_) {
                SheetCell& cell = e.second;
                if (!isPlaceholder(cell)) continue;
                const QString& t = text(int(cell.number));
                cell.number = 0.0;
                // An empty text leaves the cell Empty: dropped below.
                if (t.isEmpty()) continue;
                cell.kind = SheetCell::Text;
                cell.text = t;
            }
            flat_.erase(std::remove_if(flat_.begin(), flat_.end(),
                                       [](const SheetCells::Entry& e) { return isPlaceholder(e.second); }),
                        flat_.end());
            return SheetCells(std::move(flat_));
        }
        for (const auto& [at, k] : sharedOut_) {
            const QString& t = text(k);
            if (t.isEmpty()) {
                tree_.erase(at);
                continue;
            }
            SheetCell& cell = tree_[at];
            cell.kind = SheetCell::Text;
            cell.text = t;
        }
        std::vector<SheetCells::Entry> cells;
        cells.reserve(tree_.size());
        for (auto& [at, cell] : tree_) cells.push_back({at, std::move(cell)});
        return SheetCells(std::move(cells));
    }

private:
    static constexpr std::size_t kMostExpected = 1u << 20;
    // A cell waiting for shared string k: Empty yet kept, which no value is
    // (an empty value is kept only when it holds no value the sheet meant).
    static SheetCell placeholder(int k) {
        SheetCell cell;
        cell.number = k;
        return cell;
    }
    static bool isPlaceholder(const SheetCell& cell) { return cell.kind == SheetCell::Empty && !cell.noValue; }

    bool inOrder(std::pair<int, int> at) {
        if (outOfOrder_) return false;
        if (any_ && !(last_ < at)) {
            // Everything so far stood once each: the values go into the
            // tree, the shared strings after them in their order.
            outOfOrder_ = true;
            for (SheetCells::Entry& e : flat_) {
                if (isPlaceholder(e.second)) sharedOut_.push_back({e.first, int(e.second.number)});
                else tree_.emplace_hint(tree_.end(), e.first, std::move(e.second));
            }
            flat_ = {};
            return false;
        }
        any_ = true;
        last_ = at;
        return true;
    }

    bool any_ = false, outOfOrder_ = false, anyShared_ = false;
    std::pair<int, int> last_;
    std::vector<SheetCells::Entry> flat_;
    std::map<std::pair<int, int>, SheetCell> tree_;
    std::vector<std::pair<std::pair<int, int>, int>> sharedOut_;
};

}  // namespace

void setXlsReaderTool(const QString& path) {
    std::lock_guard<std::mutex> g(xlsTool().lock);
    xlsTool().path = path;
}

void setXlsReadTimeLimit(int milliseconds) {
    std::lock_guard<std::mutex> g(xlsTool().lock);
    xlsTool().timeLimitMs = milliseconds;
}

void setXlsToolRunner(XlsToolRunner runner) {
    std::lock_guard<std::mutex> g(xlsTool().lock);
    xlsTool().runner = std::move(runner);
}

QString xlsUnreadableText() { return QStringLiteral(u"Файл повреждён или не читается"); }

SheetCells::const_iterator SheetCells::find(std::pair<int, int> at) const {
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), at,
                                     [](const Entry& e, const std::pair<int, int>& key) { return e.first < key; });
    return it != cells_.end() && it->first == at ? it : cells_.end();
}

SheetCell* SheetCells::findToSettle(std::pair<int, int> at) {
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), at,
                                     [](const Entry& e, const std::pair<int, int>& key) { return e.first < key; });
    return it != cells_.end() && it->first == at ? &it->second : nullptr;
}

namespace {

// A formula's cell of the block (by its place in the block) and its expression.
using BlockFormulas = std::vector<std::pair<std::pair<int, int>, formula::Tokens>>;

// Every formula's cell of the block settled by the kind its expression gives
// (a reference names a cell of the sheet: its kind is that cell's when the
// block holds it, a formula's by its own expression), the same for both
// formats: a logical one a Boolean, a number or a text kept as such, and one
// whose kind is not known, or whose file keeps a result of another kind,
// no value.
void settleFormulas(SheetCells& cells, const BlockFormulas& formulas, long long r0, long long c0, long long r1,
                    long long c1) {
    using formula::Kind;
    std::map<std::pair<int, int>, const formula::Tokens*> byPlace;
    for (const auto& [at, tokens] : formulas) byPlace[at] = &tokens;
    std::map<std::pair<int, int>, Kind> kinds;
    std::set<std::pair<int, int>> visiting;
    std::function<Kind(int, int)> kindAt = [&](int row, int col) -> Kind {
        if (row < r0 || row > r1 || col < c0 || col > c1) return Kind::Unknown;
        const std::pair<int, int> at{int(row - r0 + 1), int(col - c0 + 1)};
        const SheetCells& all = cells;
        const auto it = all.find(at);
        if (it == all.end()) return Kind::Unknown;
        const SheetCell& cell = it->second;
        if (cell.formula) {
            if (const auto k = kinds.find(at); k != kinds.end()) return k->second;
            const auto f = byPlace.find(at);
            if (f == byPlace.end() || !visiting.insert(at).second) return Kind::Unknown;  // a circle
            const Kind k = formula::classify(*f->second, kindAt);
            visiting.erase(at);
            kinds[at] = k;
            return k;
        }
        if (cell.noValue) return Kind::Unknown;
        if (cell.kind == SheetCell::Text) return Kind::Text;
        if (cell.kind != SheetCell::Number) return Kind::Unknown;
        return cell.typed == SheetCell::Plain ? Kind::Number : cell.typed == SheetCell::Boolean ? Kind::Logical : Kind::Unknown;
    };
    for (const auto& [at, tokens] : formulas) {
        SheetCell* cell = cells.findToSettle(at);
        if (!cell || !cell->formula || cell->noValue) continue;  // an error or no result: no value already
        const Kind k = kindAt(int(at.first + r0 - 1), int(at.second + c0 - 1));
        // (A number shown as a date or a time is one too: the `.xls` tool
        // gives it as the text it shows.)
        const bool number = (cell->kind == SheetCell::Number && cell->typed != SheetCell::Boolean) ||
                            (cell->typed != SheetCell::Plain && cell->typed != SheetCell::Boolean);
        const bool logical = cell->kind == SheetCell::Number && cell->typed == SheetCell::Boolean;
        if (k == Kind::Logical && (number || logical) && cell->kind == SheetCell::Number) {
            cell->typed = SheetCell::Boolean;
            cell->number = cell->number != 0 ? 1.0 : 0.0;
        } else if (k == Kind::Number && number) {
            // A number (a date by its format stays a date), taken at the 15
            // significant digits the spreadsheet shows and an `.xlsx` of
            // LibreOffice keeps: an `.xls` keeps the whole double, so
            // =0.1*3*10 is 3 in both, never 3.0000000000000004 in one.
            if (cell->kind == SheetCell::Number && std::isfinite(cell->number)) {
                const QByteArray shown = QByteArray::number(cell->number, 'g', 15);
                const double most = std::numeric_limits<double>::max();
                double rounded = 0;
                if (parseMarkupReal(std::string_view(shown.constData(), std::size_t(shown.size())), -most, most,
                                    rounded) == FieldFault::None)
                    cell->number = rounded;
            }
        } else if (k == Kind::Text && cell->kind == SheetCell::Text && cell->typed == SheetCell::Plain) {
            // a text
        } else {
            const QString kept = sheetCellText(*cell);
            cell->kind = SheetCell::Text;
            cell->text = kept;
            cell->typed = SheetCell::Plain;
            cell->noValue = cell->undecided = true;
        }
    }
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

bool SheetBlock::isEmpty(int row, int col) const { return cell(row, col) == nullptr; }

const SheetCells& SheetBlock::cells() const { return cells_; }

SheetCells SheetBlock::takeCells() { return std::move(cells_); }

struct WorkbookReader::Impl {
    enum Kind { Xlsx, Xls } kind = Xlsx;
    QString path;
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip{nullptr, &zip_discard};
    std::vector<QString> names;
    std::vector<bool> hidden;          // hidden or very hidden, by sheet
    std::vector<QString> members;      // `.xlsx`: the zip member of each sheet
    quint64 inflated = 0;              // `.xlsx`: what all reads of the book inflated
    std::vector<SheetCell::Typed> dateStyles;  // `.xlsx`: what each cell style shows a number as
    bool date1904 = false;  // `.xlsx`: days are counted from 01.01.1904
    // `.xls`: the records of each sheet the tool read whole when the book was
    // opened (by sheet from 0; none where it did not), from which a block is
    // taken without starting the tool again. The book as it was opened, as
    // an `.xlsx` is read from the zip opened then.
    std::vector<std::optional<std::vector<QByteArray>>> xlsWhole;
    // `.xlsx`: the shared strings, read once from the start as far as any
    // block needed them, every one kept (as UTF-8, one after another), so a
    // later sheet never reads the list again.
    struct Strings {
        std::unique_ptr<QIODevice> dev;  // a ZipMemberDevice
        std::unique_ptr<QXmlStreamReader> x;
        QByteArray text;
        std::vector<quint32> ends;  // string i is text[ends[i-1], ends[i])
        QString failure;            // why the list cannot be read further
        // The scan ahead of the parse, on a device of its own; only for a
        // list stated larger than kStringsScanFrom.
        std::unique_ptr<QIODevice> scanDev;
        SharedStringStarts starts;
        QString at(std::size_t i) const {
            const quint32 b = i ? ends[i - 1] : 0;
            return QString::fromUtf8(text.constData() + b, qsizetype(ends[i] - b));
        }
    } strings;

    bool openXlsx(const QString& path, QString* error);
    bool openXls(const QString& path, QString* error);
    bool sharedStrings(int last, QString* error);
    bool stringsMayReach(std::size_t last, ZipMemberDevice& parsed, QString* error);
    bool blockXlsx(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out, QString* error);
    // The merged ranges of a sheet that reach into the block, in the block's numbering.
    std::vector<std::array<int, 4>> mergesXlsx(int sheet, long long r0, long long c0, long long r1, long long c1);
    bool blockXls(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out,
                  std::vector<std::array<int, 4>>& merges, QString* error);
};

bool WorkbookReader::Impl::openXlsx(const QString& path, QString* error) {
    int zerr = 0;
    zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr));
    if (!zip) {
        setError(error, QStringLiteral(u"не удалось открыть архив книги"));
        return false;
    }
    QByteArray wb, rels;
    ZipMemberDevice::Fault fault = ZipMemberDevice::None;
    if (!zipMember(zip.get(), QStringLiteral("xl/workbook.xml"), wb, &fault)) {
        setError(error, memberFaultText(fault, QStringLiteral(u"список листов"), QStringLiteral(u"в архиве нет книги")));
        return false;
    }
    std::vector<QString> ids;
    {
        QXmlStreamReader x(wb);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"workbookPr") {
                const QStringView d = x.attributes().value(QStringLiteral("date1904"));
                date1904 = d == u"1" || d == u"true";
            }
            if (!x.isStartElement() || x.name() != u"sheet") continue;
            QString id;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == u"id") id = a.value().toString();
            names.push_back(x.attributes().value(QStringLiteral("name")).toString());
            const QStringView state = x.attributes().value(QStringLiteral("state"));
            hidden.push_back(state == u"hidden" || state == u"veryHidden");
            ids.push_back(id);
        }
        if (x.hasError()) {
            setError(error, damagedText(QStringLiteral(u"список листов")));
            return false;
        }
    }
    // Sheet i lives where the workbook's relationships point; without them, at
    // the conventional name.
    members.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        members[i] = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
    if (zipMember(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        std::map<QString, std::size_t> byId;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].isEmpty()) byId.emplace(ids[i], i);
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"Relationship") continue;
            const auto it = byId.find(x.attributes().value(QStringLiteral("Id")).toString());
            if (it == byId.end()) continue;
            const QString target = x.attributes().value(QStringLiteral("Target")).toString();
            // Every sheet with this id (a repeated id is the workbook's own fault).
            for (std::size_t i = it->second; i < ids.size(); ++i)
                if (ids[i] == it->first)
                    members[i] = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    // Without its style part a book shows every number as a number.
    QByteArray styles;
    if (zipMember(zip.get(), QStringLiteral("xl/styles.xml"), styles)) dateStyles = dateCellStyles(styles);
    return true;
}

namespace {
// The sheets of the tool's list ("S <name>", then "\tH" for a hidden sheet;
// a tab in the name is escaped); false on any other record.
bool xlsSheetList(const std::vector<QByteArray>& records, std::size_t count, std::vector<QString>& names,
                  std::vector<bool>& hidden) {
    names.clear();
    hidden.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const QByteArray& r = records[i];
        if (!r.startsWith("S\t")) return false;
        QByteArrayView rest = QByteArrayView(r).sliced(2);
        const qsizetype tab = rest.indexOf('\t');
        hidden.push_back(tab >= 0 && rest.sliced(tab) == "\tH");
        names.push_back(unescaped(tab >= 0 ? rest.first(tab) : rest));
    }
    return true;
}

// A record's field as a place (a row or a column, from 1); false when it is none.
bool xlsPlace(QByteArrayView field, unsigned long& v) {
    std::int64_t n = 0;
    if (parseMarkupField(std::string_view(field.data(), std::size_t(field.size())), FieldRange{1, 1ll << 30}, n) !=
        FieldFault::None)
        return false;
    v = (unsigned long)n;
    return true;
}

// The records of a block out of a sheet's whole records, as a run of the
// tool for that block gives them (the same records in the same order): the
// merged ranges that reach into it, and the cells inside it. False on a
// record it cannot place.
bool xlsBlockOf(const std::vector<QByteArray>& whole, unsigned long r0, unsigned long c0, unsigned long r1,
                unsigned long c1, std::vector<QByteArray>& records) {
    records.clear();
    for (const QByteArray& rec : whole) {
        // The record's first five fields (its kind and up to four places).
        QByteArrayView f[5];
        qsizetype fields = 0;
        for (qsizetype at = 0; fields < 5;) {
            const qsizetype tab = rec.indexOf('\t', at);
            f[fields++] = QByteArrayView(rec).sliced(at, (tab < 0 ? rec.size() : tab) - at);
            if (tab < 0) break;
            at = tab + 1;
        }
        unsigned long v[4] = {};
        if (fields >= 5 && f[0] == "M") {
            for (int i = 0; i < 4; ++i)
                if (!xlsPlace(f[i + 1], v[i])) return false;
            if (v[2] < r0 || v[0] > r1 || v[3] < c0 || v[1] > c1) continue;
        } else {
            if (fields < 3 || !xlsPlace(f[1], v[0]) || !xlsPlace(f[2], v[1])) return false;
            if (v[0] < r0 || v[0] > r1 || v[1] < c0 || v[1] > c1) continue;
        }
        records.push_back(rec);
    }
    return true;
}
}  // namespace

bool WorkbookReader::Impl::openXls(const QString& file, QString* error) {
    path = file;
    std::vector<QByteArray> records;
    // One run for the list and every sheet it reads whole. Whatever that run
    // does not give cleanly is asked for as before: the list by a run of its
    // own, which refuses the book as it would have; a sheet left out by a
    // run for each block. A stand-in for the tool answers those two alone.
    bool oneRun = false;
    {
        std::lock_guard<std::mutex> g(xlsTool().lock);
        oneRun = !xlsTool().runner;
    }
    if (oneRun && runXlsTool(file, {QStringLiteral("--book")}, records, nullptr)) {
        std::size_t listed = 0;
        while (listed < records.size() && records[listed].startsWith("S\t")) ++listed;
        std::vector<std::optional<std::vector<QByteArray>>> whole;
        bool sound = xlsSheetList(records, listed, names, hidden);
        whole.resize(names.size());
        for (std::size_t i = listed; sound && i < records.size();) {
            std::int64_t k = 0;
            if (!records[i].startsWith("P\t") ||
                parseMarkupField(std::string_view(records[i].constData() + 2, std::size_t(records[i].size() - 2)),
                                 FieldRange{1, std::int64_t(whole.size())}, k) != FieldFault::None ||
                whole[std::size_t(k - 1)]) {
                sound = false;
                break;
            }
            std::size_t end = i + 1;
            while (end < records.size() && records[end] != "Q") ++end;
            if (end == records.size()) {
                sound = false;
                break;
            }
            whole[std::size_t(k - 1)].emplace(std::make_move_iterator(records.begin() + std::ptrdiff_t(i + 1)),
                                              std::make_move_iterator(records.begin() + std::ptrdiff_t(end)));
            i = end + 1;
        }
        if (sound) {
            xlsWhole = std::move(whole);
            return true;
        }
        names.clear();
        hidden.clear();
    }
    if (!runXlsTool(file, {}, records, error)) {
        if (error && error->isEmpty()) *error = xlsUnreadableText();
        return false;
    }
    if (!xlsSheetList(records, records.size(), names, hidden)) {
        names.clear();
        hidden.clear();
        setError(error, xlsUnreadableText());
        return false;
    }
    return true;
}

// Reads the shared strings on from where the last read stopped, up to the
// highest one wanted (none when negative). A string the list does not hold
// (no list, an index past its end) or a list the parser cannot read up to it
// (broken XML, an entity that expands without end) leaves cells the block
// needs without their text: the file is damaged.
bool WorkbookReader::Impl::sharedStrings(int wantedLast, QString* error) {
    if (wantedLast < 0 || std::size_t(wantedLast) < strings.ends.size()) return true;
    Strings& st = strings;
    const QString what = QStringLiteral(u"строки книги");
    if (!st.failure.isEmpty()) {
        setError(error, st.failure);
        return false;
    }
    if (!st.dev) {
        auto dev = std::make_unique<ZipMemberDevice>(zip.get(), QStringLiteral("xl/sharedStrings.xml"), kStringsCap, &inflated);
        if (dev->fault() != ZipMemberDevice::None) {
            st.failure = dev->fault() == ZipMemberDevice::TooLarge ? tooLargeText(what) : damagedText(what);
            setError(error, st.failure);
            return false;
        }
        st.x = std::make_unique<QXmlStreamReader>(dev.get());
        st.dev = std::move(dev);
    }
    ZipMemberDevice& dev = *static_cast<ZipMemberDevice*>(st.dev.get());
    QXmlStreamReader& x = *st.x;
    const std::size_t last = std::size_t(wantedLast);
    if (!stringsMayReach(last, dev, error)) return false;
    QString s;
    while (st.ends.size() <= last && !x.atEnd()) {
        x.readNext();
        // However the scan ahead went, a list with entities of its own is
        // read only to their lower limit.
        if (x.isDTD()) dev.lowerLimit(kEntityStringsCap);
        if (!x.isStartElement() || x.name() != u"si") continue;
        if (!elementText(x, s)) {
            st.failure = tooLargeText(dev.fault() != ZipMemberDevice::None
                                          ? what
                                          : QStringLiteral(u"строка книги %1 длиннее %2 знаков")
                                                .arg(st.ends.size())
                                                .arg(kCellTextMax));
            setError(error, st.failure);
            return false;
        }
        // A string the parser gave up in (broken XML, an entity that expands
        // without end) is no string: the list is damaged from here on.
        if (x.hasError()) break;
        const QByteArray utf8 = s.toUtf8();
        // Grown by doubling: a list of many short strings is not moved once
        // per string.
        if (st.text.capacity() - st.text.size() < utf8.size())
            st.text.reserve(std::max(2 * st.text.capacity(), st.text.size() + utf8.size()));
        st.text += utf8;
        st.ends.push_back(quint32(st.text.size()));
    }
    if (st.ends.size() > last) return true;
    // The scan stops at the last string wanted: a fault past it hides nothing.
    st.failure = dev.fault() == ZipMemberDevice::TooLarge ? tooLargeText(what) : damagedText(what);
    setError(error, st.failure);
    return false;
}

// A list stated larger than kStringsScanFrom is first scanned for where its
// strings may start: when it cannot hold string `last` before its end or its
// limit, the parse could only fail, after reading as far as it may; it is
// refused now. A list with a document type is read to a lower limit instead
// (the parse lowers it too, when it meets one the scan did not).
bool WorkbookReader::Impl::stringsMayReach(std::size_t last, ZipMemberDevice& parsed, QString* error) {
    Strings& st = strings;
    if (parsed.stated() <= kStringsScanFrom || st.starts.doctype || st.starts.off) return true;
    if (!st.scanDev) {
        st.scanDev = std::make_unique<ZipMemberDevice>(zip.get(), QStringLiteral("xl/sharedStrings.xml"), parsed.limit());
        if (static_cast<ZipMemberDevice*>(st.scanDev.get())->fault() != ZipMemberDevice::None) {
            st.starts.off = true;
            st.scanDev.reset();
            return true;
        }
    }
    auto& scan = *static_cast<ZipMemberDevice*>(st.scanDev.get());
    countStringStarts(scan, st.starts, quint64(last) + 1);
    if (st.starts.doctype) {
        parsed.lowerLimit(kEntityStringsCap);
        st.scanDev.reset();
        return true;
    }
    if (st.starts.count > last) return true;
    // Not kept as the list's failure: a later block may want a string the
    // list does hold.
    const QString what = QStringLiteral(u"строки книги");
    setError(error, scan.fault() == ZipMemberDevice::TooLarge ? tooLargeText(what) : damagedText(what));
    return false;
}

bool WorkbookReader::Impl::blockXlsx(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out,
                                     QString* error) {
    const QString& name = names[std::size_t(sheet - 1)];
    const QString& member = members[std::size_t(sheet - 1)];
    auto dev = std::make_unique<ZipMemberDevice>(zip.get(), member, kMemberCap, &inflated);
    const auto opened = [&](const ZipMemberDevice& d) {
        if (d.fault() == ZipMemberDevice::None) return true;
        setError(error, memberFaultText(d.fault(), QStringLiteral(u"лист «%1»").arg(name),
                                        QStringLiteral(u"в книге нет листа ") + name));
        return false;
    };
    if (!opened(*dev)) return false;
    CellsBuilder cells;
    // A filled cell takes some ten bytes of XML at the least.
    cells.expect(std::min<quint64>(quint64(r1 - r0 + 1) * quint64(c1 - c0 + 1), dev->stated() / 10));
    // The shared strings the cells name, read after the sheet (a run of
    // cells naming one string adds it once).
    std::vector<int> keys;
    BlockFormulas formulas;
    const SheetXmlCell take = [&](int r, int c, SheetCell&& cell, int k, const formula::Tokens* tokens) {
        const std::pair<int, int> at{int(r - r0 + 1), int(c - c0 + 1)};
        if (tokens && (cell.kind != SheetCell::Empty || cell.noValue)) formulas.push_back({at, *tokens});
        if (k >= 0) {
            cells.shared(at, k);
            if (keys.empty() || keys.back() != k) keys.push_back(k);
        } else if (cell.kind != SheetCell::Empty || cell.noValue) {
            // A date is named by the day it shows: counted as a 1900 book counts.
            if (date1904 && cell.typed == SheetCell::Date) cell.number += 1462;
            cells.put(at, std::move(cell));
        } else {
            cells.clear(at);
        }
    };
    SheetXmlEnd end = readSheetXml(*dev, SheetXmlParser::Expat, r0, c0, r1, c1, take, dateStyles);
    if (end.kind == SheetXmlEnd::DocumentType) {
        // Read again from its start by the reader whose entity rules hold,
        // a slower one: as a string list with entities of its own, only to
        // their lower limit. What the first look read is not counted twice.
        dev->uncount();
        dev = std::make_unique<ZipMemberDevice>(zip.get(), member, kMemberCap, &inflated);
        if (!opened(*dev)) return false;
        dev->lowerLimit(kEntityStringsCap);
        end = readSheetXml(*dev, SheetXmlParser::QtStream, r0, c0, r1, c1, take, dateStyles);
    }
    const QString cellName = ExcelCellName(end.col - 1, end.row);
    // A number of the markup that is none is named with its place and its value.
    const auto badValue = [&](const QString& place, const QString& reason) {
        setError(error, damagedText(FieldDamage{{}, QStringLiteral(u"лист «%1», ").arg(name) + place, end.value, end.fault,
                                                reason}
                                        .message()));
        return false;
    };
    if (end.kind == SheetXmlEnd::BadRow) return badValue(QStringLiteral(u"номер строки"), fieldRangeText(kSheetRowNumbers));
    if (end.kind == SheetXmlEnd::BadAddress)
        return badValue(QStringLiteral(u"адрес ячейки"),
                        QStringLiteral(u"от A1 до %1").arg(ExcelCellName(kSheetColumns - 1, int(kSheetRowNumbers.max))));
    if (end.kind == SheetXmlEnd::BadShared)
        return badValue(QStringLiteral(u"ячейка %1").arg(cellName),
                        QStringLiteral(u"номер строки книги, ") + fieldRangeText(kSharedStringIndexes));
    if (end.kind == SheetXmlEnd::LongText) {
        setError(error, tooLargeText(dev->fault() != ZipMemberDevice::None
                                         ? QStringLiteral(u"лист «%1»").arg(name)
                                         : QStringLiteral(u"лист «%1», ячейка %2 длиннее %3 знаков")
                                               .arg(name, cellName)
                                               .arg(kCellTextMax)));
        return false;
    }
    if (dev->fault() != ZipMemberDevice::None) {
        setError(error, tooLargeText(QStringLiteral(u"лист «%1»").arg(name)));
        return false;
    }
    if (end.kind == SheetXmlEnd::Damaged) {
        setError(error, damagedText(QStringLiteral(u"лист «%1»").arg(name)));
        return false;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (!sharedStrings(keys.empty() ? -1 : keys.back(), error)) return false;
    // Each string wanted is made once, when a cell first names it, and
    // shared by every cell naming it: a block of many cells naming one long
    // string holds it once.
    std::vector<QString> texts(keys.size());
    std::vector<bool> made(keys.size());
    out = cells.finish([&](int k) -> const QString& {
        const std::size_t i = std::size_t(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
        if (!made[i]) {
            texts[i] = strings.at(std::size_t(k));
            made[i] = true;
        }
        return texts[i];
    });
    settleFormulas(out, formulas, r0, c0, r1, c1);
    return true;
}

namespace {
// A merged range of the sheet (its own corners) in the block's numbering,
// clipped to the block; the first row negative when the range starts
// outside the block, whose cells are then all merged away. False when it
// does not reach into the block.
bool mergeInBlock(long long a, long long b, long long c, long long d, long long r0, long long c0, long long r1,
                  long long c1, std::array<int, 4>& out) {
    if (c < r0 || a > r1 || d < c0 || b > c1) return false;
    out = {int(std::max(a, r0) - r0 + 1), int(std::max(b, c0) - c0 + 1), int(std::min(c, r1) - r0 + 1),
           int(std::min(d, c1) - c0 + 1)};
    // Remember where the range really starts: a cell of the block is
    // merged away unless it is the range's own first cell.
    if (a < r0 || b < c0) out[0] = -out[0];
    return true;
}
}  // namespace

bool WorkbookReader::Impl::blockXls(int sheet, long long r0, long long c0, long long r1, long long c1, SheetCells& out,
                                    std::vector<std::array<int, 4>>& merges, QString* error) {
    std::vector<QByteArray> records;
    const QStringList args{QString::number(sheet), QString::number(r0), QString::number(c0), QString::number(r1),
                           QString::number(c1)};
    const std::vector<QByteArray>* whole =
        std::size_t(sheet) <= xlsWhole.size() && xlsWhole[std::size_t(sheet - 1)] ? &*xlsWhole[std::size_t(sheet - 1)]
                                                                                  : nullptr;
    if (whole && xlsBlockOf(*whole, (unsigned long)r0, (unsigned long)c0, (unsigned long)r1, (unsigned long)c1, records)) {
        // Taken from the records read when the book was opened.
    } else if (!runXlsTool(path, args, records, error)) {
        if (error && error->isEmpty()) *error = QStringLiteral(u"в книге нет листа ") + names[std::size_t(sheet - 1)];
        return false;
    }
    CellsBuilder cells;
    merges.clear();
    const auto unreadable = [&] {
        out.clear();
        merges.clear();
        setError(error, xlsUnreadableText());
        return false;
    };
    BlockFormulas formulas;
    for (const QByteArray& rec : records) {
        QList<QByteArray> f = rec.split('\t');
        // "K <row> <col> <tokens>": a formula's expression, ahead of its result.
        if (!f.isEmpty() && f[0] == "K") {
            std::int64_t r = 0, c = 0;
            formula::Tokens tokens;
            if (f.size() != 4 || parseMarkupField(f[1].toStdString(), FieldRange{r0, r1}, r) != FieldFault::None ||
                parseMarkupField(f[2].toStdString(), FieldRange{c0, c1}, c) != FieldFault::None ||
                !formula::readTokens(std::string_view(f[3].constData(), std::size_t(f[3].size())), tokens))
                return unreadable();
            formulas.push_back({{int(r - r0 + 1), int(c - c0 + 1)}, std::move(tokens)});
            continue;
        }
        // "M <row0> <col0> <row1> <col1>": a merged range reaching into the block.
        if (!f.isEmpty() && f[0] == "M") {
            constexpr FieldRange rows{1, 65536}, cols{1, 65536};
            std::int64_t m[4] = {};
            if (f.size() != 5 || parseMarkupField(f[1].toStdString(), rows, m[0]) != FieldFault::None ||
                parseMarkupField(f[2].toStdString(), cols, m[1]) != FieldFault::None ||
                parseMarkupField(f[3].toStdString(), rows, m[2]) != FieldFault::None ||
                parseMarkupField(f[4].toStdString(), cols, m[3]) != FieldFault::None || m[2] < m[0] || m[3] < m[1])
                return unreadable();
            std::array<int, 4> in{};
            if (mergeInBlock(m[0], m[1], m[2], m[3], r0, c0, r1, c1, in)) merges.push_back(in);
            continue;
        }
        // "N|T|D|B|F|R <row> <col> <value>" (D: a date or a time, as the text
        // the tool makes of it; B: a logical value, 1 or 0; F: a formula
        // whose result the tool could not read; R: an error value, as the
        // text it shows); n, t, d, b: a formula's result of that kind
        SheetCell cell;
        if (f.size() >= 1 && f[0].size() == 1 && std::strchr("ntdb", f[0][0])) {
            cell.formula = true;
            f[0] = f[0].toUpper();
        }
        std::int64_t r = 0, c = 0;
        if (f.size() < 4 || (f[0] != "N" && f[0] != "T" && f[0] != "D" && f[0] != "B" && f[0] != "F" && f[0] != "R") ||
            parseMarkupField(f[1].toStdString(), FieldRange{r0, r1}, r) != FieldFault::None ||
            parseMarkupField(f[2].toStdString(), FieldRange{c0, c1}, c) != FieldFault::None)
            return unreadable();
        if (f[0] == "B") {
            cell.kind = SheetCell::Number;
            cell.typed = SheetCell::Boolean;
            cell.number = f[3] == "1" ? 1.0 : 0.0;
        } else if (f[0] == "F") {
            cell.kind = SheetCell::NoResult;
            cell.noValue = true;
        } else if (f[0] == "N") {
            // A number the tool could not write as one (a NaN the file
            // holds) is kept as the text it wrote: whoever reads the cell as
            // a number names it with its place.
            const double most = std::numeric_limits<double>::max();
            if (parseMarkupReal(f[3].toStdString(), -most, most, cell.number) == FieldFault::None) {
                cell.kind = SheetCell::Number;
            } else {
                cell.text = QString::fromUtf8(f[3]);
                cell.kind = cell.text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
            }
        } else {
            // A text may hold a tab of its own: the rest of the record is the text.
            cell.text = unescaped(QByteArrayView(rec).sliced(f[0].size() + f[1].size() + f[2].size() + 3));
            // A formula's cell stays one whatever its text, the empty one too.
            cell.kind = cell.text.isEmpty() && !cell.formula ? SheetCell::Empty : SheetCell::Text;
            // An error value has its own letter: a text spelled as one is a text.
            cell.noValue = f[0] == "R";
            // The tool writes a date as "1904-01-03" and a time alone as "48:00:00".
            if (f[0] == "D") cell.typed = cell.text.contains(u'-') ? SheetCell::Date : SheetCell::Time;
        }
        if (cell.kind != SheetCell::Empty) cells.put({int(r - r0 + 1), int(c - c0 + 1)}, std::move(cell));
    }
    // The tool gives every text itself: no cell names a shared string.
    static const QString none;
    out = cells.finish([](int) -> const QString& { return none; });
    // A formula's cell without its expression is of no known kind.
    for (const auto& entry : out) {
        // Named apart: a lambda may not capture a structured binding (clang).
        const auto& at = entry.first;
        if (entry.second.formula &&
            std::none_of(formulas.begin(), formulas.end(), [&](const auto& f) { return f.first == at; }))
            formulas.push_back({at, formula::Tokens(1)});
    }
    settleFormulas(out, formulas, r0, c0, r1, c1);
    return true;
}

namespace {
// A cell address ("AB12") as row and column from 1; false when it is none.
bool parseCellAddress(std::string_view a, long long& row, long long& col) {
    std::size_t i = 0;
    col = 0;
    while (i < a.size() && i < 3 && a[i] >= 'A' && a[i] <= 'Z') col = col * 26 + (a[i++] - 'A' + 1);
    if (col == 0 || i == a.size()) return false;
    row = 0;
    for (; i < a.size(); ++i) {
        if (a[i] < '0' || a[i] > '9' || row > 1048576) return false;
        row = row * 10 + (a[i] - '0');
    }
    return row >= 1;
}
}  // namespace

std::vector<std::array<int, 4>> WorkbookReader::Impl::mergesXlsx(int sheet, long long r0, long long c0, long long r1,
                                                                  long long c1) {
    // The merged ranges stand after the cells, each as <mergeCell ref="F4:G4"/>;
    // a cell's text cannot hold "<", so a scan of the bytes finds them all.
    std::vector<std::array<int, 4>> out;
    ZipMemberDevice dev(zip.get(), members[std::size_t(sheet - 1)], kMemberCap);
    if (dev.fault() != ZipMemberDevice::None) return out;
    constexpr qsizetype kPiece = 256 << 10, kCarry = 96;
    QByteArray buf, carry;
    while (true) {
        const qsizetype kept = carry.size();
        buf.resize(kept + kPiece);
        std::memcpy(buf.data(), carry.constData(), std::size_t(kept));
        const qint64 got = dev.read(buf.data() + kept, kPiece);
        if (got <= 0) break;
        const std::string_view v(buf.constData(), std::size_t(kept + got));
        std::size_t done = 0;
        for (std::size_t i = v.find("mergeCell "); i != std::string_view::npos; i = v.find("mergeCell ", i + 1)) {
            const std::size_t ref = v.find("ref=\"", i);
            const std::size_t end = ref == std::string_view::npos ? ref : v.find('"', ref + 5);
            if (end == std::string_view::npos || end - i > std::size_t(kCarry)) break;
            done = end;
            const std::string_view range = v.substr(ref + 5, end - ref - 5);
            const std::size_t colon = range.find(':');
            if (colon == std::string_view::npos) continue;
            long long a = 0, b = 0, c = 0, d = 0;
            if (!parseCellAddress(range.substr(0, colon), a, b) || !parseCellAddress(range.substr(colon + 1), c, d)) continue;
            std::array<int, 4> in{};
            if (mergeInBlock(a, b, c, d, r0, c0, r1, c1, in)) out.push_back(in);
        }
        const std::size_t from = std::max(done, v.size() - std::min<std::size_t>(v.size(), std::size_t(kCarry)));
        carry = QByteArray(v.data() + from, qsizetype(v.size() - from));
    }
    return out;
}

bool SheetBlock::mergedAway(int row, int col) const {
    for (const Range& m : merges_) {
        const int r0 = m.r0 < 0 ? -m.r0 : m.r0;
        if (row < r0 || row > m.r1 || col < m.c0 || col > m.c1) continue;
        // The first cell of a range that starts inside the block holds its value.
        if (m.r0 > 0 && row == r0 && col == m.c0) continue;
        return true;
    }
    return false;
}

WorkbookReader::WorkbookReader() : d_(std::make_unique<Impl>()) {}
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::open(const QString& path, QString* error) {
    close();
    if (const auto clash = twinClashes().constFind(path); clash != twinClashes().cend()) {
        setError(error, *clash);
        return false;
    }
    QFile f;
    if (!openUserFile(path, f, QIODevice::ReadOnly)) {
        // The reason in the user's language, not the system's English one; a
        // link, a FIFO or a folder is named as what it is.
        const PathKind kind = pathKind(path);
        setError(error, kind == PathKind::Absent    ? QStringLiteral(u"файл не найден")
                        : kind == PathKind::Regular ? QStringLiteral(u"файл не открывается для чтения")
                                                    : QStringLiteral(u"это ") + pathKindDescription(path, kind));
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

bool WorkbookReader::sheetHidden(int sheet) const {
    return sheet >= 1 && sheet <= sheetCount() && std::size_t(sheet) <= d_->hidden.size() && d_->hidden[std::size_t(sheet - 1)];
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
    // Both formats tell the merged ranges, each its own way.
    std::vector<std::array<int, 4>> merges;
    const bool ok = d_->kind == Impl::Xlsx ? d_->blockXlsx(sheet, row0, col0, r1, c1, block.cells_, error)
                                           : d_->blockXls(sheet, row0, col0, r1, c1, block.cells_, merges, error);
    // A block that failed half way holds nothing.
    if (!ok) {
        block = SheetBlock();
        return false;
    }
    if (d_->kind == Impl::Xlsx) merges = d_->mergesXlsx(sheet, row0, col0, r1, c1);
    for (const auto& m : merges) block.merges_.push_back({m[0], m[1], m[2], m[3]});
    return true;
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
    cells = block.takeCells();
    return true;
}

QString findWorkbookFile(const QString& path) {
    const QString exact = resolvePathCase(path);
    twinClashes().remove(exact);
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    if (suffix != u"xls" && suffix != u"xlsx") return QFileInfo::exists(exact) ? exact : path;
    const QString twin = resolvePathCase(path.left(path.size() - fi.suffix().size()) +
                                         (suffix == u"xls" ? QStringLiteral("xlsx") : QStringLiteral("xls")));
    const QFileInfo a(exact), b(twin);
    // Workbooks are written as .xlsx: an .xls left from before must not
    // shadow a fresher export of the same name, so of the two the newer wins.
    // The one passed over is named: its rows are never read, and a copy that
    // kept the files' times may have made the other the newer.
    if (a.exists() && b.exists()) {
        // Times within the coarsest file system's tick (a zip or FAT keeps two
        // seconds) tell nothing about which book is the fresher one: neither
        // is read, both are named, and opening the one returned is refused.
        if (std::llabs(a.lastModified().msecsTo(b.lastModified())) < 2000) {
            const auto when = [](const QFileInfo& f) {
                return f.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
            };
            const QString why =
                QStringLiteral(u"рядом две книги одного имени, измененные почти в одно время: %1 (изменена %2) и %3 "
                               u"(изменена %4); какая из них новее, не понять: удалите лишнюю")
                    .arg(QDir::toNativeSeparators(a.filePath()), when(a), QDir::toNativeSeparators(b.filePath()),
                         when(b));
            mainSink().showLogPanel();
            mainSink().addLogLine(QStringLiteral(u"Книга не прочитана: ") + why, LogColor(0xFFFF0000));
            twinClashes().insert(exact, why);
            return exact;
        }
        const bool twinNewer = b.lastModified() > a.lastModified();
        const QFileInfo& read = twinNewer ? b : a;
        const QFileInfo& left = twinNewer ? a : b;
        const auto when = [](const QFileInfo& f) { return f.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); };
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Рядом две книги одного имени: прочитана более новая %1 (изменена %2), "
                                             u"книга %3 (изменена %4) не прочитана")
                                  .arg(QDir::toNativeSeparators(read.filePath()), when(read),
                                       QDir::toNativeSeparators(left.filePath()), when(left)),
                              LogColor(0xFFFF0000));
        return twinNewer ? twin : exact;
    }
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
    std::int64_t v = 0;
    const QByteArray text = cell.text.trimmed().toUtf8();
    if (parseMarkupField(std::string_view(text.constData(), std::size_t(text.size())),
                         FieldRange{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
                         v) != FieldFault::None)
        return false;
    value = v;
    return true;
}

bool sheetCellToWholeInt(const SheetCell& cell, long long& value) {
    if (cell.kind == SheetCell::Number && std::trunc(cell.number) != cell.number) return false;
    return sheetCellToInt(cell, value);
}

QString sheetCellText(const SheetCell& cell) {
    if (cell.kind == SheetCell::Text) return cell.text;
    if (cell.kind == SheetCell::Number) return QString::number(cell.number, 'g', 15);
    return QString();  // Empty, NoResult
}

}  // namespace movra
