#include "compiler/net_compiler.h"
#include "core/project_session.h"

#include "compiler/component_model.h"
#include "compiler/cp1251_append.h"
#include "compiler/formula_encoder.h"
#include "compiler/func_order.h"
#include "compiler/groups_builder.h"
#include "compiler/param_builder.h"
#include "compiler/plugin_loader.h"
#include "compiler/runner_counters.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/cp1251.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace movra {

namespace {

// The prefix the work-memory header puts before a net's name: a bit field's
// name must start with a Latin letter, a variable's name not with a digit.
QLatin1StringView headerPrefix(QStringView net, bool bit) {
    const QChar head = net.isEmpty() ? QChar() : net.front();
    const bool latin = (head >= u'A' && head <= u'Z') || (head >= u'a' && head <= u'z');
    const bool digit = head >= u'0' && head <= u'9';
    if (bit && !latin) return QLatin1StringView("B_");
    if (!bit && digit) return QLatin1StringView("Net_");
    return {};
}

// Why a name cannot stand in the header as it is spelt: empty, or a character
// other than Latin letters, digits and "_". Empty when it can.
QString headerSpellingFault(QStringView net) {
    if (net.isEmpty()) return QStringLiteral(u"пустое имя");
    for (const QChar ch : net) {
        const char16_t u = ch.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) return QStringLiteral(u"допустимы только латинские буквы, цифры и \"_\", а есть \"%1\"").arg(ch);
    }
    return QString();
}

// A C keyword or one of the header's own type names.
bool isReservedHeaderWord(QStringView member) {
    static constexpr const char16_t* words[] = {
        u"auto", u"break", u"case", u"char", u"const", u"continue", u"default", u"do", u"double", u"else",
        u"enum", u"extern", u"float", u"for", u"goto", u"if", u"inline", u"int", u"long", u"register",
        u"restrict", u"return", u"short", u"signed", u"sizeof", u"static", u"struct", u"switch",
        u"typedef", u"union", u"unsigned", u"void", u"volatile", u"while", u"_Bool", u"_Complex",
        u"_Imaginary", u"_Alignas", u"_Alignof", u"_Atomic", u"_Generic", u"_Noreturn",
        u"_Static_assert", u"_Thread_local", u"bool", u"true", u"false",
        // the header's own types
        u"u16", u"s16", u"u32", u"s32", u"AllPrm_Type", u"nameFuncExe_type"};
    // The words by their length: a name is compared with the few of its own
    // length only, most of them told apart by the first letter.
    static const auto byLength = [] {
        std::vector<std::vector<QStringView>> r;
        for (const char16_t* w : words) {
            const QStringView v(w);
            if (r.size() <= static_cast<std::size_t>(v.size())) r.resize(static_cast<std::size_t>(v.size()) + 1);
            r[static_cast<std::size_t>(v.size())].push_back(v);
        }
        return r;
    }();
    if (static_cast<std::size_t>(member.size()) >= byLength.size()) return false;
    for (const QStringView w : byLength[static_cast<std::size_t>(member.size())])
        if (w.front() == member.front() && w == member) return true;
    return false;
}

// Texts to the first number given with them, by open addressing over views
// of texts that outlive the index; sized once for the most it will hold. A
// slot is 8 bytes and the views stand apart in the order they came, so the
// table of a large netlist stays small enough for the cache.
class ViewIndex {
public:
    explicit ViewIndex(std::size_t most) : slots_(std::bit_ceil(std::max<std::size_t>(16, most * 2))), mask_(slots_.size() - 1) {
        keys_.reserve(most);
        values_.reserve(most);
    }
    // The number kept for `key`; else `value` is kept for it and -1 comes back.
    int findOrAdd(QStringView key, int value) {
        const std::uint32_t h = hashOf(key);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.entry < 0) {
                s = Slot{h, static_cast<std::int32_t>(keys_.size())};
                keys_.push_back(key);
                values_.push_back(value);
                return -1;
            }
            if (s.hash == h && keys_[static_cast<std::size_t>(s.entry)] == key) return values_[static_cast<std::size_t>(s.entry)];
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t entry = -1;  // in keys_ and values_
    };
    static std::uint32_t hashOf(QStringView key) {
        // FNV-1a over the UTF-16 units: names are short.
        std::uint32_t h = 2166136261u;
        for (const QChar c : key) h = (h ^ c.unicode()) * 16777619u;
        return h ^ (h >> 15);
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<QStringView> keys_;
    std::vector<int> values_;
};

const QString& reservedWordFault() {
    static const QString why = QStringLiteral(u"слово языка C или тип заголовка");
    return why;
}


constexpr int kProgressMax = 30;
// Function indexes the 32-bit form resolves in the first pass; the rest wait
// for the resolution rounds.
constexpr int kAdr32FirstPassFuncs = 1024;
// The pin count the messages name as the limit.
constexpr int kPinLimitText = 1024;

// Pin descriptor fields.
constexpr std::uint8_t kTypeMask = MOVRA_PIN_TYPE_MASK;
constexpr std::uint8_t kModeMask = MOVRA_PIN_MODE_MASK;
constexpr std::uint8_t kModeInput = MOVRA_PIN_INPUT;
constexpr std::uint8_t kModeOutput = MOVRA_PIN_OUTPUT;
constexpr std::uint8_t kModePassive = MOVRA_PIN_PASSIVE;

// The compile log and the absorption list are reports the compiler makes
// afresh every time: the new one replaces the old without the sync a user's
// file gets (truncating a file in place would cost a flush).
bool writeReport(const QString& path, const QByteArray& bytes, QString& error) {
    return replaceFileBytes(path, bytes, &error, false);
}

// A report written as replaceFileBytes writes it, but a piece at a time: the
// compile log of a large netlist runs to megabytes, and held whole it would
// add them to the build's peak memory.
class ReportWriter final : public PieceOutput {
public:
    static constexpr qsizetype PieceBytes = 1 << 20;
    explicit ReportWriter(const QString& path) : path_(path) {
        if (!writableTarget(path_, &error_)) return;
        removeStaleTemporaries(path_);
        temporary_.emplace(path_);
    }
    void append(QByteArrayView piece) override {
        if (temporary_) temporary_->append(piece);
    }
    // The rename; false after `error`.
    bool finish(QString& error) override {
        if (!temporary_) {
            error = error_;
            return false;
        }
        const QString written = temporary_->finish(&error, false);
        return !written.isEmpty() && replaceWithTemporary(written, path_, &error);
    }

private:
    QString path_;
    QString error_;
    std::optional<TemporaryBeside> temporary_;
};

template <typename Net>
std::vector<Net>& netTable(bool adr32);
template <>
std::vector<TNetVar>& netTable<TNetVar>(bool) {
    return netlist().TblNetVar16;
}
template <>
std::vector<TNetVarAdr32>& netTable<TNetVarAdr32>(bool) {
    return netlist().TblNetVar32;
}

template <typename Cmp>
void sortIndexes(std::vector<int>& list, Cmp cmp) {
    // Items that compare equal keep their order, so every run gives the same list.
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return cmp(a, b) < 0; });
}

// One compilation on the net table of one width.
template <typename Net>
class Compiler {
public:
    Compiler(bool adr32, const TRIFaceGUI* iface, QString projectPath, std::uint8_t mode)
        : adr32_(adr32), iface_(iface), projectPath_(std::move(projectPath)), mode_(mode),
          comps_(netlist().TblOpisComponentAll), nets_(netTable<Net>(adr32)) {}

