/*
 * Formats, parses and plans access to the project's watched net variables and block state words in
 * a WatchMemory, which is either the plug-in's work memory or the copy of the drive's memory. Each
 * read and write first checks that its bytes lie inside that memory, and refused text leaves the
 * memory unchanged. watchReadPlan turns a watch list into 0x66 read chunks and gives a reason for
 * each variable they cannot reach. The rest keeps the watch list of <project>.wt: loadWatchList
 * fills ListWatch and remembers unknown names and their positions, and saveWatchList and
 * writeWatchListTo write the merged lines back. resetWatchLists is registered with the project
 * session.
 */
#include "online/watch_model.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/net_compiler.h"
#include "core/main_state.h"
#include "core/project_model.h"
#include "core/recovery_file.h"
#include "gen/mem_image.h"
#include "link/link_state.h"
#include "platform/delphi_numerics.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {

namespace {

// The sum is taken in 64 bits so an offset near 2^32 cannot wrap. For example, with wordBytes 100,
// offset 98 and width 4 the sum is 102, so the check fails. An invalid memory never fits.
bool fits(const WatchMemory& m, std::uint32_t offset, std::size_t width) {
    return m.valid() && std::uint64_t(offset) + width <= m.wordBytes;
}

// memcpy has no alignment requirement and reads in host byte order. Callers must check fits first,
// because load does no bounds check.
template <class V>
V load(const WatchMemory& m, std::uint32_t offset) {
    V v;
    std::memcpy(&v, m.vars + offset, sizeof v);
    return v;
}

// m is const, but its vars pointer is not, so this writes into the shared memory itself.
template <class V>
void store(const WatchMemory& m, std::uint32_t offset, V v) {
    std::memcpy(m.vars + offset, &v, sizeof v);
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The control keys every editor lets through: Backspace, Enter, Ctrl+C, Ctrl+V.
bool isControlKey(QChar c) {
    const char16_t u = c.unicode();
    return u == 8 || u == 13 || u == 3 || u == 22;
}

// A hexadecimal text of digits only (no sign, no prefix), at most 8 digits.
bool parseHex(const QString& text, std::uint32_t& out) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 8) return false;
    for (QChar c : t)
        if (!isHexDigit(c)) return false;
    bool ok = false;
    out = t.toUInt(&ok, 16);
    return ok;
}

// A decimal integer within [lo, hi] (blanks and a sign allowed, no "$").
bool parseDecimal(const QString& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (text.contains(QLatin1Char('$')) || !TryStrToInt64(text.trimmed(), out)) return false;
    return out >= lo && out <= hi;
}

// Gives 7 significant digits, enough for a float. With a "," separator, 1.5f becomes "1,5".
QString floatText(float f) {
    QString s = QString::number(double(f), 'g', 7);
    s.replace(QLatin1Char('.'), workstation().decimalSeparator);
    return s;
}

// The inverse of floatText. The limit is the largest finite float, so the narrowing to float
// cannot overflow: "1e39", NaN and infinities are refused.
bool parseFloat(const QString& text, float& out) {
    QString t = text.trimmed();
    t.replace(workstation().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) return false;
    out = float(d);
    return true;
}

}  // namespace

QString watchTypeText(int type) {
    switch (type) {
    case watchtype::Float: return QStringLiteral("FLOAT");
    case watchtype::S32: return QStringLiteral("S32");
    case watchtype::S16: return QStringLiteral("S16");
    case watchtype::Bit: return QStringLiteral("BIT");
    default: return QString();
    }
}

// A word address adds the variable-area start in 64 bits. A bit number is shown as it stands,
// without that start.
QString watchAddressText(const WatchVar& v, std::uint32_t varAreaStart, bool hex) {
    if (v.type == watchtype::Bit)
        return hex ? QStringLiteral("Nbit=") + dollarHex(v.address, 4) : QStringLiteral("Nbit=") + QString::number(v.address);
    return dollarHex(std::uint64_t(v.address) + varAreaStart, 4);
}

