/*
 * Builds the firmware memory image in one shared byte stream, in two stages. BeginMemImage resets
 * the stream and fills the header with 0xFF bytes. It then writes the library signature and the
 * constant pools, and reserves the formula pointer slots. FinishMemImage then has ImageBuilder
 * append the parameter descriptors, the group tables, the formula code (patching those slots), the
 * function table, the setpoint defaults and the identification block. After that it pads the
 * image, sets version, size and CRC, and writes the .mem file. Header fields are placed through
 * the kFields table, and the stream stays readable through the accessors below until
 * ReleaseMicroProgStream. BeginMemImage must run first: FinishMemImage throws without a header,
 * and writeFormulas needs the reserved slot table.
 */
#include "gen/mem_image.h"
#include "gen/build_output.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "compiler/component_model.h"
#include "compiler/net_compiler.h"
#include "compiler/param_builder.h"
#include "compiler/plugin_loader.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "gen/gen_run.h"
#include "gen/work_memory.h"
#include "platform/modbus_crc.h"
#include "platform/cp1251.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// What the image unit keeps between the stages of a run and after it.
struct MemImageState {
    QByteArray stream;          // MicroProgStream
    bool adr32 = false;         // header width of the image in stream
    // Copied from run.target() by BeginMemImage and returned by MicroProgTarget.
    int target = 1;
    // A byte position, not target units, as ImageOut::put expects. BeginMemImage sets it and
    // leaves -1 when the project has no formulas.
    qsizetype formulaTable = -1;  // position of the formula pointer table
    // Filled by hasSecond on every occurrence, even those the log shows only once. Cleared by each
    // BeginMemImage and by ReleaseMicroProgStream.
    std::vector<QString> warnings;
    // Where each block's entry lies in the image, by instance name: the image
    // keeps them, since a later assembly rebuilds the component table.
    QHash<QString, std::uint32_t> funcEntries;
};

// The function-local static is created on first use. Every free function below shares it, so only
// one image exists at a time.
MemImageState& state() {
    static MemImageState s;
    return s;
}

// off16 and width16 give the byte offset and width in the 16-bit header, and off32 the byte offset
// in the 32-bit header, where every field is 4 bytes wide. An off16 of -1 means the 16-bit header
// has no such field: setMemHeaderField ignores writes to it and memHeaderField reads 0.
struct FieldPlace {
    int off16, width16, off32;
};
// In the order of MemField.
constexpr std::array<FieldPlace, std::size_t(MemField::LengthIdent) + 1> kFields{{
    {0, 4, 0},    // CrcImage
    {4, 2, 4},    // Sign
    {6, 2, 8},    // SizeImage
    {8, 2, 12},   // SizeAllPrm
    {10, 2, 16},  // SizeAllNV
    {12, 2, 20},  // PntFloat
    {14, 2, 24},  // PntS32
    {16, 2, 28},  // PntS16
    {18, 2, 32},  // SizeBit
    {20, 2, 36},  // AdrRamMB1
    {22, 2, 40},  // CountFuncMB
    {24, 2, 44},  // PntConstFloat
    {26, 2, 48},  // QuantityConstFloat
    {28, 2, 52},  // PntConstS32
    {30, 2, 56},  // QuantityConstS32
    {32, 2, 60},  // PntConstS16
    {34, 2, 64},  // QuantityConstS16
    {36, 2, 68},  // PntState
    {38, 4, 72},  // VerNumber
    {-1, 0, 76},  // VerNumberHigh
    {68, 2, 132}, // PntGroup
    {70, 2, 136}, // QuantityGroup
    {72, 2, 140}, // PntUst
    {74, 2, 144}, // QuantityUst
    {76, 2, 148}, // PntTek
    {78, 2, 152}, // QuantityTek
    {80, 2, 156}, // PntFunc
    {82, 2, 160}, // QuantityFunc
    {84, 2, 164}, // PntDefault
    {86, 2, 168}, // CrcNV
    {88, 2, 172}, // PntIdent
    {90, 2, 176}, // LengthIdent
}};

// The colour of the warning lines that hasSecond adds to the log.
constexpr LogColor kWarnColor = 0xFFFF0000;

// The error text for a value over 16 bits; `what` names the field or parameter and is empty when a
// caller passes {}.
QString tooWide(std::uint64_t v, const QString& what) {
    return QStringLiteral(u"%1: значение %2 не помещается в 16 бит").arg(what).arg(v);
}

// Appends to the image of a run, in the run's word width and target units.
class ImageOut {
public:
    // The array is held by reference, so every write lands directly in the stream it was given,
    // normally state().stream.
    ImageOut(QByteArray& b, const GenRun& run) : b_(b), run_(run), adr32_(run.adr32()) {}

    qsizetype pos() const { return b_.size(); }
    // The position of the next byte, converted by run.units into the target's address units.
    std::uint64_t offset() const { return std::uint64_t(run_.units(b_.size())); }
    // An offset for a field of the run's width (16 bits in the 16-bit layouts).
    std::uint64_t offsetFor(const QString& what) const {
        const std::uint64_t v = offset();
        // Only the 16-bit layouts limit offsets; 32-bit offsets pass unchecked.
        if (!adr32_ && v > 0xFFFF) throw GenError(tooWide(v, what));
        return v;
    }