    bool run();

private:
    // ---- helpers ----
    std::uint32_t funcCount() const { return iface_ && iface_->TblFunc ? iface_->CountFunc : 0; }
    const OpisFuncMicroProg_type& func(int k) const { return iface_->TblFunc[k]; }
    std::uint8_t flag(int k, int p) const {
        return adr32_ ? ::FuncFlagCharAdr32(iface_, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p))
                      : ::FuncFlagChar(iface_, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p));
    }
    int findNet(const QString& name) const {
        const auto it = netIndex_.constFind(name);
        return it == netIndex_.cend() ? -1 : it.value();
    }
    void buildNetIndex() {
        netIndex_.clear();
        netIndex_.reserve(static_cast<qsizetype>(nets_.size()));
        // Backwards, so the first record of a name is the one that stays.
        for (int i = static_cast<int>(nets_.size()) - 1; i >= 0; --i) netIndex_.insert(nets_[i].NameNet, i);
    }
    // The connected pins of every component with the record of their net (-1
    // when no record has the name), looked up once; valid until absorption.
    struct PinNetRef {
        int pin;
        int net;
    };
    void buildPinNets() {
        // One block for all components: component i's pins are
        // connAll_[connStart_[i] .. connStart_[i + 1]).
        connAll_.clear();
        connStart_.assign(comps_.size() + 1, 0);
        for (std::size_t i = 0; i < comps_.size(); ++i) {
            connStart_[i] = connAll_.size();
            for (const ComponentPin& cp : comps_[i].pins())
                if (!cp.net.isEmpty()) connAll_.push_back({cp.pin, findNet(cp.net)});
        }
        connStart_[comps_.size()] = connAll_.size();
    }
    void dropWorkingLists() {
        connAll_ = {};
        connStart_ = {};
        netIndex_ = {};
        candPool_ = {};
        candidates_ = {};
        overloaded_ = {};
    }
    std::span<const PinNetRef> conn(std::size_t i) const {
        return {connAll_.data() + connStart_[i], connStart_[i + 1] - connStart_[i]};
    }
    // Walks pins 1, 2, ... of one component: the connected entry of pin p, or null.
    class PinCursor {
    public:
        explicit PinCursor(std::span<const PinNetRef> pins) : pins_(pins) {}
        const PinNetRef* at(int p) {
            while (j_ < pins_.size() && pins_[j_].pin < p) ++j_;
            return j_ < pins_.size() && pins_[j_].pin == p ? &pins_[j_] : nullptr;
        }

    private:
        std::span<const PinNetRef> pins_;
        std::size_t j_ = 0;
    };
    void report(const QString& line) { messages_.append(line); }
    // "Файл demo.net: ": the netlist a message is about.
    static QString sourcePrefix() { return NetlistFilePrefix(); }
    void progress() {
        ++position_;
        const QString text = adr32_ ? QStringLiteral(u"Подготовка структур Adr32 из net") + QString::number(position_)
                                    : QStringLiteral(u"Подготовка структур Adr16 из net");
        mainSink().showProgress(text, position_, kProgressMax);
    }
    // The 32-bit form reports five more progress steps.
    void progress32() {
        if (adr32_) progress();
    }
    bool fail();

    // ---- stages ----
    void collectCandidates();
    void resolve(int i, int k, bool firstPass);
    void typeOverloaded();
    void resolutionRounds();
    void checkPrototypes();
    void checkUntypedNets();
    void writeCompileLog();
    bool checkPinModes();
    bool checkHeaderNames();
    bool encodeFormulas();
    bool collectConstants();
    void buildConstPools();
    void absorbNets();
    void buildTypedLists();
    void sortNetsByKey(std::vector<int>& list, bool bitOrder) const;
    void showAbsorption();

    bool adr32_;
    const TRIFaceGUI* iface_;
    QString projectPath_;
    std::uint8_t mode_;
    std::vector<OpisComponent_type>& comps_;
    std::vector<Net>& nets_;
    NetCompilerState& st_ = netCompiler();

    QStringList messages_;
    QHash<QString, int> netIndex_;             // first net record of each name
    // Per component, the function indexes left: a run of candPool_. The
    // components of one prototype share its run; an overloaded component gets
    // a run of its own, which the overload filter shortens in place.
    struct CandidateRun {
        std::uint32_t start = 0;
        std::uint32_t count = 0;
    };
    std::vector<int> candPool_;
    std::vector<CandidateRun> candidates_;
    int firstCandidate(std::size_t i) const { return candPool_[candidates_[i].start]; }
    std::vector<int> overloaded_;              // components that had two or more candidates
    std::vector<PinNetRef> connAll_;           // the connected pins of every component
    std::vector<std::size_t> connStart_;       // per component, where its pins start
    int typingCounter_ = 0;
    int position_ = 0;
    QStringList absorbed_;
    std::optional<PluginCallLock> lock_;  // held while the function table is read
};

template <typename Net>
bool Compiler<Net>::fail() {
    lock_.reset();
    // The faults are the schematic's: the file is named before them, unless
    // they name it themselves.
    const QString& source = netlist().SourcePath;
    const QString name = QFileInfo(source).fileName();
    if (!source.isEmpty() &&
        std::none_of(messages_.begin(), messages_.end(), [&](const QString& m) { return m.contains(name); }))
        messages_.prepend(QStringLiteral(u"Ошибка в схеме %1:").arg(source));
    return failBuildStage(messages_);
}

// The function-table entries of each component's prototype, in table order.
template <typename Net>
void Compiler<Net>::collectCandidates() {
    QHash<QString, std::vector<int>> byName;
    const std::uint32_t n = funcCount();
    for (std::uint32_t k = 0; k < n; ++k) byName[pluginLibraryText(func(static_cast<int>(k)).NameFunc)].push_back(static_cast<int>(k));
    // Each prototype's run once, in the pool; then a run per overloaded component.
    QHash<QString, CandidateRun> runs;
    candPool_.clear();
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        runs.insert(it.key(), {static_cast<std::uint32_t>(candPool_.size()), static_cast<std::uint32_t>(it.value().size())});
        candPool_.insert(candPool_.end(), it.value().begin(), it.value().end());
    }
    candidates_.assign(comps_.size(), {});
    const QString* lastName = nullptr;  // records of one prototype often share its text
    CandidateRun lastRun;
    for (std::size_t i = 0; i < comps_.size(); ++i) {
        const QString& name = comps_[i].originalName;
        if (!lastName || !(name.constData() == lastName->constData() && name.size() == lastName->size())) {
            const auto it = runs.constFind(name);
            lastRun = it == runs.cend() ? CandidateRun{} : it.value();
            lastName = &name;
        }
        CandidateRun run = lastRun;
        if (run.count > 1) {
            const auto start = static_cast<std::uint32_t>(candPool_.size());
            for (std::uint32_t j = 0; j < run.count; ++j) candPool_.push_back(candPool_[run.start + j]);
            run.start = start;
        }
        candidates_[i] = run;
    }
}