// A bit lies in word bit/w below vars, and that word begins (bit/w)*(w/8) bytes below vars. In the
// 16-bit layout, bit 37 is in word 2, which begins 4 bytes below vars, so bitBytes must be at
// least 4. Bits 0..w-1 are always refused.
bool watchBitInRange(const WatchMemory& m, std::uint32_t bit) {
    const std::uint32_t w = m.adr32 ? 32 : 16;
    const std::uint64_t below = std::uint64_t(bit / w) * (w / 8);
    // Word 0 of the bit area would lie at the variables' start itself.
    return m.valid() && bit / w >= 1 && below <= m.bitBytes;
}

// Inside its word, bit b is bit b%8 of byte b/8, so bytes are taken low first. For bit 37 in the
// 16-bit layout, the word begins at vars-4, b is 5, and the result is byte 0, bit 5.
bool GetBitInWordArray(const WatchMemory& m, std::uint32_t bit) {
    if (!watchBitInRange(m, bit)) return false;
    const std::uint32_t w = m.adr32 ? 32 : 16;
    const std::uint8_t* word = m.vars - std::size_t(bit / w) * (w / 8);
    const std::uint32_t b = bit % w;
    return (word[b / 8] >> (b % 8)) & 1;
}

// Uses the same addressing as GetBitInWordArray and changes only the one byte that holds the bit.
// A bit out of range is silently left alone.
void SetBitInWordArray(const WatchMemory& m, std::uint32_t bit, bool value) {
    if (!watchBitInRange(m, bit)) return;
    const std::uint32_t w = m.adr32 ? 32 : 16;
    std::uint8_t* word = m.vars - std::size_t(bit / w) * (w / 8);
    const std::uint32_t b = bit % w;
    if (value) word[b / 8] = std::uint8_t(word[b / 8] | (1u << (b % 8)));
    else word[b / 8] = std::uint8_t(word[b / 8] & ~(1u << (b % 8)));
}

// Hex shows the two's-complement pattern, so an S16 holding -1 shows "$FFFF". A BIT value ignores
// hex and shows 0 or 1.
QString watchValueText(const WatchVar& v, const WatchMemory& m, bool hex) {
    switch (v.type) {
    case watchtype::Float:
        return fits(m, v.address, 4) ? floatText(load<float>(m, v.address)) : QString();
    case watchtype::S32: {
        if (!fits(m, v.address, 4)) return QString();
        const std::int32_t x = load<std::int32_t>(m, v.address);
        return hex ? dollarHex(std::uint32_t(x), 8) : QString::number(x);
    }
    case watchtype::S16: {
        if (!fits(m, v.address, 2)) return QString();
        const std::int16_t x = load<std::int16_t>(m, v.address);
        return hex ? dollarHex(std::uint16_t(x), 4) : QString::number(x);
    }
    case watchtype::Bit:
        return watchBitInRange(m, v.address) ? QString::number(GetBitInWordArray(m, v.address) ? 1 : 0) : QString();
    default: return QString();
    }
}