    // The writes go straight into the grown array: a large image has an item
    // per pin of every block.
    void u8(std::uint8_t v) { *room(1) = char(v); }
    // Little-endian: 0x1234 is written as bytes 34 12. Values over 0xFFFF throw before anything is
    // appended.
    void u16(std::uint64_t v, const QString& what) {
        if (v > 0xFFFF) throw GenError(tooWide(v, what));
        char* d = room(2);
        d[0] = char(v & 0xFF);
        d[1] = char((v >> 8) & 0xFF);
    }
    // Little-endian like u16, with no range check, since the argument is already 32 bits.
    void u32(std::uint32_t v) {
        char* d = room(4);
        for (int i = 0; i < 4; ++i) d[i] = char((v >> (8 * i)) & 0xFF);
    }
    // One item of the run's width: a 16-bit word or a 32-bit value.
    void item(std::uint64_t v, const QString& what) {
        // In 32-bit layouts the value is cut to 32 bits without a check; in 16-bit layouts u16
        // rejects anything over 0xFFFF.
        if (adr32_) u32(std::uint32_t(v));
        else u16(v, what);
    }
    // Empty data appends nothing, so room is never asked for zero bytes here.
    void bytes(const QByteArray& data) {
        if (!data.isEmpty()) std::memcpy(room(data.size()), data.constData(), std::size_t(data.size()));
    }
    void zeros(qsizetype n) {
        if (n > 0) std::memset(room(n), 0, std::size_t(n));
    }
    // Adds two zero bytes when the position is not a multiple of 4. This reaches the boundary from
    // an even position, e.g. 10 becomes 12.
    void alignWord4() {
        if (pos() % 4 != 0) zeros(2);
    }
    // Overwrites bytes already in the array without growing it. The caller must keep at + width
    // within the size, as writeFormulas checks before patching its slots.
    void put(qsizetype at, std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) b_[at + i] = char((v >> (8 * i)) & 0xFF);
    }

private:
    // Grows the array and returns a pointer to the new tail. It throws before growing if the total
    // would exceed MemImageMaxBytes. The pointer is valid only until the next growth, so each
    // writer fills it at once.
    char* room(qsizetype n) {
        const qsizetype at = b_.size();
        if (at + n > MemImageMaxBytes)
            throw GenError(QStringLiteral(u"Образ превышает %1 байт").arg(MemImageMaxBytes));
        b_.resize(at + n);
        return b_.data() + at;
    }
    QByteArray& b_;
    const GenRun& run_;
    bool adr32_;
};

// Selects both the position table in NetIndex and the area base in ImageBuilder::area.
enum class NetList { Float, S32, S16, Bit };

// Net names to variables and variables to their place in the typed lists.
class NetIndex {
public:
    // Reads netVar32 or netVar16 according to the width, then builds a position table for each of
    // the four typed lists.
    NetIndex(const WorkMemSources& s, bool adr32) : s_(s), adr32_(adr32) {
        const std::size_t n = tableSize();
        first_.reserve(qsizetype(n));
        // From the last to the first, each name's entry overwritten: the
        // first variable of a name stays, found with one lookup a name.
        for (std::size_t i = n; i-- > 0;) {
            const QString& name = adr32 ? (*s.netVar32)[i].NameNet : (*s.netVar16)[i].NameNet;
            first_.insert(name, int(i));
        }
        add(s.listNetFloat, NetList::Float);
        add(s.listNetS32, NetList::S32);
        add(s.listNetS16, NetList::S16);
        add(s.listNetBit, NetList::Bit);
    }

    // The first variable of that name, or nothing.
    std::optional<int> lookup(const QString& name) const {
        // An empty net name never matches a variable, so a pin with no net finds nothing.
        if (name.isEmpty()) return std::nullopt;
        const auto it = first_.constFind(name);
        if (it == first_.cend()) return std::nullopt;
        return it.value();
    }
    // The position of variable v in the list, or -1.
    int position(std::optional<int> v, NetList l) const {
        // For example, variable 5 that appears third in the S32 list gives 2. An absent, negative
        // or out-of-table variable gives -1.
        const std::vector<int>& place = place_[int(l)];
        if (!v || *v < 0 || std::size_t(*v) >= place.size()) return -1;
        return place[std::size_t(*v)];
    }
    // No bounds check: v is expected to come from lookup, which only returns indices of the
    // current table.
    std::uint32_t adrNet(int v) const {
        return adr32_ ? (*s_.netVar32)[std::size_t(v)].AdrNet : (*s_.netVar16)[std::size_t(v)].AdrNet;
    }

private:
    // A missing table counts as empty, so the loops above and below do not run.
    std::size_t tableSize() const {
        if (adr32_) return s_.netVar32 ? s_.netVar32->size() : 0;
        return s_.netVar16 ? s_.netVar16->size() : 0;
    }
    // Each variable's first position in the list, by variable: a list
    // names variables of the table, so a plain array over the table holds
    // them in less room than a hash table and is read without hashing.
    void add(const std::vector<int>* list, NetList l) {
        if (!list) return;
        std::vector<int>& place = place_[int(l)];
        place.assign(tableSize(), -1);
        for (std::size_t m = 0; m < list->size(); ++m) {
            const int v = (*list)[m];
            if (v >= 0 && std::size_t(v) < place.size() && place[std::size_t(v)] < 0) place[std::size_t(v)] = int(m);
        }
    }
    const WorkMemSources& s_;
    bool adr32_;
    QHash<QString, int> first_;
    std::array<std::vector<int>, 4> place_;  // by list, each variable's position or -1
};

// One parameter descriptor before it is laid out in the run's record form.
struct Descriptor {
    std::uint32_t address = 0;
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    std::uint32_t units = 0;
    std::uint32_t flg = 0;
    std::uint32_t shortName = 0;
    std::uint16_t code = 0;
    std::uint16_t ver = 0;
    std::uint32_t id = 0;
};

// Group times 128 plus number, cut to 16 bits: group 3, number 5 gives 389.
std::uint16_t prmCodeWord(const TParam& p) { return std::uint16_t(p.IDGR * 128 + p.IDPRM); }

// The generator of a run: the descriptors, groups, formulas, function table,
// defaults and identification block, in image order.
class ImageBuilder {
public:
    // out_ appends to the shared stream. nets_ indexes the sources once for the whole build.
    // withId_ decides whether each descriptor ends with a 32-bit id.
    ImageBuilder(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout, const MemImageSources& img)
        : run_(run), src_(src), lay_(layout), img_(img), adr32_(run.adr32()), withId_(hasParamId(run.layout())),
          out_(state().stream, run), nets_(src, run.adr32()) {}