// The component takes function k; its pins type their nets.
// The first pass also reports unconnected inputs and both lines of a conflict.
template <typename Net>
void Compiler<Net>::resolve(int i, int k, bool firstPass) {
    OpisComponent_type& c = comps_[i];
    const OpisFuncMicroProg_type& f = func(k);
    c.CountPin = f.CountPinFunc;
    c.NumOpisFunc = k;
    c.SizeRam = f.SizeRamFunc;
    c.SizeNV = f.SizeNVFunc;
    // A record holds pins 1..1023 only: such a function cannot be laid out.
    if (f.CountPinFunc > MaxPinNumber) {
        report(QStringLiteral(u"Для компонента: ") + c.compInst + QStringLiteral(u" количество pin > ") +
               QString::number(kPinLimitText));
        return;
    }
    // A net on a pin the function lacks is a wire the schematic draws to
    // nowhere: named as it stands, not as the unconnected pin it leaves.
    for (const PinNetRef& pn : conn(static_cast<std::size_t>(i)))
        if (pn.pin > c.CountPin)
            report(QStringLiteral(u"у компонента %1 нет вывода %2").arg(c.compInst).arg(pn.pin));
    PinCursor pins(conn(static_cast<std::size_t>(i)));
    for (int p = 1; p <= c.CountPin; ++p) {
        const std::uint8_t fl = flag(k, p);
        const std::uint8_t type = fl & kTypeMask;
        c.setPinType(p, type);
        if (type > nettype::Txt)
            report(QStringLiteral(u"Для компонента: ") + c.compInst + QLatin1Char('/') + c.originalName +
                   QStringLiteral(u" неизвестный тип ножки ") + QString::number(p) + QStringLiteral(u" (") +
                   QString::number(type) + QStringLiteral(u")!"));
        const PinNetRef* pn = pins.at(p);
        if (!pn) {
            if (firstPass && (fl & kModeMask) == kModeInput)
                report(QStringLiteral(u"Для компонента: ") + c.compInst + QStringLiteral(u" не определен pin номер ") +
                       QString::number(p));
            continue;
        }
        if (pn->net < 0) continue;
        Net& v = nets_[pn->net];
        const QString& net = v.NameNet;
        if (v.TypeNet == nettype::Untyped) {
            v.TypeNet = type;
            v.OrderTypeNet = ++typingCounter_;
        } else if (v.TypeNet != type) {
            report(QStringLiteral(u"Для net: ") + net + QStringLiteral(u" определение типов не соответствует друг другу!"));
            if (firstPass)
                report(QStringLiteral(u"       расшифровка:  тип net - ") + netTypeName(v.TypeNet) +
                       QStringLiteral(u" новый тип  - ") + netTypeName(type) + QStringLiteral(u" компонет ") +
                       c.compInst + QLatin1Char('/') + c.originalName + QStringLiteral(u" ножка ") +
                       QString::number(p));
        }
    }
}

// Overloaded prototypes take the types of their nets, as far as known.
template <typename Net>
void Compiler<Net>::typeOverloaded() {
    for (std::size_t i = 0; i < comps_.size(); ++i) {
        if (candidates_[i].count < 2) continue;
        overloaded_.push_back(static_cast<int>(i));
        OpisComponent_type& c = comps_[i];
        const int first = firstCandidate(i);
        c.CountPin = func(first).CountPinFunc;
        const int last = std::min<int>(c.CountPin, MaxPinNumber);
        PinCursor pins(conn(static_cast<std::size_t>(i)));
        for (int p = 1; p <= last; ++p) {
            const PinNetRef* pn = pins.at(p);
            if (!pn) {
                if ((flag(first, p) & kModeMask) == kModeInput)
                    report(QStringLiteral(u"Для компонента: ") + c.compInst +
                           QStringLiteral(u" не определен pin номер ") + QString::number(p));
                continue;
            }
            std::uint8_t type = pn->net < 0 ? nettype::Untyped : nets_[pn->net].TypeNet;
            // A parameter's value net that nothing types yet is a 16-bit word,
            // or a 32-bit one for a 4-byte parameter (its prototypes, integer
            // and float, have no 16-bit overload to fall back on).
            if (p == 1 && type == nettype::Untyped &&
                (c.originalName.startsWith(QStringLiteral("UST")) || c.originalName.startsWith(QStringLiteral("TEK"))))
                type = is32BitProto(c.originalName) ? nettype::S32 : nettype::S16;
            c.setPinType(p, type);
        }
    }
}

// Drop the overloads that do not fit the known pin types, resolve the
// components left with one, and carry the new net types to untyped pins, until
// a round resolves nothing.
template <typename Net>
void Compiler<Net>::resolutionRounds() {
    for (;;) {
        // overload filter
        for (int i : overloaded_) {
            CandidateRun& run = candidates_[i];
            if (run.count < 2) continue;
            const OpisComponent_type& c = comps_[i];
            // The kept ones move to the front of the component's own run.
            std::uint32_t kept = 0;
            for (std::uint32_t j = 0; j < run.count; ++j) {
                const int k = candPool_[run.start + j];
                if (func(k).CountPinFunc != c.CountPin) {
                    report(QStringLiteral(u"Для CompIns: ") + c.compInst + QLatin1Char('/') + c.originalName +
                           QStringLiteral(u" в разных перезагрузках не совпадает количество pin!"));
                    continue;
                }
                bool match = true;
                PinCursor pins(conn(static_cast<std::size_t>(i)));
                for (int p = 1; p <= c.CountPin && match; ++p) {
                    const std::uint8_t fl = flag(k, p);
                    if ((fl & kModeMask) == kModeOutput && !pins.at(p)) continue;
                    const std::uint8_t pt = c.PinType(p);
                    if (pt == nettype::Untyped) continue;
                    if ((fl & kTypeMask) != pt) match = false;
                }
                if (match) candPool_[run.start + kept++] = k;
            }
            run.count = kept;
        }
        // resolution
        int resolved = 0;
        for (std::size_t i = 0; i < comps_.size(); ++i) {
            if (comps_[i].NumOpisFunc >= 0 || candidates_[i].count != 1) continue;
            resolve(static_cast<int>(i), firstCandidate(i), false);
            ++resolved;
        }
        // propagation
        for (int i : overloaded_) {
            OpisComponent_type& c = comps_[i];
            for (const PinNetRef& pn : conn(static_cast<std::size_t>(i)))
                if (pn.net >= 0 && c.PinType(pn.pin) == nettype::Untyped) c.setPinType(pn.pin, nets_[pn.net].TypeNet);
        }
        if (resolved == 0) break;
    }
}

// Every component needs a function of the right kind.
template <typename Net>
void Compiler<Net>::checkPrototypes() {
    auto exemptNoFunc = [](std::uint8_t k) { return k >= 7 && k <= 11; };
    auto exemptBlock = [this](std::uint8_t k) {
        return adr32_ ? ((k >= 7 && k <= 10) || (k >= 12 && k <= 14)) : (k >= 7 && k <= 11);
    };
    const std::uint32_t n = funcCount();
    for (std::size_t i = 0; i < comps_.size(); ++i) {
        const OpisComponent_type& c = comps_[i];
        if (c.NumOpisFunc < 0) {
            if (!exemptNoFunc(c.KindComp))
                report(QStringLiteral(u"Для CompIns: ") + c.compInst + QLatin1Char('/') + c.originalName +
                       QStringLiteral(u" не определен прототип!"));
            continue;
        }
        if (static_cast<std::uint32_t>(c.NumOpisFunc) >= n) {
            // A function index outside the table: name the record and go on.
            dialogs().showMessage(QStringLiteral("Error: TblOpisComponentAll[") + QString::number(i) +
                                  QStringLiteral("].NumOpisFunc=") + QString::number(c.NumOpisFunc) +
                                  QStringLiteral("\n\rTblOpisComponentAll[") + QString::number(i) +
                                  QStringLiteral("].compInst=") + c.compInst);
            continue;
        }
        const bool block = func(c.NumOpisFunc).IsBlockFunc != 0;
        const bool mismatch = c.KindComp == kind::Function ? !block : (!exemptBlock(c.KindComp) && block);
        if (mismatch)
            report(QStringLiteral(u"Для CompIns: ") + c.compInst + QLatin1Char('/') + c.originalName +
                   QStringLiteral(u" тип прототипа не соответствует типу блока!"));
    }
}

