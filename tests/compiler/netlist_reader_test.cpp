// The netlist reader against small netlists written by NetlistWriter.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "core/project_file.h"
#include "compiler/netlist_reader.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "platform/workstation.h"
#include "test_support.h"

namespace movra {
namespace {

using test::NetlistWriter;

// Fixture for the netlist reader. The netlist tables and the project model are global state shared
// by every test, so they are reset around each test. Netlists are written into a temporary
// directory, and ScopedUi records every dialog and progress report so the tests can compare the
// exact texts.
class NetlistReaderTest : public ::testing::Test {
protected:
    // Resets before each test so that components, nets or project settings left by an earlier test
    // cannot change this test's read.
    void SetUp() override {
        resetNetlist();
        model().reset();
    }
    // Resets again afterwards so that settings a test changed, such as LengthName or CodAdrShbln,
    // do not reach later tests in the run, including tests outside this fixture.
    void TearDown() override {
        resetNetlist();
        model().reset();
    }
    // Saves what the writer built under the temporary directory and returns the path for
    // ReadNetList. Tests that call it twice with the default name read the same path each time.
    QString write(const NetlistWriter& w, const QString& name = QStringLiteral("drive.net")) {
        const QString path = dir.filePath(name);
        w.save(path);
        return path;
    }
    // Writes bytes exactly as given, for netlists the writer would never produce: broken brackets,
    // lost quotes, mixed encodings. Every call uses the same file name, so each case of a loop
    // overwrites the previous file.
    QString writeBytes(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("raw.net"));
        test::writeAll(path, bytes);
        return path;
    }
    // Message texts shown, in order.
    QStringList messages() const { return ui.dialogs.texts(); }
    // The message of a read refused for the schematic's faults: the file, then a line each.
    static QString faultsIn(const QString& path, const QStringList& faults) {
        // Builds the message text as header line plus one line per fault, joined by '\n'. For
        // example, path "/t/drive.net" and one fault give "Ошибка чтения файла /t/drive.net:"
        // followed by the fault on the second line.
        return (QStringList{QStringLiteral(u"Ошибка чтения файла %1:").arg(path)} + faults).join(u'\n');
    }
    // Uses at() rather than operator[], so an index past the table throws and fails the test
    // instead of reading beyond the vector.
    const OpisComponent_type& comp(int i) const { return netlist().TblOpisComponentAll.at(static_cast<std::size_t>(i)); }

    // QTemporaryDir deletes its directory with the fixture, so every test gets its own fresh
    // files.
    QTemporaryDir dir;
    test::ScopedUi ui;
};

// One netlist that exercises every table the reader fills: components with values and attributes,
// the net table, and the JG and JT blocks, followed by the reader's progress reports.
TEST_F(NetlistReaderTest, ReadsComponentsNetsAndBlocks) {
    NetlistWriter w;
    // A net written before the netlist header still becomes the first entry of the net table
    // (checked in the loop below as "EARLY").
    w.raw(QStringLiteral("(net \"EARLY\""));  // nets before the header count too
    w.raw(QStringLiteral(")"));
    w.header();
    // The attribute line is stored as the text after "(attr ", including its closing bracket,
    // which is why ListAttr compares against "\"NUM\" \"3\")".
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).value(QStringLiteral("x")).attr(QStringLiteral("NUM"), QStringLiteral("3"));
    // The blanks around " 7 " stay in the stored line; GetAttrStr trims them when reading (checked
    // below).
    w.component(QStringLiteral("UST1"), QStringLiteral("UST_TEXT"))
        .prmOpis(QStringLiteral("Уставка скорости"))
        .attr(QStringLiteral("IDGR"), QStringLiteral(" 7 "));
    w.component(QStringLiteral("JG1"), QStringLiteral("JG"));
    w.component(QStringLiteral("JT2"), QStringLiteral("JT"));
    w.component(QStringLiteral("CONST5"), QStringLiteral("CONST"));
    // Pin 31 is the highest JG pin that lands in the block's PinNet. Pin 32 on the next net stays
    // only on the component.
    w.net(QStringLiteral("N1")).node(QStringLiteral("U1"), 1).node(QStringLiteral("UST1"), 1).node(QStringLiteral("JG1"), 31);
    // Pin 1023 is the highest pin number the reader accepts (see BadPinFailsTheRead). A Cyrillic
    // net name passes through unchanged.
    w.net(QStringLiteral("Сеть2")).node(QStringLiteral("U1"), 1023).node(QStringLiteral("JT2"), 96).node(QStringLiteral("JG1"), 32);
    // JT pin 97 lies beyond the block's range, so only the JT2 component records it (checked at
    // the end of the block checks).
    w.net(QStringLiteral("N3")).node(QStringLiteral("JT2"), 97).node(QStringLiteral("CONST5"), 2);
    ASSERT_TRUE(ReadNetList(write(w)));
    EXPECT_TRUE(messages().isEmpty());

    const NetlistTables& t = netlist();
    ASSERT_EQ(t.TblOpisComponentAll.size(), 5u);
    EXPECT_EQ(comp(0).compInst, QStringLiteral("U1"));
    EXPECT_EQ(comp(0).originalName, QStringLiteral("AND2"));
    EXPECT_EQ(comp(0).compValue, QStringLiteral("x"));
    EXPECT_EQ(comp(0).ListAttr, QStringList{QStringLiteral("\"NUM\" \"3\")")});
    // The kind comes from the instance prefix. U1 has no known prefix, so it gets the Function
    // kind, which is 6 in KindByInstancePrefix.
    EXPECT_EQ(comp(0).KindComp, kind::Function);
    // The reader leaves NumOpisFunc at -1; EachReadStartsFresh shows that a later read resets it
    // there again.
    EXPECT_EQ(comp(0).NumOpisFunc, -1);
    EXPECT_EQ(comp(0).PinNet(1), QStringLiteral("N1"));
    EXPECT_EQ(comp(0).PinNet(1023), QStringLiteral("Сеть2"));
    // A pin no net names reads back as a null QString, not as an error.
    EXPECT_EQ(comp(0).PinNet(2), QString());
    EXPECT_EQ(comp(0).PinType(1), 0);
    EXPECT_EQ(comp(1).PrmOpis, QStringLiteral("Уставка скорости"));
    EXPECT_EQ(comp(1).KindComp, kind::Param);
    // IDGR was written as " 7 "; the reader returns it trimmed.
    EXPECT_EQ(GetAttrStr(QStringLiteral("IDGR"), comp(1).ListAttr), QStringLiteral("7"));
    EXPECT_EQ(comp(4).PinNet(2), QStringLiteral("N3"));
    EXPECT_EQ(comp(4).KindComp, kind::Const);

    // Net table of the 16-bit width, in file order, untyped.
    ASSERT_EQ(t.TblNetVar16.size(), 4u);
    // With the project settings as reset, nets go to the 16-bit table only.
    // ThirtyTwoBitProjectsFillTheWideTable sets CodAdrShbln to 1 to get the other table.
    EXPECT_TRUE(t.TblNetVar32.empty());
    const QStringList names{QStringLiteral("EARLY"), QStringLiteral("N1"), QStringLiteral("Сеть2"), QStringLiteral("N3")};
    // The reader only names nets. Type, readiness, order and address are left at untyped and zero
    // for later passes to fill.
    for (int i = 0; i < 4; ++i) {
        const TNetVar& v = t.TblNetVar16[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.NameNet, names[i]);
        EXPECT_EQ(v.TypeNet, nettype::Untyped);
        EXPECT_EQ(v.ReadyNet, 0);
        EXPECT_EQ(v.OrderTypeNet, 0);
        EXPECT_EQ(v.AdrNet, 0);
    }

    // Blocks: JG pins below 32, JT pins below 97.
    ASSERT_EQ(t.TblOpisJG.size(), 1u);
    EXPECT_EQ(t.TblOpisJG[0].Name, QStringLiteral("JG1"));
    EXPECT_EQ(t.TblOpisJG[0].Number, 1);
    EXPECT_EQ(t.TblOpisJG[0].PinNet[31], QStringLiteral("N1"));
    ASSERT_EQ(t.TblOpisJT.size(), 1u);
    EXPECT_EQ(t.TblOpisJT[0].Number, 2);
    EXPECT_EQ(t.TblOpisJT[0].PinNet[96], QStringLiteral("Сеть2"));
    EXPECT_EQ(comp(3).PinNet(97), QStringLiteral("N3"));  // the component still gets the pin
    // The lookups go by block number and return the index in their table, or -1 when no block has
    // that number.
    EXPECT_EQ(IndexOpisJG(1), 0);
    EXPECT_EQ(IndexOpisJG(2), -1);
    EXPECT_EQ(IndexOpisJT(2), 0);
    EXPECT_EQ(IndexOpisJT(1), -1);

