#pragma once
// The console image of a single-language project without the console
// software's block: a 128-byte header, then help texts, value-text lists,
// parameter descriptors, journal-reference descriptors, menu help texts,
// number arrays and menu descriptors, with both checksums. One generator per
// layout (16/32-bit firmware addresses, with or without parameter IDs); each
// builds the image for one target and writes "_PultTMS.mem" / "_Pult.mem" and
// their listings "_PultTMS_Mem.h" / "_Pult_Mem.h".
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <cstdint>
#include <utility>
#include <vector>

#include "consoleimage/pult_stream.h"

namespace movra {

// What the image takes from the firmware pass that ran last: per parameter
// the firmware descriptor's address, limit words and units word, the number
// of setpoint descriptors and the plug-in's signature.
struct FirmwareDescriptor {
    std::uint32_t address = 0;
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    std::uint32_t units = 0;
};
struct FirmwareFacts {
    std::vector<FirmwareDescriptor> descriptors;  // indexed like TblParam
    std::uint32_t quantityUst = 0;
    std::uint32_t sign = 0;
};
// Descriptor numbers per group number 0..99, keyed "%2.2d" of the number in
// group and sorted as text (a key of 100 sorts before the key of 11).
using GroupLists = std::array<std::vector<std::pair<QString, std::uint16_t>>, 100>;
struct TParam;
// Adds descriptor `index` to the list of the parameter's group; a group above
// 99 or more than 65535 descriptors throws.
void addToGroup(GroupLists& lists, const TParam& p, std::size_t index);
void sortGroups(GroupLists& lists);
// The list of a menu number; a number above 99 throws (`what` names the menu).
const std::vector<std::pair<QString, std::uint16_t>>& groupList(const GroupLists& lists, int num, const QString& what);

// From the firmware image of the last pass (its header and descriptor table).
// Throws when there is no image of that layout.
FirmwareFacts firmwareFactsFromLastPass(PrmLayout layout);
// When set, the generators take the firmware facts from here instead of the
// last firmware pass (tests of the entry without a firmware build).
std::function<FirmwareFacts(PrmLayout)>& firmwareFactsSource();

// A run of an image that carries the console software's blocks: the log
// lines the blocks add (kept for the run only) and whether a block writer
// failed, in which case the image is built but not written.
struct PultSpoRun {
    QStringList log;
    bool incomplete = false;
};

// The image bytes for one target; throws ConsoleImageError when a value does
// not fit its field. With `spo` the image carries the special-parameter block
// and the console-software block after its menu descriptors, and the header
// tail that points at them.
QByteArray buildPultImage(PrmLayout layout, int target, const FirmwareFacts& fw, PultSpoRun* spo = nullptr);

// Builds, saves the image and its listing; true when both were written.
// Failures throw.
bool CreatePultMem(int target);
bool CreatePultMemAdr32(int target);
bool CreatePultMemID(int target);
bool CreatePultMemIDAdr32(int target);
// The same images with the console software's blocks. True when the image and
// its listing were saved; false, with nothing written, when a block writer
// failed (its message is shown), which also sets pultImageIncomplete().
bool CreatePultMemSPO(int target);
bool CreatePultMemSPOAdr32(int target);
bool CreatePultMemSPOID(int target);
bool CreatePultMemSPOIDAdr32(int target);
// Set by a generator whose image lacked a complete block (and was not
// written); the build entry clears it before its first target and refuses to
// report success while it is set.
bool& pultImageIncomplete();

// The image and listing file of a target beside the project file.
QString pultImagePath(int target);
QString pultListingPath(int target);
// Writes the console image of a target and its listing as outputs of the
// build (held until the build commits them); a failed write throws
// ConsoleImageError.
void writePultImage(const QByteArray& image, int target, bool adr32);
// The same for any other file of the console image (the SPO copy, the layout log).
void writePultOutput(const QString& path, const QByteArray& bytes);

}  // namespace movra
