#pragma once
// The Base ID file of a project type (<project folder>/<type name>_BaseID_Prm.bin),
// the copy of its list into the working list after a build, the free-ID
// searches, the match of a netlist entry against the working list and the
// text of a variant mask, over the lists of core/base_id_lists.h.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/base_id_lists.h"

namespace movra {

// The project-type names by IndexProj: "Not", "RV57", "RV62", "OSK", "Pelta",
// "Zuro07_universal". An index outside the table gives an empty name.
QString ProjectTypeName(int indexProj);
// The Base ID file of a project type beside the open project's file; empty
// for a type outside the name table.
QString BaseIDFilePath(int indexProj);

// File layout: the check word, then the header of 14 bytes, then the records.
inline constexpr int BaseIDHeaderSize = 16;
inline constexpr int BaseIDRecordFixed = 18;  // a record without its name
// Record count and record size are 16-bit quantities for the readers.
inline constexpr int BaseIDMaxRecords = 65535;
inline constexpr int BaseIDMaxNameLength = (65535 - BaseIDRecordFixed) / 2;

// The bytes of a Base ID file holding `list`, written by project type `type`
// with names of `nameLength` code units. A longer name keeps its first
// `nameLength` characters; the names so cut are appended to `cut`.
QByteArray EncodeBaseIDFile(const std::vector<TBaseIDParam>& list, int type, int nameLength, QStringList* cut = nullptr);

enum class BaseIDDecode { Ok, BadCrc, BadStructure };
// Reads the bytes of a Base ID file into `out` (untouched unless Ok).
BaseIDDecode DecodeBaseIDFile(const QByteArray& bytes, std::vector<TBaseIDParam>& out);

// Reads the Base ID file of a project type into BaseIDFile. A missing or
// damaged file is told to the user (naming it) and leaves the list as it
// was; a type outside 0..5 reads nothing.
void LoadBaseIDFile(int indexProj);
// Why the last load did not read the Base ID file of a project type that is
// on disk (damaged, unreadable); empty when it was read or is missing.
QString BaseIDFileNotLoaded(int indexProj);

enum class BaseIDSave {
    Saved,
    Skipped,   // a type outside 1..5, or Base ID support off in the project
    NotFilled, // the working list was not filled by this project
    Declined,  // the user kept a non-empty file rather than empty it
    Failed,    // told to the user
};
// Writes BaseIDWork to the Base ID file of a project type through a temporary
// file and a rename. Writes only with YesBaseID set, and only a working list
// that the open project filled (MergeBaseIDFile or an editor through
// NoteBaseIDWorkChanged); asks, naming the file, before an empty list
// replaces a file that holds records and before any list replaces a file the
// last load found damaged.
// With `failure`, a failed write is not shown but described there (the
// caller names it with its own question).
BaseIDSave SaveBaseIDFile(int indexProj, QString* failure = nullptr);
// The working list's bytes written to `path` as they stand, asking nothing
// (a recovery file); false when that failed.
bool WriteBaseIDWorkTo(int indexProj, const QString& path);
// Before the exit or another project: an editor's changes of the working list
// not yet in the Base ID file are asked about, naming the file. "Да" writes
// (a failed write keeps what asked: false), "Нет" lets them go, "Отмена"
// keeps what asked (false). Under a stop signal they go into a recovery file.
bool OfferToSaveBaseID();
// The question both ways out ask (the window's close and the exit's):
// "Список базы ID параметров изменен. Сохранить его в <file>?" with
// Да/Нет/Отмена; the answer. Under a stop signal nobody answers: the list goes
// into a recovery file and the answer is id::No.
int AskToSaveBaseID(int indexProj);
// The same for the Base ID file of project type `type` (the type the list
// was loaded for, when the project's type is about to change).
bool OfferToSaveBaseIDOfType(int type);
// The project's type changed: the lists of the former type are dropped and
// the Base ID file of `type` is loaded (with Base ID support on) and merged
// with the netlist's list, as a build of the project would.
void LoadBaseIDListOfType(int type);

// The working list from the file list when both the netlist's and the file's
// lists are non-empty; true in every case.
bool MergeBaseIDFile();
// An editor changed or generated the working list: it is the open project's now.
void NoteBaseIDWorkChanged();

// The lowest ID in 1..n that no working entry carries (n + 1 when all are
// taken; 1 for an empty list).
int FreeBaseIDFile();
// The lowest ID in 0..n-1 that no netlist entry carries (n when all are
// taken; 0 for an empty list).
int FreeBaseIDNet();

// The criteria a netlist entry is matched on; with none, the first working
// entry agrees.
struct BaseIDCriteria {
    bool id = false, name = false, min = false, max = false, flags = false, mask = false, version = false;
};

// The index of the first BaseIDWork entry that agrees with BaseIDNet[netIndex]
// on every ticked criterion (names by SameTrimmedWideText); -1 when not
// enabled, when the working list is empty, when netIndex is outside the
// netlist list or when none agrees.
int FindBaseIDMatch(bool enabled, bool byID, bool byName, bool byMin, bool byMax, bool byFlags, bool byMask,
                    bool byVersion, int netIndex);

// The same first match, keyed once over a working list: building is linear,
// each look-up constant on average. The list must outlive the matcher and
// stay unchanged while it is used.
class BaseIDMatcher {
public:
    BaseIDMatcher(const std::vector<TBaseIDParam>& work, const BaseIDCriteria& criteria);
    int find(const TBaseIDParam& net) const;

    struct Key {
        std::int32_t id = 0;
        std::uint32_t flags = 0, mask = 0;
        std::uint16_t min = 0, max = 0, version = 0;
        QString name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };

private:
    Key keyOf(const TBaseIDParam& e) const;
    BaseIDCriteria criteria_;
    std::unordered_map<Key, int, KeyHash> first_;
};

// FindBaseIDMatch for every BaseIDNet entry in order, keyed once.
std::vector<int> FindBaseIDMatches(bool enabled, const BaseIDCriteria& criteria);

// Digits: "1"/"0" for bits 5 down to 0. Otherwise the names of the set bits
// 0..5 in index order, joined by ", " and a line break ("\n\r").
QString VariantMaskText(std::uint16_t mask, bool digits);

// Sets the project loader's and the main window's Base ID hooks.
void installBaseIDHooks();

}  // namespace movra