    // The order is required. describe fills desc_ before anything is written. writeDescriptorRange
    // fills groups_, which writeGroups reads. Each section records its header pointer at the
    // offset where it starts.
    void build() {
        const std::vector<TParam>& params = paramTable();
        run_.step(GenStep::Descriptors);
        describe(params);
        run_.step(GenStep::DescAlign);
        out_.alignWord4();
        writeDescriptors(params);
        writeGroups(params);
        writeFormulas();
        writeFunctions();
        writeDefaults(params);
        writeIdent();
    }

private:
    const std::vector<TParam>& paramTable() const {
        // A static empty table lets a missing parameter table run through the same code as an
        // empty one.
        static const std::vector<TParam> empty;
        return src_.params ? *src_.params : empty;
    }
    const OpisComponent_type& comp(int i) const {
        // Throws for a missing component table or an index outside it, so a later direct index is
        // in range.
        if (!src_.components || i < 0 || std::size_t(i) >= src_.components->size())
            throw GenError(QStringLiteral(u"Нет компонента с индексом %1").arg(i));
        return (*src_.components)[std::size_t(i)];
    }
    // Writes into the project's parameter table only when it is given and i is inside it. The
    // value must fit 16 bits even in 32-bit layouts.
    void setAdrVisible(std::size_t i, std::uint64_t v) {
        if (v > 0xFFFF) throw GenError(tooWide(v, QStringLiteral("AdrVisible")));
        if (img_.paramsOut && i < img_.paramsOut->size()) (*img_.paramsOut)[i].AdrVisible = std::uint16_t(v);
    }

    // Area addresses (target units) of a variable at position m of its list.
    std::uint32_t area(NetList l, int m, bool secondWord = false) const {
        // The address is the list's base plus run.units of the byte offset. Float and S32 items
        // are 4 bytes and S16 items 2, and secondWord adds 2 bytes for the high half. For example,
        // Float position 3 with the second word adds units(14) to pntFloat. S16 ignores
        // secondWord, and the Bit list yields 0.
        const std::int64_t extra = secondWord ? 2 : 0;
        switch (l) {
            case NetList::Float: return std::uint32_t(lay_.pntFloat + run_.units(4ll * m + extra));
            case NetList::S32: return std::uint32_t(lay_.pntS32 + run_.units(4ll * m + extra));
            case NetList::S16: return std::uint32_t(lay_.pntS16 + run_.units(2ll * m));
            case NetList::Bit: break;
        }
        return 0;
    }
    // The area address of the variable on a pin when it is in list l, else 0.
    std::uint32_t pinArea(const OpisComponent_type& c, int pin, NetList l) const {
        const int m = nets_.position(nets_.lookup(c.PinNet(pin)), l);
        return m < 0 ? 0 : area(l, m);
    }
    std::uint32_t unitsWord(const TParam& p) const {
        // UNITRAZM plus bits 11 and 12 of FLGPRM times 256. For example, UNITRAZM 5 with those
        // bits equal to 2 gives 5 + 512 = 517. The 16-bit layouts keep only the low 16 bits.
        const std::uint32_t w = std::uint32_t(p.UNITRAZM) + 256u * ((p.FLGPRM >> 11) & 3u);
        return adr32_ ? w : (w & 0xFFFFu);
    }
    // A limit field holds 16 bits in every layout.
    std::uint16_t limitAddress(std::uint32_t a, const TParam& p) const {
        if (a > 0xFFFF) throw GenError(tooWide(a, p.Name));
        return std::uint16_t(a);
    }
    // Whether entry i has its second record (the high word) after it.
    bool hasSecond(const std::vector<TParam>& params, std::size_t i) {
        // The next entry is taken as the high word only when its format flag value is 0. Otherwise
        // a warning is recorded and the parameter is described with one record.
        if (i + 1 < params.size() && flgFormat(params[i + 1].FLGPRM) == 0) return true;
        const QString line = QStringLiteral(u"Параметр %1: нет второй записи старшего слова, описан одним словом")
                                 .arg(params[i].Name);
        state().warnings.push_back(line);
        // Both runs of a build meet the same record: the log shows it once.
        // The pane is hidden unless something shows it, and the build keeps
        // a pane that holds lines open at its end. The log's lines are taken
        // into a set at the first such record, not searched through for each:
        // a netlist of a thousand such records would search a growing log a
        // thousand times.
        if (!logged_) {
            // Filled once per builder, at the first warning; later warnings only test and extend
            // the set.
            const QStringList lines = mainSink().logLines();
            logged_.emplace(lines.cbegin(), lines.cend());
        }
        if (!logged_->contains(line)) {
            mainSink().showLogPanel();
            mainSink().addLogLine(line, kWarnColor);
            logged_->insert(line);
        }
        return false;
    }
    // Limits and units of a one-word or 32-bit parameter (limit variables in list l).
    void limitsAndUnits(Descriptor& d, const TParam& p, const OpisComponent_type& c, NetList l) const {
        // With FlgLim the limits are area addresses of the variables on pin 2 (high) and pin 3
        // (low) in list l, and 0 when a pin has none. Without it the constant LOWLIM and HIGHLIM
        // are used.
        const bool lim = p.FLGPRM & FlgLim;
        if (lim) {
            d.high = limitAddress(pinArea(c, 2, l), p);
            d.low = limitAddress(pinArea(c, 3, l), p);
        } else {
            d.low = p.LOWLIM;
            d.high = p.HIGHLIM;
        }
        if (p.FLGPRM & FlgFormat) {
            // With FlgFormat the units field holds the area address of an S16 variable: on pin 4
            // when the limits come from pins, else on pin 2. It is 0 when that pin has none.
            const std::uint32_t a = pinArea(c, lim ? 4 : 2, NetList::S16);
            if (!adr32_ && a > 0xFFFF) throw GenError(tooWide(a, p.Name));
            d.units = a;
        } else {
            d.units = unitsWord(p);
        }
    }

