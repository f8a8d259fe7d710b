#include "gen/journal_headers.h"

namespace movra {

void CreateJrnPrmHeaders() {}
void CreateJrnPrmHeadersN() {}

}  // namespace movra
