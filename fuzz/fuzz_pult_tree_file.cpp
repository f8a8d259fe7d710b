// Stored setpoint trees (*.tre, project members from elsewhere): the input is
// the stream. An accepted stream gives a tree that the writer writes again
// into a stream read back to the same tree (texts within 255 CP1251 bytes);
// a refused one names its reason and leaves the tree as it was.
#include "fuzz_support.h"

#include "console/pult_tree_file.h"

using namespace movra;

namespace {

bool same(const std::vector<PultTreeNode>& a, const std::vector<PultTreeNode>& b, int depth = 0) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].stateIndex != b[i].stateIndex || a[i].imageIndex != b[i].imageIndex ||
            a[i].selectedIndex != b[i].selectedIndex || !same(a[i].children, b[i].children, depth + 1))
            return false;
    return true;
}

int depthOf(const std::vector<PultTreeNode>& nodes) {
    int d = 0;
    for (const PultTreeNode& n : nodes) d = std::max(d, 1 + depthOf(n.children));
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const std::vector<PultTreeNode> before{{QStringLiteral("kept"), 7, 8, 9, {}}};
    std::vector<PultTreeNode> roots = before;
    QString why;
    if (!ReadPultTreeStream(fuzz::bytesOf(data, size), roots, &why)) {
        FUZZ_CHECK(!why.isEmpty());
        FUZZ_CHECK(same(roots, before));
        return 0;
    }
    FUZZ_CHECK(depthOf(roots) <= PultTreeMaxDepth + 1);
    std::vector<PultTreeNode> again;
    FUZZ_CHECK(ReadPultTreeStream(WritePultTreeStream(roots), again));
    FUZZ_CHECK(same(again, roots));
    return 0;
}
