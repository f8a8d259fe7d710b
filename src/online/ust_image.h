#pragma once
// The setpoint file (.dtu; console projects also read .STTL): one image of all
// setpoints of the drive. A 128-byte header ties it to the firmware (checksum,
// software version, number of setpoints) and, in console projects, to the
// console's bases; one 4-byte slot follows per setpoint record of the
// parameter table. The drive keeps the same image in its files 4, 5 and 6.
//
// Header, offsets in bytes, words big-endian unless said:
//   0  checksum: ModbusCRC16 over bytes 2.. stored low byte first
//   2  software version      4  number of setpoints
//   6  console projects: VerNumber as two words, low word first; at 10 + 4i
//      base value i, at 12 + 4i its selector (i = 0..14); then 0xFF to 127.
//      Other projects: 0xFF from 6 to 127.
// Slots: plain (value, 0); based (value << 12 as low word, high word);
// 32-bit pair (low, high) followed by a zero slot for the high record.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/project_model.h"

namespace movra {

inline constexpr int UstHeaderSize = 128;
inline constexpr int UstSlotSize = 4;

// A record is a setpoint when its name holds "UST".
bool isUstRecord(const TParam& p);
// Record i is the low half of a 32-bit pair: the next record exists with format 0.
bool isUstPairLow(const std::vector<TParam>& tbl, std::size_t i);
// Setpoint records of the table (both records of a pair count).
int ustRecordCount(const std::vector<TParam>& tbl);

// What the header carries besides the slots.
struct UstHeader {
    std::uint32_t version = 0;  // the firmware image's software version
    std::uint32_t count = 0;    // the firmware image's setpoint-descriptor count
    bool console = false;       // VerForZuro07: the console block is written
    std::uint32_t verNumber = 0;
    std::array<std::uint16_t, BaseSlotCount> baseValues{};
    std::array<std::uint16_t, BaseSlotCount> selectors{};
};

// The header of the current project: version and count from the image of the
// last build, the console block from the settings, bases and console data.
UstHeader currentUstHeader();
// The firmware's version and setpoint count in place of the last build's image
// (a drive served without a build, tests); nullopt returns to the image.
struct UstFirmwareIdent {
    std::uint32_t version = 0;
    std::uint32_t count = 0;
};
void overrideUstFirmwareIdent(std::optional<UstFirmwareIdent> ident);
// The setpoint-descriptor count of the firmware (the image's, or the override).
std::uint32_t ustSetpointCount();

// A value that does not fit its field, or a header field above 0xFFFF.
struct UstRangeError {
    QString text;
};

// The value every record is written with: a setpoint's drive value
// (based ones converted to image units, 4096 = the base value, cut to tenths,
// rounded, tenths dropped); a based setpoint with base value 0 and every other
// record keep their image value. A converted value above 65535 is a range error.
std::vector<std::uint16_t> ustFileValues(const std::vector<TParam>& tbl,
                                         const std::array<std::uint16_t, BaseSlotCount>& baseValues,
                                         UstRangeError* error);

// The whole file for the given per-record values (checksum included). Empty
// and `error` filled when a header field does not fit 16 bits.
QByteArray buildUstImage(const UstHeader& header, const std::vector<TParam>& tbl,
                         const std::vector<std::uint16_t>& values, UstRangeError* error);

// Checksum of an image as the file stores it (bytes 0 and 1).
std::uint16_t ustImageChecksum(const QByteArray& image);

// What a file holds once it passed the checks.
struct UstSlotValue {
    std::size_t index = 0;     // record in the parameter table
    std::uint16_t value = 0;   // image value
    bool based = false;        // read from a based slot
};
struct UstImageContents {
    std::vector<UstSlotValue> values;
    bool hasConsole = false;
    std::array<std::uint16_t, BaseSlotCount> baseValues{};
    std::array<std::uint16_t, BaseSlotCount> selectors{};
};

// Checks a file image against the header of the project and decodes its slots.
// On failure `message` holds the text the user is shown (naming
// `file` where it says the file is damaged) and nothing is returned.
std::optional<UstImageContents> parseUstImage(const QByteArray& image, const UstHeader& expected,
                                              const std::vector<TParam>& tbl, QString& message,
                                              const QString& file = QString());

// --- The three routines of the tools; each reports its failures itself. -----

// Writes the image of the parameter table as the setpoint file editor shows
// it: every record's image value (ValFile), a based one already in image
// units; the table's image values then count as saved (TblParamRes). False
// when nothing was written.
bool WriteUstImage(const QString& fileName);
// Writes the values last read from the drive, without console block (the
// setpoint read/write window); a based value goes into image units by the
// drive's bases (ustFileValues), so the file opens with the values read.
// Those bases are read from the drive first (they also become BaseSpoValue);
// when they cannot be read, or a base a setpoint needs is 0, nothing is
// written and a message says why. No snapshot is taken.
bool SaveReadUstImage(const QString& fileName);
// The refusal SaveReadUstImage gives while a value is not known, told before
// a file name is asked for: true when it refused (and said so).
bool refuseSavingUnknownSetpoints();
// Checks a file and loads its values into the image values of the table (and,
// in console projects, the bases). A value outside its parameter's limits is
// loaded as it stands and named in a warning (file, parameter, value, limits). With firmwareOff a based value is converted
// to base units and goes to the drive value too. False when refused.
bool ReadUstImage(const QString& fileName, bool firmwareOff = false);

}  // namespace movra
