#pragma once
// The firmware's work memory (AllPrm_Type) and non-volatile memory
// (AllNV_Type) as one generator run lays them out: the bit area, the float,
// s32 and s16 areas with their fictitious entries, the state arrays of the
// block functions, and one 32-bit value per setpoint entry.
//
// Every offset is counted in bytes and handed on in target units (bytes for
// the generic target, 16-bit words for the TMS320 target). The word areas
// count from the start of the float area; the bit area lies before it.
#include <QString>

#include <cstdint>
#include <vector>

#include "compiler/component_model.h"
#include "core/project_model.h"

namespace movra {

// What a layout reads, and the tables it writes addresses into. The pass
// fills it from the project's tables; tests fill it directly.
struct WorkMemSources {
    // Typed net lists of the compiler: indexes into the net table of the width.
    const std::vector<int>* listNetBit = nullptr;
    const std::vector<int>* listNetFloat = nullptr;
    const std::vector<int>* listNetS32 = nullptr;
    const std::vector<int>* listNetS16 = nullptr;
    // Net tables; the layout writes AdrNet into the one of its width.
    std::vector<TNetVar>* netVar16 = nullptr;
    std::vector<TNetVarAdr32>* netVar32 = nullptr;
    // Components; the layout writes AdrRam and AdrNV.
    std::vector<OpisComponent_type>* components = nullptr;
    // The numbered block functions in execution order (component indexes).
    const std::vector<int>* listFuncNum = nullptr;
    const std::vector<TParam>* params = nullptr;
};

// What the layout hands to the rest of the run (target units unless said).
struct WorkMemLayout {
    int setpointCount = 0;        // entries before the first current value (QuantityUst)
    int nBit = 0, nFloat = 0, nS32 = 0, nS16 = 0;
    std::uint32_t fictBit = 0;    // number of the fictitious bit (nBit + 16 or + 32)
    std::uint32_t sizeBit = 0;    // bit area
    std::uint32_t pntFloat = 0;   // always 0
    std::uint32_t pntS32 = 0;
    std::uint32_t pntS16 = 0;
    std::uint32_t fictFloat = 0;  // Fict_Float, from the start of the float area
    std::uint32_t fictS32 = 0;    // Fict_S32
    std::uint32_t fictS16 = 0;    // Fict_S16_1
    std::uint32_t pntState = 0;   // state area, from the start of AllPrm_Type
    std::uint32_t sizeAllPrm = 0; // AllPrm_Type
    std::uint32_t sizeAllNV = 0;  // AllNV_Type
    std::uint16_t crcNV = 0;      // ModbusCRC16 of the saved non-volatile header
    // The state order of the RAM header, kept for the non-volatile header of
    // the same pass and for the next target's run (sorting a large project's
    // blocks is the slow part): used only for the same execution order of the
    // same component table.
    std::vector<int> stateOrderOf;
    const void* stateOrderTable = nullptr;
    std::vector<int> stateOrder;
};

// Index of the first entry whose Kind contains "TEK" (the number of setpoint
// entries), or -1 when there is none.
int firstCurrentParam(const std::vector<TParam>& params);

// Bit area size in bytes: in the 16-bit layouts 4 bytes per started group of
// 32 among the nBit bits and the fictitious bit; in the 32-bit layouts the
// size the structure declares: a padding word, the word with the fictitious
// bit and nBit div 32 full words (8 bytes below 32 bits).
std::uint32_t bitAreaBytes(int nBit, bool adr32);
// Whether the bit structure begins with the padding word Net_Fict1_bit.
bool bitAreaHasPadding(int nBit, bool adr32);
// Number of fictitious s16 values: 3 when nS16 is even, 2 when it is odd.
int fictS16Count(int nS16);
// First bit number: 16, or 32 in the 32-bit layouts.
inline int firstBitNumber(bool adr32) { return adr32 ? 32 : 16; }
// The state array lengths: s16 elements for SizeRam bytes (16-bit layouts),
// s32 elements (32-bit layouts); s16 elements for SizeNV bytes (all layouts).
int stateArrayCount(int sizeRam, bool adr32);
int nvStateArrayCount(int sizeNV);

// The numbered block functions in the order of their state arrays: a copy of
// the execution order sorted by instance name (equal names keep their order).
std::vector<int> stateOrder(const std::vector<int>& listFuncNum, const std::vector<OpisComponent_type>& components);

}  // namespace movra
