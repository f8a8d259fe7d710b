/*
 * Builds, checks, saves and loads setpoint image files: a header holding a CRC, a firmware
 * version, a setpoint count and, for the console variant, the base values and their selectors,
 * followed by one slot per setpoint record (two for a 32-bit pair). currentUstHeader gives the
 * header the project expects, from the memory header or from a process-wide override.
 * ustFileValues turns drive values into image units for based records, and buildUstImage
 * serializes the slots and stamps the checksum. parseUstImage validates a file and returns its
 * slot values. WriteUstImage, SaveReadUstImage and ReadUstImage connect these steps to the shared
 * project model and to the user's message boxes.
 */
#include "online/ust_image.h"

#include <QDir>

#include "core/build_state.h"
#include "core/value_format.h"
#include "compiler/component_model.h"
#include "compiler/plugin_loader.h"
#include "gen/mem_image.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/setpoint_edit.h"
#include "platform/modbus_crc.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {
namespace {

// Without a file name the message leaves the name out; otherwise the name is shown with the
// platform's separators.
QString crcBadText(const QString& file) {
    return file.isEmpty() ? QStringLiteral(u"CRC файла уставок некорректное!")
                          : QStringLiteral(u"CRC файла уставок %1 некорректное!").arg(QDir::toNativeSeparators(file));
}
const QString kVersionBad = QStringLiteral(u"Уставки несовместимы с текущей версией ПО!");
const QString kCountBad = QStringLiteral(u"Не совпадает количество уставок!");
const QString kConsoleBad = QStringLiteral(u"Не совпадает версия ПО Зуро 07!");
const QString kTooShort = QStringLiteral(u"Файл уставок короче, чем указано в его заголовке! Уставки не загружены.");

// Writes big-endian at a fixed offset, so 0x1234 becomes bytes 0x12, 0x34; the caller must already
// have sized b to cover off+1, as the 0xFF-filled header does.
void putWord(QByteArray& b, int off, std::uint16_t w) {
    b[off] = char(w >> 8);
    b[off + 1] = char(w & 0xFF);
}
void appendWord(QByteArray& b, std::uint16_t w) {
    b.append(char(w >> 8));
    b.append(char(w & 0xFF));
}
// Each byte is cast to uint8_t first, so a char above 0x7F cannot sign-extend into the high byte.
std::uint16_t wordAt(const QByteArray& b, qsizetype off) {
    return std::uint16_t((std::uint8_t(b[off]) << 8) | std::uint8_t(b[off + 1]));
}
// A 32-bit number stored as two big-endian words, the low word first.
void appendDword(QByteArray& b, std::uint32_t v) {
    // The low word goes first, so 0x00012345 is appended as the words 0x2345 then 0x0001, i.e.
    // bytes 23 45 00 01.
    appendWord(b, std::uint16_t(v & 0xFFFF));
    appendWord(b, std::uint16_t(v >> 16));
}
// Reverses appendDword: the low word is read at off and the high word at off+2.
std::uint32_t dwordAt(const QByteArray& b, qsizetype off) {
    return std::uint32_t(wordAt(b, off)) | (std::uint32_t(wordAt(b, off + 2)) << 16);
}

void rangeErrorBox(const QString& text) {
    dialogs().messageBox(text, QStringLiteral(u"Ошибка"), mb::IconError);
}

void notSavedBox(const QString& text) {
    dialogs().messageBox(text, QStringLiteral(u"Сохранение файла уставок"), mb::IconWarning);
}

// The setpoint records written into a based slot (a base index, not a 32-bit pair).
std::vector<std::size_t> basedSlotRecords(const std::vector<TParam>& tbl) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (!isUstRecord(tbl[i])) continue;
        // The low record of a pair is skipped together with its high partner, so a pair is never
        // listed here even if its flags name a base; this walk follows the same order as
        // appendSlots.
        if (isUstPairLow(tbl, i)) {
            ++i;
            continue;
        }
        if (flgBase(tbl[i].FLGPRM) != 0) out.push_back(i);
    }
    return out;
}

// On failure the box adds the reason when writeFileAtomic gave one, and the caller stops with
// false.
bool writeImageFile(const QString& fileName, const QByteArray& image) {
    QString error;
    if (writeFileAtomic(fileName, image, &error)) return true;
    rangeErrorBox(QStringLiteral(u"Не удалось записать файл уставок ") + fileName +
                  (error.isEmpty() ? QString() : QStringLiteral(u": ") + error));
    return false;
}