// Every net must end with a type.
template <typename Net>
void Compiler<Net>::checkUntypedNets() {
    QStringList names;
    for (const Net& v : nets_)
        if (v.TypeNet == nettype::Untyped) names.append(v.NameNet);
    if (!names.isEmpty())
        report(QStringLiteral(u"Для net: ") + names.join(QStringLiteral(", ")) + QStringLiteral(u" не определены типы!"));
}

// The table of net types, in typing order, then the untyped nets.
// Built straight in the code page: the log has a line per net.
template <typename Net>
void Compiler<Net>::writeCompileLog() {
    // A line is at most 83 bytes: a name of 50, the longest type name (17),
    // the mark, ten digits and CR LF; the text is written out a piece at a
    // time, and room for a piece and a line more (with the room a line's tail
    // is written into) is made once, so it is never moved while it grows.
    const QString path = compileLogPath(projectPath_);
    constexpr qsizetype PieceBytes = 1 << 20;
    const auto& open = netCompilerHooks().openCompileLog;
    const std::unique_ptr<PieceOutput> log = open ? open(path) : std::make_unique<ReportWriter>(path);
    // A build holds its log until it succeeds; a build that fails (here or at
    // any later stage) keeps it under a name of its own, which the pane names
    // (its untyped nets are found there, not in the last build's log).
    // Writes out what `out` holds once it is a piece's worth, and empties it
    // (the room stays for the next piece).
    const auto flush = [&](QByteArray& bytes, qsizetype atLeast) {
        if (bytes.size() < atLeast) return;
        log->append(bytes);
        bytes.resize(0);
    };
    QByteArray out;
    out.reserve(std::min<qsizetype>(static_cast<qsizetype>(nets_.size()) * 84, PieceBytes) + 512);
    QByteArray typeNames[256];
    auto line = [&](const Net& v, const char* mark, int order) {
        const qsizetype start = out.size();
        appendCp1251(out, v.NameNet);
        QByteArray& type = typeNames[v.TypeNet];
        if (type.isEmpty()) type = toCp1251(netTypeName(v.TypeNet));
        // The rest of the line is written in place, in room made once for
        // its longest form: padding, type, padding, mark, number, CR LF.
        const qsizetype nameEnd = out.size();
        const std::size_t markSize = std::strlen(mark);
        out.resize(nameEnd + 30 + type.size() + 55 + qsizetype(markSize) + 12 + 2);
        char* const base = out.data() + start;
        char* p = out.data() + nameEnd;
        const auto padTo = [&](std::ptrdiff_t width) {
            if (p - base < width) p = std::fill_n(p, width - (p - base), ' ');
        };
        padTo(30);
        p = std::copy_n(type.constData(), type.size(), p);
        padTo(55);
        p = std::copy_n(mark, markSize, p);
        if (order > 0) p = std::to_chars(p, p + 12, order).ptr;
        *p++ = '\r';
        *p++ = '\n';
        out.resize(p - out.data());
        flush(out, PieceBytes);
    };
    out.append(compileLogFirstLine());
    // Typing positions run 1, 2, ... without gaps.
    std::vector<int> byOrder(static_cast<std::size_t>(typingCounter_) + 1, -1);
    for (int i = 0; i < static_cast<int>(nets_.size()); ++i) {
        const int o = nets_[i].OrderTypeNet;
        if (nets_[i].TypeNet != nettype::Untyped && o > 0 && o <= typingCounter_) byOrder[o] = i;
    }
    for (int o = 1; o <= typingCounter_; ++o)
        if (byOrder[o] >= 0) line(nets_[byOrder[o]], "//  ", o);
    for (const Net& v : nets_)
        if (v.TypeNet == nettype::Untyped) line(v, "//", 0);
    // A log that cannot be written stops the build: it would be last
    // build's log, or none, beside a project said to be built. The reason
    // already names the file.
    QString error;
    flush(out, 0);
    if (!log->finish(error)) messages_ << error;
}

// Two rules on the modes of the connected pins, asked of the plug-in once
// per pin: a net with a passive pin must not drive an input; and a net takes
// its value from one output: two would write one variable in turn, and two
// setpoints on one net would share one address with the first default lost.
// Constants on one net are reported with their values later. The second rule
// is reported only when the first holds.
template <typename Net>
bool Compiler<Net>::checkPinModes() {
    constexpr std::uint8_t NotAsked = 0xFF;
    std::vector<std::uint8_t> modes(connAll_.size(), NotAsked);  // by connected pin
    std::vector<char> passive(nets_.size(), 0);
    bool anyPassive = false;
    struct Driver {
        int comp = -1;
        int pin = 0;
    };
    std::vector<Driver> first(nets_.size());
    struct SecondDriver {
        Driver first;
        int comp;
        int pin;
        int net;
    };
    std::vector<SecondDriver> seconds;
    for (int i = 0; i < static_cast<int>(comps_.size()); ++i) {
        const OpisComponent_type& c = comps_[i];
        if (c.NumOpisFunc < 0 || static_cast<std::uint32_t>(c.NumOpisFunc) >= funcCount()) continue;
        for (std::size_t k = connStart_[static_cast<std::size_t>(i)]; k < connStart_[static_cast<std::size_t>(i) + 1]; ++k) {
            const PinNetRef& pn = connAll_[k];
            if (pn.net < 0 || pn.pin > c.CountPin) continue;
            const std::uint8_t mode = flag(c.NumOpisFunc, pn.pin) & kModeMask;
            modes[k] = mode;
            if (mode == kModePassive) {
                passive[pn.net] = 1;
                anyPassive = true;
            } else if (mode == kModeOutput) {
                Driver& d = first[static_cast<std::size_t>(pn.net)];
                if (d.comp < 0) {
                    d = {i, pn.pin};
                    continue;
                }
                if (comps_[d.comp].KindComp == kind::Const && c.KindComp == kind::Const) continue;
                seconds.push_back({d, i, pn.pin, pn.net});
            }
        }
    }
    // The inputs on passive nets, by net; within a net in table order.
    struct InputPin {
        int net;
        int comp;
        int pin;
    };
    std::vector<InputPin> inputs;
    if (anyPassive) {
        for (int i = 0; i < static_cast<int>(comps_.size()); ++i)
            for (std::size_t k = connStart_[static_cast<std::size_t>(i)]; k < connStart_[static_cast<std::size_t>(i) + 1]; ++k)
                if (modes[k] == kModeInput && passive[connAll_[k].net]) inputs.push_back({connAll_[k].net, i, connAll_[k].pin});
    }
    std::stable_sort(inputs.begin(), inputs.end(), [](const InputPin& a, const InputPin& b) { return a.net < b.net; });
    bool any = false;
    for (const InputPin& in : inputs) {
        const OpisComponent_type& c = comps_[in.comp];
        // Text parameters take their value texts from a passive net on pins 2 and 4.
        if ((in.pin == 2 || in.pin == 4) && c.originalName.contains(QStringLiteral("_TEXT")) &&
            (c.originalName.contains(QStringLiteral("UST")) || c.originalName.contains(QStringLiteral("TEK"))))
            continue;
        report(QStringLiteral(u"Net: ") + nets_[in.net].NameNet + QStringLiteral(u" (PASSIVE_PIN_MODE) подключена к входу ") +
               QString::number(in.pin) + QLatin1Char(' ') + c.compInst + QStringLiteral(u" !"));
        any = true;
    }
    if (any) return false;
    for (const SecondDriver& s : seconds)
        report(sourcePrefix() + QStringLiteral(u"У net: %1 два выхода - %2 (вывод %3) и %4 (вывод %5)!")
                                    .arg(nets_[s.net].NameNet, comps_[s.first.comp].compInst)
                                    .arg(s.first.pin)
                                    .arg(comps_[s.comp].compInst)
                                    .arg(s.pin));
    return seconds.empty();
}

