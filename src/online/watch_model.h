#pragma once
// What the watch windows show and change: net variables of the project by
// name (Watch) and the state words of chosen function blocks (WatchState),
// read from the plug-in's work memory or from the copy of the drive's memory
// that the dump reader fills.
//
// Net variables are FLOAT, S32 or S16 words at a byte offset from the start
// of the variable area, or BIT variables: bit n lies in the bit area below
// that start, in the word n div W words below it (W = 16 bits; 32 in the
// 32-bit layout, whose bit words are 32 bits wide), bit n mod W of it.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "link/drive_frames.h"

namespace movra {

namespace watchtype {
constexpr int Float = 0, S32 = 1, S16 = 2, Bit = 3;
}

// One net variable of the project's width.
struct WatchVar {
    QString name;
    int type = 0;
    std::uint32_t address = 0;  // byte offset, or the bit number
};

// The memory a value is read from and written to.
struct WatchMemory {
    std::uint8_t* vars = nullptr;  // the start of the variable area (WorkMemVars / DriveMemVars)
    std::size_t wordBytes = 0;     // bytes from vars to the end of the memory
    std::size_t bitBytes = 0;      // bytes of the bit area below vars
    bool adr32 = false;            // 32-bit layout: bit words of 32 bits
    bool valid() const { return vars != nullptr; }
};

QString watchTypeText(int type);  // "FLOAT", "S32", "S16", "BIT"
// Column "address": "Nbit=" and the bit number (hexadecimal "Nbit=$" and 4
// digits), else "$" and at least 4 hexadecimal digits of the offset plus the
// variable-area start.
QString watchAddressText(const WatchVar& v, std::uint32_t varAreaStart, bool hex);
// Column "Value"; empty when the variable lies outside the memory.
QString watchValueText(const WatchVar& v, const WatchMemory& m, bool hex);
// Column "Value_IQ": an S32 in decimal mode as a number with 24 fractional
// bits, to 3 decimals; empty otherwise.
QString watchIqText(const WatchVar& v, const WatchMemory& m, bool hex);

// The value editor: its start text, its length limit (0: none), whether a
// typed character passes, and the write of the accepted text (false, nothing
// written, for a text that does not convert or is out of range).
QString watchEditText(const WatchVar& v, const WatchMemory& m, bool hex);
int watchEditMaxLength(int type, bool hex);
bool watchEditCharAllowed(int type, bool hex, QChar c);
bool watchWriteValue(const WatchVar& v, const WatchMemory& m, bool hex, const QString& text);
// What a value editor of the type takes, for the message on a refused text
// ("число S16 от -32768 до 32767"); a state word takes what an S16 takes.
QString watchValueRangeText(int type, bool hex);

// Bits of the bit area (GetBitInWordArray / SetBitInWordArray).
bool watchBitInRange(const WatchMemory& m, std::uint32_t bit);
bool GetBitInWordArray(const WatchMemory& m, std::uint32_t bit);
void SetBitInWordArray(const WatchMemory& m, std::uint32_t bit, bool value);

// The state words of a block: word k at vars + stateOffset + 2k.
QString watchStateWordText(const WatchMemory& m, std::uint32_t stateOffset, int k, bool hex);
QString watchStateEditText(const WatchMemory& m, std::uint32_t stateOffset, int k, bool hex);
bool watchStateCharAllowed(bool hex, QChar c);
bool watchStateWrite(const WatchMemory& m, std::uint32_t stateOffset, int k, bool hex, const QString& text);

// What the watch's reads of the drive can give: the 0x66 requests that cover
// the watched variables where they lie, the variables they read (indices
// into the net variables) and those no read can reach, each "NAME — why".
// `varsBytes`: the variable area's length.
struct WatchReadPlan {
    std::vector<MemoryChunk> chunks;
    std::vector<int> reached;
    QStringList refused;
};
WatchReadPlan watchReadPlan(const std::vector<WatchVar>& vars, const std::vector<int>& list, std::size_t varsBytes,
                            std::uint32_t varAreaStart);

// The period of the watch window's periodic read: the spin edit's value, or
// the main window's intensive period when "Intensive" is ticked on a TCP link.
int watchReadPeriod(int spinValue);

// --- the project's side -----------------------------------------------------

// The net variables of the project's width, by index, and the variables
// offered for watching in the compiler's order (ListNetVar).
std::vector<WatchVar> projectNetVars();
std::vector<int> projectListNetVar();
// The index of the first variable named exactly `name`, or -1.
int findNetVar(const std::vector<WatchVar>& vars, const QString& name);

// The work memory and the drive's copy of the current build (WorkMemVars,
// DriveMemVars), and the image header's fields the windows use.
WatchMemory workMemVars();
WatchMemory driveMemVars();
std::uint32_t imageVarAreaStart();
std::uint32_t imageRamSize();

// The watch lists: ListWatch (indices into the net variables) and
// ListWatchState (indices into TblOpisComponentAll, exists after a build or
// "Включить отладку").
struct WatchLists {
    std::vector<int>& ListWatch();
    std::vector<int> ListWatchState;
    bool watchStateExists = false;
    // The lines of <project>.wt that name no variable of the build: kept and
    // written back where they stood (unloadedAfter). refusedReason: the file could not be
    // read (or is in another encoding): nothing was taken and no save
    // replaces it.
    QStringList unloadedNames;
    // For each of unloadedNames, how many loaded names came before it: a
    // save writes it back where it stood among them.
    std::vector<std::size_t> unloadedAfter;
    QString refusedReason;
    // ListWatch holds the user's list: read from <project>.wt (or there was
    // none), or edited since. An empty list is then saved as one; before it,
    // an empty ListWatch says nothing and the file is kept.
    bool listKnown = false;
};
WatchLists& watchLists();
void resetWatchLists();

// <project>.wt: one variable name per line.
QString watchListPath(const QString& projectPath);
// Appends the variables named in the file (first exact match). A name no
// variable has is logged with its line and kept in unloadedNames; a file in
// another encoding is logged and not taken at all. Only when ListWatch is
// empty and the file exists.
void loadWatchList(const QString& projectPath);
// Writes the names of ListWatch with the names not loaded where they stood
// among them, replacing the file. An empty list leaves the file as it is (or absent); a list the file
// already holds writes nothing. False with the reason when the write failed
// or the file was refused at the load (it is left as it is).
bool saveWatchList(const QString& projectPath, QString* error = nullptr);
// The same names written to `path` as they stand, asking and comparing
// nothing (a recovery file); false when the write failed.
bool writeWatchListTo(const QString& path);

}  // namespace movra