// Walks the list in order. Indices outside vars are skipped, and a variable already in reached is
// not added again. Each refused variable adds one "NAME — why" line and no range.
WatchReadPlan watchReadPlan(const std::vector<WatchVar>& vars, const std::vector<int>& list, std::size_t varsBytes,
                            std::uint32_t varAreaStart) {
    WatchReadPlan plan;
    std::vector<MemoryRange> ranges;
    for (const int k : list) {
        if (k < 0 || std::size_t(k) >= vars.size()) continue;
        const WatchVar& v = vars[std::size_t(k)];
        if (std::find(plan.reached.begin(), plan.reached.end(), k) != plan.reached.end()) continue;
        QString why;
        // Only S16 is 2 bytes wide; FLOAT and S32 are 4. BIT is refused below.
        const MemoryRange r{v.address, v.type == watchtype::S16 ? 2u : 4u};
        if (v.type == watchtype::Bit) {
            // The drive gives its variable area by 0x66; the bit area lies below it.
            why = QStringLiteral(u"битовая переменная: привод по связи отдаёт только область переменных");
        } else if (std::uint64_t(r.byteOffset) + r.bytes > varsBytes) {
            // The project-memory check comes before the reachability check, so an address past
            // both is reported as outside the project's memory.
            why = QStringLiteral(u"адрес %1 за пределами памяти проекта").arg(watchAddressText(v, varAreaStart, true));
        } else if (!memoryRangeReachable(r)) {
            // kMemoryReachWords counts 2-byte words, so the message shows twice that number in
            // bytes.
            why = QStringLiteral(u"адрес %1 за пределами памяти, которую привод отдаёт по связи (%2 байт от начала "
                                 u"области переменных)")
                      .arg(watchAddressText(v, varAreaStart, true))
                      .arg(2 * kMemoryReachWords);
        }
        if (!why.isEmpty()) {
            plan.refused << v.name + QStringLiteral(u" — ") + why;
            continue;
        }
        plan.reached.push_back(k);
        ranges.push_back(r);
    }
    // The ranges of all reached variables are merged into the requests that cover them.
    plan.chunks = memoryChunksCovering(std::move(ranges));
    return plan;
}

// An S32 with 24 fractional bits is divided by 2^24 and rounded to 3 decimals. For example,
// 25165824 gives 1.5, shown as "1.5" or "1,5" depending on the separator.
QString watchIqText(const WatchVar& v, const WatchMemory& m, bool hex) {
    if (hex || v.type != watchtype::S32 || !fits(m, v.address, 4)) return QString();
    const double x = double(load<std::int32_t>(m, v.address)) / 16777216.0;
    const double r = double(Round(x * 1000.0)) / 1000.0;
    QString s = QString::number(r, 'g', 15);
    s.replace(QLatin1Char('.'), workstation().decimalSeparator);
    return s;
}

// The hex start text uses IntToHex without "$", so parseHex accepts it unchanged when written
// back. Every other case starts from the decimal column text.
QString watchEditText(const WatchVar& v, const WatchMemory& m, bool hex) {
    if (v.type == watchtype::S16 && hex && fits(m, v.address, 2)) return IntToHex(load<std::uint16_t>(m, v.address), 4);
    if (v.type == watchtype::S32 && hex && fits(m, v.address, 4)) return IntToHex(load<std::uint32_t>(m, v.address), 8);
    return watchValueText(v, m, false);
}

// FLOAT returns 0, so its editor has no length limit.
int watchEditMaxLength(int type, bool hex) {
    switch (type) {
    case watchtype::S32: return hex ? 8 : 10;
    case watchtype::S16: return hex ? 4 : 5;
    case watchtype::Bit: return 1;
    default: return 0;
    }
}

// Only ASCII digits pass the digit test. A hexadecimal integer editor also takes hex letters but
// no "-". The decimal separator is accepted only for FLOAT.
bool watchEditCharAllowed(int type, bool hex, QChar c) {
    if (isControlKey(c)) return true;
    if (type == watchtype::Bit) return c == QLatin1Char('0') || c == QLatin1Char('1');
    if (c.isDigit() && c.unicode() < 128) return true;
    const bool hexInt = hex && (type == watchtype::S32 || type == watchtype::S16);
    if (hexInt) return isHexDigit(c);
    if (c == QLatin1Char('-')) return true;
    return type == watchtype::Float && c == workstation().decimalSeparator;
}

