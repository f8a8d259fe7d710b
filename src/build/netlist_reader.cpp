/*
 * Reads a netlist text file into the shared netlist() tables: components with their prototype,
 * value and attributes, net names, JG and JT journal records, and the net on each component pin.
 * ReadNetList loads the file once and walks it four times with the Lines cursor. A counting pass
 * sizes the tables, a filling pass names nets and components, a journal pass collects JG/JT
 * records, and a node pass joins pins to nets by instance name. Afterwards it classifies
 * components, checks MB numbering and BASE16, and reads producer attributes. Only a complete read
 * goes on to ResolveJTConsts and FormNetToTrend. Byte texts are decoded as CP1251.
 */
#include "build/netlist_reader.h"

#include "build/component_model.h"
#include "build/netlist_events.h"
#include "core/project_model.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <new>
#include <string_view>
#include <unordered_map>

namespace movra {

namespace {

using Line = std::string_view;

// The marks of the netlist lines, found as exact substrings.
constexpr Line HeaderMark = "netlist \"Netlist_1\"";
constexpr Line CompMark = "compInst";
constexpr Line JournalCompMark = "(compInst \"";
constexpr Line NetMark = "(net \"";
constexpr Line ProtoMark = "originalName";
constexpr Line ValueMark = "compValue";
constexpr Line AttrMark = "attr \"";
constexpr Line PrmOpisMark = "attr \"PrmOpis\" \"";
constexpr Line NodeMark = "(node \"";
constexpr Line CutMark = "\" (";

// ProgressMax is the step count shown for the whole read; the node pass shows its own counter,
// which runs from 1 to NodeProgressMax and then starts again.
constexpr int ProgressMax = 15;
constexpr int NodeProgressMax = 10000;

bool has(Line line, Line mark) { return line.find(mark) != Line::npos; }

// Trim as the run-time library does: every byte up to the blank goes.
Line trimmed(Line s) {
    // Every byte at or below 0x20 counts as blank, so tabs and stray control bytes go too; "\t )
    // \r" becomes ")".
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

// The text between the (2n-1)-th and the 2n-th double quote of the line
// (n = 1: the quoted text); empty when the line has fewer quotes.
Line quoted(Line s, int n = 1) {
    // For a line (node "U1" "3"), n = 1 gives U1 and n = 2 gives 3; a line with an unclosed quote
    // gives empty.
    std::size_t open = Line::npos, from = 0;
    for (int i = 0; i < 2 * n - 1; ++i) {
        open = s.find('"', from);
        if (open == Line::npos) return {};
        from = open + 1;
    }
    const std::size_t close = s.find('"', from);
    if (close == Line::npos) return {};
    return s.substr(from, close - from);
}

// A short text of at most n characters: one CP1251 byte is one character.
Line cut(Line s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

QString text(Line s) { return fromCp1251(QByteArrayView(s.data(), static_cast<qsizetype>(s.size()))); }

// Walks the lines of a buffer: CR LF, LF or a lone CR end a line; a last line
// without an end is kept.
class Lines {
public:
    // Lines holds only a view, so the buffer must outlive it; rewind lets each pass start again
    // from the first byte.
    explicit Lines(Line data) : data_(data) {}
    void rewind() { pos_ = 0; }
    bool next(Line& line) {
        if (pos_ >= data_.size()) return false;
        const char* base = data_.data();
        std::size_t e = pos_;
        while (e < data_.size() && base[e] != '\n' && base[e] != '\r') ++e;
        line = data_.substr(pos_, e - pos_);
        if (e < data_.size()) {
            // A CR followed by LF is taken as one line end, so CR LF files do not produce an empty
            // line between their lines.
            if (base[e] == '\r' && e + 1 < data_.size() && base[e + 1] == '\n') ++e;
            ++e;
        }
        pos_ = e;
        return true;
    }
    // Skips lines up to and including the block's closing ")".
    void skipBlock() {
        // Lines are trimmed before the test, so an indented ")" also ends the block; without a
        // closing line, the rest of the buffer is consumed.
        Line l;
        while (next(l))
            if (trimmed(l) == ")") return;
    }

private:
    Line data_;
    std::size_t pos_ = 0;
};

// The number after the first "JG"/"JT" of a name.
bool numberAfter(const QString& name, QLatin1StringView mark, std::int32_t& n) {
    // Only the first occurrence counts: "XJG12" gives 12, while "JGA" fails.
    const qsizetype at = name.indexOf(mark);
    if (at < 0) return false;
    return TryStrToInt(QStringView(name).mid(at + 2), n);
}

template <typename Net>
void sizeNetTable(std::vector<Net>& table, int count) {
    table.assign(static_cast<std::size_t>(count), Net{});
}

template <typename Net>
void setNetName(std::vector<Net>& table, int l, Line name) {
    // An index past the counted size is ignored. Otherwise the record is reset before it is named,
    // so nothing from an earlier read stays in it.
    if (l < 0 || static_cast<std::size_t>(l) >= table.size()) return;
    table[static_cast<std::size_t>(l)] = Net{};
    table[static_cast<std::size_t>(l)].NameNet = text(cut(name, ShortNameLen));
}

// One component block after its `compInst` line: prototype, value and
// attribute lines up to the closing ")".
void readComponentBlock(Lines& lines, OpisComponent_type* rec, int lengthName) {
    // rec is null for a block beyond the counted components; its lines are still consumed, so the
    // walk ends after the block's ")".
    Line raw;
    while (lines.next(raw)) {
        const Line l = trimmed(raw);
        if (l == ")") return;
        if (!rec) continue;
        // A prototype line clears the attribute list, so only attributes after the last prototype
        // line are kept.
        if (has(l, ProtoMark)) {
            rec->originalName = text(cut(quoted(l), ShortNameLen));
            rec->ListAttr.clear();
        }
        if (has(l, ValueMark)) {
            QString v = text(quoted(l));
            // Null characters are removed before CutStrNoDash shortens the value to lengthName.
            v.remove(QChar(0));
            rec->compValue = CutStrNoDash(v, lengthName);
        }
        if (has(l, AttrMark)) {
            if (has(l, PrmOpisMark)) {
                rec->PrmOpis = text(cut(quoted(l, 2), PrmOpisLen));
            } else {
                // Other attributes are stored from their first quote; a line containing `" (` is
                // cut just after that quote, so attr "A" "1" (x) stores "A" "1".
                Line stored = l.substr(std::min(l.find('"'), l.size()));
                const std::size_t c = stored.find(CutMark);
                if (c != Line::npos) stored = stored.substr(0, c + 1);
                rec->ListAttr.append(text(trimmed(stored)));
            }
        }
    }
}

// Failure inside the read: reported with the step reached.
struct ReadFailure {};

// step is the progress count reached, so the message tells how far the read got before failing.
void reportReadError(const QString& path, int step) {
    dialogs().showMessage(QStringLiteral(u"Ошибка чтения файла ") + path + QStringLiteral(u"-(") +
                          QString::number(step) + QStringLiteral(u")"));
}

}  // namespace

// Defaults are set first, so a netlist without producer attributes still gives values. Each stored
// line of every kind::Attr component is then scanned; a SUBVERSION or VERSION value that does not
// parse as an integer makes the read fail.
bool ReadProducerAttr() {
    NetlistTables& t = netlist();
    t.VendorName = QStringLiteral("MERVA");
    t.ProductCode = QStringLiteral("QZ");
    t.VerNumber = 37000;
    t.VerSubNumber = 0;
    t.VerDigits = 3;
    for (const OpisComponent_type& c : t.TblOpisComponentAll) {
        if (c.KindComp != kind::Attr) continue;
        for (QString s : c.ListAttr) {
            // The stored form of a plain `(attr "NAME" "value")` line keeps the
            // closing bracket; the fixed-width cuts below expect the value's
            // closing quote last, as an exporter's cut line has it.
            if (s.endsWith(QLatin1StringView("\")"))) s.chop(1);
            if (s.contains(QLatin1StringView("PRODECER"))) {
                s = s.mid(12);
                s.chop(1);
                if (!s.isEmpty()) t.VendorName = s;
            }
            if (s.contains(QLatin1StringView("PRODUCT"))) {
                s = s.mid(11);
                s.chop(1);
                if (!s.isEmpty()) t.ProductCode = s;
            }
            if (s.contains(QLatin1StringView("SUBVERSION"))) {
                s = s.mid(14);
                s.chop(1);
                if (!s.isEmpty() && !TryStrToInt(s, t.VerSubNumber)) return false;
            }
            if (s.contains(QLatin1StringView("VERSION"))) {
                s = s.mid(11);
                s.chop(1);
                if (!s.isEmpty()) {
                    const qsizetype point = s.indexOf(QLatin1Char('.'));
                    // Digits after the point become VerDigits, and the point is removed before
                    // parsing: a value of 3.70 gives VerDigits 2 and VerNumber 370, while 37 gives
                    // VerDigits 0.
                    t.VerDigits = point < 0 ? 0 : static_cast<std::int32_t>(s.size() - point - 1);
                    if (point >= 0) s.remove(point, 1);
                    if (!TryStrToInt(s, t.VerNumber)) return false;
                }
            }
        }
    }
    return true;
}

bool ReadNetList(const QString& path) {
    // A missing file is reported by name and the tables are left as they were.
    if (!QFileInfo::exists(path)) {
        dialogs().messageBox(QStringLiteral(u"Файл:") + path + QStringLiteral(u" не найден"), mainCaption(),
                             mb::IconError);
        return false;
    }

    MainSink& sink = mainSink();
    const QString progressText = QStringLiteral(u"Чтение файла ") + path;
    int step = 0;
    // Each call advances the step counter shown next to the file name; a failure message quotes
    // the same counter.
    auto progress = [&] { sink.showProgress(progressText, ++step, ProgressMax); };

    NetlistTables& t = netlist();
    const TProjectNastr& nastr = model().ProjectNastr;

    try {
        // The whole file is held once and walked four times.
        QByteArray bytes;
        {
            QFile f(path);
            // Open and read errors are thrown so they are reported like every other failure; at
            // this point the step is still 0.
            if (!f.open(QIODevice::ReadOnly)) throw ReadFailure{};
            bytes = f.readAll();
            if (f.error() != QFileDevice::NoError) throw ReadFailure{};
        }
        Lines lines(Line(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        progress();  // 1

        // Counting pass: components after the header, nets anywhere.
        int compCount = -1;
        int netCount = 0;
        Line raw;
        // Components are counted only after the header line, while nets count anywhere. A file
        // with no header, no component or no net returns false without a message.
        while (lines.next(raw)) {
            if (compCount < 0) {
                if (has(raw, HeaderMark)) compCount = 0;
            } else if (has(raw, CompMark)) {
                ++compCount;
            }
            if (has(raw, NetMark)) ++netCount;
        }
        if (compCount < 1 || netCount == 0) return false;

        t.TblOpisComponentAll.assign(static_cast<std::size_t>(compCount), OpisComponent_type{});
        progress();  // 2
        // CodAdrShbln selects the 32-bit or the 16-bit net table; only the selected one is sized
        // and filled.
        const bool adr32 = nastr.CodAdrShbln != 0;
        if (adr32) sizeNetTable(t.TblNetVar32, netCount);
        else sizeNetTable(t.TblNetVar16, netCount);
        progress();  // 3

        // Filling pass. Instance names map to the first component of the name
        // (views into the file buffer, which outlives the map).
        std::unordered_map<Line, int> byName;
        byName.reserve(static_cast<std::size_t>(compCount) * 2);
        lines.rewind();
        progress();  // 4
        {
            int k = -1;
            int l = -1;
            // Each net block is skipped whole once it is named, so its node lines never reach the
            // component branch.
            while (lines.next(raw)) {
                const Line line = trimmed(raw);
                if (has(line, NetMark)) {
                    ++l;
                    if (adr32) setNetName(t.TblNetVar32, l, quoted(line));
                    else setNetName(t.TblNetVar16, l, quoted(line));
                    lines.skipBlock();
                } else if (k == -1) {
                    if (has(line, HeaderMark)) k = 0;
                } else if (has(line, CompMark)) {
                    OpisComponent_type* rec = nullptr;
                    if (static_cast<std::size_t>(k) < t.TblOpisComponentAll.size()) {
                        rec = &t.TblOpisComponentAll[static_cast<std::size_t>(k)];
                        const Line name = cut(quoted(line), ShortNameLen);
                        rec->compInst = text(name);
                        // emplace keeps the first component of a repeated instance name, so the
                        // node pass gives that name's pins to the first component only.
                        byName.emplace(name, k);
                    }
                    readComponentBlock(lines, rec, nastr.LengthName);
                    ++k;
                }
            }
            // Records the filling pass did not reach keep an empty name.
            if (k < compCount) byName.emplace(Line(), std::max(k, 0));
        }

        // Journal pass: the JG and JT blocks, in file order.
        lines.rewind();
        progress();  // 5
        t.TblOpisJG.clear();
        t.TblOpisJT.clear();
        while (lines.next(raw)) {
            const Line line = trimmed(raw);
            // Only (compInst " lines are candidates. A name with JG or JT but no positive number
            // after it adds nothing, and a name holding both adds one record to each table.
            if (!has(line, JournalCompMark)) continue;
            const QString name = text(trimmed(quoted(line)));
            std::int32_t n = 0;
            if (name.contains(QLatin1StringView("JG"))) {
                if (!numberAfter(name, QLatin1StringView("JG"), n)) n = 0;
                if (n > 0) {
                    TOpisJG jg;
                    jg.Name = name.left(ShortNameLen);
                    jg.Number = n;
                    t.TblOpisJG.push_back(std::move(jg));
                }
            }
            if (name.contains(QLatin1StringView("JT"))) {
                if (!numberAfter(name, QLatin1StringView("JT"), n)) n = 0;
                if (n > 0) {
                    TOpisJT jt;
                    jt.Name = name.left(ShortNameLen);
                    jt.Number = n;
                    t.TblOpisJT.push_back(std::move(jt));
                }
            }
        }

        // Node pass: the net of every pin.
        lines.rewind();
        progress();  // 6
        {
            ProgressThrottle nodeProgress(sink);
            const QString nodeText = QStringLiteral(u"Разбор node ") + path;
            int nodeCounter = 0;
            while (lines.next(raw)) {
                const Line netLine = trimmed(raw);
                if (!has(netLine, NetMark)) continue;
                const QString net = text(cut(trimmed(quoted(netLine)), ShortNameLen));
                while (lines.next(raw)) {
                    const Line line = trimmed(raw);
                    if (line == ")") break;
                    if (!has(line, NodeMark)) continue;
                    // The counter wraps, so node 10001 is shown as 1 of 10000.
                    nodeCounter = nodeCounter % NodeProgressMax + 1;
                    nodeProgress.report(nodeText, nodeCounter, NodeProgressMax);
                    std::int32_t pin = 0;
                    if (!TryStrToInt(text(quoted(line, 2)), pin) || pin < 1 || pin > MaxPinNumber) {
                        // A bad pin ends this net: its remaining nodes stay unassigned.
                        lines.skipBlock();
                        break;
                    }
                    const auto it = byName.find(quoted(line, 1));
                    // A node naming an instance that is not among the components is skipped.
                    if (it == byName.end()) continue;
                    OpisComponent_type& comp = t.TblOpisComponentAll[static_cast<std::size_t>(it->second)];
                    comp.setPinNet(pin, net);
                    std::int32_t n = 0;
                    // Journal pin arrays take pins below 32 for JG and below 97 for JT; higher
                    // pins still go to the component itself.
                    if (numberAfter(comp.compInst, QLatin1StringView("JG"), n)) {
                        const int j = IndexOpisJG(n);
                        if (j >= 0 && pin < 32) t.TblOpisJG[static_cast<std::size_t>(j)].PinNet[pin] = net;
                    }
                    if (numberAfter(comp.compInst, QLatin1StringView("JT"), n)) {
                        const int j = IndexOpisJT(n);
                        if (j >= 0 && pin < 97) t.TblOpisJT[static_cast<std::size_t>(j)].PinNet[pin] = net;
                    }
                }
            }
        }
        // The buffer is released only after the node pass; until then both the line views and the
        // byName keys point into it.
        bytes.clear();
        progress();  // 7

        // Kinds are set only after every pin has been read, and before ReadProducerAttr, which
        // looks for kind::Attr components.
        for (OpisComponent_type& c : t.TblOpisComponentAll) c.KindComp = KindOfInstance(c.compInst);
        progress();  // 8

        // MB1..MBn must form an unbroken run.
        std::array<bool, 256> numbered{};
        for (const OpisComponent_type& c : t.TblOpisComponentAll) {
            if (!c.compInst.startsWith(QLatin1StringView("MB"))) continue;
            std::int32_t n = 0;
            if (TryStrToInt(QStringView(c.compInst).mid(2), n) && n >= 0 && n <= 255) numbered[static_cast<std::size_t>(n)] = true;
        }
        int last = 0;
        for (int n = 1; n <= 255 && numbered[static_cast<std::size_t>(n)]; ++n) {
            numbered[static_cast<std::size_t>(n)] = false;
            last = n;
        }
        t.CountFuncMB = static_cast<std::uint16_t>(last);
        for (bool left : numbered) {
            if (!left) continue;
            dialogs().messageBox(QStringLiteral(u"Порядок функций с префиксом MB нарушен!"), mainCaption(),
                                 mb::IconError);
            return false;
        }

        progress();  // 9
        int base16 = 0;
        for (const OpisComponent_type& c : t.TblOpisComponentAll)
            if (c.originalName == QLatin1StringView("BASE16")) ++base16;
        // One BASE16 prototype or none is accepted; more stops the read with the count shown.
        if (base16 > 1) {
            dialogs().messageBox(QStringLiteral(u"Количество функций с прототипом BASE16 более 1 (") +
                                     QString::number(base16) + QStringLiteral(u")!"),
                                 mainCaption(), mb::IconError);
            return false;
        }

        progress();  // 10
        // A producer attribute that fails to parse is reported like a file error, with step 10.
        if (!ReadProducerAttr()) throw ReadFailure{};
        progress();  // 11
    } catch (const ReadFailure&) {
        reportReadError(path, step);
        return false;
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere in the passes is reported the same way as a read failure.
        reportReadError(path, step);
        return false;
    }

    // Only a read that passed every check reaches these, and they work on the filled tables.
    ResolveJTConsts();
    FormNetToTrend();
    return true;
}

}  // namespace movra
