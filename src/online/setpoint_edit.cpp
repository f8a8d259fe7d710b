#include "online/setpoint_edit.h"
#include "core/project_session.h"

#include <algorithm>
#include <cmath>

#include "compiler/derived_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/ust_image.h"
#include "platform/delphi_numerics.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {
namespace {

// Which file values are the file's own (defined with the file editor's edits).
std::vector<std::uint8_t>& ownFileValues();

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

// The drive's values of the bases a record's value is scaled by are read (a
// record of base 4 may take bases 2 and 3 too).
bool driveBasesKnown(int index) {
    const ProjectModel& m = model();
    const int k = flgBase(m.TblParam[std::size_t(index)].FLGPRM);
    if (k < 1 || k > BaseSlotCount) return true;
    const auto known = [&m](int slot) { return m.BaseSpoValue[std::size_t(slot - 1)] != 0; };
    return known(k) && (k != 4 || (known(2) && known(3)));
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
    ShowListNumberWithoutText(t, image, index);
    return t;
}

QString ustImageWordText(int index, std::uint16_t word, std::uint16_t hi) {
    QString t;
    // Until the drive's base is read, a limit stands by the netlist's base
    // (shown by a base of 0 it would read 0 whatever it is).
    PrmValueToStrEx(t, word, hi, index, true, driveBasesKnown(index));
    ShowListNumberWithoutText(t, word, index);
    return t;
}

namespace {
bool basedRegister(int index);
}  // namespace

bool ustImageValueFromText(int index, const QString& text, std::uint32_t& value) {
    if (!validIndex(index)) return false;
    std::uint32_t image = 0;
    if (!StrToPrmValueByDrive(text, image, std::uint16_t(index), ustImageUnsigned(index))) return false;
    value = image;
    // The drive gets a based register in its base's units, so the nearest
    // image word alone would round twice (1,5 % of base 100: 61,44 -> 61 ->
    // 1). The register the read/write window makes of the same text in the
    // same view is the one to send: take the image word nearest the typed
    // value that the drive reads as that register. Only a neighbour of the
    // nearest word is taken; otherwise (a base past 4096 that the register
    // cannot be told by, or a text the window reads otherwise) it stays.
    const ProjectModel& m = model();
    if (!basedRegister(index)) return true;
    const int k = flgBase(m.TblParam[std::size_t(index)].FLGPRM);
    if (k > BaseSlotCount || m.BaseSpoValue[std::size_t(k - 1)] == 0) return true;
    std::uint32_t reg = 0;
    if (!ustRegisterFromText(index, text, reg)) return true;
    const std::uint16_t want = std::uint16_t(reg);
    std::uint32_t v = image;
    for (int step = 0; step < 4 && driveValueOf(index, std::uint16_t(v)) < want && v < 0xFFFF; ++step) ++v;
    for (int step = 0; step < 4 && driveValueOf(index, std::uint16_t(v)) > want && v > 0; ++step) --v;
    if (driveValueOf(index, std::uint16_t(v)) == want) value = v;
    return true;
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
    // Hours, minutes and seconds of 32-bit seconds: "1193046:28:15".
    if (format == HmsFrmt) return 13;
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

namespace {

bool basedRegister(int index) {
    if (!validIndex(index) || hasHighRecord(index)) return false;
    const TParam& p = model().TblParam[std::size_t(index)];
    return isUstRecord(p) && flgBase(p.FLGPRM) != 0 && flgFormat(p.FLGPRM) == int16Frmt;
}

int decimalsOf(int index) {
    const auto& t = model().TblPrmUnitPow;
    return std::size_t(index) < t.size() ? std::clamp(int(t[std::size_t(index)].Pow), 0, 9) : 0;
}

// `units` of the last decimal shown with `decimals` decimals.
QString fixedText(double units, int decimals) {
    QString t = QString::number(units / std::pow(10.0, decimals), 'f', decimals);
    if (t.startsWith(QLatin1Char('-')) && t.mid(1).toDouble() == 0) t.remove(0, 1);  // no "-0"
    t.replace(QLatin1Char('.'), workstation().decimalSeparator);
    return t;
}

// A number typed into a value editor, "," or "." as the point; false for
// anything else (an empty text, a word, an infinity).
bool typedNumber(const QString& text, double& out) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double x = t.toDouble(&ok);
    if (t.isEmpty() || !ok || !std::isfinite(x)) return false;
    out = x;
    return true;
}

QString plainText(int index, std::uint16_t lo, std::uint16_t hi) {
    QString t;
    PrmValueToStrEx(t, lo, hi, index, false, false);
    return t;
}

}  // namespace

std::uint16_t ustWindowBase(int index) {
    if (!basedRegister(index)) return 0;
    const ProjectModel& m = model();
    const int k = flgBase(m.TblParam[std::size_t(index)].FLGPRM);
    if (k > BaseSlotCount) return 0;
    if (const std::uint16_t drive = m.BaseSpoValue[std::size_t(k - 1)]; drive != 0) return drive;
    const std::size_t n = std::size_t(k - 1);
    return n < m.BaseNames.size() ? std::uint16_t(std::clamp(m.BaseNames[n].Value, 0, 0xFFFF)) : 0;
}

QString ustRegisterText(int index, std::uint16_t lo, std::uint16_t hi) {
    const std::uint16_t b = ustWindowBase(index);
    if (b == 0) return plainText(index, lo, hi);
    const double reg = std::int16_t(lo);
    switch (model().BaseViewMode) {
    case BaseViewPercent: return fixedText(reg * 1000.0 / b, 1);
    case BaseViewRaw: return QString::number(Round(reg * 4096.0 / b));
    default: return plainText(index, lo, hi);
    }
}

QString ustLimitText(int index, std::uint16_t word, std::uint16_t hi) {
    const std::uint16_t b = ustWindowBase(index);
    if (b == 0) return plainText(index, word, hi);
    const double w = std::int16_t(word);
    switch (model().BaseViewMode) {
    case BaseViewPercent: return fixedText(w * 1000.0 / 4096.0, 1);
    case BaseViewRaw: return QString::number(std::int16_t(word));
    default: return fixedText(w * b / 4096.0, decimalsOf(index));
    }
}

namespace {
// The decimals of a based value in the current view, or `own` where the view shows it as it stands.
int viewDecimals(int own) {
    switch (model().BaseViewMode) {
    case BaseViewPercent: return 1;
    case BaseViewRaw: return 0;
    default: return own;
    }
}
}  // namespace

int ustWindowDecimals(int index) {
    if (!validIndex(index)) return 0;
    return ustWindowBase(index) == 0 ? decimalsOf(index) : viewDecimals(decimalsOf(index));
}

int ustImageDecimals(int index) {
    if (!validIndex(index)) return 0;
    const TParam& p = model().TblParam[std::size_t(index)];
    const bool based = flgFormat(p.FLGPRM) == int16Frmt && flgBase(p.FLGPRM) >= 1;
    return based ? viewDecimals(decimalsOf(index)) : decimalsOf(index);
}

QString ustImageUnit(int index, const QString& ownUnit) {
    if (!validIndex(index)) return ownUnit;
    const TParam& p = model().TblParam[std::size_t(index)];
    if (flgFormat(p.FLGPRM) != int16Frmt || flgBase(p.FLGPRM) < 1) return ownUnit;
    switch (model().BaseViewMode) {
    case BaseViewPercent: return QStringLiteral("%");
    case BaseViewRaw: return QString();
    default: return ownUnit;
    }
}

QString ustWindowUnit(int index, const QString& ownUnit) {
    if (ustWindowBase(index) == 0) return ownUnit;
    switch (model().BaseViewMode) {
    case BaseViewPercent: return QStringLiteral("%");
    case BaseViewRaw: return QString();
    default: return ownUnit;
    }
}

bool ustRegisterFromText(int index, const QString& text, std::uint32_t& reg) {
    if (!validIndex(index)) return false;
    const std::uint16_t b = ustWindowBase(index);
    const int view = model().BaseViewMode;
    if (b == 0 || (view != BaseViewPercent && view != BaseViewRaw))
        return StrToPrmValueEx(text, reg, std::uint16_t(index), false);
    double x = 0;
    if (!typedNumber(text, x)) return false;
    const double units = view == BaseViewPercent ? x * b / 100.0 : x * b / 4096.0;
    const std::int64_t r = Round(units);
    if (r < -32768 || r > 32767) return false;
    reg = std::uint32_t(std::uint16_t(std::int16_t(r)));
    return true;
}

std::uint16_t ustDriveBase(int index) {
    if (!basedRegister(index)) return 0;
    const int k = flgBase(model().TblParam[std::size_t(index)].FLGPRM);
    if (k < 1 || k > kBaseCount) return 0;
    const std::optional<std::array<std::uint16_t, kBaseCount>> table = driveBaseTable();
    return table ? (*table)[std::size_t(k - 1)] : 0;
}

namespace {

// A based setpoint's register: its base's units in a 16-bit field the drive
// reads signed, so only 0..32767 is a value typed the same as it reads back;
// and no more than the image word (4096 = the base, 16 bits) holds, which the
// setpoint file keeps and the drive's limits are written in.
std::int64_t basedRegisterMax(std::uint16_t b) {
    return std::min<std::int64_t>(32767, std::int64_t(std::floor(65535.0 * b / 4096.0)));
}

QString viewName(int view) {
    switch (view) {
    case BaseViewPercent: return QStringLiteral(u"Проценты");
    case BaseViewRaw: return QStringLiteral(u"Без пересчета");
    default: return QStringLiteral(u"по Base");
    }
}

// The largest value a based register takes, as the view shows it (base b).
QString basedFieldMaxText(int index, int view, std::uint16_t b) {
    const double top = double(basedRegisterMax(b));
    switch (view) {
    case BaseViewPercent: return fixedText(std::floor(top * 1000.0 / b), 1) + QStringLiteral(" %");
    case BaseViewRaw: return QString::number(std::min<std::int64_t>(65535, std::int64_t(std::floor(top * 4096.0 / b))));
    default: return fixedText(top, decimalsOf(index));
    }
}

}  // namespace

UstTypedWrite ustTypedWrite(int index, const QString& text) {
    UstTypedWrite w;
    const QString typed = text.trimmed();
    const auto refuse = [&w, &typed](const QString& why) {
        w.refusal = QStringLiteral(u"Значение «%1» не принято: ").arg(typed) + why;
        return w;
    };
    if (!validIndex(index)) return refuse(QStringLiteral(u"нет такого параметра"));
    if (!basedRegister(index)) {
        std::uint32_t v = 0;
        if (!StrToPrmValueEx(typed, v, std::uint16_t(index), false))
            return refuse(QStringLiteral(u"это не значение параметра"));
        QString limits;
        if (!ustWithinLimits(index, v, &limits))
            return refuse(QStringLiteral(u"вне пределов параметра (%1)").arg(limits));
        w.ok = true;
        w.lo = std::uint16_t(v & 0xFFFF);
        w.pair = hasHighRecord(index);
        w.hi = w.pair ? std::uint16_t(v >> 16) : 0;
        return w;
    }
    const int view = model().BaseViewMode;
    double x = 0;
    if (!typedNumber(typed, x)) return refuse(QStringLiteral(u"это не значение параметра"));
    // A negative value would reach the drive as a word past the field
    // (-1,5 % as 0xFFFE): never sent on a guess.
    if (x < 0) {
        w.pastField = true;
        return refuse(QStringLiteral(u"уставка с базой не принимает отрицательных значений"));
    }
    // Converted by the drive's own base, or not at all: the netlist's base
    // may differ from what the drive holds (1500 against 100 makes 1,5 % a
    // word of 22, that is 22 %). "по Base" needs it too, for the field.
    const std::uint16_t b = ustDriveBase(index);
    if (b == 0) {
        const bool read = driveBaseTable().has_value();
        const int k = flgBase(model().TblParam[std::size_t(index)].FLGPRM);
        w.baseMissing = !read;
        w.refusal = QStringLiteral(u"Значение «%1» не записано: %2; уставка с базой пересчитывается только по базе "
                                   u"привода (вид «%3»)")
                        .arg(typed, read ? QStringLiteral(u"база %1 привода равна 0").arg(k) : driveBaseTableMissingText(),
                             viewName(view));
        return w;
    }
    double units = 0;
    switch (view) {
    case BaseViewPercent: units = x * b / 100.0; break;
    case BaseViewRaw: units = x > 65535.0 ? 1e12 : x * b / 4096.0; break;  // an image word has 16 bits
    default: units = x * std::pow(10.0, decimalsOf(index)); break;
    }
    const std::int64_t r = units > 1e12 ? std::int64_t(1e12) : Round(units);
    if (r > basedRegisterMax(b)) {
        w.pastField = true;
        return refuse(QStringLiteral(u"вне поля уставки (0 … %1)").arg(basedFieldMaxText(index, view, b)));
    }
    w.ok = true;
    w.lo = std::uint16_t(r);
    // The word stands for a value of the base's resolution: said when it is
    // not the value typed (1,5 % of a base of 100 is 2,0 %).
    double back = 0;
    int dec = 0;
    QString unit;
    switch (view) {
    case BaseViewPercent: back = double(r) * 100.0 / b, dec = 1, unit = QStringLiteral(" %"); break;
    case BaseViewRaw: back = double(r) * 4096.0 / b; break;
    default: dec = decimalsOf(index), back = double(r) / std::pow(10.0, dec); break;
    }
    if (std::fabs(back - x) > 1e-9 * std::max(1.0, std::fabs(x))) {
        const double shownUnits = view == BaseViewRaw ? double(Round(back)) : back * std::pow(10.0, dec);
        w.written = fixedText(shownUnits, dec) + unit;
    }
    return w;
}

QString ustWrittenNote(const QString& typed, const UstTypedWrite& w) {
    if (!w.ok || w.written.isEmpty()) return {};
    return QStringLiteral(u"записано %1 вместо введенного «%2» (ближайшее при базе привода)")
        .arg(w.written, typed.trimmed());
}

bool ustRefreshDriveBases(QString* why) {
    QString failure;
    const std::optional<std::array<std::uint16_t, kBaseCount>> bases = ReadDriveBases(&failure);
    if (!bases) {
        if (why) *why = failure.isEmpty() ? QStringLiteral(u"нет полного ответа привода") : failure;
        // The table read before may not be the drive's any more: what is
        // shown by it is marked until a read takes the drive's bases again.
        forgetDriveBaseTable(failure);
        return false;
    }
    takeFreshDriveBases(*bases);
    return true;
}

QString ustOwnUnitText(int index) {
    const ProjectModel& m = model();
    if (!validIndex(index) || flgFormat(m.TblParam[std::size_t(index)].FLGPRM) < 1) return {};
    const int u = std::size_t(index) < m.TblPrmUnitPow.size() ? m.TblPrmUnitPow[std::size_t(index)].Unit : -1;
    return u >= 0 && std::size_t(u) < m.TblEdIzm.size() ? m.TblEdIzm[std::size_t(u)].Text : QString();
}

bool ustDriveBasesKnown() { return driveBaseTable().has_value(); }

bool ustWindowCellByUnreadBase(int index, bool limit) {
    if (FirmwareOff() || !basedRegister(index) || driveBaseTable()) return false;
    // The register shows by its base in "Проценты" and "Без пересчета", a
    // limit (an image word) in "по Base".
    const int view = model().BaseViewMode;
    return limit ? view != BaseViewPercent && view != BaseViewRaw : view == BaseViewPercent || view == BaseViewRaw;
}

bool ustImageCellByUnreadBase(int index, bool value) {
    if (FirmwareOff() || !validIndex(index) || driveBaseTable()) return false;
    const TParam& p = model().TblParam[std::size_t(index)];
    if (flgFormat(p.FLGPRM) != int16Frmt || flgBase(p.FLGPRM) < 1) return false;
    const int view = model().BaseViewMode;
    if (view != BaseViewPercent && view != BaseViewRaw) return true;
    const std::vector<std::uint8_t>& own = ownFileValues();
    return value && !(std::size_t(index) < own.size() && own[std::size_t(index)]);
}

bool ustFileValueNeverRead(int index) {
    if (!validIndex(index) || FirmwareOff()) return false;
    const TParam& p = model().TblParam[std::size_t(index)];
    if (!isUstRecord(p) || p.Changed == 1) return false;
    const std::vector<std::uint8_t>& own = ownFileValues();
    if (std::size_t(index) < own.size() && own[std::size_t(index)]) return false;
    return setpointValueState(index) == DriveValueState::NeverRead;
}

QString ustUnreadBaseMark() { return QStringLiteral(u" (база не прочитана)"); }

QString ustUnreadBaseReason() {
    return QStringLiteral(u"Показано по базе, не прочитанной из привода в этой связи: ") + driveBaseTableMissingText();
}

void takeFreshDriveBases(const std::array<std::uint16_t, kBaseCount>& bases) {
    const std::optional<std::array<std::uint16_t, kBaseCount>> before = driveBaseTable();
    const std::array<std::uint16_t, BaseSlotCount> shownBefore = model().BaseSpoValue;
    takeDriveBaseTable(bases);
    if (before == bases && shownBefore == model().BaseSpoValue) return;
    // The file values the drive gave are its registers by its bases: they
    // follow the bases it holds now. A value the file itself holds is an
    // image word, whatever the bases, and stays.
    const std::vector<std::uint8_t>& own = ownFileValues();
    auto& tbl = model().TblParam;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (i < own.size() && own[i]) continue;
        if (const std::optional<std::uint16_t> v = zavSetImage(tbl[i], tbl[i].ValDrive)) tbl[i].ValFile = *v;
    }
}