// The slots of one table walk; `value(i)` gives record i's value.
template <typename F>
void appendSlots(QByteArray& b, const std::vector<TParam>& tbl, F value) {
    // This walk must match parseUstImage's read loop exactly: the same skip of non-UST records,
    // the same pair test and the same based test, or every later slot would shift.
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (!isUstRecord(tbl[i])) continue;
        if (isUstPairLow(tbl, i)) {
            // A pair is written as its low word, its high word, then four zero bytes, so it takes
            // two slots.
            appendWord(b, value(i));
            appendWord(b, value(i + 1));
            appendDword(b, 0);
            ++i;
        } else if (flgBase(tbl[i].FLGPRM) != 0) {
            // A based value sits 12 bits up in a 32-bit number: 2048 (half a base) becomes
            // 0x00800000, stored as the words 0x0000 then 0x0080.
            appendDword(b, std::uint32_t(value(i)) << 12);
        } else {
            // A plain record is its value word followed by a zero word.
            appendWord(b, value(i));
            appendWord(b, 0);
        }
    }
}

}  // namespace

// Any record whose name contains "UST" anywhere (case-sensitive) counts as a setpoint.
bool isUstRecord(const TParam& p) { return p.Name.contains(QStringLiteral("UST")); }

// Record i is a pair's low half when a next record exists and its format flags are 0; this does
// not test whether record i is itself a UST record, so callers check that first.
bool isUstPairLow(const std::vector<TParam>& tbl, std::size_t i) {
    return i + 1 < tbl.size() && flgFormat(tbl[i + 1].FLGPRM) == 0;
}

// Counts records by name only; this count sizes the buffer reserve and is the minimum number of
// slots parseUstImage demands.
int ustRecordCount(const std::vector<TParam>& tbl) {
    int n = 0;
    for (const TParam& p : tbl)
        if (isUstRecord(p)) ++n;
    return n;
}

namespace {
// A function-local static, so one override serves the whole process; while it is set it supplies
// the version and count for currentUstHeader and stops ReadUstImage from taking the plug-in's
// Sign.
std::optional<UstFirmwareIdent>& firmwareOverride() {
    static std::optional<UstFirmwareIdent> o;
    return o;
}
}  // namespace

void overrideUstFirmwareIdent(std::optional<UstFirmwareIdent> ident) { firmwareOverride() = ident; }

std::uint32_t ustSetpointCount() { return currentUstHeader().count; }

UstHeader currentUstHeader() {
    // The address-width setting selects which memory header layout memHeaderField reads.
    const ProjectModel& m = model();
    const bool adr32 = m.ProjectNastr.CodAdrShbln != 0;
    UstHeader h;
    if (firmwareOverride()) {
        h.version = firmwareOverride()->version;
        h.count = firmwareOverride()->count;
    } else {
        h.version = memHeaderField(adr32, MemField::Sign);
        h.count = memHeaderField(adr32, MemField::QuantityUst);
    }
    // The console block is used only when VerForZuro07 is non-zero; its version number comes from
    // the netlist, and its bases and selectors come from the model.
    h.console = m.ProjectNastr.VerForZuro07 != 0;
    h.verNumber = std::uint32_t(netlist().VerNumber);
    h.baseValues = m.BaseSpoValue;
    for (int i = 0; i < BaseSlotCount; ++i) h.selectors[std::size_t(i)] = m.MassBaseSpo[std::size_t(i)].AdrPrm;
    return h;
}

std::vector<std::uint16_t> ustFileValues(const std::vector<TParam>& tbl,
                                         const std::array<std::uint16_t, BaseSlotCount>& baseValues,
                                         UstRangeError* error) {
    // Every entry starts as ValFile; UST records are then replaced, plain ones with ValDrive and
    // based ones with the converted value, except that a based record whose base is 0 keeps its
    // ValFile.
    std::vector<std::uint16_t> values(tbl.size());
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        values[i] = p.ValFile;
        if (!isUstRecord(p)) continue;
        const int k = flgBase(p.FLGPRM);
        if (k == 0) {
            values[i] = p.ValDrive;
            continue;
        }
        const std::uint16_t b = baseValues[std::size_t(k - 1)];
        if (b == 0) continue;
        // Cut to tenths, rounded there (ties to even), the tenths then dropped.
        const double scaled = double(p.ValDrive) / double(b) * 4096.0 * 10.0;
        const std::int64_t v = Trunc(double(Round(scaled)) / 10.0);
        if (v < 0 || v > 0xFFFF) {
            if (error)
                error->text = QStringLiteral(u"Ошибка диапазона: уставка %1 (%2) в единицах базы равна %3, "
                                             u"больше 65535. Файл уставок не записан.")
                                  .arg(p.Name)
                                  .arg(p.ValDrive)
                                  .arg(v);
            // An empty vector also comes from an empty table, so callers detect failure by
            // error->text, as SaveReadUstImage does.
            return {};
        }
        values[i] = std::uint16_t(v);
    }
    return values;
}

