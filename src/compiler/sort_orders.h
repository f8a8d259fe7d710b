#pragma once
// The orders by which the net compiler, the function order, the generators
// and the ECO writers sort their lists. Every order takes two list items (the
// lists hold indexes into TblOpisComponentAll or into the net-variable table)
// and returns -1, 0 or 1.
//
// Several orders call items equal that are not the same, and some are not
// strict weak orderings (an unreadable number compares equal to everything),
// so lists are sorted with stableSortIndexes: a stable sort whose last key is the
// item's position before the sort, the same on every run.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace movra {

// Byte by byte in the Windows Russian code page; a proper prefix is smaller.
int CompareTexts(const QString& a, const QString& b);
// The part before the first "-" (the whole text without one), trimmed, as an
// integer 0..65535. False when it is none.
bool LeadingNumber(const QString& text, std::uint16_t& out);
// Equal texts 0; both with a leading number: by the numbers; a text with a
// leading number before one without; neither: CompareTexts.
int CompareNumberedTexts(const QString& a, const QString& b);

// Components of TblOpisComponentAll.
int CompareFuncNum(int i, int j);       // by the call number (GetFuncNumFirst: -1 when absent or unreadable)
int CompareCompInst(int i, int j);      // by instance name, a common prefix's trailing numbers by value
// The same order on two names (for tables other than TblOpisComponentAll).
int CompareCompInstNames(const QString& a, const QString& b);
// The same with each name's start of its trailing digits worked out beforehand.
int CompareCompInstNames(const QString& a, qsizetype da, const QString& b, qsizetype db);
// Sorts `items` by CompareCompInstNames of their names, equal names keeping
// their order; each name is taken (and put into the code page) once.
void StableSortByCompInstNames(std::vector<int>& items, const std::function<const QString&(int)>& name);
int CompareOriginalName(int i, int j);  // by prototype name
int CompareParamComp(int i, int j);     // parameter components: kind class, then the number in the name
int CompareTextComp(int i, int j);      // text components: pin-1 net, then the numbered value text
int CompareConstFloat(int i, int j);    // constants by ConstValue as IEEE singles
int CompareConstInt(int i, int j);      // constants by ConstValue as unsigned 32-bit

// Nets of TblNetVar16 (plain) and TblNetVar32 (Adr32).
int CompareBitNets(int i, int j);         // "0_BIT", "1_BIT", then by name
int CompareBitNetsAdr32(int i, int j);
int CompareTypedNets(int i, int j);       // constants by pool index, formulas by index, then by name
int CompareTypedNetsAdr32(int i, int j);

using IndexOrder = int (*)(int, int);
// Sorts a list of indexes by an order; items the order calls equal keep
// their relative positions.
void stableSortIndexes(std::vector<int>& list, IndexOrder order);

}  // namespace movra