    // Eleven reading steps of fifteen, then the node progress.
    const QString path = dir.filePath(QStringLiteral("drive.net"));
    // The reader reports "Чтение файла <path>" steps out of 15; every other progress report must
    // be the node parsing, with its own maximum of 10000.
    std::vector<int> steps;
    bool nodeProgress = false;
    for (const auto& p : ui.sink.progress()) {
        if (p.text == QStringLiteral(u"Чтение файла ") + path) {
            EXPECT_EQ(p.maximum, 15);
            steps.push_back(p.position);
        } else {
            EXPECT_EQ(p.text, QStringLiteral(u"Разбор node ") + path);
            EXPECT_EQ(p.maximum, 10000);
            nodeProgress = true;
        }
    }
    // Steps 1 to 11 are reported, each once and in order; steps 12 to 15 are never reported by
    // this read.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(nodeProgress);
}

TEST_F(NetlistReaderTest, ThirtyTwoBitProjectsFillTheWideTable) {
    // CodAdrShbln = 1 makes the reader put every net into TblNetVar32 and leave TblNetVar16 empty.
    model().ProjectNastr.CodAdrShbln = 1;
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).pin(1, QStringLiteral("A")).pin(2, QStringLiteral("B"));
    // The writer makes one net per net name used by the pins, in pin order, so A is index 0 and B
    // is index 1.
    w.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(w)));
    ASSERT_EQ(netlist().TblNetVar32.size(), 2u);
    EXPECT_TRUE(netlist().TblNetVar16.empty());
    EXPECT_EQ(netlist().TblNetVar32[1].NameNet, QStringLiteral("B"));
    EXPECT_EQ(netlist().TblNetVar32[1].TypeNet, nettype::Untyped);
}

// A path that does not exist fails before any parsing, with one error message box under the
// project caption.
TEST_F(NetlistReaderTest, MissingFileIsReported) {
    const QString path = dir.filePath(QStringLiteral("absent.net"));
    EXPECT_FALSE(ReadNetList(path));
    const auto recs = ui.dialogs.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].kind, QStringLiteral("messageBox"));
    // No blank follows "Файл:", so the text is "Файл:" followed directly by the path and " не
    // найден".
    EXPECT_EQ(recs[0].text, QStringLiteral(u"Файл:") + path + QStringLiteral(u" не найден"));
    EXPECT_EQ(recs[0].caption, projectCaption());
    EXPECT_EQ(recs[0].flags, mb::IconError);
}

// A directory with a .net name exists but cannot be read. This failure comes as a "showMessage"
// record, not a message box, and its text carries the step "-(0)" followed by the reason.
TEST_F(NetlistReaderTest, UnreadableFileReportsTheStep) {
    const QString path = dir.filePath(QStringLiteral("folder.net"));
    QDir().mkpath(path);
    EXPECT_FALSE(ReadNetList(path));
    const auto recs = ui.dialogs.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].kind, QStringLiteral("showMessage"));
    EXPECT_EQ(recs[0].text, QStringLiteral(u"Ошибка чтения файла ") + path + QStringLiteral(u"-(0)\nФайл ") + path +
                                QStringLiteral(u" не может быть прочитан: это папка."));
}

// A file without a component or a net after the header holds no schematic:
// said so, never a read that fails without a word.
TEST_F(NetlistReaderTest, IncompleteNetlistsAreNoNetlists) {
    // Each case is a file that lacks either a component or a net after the netlist header, and
    // each must fail with the same one message rather than with no message at all.
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The fourth case has its component before the header, where components are not read (see the
    // next test), so the file counts as having none.
    const Case cases[] = {
        {"no header", "  (compInst \"U1\"\r\n  )\r\n  (net \"N1\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n"},
        {"header but no net", "(netlist \"Netlist_1\"\r\n  (compInst \"U1\"\r\n  )\r\n)\r\n"},
        {"header but no component", "(netlist \"Netlist_1\"\r\n  (net \"N1\"\r\n  )\r\n)\r\n"},
        {"components only before the header",
         "  (compInst \"U1\"\r\n  )\r\n(netlist \"Netlist_1\"\r\n  (net \"N1\"\r\n  )\r\n)\r\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded dialogs so that each case checks only its own message.
        ui.dialogs.clear();
        const QString path = writeBytes(c.bytes);
        EXPECT_FALSE(ReadNetList(path));
        EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Файл %1 не является netlist-файлом: в нем нет ни одного "
                                                         u"компонента и цепи схемы").arg(path)});
    }
}

// Only components after the "(netlist" line are read; an earlier compInst block is skipped with
// its attributes.
TEST_F(NetlistReaderTest, ComponentsBeforeTheHeaderAreNotRead) {
    NetlistWriter w;
    w.component(QStringLiteral("EARLY"), QStringLiteral("OR2")).attr(QStringLiteral("X"), QStringLiteral("1"));
    w.header();
    w.component(QStringLiteral("U1"), QStringLiteral("AND2"));
    w.net(QStringLiteral("N1")).node(QStringLiteral("U1"), 2);
    ASSERT_TRUE(ReadNetList(write(w)));
    ASSERT_EQ(netlist().TblOpisComponentAll.size(), 1u);
    EXPECT_EQ(comp(0).compInst, QStringLiteral("U1"));
    EXPECT_EQ(comp(0).PinNet(2), QStringLiteral("N1"));
    // A node naming it names a component the read does not have.
    w.net(QStringLiteral("N2")).node(QStringLiteral("EARLY"), 1);
    const QString path = write(w);
    EXPECT_FALSE(ReadNetList(path));
    EXPECT_EQ(messages(), QStringList{faultsIn(path, {QStringLiteral(u"net N2: компонент EARLY не найден")})});
}

// A pin that is no pin number fails the read, naming the line, the net, the
// pin and the component; nothing after it is given to a pin unseen.
TEST_F(NetlistReaderTest, BadPinFailsTheRead) {
    // Four pins that are no pin number: 0 and 1024 lie just outside 1..1023, "x" is not a number,
    // and the empty text has no digits. The loop takes each by value.
    for (const QString bad : {QStringLiteral("0"), QStringLiteral("1024"), QStringLiteral("x"), QStringLiteral("")}) {
        SCOPED_TRACE(bad.toStdString());
        // The fixture resets only around the whole test, so each case clears the tables left by
        // the case before.
        resetNetlist();
        NetlistWriter w;
        w.header();
        w.component(QStringLiteral("U1"), QStringLiteral("AND2"));
        w.component(QStringLiteral("U2"), QStringLiteral("AND2"));
        // The bad pin stands between two good nodes of N1, so the check also shows that U2 pin 1
        // after it is not quietly given a net.
        w.net(QStringLiteral("N1")).node(QStringLiteral("U1"), 1).node(QStringLiteral("U1"), bad).node(QStringLiteral("U2"), 1);
        w.net(QStringLiteral("N2")).node(QStringLiteral("U2"), 2);
        ui.dialogs.clear();
        const QString path = write(w);
        EXPECT_FALSE(ReadNetList(path));
        EXPECT_EQ(messages(), QStringList{faultsIn(path, {QStringLiteral(u"строка 12: net N1: вывод «%1» компонента U1 не номер вывода 1..1023")
                                              .arg(bad)})})
            << messages().join(u'\n').toStdString();
    }
}