QByteArray buildUstImage(const UstHeader& header, const std::vector<TParam>& tbl,
                         const std::vector<std::uint16_t>& values, UstRangeError* error) {
    // The header fields are 32-bit but the image holds 16 bits each; a larger value is refused
    // rather than cut.
    if (header.version > 0xFFFF || header.count > 0xFFFF) {
        if (error)
            error->text = QStringLiteral(u"Ошибка диапазона: версия ПО (%1) или число уставок (%2) образа "
                                         u"не помещается в 16 бит. Файл уставок не записан.")
                              .arg(header.version)
                              .arg(header.count);
        return {};
    }
    // The header starts as all 0xFF, so any byte not written below keeps 0xFF, including the whole
    // console block when console is false; bytes 0 and 1 are replaced by the CRC at the end.
    QByteArray b(UstHeaderSize, char(0xFF));
    putWord(b, 2, std::uint16_t(header.version));
    putWord(b, 4, std::uint16_t(header.count));
    if (header.console) {
        putWord(b, 6, std::uint16_t(header.verNumber & 0xFFFF));
        putWord(b, 8, std::uint16_t(header.verNumber >> 16));
        for (int i = 0; i < BaseSlotCount; ++i) {
            putWord(b, 10 + 4 * i, header.baseValues[std::size_t(i)]);
            putWord(b, 12 + 4 * i, header.selectors[std::size_t(i)]);
        }
    }
    b.reserve(UstHeaderSize + UstSlotSize * ustRecordCount(tbl));
    appendSlots(b, tbl, [&](std::size_t i) { return values[i]; });
    // The CRC covers everything after its own two bytes and is stored low byte first, unlike the
    // big-endian words; parseUstImage reads it in the same order.
    const std::uint16_t crc = ustImageChecksum(b);
    b[0] = char(crc & 0xFF);
    b[1] = char(crc >> 8);
    return b;
}

std::uint16_t ustImageChecksum(const QByteArray& image) {
    // An image of two bytes or fewer gets the CRC of empty input.
    if (image.size() <= 2) return ModbusCRC16(nullptr, 0);
    return ModbusCRC16(reinterpret_cast<const std::uint8_t*>(image.constData()) + 2, std::size_t(image.size() - 2));
}

namespace {

// Slot values outside their parameter's limits: an image value the parameter
// can never hold (a flipped byte, a file of another table, a drive never set
// up). Based slots hold fractions of a base and 32-bit pairs are checked
// whole; limits of 0..0 mean none were given.
FieldReport slotsOutsideLimits(const std::vector<TParam>& tbl, const std::vector<UstSlotValue>& values,
                               const QString& file) {
    FieldReport report(file);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const UstSlotValue& s = values[j];
        // Based slots are skipped because they hold fractions of a base, not the parameter's own
        // units.
        if (s.based) continue;
        const int row = int(s.index);
        const bool pair = isUstPairLow(tbl, s.index);
        // A pair whose high value is missing from values ends the check.
        if (pair && j + 1 >= values.size()) break;
        const std::uint16_t hiWord = pair ? values[j + 1].value : 0;
        const TParam& p = tbl[s.index];
        const TParam* second = pair ? &tbl[s.index + 1] : nullptr;
        const std::uint16_t lowHi = second ? second->LOWLIM : 0, highHi = second ? second->HIGHLIM : 0;
        // This consumes the high half's entry, so the next iteration starts at the following
        // record.
        if (pair) ++j;
        // When all four limit words are 0, no limits were given and the slot is not checked.
        if (p.LOWLIM == 0 && p.HIGHLIM == 0 && lowHi == 0 && highHi == 0) continue;
        const double v = orderedParamValue(tbl, row, s.value, hiWord);
        const double low = orderedParamValue(tbl, row, p.LOWLIM, lowHi);
        const double high = orderedParamValue(tbl, row, p.HIGHLIM, highHi);
        // Written as a negation, so the slot is reported only when v is truly below low or above
        // high; a NaN comparison reports nothing.
        if (!(v < low || v > high)) continue;
        report.add(p.Name, QString::number(v, 'g', 10), FieldFault::OutOfRange,
                   QStringLiteral(u"пределы %1..%2").arg(low, 0, 'g', 10).arg(high, 0, 'g', 10));
    }
    return report;
}

}  // namespace