// A text that fails its check returns false before anything is stored, so the memory is never
// half-written.
bool watchWriteValue(const WatchVar& v, const WatchMemory& m, bool hex, const QString& text) {
    switch (v.type) {
    case watchtype::Float: {
        float f = 0;
        if (!fits(m, v.address, 4) || !parseFloat(text, f)) return false;
        store(m, v.address, f);
        return true;
    }
    case watchtype::S32: {
        if (!fits(m, v.address, 4)) return false;
        if (hex) {
            std::uint32_t u = 0;
            // Hex cannot make a negative S32: "80000000" is refused.
            if (!parseHex(text, u) || u > 0x7FFFFFFFu) return false;
            store(m, v.address, std::int32_t(u));
            return true;
        }
        std::int64_t x = 0;
        if (!parseDecimal(text, INT32_MIN, INT32_MAX, x)) return false;
        store(m, v.address, std::int32_t(x));
        return true;
    }
    case watchtype::S16: {
        if (!fits(m, v.address, 2)) return false;
        if (hex) {
            std::uint32_t u = 0;
            if (!parseHex(text, u) || u > 0xFFFFu) return false;
            // Hex S16 takes the full 16-bit pattern, so "FFFF" stores -1.
            store(m, v.address, std::uint16_t(u));
            return true;
        }
        std::int64_t x = 0;
        if (!parseDecimal(text, -32768, 32767, x)) return false;
        store(m, v.address, std::int16_t(x));
        return true;
    }
    case watchtype::Bit: {
        std::int64_t x = 0;
        // Any integer text is accepted. Nonzero sets the bit and zero clears it, so "5" sets it.
        if (!watchBitInRange(m, v.address) || !TryStrToInt64(text.trimmed(), x)) return false;
        SetBitInWordArray(m, v.address, x != 0);
        return true;
    }
    default: return false;
    }
}

namespace {
// The byte offset of state word k, when it lies inside the memory.
bool stateWordAt(const WatchMemory& m, std::uint32_t stateOffset, int k, std::uint32_t& at) {
    // max(k, 0) keeps the sum non-negative, and the k < 0 test on the next line still refuses it.
    // For example, offset 10 and k 3 give 16, which needs wordBytes of at least 18.
    const std::uint64_t a = std::uint64_t(stateOffset) + 2u * std::uint64_t(std::max(k, 0));
    if (k < 0 || !m.valid() || a + 2 > m.wordBytes) return false;
    at = std::uint32_t(a);
    return true;
}
}  // namespace

// Decimal is signed, so 0xFFFF shows as "-1".
QString watchStateWordText(const WatchMemory& m, std::uint32_t stateOffset, int k, bool hex) {
    std::uint32_t at = 0;
    if (!stateWordAt(m, stateOffset, k, at)) return QString();
    const std::uint16_t w = load<std::uint16_t>(m, at);
    return hex ? dollarHex(w, 4) : QString::number(std::int16_t(w));
}

// Unlike the column text, decimal here is unsigned, so 0xFFFF starts the editor as "65535".
QString watchStateEditText(const WatchMemory& m, std::uint32_t stateOffset, int k, bool hex) {
    std::uint32_t at = 0;
    if (!stateWordAt(m, stateOffset, k, at)) return QString();
    const std::uint16_t w = load<std::uint16_t>(m, at);
    return hex ? IntToHex(w, 4) : QString::number(w);
}

// No "-" passes in either mode.
bool watchStateCharAllowed(bool hex, QChar c) {
    if (isControlKey(c)) return true;
    if (c.isDigit() && c.unicode() < 128) return true;
    return hex && isHexDigit(c);
}

QString watchValueRangeText(int type, bool hex) {
    switch (type) {
    case watchtype::Float: return QStringLiteral(u"нужно число FLOAT (до ±3.4E38)");
    case watchtype::S32:
        return hex ? QStringLiteral(u"нужно шестнадцатеричное число S32 от 0 до 7FFFFFFF")
                   : QStringLiteral(u"нужно число S32 от -2147483648 до 2147483647");
    case watchtype::S16:
        return hex ? QStringLiteral(u"нужно шестнадцатеричное число S16 от 0 до FFFF")
                   : QStringLiteral(u"нужно число S16 от -32768 до 32767");
    case watchtype::Bit: return QStringLiteral(u"нужно 0 или 1");
    default: return QStringLiteral(u"значение этого типа не записывается");
    }
}