// The file's first line is the netlist header; the body follows it.
TEST_F(NetlistReaderTest, UnclosedBlocksAndQuotesNameTheLineWhereTheyBegan) {
    const QByteArray head = "(netlist \"Netlist_1\"\r\n";  // line 1
    struct Case {
        const char* name;
        QByteArray body;
        QString what;
    };
    const Case cases[] = {
        {"component block without its bracket",
         "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n  (compInst \"U2\"\r\n    (originalName \"OR2\")\r\n  )\r\n"
         "  (net \"N1\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n",
         QStringLiteral(u"блок, начатый в строке 2, не закрыт")},
        {"net line inside a component block",
         "  (compInst \"U1\"\r\n    (net \"X\"\r\n    (node \"U2\" \"1\")\r\n  )\r\n  (compInst \"U2\"\r\n  )\r\n",
         QStringLiteral(u"блок, начатый в строке 2, не закрыт")},
        {"net block without its bracket",
         "  (compInst \"U1\"\r\n  )\r\n  (net \"N1\"\r\n    (node \"U1\" \"1\")\r\n  (net \"N2\"\r\n  )\r\n",
         QStringLiteral(u"блок, начатый в строке 4, не закрыт")},
        {"file ends inside a block", "  (compInst \"U1\"\r\n  )\r\n  (net \"N1\"\r\n  )\r\n  (compInst \"U2\"\r\n    (attr \"A\" \"1\")",
         QStringLiteral(u"блок, начатый в строке 6, не закрыт")},
        {"instance name without its closing quote", "  (compInst \"U1\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"кавычка в строке 2 не закрыта")},
        {"value over two lines",
         "  (compInst \"U1\"\r\n    (compValue \"5\r\n7\")\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"кавычка в строке 3 не закрыта")},
        {"attribute value without its closing quote",
         "  (compInst \"U1\"\r\n    (attr \"NUM\" \"3)\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"кавычка в строке 3 не закрыта")},
        {"node without its closing quote",
         "  (compInst \"U1\"\r\n  )\r\n  (net \"N1\"\r\n    (node \"U1\" \"1)\r\n  )\r\n",
         QStringLiteral(u"кавычка в строке 5 не закрыта")},
        // An item on one line closes what it opens: a lost ")" is never taken as read.
        {"attribute without its bracket",
         "  (compInst \"U1\"\r\n    (attr \"NUM\" \"3\"\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"скобки в строке 3 не парны: не хватает «)» или лишняя")},
        {"attribute tail without its bracket",
         "  (compInst \"U1\"\r\n    (attr \"NUM\" \"3\" (isVisible False)\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"скобки в строке 3 не парны: не хватает «)» или лишняя")},
        {"node without its bracket",
         "  (compInst \"U1\"\r\n  )\r\n  (net \"N1\"\r\n    (node \"U1\" \"1\"\r\n  )\r\n",
         QStringLiteral(u"скобки в строке 5 не парны: не хватает «)» или лишняя")},
        {"value with a bracket too many",
         "  (compInst \"U1\"\r\n    (compValue \"5\"))\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"скобки в строке 3 не парны: не хватает «)» или лишняя")},
        // Long lines are read in pieces: what a quote opens in one piece goes on in the next.
        {"bracket inside quotes stands for the missing one",
         "  (compInst \"U1\"\r\n    (attr \"DESCRIPTION_OF_IT\" \"drive (fast) mode)\"\r\n  )\r\n  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"скобки в строке 3 не парны: не хватает «)» или лишняя")},
        {"long attribute value without its closing quote",
         "  (compInst \"U1\"\r\n    (attr \"DESCRIPTION_OF_IT\" \"drive \"fast\" mode) (isVisible False))\r\n  )\r\n"
         "  (net \"N1\"\r\n  )\r\n",
         QStringLiteral(u"кавычка в строке 3 не закрыта")},
    };
    // Every malformed case gives exactly one error message box under the project caption, whose
    // text is the path, a colon and the case's own description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogs.clear();
        const QString path = writeBytes(head + c.body);
        EXPECT_FALSE(ReadNetList(path));
        const auto recs = ui.dialogs.records();
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].kind, QStringLiteral("messageBox"));
        EXPECT_EQ(recs[0].text, QStringLiteral(u"Ошибка чтения файла ") + path + QStringLiteral(": ") + c.what);
        EXPECT_EQ(recs[0].caption, projectCaption());
        EXPECT_EQ(recs[0].flags, mb::IconError);
    }
    // Quotes inside a closed value, brackets inside quotes, lines the reader
    // does not use, and an attribute line with a tail are fine.
    ui.dialogs.clear();
    // These lines all read: a quoted value with inner quotes that still closes, an opening bracket
    // inside quotes, an attribute with a tail, a comment line the reader does not parse, and a
    // long value whose brackets sit inside quotes.
    const QByteArray good = head +
                            "  (compInst \"U1\"\r\n    (attr \"PrmOpis\" \"Mode \"Stop\"\")\r\n"
                            "    (compValue \"Mode (A\")\r\n"
                            "    (attr \"A\" \"1\" (isVisible False))\r\n    (comment \"x)\r\n"
                            "    (attr \"DESCRIPTION_OF_IT\" \"drive (fast mode)) or ((slow\" (isVisible False))\r\n  )\r\n"
                            "  (net \"N1\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n)\r\n";
    ASSERT_TRUE(ReadNetList(writeBytes(good)));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(comp(0).PinNet(1), QStringLiteral("N1"));
}