    void describe(const std::vector<TParam>& params) {
        // Reset so that entries which no branch fills, such as parameters whose pin 1 variable is
        // in no list, keep zero address, limits and units.
        desc_.assign(params.size(), Descriptor{});
        std::size_t i = 0;
        while (i < params.size()) {
            const TParam& p = params[i];
            Descriptor& d = desc_[i];
            const OpisComponent_type& c = comp(p.CompIndex);
            d.flg = p.FLGPRM;
            d.ver = p.VER;
            if (withId_) d.id = std::uint32_t(p.ID);
            d.shortName = p.SHORTNAME;
            // The code word is written only when the project enables LED names; otherwise it is 0.
            d.code = img_.yesLedName ? prmCodeWord(p) : 0;

            // AdrVisible defaults to 1. It is replaced only when the component's last pin
            // (CountPin) has a variable in the S32 or S16 list.
            setAdrVisible(i, 1);
            if (p.FLGPRM & FlgVisible) {
                const std::optional<int> v = nets_.lookup(c.PinNet(c.CountPin));
                if (const int m = nets_.position(v, NetList::S32); m >= 0) {
                    setAdrVisible(i, area(NetList::S32, m));
                    // The second word belongs to the next record only when it
                    // is this parameter's high word.
                    if (i + 1 < params.size() && flgFormat(params[i + 1].FLGPRM) == 0)
                        setAdrVisible(i + 1, area(NetList::S32, m, true));
                } else if (const int m16 = nets_.position(v, NetList::S16); m16 >= 0) {
                    setAdrVisible(i, area(NetList::S16, m16));
                }
            }

            // Pin 1's variable chooses the kind of parameter, checked in the order Float, S32,
            // S16. A variable in none of them leaves the descriptor at its reset values.
            const std::optional<int> v = nets_.lookup(c.PinNet(1));
            std::size_t stepBy = 1;
            if (const int m = nets_.position(v, NetList::Float); m >= 0) {
                d.address = checkedAddress(area(NetList::Float, m), p);
                // A float parameter always takes its constant limits and units word, never
                // pin-based ones.
                d.low = p.LOWLIM;
                d.high = p.HIGHLIM;
                d.units = unitsWord(p);
                if (hasSecond(params, i)) {
                    const TParam& q = params[i + 1];
                    Descriptor& d2 = desc_[i + 1];
                    d2.address = checkedAddress(area(NetList::Float, m, true), p);
                    d2.flg = q.FLGPRM;
                    d2.ver = q.VER;
                    d2.low = q.LOWLIM;
                    d2.high = q.HIGHLIM;
                    // The high-word record repeats the first record's units, while taking the
                    // flags, version and limits of its own entry.
                    d2.units = d.units;
                    stepBy = 2;
                }
            } else if (const int m32 = nets_.position(v, NetList::S32); m32 >= 0) {
                d.address = checkedAddress(area(NetList::S32, m32), p);
                // Only components whose prototype is 32-bit get a second record for an S32
                // parameter; others use one record like S16.
                const bool fourByte = is32BitProto(c.originalName);
                limitsAndUnits(d, p, c, NetList::S32);
                if (fourByte && hasSecond(params, i)) {
                    const TParam& q = params[i + 1];
                    Descriptor& d2 = desc_[i + 1];
                    d2.flg = q.FLGPRM;
                    d2.ver = q.VER;
                    d2.address = checkedAddress(area(NetList::S32, m32, true), p);
                    // With FlgLim the second record keeps zero limits and units, since the limits
                    // sit in the first record's pin addresses.
                    if (!(p.FLGPRM & FlgLim)) {
                        d2.low = q.LOWLIM;
                        d2.high = q.HIGHLIM;
                        d2.units = unitsWord(p);
                    }
                    stepBy = 2;
                }
            } else if (const int m16 = nets_.position(v, NetList::S16); m16 >= 0) {
                d.address = checkedAddress(area(NetList::S16, m16), p);
                limitsAndUnits(d, p, c, NetList::S16);
            }
            // A consumed second entry is skipped here, so its filled descriptor is not overwritten
            // on the next turn.
            i += stepBy;
        }
    }
    // Records are checked against the first entry's name, also for a second record's address.
    std::uint32_t checkedAddress(std::uint32_t a, const TParam& p) const {
        if (!adr32_ && a > 0xFFFF) throw GenError(tooWide(a, p.Name));
        return a;
    }

    // A 16-bit record takes 20 bytes (2+2+2+2+4+4+2+2) and a 32-bit one 24, plus 4 for the id when
    // the layout has ids.
    void writeDescriptor(const Descriptor& d) {
        if (adr32_) out_.u32(d.address);
        else out_.u16(d.address, QStringLiteral(u"адрес параметра"));
        out_.u16(d.low, {});
        out_.u16(d.high, {});
        if (adr32_) out_.u32(d.units);
        else out_.u16(d.units, QStringLiteral(u"единицы параметра"));
        out_.u32(d.flg);
        out_.u32(d.shortName);
        out_.u16(d.code, {});
        out_.u16(d.ver, {});
        if (withId_) out_.u32(d.id);
    }