std::optional<UstImageContents> parseUstImage(const QByteArray& image, const UstHeader& expected,
                                              const std::vector<TParam>& tbl, QString& message, const QString& file) {
    // The checks run in this order: header length, CRC, version, count, full length, then console
    // version; the first failure sets message and returns nullopt.
    if (image.size() < UstHeaderSize) {
        message = kTooShort;
        return std::nullopt;
    }
    const std::uint16_t stored = std::uint16_t(std::uint8_t(image[0]) | (std::uint8_t(image[1]) << 8));
    if (stored != ustImageChecksum(image)) {
        message = crcBadText(file);
        return std::nullopt;
    }
    if (wordAt(image, 2) != expected.version) {
        message = kVersionBad;
        return std::nullopt;
    }
    const std::uint16_t count = wordAt(image, 4);
    if (count != expected.count) {
        message = kCountBad;
        return std::nullopt;
    }
    // The file must hold every slot its header announces and every slot the
    // table reads; the values past a short file's end would be undefined.
    const qsizetype needed = UstHeaderSize + qsizetype(UstSlotSize) * std::max<qsizetype>(count, ustRecordCount(tbl));
    // Example: a header announcing 10 setpoints against a table with 12 UST records requires the
    // header plus 12 slots.
    if (image.size() < needed) {
        message = kTooShort;
        return std::nullopt;
    }
    UstImageContents c;
    if (expected.console) {
        // The console version is read with its low word at 6 and its high word at 8, as
        // buildUstImage wrote it.
        const std::uint32_t ver = std::uint32_t(wordAt(image, 6)) | (std::uint32_t(wordAt(image, 8)) << 16);
        if (ver != expected.verNumber) {
            message = kConsoleBad;
            return std::nullopt;
        }
        c.hasConsole = true;
        for (int i = 0; i < BaseSlotCount; ++i) {
            c.baseValues[std::size_t(i)] = wordAt(image, 10 + 4 * i);
            c.selectors[std::size_t(i)] = wordAt(image, 12 + 4 * i);
        }
    }
    // This walk mirrors appendSlots; both values of a pair are marked not based, even when the
    // flags name a base.
    qsizetype off = UstHeaderSize;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (!isUstRecord(tbl[i])) continue;
        if (isUstPairLow(tbl, i)) {
            c.values.push_back({i, wordAt(image, off), false});
            c.values.push_back({i + 1, wordAt(image, off + 2), false});
            off += 2 * UstSlotSize;
            ++i;
        } else if (flgBase(tbl[i].FLGPRM) != 0) {
            // Shifting back by 12 drops the low 12 bits; the result passes 0xFFFF only when the
            // stored high word is 0x1000 or more.
            const std::uint32_t v = dwordAt(image, off) >> 12;
            if (v > 0xFFFF) {
                message = QStringLiteral(u"Ошибка диапазона: значение уставки %1 в файле (%2) больше 65535. "
                                         u"Уставки не загружены.")
                              .arg(tbl[i].Name)
                              .arg(v);
                return std::nullopt;
            }
            c.values.push_back({i, std::uint16_t(v), true});
            off += UstSlotSize;
        } else {
            c.values.push_back({i, wordAt(image, off), false});
            off += UstSlotSize;
        }
    }
    return c;
}

namespace {

// Copies ValFile into TblParamRes for the indices both tables share; it runs only after a file was
// written or loaded.
void snapshotImageValues() {
    ProjectModel& m = model();
    const std::size_t n = std::min(m.TblParam.size(), m.TblParamRes.size());
    for (std::size_t i = 0; i < n; ++i) m.TblParamRes[i].ValFile = m.TblParam[i].ValFile;
}

}  // namespace