// A key the build reads, spelt with blanks around it, would be found by no
// reader and its value lost to the default: refused naming the component,
// the key as written and its value. A value that is a key's name ("NOTE"
// "PRODUCT") is no line of that key.
TEST_F(NetlistReaderTest, AKeySpeltWithBlanksIsRefused) {
    const QByteArray head = "(asciiHeader\r\n  (fileUnits Mil)\r\n)\r\n(netlist \"Netlist_1\"\r\n";
    // Builds a netlist with two components. JPRM1 has the JPRM prototype and one attribute line,
    // jprm. ATR1 has the ATTRIBUTES prototype and one attribute line, atr. Both lines carry an
    // "(isVisible False)" tail.
    const auto net = [&](const QByteArray& jprm, const QByteArray& atr) {
        return head + "  (compInst \"JPRM1\"\r\n    (originalName \"JPRM\")\r\n    (attr " + jprm +
               " (isVisible False))\r\n  )\r\n  (compInst \"ATR1\"\r\n    (originalName \"ATTRIBUTES\")\r\n    (attr " + atr +
               " (isVisible False))\r\n  )\r\n  (net \"N1\"\r\n    (node \"JPRM1\" \"1\")\r\n  )\r\n)\r\n";
    };
    const struct {
        QByteArray jprm, atr;
        // Only a fragment of the message is compared: the part that names the component, the key
        // as written and the value.
        const char16_t* says;  // nullptr: read
    } cases[] = {
        {"\" IDJRN\" \"1\"", "\"PRODUCT\" \"AB\"", u"компонент JPRM1, атрибут  IDJRN = \"1\": недопустимо (ключ записан не так, как его пишет программа (IDJRN)"},
        {"\"IDJRN \" \"1\"", "\"PRODUCT\" \"AB\"", u"атрибут IDJRN  = \"1\": недопустимо"},
        {"\"IDJRN\" \"1\"", "\" PRODUCT\" \"AB\"", u"компонент ATR1, атрибут  PRODUCT = \"AB\": недопустимо (ключ записан не так, как его пишет программа (PRODUCT)"},
        {"\"IDJRN\" \"1\"", "\"NOTE\" \"PRODUCT\"", nullptr},
        {"\"IDJRN\" \"1\"", "\"PRODUCT\" \"AB\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jprm.toStdString() + " " + c.atr.toStdString());
        ui.dialogs.clear();
        const bool read = ReadNetList(writeBytes(net(c.jprm, c.atr)));
        if (!c.says) {
            EXPECT_TRUE(read) << messages().join(u'\n').toStdString();
            // The product code is the PRODUCT line's own, never a value that names it.
            EXPECT_EQ(netlist().ProductCode, c.atr.startsWith("\"NOTE\"") ? QStringLiteral("QZ") : QStringLiteral("AB"));
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(messages().join(u'\n').contains(QString::fromUtf16(c.says))) << messages().join(u'\n').toStdString();
    }
}

// A line at a level where it does not belong would be read as nothing: a
// net or a component that lost its first line, a bracket too many or too
// few. Each names the line; so does an item given twice with two values,
// and a line saved as UTF-8 in the CP1251 file.
TEST_F(NetlistReaderTest, ALineOutsideItsBlockIsNamed) {
    const QByteArray head = "(asciiHeader\r\n  (fileUnits Mil)\r\n)\r\n(netlist \"Netlist_1\"\r\n";  // lines 1-4
    const QByteArray u1 = "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n    (attr \"A\" \"1\")\r\n  )\r\n";  // 5-8
    const QByteArray n1 = "  (net \"N1\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n";  // 9-11
    QByteArray nineNodes;  // U1's pins 1 to 9, a line each
    // Nine node lines for U1 pins 1 to 9, used to push a later net's line number far down the
    // file.
    for (int pin = 1; pin <= 9; ++pin) nineNodes += "    (node \"U1\" \"" + QByteArray::number(pin) + "\")\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString what;
    };
    // Two message forms. shape is a fault in the file's layout: one line, "path: what". faults is
    // a read refused for schematic faults: a header line, then the fault on the next line. Both
    // leave %1 for the path, which is filled in at the loop.
    const auto shape = [](const QString& what) { return QStringLiteral(u"Ошибка чтения файла %1: ") + what; };
    const auto faults = [](const QString& what) { return QStringLiteral(u"Ошибка чтения файла %1:\n") + what; };
    const Case cases[] = {
        {"a net that lost its first line", head + u1 + "    (node \"U1\" \"1\")\r\n  )\r\n)\r\n",
         shape(QStringLiteral(u"строка 9 «(node \"U1\" \"1\")» стоит не на своем уровне: вне блока компонента или цепи"))},
        {"a component that lost its first line",
         head + "    (compRef \"U1\")\r\n    (originalName \"AND2\")\r\n  )\r\n" + n1 + ")\r\n",
         shape(QStringLiteral(u"строка 5 «(compRef \"U1\")» стоит не на своем уровне: вне блока компонента или цепи"))},
        {"a bracket too many", head + u1 + "  )\r\n" + n1 + ")\r\n",
         shape(QStringLiteral(u"строка 10 «(net \"N1\"» стоит не на своем уровне: после конца блока netlist"))},
        {"a last bracket too many", head + u1 + n1 + ")\r\n)\r\n",
         shape(QStringLiteral(u"лишняя «)» в строке 13: блок netlist уже закрыт"))},
        {"the last bracket lost", head + u1 + n1, shape(QStringLiteral(u"блок, начатый в строке 4, не закрыт"))},
        {"a node in a component block",
         head + "  (compInst \"U1\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n" + n1 + ")\r\n",
         shape(QStringLiteral(u"строка 6 «(node \"U1\" \"1\")» стоит не на своем уровне: в блоке, начатом в строке 5"))},
        {"an attribute in a net block", head + u1 + "  (net \"N1\"\r\n    (attr \"A\" \"1\")\r\n  )\r\n)\r\n",
         shape(QStringLiteral(u"строка 10 «(attr \"A\" \"1\")» стоит не на своем уровне: в блоке, начатом в строке 9"))},
        {"an attribute given twice with two values",
         head + "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n    (attr \"A\" \"1\" (isVisible False))\r\n"
                "    (attr \"A\" \"2\")\r\n  )\r\n" + n1 + ")\r\n",
         faults(QStringLiteral(u"строка 8: компонент U1: атрибут A задан дважды: «1» в строке 7 и «2»"))},
        {"a value given twice with two values",
         head + "  (compInst \"U1\"\r\n    (compValue \"5\")\r\n    (compValue \"6\")\r\n  )\r\n" + n1 + ")\r\n",
         faults(QStringLiteral(u"строка 7: компонент U1: compValue задан дважды: «5» в строке 6 и «6»"))},
        {"an attribute before the prototype",
         head + "  (compInst \"U1\"\r\n    (attr \"A\" \"1\")\r\n    (originalName \"AND2\")\r\n  )\r\n" + n1 + ")\r\n",
         faults(QStringLiteral(u"строка 6: компонент U1: атрибут «A» стоит до строки прототипа (строка 7) и не был бы прочитан"))},
        // A word or a form where no item of that block stands, and a head
        // line opening a bracket too many, are no part of the schematic the
        // reader could take silently; a pin has one net.
        {"a misspelt attribute in a component block",
         head + "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n    (atr \"A\" \"1\")\r\n  )\r\n" + n1 + ")\r\n",
         shape(QStringLiteral(u"строка 7 «(atr \"A\" \"1\")» стоит не на своем уровне: в блоке, начатом в строке 5"))},
        {"an attribute that lost its form",
         head + "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n    \"A\" \"1\"\r\n  )\r\n" + n1 + ")\r\n",
         shape(QStringLiteral(u"строка 7 «\"A\" \"1\"» стоит не на своем уровне: в блоке, начатом в строке 5"))},
        {"a misspelt node in a net block", head + u1 + "  (net \"N1\"\r\n    (nod \"U1\" \"1\")\r\n  )\r\n)\r\n",
         shape(QStringLiteral(u"строка 10 «(nod \"U1\" \"1\")» стоит не на своем уровне: в блоке, начатом в строке 9"))},
        {"a node in capitals", head + u1 + "  (net \"N1\"\r\n    (Node \"U1\" \"1\")\r\n  )\r\n)\r\n",
         shape(QStringLiteral(u"строка 10 «(Node \"U1\" \"1\")» стоит не на своем уровне: в блоке, начатом в строке 9"))},
        {"a stray word in a net block", head + u1 + "  (net \"N1\"\r\n    U1 1\r\n  )\r\n)\r\n",
         shape(QStringLiteral(u"строка 10 «U1 1» стоит не на своем уровне: в блоке, начатом в строке 9"))},
        {"a component line with a bracket too many",
         head + "  (compInst \"U1\" (\r\n    (originalName \"AND2\")\r\n  )\r\n" + n1 + ")\r\n",
         shape(QStringLiteral(u"скобки в строке 5 не парны: не хватает «)» или лишняя"))},
        {"a net line with a bracket too many", head + u1 + "  ((net \"N1\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n)\r\n",
         shape(QStringLiteral(u"строка 9 «((net \"N1\"» стоит не на своем уровне: вне блока компонента или цепи"))},
        {"the header line with a bracket too many",
         "(asciiHeader\r\n  (fileUnits Mil)\r\n)\r\n(netlist \"Netlist_1\" (\r\n" + u1 + n1 + ")\r\n",
         shape(QStringLiteral(u"скобки в строке 4 не парны: не хватает «)» или лишняя"))},
        {"a pin on two nets", head + u1 + n1 + "  (net \"N2\"\r\n    (node \"U1\" \"1\")\r\n  )\r\n)\r\n",
         faults(QStringLiteral(u"компонент U1, вывод 1 стоит в двух цепях: net «N1» (строка 9) и net «N2» (строка 12)"))},
        // A component of many nodes: a pin given twice in one net is one
        // connection, the same pin in another net is not.
        {"a pin of a component of many nodes on two nets",
         head + u1 + "  (net \"N1\"\r\n" + nineNodes + "    (node \"U1\" \"3\")\r\n  )\r\n" +
             "  (net \"N2\"\r\n    (node \"U1\" \"9\")\r\n  )\r\n)\r\n",
         faults(QStringLiteral(u"компонент U1, вывод 9 стоит в двух цепях: net «N1» (строка 9) и net «N2» (строка 21)"))},
        // The compiler tells nets by their names as written.
        {"a pin on a net and on its name with a blank", head + u1 + n1 + "  (net \"N1 \"\r\n    (node \"U1\" \"1\")\r\n  )\r\n)\r\n",
         faults(QStringLiteral(u"компонент U1, вывод 1 стоит в двух цепях: net «N1» (строка 9) и net «N1 » (строка 12)"))},
        {"one line saved as UTF-8",
         head + "  (compInst \"U1\"\r\n    (compValue \"\xCF\xF3\xF1\xEA\")\r\n    (attr \"PrmOpis\" \"" +
             QStringLiteral(u"Пуск").toUtf8() + "\")\r\n  )\r\n" + n1 + ")\r\n",
         QStringLiteral(u"Ошибка чтения файла %1: строка 7 сохранена в кодировке UTF-8, а файл читается в Windows-1251: "
                        u"сохраните ее в кодировке Windows-1251 (ANSI).")},
    };
    // Each case must fail with exactly one message, the expected text with the path filled in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogs.clear();
        const QString path = writeBytes(c.bytes);
        EXPECT_FALSE(ReadNetList(path));
        EXPECT_EQ(messages(), QStringList{c.what.arg(path)}) << messages().join(u'\n').toStdString();
    }
    // What the build never reads stays unread: a comment or a title above
    // the header, a quoted text of the header over two lines, a bare word
    // of the header block, an exporter's form in a net block, a bare text
    // or a comment in a component block, a comment in a net block.
    const QByteArray sound[] = {
        "; exported 2026-12-15\r\n" + head + u1 + n1 + ")\r\n",
        "NETLIST EXPORT 2.1\r\n" + head + u1 + n1 + ")\r\n",
        "(asciiHeader\r\n  (fileUnits Mil)\r\n  (headerString \"Drive control\r\n  rev 2\")\r\n)\r\n(netlist \"Netlist_1\"\r\n" +
            u1 + n1 + ")\r\n",
        "(asciiHeader\r\n  Mil\r\n)\r\n(netlist \"Netlist_1\"\r\n" + u1 + n1 + ")\r\n",
        head + u1 + "  (net \"N1\"\r\n    (netAttr \"Class\" \"Signal\")\r\n    ; signal\r\n    (node \"U1\" \"1\")\r\n  )\r\n)\r\n",
        head + "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n    AND2\r\n    ; setpoint\r\n    (compRef \"U1\")\r\n  )\r\n" +
            n1 + ")\r\n",
    };
    for (const QByteArray& bytes : sound) {
        SCOPED_TRACE(bytes.toStdString());
        ui.dialogs.clear();
        ASSERT_TRUE(ReadNetList(writeBytes(bytes))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(comp(0).PinNet(1), QStringLiteral("N1"));
    }
    // The same item twice with the same value is the same component.
    ui.dialogs.clear();
    // The prototype, an attribute and a node each appear twice with equal values, and the file
    // ends with an empty line. None of this is a fault; the attribute still reads as "1".
    const QByteArray twice = head + "  (compInst \"U1\"\r\n    (originalName \"AND2\")\r\n    (originalName \"AND2\")\r\n"
                                    "    (attr \"A\" \"1\")\r\n    (attr \"A\" \"1\" (isVisible False))\r\n  )\r\n" +
                             "  (net \"N1\"\r\n    (node \"U1\" \"1\")\r\n    (node \"U1\" \"1\")\r\n  )\r\n)\r\n\r\n";
    ASSERT_TRUE(ReadNetList(writeBytes(twice))) << messages().join(u'\n').toStdString();
    EXPECT_EQ(GetAttrStr(QStringLiteral("A"), comp(0).ListAttr), QStringLiteral("1"));
}

TEST_F(NetlistReaderTest, TheWholeValueIsKeptBesideTheCutOne) {
    // LengthName 16 cuts compValue to 16 characters. "REQUEST_STOP_MASK" has 17, so its last "K"
    // is dropped, while wholeValue still returns the full text.
    model().ProjectNastr.LengthName = 16;
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("CONST1"), QStringLiteral("CONST")).value(QStringLiteral("REQUEST_STOP_MASK")).pin(1, QStringLiteral("N"));
    w.component(QStringLiteral("CONST2"), QStringLiteral("CONST")).value(QStringLiteral("5")).pin(1, QStringLiteral("N"));
    w.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(w)));
    EXPECT_EQ(comp(0).compValue, QStringLiteral("REQUEST_STOP_MAS"));
    EXPECT_EQ(comp(0).wholeValue(), QStringLiteral("REQUEST_STOP_MASK"));
    EXPECT_EQ(comp(1).compValue, QStringLiteral("5"));
    EXPECT_EQ(comp(1).wholeValue(), QStringLiteral("5"));
    // A value short enough to need no cut leaves compValueFull empty, and wholeValue then falls
    // back to compValue.
    EXPECT_TRUE(comp(1).compValueFull.isEmpty());
}

