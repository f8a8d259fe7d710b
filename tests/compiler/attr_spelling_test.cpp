// The one spelling of the attribute names the ECO file writes and the build
// reads: a name the schematic kept as the file spelt it is read as the
// netlist's own; the names the program neither writes nor reads keep theirs.
#include <gtest/gtest.h>

#include "compiler/attr_spelling.h"

namespace movra {
namespace {

TEST(AttrSpelling, TheFilesNamesInAnyCaseAreTheNetlistsAndOthersStayAsTheyAre) {
    const std::pair<const char*, const char*> cases[] = {
        {"Base2_Val", "BASE2_VAL"},   {"base0_prm", "BASE0_PRM"},     {"Product", "PRODUCT"},
        {"Version", "VERSION"},       {"SubVersion", "SUBVERSION"},   {"Producer", "PRODECER"},
        {"ADR_PassUser", "ADR_PASSUSER"}, {"ADR_Work3", "ADR_WORK3"}, {"NabParam", "NABPARAM"},
        {"RecordTypeList", "RECORDTYPELIST"}, {"flags", "FLAGS"},     {"Help", "HELP"},
        {"HIGHLIM", "HIGHLIM"},
        // Not the program's: the base and function texts, unknown names.
        {"Base1", "Base1"},           {"Func0", "Func0"},             {"PrmOpis", "PrmOpis"},
        {"Base_Val", "Base_Val"},     {"ADR_WorkX", "ADR_WorkX"},     {"MyAttr", "MyAttr"},
    };
    for (const auto& [given, read] : cases) {
        EXPECT_EQ(netlistAttrSpelling(QString::fromLatin1(given)), QString::fromLatin1(read)) << given;
        EXPECT_EQ(isKnownAttrName(QString::fromLatin1(given)), QByteArray(given) != QByteArray(read) ||
                                                                   QByteArray(given) == "HIGHLIM")
            << given;
    }
}

}  // namespace
}  // namespace movra
