/*
 * Tests the firmware identification window and its version helpers. A version is held as an
 * integer plus a count of digits after the point, shown and parsed as text, and clamped to eight
 * digits. The window is shown and its line edits are found by object name and edited. apply() then
 * hands the values to onApply, writes the .ver file beside the project and asks about the ECO file
 * through the scripted dialogs.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/close_checks.h"
#include "core/firmware_ident.h"
#include "core/ui/ident_window.h"
#include "../project_fixture.h"

namespace movra::test {
namespace {

TEST(FirmwareIdentTest, VersionTextRoundTrip) {
    // The integer holds every digit and the second argument says how many of them follow the
    // point, so 37000 gives 37.000 with 3 and no point with 0; 5 with 3 is padded to 0.005.
    EXPECT_EQ(versionText(37000, 3), QStringLiteral("37.000"));
    EXPECT_EQ(versionText(37000, 0), QStringLiteral("37000"));
    EXPECT_EQ(versionText(5, 3), QStringLiteral("0.005"));
    struct Case {
        const char* text;
        bool ok;
        int number, digits;
    } cases[] = {
        {"37.000", true, 37000, 3}, {"37000", true, 37000, 0}, {"1.5", true, 15, 1},
        {"37.", true, 37, 0},       {"", false, 0, 0},         {".", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Both start at -1 and are checked only when parsing succeeds. A trailing point, as in
        // 37., counts as zero digits, while an empty text or a lone point has no digits and fails.
        int n = -1, d = -1;
        EXPECT_EQ(parseVersionText(QString::fromLatin1(c.text), n, d), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(n, c.number) << c.text;
        EXPECT_EQ(d, c.digits) << c.text;
    }
}

TEST(FirmwareIdentTest, ClampKeepsThePointWhereItWas) {
    EXPECT_EQ(clampVersionText(QStringLiteral("99999999")), QStringLiteral("99999999"));
    // Nine or more digits become eight nines and the point stays where it was, so 1234.56789 keeps
    // four digits before the point and four after.
    EXPECT_EQ(clampVersionText(QStringLiteral("123456789")), QStringLiteral("99999999"));
    EXPECT_EQ(clampVersionText(QStringLiteral("1234.56789")), QStringLiteral("9999.9999"));
    EXPECT_EQ(clampVersionText(QStringLiteral(".123456789")), QStringLiteral(".99999999"));
    EXPECT_EQ(clampVersionText(QString()), QString());
}

class IdentWindowTest : public ProjectFixture {
protected:
    FirmwareIdent ident{QStringLiteral("MERVA"), QStringLiteral("QZ"), 37000, 3, 5};
    // Looks the editor up by object name; the result is null if the window has no child of that
    // name.
    QLineEdit* edit(IdentWindow& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

TEST_F(IdentWindowTest, LoadsFieldsAndHidesSubVersionOutsideConsoleProjects) {
    IdentWindow w(ident, false);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(u"Идентификация привода - команда $2B"));
    EXPECT_EQ(edit(w, "EditVendor")->text(), QStringLiteral("MERVA"));
    EXPECT_EQ(edit(w, "EditVendor")->maxLength(), 15);
    EXPECT_EQ(edit(w, "EditVersion")->text(), QStringLiteral("37.000"));
    // Without the console flag the sub-version editor stays hidden even after show().
    EXPECT_FALSE(edit(w, "EditSubVersion")->isVisible());
    IdentWindow w2(ident, true);
    w2.show();
    EXPECT_TRUE(w2.findChild<QLineEdit*>(QStringLiteral("EditSubVersion"))->isVisible());
}

TEST_F(IdentWindowTest, NinthDigitClampsTheVersion) {
    IdentWindow w(ident, true);
    w.show();
    QLineEdit* v = edit(w, "EditVersion");
    v->setText(QStringLiteral("1234.5678"));
    v->setCursorPosition(v->text().size());
    // Appending 9 to 1234.5678 gives nine digits, one over the limit, so the editor clamps the
    // text to 9999.9999.
    QTest::keyClick(v, Qt::Key_9);
    EXPECT_EQ(v->text(), QStringLiteral("9999.9999"));
    QTest::keyClick(v, Qt::Key_A);  // not accepted
    QTest::keyClick(v, Qt::Key_Period);  // a second point is not accepted
    EXPECT_EQ(v->text(), QStringLiteral("9999.9999"));
}

TEST_F(IdentWindowTest, ApplyWritesTheVersionFileAndOffersTheEcoFile) {
    // The .ver file is written beside the project file, so drive.pjk gives drive.ver in the same
    // folder.
    projectFileState().ProjectPath = path(QStringLiteral("drive.pjk"));
    FirmwareIdent got;
    int eco = 0;
    IdentWindow w(ident, false);  // the sub-version is hidden but still written
    w.onApply = [&](const FirmwareIdent& i) { got = i; };
    w.createEco = [&] { ++eco; };
    w.show();
    edit(w, "EditVendor")->setText(QStringLiteral(u"Пр"));
    edit(w, "EditVersion")->setText(QStringLiteral("37000"));
    // Yes to the ECO question makes apply() call createEco once. The second apply answers No, so
    // eco stays 1.
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(w.apply());
    EXPECT_EQ(got.VendorName, QStringLiteral(u"Пр"));
    EXPECT_EQ(got.VerNumber, 37000);
    EXPECT_EQ(got.VerDigits, 0);
    EXPECT_EQ(got.VerSubNumber, 5);
    // CP1251 "Пр" is CF F0; four lines, each ended by CR LF.
    EXPECT_EQ(read(QStringLiteral("drive.ver")), QByteArray("\xCF\xF0\r\nQZ\r\n37000\r\n5\r\n"));
    const auto rec = ui.dialogs.records().back();
    EXPECT_EQ(rec.caption, QStringLiteral(u"формирование ЕСО файла"));
    EXPECT_EQ(rec.text, QStringLiteral(u"Сохранить изменения в ECO файле? После формирования ЕСО файла втяние его в "
                                       u"cхему(Picad) и сформируйте новый *.net.\n\n") +
                            ecoEditsWhereNote());
    EXPECT_EQ(eco, 1);

    edit(w, "EditVersion")->setText(QStringLiteral("37.000"));
    ui.dialogs.queue(id::No);
    ASSERT_TRUE(w.apply());
    EXPECT_EQ(got.VerNumber, 37000);
    EXPECT_EQ(got.VerDigits, 3);
    EXPECT_EQ(eco, 1);
}

TEST_F(IdentWindowTest, EmptyVersionStopsBeforeTheFileIsWritten) {
    projectFileState().ProjectPath = path(QStringLiteral("drive.pjk"));
    FirmwareIdent got;
    IdentWindow w(ident, false);
    w.onApply = [&](const FirmwareIdent& i) { got = i; };
    w.show();
    edit(w, "EditProduct")->setText(QStringLiteral("NEW"));
    // A lone point fails parsing, so apply() returns false and writes no file. onApply has already
    // received the other texts, with the version still 37000.
    edit(w, "EditVersion")->setText(QStringLiteral("."));
    EXPECT_FALSE(w.apply());
    EXPECT_EQ(got.ProductCode, QStringLiteral("NEW"));  // the texts are taken over
    EXPECT_EQ(got.VerNumber, 37000);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("drive.ver"))));
}

}  // namespace
}  // namespace movra::test