// The same netlist read with four line-end forms: CRLF, LF, CR, and no end on the last line. All
// four must give the same two components.
TEST_F(NetlistReaderTest, LineEndsAndLongLines) {
    // Nets before their components, a value longer than the read buffer.
    const QString longValue(100000, QLatin1Char('-'));
    NetlistWriter w;
    w.header();
    // This net comes before the components it names, so pins are given their nets only after the
    // components are known.
    w.net(QStringLiteral("N1")).node(QStringLiteral("U2"), 1).node(QStringLiteral("U1"), 2);
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).value(longValue);
    w.component(QStringLiteral("U2"), QStringLiteral("OR2")).attr(QStringLiteral("A"), QStringLiteral("1"));
    const QByteArray crlf = w.bytes();
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    QByteArray noEnd = crlf;
    // Drops the final CRLF so the last line ends at end of file.
    noEnd.chop(2);
    for (const QByteArray& bytes : {crlf, lf, cr, noEnd}) {
        // The fixture resets only once per test, so each form resets the tables before its own
        // read.
        resetNetlist();
        ASSERT_TRUE(ReadNetList(writeBytes(bytes)));
        ASSERT_EQ(netlist().TblOpisComponentAll.size(), 2u);
        EXPECT_EQ(comp(0).compValue, longValue);
        EXPECT_EQ(comp(0).PinNet(2), QStringLiteral("N1"));
        EXPECT_EQ(comp(1).PinNet(1), QStringLiteral("N1"));
        // Under every line-end form, the attribute line keeps the same stored text with its
        // closing bracket.
        EXPECT_EQ(comp(1).ListAttr, QStringList{QStringLiteral("\"A\" \"1\")")});
    }
}

// A second component of a name would get none of its nets: the read is
// refused, naming it.
TEST_F(NetlistReaderTest, AComponentDeclaredTwiceIsRefused) {
    // Two components named U5 with different prototypes are refused as a schematic fault rather
    // than one silently replacing the other.
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("U5"), QStringLiteral("AND2"));
    w.component(QStringLiteral("U5"), QStringLiteral("OR2"));
    w.net(QStringLiteral("N1")).node(QStringLiteral("U5"), 1).node(QStringLiteral("U5"), 2);
    const QString path = write(w);
    EXPECT_FALSE(ReadNetList(path));
    EXPECT_EQ(messages(), QStringList{faultsIn(path, {QStringLiteral(u"компонент U5 объявлен дважды")})});
}

// Rules for MB instances, traced from the cases. The count is the run of numbers 1, 2, 3 …
// present, whatever their order in the file: MB3, MB1, MB2 gives 3. A gap or a missing MB1 fails
// the read: MB1, MB2, MB4 counts 2, MB0 and MB2 alone count 0. MB256, MBX and a bare MB are
// neither counted nor refused.
TEST_F(NetlistReaderTest, MbNumbering) {
    struct Case {
        QStringList names;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {{QStringLiteral("MB1"), QStringLiteral("MB2"), QStringLiteral("MB4")}, false, 2},
        {{QStringLiteral("MB3"), QStringLiteral("MB1"), QStringLiteral("MB2")}, true, 3},
        {{QStringLiteral("U1")}, true, 0},
        {{QStringLiteral("MB0")}, false, 0},
        {{QStringLiteral("MB1"), QStringLiteral("MB256"), QStringLiteral("MBX"), QStringLiteral("MB")}, true, 1},
        {{QStringLiteral("MB2")}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        ui.dialogs.clear();
        NetlistWriter w;
        w.header();
        // Every component gets the MODBUS prototype and pin 1 on net N, so each case is a complete
        // netlist.
        for (const QString& n : c.names) w.component(n, QStringLiteral("MODBUS")).pin(1, QStringLiteral("N"));
        w.netsFromPins();
        EXPECT_EQ(ReadNetList(write(w)), c.ok);
        EXPECT_EQ(netlist().CountFuncMB, c.count);
        // A good numbering shows no message; a broken one shows exactly one error message box
        // under the project caption.
        if (c.ok) {
            EXPECT_TRUE(messages().isEmpty());
        } else {
            const auto recs = ui.dialogs.records();
            ASSERT_EQ(recs.size(), 1u);
            EXPECT_EQ(recs[0].kind, QStringLiteral("messageBox"));
            EXPECT_EQ(recs[0].text, QStringLiteral(u"Порядок функций с префиксом MB нарушен!"));
            EXPECT_EQ(recs[0].caption, projectCaption());
            EXPECT_EQ(recs[0].flags, mb::IconError);
        }
    }
}

// Two components have the BASE16 prototype, so the count in the message is 2. BASE16X is a
// different prototype and does not count.
TEST_F(NetlistReaderTest, SecondBase16IsRefused) {
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("B1"), QStringLiteral("BASE16")).pin(1, QStringLiteral("N"));
    w.component(QStringLiteral("B2"), QStringLiteral("BASE16"));
    w.component(QStringLiteral("B3"), QStringLiteral("BASE16X"));
    w.netsFromPins();
    EXPECT_FALSE(ReadNetList(write(w)));
    const auto recs = ui.dialogs.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].kind, QStringLiteral("messageBox"));
    EXPECT_EQ(recs[0].text, QStringLiteral(u"Количество функций с прототипом BASE16 более 1 (2)!"));
    EXPECT_EQ(recs[0].flags, mb::IconError);
}

TEST_F(NetlistReaderTest, ValuesDescriptionsAndAttributeLines) {
    // LengthName 5. ABCDEFGH is cut to ABCDE; AB-DEFGH keeps all eight characters because it
    // contains a dash; ABCDE is exactly five characters and is not cut.
    model().ProjectNastr.LengthName = 5;
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).value(QStringLiteral("ABCDEFGH"));
    w.component(QStringLiteral("U2"), QStringLiteral("AND2")).value(QStringLiteral("AB-DEFGH"));
    w.component(QStringLiteral("U3"), QStringLiteral("AND2")).value(QStringLiteral("ABCDE"));
    w.component(QStringLiteral("U4"))
        .raw(QStringLiteral("    (originalName \"LATE\")"))
        .attr(QStringLiteral("KEPT"), QStringLiteral("2"))
        .prmOpis(QStringLiteral("Описание"))
        .raw(QStringLiteral("    (attr \"CUT\" \"v\" (isVisible False) \"x\")"))
        .raw(QStringLiteral("    (attr \"Q\" \"a \"b\" c\")"));
    // A value containing a zero character: the stored compValue ends before it, giving "AB"
    // (checked below).
    w.component(QStringLiteral("U5")).raw(QStringLiteral("    (compValue \"A") + QChar(0) + QStringLiteral("B\")"));
    w.net(QStringLiteral("N")).node(QStringLiteral("U1"), 1);
    ASSERT_TRUE(ReadNetList(write(w)));
    EXPECT_EQ(comp(0).compValue, QStringLiteral("ABCDE"));
    EXPECT_EQ(comp(1).compValue, QStringLiteral("AB-DEFGH"));
    EXPECT_EQ(comp(2).compValue, QStringLiteral("ABCDE"));
    EXPECT_EQ(comp(3).originalName, QStringLiteral("LATE"));
    EXPECT_EQ(comp(3).PrmOpis, QStringLiteral("Описание"));
    // The CUT line is kept only up to its value; the tail from "(isVisible False)" on is dropped.
    // The Q line keeps its inner quotes as written.
    EXPECT_EQ(comp(3).ListAttr, (QStringList{QStringLiteral("\"KEPT\" \"2\")"), QStringLiteral("\"CUT\" \"v\""),
                                             QStringLiteral("\"Q\" \"a \"b\" c\")")}));
    // No escapes: a value ends at its first inner double quote.
    EXPECT_EQ(GetAttrStr(QStringLiteral("Q"), comp(3).ListAttr), QStringLiteral("a"));
    EXPECT_EQ(GetAttrStr(QStringLiteral("CUT"), comp(3).ListAttr), QStringLiteral("v"));
    EXPECT_EQ(comp(4).compValue, QStringLiteral("AB"));
}