    void writeDescriptorRange(const std::vector<TParam>& params, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const TParam& p = params[i];
            // groups_ holds 100 lists, so group numbers above 99 are refused before indexing.
            if (p.IDGR > 99) throw GenError(QStringLiteral(u"Параметр %1: номер группы %2 больше 99").arg(p.Name).arg(p.IDGR));
            if (!(p.IDGR == NoGroup && p.IDPRM == NoNumber)) {
                // Taken before the record is written, so it is the offset of this parameter's own
                // descriptor. It must fit 16 bits in every layout, since the number tables hold
                // u16 words.
                const std::uint64_t off = out_.offset();
                if (off > 0xFFFF) throw GenError(tooWide(off, p.Name));
                auto& list = groups_[p.IDGR];
                // The first parameter with a number keeps its place.
                if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.first == p.IDPRM; }))
                    list.emplace_back(p.IDPRM, std::uint16_t(off));
            }
            writeDescriptor(desc_[i]);
        }
    }

    void writeDescriptors(const std::vector<TParam>& params) {
        // Clamped to the table: setpointCount 10 with 6 parameters gives 6, and a negative count
        // gives 0. The setpoint range comes first, then the rest as Tek.
        const std::size_t ust = std::size_t(std::clamp<std::int64_t>(lay_.setpointCount, 0, std::int64_t(params.size())));
        run_.step(GenStep::UstFields);
        // Each pointer is set before its range is written, so it addresses the range's first
        // record; an empty range still gets the current offset.
        setMemHeaderField(run_, MemField::PntUst, out_.offset());
        setMemHeaderField(run_, MemField::QuantityUst, ust);
        run_.step(GenStep::UstDescriptors);
        writeDescriptorRange(params, 0, ust);
        run_.step(GenStep::TekFields);
        setMemHeaderField(run_, MemField::PntTek, out_.offset());
        setMemHeaderField(run_, MemField::QuantityTek, params.size() - ust);
        run_.step(GenStep::TekDescriptors);
        writeDescriptorRange(params, ust, params.size());
    }

    // For each group up to the highest non-empty one, writes a number table of n+1 words (n being
    // the highest number), with 0xFFFF for absent numbers. For example, group 2 holding numbers 0
    // and 3 gives [off0, FFFF, FFFF, off3] and count 4. The aligned record table of all groups
    // follows.
    void writeGroups(const std::vector<TParam>& params) {
        run_.step(GenStep::HighestGroup);
        int g = 99;
        while (g >= 0 && groups_[std::size_t(g)].empty()) --g;
        const std::uint32_t allOnes = adr32_ ? 0xFFFFFFFFu : 0xFFFFu;
        if (g < 0) {
            // No numbered parameter at all leaves an all-ones pointer and zero count, and no
            // tables are written.
            setMemHeaderField(run_, MemField::PntGroup, allOnes);
            setMemHeaderField(run_, MemField::QuantityGroup, 0);
        } else {
            run_.step(GenStep::GroupTables);
            struct Record {
                std::uint32_t offset;
                std::uint32_t count;
                std::array<std::uint8_t, 8> name{};
            };
            // One record per group 0..g, so empty groups below the highest get an all-ones offset
            // and count 0.
            std::vector<Record> records(std::size_t(g) + 1);
            for (int k = 0; k <= g; ++k) {
                Record& r = records[std::size_t(k)];
                // The name field copies the name bytes of the entry whose
                // index is the group number; a shorter table leaves zeros.
                if (std::size_t(k) < params.size()) {
                    const TParam& p = params[std::size_t(k)];
                    // Bytes 0-3 hold SHORTNAME little-endian and bytes 4-5 the code word when LED
                    // names are on. Unused bytes stay 0.
                    for (int b = 0; b < 4; ++b) r.name[std::size_t(b)] = std::uint8_t(p.SHORTNAME >> (8 * b));
                    if (img_.yesLedName) {
                        const std::uint16_t code = prmCodeWord(p);
                        r.name[4] = std::uint8_t(code & 0xFF);
                        r.name[5] = std::uint8_t(code >> 8);
                    }
                }
                const auto& list = groups_[std::size_t(k)];
                int n = 99;
                auto has = [&](int num) { return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == num; }); };
                while (n >= 0 && !has(n)) --n;
                if (n < 0) {
                    r.offset = allOnes;
                    r.count = 0;
                    continue;
                }
                // The number table starts here; the record keeps this offset.
                r.offset = std::uint32_t(out_.offsetFor(QStringLiteral(u"таблица номеров группы")));
                r.count = std::uint32_t(n + 1);
                for (int num = 0; num <= n; ++num) {
                    std::uint16_t v = 0xFFFF;
                    for (const auto& e : list)
                        if (e.first == num) {
                            v = e.second;
                            break;
                        }
                    out_.u16(v, {});
                }
            }
            // Records follow on a 4-byte boundary: 12 bytes each in 16-bit layouts (2+2+8) and 16
            // in 32-bit ones (4+4+8).
            out_.alignWord4();
            setMemHeaderField(run_, MemField::PntGroup, out_.offset());
            setMemHeaderField(run_, MemField::QuantityGroup, records.size());
            for (const Record& r : records) {
                out_.item(r.offset, QStringLiteral(u"таблица групп"));
                out_.item(r.count, QStringLiteral(u"таблица групп"));
                for (std::uint8_t b : r.name) out_.u8(b);
            }
        }
        run_.step(GenStep::ReleaseGroups);
        // Emptied so that no later use of this builder sees the lists.
        for (auto& l : groups_) l.clear();
    }

    void writeFormulas() {
        // The count always comes from formulaCode, even on TMS, where the code bytes come from
        // formulaCodeTMS; a shorter TMS list throws below.
        const std::size_t n = img_.formulaCode.size();
        if (n == 0) return;
        run_.step(GenStep::FormulaCodes);
        const std::vector<QByteArray>& codes = run_.tms() ? img_.formulaCodeTMS : img_.formulaCode;
        const qsizetype table = state().formulaTable;
        const int width = adr32_ ? 4 : 2;
        // The slot table must exist and lie wholly inside the stream before any slot is patched.
        if (table < 0 || table + qsizetype(n) * width > out_.pos())
            throw GenError(QStringLiteral(u"Нет таблицы указателей формул"));
        for (std::size_t k = 0; k < n; ++k) {
            if (k >= codes.size()) throw GenError(QStringLiteral(u"Нет кода формулы %1").arg(k));
            // The offset is taken before the code is appended, so slot k addresses the code's
            // first byte.
            out_.put(table + qsizetype(k) * width, std::uint32_t(out_.offsetFor(QStringLiteral(u"код формулы"))), width);
            out_.bytes(codes[k]);
            // Odd-length codes get a zero byte, keeping each next code at an even byte position.
            if (out_.pos() % 2 != 0) out_.u8(0);
        }
    }

    // For each component in listFuncNum order, this writes the function number, AdrRam if SizeRam
    // is nonzero, AdrNV if SizeNV is nonzero, then one item per pin 1..CountPin. Each entry's
    // offset is stored in the component and in funcEntries.
    void writeFunctions() {
        run_.step(GenStep::FuncTableFields);
        static const std::vector<int> none;
        const std::vector<int>& order = src_.listFuncNum ? *src_.listFuncNum : none;
        setMemHeaderField(run_, MemField::PntFunc, out_.offset());
        setMemHeaderField(run_, MemField::QuantityFunc, order.size());
        const std::uint32_t allOnes = adr32_ ? 0xFFFFFFFFu : 0xFFFFu;
        // Set to all ones before the loop, so it stays so unless a component named MB1 with RAM is
        // met.
        setMemHeaderField(run_, MemField::AdrRamMB1, allOnes);
        run_.step(GenStep::FuncTable);
        // The top bit of an item marks a pin whose variable is in the Bit list.
        const std::uint32_t mark = adr32_ ? 0x80000000u : 0x8000u;
        const std::uint32_t low = adr32_ ? 0xFFFFFFFFu : 0xFFFFu;
        state().funcEntries.clear();
        state().funcEntries.reserve(qsizetype(order.size()));
        for (int ci : order) {
            comp(ci);  // index check
            // Taken non-const because AdrMicroProg is written back into the component table.
            OpisComponent_type& c = (*src_.components)[std::size_t(ci)];
            c.AdrMicroProg = std::int32_t(out_.offsetFor(QStringLiteral(u"таблица функций")));
            // A repeated instance name keeps the entry written last, since insert replaces.
            state().funcEntries.insert(c.compInst, std::uint32_t(c.AdrMicroProg));
            // Masking to the item width keeps u16 from throwing in 16-bit layouts.
            out_.item(std::uint32_t(c.NumOpisFunc) & low, {});
            if (c.SizeRam != 0) {
                out_.item(std::uint32_t(c.AdrRam) & low, {});
                if (c.compInst == QLatin1String("MB1")) setMemHeaderField(run_, MemField::AdrRamMB1, std::uint32_t(c.AdrRam));
            }
            if (c.SizeNV != 0) out_.item(std::uint32_t(c.AdrNV) & low, {});
            // The stored pins are in pin order: walked along, not looked up.
            const std::span<const ComponentPin> pins = c.pins();
            std::size_t j = 0;
            for (int p = 1; p <= c.CountPin; ++p) {
                while (j < pins.size() && pins[j].pin < p) ++j;
                const ComponentPin* cp = j < pins.size() && pins[j].pin == p ? &pins[j] : nullptr;
                const std::optional<int> v = cp ? nets_.lookup(cp->net) : std::nullopt;
                if (v) {
                    const std::uint32_t a = nets_.adrNet(*v);
                    out_.item(nets_.position(v, NetList::Bit) >= 0 ? (a | mark) : a, c.compInst);
                    continue;
                }
                // A pin with no variable takes the fictitious address of its type; a pin without a
                // stored entry, or of another type, adds no item at all.
                switch (cp ? cp->type : 0) {
                    case nettype::Float: out_.item(lay_.fictFloat, c.compInst); break;
                    case nettype::S32: out_.item(lay_.fictS32, c.compInst); break;
                    case nettype::S16: out_.item(lay_.fictS16, c.compInst); break;
                    case nettype::Bit: out_.item(lay_.fictBit | mark, c.compInst); break;
                    default: break;
                }
            }
        }
        run_.step(GenStep::CountFuncMBField);
        setMemHeaderField(run_, MemField::CountFuncMB, img_.countFuncMB);
    }

    void writeDefaults(const std::vector<TParam>& params) {
        run_.step(GenStep::PntDefault);
        setMemHeaderField(run_, MemField::PntDefault, out_.offset());
        run_.step(GenStep::Defaults);
        // The same clamp as writeDescriptors, so the number of defaults equals QuantityUst. Each
        // value must fit 16 bits.
        const std::size_t ust = std::size_t(std::clamp<std::int64_t>(lay_.setpointCount, 0, std::int64_t(params.size())));
        for (std::size_t i = 0; i < ust; ++i) out_.u16(params[i].DEFAULTSET, {});
    }

    void writeIdent() {
        run_.step(GenStep::IdentBlock);
        // Only the Adr32 layout aligns the block; the others start it right after the defaults.
        if (run_.layout() == GenLayout::Adr32) out_.alignWord4();
        setMemHeaderField(run_, MemField::PntIdent, out_.offset());
        const QByteArray block = buildIdentBlock(img_.vendorName, img_.productCode, img_.verNumber, img_.verDigits,
                                                 [this] { run_.step(GenStep::IdentVersion); });
        const qsizetype len = block.size();
        // The length is the block's own byte count, before any padding from the swap.
        setMemHeaderField(run_, MemField::LengthIdent, std::uint64_t(len));
        if (!run_.tms()) {
            out_.bytes(block);
            return;
        }
        // The TMS320 reads the block as big-endian 16-bit words.
        QByteArray swapped;
        swapped.reserve(len + 1);
        qsizetype k = 0;
        // Swaps each byte pair: "ABCDE" becomes "BADC" here.
        for (; 2 * k + 1 < len; ++k) swapped.append(block[2 * k + 1]).append(block[2 * k]);
        // An odd last byte goes second in a pair with a leading zero: "ABCDE" ends as "BADC\0E".
        if (len % 2 != 0) swapped.append('\0').append(block[len - 1]);
        out_.bytes(swapped);
    }

    GenRun& run_;
    const WorkMemSources& src_;
    const WorkMemLayout& lay_;
    const MemImageSources& img_;
    bool adr32_;
    bool withId_;
    ImageOut out_;
    NetIndex nets_;
    std::vector<Descriptor> desc_;
    std::array<std::vector<std::pair<int, std::uint16_t>>, 100> groups_;
    std::optional<QSet<QString>> logged_;  // the log's lines, from the first warning on
};

}  // namespace

