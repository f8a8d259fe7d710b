#pragma once
// Look-ups over the parameter system and the small word and bit helpers.
// Every look-up takes the first record of TblParam, in table order, that
// matches; group and number are compared with the 8-bit fields, so a value
// outside 0..255 never matches. What a look-up gives for a missing parameter
// is part of its contract: callers test for exactly these values.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/project_model.h"

namespace movra {

// Index in TblParam; -1 when not found.
int IndexPrmGrNum(int group, int number);
// Name / FullName; empty text when not found.
void GetNamePrmGrNum(int group, int number, QString& text);
void GetTextPrmGrNum(int group, int number, QString& text);
QString GetNamePrmGrNum(int group, int number);
QString GetTextPrmGrNum(int group, int number);
// ID; 0 when not found.
std::int32_t GetIDPrmGrNum(int group, int number);
std::int32_t GetIDPrmGrNum2(int group, int number);

// By ID: Name / FullName (empty when not found), group / number (255 when not found).
void GetNamePrmID(std::int32_t id, QString& text);
void GetTextPrmID(std::int32_t id, QString& text);
QString GetNamePrmID(std::int32_t id);
QString GetTextPrmID(std::int32_t id);
std::uint8_t GetGrPrmID(std::int32_t id);
std::uint8_t GetNumPrmID(std::int32_t id);

// A frozen index of a parameter table for work that looks up every parameter
// and does not edit the table meanwhile (writers, generators). It answers as
// the look-ups above did on the table it was built from: the first match.
class ParamIndexSnapshot {
public:
    explicit ParamIndexSnapshot(const std::vector<TParam>& tbl);
    int indexGrNum(int group, int number) const;  // -1 when not found
    int indexID(std::int32_t id) const;           // -1 when not found

private:
    std::vector<std::int32_t> byGrNum_;  // 256 x 256, group-major
    std::unordered_map<std::int32_t, std::int32_t> byID_;
};

// Largest number in the group (the upper bound of number pickers); 99 when
// the check box is not checked. The table is sorted by group, so the scan
// stops at the first foreign record once a number above 0 was seen.
int GetMaxNumInGr(int group, bool checked);

// A spin edit's value brought into its range: above the maximum it becomes the
// maximum, then below the minimum the minimum.
int ClampSpinEdit(int value, int minValue, int maxValue);

// Base slots (MassBaseSpo / BaseSpoValue). A parameter missing from TblParam
// counts as not found: nothing changes and the result is false.
bool GetSpecPrmValue(int group, int number, std::uint32_t& value, int& slot);
void SetSpecPrmValue(int group, int number, std::uint16_t value);
bool IsSpecPrmKind4(int group, int number);

// Byte order.
constexpr std::uint16_t SwapWord(std::uint16_t w) { return std::uint16_t(((w & 255u) << 8) + (w >> 8)); }
constexpr std::uint32_t SwapWordsBytes(std::uint32_t x) {
    return ((x & 0x00FF00FFu) << 8) | ((x >> 8) & 0x00FF00FFu);
}

// Bits of a 16-bit word. SetWordBit throws std::out_of_range for n outside
// 0..15; ClearWordBit leaves the word as it is and TestWordBit gives false.
void SetWordBit(std::uint16_t& w, int n);
void ClearWordBit(std::uint16_t& w, int n);
bool TestWordBit(const std::uint16_t& w, int n);

// Bit variables of the work memory lie in words growing downward from a base
// word p: bit n is bit n mod 16 of the word n div 16 words below p. The caller
// answers for those words existing; negative n is ignored (reads 0).
void SetBitInWordArray(int n, bool set, std::uint16_t* p);
int GetBitInWordArray(int n, const std::uint16_t* p);
// The same over a word array whose base word is words[base]; a bit whose word
// lies outside the array is not written (false) and reads 0.
bool SetBitInWordArray(int n, bool set, std::span<std::uint16_t> words, std::size_t base);
int GetBitInWordArray(int n, std::span<const std::uint16_t> words, std::size_t base);

}  // namespace movra