// A name longer than the records keep would be cut into another name or
// none: the read stops naming each one; a description is cut to its field.
TEST_F(NetlistReaderTest, LongNamesAreRefusedAndDescriptionsCut) {
    // Sixty characters is more than the 50 the records keep, so the component name, the prototype
    // name and the net name each become one fault line.
    const QString longName = QString(60, QLatin1Char('L'));
    NetlistWriter w;
    w.header();
    w.component(longName, longName);
    // A 120-character description is not a fault; it is cut to 100 characters (checked in the
    // second read).
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).prmOpis(QString(120, QChar(0x0416)));
    w.net(longName).node(longName, 1).node(QStringLiteral("U1"), 1);
    EXPECT_FALSE(ReadNetList(write(w)));
    const QStringList lines = messages().value(0).split(u'\n');
    // One message of four lines: the file header, then the component, the prototype and the net
    // fault, in that order.
    ASSERT_EQ(lines.size(), 4) << messages().value(0).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(u"Ошибка чтения файла ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(u"имя компонента «%1» длиннее 50 символов").arg(longName)));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(u"имя прототипа «%1» длиннее 50 символов").arg(longName)));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(u"имя цепи «%1» длиннее 50 символов").arg(longName)));

    NetlistWriter ok;
    ok.header();
    ok.component(QStringLiteral("U1"), QStringLiteral("AND2")).prmOpis(QString(120, QChar(0x0416))).pin(1, QStringLiteral("N"));
    ok.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(ok)));
    EXPECT_EQ(comp(0).PrmOpis, QString(100, QChar(0x0416)));
}

// A second read replaces everything the first one left, including fields changed by hand in
// between.
TEST_F(NetlistReaderTest, EachReadStartsFresh) {
    NetlistWriter big;
    big.header();
    big.component(QStringLiteral("U1"), QStringLiteral("AND2")).attr(QStringLiteral("A"), QStringLiteral("1")).pin(1, QStringLiteral("N1"));
    big.component(QStringLiteral("JG1"), QStringLiteral("JG")).pin(2, QStringLiteral("N2"));
    big.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(big, QStringLiteral("a.net"))));
    // A later pass would set this field. Setting it here shows that the second read builds U1 anew
    // rather than updating the old record.
    netlist().TblOpisComponentAll[0].NumOpisFunc = 4;

    NetlistWriter small;
    small.header();
    small.component(QStringLiteral("U1"), QStringLiteral("OR2")).pin(3, QStringLiteral("M"));
    small.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(small, QStringLiteral("b.net"))));
    ASSERT_EQ(netlist().TblOpisComponentAll.size(), 1u);
    EXPECT_EQ(comp(0).NumOpisFunc, -1);
    EXPECT_TRUE(comp(0).ListAttr.isEmpty());
    EXPECT_EQ(comp(0).PinNet(1), QString());
    EXPECT_EQ(comp(0).PinNet(3), QStringLiteral("M"));
    // The first netlist had a JG block; the second has none, so the block table must be empty
    // after the second read.
    EXPECT_TRUE(netlist().TblOpisJG.empty());
    ASSERT_EQ(netlist().TblNetVar16.size(), 1u);
}

// The net table keeps a net's name as quoted; its pins get it without the
// blanks at its ends. Nets of both kinds mix in one netlist.
TEST_F(NetlistReaderTest, PinsGetNetNamesWithoutTheirBlanks) {
    // Nets named " N1 " and "  N3" are stored in the net table with their blanks, while pins get
    // the trimmed names N1 and N3.
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("U1"), QStringLiteral("AND2"));
    w.component(QStringLiteral("U2"), QStringLiteral("OR2"));
    w.net(QStringLiteral(" N1 ")).node(QStringLiteral("U1"), 1);
    w.net(QStringLiteral("N2")).node(QStringLiteral("U2"), 2);
    w.net(QStringLiteral("  N3")).node(QStringLiteral("U1"), 3).node(QStringLiteral("U2"), 1);
    w.net(QStringLiteral("N4")).node(QStringLiteral("U1"), 4);
    ASSERT_TRUE(ReadNetList(write(w)));
    const auto& t = netlist().TblNetVar16;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].NameNet, QStringLiteral(" N1 "));
    EXPECT_EQ(t[2].NameNet, QStringLiteral("  N3"));
    EXPECT_EQ(comp(0).PinNet(1), QStringLiteral("N1"));
    EXPECT_EQ(comp(0).PinNet(3), QStringLiteral("N3"));
    EXPECT_EQ(comp(0).PinNet(4), QStringLiteral("N4"));
    EXPECT_EQ(comp(1).PinNet(1), QStringLiteral("N3"));
    EXPECT_EQ(comp(1).PinNet(2), QStringLiteral("N2"));
}

// The texts of a read share a few blocks between them: each must still read
// as its own text, change alone, end with its end mark, and outlive the
// tables it came from. Thousands of names fill more than one block.
TEST_F(NetlistReaderTest, TextsOfAReadChangeAloneAndOutliveTheTables) {
    // 3000 components, each with a name, an attribute line and a net, enough text to fill more
    // than one of the blocks the reader shares between texts.
    constexpr int Count = 3000;
    const auto name = [](int i) { return QStringLiteral(u"Узел_%1").arg(i); };
    // 300 characters, more than a shared block takes, so this value is stored apart from the
    // others.
    const QString longValue(300, QLatin1Char('v'));  // past what a shared block takes
    NetlistWriter w;
    w.header();
    for (int i = 0; i < Count; ++i) {
        auto& c = w.component(name(i), QStringLiteral("AND2")).attr(QStringLiteral("NUM"), QString::number(i));
        c.pin(1, QStringLiteral("N%1").arg(i));
        if (i == 1) c.value(longValue);
    }
    w.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(w)));
    ASSERT_EQ(netlist().TblOpisComponentAll.size(), std::size_t(Count));
    EXPECT_EQ(comp(1).wholeValue(), longValue);

    std::vector<OpisComponent_type>& comps = netlist().TblOpisComponentAll;
    for (const int i : {0, 1, Count / 2, Count - 1}) {
        const QString& n = comps[std::size_t(i)].compInst;
        ASSERT_EQ(n, name(i));
        // QString::utf16() has a zero after the last character. This checks that a text read from
        // a shared block ends there and does not run into the next text.
        EXPECT_EQ(n.utf16()[n.size()], 0) << i;  // the end mark stands after the text
    }
    // A change is made to a text's own copy, never to its neighbours.
    comps[0].compInst.append(QLatin1Char('!'));
    comps[1].compInst[0] = QLatin1Char('Y');
    comps[2].ListAttr << QStringLiteral("\"A\" \"1\")");
    // The loop variable is a copy, so prepending to it must leave comp(4)'s lines as they were.
    for (QString line : comps[4].ListAttr) line.prepend(QLatin1Char('>'));  // a line read is a copy
    EXPECT_EQ(comp(0).compInst, name(0) + QLatin1Char('!'));
    EXPECT_EQ(comp(1).compInst, QStringLiteral(u"Yзел_1"));
    EXPECT_EQ(comp(2).compInst, name(2));
    EXPECT_EQ(comp(2).ListAttr, (QStringList{QStringLiteral("\"NUM\" \"2\")"), QStringLiteral("\"A\" \"1\")")}));
    EXPECT_EQ(comp(3).ListAttr, QStringList{QStringLiteral("\"NUM\" \"3\")")});
    EXPECT_EQ(comp(4).ListAttr, QStringList{QStringLiteral("\"NUM\" \"4\")")});
    for (const QString& line : comp(5).ListAttr) EXPECT_EQ(line.utf16()[line.size()], 0);
    EXPECT_EQ(comp(3).PinNet(1), QStringLiteral("N3"));

    // Copies outlive the tables, and may grow once they alone are left.
    QString first = comp(3).compInst, last = comp(Count - 1).compInst, net = comp(Count / 2).PinNet(1);
    resetNetlist();
    NetlistWriter other;  // a read that takes the freed memory, should the copies still point there
    other.header();
    for (int i = 0; i < Count; ++i) other.component(QStringLiteral("W%1").arg(i), QStringLiteral("OR2")).pin(2, QStringLiteral("M"));
    other.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(other, QStringLiteral("other.net"))));
    EXPECT_EQ(first, name(3));
    EXPECT_EQ(net, QStringLiteral("N%1").arg(Count / 2));
    // Growing a copy after its source tables are gone must work like any QString.
    last.append(QStringLiteral("_end"));
    first.prepend(QStringLiteral("start_"));
    EXPECT_EQ(last, name(Count - 1) + QStringLiteral("_end"));
    EXPECT_EQ(first, QStringLiteral("start_") + name(3));
    EXPECT_EQ(comp(Count - 1).compInst, QStringLiteral("W%1").arg(Count - 1));
}

// The kind depends on the instance prefix, with case counted. UST and TEK both give 1, and ATR
// gives 7 even with no number after it. "ust1" in lower case, "XUST" with the prefix not at the
// start, and "TE", which is shorter than TEK or TEXT, all get the default kind 6, like U1.
TEST_F(NetlistReaderTest, KindByInstancePrefix) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"UST1", 1}, {u"TEK2", 1}, {u"CONST3", 2}, {u"FRM1", 3}, {u"TYPE1", 4}, {u"TEXT1", 5}, {u"ATR", 7},
        {u"GRP1", 8}, {u"MGRP1", 10}, {u"MENU1", 12}, {u"JRN1", 9}, {u"JPRM1", 11}, {u"U1", 6}, {u"XUST", 6},
        {u"ust1", 6}, {u"TE", 6},
    };
    for (const auto& [name, k] : cases) EXPECT_EQ(KindOfInstance(QString::fromUtf16(name)), k) << QString::fromUtf16(name).toStdString();
}

