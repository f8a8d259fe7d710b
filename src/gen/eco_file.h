#pragma once
// The ECO change file: CreateFileEco from the single-language tables,
// CreateFileEcoN from the multilingual ones. Both ask for the file name and
// write the file, or do nothing. Until the writer is there they do nothing.
namespace movra {

void CreateFileEco();
void CreateFileEcoN();

}  // namespace movra