// Writes the ValFile values exactly as they stand, with no base conversion (ustFileValues is not
// called); the snapshot is taken only once the file is on disk.
bool WriteUstImage(const QString& fileName) {
    ProjectModel& m = model();
    // The file values the editor shows (a typed value is stored there), not
    // the values last read from or written to the drive.
    std::vector<std::uint16_t> values(m.TblParam.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = m.TblParam[i].ValFile;
    UstRangeError err;
    const QByteArray image = buildUstImage(currentUstHeader(), m.TblParam, values, &err);
    if (image.isEmpty()) {
        rangeErrorBox(err.text);
        return false;
    }
    if (!writeImageFile(fileName, image)) return false;
    snapshotImageValues();
    return true;
}

namespace {

// The setpoints whose drive value is not known as read (never read, left old
// by a read, or written without a confirmation), each with why; the high
// record of a pair goes with its low one.
QStringList setpointsNotKnown(const std::vector<TParam>& tbl) {
    QStringList out;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        if (!isUstRecord(tbl[i])) continue;
        QString why;
        // Asks for the state at index i; the ++i below then skips a pair's high record, so each
        // pair gives at most one line.
        if (setpointValueState(int(i), &why) != DriveValueState::Fresh) out << tbl[i].Name + QStringLiteral(u" — ") + why;
        if (isUstPairLow(tbl, i)) ++i;
    }
    return out;
}

}  // namespace

// Returns true after showing the box when saving must stop, and false when it may go on.
bool refuseSavingUnknownSetpoints() {
    // The file holds what the drive gave, or nothing: an old value, one never
    // read or one whose write the drive did not confirm is not the drive's.
    const QStringList unknown = setpointsNotKnown(model().TblParam);
    if (unknown.isEmpty()) return false;
    notSavedBox(QStringLiteral(u"Файл уставок не сохранён: значения уставок не прочитаны из привода (%1):\n%2\n"
                               u"Прочитайте уставки и сохраните снова.")
                    .arg(unknown.size())
                    .arg(unknown.join(QLatin1Char('\n'))));
    return true;
}