// Gives -1 for a field that the 16-bit header lacks.
int memFieldOffset(MemField f, bool adr32) {
    const FieldPlace& p = kFields[std::size_t(f)];
    return adr32 ? p.off32 : p.off16;
}

// Every field of the 32-bit header is 4 bytes wide.
int memFieldWidth(MemField f, bool adr32) { return adr32 ? 4 : kFields[std::size_t(f)].width16; }

const QByteArray& MicroProgStream() { return state().stream; }

// Drops the image and its per-run data; adr32 and target keep their last values.
void ReleaseMicroProgStream() {
    MemImageState& s = state();
    s.stream = QByteArray();
    s.funcEntries.clear();
    s.formulaTable = -1;
    s.warnings.clear();
}

// Returns 0 for a name with no entry.
std::uint32_t MicroProgFuncEntry(const QString& compInst) { return state().funcEntries.value(compInst, 0); }

bool MicroProgAdr32() { return state().adr32; }
int MicroProgTarget() { return state().target; }

// Gives null when the current image is 32-bit or shorter than the header. The pointer stays valid
// only until the stream changes.
const std::uint8_t* MemHeader16() {
    const MemImageState& s = state();
    if (s.adr32 || s.stream.size() < MemHeader16Size) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(s.stream.constData());
}

