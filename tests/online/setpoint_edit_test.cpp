// The edit rules of the setpoint tools as tables: which keys the value editor
// lets through, the marks the read/write window sets, and the file editor's
// online and offline commits with the view conversion.
#include "setpoint_fixture.h"

#include "core/value_format.h"
#include "platform/workstation.h"

namespace movra::test {
namespace {

class SetpointEditTest : public SetpointTest {
protected:
    void SetUp() override {
        SetpointTest::SetUp();
        setWorkstation(Workstation::pinned());
    }
};

TEST_F(SetpointEditTest, KeysByFormat) {
    const struct {
        int format, decimals;
        char ch;
        bool allowed;
    } cases[] = {
        {3, 0, '5', true},  {3, 0, '-', true},  {3, 0, ',', false}, {3, 1, ',', true},  {3, 1, '.', true},
        {2, 0, 'F', true},  {2, 0, 'g', false}, {2, 0, '$', true},  {12, 0, '-', false}, {12, 2, '.', true},
        {4, 0, ':', true},  {4, 0, '.', false}, {11, 0, '.', true}, {6, 0, '-', true},  {6, 0, ',', true},
        {7, 0, 'x', false}, {13, 1, ',', true}, {16, 0, '.', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ustEditKeyAllowed(c.format, c.decimals, QLatin1Char(c.ch)), c.allowed)
            << c.format << " " << c.decimals << " " << c.ch;
}

// The editor takes the decimals of the view a value is shown in: a based
// 16-bit value of no decimals takes one in "Проценты" and none in "Без
// пересчета"; anything else keeps its own.
TEST_F(SetpointEditTest, DecimalsOfTheViewShown) {
    model().BaseNames = {{QStringLiteral("B1"), 200}};
    const int based = add(QStringLiteral("UST_B"), 3, 0, 1, 0);
    const int plain = add(QStringLiteral("UST_A"), 3, 0, 0, 2);
    const struct {
        int view, based, plain;
    } cases[] = {{BaseViewByBase, 0, 2}, {BaseViewPercent, 1, 2}, {BaseViewRaw, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        model().BaseViewMode = c.view;
        EXPECT_EQ(ustImageDecimals(based), c.based);
        EXPECT_EQ(ustWindowDecimals(based), c.based);
        EXPECT_EQ(ustImageDecimals(plain), c.plain);
        EXPECT_EQ(ustWindowDecimals(plain), c.plain);
        // The unit beside it follows the view as the value does.
        const char* unit = c.view == BaseViewPercent ? "%" : c.view == BaseViewRaw ? "" : "A";
        EXPECT_EQ(ustImageUnit(based, QStringLiteral("A")), QString::fromLatin1(unit));
        EXPECT_EQ(ustImageUnit(plain, QStringLiteral("A")), QStringLiteral("A"));
    }
    model().BaseViewMode = BaseViewByBase;
}

// A float read from the drive but never rescaled (its base table was
// refused): 10.0 has a low word of 0, like the file's, but its high word
// differs, so the value is not known and is named.
TEST_F(SetpointEditTest, AFloatWhoseHighWordWasNotTakenIsUnknown) {
    setCount(2);
    const int f = add(QStringLiteral("UST_F"), 6, 0x0000);
    add(QStringLiteral("UST_Fh"), 0, 0x4120);
    markAllRead();
    auto& t = model().TblParam;
    t[0].ValFile = 0;
    t[1].ValFile = 0;
    EXPECT_FALSE(ustFileValueUnknown(f).isEmpty());
    EXPECT_EQ(ustFileValuesUnknown().size(), 1);
    t[1].ValFile = 0x4120;  // as the rescale after a good base read leaves it
    EXPECT_TRUE(ustFileValueUnknown(f).isEmpty());
}

// "по Base": until the drive's base is read, a based limit is shown by the
// netlist's base, never as 0; then by the drive's.
TEST_F(SetpointEditTest, LimitsStandByTheNetlistsBaseUntilTheDrivesIsRead) {
    model().BaseNames = {{QStringLiteral("B1"), 200}};
    model().BaseViewMode = BaseViewByBase;
    const int p = add(QStringLiteral("UST_B"), 3, 0, 1, 0);
    model().BaseSpoValue[0] = 0;
    EXPECT_EQ(ustImageWordText(p, 2048, 0), QStringLiteral("100"));
    model().BaseSpoValue[0] = 50;
    EXPECT_EQ(ustImageWordText(p, 2048, 0), QStringLiteral("25"));
}

// A list value the drive holds past its texts shows as its number, never as
// an empty cell; a value with a text shows the text.
TEST_F(SetpointEditTest, AListValueWithoutATextShowsItsNumber) {
    const int p = add(QStringLiteral("UST_TEXT"), NtxtFrmt);
    model().TblParam[std::size_t(p)].Texts = {QStringLiteral("Stop"), QStringLiteral("Run")};
    EXPECT_EQ(ustImageValueText(p, 1, 0), QStringLiteral("Run"));
    EXPECT_EQ(ustImageValueText(p, 5, 0), QStringLiteral("5"));
    EXPECT_EQ(ustImageWordText(p, 7, 0), QStringLiteral("7"));
}

// Limits of the read/write window: a 32-bit time is checked whole against
// its pair of limit words, a 16-bit value against its own; a record without
// limits (0..0) and a based register pass.
TEST_F(SetpointEditTest, ValuesAreCheckedAgainstTheirLimits) {
    auto& t = model().TblParam;
    const int hms = add(QStringLiteral("UST_H"), 8);
    add(QStringLiteral("UST_Hh"), 0);
    t[std::size_t(hms) + 1].HIGHLIM = 0xD693;  // 3,599,996,400 s
    t[std::size_t(hms)].HIGHLIM = 0x95F0;
    const int word = add(QStringLiteral("UST_W"), 3);
    t[std::size_t(word)].LOWLIM = std::uint16_t(-10);
    t[std::size_t(word)].HIGHLIM = 100;
    const int free = add(QStringLiteral("UST_F"), 3);
    const struct {
        int index;
        std::uint32_t value;
        bool within;
    } cases[] = {
        {hms, 3599996400u, true}, {hms, 3599996401u, false}, {hms, 0, true},
        {word, 100, true},        {word, 101, false},        {word, 0xFFF6, true}, {word, 0xFFF5, false},
        {free, 0xFFFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
        QString limits;
        EXPECT_EQ(ustWithinLimits(c.index, c.value, &limits), c.within);
        EXPECT_EQ(limits.isEmpty(), c.within);
    }
    QString limits;
    ustWithinLimits(word, 101, &limits);
    EXPECT_EQ(limits, QStringLiteral(u"-10 … 100"));
}

TEST_F(SetpointEditTest, IPv4TextKeepsFourGroupsOfThree) {
    EXPECT_EQ(ustIPv4EditText(QStringLiteral("192168")), QStringLiteral("192.168.000.000"));
    EXPECT_EQ(ustIPv4EditText(QStringLiteral("1.2")), QStringLiteral("120.000.000.000"));
    EXPECT_EQ(ustIPv4EditText(QStringLiteral("1921680010019")), QStringLiteral("192.168.001.001"));
    EXPECT_EQ(ustIPv4StartText(QStringLiteral("192.168.1.1")), QStringLiteral("192.168.001.001"));
    // The shaped text still reads as the address.
    const int p = add(QStringLiteral("UST_IP"), 18);
    add(QStringLiteral("UST_IPh"), 0);
    ASSERT_TRUE(markTextEdit(p, ustIPv4StartText(QStringLiteral("192.168.1.1"))));
    EXPECT_EQ(model().TblParam[std::size_t(p)].ValNew, 0x0101);
    EXPECT_EQ(model().TblParam[std::size_t(p) + 1].ValNew, 0xC0A8);
}

TEST_F(SetpointEditTest, MarksOfTheReadWriteWindow) {
    const int a = add(QStringLiteral("UST_A"), 3, 0, 0, 1);
    const int pair = add(QStringLiteral("UST_P"), 7);
    add(QStringLiteral("UST_Ph"), 0);
    const int list = add(QStringLiteral("UST_L"), 1);
    const int date = add(QStringLiteral("UST_T"), 9);
    add(QStringLiteral("UST_Th"), 0);
    auto& t = model().TblParam;

    EXPECT_FALSE(markTextEdit(a, QStringLiteral("abc")));
    EXPECT_EQ(t[std::size_t(a)].Changed, 0);
    ASSERT_TRUE(markTextEdit(a, QStringLiteral("12,5")));
    EXPECT_EQ(t[std::size_t(a)].ValNew, 125);
    EXPECT_EQ(t[std::size_t(a)].Changed, 1);

    ASSERT_TRUE(markTextEdit(pair, QStringLiteral("70000")));
    EXPECT_EQ(t[std::size_t(pair)].ValNew, 70000 & 0xFFFF);
    EXPECT_EQ(t[std::size_t(pair) + 1].ValNew, 1);
    EXPECT_EQ(t[std::size_t(pair) + 1].Changed, 0);

    ASSERT_TRUE(markListEdit(list, 3));
    EXPECT_EQ(t[std::size_t(list)].ValNew, 3);

    // A date marks only the first record of the pair and sets both values.
    markDateEdit(date, 0x12345678u);
    EXPECT_EQ(t[std::size_t(date)].ValNew, 0x5678);
    EXPECT_EQ(t[std::size_t(date) + 1].ValNew, 0x1234);
    EXPECT_EQ(t[std::size_t(date)].Changed, 1);
    EXPECT_EQ(t[std::size_t(date) + 1].Changed, 0);
}

TEST_F(SetpointEditTest, EditorsByFormat) {
    const int a = add(QStringLiteral("UST_A"), 3);
    const int l = add(QStringLiteral("UST_L"), 1);
    const int d = add(QStringLiteral("UST_D"), 9);
    const int h = add(QStringLiteral("UST_Dh"), 0);
    const int m = add(QStringLiteral("UST_M"), 10);
    const int tek = add(QStringLiteral("TEK_X"), 3);
    EXPECT_EQ(ustEditorFor(a), UstEditor::Text);
    EXPECT_EQ(ustEditorFor(l), UstEditor::List);
    EXPECT_EQ(ustEditorFor(d), UstEditor::DateTime);
    EXPECT_EQ(ustEditorFor(h), UstEditor::None);
    EXPECT_EQ(ustEditorFor(m), UstEditor::Mask);
    EXPECT_EQ(ustEditorFor(tek), UstEditor::None);
    EXPECT_EQ(ustEditorFor(99), UstEditor::None);
}

TEST_F(SetpointEditTest, FileEditorCommitsOnlineAndOffline) {
    // Base 1 is 1000 (the drive's, as read); the setpoint has one decimal.
    driveBases(1000);
    using T = UstFileEditTarget;
    const struct {
        T target;
        int view;
        const char16_t* text;
        std::uint16_t file, drive, sent;
        int mark;
    } cases[] = {
        // Sent by Enter, the text goes back through the view into the image
        // value (Round(125 / 1000 * 4096) = 512), and the word marked for the
        // writer is in the drive's units (the base's), 125: the drive reads
        // it back as the value shown. The file value and the drive's value
        // wait for the drive's confirmation.
        {T::Drive, BaseViewByBase, u"12.5", 0, 0, 125, 1},
        {T::Drive, BaseViewPercent, u"50,0", 0, 0, 500, 1},
        {T::Drive, BaseViewRaw, u"300", 0, 0, 73, 1},
        // Left without Enter: the file's value only, nothing marked.
        {T::FileOnly, BaseViewByBase, u"12,5", 512, 0, 0, 0},
        // Offline the file value and the drive value take it at once.
        {T::Offline, BaseViewByBase, u"12,5", 512, 125, 125, 1},
        // "Проценты": Round(500 * 4096 / 1000) = 2048.
        {T::Offline, BaseViewPercent, u"50,0", 2048, 500, 500, 1},
        // "Без пересчета": read without decimals, stays as typed.
        {T::Offline, BaseViewRaw, u"300", 300, 73, 73, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        model().TblParam.clear();
        model().TblParamRes.clear();
        model().TblPrmUnitPow.clear();
        const int p = add(QStringLiteral("UST_B"), 3, 0, 1, 1);
        model().BaseViewMode = c.view;
        const UstFileEditResult r = fileTextEdit(p, QString::fromUtf16(c.text), c.target);
        const TParam& t = model().TblParam[std::size_t(p)];
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(t.ValFile, c.file);
        EXPECT_EQ(t.ValDrive, c.drive);
        EXPECT_EQ(t.ValNew, c.sent);
        EXPECT_EQ(t.Changed, c.mark);
        EXPECT_EQ(ustFileChanged(p), c.file != 0);
    }
}

// The same text typed in the same view sends the same register from the
// setpoint file editor as from the read/write window (one conversion, by the
// drive's base), or both refuse it. Base 1 is 100 in the drive, no decimals;
// the register's field ends where the image word does: 1599 (65495 image
// words; 1600 would be 65536). Ties go to even.
TEST_F(SetpointEditTest, BothWindowsSendTheSameRegisterForTheSameText) {
    const struct {
        int view;
        const char16_t* text;
        int sent;  // -1: refused in both
    } cases[] = {
        // "Проценты": the register is Round(x x 100 / 100).
        {BaseViewPercent, u"1,5", 2},
        {BaseViewPercent, u"3,5", 4},
        {BaseViewPercent, u"0,5", 0},
        {BaseViewPercent, u"2,5", 2},
        {BaseViewPercent, u"1599,4", 1599},
        {BaseViewPercent, u"1599,9", -1},  // 1600
        // Negative: once 0xFFFE from the window.
        {BaseViewPercent, u"-1,5", -1},
        // "по Base": the register as typed.
        {BaseViewByBase, u"1,5", 2},
        {BaseViewByBase, u"2,5", 2},
        {BaseViewByBase, u"1599", 1599},
        {BaseViewByBase, u"1600", -1},
        {BaseViewByBase, u"-1", -1},
        // "Без пересчета": the image word, the register Round(x x 100 / 4096).
        {BaseViewRaw, u"61", 1},
        {BaseViewRaw, u"62", 2},
        {BaseViewRaw, u"65495", 1599},
        {BaseViewRaw, u"65535", -1},  // 1600
        {BaseViewRaw, u"65536", -1},
        {BaseViewRaw, u"abc", -1},
    };
    for (const bool known : {true, false}) {
        for (const auto& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            SCOPED_TRACE(text.toStdString() + " view " + std::to_string(c.view) + (known ? "" : ", bases not read"));
            model().TblParam.clear();
            model().TblParamRes.clear();
            model().TblPrmUnitPow.clear();
            const int p = add(QStringLiteral("UST_B"), 3, 0, 1, 0);
            model().BaseViewMode = c.view;
            // The netlist's and the session's base 1 say 1500: neither takes part.
            model().BaseNames = {{QStringLiteral("B1"), 1500}};
            if (known) driveBases(100);
            else resetScaleState();
            model().BaseSpoValue[0] = 1500;
            const UstTypedWrite w = ustTypedWrite(p, text);
            // Without the drive's bases nothing converts; a text refused for
            // what it is says so first.
            const bool sent = known && c.sent >= 0;
            EXPECT_EQ(w.ok, sent) << w.refusal.toStdString();
            if (!known && w.baseMissing) EXPECT_TRUE(w.refusal.contains(QStringLiteral(u"базы привода не прочитаны")));
            // The read/write window.
            EXPECT_EQ(markTextEdit(p, text), sent);
            EXPECT_EQ(model().TblParam[std::size_t(p)].Changed, sent ? 1 : 0);
            if (sent) EXPECT_EQ(model().TblParam[std::size_t(p)].ValNew, c.sent);
            model().TblParam = model().TblParamRes;
            // The file editor by Enter (a text refused for want of the bases
            // would read them first: not here, where no drive answers).
            if (!known) continue;
            const UstFileEditResult r = fileTextEdit(p, text, UstFileEditTarget::Drive);
            EXPECT_EQ(r.changed, sent);
            EXPECT_EQ(r.refusal.isEmpty(), sent);
            EXPECT_EQ(model().TblParam[std::size_t(p)].Changed, sent ? 1 : 0);
            if (sent) EXPECT_EQ(model().TblParam[std::size_t(p)].ValNew, c.sent);
        }
    }
}

TEST_F(SetpointEditTest, FileEditorValueEqualToTheShownOneChangesNothing) {
    const int p = add(QStringLiteral("UST_A"), 3);
    model().TblParamRes[std::size_t(p)].ValFile = 40;
    model().TblParam[std::size_t(p)].ValFile = 40;
    EXPECT_FALSE(fileTextEdit(p, QStringLiteral("40"), UstFileEditTarget::FileOnly).changed);
    EXPECT_EQ(model().TblParam[std::size_t(p)].Changed, 0);
    EXPECT_FALSE(fileTextEdit(p, QStringLiteral("x"), UstFileEditTarget::Drive).changed);
}

TEST_F(SetpointEditTest, OfflineListEditMovesItsConsoleBase) {
    const int p = add(QStringLiteral("UST_S"), 1);
    TParam& t = model().TblParam[std::size_t(p)];
    t.Texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TBaseSpo_type& b = model().MassBaseSpo[0];
    b.AdrPrm = std::uint16_t(prmCode(t.IDGR, t.IDPRM));
    b.Count = 3;
    b.Values = {100, 200, 300};
    ASSERT_TRUE(fileListEdit(p, 2, UstFileEditTarget::Offline));
    EXPECT_EQ(t.ValFile, 2);
    EXPECT_EQ(t.ValDrive, 2);
    EXPECT_EQ(t.Changed, 0);
    EXPECT_EQ(model().BaseSpoValue[0], 300);
    // Esc changes nothing (but the base lookup still runs).
    EXPECT_FALSE(fileListEdit(p, -1, UstFileEditTarget::Offline));
    EXPECT_EQ(t.ValFile, 2);
}

}  // namespace
}  // namespace movra::test
