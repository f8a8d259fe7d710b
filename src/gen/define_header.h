#pragma once
// The define header "_define.h": one "#define present_<prototype>_<k> 1" per
// prototype and variant of the function blocks of the netlist, so that the
// firmware build takes in only the functions the project uses. The text does
// not depend on the target.
#include <QByteArray>
#include <QString>

#include <vector>

#include "compiler/component_model.h"
#include "compiler/plugin_iface.h"

namespace movra {

// The entries of the plug-in's function table whose name equals the
// component's prototype exactly, in table order.
std::vector<int> defineCandidates(const OpisComponent_type& comp, const TRIFaceGUI* iface);

// Whether function k of the table fits the component: the same pin count and
// every pin fits (unconnected on an optional output, untyped, or the same
// net type).
bool defineCandidateFits(const OpisComponent_type& comp, const TRIFaceGUI& iface, int k);

// The variant number of a component: 1 with a single candidate; else one more
// than the position of the last fitting candidate, or 1 when none fits.
int defineVariant(const OpisComponent_type& comp, const TRIFaceGUI* iface);

// The text of "_define.h" (code page, CR LF) for the function blocks (kind 6)
// of `components`: each distinct define once, in the order of its first
// block, then "// " and the number of defines minus one.
QByteArray DefineHeaderText(const std::vector<OpisComponent_type>& components, const TRIFaceGUI* iface);

}  // namespace movra