const std::uint8_t* MemHeader32() {
    const MemImageState& s = state();
    if (!s.adr32 || s.stream.size() < MemHeader32Size) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(s.stream.constData());
}

const std::vector<QString>& memImageWarnings() { return state().warnings; }

// Reads little-endian with the width the caller chooses, not the one stored in the state. Gives 0
// for an absent field or a stream too short to hold it.
std::uint32_t memHeaderField(bool adr32, MemField f) {
    const QByteArray& b = state().stream;
    const int off = memFieldOffset(f, adr32), n = memFieldWidth(f, adr32);
    if (off < 0 || b.size() < off + n) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(b[off + i])) << (8 * i);
    return v;
}

bool imageWorkMemSizes(bool adr32, std::uint32_t& workMemSize, std::uint32_t& bitAreaSize) {
    // Without a header the outputs are left untouched and false is returned.
    if (state().stream.size() < (adr32 ? MemHeader32Size : MemHeader16Size)) return false;
    workMemSize = memHeaderField(adr32, MemField::SizeAllPrm);
    bitAreaSize = memHeaderField(adr32, MemField::SizeBit);
    return true;
}

void setMemHeaderField(const GenRun& run, MemField f, std::uint64_t value) {
    const bool adr32 = run.adr32();
    const int off = memFieldOffset(f, adr32), n = memFieldWidth(f, adr32);
    if (off < 0) return;
    // Rejects values wider than the field: 70000 into a 2-byte field leaves 1 after the shift and
    // throws. The `n < 8` test keeps the shift defined.
    if (n < 8 && value >> (8 * n))
        throw GenError(QStringLiteral(u"Значение %1 не помещается в поле заголовка образа").arg(value));
    QByteArray& b = state().stream;
    // The header must already be in the stream, so BeginMemImage must run first.
    if (b.size() < off + n) throw GenError(QStringLiteral(u"Нет заголовка образа"));
    for (int i = 0; i < n; ++i) b[off + i] = char((value >> (8 * i)) & 0xFF);
}

MemImageSources projectMemImageSources(bool adr32) {
    MemImageSources s;
    // Collects the constant pools and formula codes from the net compiler, the signature from the
    // plugin state, the LED-name setting and parameter table from the model, and the
    // identification and MB count from the netlist.
    const NetCompilerState& nc = netCompiler();
    s.poolConstFloat = nc.PoolConstFloat;
    s.poolConstS32 = nc.PoolConstS32;
    s.poolConstS16 = nc.PoolConstS16;
    s.formulaCode = nc.FormulaCode;
    s.formulaCodeTMS = nc.FormulaCodeTMS;
    {
        // The interface is read under the plugin lock. The width-specific interface is preferred,
        // then the loaded one, and the signature is 0 when there is none.
        PluginCallLock lock;
        const PluginState& ps = pluginState();
        const TRIFaceGUI* iface = adr32 ? ps.IFaceGUIAdr32 : ps.IFaceGUI;
        if (!iface) iface = loadedIFace();
        s.sign = iface ? iface->Sign : 0;
    }
    s.yesLedName = model().ProjectNastr.YesLedName != 0;
    const NetlistTables& nl = netlist();
    s.vendorName = nl.VendorName;
    s.productCode = nl.ProductCode;
    s.verNumber = nl.VerNumber;
    s.verDigits = nl.VerDigits;
    s.countFuncMB = nl.CountFuncMB;
    // Points at the project's own table, so describe stores AdrVisible straight into the project.
    s.paramsOut = &model().TblParam;
    return s;
}

QByteArray identVersionText(std::int32_t verNumber, std::int32_t verDigits) {
    // verNumber divided by 10 to the power of digits, printed 6 wide with that many decimals: 1234
    // and 2 give "ver  12.34". Negative digit counts act as 0, so 7 and -1 give "ver      7".
    const int digits = std::max(0, verDigits);
    const double v = double(verNumber) / std::pow(10.0, digits);
    // Formatted in the C locale, so the decimal separator is already ".".
    return QByteArray("ver ") + QString::asprintf("%*.*f", 6, digits, v).toLatin1();
}