// Uses the same text rules as an S16 variable, writing the word at stateOffset + 2k.
bool watchStateWrite(const WatchMemory& m, std::uint32_t stateOffset, int k, bool hex, const QString& text) {
    std::uint32_t at = 0;
    if (!stateWordAt(m, stateOffset, k, at)) return false;
    if (hex) {
        std::uint32_t u = 0;
        if (!parseHex(text, u) || u > 0xFFFFu) return false;
        store(m, at, std::uint16_t(u));
        return true;
    }
    std::int64_t x = 0;
    if (!parseDecimal(text, -32768, 32767, x)) return false;
    store(m, at, std::int16_t(x));
    return true;
}

// The intensive period applies only for link types 1 and 2 while IntensiveMode is on.
int watchReadPeriod(int spinValue) {
    const int link = linkState().TipProtocolConect;
    if ((link == 1 || link == 2) && mainState().IntensiveMode) return mainState().IntensivePeriod;
    return spinValue;
}

// ---------------------------------------------------------------------------

std::vector<WatchVar> projectNetVars() {
    std::vector<WatchVar> out;
    const NetlistTables& t = netlist();
    if (model().ProjectNastr.CodAdrShbln) {
        out.reserve(t.TblNetVar32.size());
        for (const auto& n : t.TblNetVar32) out.push_back({n.NameNet, n.TypeNet, n.AdrNet});
    } else {
        out.reserve(t.TblNetVar16.size());
        for (const auto& n : t.TblNetVar16) out.push_back({n.NameNet, n.TypeNet, n.AdrNet});
    }
    return out;
}

std::vector<int> projectListNetVar() { return netCompiler().ListNetAll; }

// Searches linearly and compares case-sensitively. With duplicate names, the first one wins.
int findNetVar(const std::vector<WatchVar>& vars, const QString& name) {
    for (std::size_t i = 0; i < vars.size(); ++i)
        if (vars[i].name == name) return int(i);
    return -1;
}

// The bit area is taken off the work memory's size. When it is not smaller than the memory, no
// word is readable because wordBytes is 0.
WatchMemory workMemVars() {
    BuildState& b = buildState();
    WatchMemory m;
    m.vars = b.WorkMemWords();
    m.wordBytes = b.workMemSize > b.bitAreaSize ? b.workMemSize - b.bitAreaSize : 0;
    m.bitBytes = b.bitAreaSize;
    m.adr32 = model().ProjectNastr.CodAdrShbln != 0;
    return m;
}

// Has the same sizes and layout as the work memory, but its pointer is the drive's copy, so reads
// and writes go there.
WatchMemory driveMemVars() {
    WatchMemory m = workMemVars();
    m.vars = buildState().WorkMemCopyWords();
    return m;
}

// Returns 0 while no microprogram image is loaded; otherwise it is the image header's SizeBit
// field.
std::uint32_t imageVarAreaStart() {
    if (MicroProgStream().isEmpty()) return 0;
    return memHeaderField(MicroProgAdr32(), MemField::SizeBit);
}

std::uint32_t imageRamSize() {
    if (MicroProgStream().isEmpty()) return 0;
    return memHeaderField(MicroProgAdr32(), MemField::SizeAllPrm);
}

// The list's storage is netCompiler().WatchVarList, not a member, so every WatchLists sees the
// same vector.
std::vector<int>& WatchLists::ListWatch() { return netCompiler().WatchVarList; }

// A function-local static gives one instance, created on first use.
WatchLists& watchLists() {
    static WatchLists w;
    return w;
}

// With listKnown false again, a later save keeps the file untouched until a load or an edit sets
// it.
void resetWatchLists() {
    WatchLists& w = watchLists();
    w.ListWatch().clear();
    w.ListWatchState.clear();
    w.watchStateExists = false;
    w.unloadedNames.clear();
    w.unloadedAfter.clear();
    w.refusedReason.clear();
    w.listKnown = false;
}

