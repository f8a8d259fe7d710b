// The define header: which variant of each plug-in function the netlist's
// blocks use.
#include <gtest/gtest.h>

#include "compiler/component_model.h"
#include "gen/define_header.h"
#include "platform/text_file.h"

namespace movra {
namespace {

// A function table: PI three times (the 2nd and 3rd fit a block whose pin 2
// is an s16 input and whose optional output 3 is unconnected), LIM once, and
// an entry with a long name.
struct Table {
    static constexpr unsigned char pi1[] = {0x00, 0x00, 0x10};          // float, float, output float
    static constexpr unsigned char pi2[] = {0x00, 0x02, 0x10};          // float, s16, output float
    static constexpr unsigned char pi3[] = {0x00, 0x02, 0x12};          // float, s16, output s16
    static constexpr unsigned char lim[] = {0x02};
    static constexpr unsigned char longName[] = {0x03};
    OpisFuncMicroProg_type f[5]{};
    TRIFaceGUI iface{};
    Table() {
        f[0] = {"PI", nullptr, pi1, 0, 3, 0, 0, 1, 0};
        f[1] = {"LIM", nullptr, lim, 0, 1, 0, 0, 1, 0};
        f[2] = {"PI", nullptr, pi2, 0, 3, 0, 0, 1, 0};
        f[3] = {"PI", nullptr, pi3, 0, 3, 0, 0, 1, 0};
        f[4] = {"VERY_LONG_PROTOTYPE_NAME", nullptr, longName, 0, 1, 0, 0, 1, 0};
        iface.TblFunc = f;
        iface.CountFunc = 5;
    }
};

OpisComponent_type block(const char* inst, const char* proto, std::vector<std::pair<QString, std::uint8_t>> pins) {
    OpisComponent_type c;
    c.compInst = QString::fromLatin1(inst);
    c.originalName = QString::fromLatin1(proto);
    c.KindComp = kind::Function;
    c.CountPin = std::uint16_t(pins.size());
    for (std::size_t p = 0; p < pins.size(); ++p) {
        c.setPinNet(int(p) + 1, pins[p].first);
        c.setPinType(int(p) + 1, pins[p].second);
    }
    return c;
}

TEST(DefineHeader, VariantNumbers) {
    Table t;
    const QString n = QStringLiteral("n");
    struct Case {
        const char* what;
        OpisComponent_type comp;
        int variant;
    };
    const Case cases[] = {
        // Candidates 2 and 3 fit (pin 3 unconnected on an optional output): the last wins.
        {"last fitting", block("PI1", "PI", {{n, 0}, {n, 2}, {QString(), 0}}), 3},
        // Only candidate 2 fits: pin 3 carries a float net.
        {"second", block("PI2", "PI", {{n, 0}, {n, 2}, {n, 0}}), 2},
        // An untyped pin fits anything.
        {"untyped", block("PI3", "PI", {{n, 0}, {n, 255}, {n, 2}}), 3},
        {"none fits", block("PI4", "PI", {{n, 1}, {n, 1}, {n, 1}}), 1},
        {"pin count differs", block("PI5", "PI", {{n, 0}, {n, 2}}), 1},
        // A single candidate is variant 1 even when its pins do not fit.
        {"single", block("LIM1", "LIM", {{n, 0}, {n, 0}}), 1},
        {"no candidate", block("X1", "NOPE", {}), 1},
        {"case matters", block("PI6", "pi", {{n, 0}, {n, 2}, {n, 2}}), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(defineVariant(c.comp, &t.iface), c.variant) << c.what;
    EXPECT_EQ(defineVariant(block("PI7", "PI", {{n, 0}, {n, 2}, {n, 0}}), nullptr), 1);
}

TEST(DefineHeader, LinesOncePerVariantPaddedToForty) {
    Table t;
    const QString n = QStringLiteral("n");
    std::vector<OpisComponent_type> comps;
    comps.push_back(block("PI1", "PI", {{n, 0}, {n, 2}, {QString(), 0}}));  // PI_3
    OpisComponent_type par;
    par.compInst = QStringLiteral("UST1");
    par.originalName = QStringLiteral("UST");
    par.KindComp = kind::Param;  // not a function block
    comps.push_back(par);
    comps.push_back(block("LIM1", "LIM", {{n, 2}}));                        // LIM_1
    comps.push_back(block("PI2", "PI", {{n, 0}, {n, 2}, {n, 0}}));          // PI_2
    comps.push_back(block("PI3", "PI", {{n, 0}, {n, 2}, {QString(), 0}}));  // PI_3 again
    comps.push_back(block("V1", "VERY_LONG_PROTOTYPE_NAME", {{n, 3}}));
    comps.push_back(block("Q1", "QQ", {}));
    const QStringList lines = splitTextLines(DefineHeaderText(comps, &t.iface));
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("#define present_PI_3                     1"),
                         QStringLiteral("#define present_LIM_1                    1"),
                         QStringLiteral("#define present_PI_2                     1"),
                         // a text of 42 characters gets " 1" directly
                         QStringLiteral("#define present_VERY_LONG_PROTOTYPE_NAME_1 1"),
                         QStringLiteral("#define present_QQ_1                     1"),
                         QStringLiteral("// 4"),
                     }));
    for (int i = 0; i < 5; ++i)
        if (i != 3) EXPECT_EQ(lines[i].size(), 42) << i;
}

TEST(DefineHeader, NoFunctionBlocks) {
    EXPECT_EQ(DefineHeaderText({}, nullptr), QByteArray("// -1\r\n"));
}

}  // namespace
}  // namespace movra