QByteArray buildIdentBlock(const QString& vendorName, const QString& productCode, std::int32_t verNumber,
                           std::int32_t verDigits, const std::function<void()>& beforeVersion) {
    // After a fixed 7-byte prefix come three objects, each an id byte, a length byte and the text;
    // vendor and product are CP1251.
    QByteArray b;
    b.append("\x2B\x0E\x01\x01\x00\x00\x03", 7);
    auto object = [&](std::uint8_t id, const QByteArray& text) {
        // The length is one byte, so longer texts are refused rather than cut.
        if (text.size() > 255)
            throw GenError(QStringLiteral(u"Текст идентификации длиннее 255 байт: %1").arg(fromCp1251(text)));
        b.append(char(id)).append(char(text.size())).append(text);
    };
    object(0x00, toCp1251(vendorName));
    object(0x01, toCp1251(productCode));
    // Called between the product and version objects; ImageBuilder uses it to report a progress
    // step.
    if (beforeVersion) beforeVersion();
    object(0x02, identVersionText(verNumber, verDigits));
    // The whole block is limited to 256 bytes after all three objects are added.
    if (b.size() > 256) throw GenError(QStringLiteral(u"Блок идентификации длиннее 256 байт"));
    return b;
}

// Both overload pairs take their sources from the project; the other overloads accept given
// sources.
void BeginMemImage(GenRun& run) { BeginMemImage(run, projectMemImageSources(run.adr32())); }

void BeginMemImage(GenRun& run, const MemImageSources& img) {
    MemImageState& s = state();
    run.step(GenStep::NewImage);
    s.stream = QByteArray();
    s.formulaTable = -1;
    s.warnings.clear();
    s.adr32 = run.adr32();
    s.target = run.target();
    run.step(GenStep::HeaderPrefill);
    const int headerSize = run.adr32() ? MemHeader32Size : MemHeader16Size;
    // Filled with 0xFF, so header fields that no step sets read as all ones.
    s.stream.fill(char(0xFF), headerSize);
    if (!run.adr32() && img.sign > 0xFFFF)
        throw GenError(QStringLiteral(u"Сигнатура библиотеки %1 больше 65535").arg(img.sign));
    setMemHeaderField(run, MemField::Sign, img.sign);

    ImageOut out(s.stream, run);
    run.step(GenStep::ConstFloatS32);
    setMemHeaderField(run, MemField::QuantityConstFloat, img.poolConstFloat.size());
    // An empty pool gets pointer 0. A non-empty one gets the offset taken before its first value
    // is written.
    setMemHeaderField(run, MemField::PntConstFloat, img.poolConstFloat.empty() ? 0 : out.offset());
    for (std::uint32_t v : img.poolConstFloat) out.u32(v);
    setMemHeaderField(run, MemField::QuantityConstS32, img.poolConstS32.size());
    setMemHeaderField(run, MemField::PntConstS32, img.poolConstS32.empty() ? 0 : out.offset());
    for (std::uint32_t v : img.poolConstS32) out.u32(v);

    run.step(GenStep::ConstS16);
    // The S16 count also includes one entry per formula: the formula pointer slots are reserved
    // right after the S16 constants.
    setMemHeaderField(run, MemField::QuantityConstS16, img.poolConstS16.size() + img.formulaCode.size());
    setMemHeaderField(run, MemField::PntConstS16, img.poolConstS16.empty() ? 0 : out.offset());
    for (std::uint32_t v : img.poolConstS16) {
        // Only 16-bit layouts refuse wide values; 32-bit layouts keep the low 16 bits.
        if (!run.adr32() && v > 0xFFFF) throw GenError(tooWide(v, QStringLiteral(u"константа s16")));
        out.u16(v & 0xFFFFu, {});
    }

    run.step(GenStep::FormulaPointers);
    if (!img.formulaCode.empty()) {
        // The slots are zero until writeFormulas patches each with its code's offset: 2 bytes each
        // in 16-bit layouts, 4 in 32-bit ones.
        s.formulaTable = out.pos();
        out.zeros(qsizetype(img.formulaCode.size()) * (run.adr32() ? 4 : 2));
    }
}

void FinishMemImage(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout) {
    FinishMemImage(run, src, layout, projectMemImageSources(run.adr32()));
}

void FinishMemImage(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout, const MemImageSources& img) {
    MemImageState& s = state();
    // Requires the header written by BeginMemImage, since every section below sets header fields.
    if (s.stream.size() < (run.adr32() ? MemHeader32Size : MemHeader16Size))
        throw GenError(QStringLiteral(u"Нет заголовка образа"));
    ImageBuilder(run, src, layout, img).build();

    run.step(GenStep::CloseImage);
    ImageOut out(s.stream, run);
    if (run.layout() != GenLayout::Adr32) {
        if (out.pos() % 2 != 0) out.u8(0);
        // Layouts other than Adr32 end on a 4-byte boundary: a size of 13 becomes 14 and then 16.
        if (out.pos() % 4 != 0) out.zeros(2);
    }
    if (run.adr32()) {
        // The 32-bit header splits the version: 0x00012345 stores 0x2345 in VerNumber and 0x1 in
        // VerNumberHigh.
        setMemHeaderField(run, MemField::VerNumber, std::uint32_t(img.verNumber) & 0xFFFFu);
        setMemHeaderField(run, MemField::VerNumberHigh, std::uint32_t(img.verNumber) >> 16);
    } else {
        setMemHeaderField(run, MemField::VerNumber, std::uint32_t(img.verNumber));
    }
    s.stream.squeeze();
    // The size is set after all padding, so it covers the final stream.
    setMemHeaderField(run, MemField::SizeImage, std::uint64_t(run.units(s.stream.size())));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.stream.constData());
    // Computed last, over everything after the 4-byte CRC field, so it covers the size and every
    // other header field. Any header write after this line would leave the stored CRC outdated.
    const std::uint16_t crc = ModbusCRC16(bytes + 4, std::size_t(s.stream.size() - 4));
    setMemHeaderField(run, MemField::CrcImage, SwapWord(crc));

    // The file name follows the run's target, with one suffix for TMS runs and another for the
    // rest.
    const QString path = run.targetFile(QStringLiteral(".mem"), QStringLiteral("_TMS.mem"));
    writeRunOutput(path, s.stream);
}

}  // namespace movra
