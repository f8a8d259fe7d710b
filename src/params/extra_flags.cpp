/*
 * Keeps the project-wide names of the 32 extra flags and the bit rules and grid texts for each
 * parameter's SHORTNAME word. The names live in function-local statics, next to what the last read
 * of [NameDopFlag] gave: the count, the spellings of bits 0 and 1, and any damage.
 * resetDopFlagNames clears all of it, ReadDopFlagNames resets and then fills it, and
 * SaveDopFlagNames uses it to decide what to write. The section is registered with
 * platform/ini_keep through kNamesKind, so a section that failed to load is written back
 * untouched.
 */
#include "params/extra_flags.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>

#include "core/key_decl.h"
#include "core/project_file.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "core/value_format.h"
#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"

namespace movra {
namespace {

const QString kSection = QStringLiteral("NameDopFlag");
// The names of the extra flags: their count, then "Name_<bit>" each.
constexpr KeyDecl kDopFlagKeys[] = {
    {"NameDopFlag", "count", KeyKind::Count, countRange(DopFlagCount)},
    {"NameDopFlag", "Name_", KeyKind::Text},
};
// The declaration the read looks its keys up in, so the key names and the count's range come from
// kDopFlagKeys.
constexpr KeyDeclFile kDopFlagFile{"<project>.ini", kDopFlagKeys};

// Second-word records (format sec2Frmt) carry no flag word: the toggle refuses them and their
// address and mask cells stay empty.
bool isSecondWord(const TParam& p) { return flgFormat(p.FLGPRM) == sec2Frmt; }

// Only bits 0 and 1 have built-in names; the other 30 entries are empty strings.
DopFlagNameList builtInNames() {
    DopFlagNameList n;
    n[0] = QStringLiteral("ASU Wr");
    n[1] = QStringLiteral("USB Wr");
    return n;
}

const KeptIniKind kNamesKind{QStringLiteral("<project>.ini [NameDopFlag]")};

// Empty while the section loaded; it holds the read's error summary otherwise.
QString& namesDamage() {
    static QString d;
    return d;
}

// The names of bits 0 and 1 as the file gave them (none when it gave none; a
// name given empty is the file's name too): the window shows them (its own
// fixed spellings where the file gave none), and a save of the other names
// leaves the file's spellings as they stand.
std::array<std::optional<QString>, 2>& fixedNamesAsRead() {
    // Each element is unset until a successful read gives that bit's name.
    static std::array<std::optional<QString>, 2> n;
    return n;
}

// The count the file gave (all the bits when it gave none): a save writes as
// many names, more only when a name past it is set, never empty rows up to
// 32 for one name typed.
int& countAsRead() {
    // Starts at DopFlagCount so that a reset state behaves as if the file gave every bit.
    static int n = DopFlagCount;
    return n;
}

// Rows written = the larger of the count read and 1 + the highest named bit. Example: the file
// gave count 3 and a name is typed at bit 5, so Name_0..Name_5 are written with count 6. With no
// section read (count 0) and only the built-in names, 2 rows are written.
void writeNames(IniFile& ini, const DopFlagNameList& names) {
    const int count = std::max(countAsRead(), dopFlagShownBits(names));
    ini.writeString(kSection, QStringLiteral("count"), QString::number(count));
    for (int b = 0; b < count; ++b)
        ini.writeString(kSection, QStringLiteral("Name_%1").arg(b), names[std::size_t(b)]);
}

}  // namespace

DopFlagNameList& DopFlagNames() {
    static DopFlagNameList names = builtInNames();
    return names;
}

void resetDopFlagNames() {
    // A full reset also forgets the kept-section record, so the next save no longer protects a
    // section from an earlier project.
    DopFlagNames() = builtInNames();
    namesDamage().clear();
    fixedNamesAsRead() = {};
    countAsRead() = DopFlagCount;
    forgetKeptIni(kNamesKind);
}

namespace {
// The names are the open project's.
const ProjectStateRegistrar kDopFlagNamesUnit{"params.dopFlagNames", session_order::ProjectSettings + 2,
                                              resetDopFlagNames,
                                              [] { return DopFlagNames() == builtInNames() && namesDamage().isEmpty(); }};
}  // namespace

QString dopFlagNamesKind() { return kNamesKind; }
QString dopFlagNamesDamage() { return namesDamage(); }

bool ReadDopFlagNames(const QString& iniPath) {
    // Resetting first means every early return, including a damaged section, leaves the built-in
    // names in force.
    resetDopFlagNames();
    if (iniPath.isEmpty()) return true;
    const IniFile file(iniPath);
    // Each outcome registers the read with ini_keep, passing the sections left unloaded and a
    // writer that rebuilds the section from the current names.
    const auto note = [&](const QStringList& unloaded) {
        noteKeptIniRead(kNamesKind, iniPath, unloaded, [](IniFile& out) { writeNames(out, DopFlagNames()); },
                        namesDamage());
    };
    // A missing file or section is not damage: the built-in names stay and the read reports
    // success.
    if (!file.fileExisted() || !file.sectionExists(kSection)) {
        // No names given: a save writes as many as the names set reach.
        countAsRead() = 0;
        note({});
        return true;
    }
    FieldReport report(iniPath);
    // An unreadable file or a foreign encoding is recorded as a section error before any key is
    // parsed, so the parse below is skipped.
    if (file.unreadable()) report.invalid(QStringLiteral("[%1]").arg(kSection), QString(), file.readError());
    else if (!file.foreignEncoding().isEmpty())
        report.invalid(QStringLiteral("[%1]").arg(kSection), QString(),
                       foreignEncodingMessage(iniPath, file.foreignEncoding()));
    DopFlagNameList names = builtInNames();
    std::int32_t count = 0;
    // Names are parsed into a local copy and reach DopFlagNames() only when the whole section is
    // clean.
    if (report.clean()) {
        StrictIni ini(file, report);
        const KeyDecl& countKey = declaredKey(kDopFlagFile, "NameDopFlag", "count");
        // Name_0..Name_<count-1> are read only when "count" is present and inside its declared
        // range; each missing name key makes the report unclean.
        if (ini.required(kSection, QString::fromLatin1(countKey.key), countKey.range, count))
            for (int b = 0; b < count; ++b)
                ini.requiredString(kSection, declaredKeyText(kDopFlagFile, "NameDopFlag", "Name_", QString::number(b)),
                                   names[std::size_t(b)]);
        noteIniLineDamage(file, kSection, report);
    }
    // On damage the section is listed as unloaded, so ini_keep leaves it on disk unchanged at the
    // next save.
    if (!report.clean()) {
        namesDamage() = report.summary();
        mainSink().addLogLine(QStringLiteral(u"Названия дополнительных флагов не загружены (секция [%1] "
                                             u"останется в файле как есть):\n")
                                      .arg(kSection) +
                                  namesDamage(),
                              0xFFFF0000);
        note({kSection});
        return false;
    }
    DopFlagNames() = names;
    fixedNamesAsRead() = {};
    // Only bits below the count read keep their file spelling: with count 1, only bit 0's name is
    // recorded.
    for (int b = 0; b < 2 && b < count; ++b) fixedNamesAsRead()[std::size_t(b)] = names[std::size_t(b)];
    countAsRead() = count;
    note({});
    return true;
}

void installExtraFlagHooks() {
    // The project load calls this hook to read [NameDopFlag] from the project INI.
    projectHooks().readWindowSections = [] { ReadDopFlagNames(projectIniPath()); };
}

QString dopFlagAsuName() { return QStringLiteral("ASU_Wr"); }
std::array<std::optional<QString>, 2> dopFlagFixedNamesAsRead() { return fixedNamesAsRead(); }
QString dopFlagUsbName() { return QStringLiteral("USB_Wr"); }

int dopFlagShownBits(const DopFlagNameList& names) {
    // Scans from bit 31 down, so empty names below the highest named bit still count as shown.
    for (int b = DopFlagCount - 1; b >= 0; --b)
        if (!names[std::size_t(b)].isEmpty()) return b + 1;
    return 0;
}

bool dopFlagAsuAllowed(const TParam& p) { return flgUserView(p.FLGPRM) || flgUserEdit(p.FLGPRM); }

bool ToggleDopFlag(TParam& p, int bit) {
    // Checking the range first keeps the shift below 32 bits.
    if (bit < 0 || bit >= DopFlagCount || isSecondWord(p)) return false;
    const std::uint32_t mask = 1u << bit;
    const bool set = (p.SHORTNAME & mask) == 0;
    // The right is checked only when bit 0 is being set; clearing it always succeeds.
    if (set && bit == 0 && !dopFlagAsuAllowed(p)) return false;
    p.SHORTNAME ^= mask;
    return true;
}

void setAllAsuWr(std::vector<TParam>& tbl, bool on) {
    for (TParam& p : tbl) {
        // Turning on sets bit 0 only where dopFlagAsuAllowed holds and clears it everywhere else.
        const bool bit = on && dopFlagAsuAllowed(p);
        p.SHORTNAME = bit ? (p.SHORTNAME | 1u) : (p.SHORTNAME & ~1u);
    }
}

void setAllUsbWr(std::vector<TParam>& tbl, bool on) {
    for (TParam& p : tbl) {
        // The match is case-sensitive, so names containing "ust" do not get the bit.
        const bool bit = on && p.Name.contains(QStringLiteral("UST"));
        p.SHORTNAME = bit ? (p.SHORTNAME | 2u) : (p.SHORTNAME & ~2u);
    }
}

QString dopFlagAddressText(const TParam& p, bool hex) {
    if (isSecondWord(p)) return {};
    // Example: IDGR 3 and IDPRM 5 give 3 * 128 + 5 = 389, shown as "3(5) = 389".
    const std::uint32_t address = std::uint32_t(p.IDGR) * 128u + p.IDPRM;
    return QStringLiteral("%1(%2) = ").arg(p.IDGR).arg(p.IDPRM) +
           (hex ? IntToHex(address, 8) : QString::number(address));
}

QString dopFlagMaskText(const TParam& p, bool hex) {
    if (isSecondWord(p)) return {};
    return hex ? IntToHex(p.SHORTNAME, 8) : QString::number(p.SHORTNAME);
}

QString dopFlagInfoText(const std::vector<TParam>& tbl, const DopFlagNameList& names, int row, int column,
                        bool doubleClick) {
    if (row < 0 || std::size_t(row) >= tbl.size()) return {};
    const TParam& p = tbl[std::size_t(row)];
    QString s = QString::number(row) + QStringLiteral("  (") + p.Name + QStringLiteral(") ") + p.FullName;
    const int bit = column - DopFlagFirstBitColumn;
    if (bit >= 0 && bit < DopFlagCount)
        s += (doubleClick ? QStringLiteral("  ---   ") : QStringLiteral(" ---   ")) + QString::number(bit) +
             QStringLiteral(u"бит   ") + names[std::size_t(bit)];
    return s;
}

std::vector<int> dopFlagColumnWidths(int width, int k) {
    // Example: width 575 with 8 bit columns gives u = 540 / 30 = 18, so the widths are 36, 54,
    // 162, 72, 72, then 18 for each bit. A width under 35 gives u = 0, and a negative k adds no
    // bit columns.
    const int u = std::max(0, (width - 35) / (k + 22));
    std::vector<int> w = {2 * u, 3 * u, 9 * u, 4 * u, 4 * u};
    w.insert(w.end(), std::size_t(std::max(k, 0)), u);
    return w;
}

std::vector<int> dopFlagNameColumnWidths(int width) {
    const int v = std::max(0, (width - 10) / 52);
    return {3 * v, 49 * v};
}

bool SaveDopFlagNames(const QString& iniPath, const DopFlagNameList& names, QString* error, const QString& saveTo) {
    const bool exists = QFileInfo::exists(iniPath);
    // Without a recovery target, a project file that is absent is an error; nothing is created.
    if (!exists && saveTo.isEmpty()) {
        if (error) *error = QStringLiteral(u"файл настроек проекта не существует");
        return false;
    }
    if (saveTo.isEmpty()) {
        // The project's own file: only a changed section is written, and one
        // its read did not load is kept (the save refused when changed).
        DopFlagNameList written = names;
        // Bits 0 and 1 are written with the spellings the file gave rather than the window's fixed
        // ones, and only where the read gave them.
        for (std::size_t b = 0; b < 2; ++b)
            if (fixedNamesAsRead()[b]) written[b] = *fixedNamesAsRead()[b];
        QString why;
        // saveKeptIni writes only this section, and it refuses when a section that failed to load
        // would be overwritten after a change; `why` carries the reason.
        if (saveKeptIni(kNamesKind, iniPath, {kSection}, [&](IniFile& out) { writeNames(out, written); }, why))
            return true;
        if (error) *error = why;
        return false;
    }
    // The copy starts from the project file when one exists, so its other sections carry over; the
    // unchanged names in `names` are then written in full.
    IniFile ini(exists ? iniPath : saveTo);
    ini.setPath(saveTo);
    ini.eraseSection(kSection);
    writeNames(ini, names);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
