#pragma once
// Comparisons and look-ups over the language tables, and the change marks of
// the language editor: each IsSaved… predicate answers True when the text
// equals the one last loaded or saved for that language, so its cell is drawn
// without a change mark. Project texts are compared as wide texts: nothing
// goes through the 8-bit code page, so translations outside it compare true.
#include <QHash>
#include <QString>

#include <vector>

#include "lang/lang_tables.h"

namespace movra {

// Equal after trailing blanks (code 32 and below) are dropped; leading blanks
// count; two blank texts are equal.
bool SameTrimmedWideText(const QString& a, const QString& b);
// The key of a text under SameTrimmedWideText: two texts compare equal exactly
// when their keys are equal, so a hash of keys finds what a scan with the
// comparison would.
QString SameTrimmedWideTextKey(const QString& s);

bool IsSavedLang(const QString& lang);
bool IsSavedEdIzm(const QString& lang, int i, const QString& text);
bool IsSavedMessPult(const QString& lang, int i, const QString& text);
bool IsSavedHeadTab(const QString& lang, int i, const QString& text);
bool IsSavedHelpParSrc(const QString& lang, int i, const QString& text);
bool IsSavedHelpPar(const QString& lang, int i, const QString& text);
bool IsSavedTextSrc(const QString& lang, int list, int i, const QString& text);
bool IsSavedText(const QString& lang, int list, int i, const QString& text);
bool IsSavedNameParSrc(const QString& lang, int i, const QString& text);
bool IsSavedNamePar(const QString& lang, int i, const QString& text);
bool IsSavedGrpSrc(const QString& lang, int i, const QString& text);
bool IsSavedGrp(const QString& lang, int i, const QString& text);
bool IsSavedHelpGrpSrc(const QString& lang, int i, const QString& text);
bool IsSavedHelpGrp(const QString& lang, int i, const QString& text);
bool IsSavedNameJrnSrc(const QString& lang, int i, const QString& text);
bool IsSavedNameJrn(const QString& lang, int i, const QString& text);
bool IsSavedHelpJrnSrc(const QString& lang, int i, const QString& text);
bool IsSavedHelpJrn(const QString& lang, int i, const QString& text);
bool IsSavedDopInfSrc(const QString& lang, int i, const QString& text);
bool IsSavedDopInf(const QString& lang, int i, const QString& text);
bool IsSavedSlowCUSrc(const QString& lang, int i, const QString& text);
bool IsSavedSlowCU(const QString& lang, int i, const QString& text);
bool IsSavedFilter(const QString& lang, int i, const QString& text);
bool IsSavedMapeRegSrc(const QString& lang, int i, const QString& text);
bool IsSavedMapeReg(const QString& lang, int i, const QString& text);
bool IsSavedTrShutSrc(const QString& lang, int i, const QString& text);
bool IsSavedTrShut(const QString& lang, int i, const QString& text);

// The first parameter i of the record with group number group and source
// full name (or source help) equal to text; position -1 when none.
bool FindPrmByNameSrc(const TListLang& r, std::uint8_t group, const QString& name, int& position);
bool FindPrmByHelpSrc(const TListLang& r, std::uint8_t group, const QString& help, int& position);
// The first parameter of TblParam with that name (case-sensitive), else -1.
int FindParamByName(const QString& name);
// The heading cut after its first comma (unless the comma ends it), then the
// unit text of the parameter in language row (row 0 when row is beyond the
// table); no unit for unit index 0 or one outside the tables.
QString HeadingWithUnit(const QString& heading, int param, int row);

// First index of each key in a sequence: the hash-map form of the scans above,
// for look-ups repeated over a whole table.
template <class Key>
class FirstIndex {
public:
    void add(const Key& k, int i) {
        if (!map_.contains(k)) map_.insert(k, i);
    }
    int find(const Key& k) const { return map_.value(k, -1); }

private:
    QHash<Key, int> map_;
};

}  // namespace movra