// Replaces only the last suffix: "a.b.prj" gives "a.b.wt" in the same folder.
QString watchListPath(const QString& projectPath) {
    const QFileInfo fi(projectPath);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".wt");
}

void loadWatchList(const QString& projectPath) {
    WatchLists& w = watchLists();
    std::vector<int>& list = w.ListWatch();
    const QString path = watchListPath(projectPath);
    // A list that is already filled is the user's list. It is not merged with the file, only
    // marked as known.
    if (!list.empty()) {
        w.listKnown = true;
        return;
    }
    if (!QFileInfo::exists(path)) {
        // A list another program writes there later is not replaced unasked.
        noteFileStamp(path, FileStamp::absent());
        w.listKnown = true;
        return;
    }
    // Leftovers from an earlier load are dropped before this file is read.
    w.unloadedNames.clear();
    w.unloadedAfter.clear();
    w.refusedReason.clear();
    QByteArray bytes;
    QString why;
    if (!readFileBytes(path, bytes, &why)) {
        // Not read: no save may replace what could not be read.
        w.refusedReason = why;
    } else if (const QString enc = foreignTextEncoding(bytes); !enc.isEmpty()) {
        // Names read in the wrong encoding match no variable: none is taken
        // and the file is kept as it is.
        w.refusedReason = foreignEncodingMessage(path, enc);
    }
    if (!w.refusedReason.isEmpty()) {
        mainSink().addLogLine(QStringLiteral(u"Список наблюдения не загружен: ") + w.refusedReason, 0xFFFF0000);
        return;
    }
    w.listKnown = true;
    // Its save asks before replacing another program's change.
    noteFileLoaded(path, bytes);
    const std::vector<WatchVar> vars = projectNetVars();
    QStringList unknown;
    int lineNo = 0;
    // Each line is matched as it stands, untrimmed. Blank lines are skipped but still counted, so
    // the logged line numbers match the file.
    for (const QString& line : splitTextLines(bytes)) {
        ++lineNo;
        if (line.trimmed().isEmpty()) continue;
        const int k = findNetVar(vars, line);
        if (k >= 0) {
            list.push_back(k);
            continue;
        }
        // A name the build does not know (renamed, or the netlist not yet
        // built) is kept for the next save, not dropped.
        w.unloadedNames << line;
        // Records how many names were loaded before this unknown one. The save uses that number to
        // put it back in place.
        w.unloadedAfter.push_back(list.size());
        unknown << QStringLiteral(u"строка %1 \"%2\"").arg(lineNo).arg(line);
    }
    if (!unknown.isEmpty())
        mainSink().addLogLine(QStringLiteral(u"Файл %1: нет таких переменных (оставлены в файле): ")
                                      .arg(QDir::toNativeSeparators(path)) +
                                  unknown.join(QStringLiteral(", ")),
                              0xFFFF0000);
}

namespace {
// The names of ListWatch with the names not loaded where they stood among them.
QStringList watchListLines() {
    // keptUpTo(n) writes each pending unknown name that was recorded after no more than n loaded
    // names. The final call with n equal to the list size writes all that remain. For example, a
    // file A, X, B with X unknown gives list [A, B] and after [1]: A is written, then X at n=1,
    // then B.
    WatchLists& w = watchLists();
    const std::vector<int>& list = w.ListWatch();
    const std::vector<WatchVar> vars = projectNetVars();
    QStringList lines;
    // The names not loaded stand where they stood among the loaded ones.
    qsizetype u = 0;
    const auto keptUpTo = [&](std::size_t n) {
        for (; u < w.unloadedNames.size(); ++u) {
            const std::size_t after = std::size_t(u) < w.unloadedAfter.size() ? w.unloadedAfter[std::size_t(u)] : list.size();
            if (after > n && n < list.size()) break;
            lines << w.unloadedNames.at(u);
        }
    };
    for (std::size_t n = 0; n < list.size(); ++n) {
        keptUpTo(n);
        const int k = list[n];
        // An index that no longer names a variable is skipped.
        if (k >= 0 && std::size_t(k) < vars.size()) lines << vars[std::size_t(k)].name;
    }
    keptUpTo(list.size());
    return lines;
}
}  // namespace

