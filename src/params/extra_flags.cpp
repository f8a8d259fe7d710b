#include "params/extra_flags.h"

#include <QFileInfo>

#include <algorithm>

#include "core/value_format.h"
#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"

namespace movra {
namespace {

const QString kSection = QStringLiteral("NameDopFlag");

bool isSecondWord(const TParam& p) { return flgFormat(p.FLGPRM) == sec2Frmt; }

DopFlagNameList builtInNames() {
    DopFlagNameList n;
    n[0] = QStringLiteral("ASU Wr");
    n[1] = QStringLiteral("USB Wr");
    return n;
}

}  // namespace

DopFlagNameList& DopFlagNames() {
    static DopFlagNameList names = builtInNames();
    return names;
}

void resetDopFlagNames() { DopFlagNames() = builtInNames(); }

QString dopFlagAsuName() { return QStringLiteral("ASU_Wr"); }
QString dopFlagUsbName() { return QStringLiteral("USB_Wr"); }

int dopFlagShownBits(const DopFlagNameList& names) {
    for (int b = DopFlagCount - 1; b >= 0; --b)
        if (!names[std::size_t(b)].isEmpty()) return b + 1;
    return 0;
}

bool dopFlagAsuAllowed(const TParam& p) { return flgUserView(p.FLGPRM) || flgUserEdit(p.FLGPRM); }

bool ToggleDopFlag(TParam& p, int bit) {
    if (bit < 0 || bit >= DopFlagCount || isSecondWord(p)) return false;
    const std::uint32_t mask = 1u << bit;
    const bool set = (p.SHORTNAME & mask) == 0;
    if (set && bit == 0 && !dopFlagAsuAllowed(p)) return false;
    p.SHORTNAME ^= mask;
    return true;
}

void setAllAsuWr(std::vector<TParam>& tbl, bool on) {
    for (TParam& p : tbl) {
        const bool bit = on && dopFlagAsuAllowed(p);
        p.SHORTNAME = bit ? (p.SHORTNAME | 1u) : (p.SHORTNAME & ~1u);
    }
}

void setAllUsbWr(std::vector<TParam>& tbl, bool on) {
    for (TParam& p : tbl) {
        const bool bit = on && p.Name.contains(QStringLiteral("UST"));
        p.SHORTNAME = bit ? (p.SHORTNAME | 2u) : (p.SHORTNAME & ~2u);
    }
}

QString dopFlagAddressText(const TParam& p, bool hex) {
    if (isSecondWord(p)) return {};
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
    if (!exists && saveTo.isEmpty()) {
        if (error) *error = QStringLiteral(u"файл настроек проекта не существует");
        return false;
    }
    IniFile ini(exists ? iniPath : saveTo);
    if (!saveTo.isEmpty()) ini.setPath(saveTo);
    ini.eraseSection(kSection);
    ini.writeString(kSection, QStringLiteral("count"), QString::number(DopFlagCount));
    for (int b = 0; b < DopFlagCount; ++b)
        ini.writeString(kSection, QStringLiteral("Name_%1").arg(b), names[std::size_t(b)]);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