// The names of the nets the work-memory header declares must be C names
// that the header does not use for anything else: a header that does not
// compile is no build.
template <typename Net>
bool Compiler<Net>::checkHeaderNames() {
    const qsizetype before = messages_.size();
    // The names the header gives its own variables; a block with a state
    // array names it "State_" and the block's name.
    static constexpr QStringView own[] = {u"Net_Fict_bit", u"Net_Fict1_bit", u"Fict_Float", u"Fict_S32"};
    constexpr QStringView StatePrefix = u"State_";
    std::optional<QSet<QStringView>> stateBlocks;  // made when a name asks
    const auto isOwn = [&](QStringView member) {
        if (std::find(std::begin(own), std::end(own), member) != std::end(own)) return true;
        if (!member.startsWith(StatePrefix)) return false;
        if (!stateBlocks) {
            stateBlocks.emplace();
            for (const OpisComponent_type& c : comps_)
                if (c.KindComp == kind::Function && c.SizeRam != 0) stateBlocks->insert(c.compInst);
        }
        return stateBlocks->contains(member.mid(StatePrefix.size()));
    };
    // The nets' names in the header, each to the first net that has it. The
    // keys are views: of the nets' own texts, which stay put while this runs,
    // or of the prefixed names, written one after another into `prefixed`,
    // sized once so that it never moves.
    qsizetype room = 0;
    for (int i : st_.ListNetAll) room += nets_[static_cast<std::size_t>(i)].NameNet.size() + 4;
    QString prefixed;
    prefixed.reserve(room);
    const QChar* const prefixedData = prefixed.constData();
    ViewIndex declared(st_.ListNetAll.size());
    for (int i : st_.ListNetAll) {
        const QString& name = nets_[static_cast<std::size_t>(i)].NameNet;
        QString why = headerSpellingFault(name);
        QStringView member = name;
        if (why.isEmpty()) {
            const QLatin1StringView prefix = headerPrefix(name, nets_[static_cast<std::size_t>(i)].TypeNet == nettype::Bit);
            if (!prefix.isEmpty()) {
                const qsizetype at = prefixed.size();
                prefixed.append(prefix).append(name);
                member = QStringView(prefixed).mid(at);
            }
            if (isReservedHeaderWord(member)) why = reservedWordFault();
        }
        if (why.isEmpty() && member.startsWith(u"Fict_S16_"))
            why = QStringLiteral(u"имя Fict_S16_… заголовок дает своим переменным");
        if (why.isEmpty()) {
            if (isOwn(member)) {
                why = QStringLiteral(u"имя %1 заголовок дает своей переменной").arg(member);
            } else if (const int earlier = declared.findOrAdd(member, i); earlier >= 0) {
                why = QStringLiteral(u"в заголовке совпадает с именем %1 цепи %2")
                          .arg(member, nets_[static_cast<std::size_t>(earlier)].NameNet);
            }
        }
        if (!why.isEmpty())
            report(sourcePrefix() + QStringLiteral(u"Имя net \"%1\" не годится для заголовка _RAM.h: %2!").arg(name, why));
    }
    Q_ASSERT(prefixed.constData() == prefixedData);
    (void)prefixedData;
    // A block's name stands as it is in the list of blocks and names its state array.
    for (const OpisComponent_type& c : comps_) {
        if (c.KindComp != kind::Function) continue;
        QString why = headerSpellingFault(c.compInst);
        // A name the header would prefix starts with a digit, which a block's
        // name may not; one it would not must be no reserved word.
        if (why.isEmpty() && !headerPrefix(c.compInst, false).isEmpty()) why = QStringLiteral(u"начинается с цифры");
        else if (why.isEmpty() && isReservedHeaderWord(c.compInst)) why = reservedWordFault();
        if (!why.isEmpty())
            report(sourcePrefix() +
                   QStringLiteral(u"Имя блока \"%1\" не годится для заголовка _RAM.h: %2!").arg(c.compInst, why));
    }
    return messages_.size() == before;
}

// The formula components' expressions, encoded for the image.
template <typename Net>
bool Compiler<Net>::encodeFormulas() {
    st_.ListFrmComp.clear();
    for (int i = 0; i < static_cast<int>(comps_.size()); ++i)
        if (comps_[i].KindComp == kind::Formula) st_.ListFrmComp.push_back(i);
    st_.FormulaCode.assign(st_.ListFrmComp.size(), {});
    st_.FormulaCodeTMS.assign(st_.ListFrmComp.size(), {});
    for (std::size_t j = 0; j < st_.ListFrmComp.size(); ++j) {
        const QString& text = comps_[st_.ListFrmComp[j]].wholeValue();
        st_.FormulaCode[j] = EncodeFormula(text, false);
        st_.FormulaCodeTMS[j] = EncodeFormula(text, true);
        if (st_.FormulaCode[j].isEmpty())
            report(sourcePrefix() + QStringLiteral(u"Не расшифрована формула: ") + text + QStringLiteral(u" (компонент ") +
                   comps_[st_.ListFrmComp[j]].compInst + QStringLiteral(u")!"));
    }
    return messages_.isEmpty();
}

