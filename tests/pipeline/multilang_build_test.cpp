// A multilingual console project builds: the fixture project (the demo's
// netlist, "Поддержка многоязычия" set in its settings) with its two language
// files, through "Собрать все" with the simulated firmware; both images are
// read back as the console reads them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "core/project_session.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "consoleimage/console_image.h"
#include "consoleimage/pult_image_lang.h"
#include "lang/lang_tables.h"
#include "core/base_id_lists.h"
#include "../consoleimage/console_walker.h"
#include "../consoleimage/image_bytes.h"
#include "test_support.h"

#ifdef MOVRA_SIMFW_PATH

namespace movra::test {
namespace {

void resetAll() {
    ResetProjectModel();
    resetBuildUiHooks();
    resetProjectSession();
    resetMainState();
    consoleImageSettings() = ConsoleImageSettings{};
}

TEST(MultilingualBuildTest, ConsoleImagesOfBothTargets) {
    resetAll();
    buildSettings().initPauseMs = 0;
    ScopedUi ui;
    QTemporaryDir dir;
    const QDir fixture(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/consoleimage/multilang"));
    for (const char* f : {"ml.net", "ml.ini", "LanguageRUS.lng", "LanguageENU.lng"})
        ASSERT_TRUE(QFile::copy(fixture.filePath(QString::fromLatin1(f)), dir.filePath(QString::fromLatin1(f))));
    const QString pjk = dir.filePath(QStringLiteral("ml.pjk"));
    writeAll(pjk, "ml.net\r\n" + QByteArray(MOVRA_SIMFW_PATH) + "\r\n\r\nLanguageRUS.lng\r\nLanguageENU.lng\r\n");
    ASSERT_TRUE(OpenProjectFile(pjk));
    ReadNastr(pjk);  // the settings table, as the main window reads it
    ASSERT_TRUE(model().ProjectNastr.YesPoliLang);
    N29Click();
    QStringList messages;
    for (const DialogRecord& r : ui.dialogs.records()) messages << r.text;
    ASSERT_TRUE(ProjectBuilt()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(messages.contains(QStringLiteral(u"Ошибка создания файла описателя параметров")))
        << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    // The English file has no texts: the warning came once for all four images.
    EXPECT_EQ(messages.count(QStringLiteral(u"В языковых данных есть пустые позиции! Они будут заполнены\u00A0`\u2060-\u2060`!")), 1);
    for (const char* name : {"ml_Pult.mem", "ml_PultTMS.mem"}) {
        SCOPED_TRACE(name);
        const QByteArray img = readAll(dir.filePath(QString::fromLatin1(name)));
        ASSERT_GT(img.size(), 150);
        EXPECT_EQ(le(img, 144, 2), 2u);  // NomProtocol
        EXPECT_EQ(le(img, 128, 4), 2u);  // two languages
        EXPECT_EQ(le(img, 26, 2) + le(img, 116, 2), model().TblParam.size());
        EXPECT_EQ(le(img, 0, 4), crc16(img, 150, img.size()));
        EXPECT_EQ(le(img, 146, 4), crc16(img, 0, 146));
        EXPECT_EQ(le(img, 8, 4), std::uint32_t(img.size() / 2));
        const int unit = name == QByteArrayView("ml_Pult.mem") ? 2 : 4;
        // Every group menu found its name in the language.
        const qsizetype menus = qsizetype(le(img, 16, 4)) * unit;
        ASSERT_FALSE(model().TblGroup.empty());
        for (std::size_t g = 0; g < model().TblGroup.size(); ++g)
            EXPECT_NE(le(img, menus + 20 * qsizetype(g) + 8, 4), 0xFFFFFFFFu) << g;
        // The sections: the second where SectSize of the first leads, the
        // image's end where the second's leads; the texts right after each
        // header, where the first block pointer says; every group menu's
        // name in the untranslated language is "-" where its pointer says.
        const ConsoleWalker w(img, unit / 2);
        ASSERT_EQ(w.sections().size(), 2u);
        EXPECT_EQ(w.end(), img.size());
        EXPECT_EQ(img.mid(w.sections()[0].start + 4, 8), QByteArray("\xD0\xF3\xF1\xF1\xEA\xE8\xE9\0", 8));  // Русский, CP1251
        const ConsoleWalker::Section& en = w.sections()[1];
        EXPECT_EQ(en.name, QStringLiteral("English"));
        EXPECT_EQ(en.acronym, QStringLiteral("ENU"));
        for (const ConsoleWalker::Section& s : w.sections()) EXPECT_EQ(w.at(s, WPrm), s.headerEnd);
        for (std::size_t g = 0; g < model().TblGroup.size(); ++g) {
            const WalkBlock b = model().TblGroup[g].IsMenu ? WMGrp : WGrp;
            EXPECT_EQ(w.offsetOf(w.at(en, b, le(img, menus + 20 * qsizetype(g) + 8, 4)), QStringLiteral("-"),
                                 w.lengthName(), 0),
                      0)
                << g;
        }
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ml_Pult_Mem.h"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ml_PultTMS_Mem.h"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Const.h"))));
    resetAll();
}

}  // namespace
}  // namespace movra::test

#endif