UstTypedWrite ustTypedWriteReadingBases(int index, const QString& text) {
    if (!basedRegister(index)) return ustTypedWrite(index, text);
    // A text that is no value, or a negative one, is refused before anything
    // is asked of the drive.
    double x = 0;
    if (!typedNumber(text.trimmed(), x) || x < 0) return ustTypedWrite(index, text);
    // The base the value is converted by is the one the drive holds now: a
    // table read earlier in this session may be stale (another master, the
    // drive's panel, a commissioning engineer setting a rated value), so it
    // is read again, in one request, right before the value goes out.
    QString why;
    const std::optional<std::array<std::uint16_t, kBaseCount>> bases = ReadDriveBases(&why);
    if (!bases) {
        UstTypedWrite w;
        w.baseMissing = true;
        w.refusal = QStringLiteral(u"Значение «%1» не записано: базы привода не прочитаны перед записью (%2); уставка с "
                                   u"базой пересчитывается только по базе, которую привод держит сейчас (вид «%3»)")
                        .arg(text.trimmed(), why.isEmpty() ? QStringLiteral(u"нет полного ответа привода") : why,
                             viewName(model().BaseViewMode));
        return w;
    }
    takeFreshDriveBases(*bases);
    return ustTypedWrite(index, text);
}

void markTypedWrite(int index, const UstTypedWrite& w) {
    if (!validIndex(index) || !w.ok) return;
    auto& tbl = model().TblParam;
    tbl[std::size_t(index)].ValNew = w.lo;
    if (w.pair && hasHighRecord(index)) tbl[std::size_t(index) + 1].ValNew = w.hi;
    tbl[std::size_t(index)].Changed = 1;
}