// The constant components: values read, sorted by type, and no two on one net.
template <typename Net>
bool Compiler<Net>::collectConstants() {
    messages_.clear();
    st_.ListConstComp.clear();
    st_.ListConstFloat.clear();
    st_.ListConstS32.clear();
    st_.ListConstS16.clear();
    for (int i = 0; i < static_cast<int>(comps_.size()); ++i)
        if (comps_[i].KindComp == kind::Const) st_.ListConstComp.push_back(i);
    QHash<QString, std::vector<int>> byNet;  // positions in ListConstComp per pin-1 net
    for (int pos = 0; pos < static_cast<int>(st_.ListConstComp.size()); ++pos) {
        const int i = st_.ListConstComp[pos];
        OpisComponent_type& c = comps_[i];
        const std::uint8_t type = c.PinType(1);
        std::uint32_t value = 0;
        QString refusal;
        const bool parsed = ParseConstValue(c.wholeValue(), type, value, &refusal);
        if (parsed)
            c.ConstValue = static_cast<std::int32_t>(value);
        else if (refusal.isEmpty())
            report(sourcePrefix() + QStringLiteral(u"Не расшифровано значение константы %1 = \"%2\"!")
                                        .arg(c.compInst, c.wholeValue()));
        else
            report(sourcePrefix() + QStringLiteral(u"Константа %1 = \"%2\" не помещается в цепь %3 (%4): %5!")
                                        .arg(c.compInst, c.wholeValue(), c.PinNet(1), netTypeName(type), refusal));
        if (type == nettype::Float) st_.ListConstFloat.push_back(i);
        else if (type == nettype::S32) st_.ListConstS32.push_back(i);
        else if (type == nettype::S16) st_.ListConstS16.push_back(i);
        // A bit net gets no word in the image: the drive reads the constant as
        // 0 whatever it says, so one that says 1 is told (any other value
        // is refused above).
        else if (std::uint32_t said = 0;
                 parsed && type == nettype::Bit && !(ParseConstValue(c.wholeValue(), nettype::S32, said) && said == 0))
            mainSink().addLogLine(sourcePrefix() +
                                      QStringLiteral(u"Предупреждение: константа %1 = \"%2\" на битовой цепи %3 не "
                                                     u"занимает слова в образе, в приводе она читается как 0")
                                          .arg(c.compInst, c.wholeValue(), c.PinNet(1)),
                                  LogBlack);
        const QString net = c.PinNet(1);
        if (!net.isEmpty()) byNet[net].push_back(pos);
    }
    // Every pair i < j of constants on one net, in the order of the first one.
    std::vector<std::pair<int, int>> pairs;
    for (auto it = byNet.cbegin(); it != byNet.cend(); ++it) {
        const std::vector<int>& v = it.value();
        for (std::size_t a = 0; a < v.size(); ++a)
            for (std::size_t b = a + 1; b < v.size(); ++b) pairs.emplace_back(v[a], v[b]);
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [a, b] : pairs) {
        const OpisComponent_type& ca = comps_[st_.ListConstComp[a]];
        const OpisComponent_type& cb = comps_[st_.ListConstComp[b]];
        report(QStringLiteral(u"Константы ") + ca.compInst + QStringLiteral(u" и ") + cb.compInst +
               QStringLiteral(u" подключены к одной цепи ") + ca.PinNet(1) + QStringLiteral(u"!"));
    }
    return messages_.isEmpty();
}

// Pools, then the constant or formula that drives each net.
template <typename Net>
void Compiler<Net>::buildConstPools() {
    sortIndexes(st_.ListConstFloat, CompareConstFloat);
    sortIndexes(st_.ListConstS32, CompareConstInt);
    sortIndexes(st_.ListConstS16, CompareConstInt);
    BuildConstPool(st_.PoolConstFloat, st_.ListConstFloat);
    BuildConstPool(st_.PoolConstS32, st_.ListConstS32);
    BuildConstPool(st_.PoolConstS16, st_.ListConstS16);
    progress();

    QHash<QString, int> frmByNet, constByNet;
    for (int j = 0; j < static_cast<int>(st_.ListFrmComp.size()); ++j) {
        const QString net = comps_[st_.ListFrmComp[j]].PinNet(1);
        if (!net.isEmpty() && !frmByNet.contains(net)) frmByNet.insert(net, j);
    }
    for (int i : st_.ListConstComp) {
        const QString net = comps_[i].PinNet(1);
        if (!net.isEmpty() && !constByNet.contains(net)) constByNet.insert(net, i);
    }
    for (Net& v : nets_) {
        v.IdxConstNet = -1;
        v.IdxFrmNet = -1;
        if (const auto f = frmByNet.constFind(v.NameNet); f != frmByNet.cend()) {
            v.IdxFrmNet = f.value();
        } else if (const auto c = constByNet.constFind(v.NameNet); c != constByNet.cend()) {
            if (v.TypeNet == nettype::Float || v.TypeNet == nettype::S32 || v.TypeNet == nettype::S16)
                v.IdxConstNet = comps_[c.value()].ConstIndex;
        }
    }
}

// A net driven by a constant whose value an earlier net already
// carries is dropped; its pins move to the earlier net.
template <typename Net>
void Compiler<Net>::absorbNets() {
    std::vector<Net> all = std::move(nets_);
    nets_.clear();
    nets_.reserve(all.size());
    QHash<std::pair<int, int>, int> keptByConst;  // (type, constant index) -> kept position
    // Pins carry the first record of their net's name: the new name by that record.
    std::vector<QString> renameTo(all.size());
    bool anyRename = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Net& v = all[i];
        if (v.IdxConstNet >= 0) {
            const std::pair<int, int> key(v.TypeNet, v.IdxConstNet);
            if (i > 0) {
                if (const auto it = keptByConst.constFind(key); it != keptByConst.cend()) {
                    const QString& keeper = nets_[it.value()].NameNet;
                    absorbed_.append(QStringLiteral(u"net: ") + keeper + QStringLiteral(u" поглотила net: ") + v.NameNet);
                    const int first = findNet(v.NameNet);
                    if (first >= 0 && renameTo[first].isNull()) {
                        renameTo[first] = keeper;
                        anyRename = true;
                    }
                    continue;
                }
            }
            if (!keptByConst.contains(key)) keptByConst.insert(key, static_cast<int>(nets_.size()));
        }
        nets_.push_back(std::move(v));
    }
    messages_.append(absorbed_);
    if (!anyRename) return;
    for (std::size_t i = 0; i < comps_.size(); ++i)
        for (const PinNetRef& pn : conn(static_cast<std::size_t>(i)))
            if (pn.net >= 0 && !renameTo[pn.net].isNull()) comps_[i].setPinNet(pn.pin, renameTo[pn.net]);
}

// The nets in a list per type, each list in its sort order.
template <typename Net>
void Compiler<Net>::buildTypedLists() {
    st_.ListNetBit.clear();
    st_.ListNetFloat.clear();
    st_.ListNetS32.clear();
    st_.ListNetS16.clear();
    // Each list sized once, from a count of its types.
    std::array<std::size_t, 256> counts{};
    for (const Net& v : nets_) ++counts[v.TypeNet];
    st_.ListNetBit.reserve(counts[nettype::Bit]);
    st_.ListNetFloat.reserve(counts[nettype::Float]);
    st_.ListNetS32.reserve(counts[nettype::S32]);
    st_.ListNetS16.reserve(counts[nettype::S16]);
    for (int i = 0; i < static_cast<int>(nets_.size()); ++i) {
        switch (nets_[i].TypeNet) {
        case nettype::Bit: st_.ListNetBit.push_back(i); break;
        case nettype::Float: st_.ListNetFloat.push_back(i); break;
        case nettype::S32: st_.ListNetS32.push_back(i); break;
        case nettype::S16: st_.ListNetS16.push_back(i); break;
        default: break;
        }
    }
    // The orders of CompareBitNets and CompareTypedNets, with each net's key
    // (its class, its constant or formula index, its name in the code page)
    // made once rather than in every comparison.
    sortNetsByKey(st_.ListNetBit, true);
    sortNetsByKey(st_.ListNetFloat, false);
    sortNetsByKey(st_.ListNetS32, false);
    sortNetsByKey(st_.ListNetS16, false);
    st_.ListNetAll.clear();
    st_.ListNetAll.reserve(st_.ListNetBit.size() + st_.ListNetFloat.size() + st_.ListNetS32.size() + st_.ListNetS16.size());
    for (const auto* l : {&st_.ListNetBit, &st_.ListNetFloat, &st_.ListNetS32, &st_.ListNetS16})
        st_.ListNetAll.insert(st_.ListNetAll.end(), l->begin(), l->end());
    st_.WatchVarList.clear();
}

