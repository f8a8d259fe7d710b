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

// A base-selecting parameter moves its console base (offline).
void followBase(int index) {
    const TParam& p = model().TblParam[std::size_t(index)];
    std::uint32_t value = 0;
    int slot = -1;
    if (GetSpecPrmValue(p.IDGR, p.IDPRM, value, slot) && slot >= 0 && slot < BaseSlotCount)
        model().BaseSpoValue[std::size_t(slot)] = std::uint16_t(value);
}

// The word the drive holds for an image value: a based setpoint's register is
// in the base's units (the base reader rescales it to image units by the
// same rule), every other word is the image value itself, and so is a word
// whose base value is not known (0).
std::uint16_t driveValueOf(int index, std::uint16_t image) {
    const ProjectModel& m = model();
    const int k = flgBase(m.TblParam[std::size_t(index)].FLGPRM);
    if (k < 1 || k > BaseSlotCount) return image;
    const std::uint16_t base = m.BaseSpoValue[std::size_t(k - 1)];
    if (base == 0) return image;
    const std::uint32_t v = imageToBaseUnits(image, base);
    return v > 0xFFFF ? std::uint16_t(0xFFFF) : std::uint16_t(v);
}

}  // namespace

std::uint32_t imageToBaseUnits(std::uint16_t image, std::uint16_t base) {
    return std::uint32_t(Round(double(image) * double(base) / 4096.0));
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

QString ustImageWordText(int index, std::uint16_t word, std::uint16_t hi) {
    QString t;
    PrmValueToStrEx(t, word, hi, index, true, true);
    return t;
}

bool ustImageValueFromText(int index, const QString& text, std::uint32_t& value) {
    if (!validIndex(index)) return false;
    return StrToPrmValueByDrive(text, value, std::uint16_t(index), ustImageUnsigned(index));
}

std::uint16_t ustDriveWordOf(int index, std::uint16_t image) {
    return validIndex(index) ? driveValueOf(index, image) : image;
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
    ProjectModel& m = model();
    auto& tbl = m.TblParam;
    const std::size_t i = std::size_t(index);
    const bool pair = hasHighRecord(index);
    // The text as the value is shown beside it: an unchanged text keeps the
    // word (a coarse view need not take a text back to the very word).
    if (text.trimmed() == ustImageValueText(index, tbl[i].ValFile, pair ? tbl[i + 1].ValFile : 0).trimmed()) return r;
    // The text goes back through the view, bases and decimals it is shown
    // with: the image value (4096 = the base).
    std::uint32_t v = 0;
    if (!ustImageValueFromText(index, text, v)) {
        std::uint32_t any = 0;
        // A number the view cannot take back into 16 bits is a range error.
        r.rangeError = StrToPrmValueEx(text, any, std::uint16_t(index), false) ||
                       StrToPrmValue(text, any, std::uint16_t(index), false);
        return r;
    }
    const std::uint16_t lo = std::uint16_t(v & 0xFFFF), hi = std::uint16_t(v >> 16);
    if (i < m.TblParamRes.size()) {
        const bool sameLo = lo == m.TblParamRes[i].ValFile;
        const bool sameHi = !pair || i + 1 >= m.TblParamRes.size() || hi == m.TblParamRes[i + 1].ValFile;
        if (sameLo && sameHi) return r;
    }
    // The drive holds a based setpoint in its base's units: what is sent is
    // the word the drive reads back as the value shown.
    const std::uint16_t driveLo = driveValueOf(index, lo);
    tbl[i].ValFile = lo;
    tbl[i].ValNew = driveLo;
    if (pair) tbl[i + 1].ValFile = tbl[i + 1].ValNew = hi;
    if (firmwareOff) {
        tbl[i].ValDrive = driveLo;
        if (pair) tbl[i + 1].ValDrive = hi;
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
