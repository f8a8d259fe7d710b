#include "gen/eco_file.h"

namespace movra {

void CreateFileEco() {}
void CreateFileEcoN() {}

}  // namespace movra