namespace {
// What the list holds for its file, one rule for the save and for the stop's
// recovery: nothing when the list says nothing of the file (never read, and
// nothing added); else its lines, an emptied list's none at all (the user's
// deletion, kept like any other edit).
std::optional<QStringList> watchListContents() {
    // An empty list that was never read or edited says nothing about the file, so it yields
    // nullopt instead of an empty list.
    WatchLists& w = watchLists();
    if (w.ListWatch().empty() && !w.listKnown) return std::nullopt;
    return watchListLines();
}
}  // namespace

// Unlike saveWatchList, this ignores refusedReason and writes whatever the list holds. Both
// failure paths report through recoveryWriteRefused.
bool writeWatchListTo(const QString& path) {
    const std::optional<QStringList> lines = watchListContents();
    if (!lines) {
        recoveryWriteRefused(QStringLiteral(u"список наблюдения не был прочитан и пуст: хранить нечего"));
        return false;
    }
    QString why;
    if (writeTextLines(path, *lines, &why)) return true;
    recoveryWriteRefused(why);
    return false;
}

bool saveWatchList(const QString& projectPath, QString* error) {
    WatchLists& w = watchLists();
    // A list never read (no project opened, a file not read) says nothing
    // about the file: it is kept. A list read and emptied is the user's
    // deletion, saved like any other (the names not loaded stay).
    const std::optional<QStringList> contents = watchListContents();
    // The steps run in order: a list with no contents keeps the file, a file refused at load is
    // not overwritten, an empty list makes no new file, and an unchanged list writes nothing.
    if (!contents) return true;
    if (!w.refusedReason.isEmpty()) {
        mainSink().addLogLine(QStringLiteral(u"Список наблюдения не записан: файл %1 не был прочитан и оставлен "
                                             u"как есть.")
                                  .arg(QDir::toNativeSeparators(watchListPath(projectPath))),
                              0xFFFF0000);
        if (error) *error = QStringLiteral(u"файл не был прочитан и оставлен как есть");
        return false;
    }
    const QStringList& lines = *contents;
    // Written only when it changes what the file holds: opening and closing
    // the window leaves the project's files as they were (none is made).
    const QString path = watchListPath(projectPath);
    // With no file, an empty list makes none.
    if (lines.isEmpty() && !QFileInfo::exists(path)) return true;
    QStringList onDisk;
    // When the file exists but cannot be read, no comparison is made and the write goes ahead.
    if (QFileInfo::exists(path) && readTextLines(path, onDisk)) {
        // The load skips blank lines (the user's grouping): a list that
        // differs from the file only by them is the file's own.
        onDisk.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
        // Only the disk side loses blank lines, and names are compared exactly.
        if (onDisk == lines) return true;
    }
    QString why;
    if (writeTextLines(path, lines, &why)) return true;
    mainSink().addLogLine(QStringLiteral(u"Список наблюдения не записан: ") + why, 0xFFFF0000);
    if (error) *error = why;
    return false;
}

namespace {
// Registers resetWatchLists with the session. The lambda reports whether the lists hold nothing,
// and its test leaves out listKnown and unloadedAfter.
const ProjectStateRegistrar kWatchListsUnit{"online.watchLists", session_order::WatchLists, resetWatchLists, [] {
    WatchLists& w = watchLists();
    return w.ListWatch().empty() && w.ListWatchState.empty() && !w.watchStateExists && w.unloadedNames.isEmpty() &&
           w.refusedReason.isEmpty();
}};
}  // namespace

}  // namespace movra
