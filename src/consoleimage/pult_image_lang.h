#pragma once
// The console image of a multilingual project without the console software's
// block: a 150-byte header, the parameter and journal-reference descriptors
// with 32-bit text pointers, the number arrays, the 20-byte menu descriptors,
// the console message index and one language section per project language.
// Descriptors and menus point into the sections relative to a block start,
// so the pointers of the first language serve every language.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "consoleimage/pult_image.h"

namespace movra {

// Capacity of one image: 0x1000095 bytes per language plus one.
inline constexpr std::int64_t PultLangUnitBytes = 0x1000095;
inline constexpr int PultLangHeaderSize = 150;

// What one build of the image gave besides its bytes.
struct PultLangResult {
    QByteArray image;        // empty when the capacity was exceeded
    qsizetype length = 0;    // the image length, also when it exceeded the capacity
    bool emptyText = false;  // a text of blocks 1 to 7 of some section was empty
};

// The image bytes for one target, after LayoutLangSections for that target.
// Throws ConsoleImageError (or std::exception) when a value does not fit its
// field; `step` holds the label of the step under way.
PultLangResult buildPultImageLang(PrmLayout layout, int target, bool skipFwDescr, const FirmwareFacts& fw, QString& step);

// The images that carry the console software's blocks. Plain: 16-bit
// addresses without Base ID; Proto5: 32-bit addresses without Base ID (the
// later protocol with its block summary and route-window texts); BaseId:
// either Base ID layout.
enum class LangSpoMember { Plain, Proto5, BaseId };
// Capacity of a protocol-5 image: 33,554,788 bytes per language plus two.
inline constexpr std::int64_t PultLangProto5UnitBytes = 33554788;

// One run of such an image: its layout log (the lines of DebugLang.txt) and
// whether a block writer failed, in which case the image is built but not
// written.
struct PultLangSpoRun {
    LangSpoMember member = LangSpoMember::Plain;
    QStringList log;
    bool incomplete = false;
    // Called once per step of the run when set (a progress bar).
    std::function<void()> advance;
};

// The same image with the header tail, the special-parameter block and the
// console-software block between the message index and the first section;
// fills `spo.log`. Shows the block writers' messages and, for target 1 of
// the protocol-5 member, the section checks' messages.
PultLangResult buildPultImageLangSpo(PrmLayout layout, int target, bool skipFwDescr, const FirmwareFacts& fw,
                                     QString& step, PultLangSpoRun& spo);

// The menu-structure check: the message for the first nested group the first
// language does not know; empty when all are known or there is no language.
QString langMenuStructureProblem();
// The same check of the images with the console software's blocks: the
// netlist's record and the first language's record of that group, one line
// each.
QString langMenuStructureProblemSpo();

// Build, save the image and its listing; true when both were written. Every
// failure is caught: false (the reason goes to the log).
bool CreatePultMemLang(int target, bool skipFwDescr, QString& step);
bool CreatePultMemLangAdr32(int target, bool skipFwDescr, QString& step);
bool CreatePultMemLangID(int target, bool skipFwDescr, QString& step);
bool CreatePultMemLangIDAdr32(int target, bool skipFwDescr, QString& step);
// The same with the console software's blocks; besides the image and its
// listing they save DebugLang.txt and (without Base ID) a copy named by the
// firmware version. When a block writer failed (its message is shown) every
// file is still written and the result is false.
bool CreatePultMemLangSPO(int target, bool skipFwDescr, QString& step);
bool CreatePultMemLangSPOAdr32(int target, bool skipFwDescr, QString& step);
bool CreatePultMemLangSPOID(int target, bool skipFwDescr, QString& step);
bool CreatePultMemLangSPOIDAdr32(int target, bool skipFwDescr, QString& step);

// The version-numbered copy of a target's image beside the project file.
QString pultSpoCopyPath(int target);
// DebugLang.txt in the project folder.
QString debugLangPath();

// When above 0, the capacity of every multilingual image in place of the
// one its languages give (tests of an overflow without a 16 MiB image).
std::int64_t& pultLangCapacityLimit();

// The empty-text warning is shown once per program run; tests reset it.
void resetLangEmptyTextWarning();

}  // namespace movra
