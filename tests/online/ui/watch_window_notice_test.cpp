// The watch window says in view what the load of <project>.wt did not take:
// names no variable has (kept in the file), or the whole file refused.
#include <gtest/gtest.h>

#include <QLabel>

#include "core/project_file.h"
#include "core/project_session.h"
#include "online/ui/watch_window.h"
#include "online/watch_model.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Each test starts and ends with an empty project session and empty watch lists, so state set in
// one test cannot reach another.
class WatchWindowNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        resetWatchLists();
        // The notice names the list file by this project path with the .wt extension, as
        // /tmp/demo/Drive.wt below.
        projectFileState().ProjectPath = QStringLiteral("/tmp/demo/Drive.pjk");
    }
    void TearDown() override {
        resetWatchLists();
        resetProjectSession();
    }
    ScopedUi ui;
};

TEST_F(WatchWindowNoticeTest, NamesKeptUnloadedAndARefusedListAreShown) {
    {
        // Each window lives in its own block, so the next one is built only after the state below
        // has changed.
        WatchWindow w;
        EXPECT_FALSE(w.listNotice()->isVisibleTo(&w)) << "a list taken whole says nothing";
    }
    // The trailing space in "N_GT " is expected back inside its quotes.
    watchLists().unloadedNames = {QStringLiteral("NO_SUCH"), QStringLiteral("N_GT ")};
    {
        WatchWindow w;
        EXPECT_TRUE(w.listNotice()->isVisibleTo(&w));
        EXPECT_EQ(w.listNotice()->text(),
                  QStringLiteral(u"Файл /tmp/demo/Drive.wt: нет таких переменных (оставлены в файле): "
                                "\"NO_SUCH\", \"N_GT \""));
    }
    // The unloaded names stay set, yet the expected text below carries only the refusal and none
    // of those names.
    watchLists().refusedReason = QStringLiteral(u"Файл Drive.wt сохранен в кодировке UTF-8");
    {
        WatchWindow w;
        EXPECT_EQ(w.listNotice()->text(), QStringLiteral(u"Список наблюдения не загружен (файл оставлен как есть): "
                                                         u"Файл Drive.wt сохранен в кодировке UTF-8"));
    }
}

}  // namespace
}  // namespace movra::test
