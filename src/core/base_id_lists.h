#pragma once
// The Base ID lists: the netlist's (BaseIDNet, one entry per parameter, filled
// by the parameter stage of the compiler), the loaded Base ID file's and the
// working list the editors use.
#include <QString>

#include <cstdint>
#include <vector>

namespace movra {

// One Base ID entry: the identity of a parameter as the Base ID database of a
// project type records it.
struct TBaseIDParam {
    std::int32_t ID = 0;         // 0: no ID yet
    std::uint32_t Flags = 0;     // the parameter's FLGPRM
    std::uint16_t Min = 0;       // LOWLIM
    std::uint16_t Max = 0;       // HIGHLIM
    std::uint32_t Mask = 0;      // SHORTNAME
    std::uint16_t Version = 0;   // VER
    QString Name;                // the full-name text
    std::uint16_t VariantMask = 0;  // bit n: used by project type n; never stored in the file

    bool operator==(const TBaseIDParam&) const = default;
};

struct BaseIDState {
    std::vector<TBaseIDParam> BaseIDNet;
    std::vector<TBaseIDParam> BaseIDFile;
    std::vector<TBaseIDParam> BaseIDWork;
    // Set when the open project filled the working list (a build copied the
    // file's list into it, or an editor changed it): only such a list may
    // replace the project type's Base ID file.
    bool WorkFilled = false;
    // Set when an editor changed the working list and the Base ID file has
    // not been written with it since: the exit and another project ask.
    bool WorkUnsaved = false;
};
BaseIDState& baseID();
void resetBaseID();

}  // namespace movra
