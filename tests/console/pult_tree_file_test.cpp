// Stored setpoint trees: the component stream read from bytes laid out by
// hand, the test writer's bytes, a tree inside a form, the synchronisation
// of the group nodes, and damaged streams refused with their reason.
#include <gtest/gtest.h>

#include <QByteArray>

#include "console/pult_tree_file.h"
#include "core/setpoint_tree.h"
#include "test_support.h"

namespace movra::test {
namespace {

QStringList dumpFileTree(const std::vector<PultTreeNode>& nodes, int depth = 0) {
    QStringList out;
    for (const PultTreeNode& n : nodes) {
        out << QString(depth * 2, QLatin1Char(' ')) +
                   QStringLiteral("%1|%2|%3|%4").arg(n.text).arg(n.stateIndex).arg(n.imageIndex).arg(n.selectedIndex);
        out << dumpFileTree(n.children, depth + 1);
    }
    return out;
}

QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// A tree view "T" whose only property is Items.Data with two top nodes:
//   "01 Ab" (image 0, selected 0x0F, state -1) with the child "0102 z"
//   (image -1, selected 0, state 2), and the list node "L" (state -2, image 3).
// Text bytes are CP1251: 0xC0 is "А".
const char* kTwoNodes =
    "54504630"                          // TPF0
    "0954547265655669657701 54"         // class "TTreeView", name "T"
    "0A 4974656D732E44617461 0A"        // "Items.Data", binary
    "67000000"                          // 103 bytes follow
    "02000000"                          // two top nodes
    "1E000000"                          // record of 30 bytes (25 + 5)
    "00000000 0F000000 FFFFFFFF FFFFFFFF 00000000 01000000 05 303120C062"  // "01 Аb"
    "1F000000"                          // 31 bytes (25 + 6)
    "FFFFFFFF 00000000 02000000 FFFFFFFF 00000000 00000000 06 30313032207A"  // "0102 z"
    "1A000000"                          // 26 bytes (25 + 1)
    "03000000 00000000 FEFFFFFF FFFFFFFF 00000000 00000000 01 4C"  // "L"
    "00"                                // end of properties
    "00";                               // no child components

TEST(PultTreeFile, ReadsNodesLaidOutByHand) {
    const QByteArray bytes = hex(kTwoNodes);
    std::vector<PultTreeNode> roots;
    QString why;
    ASSERT_TRUE(ReadPultTreeStream(bytes, roots, &why)) << why.toStdString();
    EXPECT_EQ(dumpFileTree(roots), (QStringList{QStringLiteral(u"01 Аb|-1|0|15"), QStringLiteral("  0102 z|2|-1|0"),
                                        QStringLiteral("L|-2|3|0")}));

    // The writer lays out the same nodes behind its plain properties.
    const QByteArray written = WritePultTreeStream(roots, QStringLiteral("T"));
    const QByteArray props = hex("044C656674 02 08"                 // Left = 8 (int8)
                                 "055769647468 03 5901"             // Width = 345 (int16)
                                 "09466F6E742E4E616D65 06 065461686F6D61");  // Font.Name = "Tahoma"
    const qsizetype data = bytes.indexOf(hex("0A4974656D732E44617461"));
    EXPECT_EQ(written, bytes.left(data) + props + bytes.mid(data, bytes.size() - 2 - data) +
                           hex("08526561644F6E6C79 09") + hex("0000"));  // ReadOnly = True
}

TEST(PultTreeFile, WriterRoundTripAndATreeInsideAForm) {
    // Megagroup, group, journal and record, three levels; texts cut at 255 bytes.
    std::vector<PultTreeNode> roots{
        {QStringLiteral(u"M05 Привод"), -1, 0, 7,
         {{QStringLiteral(u"01 Двигатель"), -1, 1, 15, {{QStringLiteral(u"0101 Ток"), 1, -1, 0, {}}}},
          {QStringLiteral(u"02 Пуск"), -1, 2, 8, {}}}},
        {QStringLiteral(u"M07 Журнал"), -1, 3, 0x1F, {{QStringLiteral(u"01 Аварии"), 100, -1, 0x27, {}}}},
        {QString(300, QLatin1Char('x')), -2, 4, 0, {}},
    };
    std::vector<PultTreeNode> back;
    ASSERT_TRUE(ReadPultTreeStream(WritePultTreeStream(roots), back));
    roots[2].text.truncate(255);
    EXPECT_EQ(dumpFileTree(back), dumpFileTree(roots));

    // A form holding the tree view among its child components.
    const QByteArray tree = WritePultTreeStream(roots).mid(4);
    const QByteArray form = QByteArray("TPF0") + hex("06 54466F726D33 05 466F726D33") +  // TForm3 Form3
                            hex("07 43617074696F6E 06 0178") +                      // Caption = "x"
                            hex("0B 53637265656E2E4C697374 01 02 01 06 0161 00") +   // a list
                            hex("00") +                                            // end of properties
                            hex("06 5450616E656C 06 50616E656C31 00 00") +       // TPanel Panel1
                            hex("F2 02 01") + tree +                               // tree at child position 1
                            hex("00");
    back.clear();
    QString why;
    ASSERT_TRUE(ReadPultTreeStream(form, back, &why)) << why.toStdString();
    EXPECT_EQ(dumpFileTree(back), dumpFileTree(roots));
}

TEST(PultTreeFile, DamagedStreamsAreRefusedWithTheirReason) {
    const QByteArray good = hex(kTwoNodes);
    const qsizetype nodes = good.indexOf(hex("02000000 1E000000"));  // the top count
    const qsizetype text = good.indexOf(hex("05 303120C062"));       // the first text's length byte
    const auto patched = [&](qsizetype at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    const QString cut = QStringLiteral(u"файл оборван");
    const QString damaged = QStringLiteral(u"файл повреждён");
    const struct {
        const char* what;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral(u"это не сохранённое дерево")},
        {"text form", QByteArray("object T: TTreeView\r\nend\r\n"), QStringLiteral(u"это не сохранённое дерево")},
        {"no nodes property", hex("54504630 0954547265655669657701 54 044C656674 02 08 00 00"),
         QStringLiteral(u"в файле нет дерева")},
        {"unknown value type", hex("54504630 0954547265655669657701 54 044C656674 63 08 00 00"), damaged},
        {"negative node count", patched(nodes, hex("FFFFFFFF")), damaged},
        {"more nodes than bytes", patched(nodes, hex("00000010")), cut},
        {"record shorter than its fields", patched(nodes + 4, hex("18000000")), damaged},
        {"text longer than its record", patched(text, hex("06")), damaged},
        {"child count beyond the data", patched(text - 4, hex("05000000")), cut},
        {"binary longer than the file", patched(good.indexOf(hex("67000000")), hex("67010000")), cut},
        {"endless children list", good.left(good.size() - 1), cut},
        {"bytes after the end", good + QByteArray("\0\x01", 2), QStringLiteral(u"после конца дерева лишние байты")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PultTreeNode> roots{{QStringLiteral("kept"), -1, -1, 0, {}}};
        QString why;
        EXPECT_FALSE(ReadPultTreeStream(c.bytes, roots, &why));
        // The reason, then the byte where the stream stopped making sense.
        EXPECT_TRUE(why.startsWith(c.reason)) << why.toStdString();
        if (c.reason == cut || c.reason == damaged) EXPECT_TRUE(why.contains(QStringLiteral(u"(байт "))) << why.toStdString();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0].text, QStringLiteral("kept"));
    }
    // Every shorter piece of a good stream is refused.
    for (qsizetype n = 0; n < good.size(); ++n) {
        std::vector<PultTreeNode> roots;
        EXPECT_FALSE(ReadPultTreeStream(good.left(n), roots)) << n;
    }
    // A chain of nodes deeper than a console tree can be.
    PultTreeNode deep{QStringLiteral("x"), -1, -1, 0, {}};
    for (int i = 0; i < PultTreeMaxDepth + 1; ++i) deep = PultTreeNode{QStringLiteral("x"), -1, -1, 0, {deep}};
    std::vector<PultTreeNode> roots;
    QString why;
    EXPECT_FALSE(ReadPultTreeStream(WritePultTreeStream({deep}), roots, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral(u"слишком глубокое дерево"))) << why.toStdString();
}

TEST(PultTreeFile, SynchronisationReplacesTopGroupNodesAndKeepsTheOthers) {
    std::vector<PultTreeNode> roots{
        {QStringLiteral("01 Old"), -1, 0, 15, {{QStringLiteral("0101 x"), 1, -1, 0, {}}}},
        {QStringLiteral("List"), -2, 5, 3, {{QStringLiteral("item"), 4, -1, 0, {}}}},
        {QStringLiteral("M02 Mega"), -1, 1, 0, {{QStringLiteral("03 Inner"), -1, 2, 0, {}}}},
        {QStringLiteral("Note"), 7, -1, 0, {}},
    };
    SetpointTree groups;
    groups.roots = {{QStringLiteral(u"Группа 01"), -1, 1, {{QStringLiteral(u"0101 Ток"), 4, -1, {}}}},
                    {QStringLiteral(u"Группа 03"), -1, 3, {{QStringLiteral(u"0302 Пуск"), 0, -1, {}}}}};
    SyncPultTreeGroups(roots, groups);
    EXPECT_EQ(dumpFileTree(roots), (QStringList{QStringLiteral(u"Группа 01|-1|-1|0"), QStringLiteral(u"  0101 Ток|4|-1|0"),
                                        QStringLiteral(u"Группа 03|-1|-1|0"), QStringLiteral(u"  0302 Пуск|0|-1|0"),
                                        QStringLiteral("List|-2|5|3"), QStringLiteral("  item|4|-1|0"),
                                        QStringLiteral("Note|7|-1|0")}));
}

}  // namespace
}  // namespace movra::test
