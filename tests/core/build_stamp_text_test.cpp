// The three stamps a build, a language save and "Сохранить как" leave beside
// the project, byte for byte: the head, the state, whose they are, the kind's
// own lines before the count, and the files relative to the project's folder.
// Stamps written by earlier versions must keep verifying, so the bytes are
// worked out by hand here, not taken from the writer.
#include <gtest/gtest.h>

#include "core/build_stamp.h"
#include "project_fixture.h"

namespace movra::test {
namespace {

// sha256sum of the three bytes "abc".
const QByteArray AbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class BuildStampTextTest : public ProjectFixture {};

TEST_F(BuildStampTextTest, EachStampIsWrittenByteForByte) {
    const QString pjk = path(QStringLiteral("drive.pjk"));
    write(QStringLiteral("drive.pjk"), "abc");
    write(QStringLiteral("LanguageENU.lng"), "abc");
    const std::vector<StampedOutput> outputs{{path(QStringLiteral("drive.mem")), QStringLiteral("11aa")},
                                             {path(QStringLiteral("drive_Mem.h")), QStringLiteral("22bb")}};

    ASSERT_TRUE(writeBuildStamp(pjk, outputs, true));
    EXPECT_EQ(read(QStringLiteral("drive.built")),
              QByteArray("movra build outputs\nstate=complete\nproject=drive.pjk\ncount=2\n"
                         "11aa drive.mem\n22bb drive_Mem.h\n"));
    ASSERT_TRUE(writeBuildStamp(pjk, {}, false));
    EXPECT_EQ(read(QStringLiteral("drive.built")),
              QByteArray("movra build outputs\nstate=incomplete\nproject=drive.pjk\ncount=0\n"));

    // A save cut short keeps what the listed files held before it: a missing one as "-".
    ASSERT_TRUE(writeLanguageSetStamp(pjk, {outputs[0]}, {QStringLiteral("LanguageENU.lng"), QStringLiteral("LanguageDEU.lng")},
                                      false, nullptr, {QStringLiteral("LanguageENU.lng"), QStringLiteral("LanguageDEU.lng")}));
    EXPECT_EQ(read(QStringLiteral("drive.lngset")),
              "movra language save\nstate=incomplete\nproject=drive.pjk\n"
              "languages=LanguageENU.lng|LanguageDEU.lng\nbefore=LanguageENU.lng|LanguageDEU.lng\n"
              "was=" + AbcSha + " LanguageENU.lng\nwas=- LanguageDEU.lng\ncount=1\n11aa drive.mem\n");
    ASSERT_TRUE(writeLanguageSetStamp(pjk, {}, {QStringLiteral("LanguageENU.lng")}, true));
    EXPECT_EQ(read(QStringLiteral("drive.lngset")),
              QByteArray("movra language save\nstate=complete\nproject=drive.pjk\nlanguages=LanguageENU.lng\ncount=0\n"));

    ASSERT_TRUE(writeSaveAsStamp(pjk, path(QStringLiteral("src/old.pjk")), outputs, {path(QStringLiteral("drive.lst"))},
                                 QStringLiteral("33cc")));
    EXPECT_EQ(read(QStringLiteral("drive.saveas")),
              "movra save as\nstate=incomplete\nproject=drive.pjk\nfrom=" + path(QStringLiteral("src/old.pjk")).toUtf8() +
                  "\nold=" + AbcSha + "\nnew=33cc\nremoved=drive.lst\ncount=2\n11aa drive.mem\n22bb drive_Mem.h\n");
}


// The setpoint tree's save rewrites the console image outside a build: the
// stamp takes the bytes it wrote as the set's when the set was whole, and
// records that the image holds edits not in the ECO file; a set already
// mixed, or a write that failed, leaves the stamp as it was, and a file
// changed afterwards by anything else is caught again.
TEST_F(BuildStampTextTest, TheTreesImageIsTakenIntoAWholeSetOnly) {
    const QString pjk = path(QStringLiteral("drive.pjk"));
    write(QStringLiteral("drive.pjk"), "x");
    write(QStringLiteral("drive.mem"), "abc");
    write(QStringLiteral("drive_Pult.mem"), "abc");
    const QString abc = QString::fromLatin1(AbcSha);
    const std::vector<StampedOutput> outputs{{path(QStringLiteral("drive.mem")), abc},
                                             {path(QStringLiteral("drive_Pult.mem")), abc}};
    ASSERT_TRUE(writeBuildStamp(pjk, outputs, true));
    // sha256sum of the four bytes "tree".
    const QByteArray treeSha = "dc9c5edb8b2d479e697b4b0b8ab874f32b325138598ce9e7b759eb8292110622";

    ASSERT_TRUE(rewriteStampedOutputs(pjk, [&] { write(QStringLiteral("drive_Pult.mem"), "tree"); return true; }, true));
    EXPECT_EQ(read(QStringLiteral("drive.built")),
              "movra build outputs\nstate=complete\nproject=drive.pjk\ntree=unsaved\ntreefile=drive_Pult.mem\ncount=2\n" +
                  AbcSha + " drive.mem\n" + treeSha + " drive_Pult.mem\n");
    EXPECT_EQ(checkBuildOutputs(pjk).kind, BuildSetState::Whole) << checkBuildOutputs(pjk).text.toStdString();
    EXPECT_EQ(unsavedTreeOutputs(pjk), QStringList{QStringLiteral("drive_Pult.mem")});
    EXPECT_TRUE(unsavedTreeOutputsText(pjk).contains(QStringLiteral("drive_Pult.mem")));

    // The edits went into the ECO file.
    ASSERT_TRUE(markTreeEditsSaved(pjk));
    EXPECT_TRUE(unsavedTreeOutputs(pjk).isEmpty());
    EXPECT_TRUE(read(QStringLiteral("drive.built")).contains("\ntree=saved\ntreefile=drive_Pult.mem\ncount=2\n"));

    // Another program changes the image: mixed, and the next tree write
    // vouches for nothing (here it puts back the stamped bytes).
    write(QStringLiteral("drive_Pult.mem"), "other");
    ASSERT_EQ(checkBuildOutputs(pjk).kind, BuildSetState::Mixed);
    const QByteArray stamp = read(QStringLiteral("drive.built"));
    ASSERT_TRUE(rewriteStampedOutputs(pjk, [&] { write(QStringLiteral("drive_Pult.mem"), "tree"); return true; }, true));
    EXPECT_EQ(read(QStringLiteral("drive.built")), stamp);

    // A write that failed leaves the stamp as it was.
    EXPECT_EQ(checkBuildOutputs(pjk).kind, BuildSetState::Whole);
    const QByteArray whole = read(QStringLiteral("drive.built"));
    EXPECT_FALSE(rewriteStampedOutputs(pjk, [&] { write(QStringLiteral("drive_Pult.mem"), "half"); return false; }, true));
    EXPECT_EQ(read(QStringLiteral("drive.built")), whole);
    EXPECT_EQ(checkBuildOutputs(pjk).kind, BuildSetState::Mixed);
}

}  // namespace
}  // namespace movra::test