// ---- firmware identity ----

class ProducerTest : public NetlistReaderTest {
protected:
    // Builds a netlist with one ATR1 component (prototype ATR), the given attributes in the given
    // line style, and pin 1 on net N. The path is kept so the message checks can name the file.
    bool readWithAtr(const std::vector<std::pair<QString, QString>>& attrs,
                     NetlistWriter::AttrStyle style = NetlistWriter::AttrStyle::Plain) {
        NetlistWriter w;
        w.setAttrStyle(style);
        w.header();
        auto& c = w.component(QStringLiteral("ATR1"), QStringLiteral("ATR"));
        for (const auto& [n, v] : attrs) c.attr(n, v);
        c.pin(1, QStringLiteral("N"));
        w.netsFromPins();
        path = write(w);
        return ReadNetList(path);
    }
    QString path;
};

// Without an ATR component, the VERSION attribute on U1 is not read. The vendor, product, 37000
// with 3 digits and sub-version 0 are the defaults.
TEST_F(ProducerTest, DefaultsWithoutAttributeComponent) {
    NetlistWriter w;
    w.header();
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).attr(QStringLiteral("VERSION"), QStringLiteral("5")).pin(1, QStringLiteral("N"));
    w.netsFromPins();
    ASSERT_TRUE(ReadNetList(write(w)));
    const NetlistTables& t = netlist();
    EXPECT_EQ(t.VendorName, QStringLiteral("MERVA"));
    EXPECT_EQ(t.ProductCode, QStringLiteral("QZ"));
    EXPECT_EQ(t.VerNumber, 37000);
    EXPECT_EQ(t.VerSubNumber, 0);
    EXPECT_EQ(t.VerDigits, 3);
}

// The key is spelt "PRODECER" and read under that spelling. VERSION "3.70" has two digits after
// the point, so it becomes VerNumber 370 with VerDigits 2. Both attribute styles must give the
// same result.
TEST_F(ProducerTest, IdentityFromAttributes) {
    for (auto style : {NetlistWriter::AttrStyle::Plain, NetlistWriter::AttrStyle::WithTail}) {
        SCOPED_TRACE(static_cast<int>(style));
        ASSERT_TRUE(readWithAtr({{QStringLiteral("PRODECER"), QStringLiteral("Завод")},
                                 {QStringLiteral("PRODUCT"), QStringLiteral("ПЧ-7")},
                                 {QStringLiteral("VERSION"), QStringLiteral("3.70")},
                                 {QStringLiteral("SUBVERSION"), QStringLiteral("12")}},
                                style));
        const NetlistTables& t = netlist();
        EXPECT_EQ(t.VendorName, QStringLiteral("Завод"));
        EXPECT_EQ(t.ProductCode, QStringLiteral("ПЧ-7"));
        EXPECT_EQ(t.VerNumber, 370);
        EXPECT_EQ(t.VerDigits, 2);
        EXPECT_EQ(t.VerSubNumber, 12);
    }
    // A version with no point is taken as written, with VerDigits 0.
    ASSERT_TRUE(readWithAtr({{QStringLiteral("VERSION"), QStringLiteral("37000")}}));
    EXPECT_EQ(netlist().VerNumber, 37000);
    EXPECT_EQ(netlist().VerDigits, 0);
    // Empty values keep the defaults.
    ASSERT_TRUE(readWithAtr({{QStringLiteral("PRODECER"), QString()}, {QStringLiteral("VERSION"), QString()}}));
    EXPECT_EQ(netlist().VendorName, QStringLiteral("MERVA"));
    EXPECT_EQ(netlist().VerNumber, 37000);
    EXPECT_EQ(netlist().VerDigits, 3);
}

// VERSION "2.5" gives 25 with 1 digit. LOGIC_VERSION and LOGIC_SUB_VERSION change neither the
// number nor the sub-version, and they raise no message.
TEST_F(ProducerTest, LogicVersionAttributesAreNotTheFirmwareVersion) {
    // The derived tables read these two; the firmware identity is not touched by them.
    ASSERT_TRUE(readWithAtr({{QStringLiteral("LOGIC_VERSION"), QStringLiteral("12")},
                             {QStringLiteral("LOGIC_SUB_VERSION"), QStringLiteral("3")},
                             {QStringLiteral("VERSION"), QStringLiteral("2.5")}}))
        << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(netlist().VerNumber, 25);
    EXPECT_EQ(netlist().VerDigits, 1);
    EXPECT_EQ(netlist().VerSubNumber, 0);
    // Without a VERSION key the defaults 37000 with 3 digits come back, so the LOGIC_* keys are
    // never used in its place.
    ASSERT_TRUE(readWithAtr({{QStringLiteral("LOGIC_VERSION"), QStringLiteral("12")},
                             {QStringLiteral("LOGIC_SUB_VERSION"), QStringLiteral("3")}}, NetlistWriter::AttrStyle::WithTail));
    EXPECT_EQ(netlist().VerNumber, 37000);
    EXPECT_EQ(netlist().VerDigits, 3);
    EXPECT_EQ(netlist().VerSubNumber, 0);
}

// "3.7.0" has two points and is no number, so the read fails. PRODECER, given before it, has
// already set VendorName to "V".
TEST_F(ProducerTest, BadVersionNamesItsComponentAndValue) {
    EXPECT_FALSE(readWithAtr({{QStringLiteral("PRODECER"), QStringLiteral("V")}, {QStringLiteral("VERSION"), QStringLiteral("3.7.0")}}));
    const auto recs = ui.dialogs.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].kind, QStringLiteral("messageBox"));
    // The message names the file by its name only, not its full path, then the component, the key
    // and the value.
    EXPECT_EQ(recs[0].text, QStringLiteral(u"Файл %1: компонент ATR1, атрибут VERSION = \"3.7.0\": не число "
                                           u"(число с точкой или без)").arg(QFileInfo(path).fileName()));
    EXPECT_EQ(netlist().VendorName, QStringLiteral("V"));
}

// ---- helpers ----

