#pragma once
// The Base ID lists: the netlist's (BaseIDNet, one entry per parameter, filled
// by the parameter stage of the compiler), the loaded Base ID file's and the
// working list the editors use.
#include <QString>

#include <cstdint>
#include <vector>

namespace movra {

struct TBaseIDParam {
    std::uint32_t ID = 0;
    std::uint32_t FLGPRM = 0;
    std::uint16_t LOWLIM = 0;
    std::uint16_t HIGHLIM = 0;
    std::uint32_t SHORTNAME = 0;
    std::uint16_t VER = 0;
    QString Name;
    std::uint32_t ProjectMask = 0;

    bool operator==(const TBaseIDParam&) const = default;
};

struct BaseIDState {
    std::vector<TBaseIDParam> BaseIDNet;
    std::vector<TBaseIDParam> BaseIDFile;
    std::vector<TBaseIDParam> BaseIDWork;
};
BaseIDState& baseID();
void resetBaseID();

}  // namespace movra
