#include "online/setpoint_edit.h"
#include "core/project_session.h"

#include <algorithm>

#include "compiler/derived_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "link/scale_readers.h"
#include "online/ust_image.h"
#include "platform/delphi_numerics.h"
#include "platform/workstation.h"

namespace movra {
namespace {

bool validIndex(int index) { return index >= 0 && std::size_t(index) < model().TblParam.size(); }

// The next record holds the high word of record i.
bool hasHighRecord(int i) {
    const auto& tbl = model().TblParam;
    return std::size_t(i) + 1 < tbl.size() && flgFormat(tbl[std::size_t(i) + 1].FLGPRM) == 0;
}
bool nextExists(int i) { return std::size_t(i) + 1 < model().TblParam.size(); }

QString blanksToZeros(QString text) {
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    text.replace(QLatin1Char('_'), QLatin1Char('0'));
    return text;
}

// The image value of `v` by the view (offline edits of the file editor).
bool toImageUnits(int index, std::uint32_t v, bool truncate, std::uint16_t& out) {
    const ProjectModel& m = model();
    const TParam& p = m.TblParam[std::size_t(index)];
    const int k = flgBase(p.FLGPRM);
    double r = double(v & 0xFFFF);
    bool converted = false;
    if (k != 0 && m.BaseViewMode == BaseViewByBase) {
        if (IsSpecPrmKind4(p.IDGR, p.IDPRM)) {
            const double d = double(m.BaseSpoValue[1]) * double(m.BaseSpoValue[2]);
            if (d == 0) return false;
            r = double(v) / d * 10000.0 * 4096.0;
        } else {
            const double b = m.BaseSpoValue[std::size_t(k - 1)];
            if (b == 0) return false;
            r = double(v) / b * 4096.0;
        }
        converted = true;
    } else if (k != 0 && m.BaseViewMode == BaseViewPercent) {
        r = double(v) * 4096.0 / 1000.0;
        converted = true;
    }
    if (!converted) {
        out = std::uint16_t(v & 0xFFFF);
        return true;
    }
    const std::int64_t n = truncate ? Trunc(r) : Round(r);
    if (n < 0 || n > 0xFFFF) return false;
    out = std::uint16_t(n);
    return true;
}

// A base-selecting parameter moves its console base (offline).
void followBase(int index) {
    const TParam& p = model().TblParam[std::size_t(index)];
    std::uint32_t value = 0;
    int slot = -1;
    if (GetSpecPrmValue(p.IDGR, p.IDPRM, value, slot) && slot >= 0 && slot < BaseSlotCount)
        model().BaseSpoValue[std::size_t(slot)] = std::uint16_t(value);
}

// Offline the drive value of a based setpoint follows its image value in the
// base's units (as a file read offline gives it), so a file saved from the
// table carries the value once converted.
std::uint16_t driveValueOf(int index, std::uint16_t image) {
    const ProjectModel& m = model();
    const int k = flgBase(m.TblParam[std::size_t(index)].FLGPRM);
    if (k == 0) return image;
    const std::uint32_t v = imageToBaseUnits(image, m.BaseSpoValue[std::size_t(k - 1)]);
    return v > 0xFFFF ? std::uint16_t(0xFFFF) : std::uint16_t(v);
}

}  // namespace

std::uint32_t imageToBaseUnits(std::uint16_t image, std::uint16_t base) {
    return std::uint32_t(Round(double(image) * double(base) / 4096.0));
}

std::uint16_t ustImageUnits(int index, std::uint16_t driveWord) {
    if (!validIndex(index) || hasHighRecord(index)) return driveWord;
    const ProjectModel& m = model();
    const TParam& p = m.TblParam[std::size_t(index)];
    const int k = flgBase(p.FLGPRM);
    // Only the signed 16-bit format is shown by the views.
    if (k < 1 || k > BaseSlotCount || flgFormat(p.FLGPRM) != int16Frmt) return driveWord;
    const std::uint16_t base = m.BaseSpoValue[std::size_t(k - 1)];
    if (base == 0) return driveWord;
    // A word of 0 and above becomes image units as the file holds them
    // (0..65535). Limits may be negative: such a word stays a signed word,
    // which ustDriveWordText shows as signed.
    const std::int16_t x = std::int16_t(driveWord);
    if (x >= 0) return scaledZavSet(driveWord, base);
    const std::int32_t image = -std::int32_t(scaledZavSet(std::uint16_t(-std::int32_t(x)), base));
    return std::uint16_t(std::int16_t(std::max<std::int32_t>(image, -32768)));
}

bool ustImageUnsigned(int index) {
    if (!validIndex(index) || hasHighRecord(index)) return false;
    const TParam& p = model().TblParam[std::size_t(index)];
    return isUstRecord(p) && flgBase(p.FLGPRM) != 0;
}

QString ustImageValueText(int index, std::uint16_t image, std::uint16_t hi) {
    QString t;
    if (ustImageUnsigned(index)) PrmUnsignedValueToStrEx(t, image, hi, index, true, true);
    else PrmValueToStrEx(t, image, hi, index, true, true);
    return t;
}

QString ustDriveWordText(int index, std::uint16_t driveWord, std::uint16_t hi) {
    // One conversion for every window that shows such a word: no detour
    // through image units, which clamp at 65535 and round twice.
    QString t;
    PrmLimitToStr(t, driveWord, hi, index, true);
    return t;
}

UstEditor ustEditorFor(int index) {
    if (!validIndex(index)) return UstEditor::None;
    const TParam& p = model().TblParam[std::size_t(index)];
    const int f = flgFormat(p.FLGPRM);
    if (f == 0 || p.Kind.contains(QStringLiteral("TEK"))) return UstEditor::None;
    if (f == NtxtFrmt) return UstEditor::List;
    if (f == UTimeFrmt) return UstEditor::DateTime;
    if (f == adrFrmt || f == refJrnFmt) return UstEditor::Mask;
    return UstEditor::Text;
}

bool ustEditKeyAllowed(int format, int decimals, QChar ch) {
    if (ch.isDigit() && ch.unicode() < 128) return true;
    const Workstation& ws = workstation();
    const bool point = ch == QLatin1Char(',') || ch == QLatin1Char('.');
    switch (format) {
    case Hex16Frmt:
    case Hex32Frmt:
        return ch == QLatin1Char('$') || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) ||
               (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'));
    case int16Frmt:
    case int32Frmt: return ch == QLatin1Char('-') || (point && decimals >= 1);
    case HourMinFrmt:
    case MinSecFrmt:
    case HmsFrmt: return ch == ws.timeSeparator;
    case floatFrmt: return point || ch == QLatin1Char('-');
    case MonDayFrmt: return ch == ws.dateSeparator;
    case uns16Frmt:
    case uns32Frmt:
    case ConfigFrmt:
    case OsUpdateFrmt: return point && decimals >= 1;
    default: return false;
    }
}

int ustEditMaxLength(int format) {
    if (format == IPv4Frmt) return 15;
    if (format == floatFrmt) return 48;
    return GetFrmtRegCount(format) == 2 ? 12 : 10;
}

QString ustIPv4EditText(const QString& typed) {
    QString digits;
    for (QChar c : typed)
        if (c.isDigit()) digits += c;
    digits = digits.left(12);
    digits = digits.leftJustified(12, QLatin1Char('0'));
    return digits.mid(0, 3) + QLatin1Char('.') + digits.mid(3, 3) + QLatin1Char('.') + digits.mid(6, 3) +
           QLatin1Char('.') + digits.mid(9, 3);
}

QString ustIPv4StartText(const QString& valueText) {
    const QStringList parts = valueText.split(QLatin1Char('.'));
    if (parts.size() != 4) return ustIPv4EditText(valueText);
    QStringList out;
    for (const QString& g : parts) out << g.trimmed().right(3).rightJustified(3, QLatin1Char('0'));
    return out.join(QLatin1Char('.'));
}

bool markTextEdit(int index, const QString& text) {
    if (!validIndex(index)) return false;
    std::uint32_t v = 0;
    if (!StrToPrmValueEx(text, v, std::uint16_t(index), false)) return false;
    auto& tbl = model().TblParam;
    tbl[std::size_t(index)].ValNew = std::uint16_t(v & 0xFFFF);
    if (hasHighRecord(index)) tbl[std::size_t(index) + 1].ValNew = std::uint16_t(v >> 16);
    tbl[std::size_t(index)].Changed = 1;
    return true;
}

bool markMaskEdit(int index, const QString& text) {
    if (!validIndex(index)) return false;
    std::uint32_t v = 0;
    if (!StrToPrmValueEx(blanksToZeros(text), v, std::uint16_t(index), true)) return false;
    auto& p = model().TblParam[std::size_t(index)];
    p.ValNew = std::uint16_t(v & 0xFFFF);
    p.Changed = 1;
    return true;
}

bool markListEdit(int index, int item) {
    if (!validIndex(index) || item < 0) return false;
    auto& p = model().TblParam[std::size_t(index)];
    p.ValNew = std::uint16_t(item);
    p.Changed = 1;
    return true;
}

void markDateEdit(int index, std::uint32_t unixSeconds) {
    if (!validIndex(index)) return;
    auto& tbl = model().TblParam;
    tbl[std::size_t(index)].ValNew = std::uint16_t(unixSeconds & 0xFFFF);
    if (nextExists(index)) tbl[std::size_t(index) + 1].ValNew = std::uint16_t(unixSeconds >> 16);
    tbl[std::size_t(index)].Changed = 1;
}

bool ustFileChanged(int index) {
    const ProjectModel& m = model();
    if (!validIndex(index) || std::size_t(index) >= m.TblParamRes.size()) return false;
    const std::size_t i = std::size_t(index);
    if (m.TblParam[i].ValFile != m.TblParamRes[i].ValFile) return true;
    return hasHighRecord(index) && i + 1 < m.TblParamRes.size() && m.TblParam[i + 1].ValFile != m.TblParamRes[i + 1].ValFile;
}

UstFileEditResult fileTextEdit(int index, const QString& text, bool firmwareOff) {
    UstFileEditResult r;
    if (!validIndex(index)) return r;
    std::uint32_t v = 0;
    if (!StrToPrmValue(text, v, std::uint16_t(index), false)) return r;
    ProjectModel& m = model();
    auto& tbl = m.TblParam;
    const std::size_t i = std::size_t(index);
    const bool pair = hasHighRecord(index);
    const std::uint16_t lo = std::uint16_t(v & 0xFFFF), hi = std::uint16_t(v >> 16);
    if (i < m.TblParamRes.size()) {
        const bool sameLo = lo == m.TblParamRes[i].ValFile;
        const bool sameHi = !pair || i + 1 >= m.TblParamRes.size() || hi == m.TblParamRes[i + 1].ValFile;
        if (sameLo && sameHi) return r;
    }
    std::uint16_t imageLo = lo, imageHi = hi;
    if (firmwareOff) {
        if (!toImageUnits(index, lo, false, imageLo) || (pair && !toImageUnits(index, hi, true, imageHi))) {
            r.rangeError = true;
            return r;
        }
    }
    tbl[i].ValFile = lo;
    if (pair) {
        tbl[i + 1].ValFile = hi;
        tbl[i + 1].ValNew = hi;
    }
    tbl[i].ValNew = lo;
    if (firmwareOff) {
        tbl[i].ValFile = imageLo;
        tbl[i].ValDrive = driveValueOf(index, imageLo);
        if (pair) {
            tbl[i + 1].ValFile = imageHi;
            tbl[i + 1].ValDrive = imageHi;
        }
    }
    tbl[i].Changed = 1;
    if (firmwareOff) followBase(index);
    r.changed = true;
    return r;
}

bool fileMaskEdit(int index, const QString& text, bool firmwareOff) {
    if (!validIndex(index)) return false;
    std::uint32_t v = 0;
    if (!StrToPrmValue(blanksToZeros(text), v, std::uint16_t(index), false)) return false;
    auto& p = model().TblParam[std::size_t(index)];
    p.ValNew = std::uint16_t(v & 0xFFFF);
    p.Changed = 1;
    if (firmwareOff) {
        p.ValFile = p.ValDrive = std::uint16_t(v & 0xFFFF);
        p.Changed = 0;
    }
    return true;
}

bool fileListEdit(int index, int item, bool firmwareOff) {
    if (!validIndex(index)) return false;
    auto& p = model().TblParam[std::size_t(index)];
    const bool committed = item >= 0;
    if (committed) {
        p.ValNew = std::uint16_t(item);
        p.Changed = 1;
        if (firmwareOff) p.ValFile = p.ValDrive = std::uint16_t(item);
    }
    if (firmwareOff) {
        p.Changed = 0;
        followBase(index);
    }
    return committed;
}

void fileDateEdit(int index, std::uint32_t unixSeconds, bool firmwareOff) {
    if (!validIndex(index)) return;
    markDateEdit(index, unixSeconds);
    if (!firmwareOff) return;
    auto& tbl = model().TblParam;
    const std::size_t i = std::size_t(index);
    tbl[i].ValFile = tbl[i].ValDrive = std::uint16_t(unixSeconds & 0xFFFF);
    if (nextExists(index)) tbl[i + 1].ValFile = tbl[i + 1].ValDrive = std::uint16_t(unixSeconds >> 16);
    tbl[i].Changed = 0;
}

}  // namespace movra

namespace movra {

bool& FirmwareOff() {
    static bool off = false;
    return off;
}

bool IsBasePrm(int index) {
    const auto& idx = derivedTables().BasePrmIdx;
    return std::find(idx.begin(), idx.end(), index) != idx.end();
}

namespace {
const ProjectStateRegistrar kFirmwareOffUnit{"online.firmwareOff", session_order::FirmwareOff,
                                             [] { FirmwareOff() = false; }, [] { return !FirmwareOff(); }};
}  // namespace

}  // namespace movra
