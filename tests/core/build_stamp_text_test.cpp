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

}  // namespace
}  // namespace movra::test