TEST(AttributeReaders, ReadValuesByQuotedName) {
    // Lines searched by their quoted key. IDGR appears twice: first with an empty value, then with
    // " 7 ". K uses a comma. K2 has no closing bracket.
    const QStringList attrs{
        QStringLiteral("\"IDGR\" \"\")"),     QStringLiteral("\"IDGR\" \" 7 \")"), QStringLiteral("\"ID\" \" -2 \")"),
        QStringLiteral("\"K\" \"0,25\")"),    QStringLiteral("\"K2\" \"1.5\""),    QStringLiteral("\"BIG\" \"4294967297\")"),
        QStringLiteral("\"HEX\" \"$1F\")"),   QStringLiteral("\"BAD\" \"7x\")"),   QStringLiteral("\"NOVALUE\""),
    };
    float f = -1.0f;
    ASSERT_TRUE(GetAttrFloat(QStringLiteral("K"), attrs, f));
    EXPECT_FLOAT_EQ(f, 0.25f);
    ASSERT_TRUE(GetAttrFloat(QStringLiteral("K2"), attrs, f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    f = -1.0f;
    EXPECT_FALSE(GetAttrFloat(QStringLiteral("BAD"), attrs, f));
    // Only the first IDGR line, the empty one, is used. Its empty value makes GetAttrFloat fail
    // without changing f, and GetAttrStr return an empty text.
    EXPECT_FALSE(GetAttrFloat(QStringLiteral("IDGR"), attrs, f));
    EXPECT_FLOAT_EQ(f, -1.0f);

    // The value " -2 " comes back trimmed, with its sign.
    EXPECT_EQ(GetAttrStr(QStringLiteral("ID"), attrs), QStringLiteral("-2"));
    EXPECT_EQ(GetAttrStr(QStringLiteral("IDGR"), attrs), QString());
    EXPECT_EQ(GetAttrStr(QStringLiteral("ABSENT"), attrs), QString());
}

TEST(AttributeReaders, FloatsTakeAPointOrACommaOnEveryWorkstation) {
    // A journal parameter's coefficient drawn on one workstation reads the same on another.
    const Workstation saved = workstation();
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        SCOPED_TRACE(std::string(1, char(sep.unicode())));
        Workstation w = saved;
        w.decimalSeparator = sep;
        setWorkstation(w);
        struct Case {
            const char* value;
            bool ok;
            float v;
        };
        // Both separators are accepted under either workstation setting. A text with both, as in
        // "1,5.0" or "1.000,5", is refused. 1e39 and -1e39 exceed what a float holds and are
        // refused; 3e38 is within range and is read.
        for (const Case& c : {Case{"0,5", true, 0.5f}, Case{"0.5", true, 0.5f}, Case{" 2 ", true, 2.0f},
                              Case{"1,5.0", false, 0.0f}, Case{"1.000,5", false, 0.0f}, Case{"", false, 0.0f},
                              // No value a float cannot hold: never infinity or NaN in its place.
                              Case{"inf", false, 0.0f}, Case{"nan", false, 0.0f}, Case{"1e39", false, 0.0f},
                              Case{"-1e39", false, 0.0f}, Case{"3e38", true, 3e38f}}) {
            float f = -1.0f;
            const QStringList attrs{QStringLiteral("\"K\" \"") + QLatin1String(c.value) + QStringLiteral("\")")};
            EXPECT_EQ(GetAttrFloat(QStringLiteral("K"), attrs, f), c.ok) << c.value;
            // On failure f must keep the -1 it was given.
            if (c.ok) EXPECT_FLOAT_EQ(f, c.v) << c.value;
            else EXPECT_FLOAT_EQ(f, -1.0f) << c.value;
        }
    }
    setWorkstation(saved);
}

// Cuts to the given length only when the text is longer and has no dash: "ABCDEF" becomes "ABCD",
// "AB-DEF" stays whole, and "ABCD" of exactly four characters is unchanged.
TEST(CutStrNoDash, CutsOnlyLongTextsWithoutDash) {
    EXPECT_EQ(CutStrNoDash(QStringLiteral("ABCDEF"), 4), QStringLiteral("ABCD"));
    EXPECT_EQ(CutStrNoDash(QStringLiteral("AB-DEF"), 4), QStringLiteral("AB-DEF"));
    EXPECT_EQ(CutStrNoDash(QStringLiteral("ABCD"), 4), QStringLiteral("ABCD"));
    EXPECT_EQ(CutStrNoDash(QString(), 4), QString());
}

// Only pins 1 to 1023 are stored. Pins 0 and 1024 are ignored, and a zero type on a pin not yet
// stored adds nothing. That leaves pins 2, 3 and 1023, listed in pin order.
TEST(ComponentPins, StoreOnlyUsedPins) {
    OpisComponent_type c;
    c.setPinNet(1023, QStringLiteral("HI"));
    c.setPinNet(3, QStringLiteral("LO"));
    c.setPinType(2, 3);
    c.setPinNet(0, QStringLiteral("X"));
    c.setPinNet(1024, QStringLiteral("X"));
    c.setPinType(7, 0);  // a zero type on an absent pin stores nothing
    ASSERT_EQ(c.pins().size(), 3u);
    EXPECT_EQ(c.pins()[0].pin, 2);
    EXPECT_EQ(c.pins()[2].pin, 1023);
    EXPECT_EQ(c.PinType(2), 3);
    EXPECT_EQ(c.PinNet(3), QStringLiteral("LO"));
    EXPECT_EQ(c.PinNet(0), QString());
    // Every pin on net "LO" is moved to "HI".
    c.renamePinNets(QStringLiteral("LO"), QStringLiteral("HI"));
    EXPECT_EQ(c.PinNet(3), QStringLiteral("HI"));
}

// A pin's net name reads back whatever text it was given: a plain one, one
// cut from the front of another (whatever stands before it), one made of
// zero characters and lengths; the source may change afterwards, and copies
// of the record keep their own.
TEST(ComponentPins, NetNamesReadBackAsGiven) {
    QString behind = QStringLiteral("xxABC");
    // Removing from the front leaves "ABC"; the pin must store those three characters and nothing
    // before them.
    behind.remove(0, 2);  // "ABC" with "xx" still before it in its block
    QString lookalike = QString(QChar(0)) + QChar(3) + QStringLiteral("DEF");
    lookalike.remove(0, 2);  // "DEF" after characters that read as its length
    // A name of four characters, three of them zero. It must read back whole, with no zero taken
    // as its end.
    const QString zeros = QString(QChar(0)) + QChar(0) + QChar(2) + QChar(0);
    OpisComponent_type c;
    c.setPinNet(1, QStringLiteral("N1"));
    c.setPinNet(2, behind);
    c.setPinNet(3, lookalike);
    c.setPinNet(4, zeros);
    // Sixty characters; PinNet keeps the first 50.
    c.setPinNet(5, QString(60, QLatin1Char('L')));  // cut to 50
    // The sources change after being stored; the pins keep the text as it was when given.
    behind.append(QStringLiteral("!"));
    lookalike[0] = QLatin1Char('X');
    EXPECT_EQ(c.PinNet(1), QStringLiteral("N1"));
    EXPECT_EQ(c.PinNet(2), QStringLiteral("ABC"));
    EXPECT_EQ(c.PinNet(3), QStringLiteral("DEF"));
    EXPECT_EQ(c.PinNet(4), zeros);
    EXPECT_EQ(c.PinNet(5), QString(50, QLatin1Char('L')));
    const QString n2 = c.PinNet(2);
    // The returned name has a zero after its last character.
    EXPECT_EQ(n2.utf16()[n2.size()], 0);

    // Renaming and clearing pins on the copy must leave the original record's pins as they were.
    OpisComponent_type copy = c;
    copy.renamePinNets(QStringLiteral("ABC"), QStringLiteral("Z"));
    copy.setPinNet(1, QString());
    EXPECT_EQ(copy.PinNet(2), QStringLiteral("Z"));
    EXPECT_EQ(copy.PinNet(1), QString());
    EXPECT_EQ(c.PinNet(2), QStringLiteral("ABC"));
    EXPECT_EQ(c.PinNet(1), QStringLiteral("N1"));
    // The original is replaced by an empty record; the copy's net names must still read back.
    c = OpisComponent_type{};  // the copy's names outlive the record they came from
    EXPECT_EQ(copy.PinNet(3), QStringLiteral("DEF"));

    // Pins set in any order, past the room reserved, stay in pin order.
    OpisComponent_type many;
    // Room for two pins, then ten pins and a type-only pin in mixed order. pins() must come back
    // sorted by pin.
    many.reservePins(2);
    const int order[] = {500, 3, 1023, 1, 77, 2, 900, 4, 600, 5};
    for (const int p : order) many.setPinNet(p, QStringLiteral("P%1").arg(p));
    // A type on a pin with no net still adds pin 800 to the list.
    many.setPinType(800, 3);
    std::vector<int> seen;
    for (const ComponentPin& cp : many.pins()) seen.push_back(cp.pin);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 77, 500, 600, 800, 900, 1023}));
    for (const int p : order) EXPECT_EQ(many.PinNet(p), QStringLiteral("P%1").arg(p));
    // A moved record keeps both nets and types.
    const OpisComponent_type moved = std::move(many);
    EXPECT_EQ(moved.PinNet(1023), QStringLiteral("P1023"));
    EXPECT_EQ(moved.PinType(800), 3);
}

// A component's lines keep any list they are given: empty lines, a zero
// character or a line feed inside a line, lines added one by one; copies
// are apart from the record they came from.
TEST(AttrLinesTest, KeepAnyListOfLines) {
    // A line containing a zero character, stored and compared like any other line.
    const QString zero = QStringLiteral("\"A\" \"x") + QChar(0) + QStringLiteral("y\"");
    // Cases: an empty list, one empty line, one normal line, empty lines around a text, and a zero
    // character, a line feed and a 70000-character line.
    const QList<QStringList> lists{
        {},
        {QString()},
        {QStringLiteral("\"NUM\" \"1\")")},
        {QString(), QStringLiteral("b"), QString()},
        {zero, QStringLiteral("line\nfeed"), QString(70000, QLatin1Char('w'))},
    };
    for (const QStringList& list : lists) {
        // Built from a list, AttrLines must compare equal to it, return it from toList, match its
        // size and emptiness, and contain each of its lines.
        AttrLines a(list);
        EXPECT_TRUE(a == list) << list.join(u'|').toStdString();
        EXPECT_EQ(a.toList(), list);
        EXPECT_EQ(a.size(), list.size());
        EXPECT_EQ(a.isEmpty(), list.isEmpty());
        for (const QString& l : list) EXPECT_TRUE(a.contains(l));
        EXPECT_FALSE(a.contains(QStringLiteral("absent")));

        // Built line by line, the same lines must give an equal AttrLines.
        AttrLines grown;
        for (const QString& l : list) grown << l;
        EXPECT_TRUE(grown == list);
        EXPECT_TRUE(grown == a);
    }
    OpisComponent_type c;
    c.ListAttr = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    // Adding to the copy's lines must leave the original with its two lines.
    OpisComponent_type copy = c;
    copy.ListAttr << QStringLiteral("three");
    EXPECT_EQ(c.ListAttr.size(), 2);
    EXPECT_TRUE(copy.ListAttr == (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_FALSE(c.ListAttr == (QStringList{QStringLiteral("one")}));
    // GetAttrStr also reads an AttrLines and trims the value " 4 " to "4".
    EXPECT_EQ(GetAttrStr(QStringLiteral("NUM"), AttrLines(QStringList{QStringLiteral("\"NUM\" \" 4 \")")})), QStringLiteral("4"));
}

}  // namespace
}  // namespace movra