template <typename Net>
void Compiler<Net>::sortNetsByKey(std::vector<int>& list, bool bitOrder) const {
    // The names in the code page, compared as bytes, are written one after
    // another into one block rather than each into a text of its own.
    struct Key {
        int cls;
        int idx;
        qsizetype offset;
        qsizetype size;
        int item;
    };
    std::vector<Key> keys;
    keys.reserve(list.size());
    qsizetype room = 0;
    for (int i : list) room += nets_[static_cast<std::size_t>(i)].NameNet.size();
    QByteArray names;
    names.reserve(room);
    for (int i : list) {
        const Net& n = nets_[static_cast<std::size_t>(i)];
        Key k{2, 0, 0, 0, i};
        if (bitOrder) {
            if (n.NameNet == u"0_BIT") k.cls = 0;
            else if (n.NameNet == u"1_BIT") k.cls = 1;
        } else if (n.IdxConstNet >= 0) {
            k.cls = 0;
            k.idx = n.IdxConstNet;
        } else if (n.IdxFrmNet >= 0) {
            k.cls = 1;
            k.idx = n.IdxFrmNet;
        }
        if (k.cls == 2) {
            k.offset = names.size();
            appendCp1251(names, n.NameNet);
            k.size = names.size() - k.offset;
        }
        keys.push_back(k);
    }
    const char* const bytes = names.constData();
    const auto name = [bytes](const Key& k) { return std::string_view(bytes + k.offset, static_cast<std::size_t>(k.size)); };
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.cls != b.cls) return a.cls < b.cls;
        if (a.idx != b.idx) return a.idx < b.idx;
        return name(a) < name(b);
    });
    for (std::size_t j = 0; j < keys.size(); ++j) list[j] = keys[j].item;
}

// Absorption is no failure, but the user sees what went where.
template <typename Net>
void Compiler<Net>::showAbsorption() {
    if (absorbed_.isEmpty()) return;
    MainSink& sink = mainSink();
    sink.showLogPanel();
    sink.setLogLines(messages_, LogBlack);
    const QString path = absorptionFilePath(projectPath_);
    QString error;
    if (!writeReport(path, joinTextLines(messages_), error)) sink.addLogLine(error, LogBlack);
    messages_.clear();
}

template <typename Net>
bool Compiler<Net>::run() {
    progress();
    resetFunctionRunnerCounters();
    resetNetCompiler();
    messages_.clear();
    // The function table belongs to the library: read it under the plug-in lock,
    // released before the later stages, which may ask the user.
    lock_.emplace();

    progress();
    buildNetIndex();
    buildPinNets();
    collectCandidates();

    progress();
    const std::uint32_t n = funcCount();
    for (std::size_t i = 0; i < comps_.size(); ++i) {
        if (candidates_[i].count != 1) continue;
        const int k = firstCandidate(i);
        if (adr32_ && k >= kAdr32FirstPassFuncs) continue;
        if (static_cast<std::uint32_t>(k) < n) resolve(static_cast<int>(i), k, true);
    }
    progress32();

    progress();
    typeOverloaded();
    progress32();

    progress();
    resolutionRounds();
    progress32();

    progress();
    checkPrototypes();
    progress32();

    progress();
    checkUntypedNets();
    progress32();

    progress();
    writeCompileLog();

    progress();
    if (!messages_.isEmpty()) return fail();

    progress();
    if (!checkPinModes()) return fail();

    lock_.reset();
    progress();
    if (!encodeFormulas()) return fail();

    progress();
    if (!collectConstants()) return fail();

    progress();
    buildConstPools();

    progress();
    absorbNets();
    // The pin references, the candidates and the name index served up to
    // the absorption: their room goes before the typed lists and the later
    // checks take theirs, which lowers a large netlist's peak.
    dropWorkingLists();

    progress();
    buildTypedLists();
    if (!checkHeaderNames()) return fail();

    progress();
    showAbsorption();

    progress();
    st_.ListTextComp.clear();
    st_.ListPrmComp.clear();
    for (int i = 0; i < static_cast<int>(comps_.size()); ++i) {
        if (comps_[i].KindComp == kind::Text) st_.ListTextComp.push_back(i);
        else if (comps_[i].KindComp == kind::Param) st_.ListPrmComp.push_back(i);
    }
    sortIndexes(st_.ListTextComp, CompareTextComp);
    PreparePrmNumGaps();
    progress();
    sortIndexes(st_.ListPrmComp, CompareParamComp);

    progress();
    // The value texts of list parameters come from their input pins.
    const PinFlagFn pinFlag = [this](int c, int p) -> std::uint8_t {
        const int k = comps_[static_cast<std::size_t>(c)].NumOpisFunc;
        if (k < 0 || static_cast<std::uint32_t>(k) >= funcCount()) return 0xFF;
        PluginCallLock lock;
        return flag(k, p);
    };
    if (!BuildParamTable(messages_, pinFlag)) return fail();

    progress();
    st_.ListFuncComp.clear();
    // Sized once: a list that grows a large netlist's worth leaves the blocks it outgrew.
    st_.ListFuncComp.reserve(static_cast<std::size_t>(std::count_if(
        comps_.begin(), comps_.end(), [](const OpisComponent_type& c) { return c.KindComp == kind::Function; })));
    for (int i = 0; i < static_cast<int>(comps_.size()); ++i)
        if (comps_[i].KindComp == kind::Function) st_.ListFuncComp.push_back(i);

    progress();
    if (!BuildGroups()) return false;
    progress();
    if (!BuildMenus()) return false;
    progress();
    if (!(model().ProjectNastr.YesPoliLang ? BuildJrnPrmN() : BuildJrnPrm())) return false;

    progress();
    for (TParam& prm : model().TblParam) {
        if ((prm.FLGPRM & 0x1F) != 0) continue;
        prm.OFSHLP.clear();
        prm.TextNet.clear();
    }

    progress();
    const bool ordered = CheckFuncOrder(mode_ != 0);
    // The ready marks are set; the name index behind them is built again
    // should a later order want it, and would otherwise hold its megabytes
    // of a large netlist through every stage to come.
    st_.NetNames16 = NetNameIndex{};
    st_.NetNames32 = NetNameIndex{};
    if (!ordered) return false;

    progress();
    return true;
}

// The records of a net name, from the index kept for the ready marks (the
// function order sets them once per output pin). The index is rebuilt when
// the table it was made from changed.
// The slot of a name: the one holding it, or the empty one where it goes.
template <typename Net>
NetNameIndex::Slot& nameSlot(NetNameIndex& ix, const std::vector<Net>& nets, const QString& name, std::uint32_t h) {
    const std::size_t mask = ix.slots.size() - 1;
    for (std::size_t k = h & mask;; k = (k + 1) & mask) {
        NetNameIndex::Slot& s = ix.slots[k];
        if (s.first == 0) return s;
        if (s.hash == h && nets[static_cast<std::size_t>(s.first - 1)].NameNet == name) return s;
    }
}