bool SaveReadUstImage(const QString& fileName) {
    ProjectModel& m = model();
    const std::vector<TParam>& tbl = m.TblParam;
    if (refuseSavingUnknownSetpoints()) return false;
    // A based slot holds image units (4096 = the base value): the drive's
    // bases are read first, and without them nothing is saved. They serve
    // this file only: the session's bases change only when the user reads them.
    const std::vector<std::size_t> based = basedSlotRecords(tbl);
    // Starts from the session's bases; the drive's values replace them only for the indices both
    // arrays have.
    std::array<std::uint16_t, BaseSlotCount> driveBases = m.BaseSpoValue;
    if (!based.empty()) {
        QString why;
        const std::optional<std::array<std::uint16_t, kBaseCount>> bases = ReadDriveBases(&why);
        if (!bases) {
            notSavedBox(QStringLiteral(u"Файл уставок не сохранён: таблица базовых величин не прочитана из привода, "
                                       u"а уставка %1 хранится в файле в долях своей базы.")
                            .arg(tbl[based.front()].Name) +
                        (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
            return false;
        }
        for (std::size_t i = 0; i < bases->size() && i < driveBases.size(); ++i) driveBases[i] = (*bases)[i];
        for (const std::size_t i : based) {
            const int k = flgBase(tbl[i].FLGPRM);
            // A base number beyond the array or a drive base of 0 refuses the save, since such a
            // setpoint cannot be put in fractions of its base.
            if (k <= int(driveBases.size()) && driveBases[std::size_t(k - 1)] != 0) continue;
            notSavedBox(QStringLiteral(u"Файл уставок не сохранён: базовая величина %1 в приводе равна 0, "
                                       u"уставку %2 не перевести в доли базы.")
                            .arg(k)
                            .arg(tbl[i].Name));
            return false;
        }
    }
    UstHeader h = currentUstHeader();
    // The saved file gets no console block, so those header bytes stay 0xFF.
    h.console = false;
    h.baseValues = driveBases;
    // The values as read; a based one in image units by the drive's bases.
    UstRangeError err;
    // Works on a copy with ValFile set to ValDrive, so the conversion sees the drive's values
    // while the session's ValFile values are left untouched.
    std::vector<TParam> asRead = tbl;
    for (TParam& p : asRead) p.ValFile = p.ValDrive;
    const std::vector<std::uint16_t> values = ustFileValues(asRead, driveBases, &err);
    if (!err.text.isEmpty()) {
        rangeErrorBox(err.text);
        return false;
    }
    // The slot layout comes from the live table; only the header and the values come from the
    // read.
    const QByteArray image = buildUstImage(h, tbl, values, &err);
    if (image.isEmpty()) {
        rangeErrorBox(err.text);
        return false;
    }
    return writeImageFile(fileName, image);
}

bool ReadUstImage(const QString& fileName, bool firmwareOff) {
    QByteArray image;
    QString error;
    if (!readFileBytes(fileName, image, &error)) {
        rangeErrorBox(QStringLiteral(u"Не удалось открыть файл уставок ") + fileName +
                      (error.isEmpty() ? QString() : QStringLiteral(u": ") + error));
        return false;
    }
    ProjectModel& m = model();
    UstHeader expected = currentUstHeader();
    {
        // The file must match the firmware of the loaded plug-in.
        PluginCallLock lock;
        const TRIFaceGUI* iface = loadedIFace();
        // With a plug-in loaded and no override, the expected version becomes its Sign, read under
        // the plugin lock; otherwise the memory header's version stays.
        if (iface && !firmwareOverride()) expected.version = iface->Sign;
    }
    QString message;
    const std::optional<UstImageContents> c = parseUstImage(image, expected, m.TblParam, message, fileName);
    if (!c) {
        // Only range errors get the error box; header mismatches and a short file are shown
        // through showMessage.
        if (message.startsWith(QStringLiteral(u"Ошибка диапазона"))) rangeErrorBox(message);
        else dialogs().showMessage(message);
        return false;
    }
    // Offline, a based value is wanted in the base's units as well; every
    // conversion is checked before anything is loaded. The image value itself
    // stays in image units, as everywhere else.
    std::array<std::uint16_t, BaseSlotCount> bases = c->hasConsole ? c->baseValues : m.BaseSpoValue;
    std::vector<std::uint16_t> driveValues(c->values.size());
    if (firmwareOff) {
        for (std::size_t j = 0; j < c->values.size(); ++j) {
            const UstSlotValue& s = c->values[j];
            if (!s.based) continue;
            const int k = flgBase(m.TblParam[s.index].FLGPRM);
            // Example: image value 2048 with base 1000 gives 2048*1000/4096 = 500. This conversion
            // runs only when firmwareOff is set; otherwise ValDrive is left alone.
            const std::int64_t conv = Round(double(s.value) * double(bases[std::size_t(k - 1)]) / 4096.0);
            if (conv < 0 || conv > 0xFFFF) {
                rangeErrorBox(QStringLiteral(u"Ошибка диапазона: значение уставки %1 в единицах базы (%2) больше "
                                             u"65535. Уставки не загружены.")
                                  .arg(m.TblParam[s.index].Name)
                                  .arg(conv));
                return false;
            }
            driveValues[j] = std::uint16_t(conv);
        }
    }
    // The file's console block replaces the session's bases and selectors, with group and number
    // split out of each selector code.
    if (c->hasConsole) {
        for (std::size_t i = 0; i < std::size_t(BaseSlotCount); ++i) {
            m.BaseSpoValue[i] = c->baseValues[i];
            m.MassBaseSpo[i].Koef = c->baseValues[i];
            m.MassBaseSpo[i].AdrPrm = c->selectors[i];
            m.MassBaseSpo[i].Gr = std::uint8_t(prmCodeGroup(c->selectors[i]));
            m.MassBaseSpo[i].Num = std::uint8_t(prmCodeNumber(c->selectors[i]));
        }
    }
    // The model is changed only here, after every check and conversion has passed, so a refused
    // file leaves the values as they were.
    for (std::size_t j = 0; j < c->values.size(); ++j) {
        const UstSlotValue& s = c->values[j];
        m.TblParam[s.index].ValFile = s.value;
        if (firmwareOff && s.based) m.TblParam[s.index].ValDrive = driveValues[j];
    }
    snapshotImageValues();
    // The values are the file's now, not the drive's.
    markAllUstFileValuesOwn(true);
    // Loaded as they stand (a save writes them back unchanged), but said:
    // the parameter cannot hold them.
    const FieldReport outside = slotsOutsideLimits(m.TblParam, c->values, fileName);
    if (!outside.clean())
        dialogs().messageBox(QStringLiteral(u"В файле уставок значения вне пределов своих параметров "
                                            u"(загружены как в файле):\n") +
                                 outside.summary(),
                             QStringLiteral(u"Предупреждение"), mb::IconWarning);
    return true;
}

}  // namespace movra
