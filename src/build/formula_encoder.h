#pragma once
// Formula byte codes, constant values and pools, and the sort orders of the
// compiler's lists. The net compiler calls these between typing the nets and
// laying out the typed lists.
//
// The implementations here are the least the compiler needs: the known
// formulas, plain decimal constants, the pools and the net orders. Named
// constants, numbered-text comparison and the full parameter order are still
// to be completed.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace movra {

// The code of a formula text: generic form (wide false: bytes) or TMS320 form
// (wide true: every byte followed by a zero byte). Empty when the text is no
// known formula.
QByteArray EncodeFormula(const QString& text, bool wide);

// The 32-bit value of a constant text for the type of its pin 1. False when
// the text is not accepted.
bool ParseConstValue(const QString& text, std::uint8_t pinType, std::uint32_t& value);

// The distinct ConstValues of the constants of a sorted list, in order; sets
// each component's ConstIndex. Returns the pool length.
int BuildConstPool(std::vector<std::uint32_t>& pool, const std::vector<int>& sortedConsts);

// Sort orders: -1, 0 or 1 for two list items (indexes).
int CompareTexts(const QString& a, const QString& b);        // byte by byte in CP1251
int CompareBitNets(int i, int j);        // TblNetVar16
int CompareBitNetsAdr32(int i, int j);   // TblNetVar32
int CompareTypedNets(int i, int j);      // TblNetVar16
int CompareTypedNetsAdr32(int i, int j); // TblNetVar32
int CompareTextComp(int i, int j);       // text components
int CompareParamComp(int i, int j);      // parameter components
int CompareConstFloat(int i, int j);     // constants by value as singles
int CompareConstInt(int i, int j);       // constants by value as unsigned

}  // namespace movra
