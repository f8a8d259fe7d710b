#pragma once
// Moves the single-language journal tables of the model into the
// multilingual ones, so a test checks both variants on the same data.
#include "core/project_model.h"

namespace movra::test {

inline void moveJournalsToMultilingual(ProjectModel& m) {
    for (const TJrnRec& r : m.TblJrnRec)
        m.TblJrnRecN.push_back(TJrnRecN{r.Num, r.Name, r.Group, {}, r.CompIndex, r.Help, r.Flags});
    for (const TJrnPrm& p : m.TblJrnPrm)
        m.TblJrnPrmN.push_back(TJrnPrmN{p.Name, p.IDJRN, p.IDPRM, p.UNITRAZM, p.FLGPRM, p.FullName, p.K, p.CompIndex});
    m.TblJrnRec.clear();
    m.TblJrnPrm.clear();
    m.ProjectNastr.YesPoliLang = 1;
}

}  // namespace movra::test