bool ustWithinLimits(int index, std::uint32_t value, QString* limits) {
    if (!validIndex(index) || ustWindowBase(index) != 0) return true;
    const auto& tbl = model().TblParam;
    const TParam& p = tbl[std::size_t(index)];
    const TParam* second = hasHighRecord(index) ? &tbl[std::size_t(index) + 1] : nullptr;
    const std::uint16_t lowHi = second ? second->LOWLIM : 0, highHi = second ? second->HIGHLIM : 0;
    if (p.LOWLIM == 0 && p.HIGHLIM == 0 && lowHi == 0 && highHi == 0) return true;
    const double v = orderedParamValue(tbl, index, std::uint16_t(value & 0xFFFF), std::uint16_t(value >> 16));
    const double low = orderedParamValue(tbl, index, p.LOWLIM, lowHi);
    const double high = orderedParamValue(tbl, index, p.HIGHLIM, highHi);
    if (v >= low && v <= high) return true;
    if (limits) *limits = ustLimitText(index, p.LOWLIM, lowHi) + QStringLiteral(u" … ") + ustLimitText(index, p.HIGHLIM, highHi);
    return false;
}

bool markTextEdit(int index, const QString& text) {
    const UstTypedWrite w = ustTypedWrite(index, text);
    markTypedWrite(index, w);
    return w.ok;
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

namespace {

std::vector<std::uint8_t>& ownFileValues() {
    static std::vector<std::uint8_t> own;
    return own;
}

// What a file-only or offline edit does beside the value itself.
void afterFileEdit(int index, UstFileEditTarget target) {
    if (target == UstFileEditTarget::FileOnly) markUstFileValueOwn(index, true);
    if (target == UstFileEditTarget::Offline) followBase(index);
}

}  // namespace

void markUstFileValueOwn(int index, bool own) {
    if (!validIndex(index)) return;
    auto& v = ownFileValues();
    if (v.size() != model().TblParam.size()) v.assign(model().TblParam.size(), 0);
    v[std::size_t(index)] = own ? 1 : 0;
}

void markAllUstFileValuesOwn(bool own) { ownFileValues().assign(model().TblParam.size(), own ? 1 : 0); }

QString ustFileValueUnknown(int index, bool ignoreOwn) {
    if (!validIndex(index) || FirmwareOff()) return {};
    const auto& tbl = model().TblParam;
    const TParam& p = tbl[std::size_t(index)];
    // The high record of a pair goes with its low one.
    if (!isUstRecord(p) || flgFormat(p.FLGPRM) == 0) return {};
    const auto& own = ownFileValues();
    if (!ignoreOwn && std::size_t(index) < own.size() && own[std::size_t(index)]) return {};
    QString why;
    if (setpointValueState(index, &why) != DriveValueState::Fresh) return why;
    // Read, but the file value is not the one the read gives: its base was
    // not read, so it was never rescaled.
    // (A setpoint without a base has no base to blame: its value is simply
    // not the one read.)
    const std::optional<std::uint16_t> image = zavSetImage(p, p.ValDrive);
    const QString notRescaled =
        flgBase(p.FLGPRM) == 0 && !hasHighRecord(index)
            ? QStringLiteral(u"Значение не взято из прочитанного: чтение уставок из привода не завершено")
        : !image ? QStringLiteral(u"Значение не пересчитано из прочитанного: база не прочитана из привода")
                 : QStringLiteral(u"Значение не пересчитано из последнего значения привода (записанного или прочитанного)");
    if (image != std::optional<std::uint16_t>(p.ValFile)) return notRescaled;
    // A pair's high word too: a float whose low word happens to match (10.0
    // has a low word of 0) is still not the drive's.
    if (hasHighRecord(index)) {
        const TParam& h = tbl[std::size_t(index) + 1];
        if (zavSetImage(h, h.ValDrive).value_or(h.ValDrive) != h.ValFile) return notRescaled;
    }
    return {};
}

QStringList ustFileValuesUnknown(bool ignoreOwn) {
    QStringList out;
    const auto& tbl = model().TblParam;
    const int rows = std::min<int>(int(ustSetpointCount()), int(tbl.size()));
    for (int i = 0; i < rows; ++i)
        if (const QString why = ustFileValueUnknown(i, ignoreOwn); !why.isEmpty())
            out << tbl[std::size_t(i)].Name + QStringLiteral(u" — ") + why;
    return out;
}

QString ustFileRecoveryText(QStringList* leftOut) {
    const auto& tbl = model().TblParam;
    const int rows = std::min<int>(int(ustSetpointCount()), int(tbl.size()));
    QStringList known, unknown;
    for (int i = 0; i < rows; ++i) {
        const TParam& p = tbl[std::size_t(i)];
        if (!isUstRecord(p) || flgFormat(p.FLGPRM) == 0) continue;  // a pair's high record goes with its low one
        QString why = ustFileValueUnknown(i);
        // A based value the drive gave is its register by the drive's base;
        // by a base not read in this link session it may stand for another.
        const auto& own = ownFileValues();
        const bool isOwn = std::size_t(i) < own.size() && own[std::size_t(i)];
        if (why.isEmpty() && !isOwn && !FirmwareOff() && flgBase(p.FLGPRM) != 0 && !hasHighRecord(i) && !driveBaseTable())
            why = QStringLiteral(u"Значение пересчитано по базе, не прочитанной из привода в этой связи");
        if (!why.isEmpty()) {
            unknown << p.Name + QStringLiteral(u" — ") + why;
            if (leftOut) *leftOut << p.Name;
            continue;
        }
        const std::uint16_t hi = hasHighRecord(i) ? tbl[std::size_t(i) + 1].ValFile : 0;
        // With its unit as the editor shows it: "%" in "Проценты", none in
        // "Без пересчета" for a based value, else the parameter's own.
        const QString unit = flgFormat(p.FLGPRM) == NtxtFrmt ? QString() : ustImageUnit(i, ustOwnUnitText(i));
        known << p.Name + QStringLiteral(" = ") + ustImageValueText(i, p.ValFile, hi).trimmed() +
                     (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
    }
    QString text = QStringLiteral(u"Значения уставок редактора файла уставок, известные при остановке программы\n"
                                  u"(значения файла и подтверждённые приводом; значения с базой — в виде «%1»):\n")
                       .arg(viewName(model().BaseViewMode));
    text += known.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!unknown.isEmpty())
        text += QStringLiteral(u"\nНе сохранены: значения не известны (%1):\n").arg(unknown.size()) +
                unknown.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

RecoveryPlan ustFileRecovery() {
    QStringList leftOut;
    ustFileRecoveryText(&leftOut);
    if (leftOut.isEmpty())
        return {QStringLiteral("setpoints"), QStringLiteral(".dtu"), QStringLiteral(u"значения уставок"),
                [](const QString& path) { return WriteUstImage(path); }};
    return {QStringLiteral("setpoints"), QStringLiteral(".txt"),
            QStringLiteral(u"значения уставок (кроме не известных: %1)").arg(leftOut.join(QStringLiteral(", "))),
            [](const QString& path) {
                return writeFileAtomic(path, ustFileRecoveryText().toUtf8());
            }};
}

UstFileEditResult fileTextEdit(int index, const QString& text, UstFileEditTarget target) {
    UstFileEditResult r;
    if (!validIndex(index)) return r;
    auto& tbl = model().TblParam;
    const std::size_t i = std::size_t(index);
    const bool pair = hasHighRecord(index);
    // The text as the value is shown beside it: an unchanged text keeps the
    // word (a coarse view need not take a text back to the very word).
    if (text.trimmed() == ustImageValueText(index, tbl[i].ValFile, pair ? tbl[i + 1].ValFile : 0).trimmed()) return r;
    // By Enter a value goes to the drive, converted as the read/write window
    // converts it (the drive's own base, the register's field); the file
    // takes it once the drive confirmed it.
    if (target == UstFileEditTarget::Drive) {
        const UstTypedWrite w = ustTypedWriteReadingBases(index, text);
        if (!w.ok) {
            r.refusal = w.refusal;
            r.rangeError = w.pastField;
            return r;
        }
        markTypedWrite(index, w);
        r.changed = true;
        r.written = ustWrittenNote(text, w);
        return r;
    }
    // The text goes back through the view, bases and decimals it is shown
    // with: the image value (4096 = the base).
    std::uint32_t v = 0;
    if (!ustImageValueFromText(index, text, v)) {
        // Refused with its reason, whichever way the edit ended (Enter, a
        // click elsewhere): a number the view cannot take back into 16 bits
        // is a range error, any other text is no value of the parameter.
        r.refusal = fileTextRefusal(index, text);
        r.rangeError = r.refusal == ustFileRangeErrorText();
        return r;
    }
    const std::uint16_t lo = std::uint16_t(v & 0xFFFF), hi = std::uint16_t(v >> 16);
    const bool sameLo = lo == tbl[i].ValFile;
    const bool sameHi = !pair || hi == tbl[i + 1].ValFile;
    if (sameLo && sameHi && target != UstFileEditTarget::Drive) return r;
    // The drive holds a based setpoint in its base's units: what is sent is
    // the word the drive reads back as the value shown.
    const std::uint16_t driveLo = driveValueOf(index, lo);
    if (target != UstFileEditTarget::FileOnly) {
        tbl[i].ValNew = driveLo;
        if (pair) tbl[i + 1].ValNew = hi;
        tbl[i].Changed = 1;
    }
    if (target != UstFileEditTarget::Drive) {
        tbl[i].ValFile = lo;
        if (pair) tbl[i + 1].ValFile = hi;
    }
    if (target == UstFileEditTarget::Offline) {
        tbl[i].ValDrive = driveLo;
        if (pair) tbl[i + 1].ValDrive = hi;
    }
    afterFileEdit(index, target);
    r.changed = true;
    return r;
}

QString fileTextRefusal(int index, const QString& text) {
    if (!validIndex(index)) return QString();
    const auto& tbl = model().TblParam;
    const std::size_t i = std::size_t(index);
    const bool pair = hasHighRecord(index);
    if (text.trimmed() == ustImageValueText(index, tbl[i].ValFile, pair ? tbl[i + 1].ValFile : 0).trimmed()) return QString();
    std::uint32_t v = 0;
    if (ustImageValueFromText(index, text, v)) return QString();
    std::uint32_t any = 0;
    if (StrToPrmValueEx(text, any, std::uint16_t(index), false) || StrToPrmValue(text, any, std::uint16_t(index), false))
        return ustFileRangeErrorText();
    return QStringLiteral(u"«%1» - не значение параметра %2.").arg(text.trimmed(), tbl[i].Name);
}

QString ustFileRangeErrorText() {
    return QStringLiteral(u"Ошибка диапазона: значение не помещается в 16 бит образа уставок.");
}

bool fileMaskEdit(int index, const QString& text, UstFileEditTarget target) {
    if (!validIndex(index)) return false;
    std::uint32_t v = 0;
    if (!StrToPrmValue(blanksToZeros(text), v, std::uint16_t(index), false)) return false;
    auto& p = model().TblParam[std::size_t(index)];
    const std::uint16_t w = std::uint16_t(v & 0xFFFF);
    if (target == UstFileEditTarget::Drive) {
        p.ValNew = w;
        p.Changed = 1;
        return true;
    }
    p.ValFile = w;
    if (target == UstFileEditTarget::Offline) p.ValDrive = p.ValNew = w;
    afterFileEdit(index, target);
    return true;
}

bool fileListEdit(int index, int item, UstFileEditTarget target) {
    if (!validIndex(index)) return false;
    auto& p = model().TblParam[std::size_t(index)];
    const bool committed = item >= 0;
    if (committed && target == UstFileEditTarget::Drive) {
        p.ValNew = std::uint16_t(item);
        p.Changed = 1;
        return true;
    }
    if (committed) {
        p.ValFile = std::uint16_t(item);
        if (target == UstFileEditTarget::Offline) p.ValDrive = p.ValNew = std::uint16_t(item);
        if (target == UstFileEditTarget::FileOnly) markUstFileValueOwn(index, true);
    }
    if (target == UstFileEditTarget::Offline) followBase(index);
    return committed;
}

void fileDateEdit(int index, std::uint32_t unixSeconds, UstFileEditTarget target) {
    if (!validIndex(index)) return;
    if (target == UstFileEditTarget::Drive) {
        markDateEdit(index, unixSeconds);
        return;
    }
    auto& tbl = model().TblParam;
    const std::size_t i = std::size_t(index);
    tbl[i].ValFile = std::uint16_t(unixSeconds & 0xFFFF);
    if (nextExists(index)) tbl[i + 1].ValFile = std::uint16_t(unixSeconds >> 16);
    if (target == UstFileEditTarget::Offline) {
        tbl[i].ValDrive = tbl[i].ValNew = std::uint16_t(unixSeconds & 0xFFFF);
        if (nextExists(index)) tbl[i + 1].ValDrive = tbl[i + 1].ValNew = std::uint16_t(unixSeconds >> 16);
    }
    afterFileEdit(index, target);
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
                                             [] {
                                                 FirmwareOff() = false;
                                                 ownFileValues().clear();
                                             },
                                             [] { return !FirmwareOff() && ownFileValues().empty(); }};
}  // namespace

}  // namespace movra
