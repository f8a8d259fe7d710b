/*
 * Decides which function prototypes and variants the firmware build needs and writes them as
 * "#define present_..." lines. A block's candidates are the function-table entries of the plug-in
 * whose converted name equals its prototype, and its variant comes from which candidates fit its
 * pin count and pin types. DefineHeaderText builds the name-to-entries map once, works out each
 * function block's variant, skips pairs already written, and ends with a count line through
 * HeaderText.
 */
#include "gen/define_header.h"

#include <QHash>

#include <algorithm>

#include "compiler/plugin_loader.h"
#include "gen/header_text.h"

namespace movra {

namespace {

// The column the "#define present_..." text is padded to before " 1".
constexpr int kDefineWidth = 40;

}  // namespace

namespace {

// The function table's entries by name, each list in table order: the names
// are converted once, not once per block.
QHash<QString, std::vector<int>> candidatesByName(const TRIFaceGUI* iface) {
    QHash<QString, std::vector<int>> out;
    // No interface or no table gives an empty map, so every block then gets variant 1.
    if (!iface || !iface->TblFunc) return out;
    out.reserve(qsizetype(iface->CountFunc));
    for (std::uint32_t k = 0; k < iface->CountFunc; ++k)
        out[pluginLibraryText(iface->TblFunc[k].NameFunc)].push_back(int(k));
    return out;
}

int variantOf(const OpisComponent_type& comp, const TRIFaceGUI* iface, const std::vector<int>& cands) {
    // A lone candidate is variant 1 without checking its fit; with no candidates the loop below
    // never runs and 1 stays.
    if (cands.size() == 1) return 1;
    int k = 1;
    // A later fitting candidate overwrites an earlier one, so the last fit wins. Example:
    // candidates [4, 9, 12] of which 9 and 12 fit give variant 3.
    for (std::size_t m = 0; m < cands.size(); ++m)
        if (defineCandidateFits(comp, *iface, cands[m])) k = int(m) + 1;
    return k;
}

}  // namespace

std::vector<int> defineCandidates(const OpisComponent_type& comp, const TRIFaceGUI* iface) {
    std::vector<int> out;
    if (!iface || !iface->TblFunc) return out;
    for (std::uint32_t k = 0; k < iface->CountFunc; ++k)
        if (pluginLibraryText(iface->TblFunc[k].NameFunc) == comp.originalName) out.push_back(int(k));
    return out;
}

bool defineCandidateFits(const OpisComponent_type& comp, const TRIFaceGUI& iface, int k) {
    // An index outside the table, or no table at all, never fits.
    if (k < 0 || std::uint32_t(k) >= iface.CountFunc || !iface.TblFunc) return false;
    const OpisFuncMicroProg_type& f = iface.TblFunc[k];
    if (f.CountPinFunc != comp.CountPin) return false;
    for (int p = 1; p <= comp.CountPin; ++p) {
        // Pins count from 1, descriptors from 0; without a descriptor array every pin reads as 0.
        const unsigned char c = f.PinDesc ? f.PinDesc[p - 1] : 0;
        // An unconnected pin is accepted when its descriptor's mode bits say output.
        if (comp.PinNet(p).isEmpty() && (c & MOVRA_PIN_MODE_MASK) == MOVRA_PIN_OUTPUT) continue;
        const std::uint8_t type = comp.PinType(p);
        // PinType 255 is accepted against any descriptor type.
        if (type == 255) continue;
        if ((c & MOVRA_PIN_TYPE_MASK) == type) continue;
        return false;
    }
    return true;
}

int defineVariant(const OpisComponent_type& comp, const TRIFaceGUI* iface) {
    return variantOf(comp, iface, defineCandidates(comp, iface));
}

QByteArray DefineHeaderText(const std::vector<OpisComponent_type>& components, const TRIFaceGUI* iface) {
    HeaderText h;
    const QHash<QString, std::vector<int>> byName = candidatesByName(iface);
    // Shared empty list for prototypes absent from the table: variantOf then returns 1.
    static const std::vector<int> noCandidates;
    // A define is the prototype and the variant: each pair is written once.
    // The blocks of one prototype usually share its text, so the pairs seen
    // are looked up by prototype, then among its few variants.
    QHash<QString, std::vector<int>> written;
    for (const OpisComponent_type& c : components) {
        if (c.KindComp != kind::Function) continue;
        const auto found = byName.constFind(c.originalName);
        const std::vector<int>& cands = found == byName.cend() ? noCandidates : *found;
        const int variant = variantOf(c, iface, cands);
        std::vector<int>& variants = written[c.originalName];
        // The pair was already written for an earlier block of the same prototype.
        if (std::find(variants.begin(), variants.end(), variant) != variants.end()) continue;
        variants.push_back(variant);
        h.add("#define present_").add(c.originalName).add('_').number(variant).padTo(kDefineWidth).add(" 1").end();
    }
    const qsizetype defines = h.lineCount();
    // The count line holds the number of lines so far minus one. Example: three defines give "//
    // 2", and none gives "// -1".
    h.add("// ").number(defines - 1).end();
    return h.bytes();
}

}  // namespace movra