template <typename Net>
void rebuildNames(NetNameIndex& ix, const std::vector<Net>& nets) {
    std::size_t cap = 16;
    while (cap < 2 * nets.size()) cap *= 2;
    ix.slots.assign(cap, NetNameIndex::Slot{});
    ix.next.assign(nets.size(), -1);
    // Backwards, so each name's chain runs in table order.
    for (int i = static_cast<int>(nets.size()) - 1; i >= 0; --i) {
        const QString& name = nets[static_cast<std::size_t>(i)].NameNet;
        const auto h = static_cast<std::uint32_t>(qHash(name));
        NetNameIndex::Slot& s = nameSlot(ix, nets, name, h);
        s.hash = h;
        ix.next[static_cast<std::size_t>(i)] = s.first - 1;  // record + 1; 0: none yet
        s.first = i + 1;
    }
    ix.table = nets.data();
    ix.size = nets.size();
}

// Calls fn with every record of the name, in table order; false when none.
// The index follows the table: a record renamed since it was built is
// caught by the name check, and the index is built anew.
template <typename Net, typename Fn>
bool forRecordsNamed(NetNameIndex& ix, const std::vector<Net>& nets, const QString& name, Fn fn) {
    if (ix.table != nets.data() || ix.size != nets.size() || ix.slots.empty()) rebuildNames(ix, nets);
    const auto h = static_cast<std::uint32_t>(qHash(name));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int first = nameSlot(ix, nets, name, h).first;
        bool stale = false;
        if (first != 0) {
            for (int i = first - 1; i >= 0; i = ix.next[static_cast<std::size_t>(i)])
                stale = stale || nets[static_cast<std::size_t>(i)].NameNet != name;
        } else {
            for (const Net& v : nets) stale = stale || v.NameNet == name;
            if (!stale) return false;
        }
        if (!stale) {
            for (int i = first - 1; i >= 0; i = ix.next[static_cast<std::size_t>(i)]) fn(i);
            return true;
        }
        rebuildNames(ix, nets);
    }
    return false;
}

template <typename Net>
int isReady(NetNameIndex& ix, const std::vector<Net>& nets, const QString& name) {
    int ready = -1;
    forRecordsNamed(ix, nets, name, [&](int i) {
        if (ready < 0) ready = nets[static_cast<std::size_t>(i)].ReadyNet ? 1 : 0;
    });
    return ready;
}

template <typename Net>
void setReady(NetNameIndex& ix, std::vector<Net>& nets, const QString& name) {
    forRecordsNamed(ix, nets, name, [&](int i) { nets[static_cast<std::size_t>(i)].ReadyNet = 1; });
}

}  // namespace

NetCompilerState& netCompiler() {
    static NetCompilerState state;
    return state;
}

void resetNetCompiler() { netCompiler() = NetCompilerState{}; }

NetCompilerHooks& netCompilerHooks() {
    static NetCompilerHooks hooks;
    return hooks;
}

namespace {
QStringList& stageFailure() {
    static QStringList m;
    return m;
}
}  // namespace

const QStringList& buildStageFailure() { return stageFailure(); }
void clearBuildStageFailure() { stageFailure().clear(); }

bool failBuildStage(const QStringList& messages) {
    stageFailure() = messages;
    MainSink& sink = mainSink();
    sink.showLogPanel();
    sink.setLogLines(messages, LogBlack);
    NetCompilerHooks& hooks = netCompilerHooks();
    if (hooks.resetProject) {
        hooks.resetProject(false);
    } else if (projectHooks().resetProject) {
        projectHooks().resetProject(false);
    } else {
        resetNetCompiler();
        resetNetlist();
        model().clearBuildTables();
    }
    return false;
}

QString HeaderMemberName(const QString& net, bool bit, QString* why) {
    QString fault = headerSpellingFault(net);
    QString member;
    if (fault.isEmpty()) {
        member = HeaderPrefixedName(net, bit);
        if (isReservedHeaderWord(member)) fault = reservedWordFault();
    }
    if (why) *why = fault;
    return fault.isEmpty() ? member : QString();
}

QString HeaderPrefixedName(const QString& net, bool bit) {
    const QLatin1StringView prefix = headerPrefix(net, bit);
    if (prefix.isEmpty()) return net;
    QString member;
    member.reserve(prefix.size() + net.size());
    return member.append(prefix).append(net);
}

QString netTypeName(std::uint8_t type) {
    switch (type) {
    case nettype::Float: return QStringLiteral("FLOAT_PIN_TYPE");
    case nettype::S32: return QStringLiteral("S32_PIN_TYPE");
    case nettype::S16: return QStringLiteral("S16_PIN_TYPE");
    case nettype::Bit: return QStringLiteral("BIT_PIN_TYPE");
    case nettype::Txt: return QStringLiteral("TXT_PIN_TYPE");
    case nettype::Untyped: return QStringLiteral(u"НЕ ОПРЕДЕЛЕНО");
    default: return QStringLiteral(u"Ошибка компиляции");
    }
}

QString compileLogPath(const QString& projectPath) { return changeFileExt(projectPath, QStringLiteral(".log")); }

QByteArray compileLogFirstLine() { return toCp1251(QStringLiteral(u"           Типы NET")) + "\r\n"; }

QString absorptionFilePath(const QString& projectPath) {
    return filePath(projectPath) + QStringLiteral("AbsorptionNet_") +
           changeFileExt(extractFileName(projectPath), QStringLiteral(".txt"));
}

bool compileNets(bool adr32, const TRIFaceGUI* iface, const QString& projectPath, std::uint8_t mode) {
    if (adr32) return Compiler<TNetVarAdr32>(true, iface, projectPath, mode).run();
    return Compiler<TNetVar>(false, iface, projectPath, mode).run();
}

bool PrepareStructAdr16(std::uint8_t mode) {
    return compileNets(false, pluginState().IFaceGUI, projectFileState().ProjectPath, mode);
}

bool PrepareStructAdr32(std::uint8_t mode) {
    return compileNets(true, pluginState().IFaceGUIAdr32, projectFileState().ProjectPath, mode);
}

int IsNetVarReady(const QString& name) {
    NetCompilerState& st = netCompiler();
    return model().ProjectNastr.CodAdrShbln ? isReady(st.NetNames32, netlist().TblNetVar32, name)
                                            : isReady(st.NetNames16, netlist().TblNetVar16, name);
}

void SetNetVarReady(const QString& name) { setReady(netCompiler().NetNames16, netlist().TblNetVar16, name); }
void SetNetVarReadyAdr32(const QString& name) { setReady(netCompiler().NetNames32, netlist().TblNetVar32, name); }

namespace {
const ProjectStateRegistrar kNetCompilerUnit{"compiler.netCompiler", session_order::NetCompiler, resetNetCompiler, [] {
    const NetCompilerState& s = netCompiler();
    return s.ListFrmComp.empty() && s.ListConstComp.empty() && s.ListConstFloat.empty() && s.ListNetBit.empty() &&
           s.ListNetFloat.empty() && s.ListNetS32.empty();
}};
}  // namespace

HookList hookList(const NetCompilerHooks& s) {
    return {
        optionalHook("resetProject", s.resetProject),  // unset falls back to projectHooks().resetProject
        optionalHook("openCompileLog", s.openCompileLog),  // set while a build holds its outputs
    };
}

}  // namespace movra
