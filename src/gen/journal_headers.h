#pragma once
// The journal headers of the build (_JPrm.h, _TMS_JPrm.h, _TMS_Jrn.h):
// CreateJrnPrmHeaders from the single-language journal tables,
// CreateJrnPrmHeadersN from the multilingual ones. Until the writer is there
// they write nothing.
namespace movra {

void CreateJrnPrmHeaders();
void CreateJrnPrmHeadersN();

}  // namespace movra
