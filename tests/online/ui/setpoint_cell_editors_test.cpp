// The setpoint cell editors over every format: each opens with the whole value
// as the grid shows it (the longest texts of 16- and 32-bit values at both
// ends, fixed-point with decimals, float, hexadecimal, times, dates, lists and
// addresses), and an editor left as it opened changes nothing.
#include "../setpoint_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include <bit>

#include "core/value_format.h"
#include "online/ui/setpoint_cell_editors.h"
#include "platform/workstation.h"

namespace movra::test {
namespace {

class SetpointCellEditorsTest : public SetpointTest {
protected:
    void SetUp() override {
        SetpointTest::SetUp();
        grid.setRowCount(1);
        grid.setColumnCount(1);
        grid.setItem(0, 0, new QTableWidgetItem);
        grid.resize(400, 200);
    }
    QTableWidget grid;
};

// A fixed-point text written with "." in the user's decimal separator.
QString local(const char* text) {
    QString t = QString::fromLatin1(text);
    t.replace(QLatin1Char('.'), workstation().decimalSeparator);
    return t;
}

TEST_F(SetpointCellEditorsTest, EveryFormatOpensWithTheWholeValueAndWritesNothingUntouched) {
    const struct Case {
        const char* name;
        int format;
        int decimals;
        std::uint32_t value;
        QString shown;  // worked out by hand from the format (empty: as formatted)
        bool exact;     // the shown text converts back to the very value
    } cases[] = {
        {"int16 low end", int16Frmt, 0, 0x8000, QStringLiteral("-32768"), true},
        {"int16 high end", int16Frmt, 0, 0x7FFF, QStringLiteral("32767"), true},
        {"int16 with decimals", int16Frmt, 3, 0x8000, local("-32.768"), true},
        {"uns16 high end", uns16Frmt, 0, 0xFFFF, QStringLiteral("65535"), true},
        {"uns16 with decimals", uns16Frmt, 2, 0xFFFF, local("655.35"), true},
        {"int32 low end", int32Frmt, 0, 0x80000000u, QStringLiteral("-2147483648"), true},
        {"int32 high end", int32Frmt, 0, 0x7FFFFFFFu, QStringLiteral("2147483647"), true},
        {"int32 of the report", int32Frmt, 0, std::uint32_t(-2122088062), QStringLiteral("-2122088062"), true},
        {"int32 with decimals", int32Frmt, 2, 0x80000000u, local("-21474836.48"), true},
        {"uns32 high end", uns32Frmt, 0, 0xFFFFFFFFu, QStringLiteral("4294967295"), true},
        {"uns32 with decimals", uns32Frmt, 1, 0xFFFFFFFFu, local("429496729.5"), true},
        {"hex16", Hex16Frmt, 0, 0xFFFF, QStringLiteral("$FFFF"), true},
        {"hex32", Hex32Frmt, 0, 0xFFFFFFFFu, QStringLiteral("$FFFFFFFF"), true},
        {"float", floatFrmt, 2, std::bit_cast<std::uint32_t>(-12.5f), local("-12.50"), true},
        // 0.125 shown with two decimals: the text does not convert back to it.
        {"float rounded", floatFrmt, 2, std::bit_cast<std::uint32_t>(0.125f), local("0.13"), false},
        // The largest float: its text, whatever its form, opens whole.
        {"float, largest", floatFrmt, 2, std::bit_cast<std::uint32_t>(-3.4e38f), QString(), false},
        {"hours and minutes", HourMinFrmt, 0, 65535, QStringLiteral("1092:15"), true},
        {"hours, minutes, seconds", HmsFrmt, 0, 0xFFFFFFFFu, QStringLiteral("1193046:28:15"), true},
        {"IPv4", IPv4Frmt, 0, 0xC0A80A01u, QStringLiteral("192.168.010.001"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().reset();
        const bool pair = GetFrmtRegCount(c.format) == 2;
        const int p = add(QStringLiteral("UST"), c.format, 0, 0, c.decimals);
        if (pair) add(QStringLiteral("UST_hi"), 0);
        const std::uint16_t lo = std::uint16_t(c.value & 0xFFFF), hi = std::uint16_t(c.value >> 16);
        QString shown;
        ASSERT_TRUE(PrmValueToStrEx(shown, lo, hi, p, false, false));
        if (!c.shown.isEmpty())
            ASSERT_EQ(shown, QString(c.shown).replace(QLatin1Char(':'), workstation().timeSeparator));
        UstCellEditors editors(&grid);
        int ends = 0;
        editors.onEnd = [&](UstEditor, UstCellEditors::End) { ++ends; };
        ASSERT_TRUE(editors.open(0, 0, p, lo, hi, shown));
        const QString start = c.format == IPv4Frmt ? ustIPv4StartText(shown) : shown;
        EXPECT_EQ(editors.textEdit()->text(), start);
        EXPECT_TRUE(editors.unchanged());
        if (c.exact) {
            std::uint32_t back = 0;
            ASSERT_TRUE(StrToPrmValueEx(start, back, std::uint16_t(p), false));
            // A signed 16-bit value comes back as its 32-bit two's complement.
            EXPECT_EQ(pair ? back : back & 0xFFFF, c.value);
        }
        EXPECT_GE(editors.textEdit()->maxLength(), start.size());
        editors.textEdit()->setText(QStringLiteral("1"));
        EXPECT_FALSE(editors.unchanged());
        editors.textEdit()->setText(start);
        editors.finish(UstCellEditors::End::Enter);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(SetpointCellEditorsTest, ListAndDateEditorsOpenOnTheValue) {
    const int list = add(QStringLiteral("UST_L"), NtxtFrmt);
    model().TblParam[std::size_t(list)].Texts = {QStringLiteral(u"Стоп"), QStringLiteral(u"Пуск"),
                                                 QStringLiteral(u"Авто")};
    const int date = add(QStringLiteral("UST_D"), UTimeFrmt);
    add(QStringLiteral("UST_Dh"), 0);
    UstCellEditors editors(&grid);
    ASSERT_TRUE(editors.open(0, 0, list, 2, 0, QStringLiteral(u"Авто")));
    EXPECT_EQ(editors.listItem(), 2);
    EXPECT_TRUE(editors.unchanged());
    editors.listEdit()->setCurrentIndex(1);
    EXPECT_FALSE(editors.unchanged());
    editors.finish(UstCellEditors::End::Escape);

    // 0xFFFFFFFF seconds: 7 February 2106, 06:28:15 UTC, the last second the value holds.
    ASSERT_TRUE(editors.open(0, 0, date, 0xFFFF, 0xFFFF, QString()));
    EXPECT_EQ(editors.unixSeconds(), 0xFFFFFFFFu);
    EXPECT_TRUE(editors.unchanged());
    editors.finish(UstCellEditors::End::Enter);
    ASSERT_TRUE(editors.open(0, 0, date, 0, 0, QString()));
    EXPECT_EQ(editors.unixSeconds(), 0u);
    EXPECT_TRUE(editors.unchanged());
    // The date picker shows its whole year, the time beside it.
    EXPECT_GE(editors.dateEdit()->width(), editors.dateEdit()->sizeHint().width());
    EXPECT_GE(editors.timeEdit()->x(), editors.dateEdit()->geometry().right());
    editors.finish(UstCellEditors::End::Escape);
}

// The date editor holds the format's 32-bit seconds: a year outside them
// cannot be picked, and a time past the last second of its last day is
// refused with a word and ends the edit as Esc would (nothing is sent).
TEST_F(SetpointCellEditorsTest, TheDateEditorStaysWithinItsSeconds) {
    const int date = add(QStringLiteral("UST_D"), UTimeFrmt);
    add(QStringLiteral("UST_Dh"), 0);
    UstCellEditors editors(&grid);
    std::vector<UstCellEditors::End> ends;
    editors.onEnd = [&](UstEditor, UstCellEditors::End how) { ends.push_back(how); };
    ASSERT_TRUE(editors.open(0, 0, date, 0, 0, QString()));
    editors.dateEdit()->setDate(QDate(2107, 1, 1));
    EXPECT_EQ(editors.dateEdit()->date(), QDate(2106, 2, 7));
    editors.dateEdit()->setDate(QDate(1969, 12, 31));
    EXPECT_EQ(editors.dateEdit()->date(), QDate(1970, 1, 1));
    EXPECT_TRUE(editors.dateInRange());
    editors.dateEdit()->setDate(QDate(2106, 2, 7));
    editors.timeEdit()->setTime(QTime(6, 28, 16));
    EXPECT_FALSE(editors.dateInRange());
    EXPECT_EQ(editors.unixSeconds(), 0xFFFFFFFFu);  // never wrapped round
    editors.finish(UstCellEditors::End::Enter);
    EXPECT_EQ(ends, std::vector<UstCellEditors::End>{UstCellEditors::End::Escape});
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts().first(), QStringLiteral(u"Дата 07.02.2106 06:28:16 вне диапазона значения "
                                                         u"(01.01.1970 00:00:00 — 07.02.2106 06:28:15 UTC): "
                                                         u"значение не изменено."));
}

// An IPv4 value typed over a selection (Ctrl+A among others) replaces it.
TEST_F(SetpointCellEditorsTest, AnAddressTypedOverASelectionReplacesIt) {
    const int ip = add(QStringLiteral("UST_IP"), IPv4Frmt);
    add(QStringLiteral("UST_IPh"), 0);
    UstCellEditors editors(&grid);
    ASSERT_TRUE(editors.open(0, 0, ip, 0x0101, 0xC0A8, QStringLiteral("192.168.1.1")));
    editors.textEdit()->selectAll();
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(editors.textEdit(), &one);
    EXPECT_EQ(editors.textEdit()->text(), QStringLiteral("100.000.000.000"));
    editors.finish(UstCellEditors::End::Escape);
}

// The hours-minutes-seconds editor takes the longest text its 32 bits hold.
TEST_F(SetpointCellEditorsTest, TheLongestHmsTextFitsItsEditor) {
    const int hms = add(QStringLiteral("UST_T"), HmsFrmt);
    add(QStringLiteral("UST_Th"), 0);
    UstCellEditors editors(&grid);
    ASSERT_TRUE(editors.open(0, 0, hms, 0, 0, QStringLiteral("00:00:00")));
    // The line edit cuts anything past its length.
    editors.textEdit()->setText(QStringLiteral("1193046:28:15"));
    EXPECT_EQ(editors.textEdit()->text(), QStringLiteral("1193046:28:15"));
    editors.finish(UstCellEditors::End::Escape);
}

}  // namespace
}  // namespace movra::test
