// The box of a window whose data could not be written at its close: one
// sentence whatever the gender of what was not written, and the file named
// once when the writer's reason names it already.
#include <gtest/gtest.h>

#include "core/recovery_file.h"
#include "core/ui/failed_save.h"
#include "platform/dialogs.h"
#include "test_support.h"

namespace movra::test {
namespace {

TEST(FailedSaveText, SaysOnceWhatWasNotWrittenAndWhy) {
    const QString ask = QStringLiteral(u"\n\nЗакрыть окно без сохранения?");
    const struct {
        const char16_t* what;
        const char16_t* reason;
        const char16_t* want;
    } cases[] = {
        {u"Список наблюдения", u"Не удалось записать файл /p/demo.wt: Отказано в доступе",
         u"Список наблюдения:\nНе удалось записать файл /p/demo.wt: Отказано в доступе"},
        {u"Настройки окна графиков", u"файл не был прочитан и оставлен как есть",
         u"Настройки окна графиков: не удалось записать файл /p/demo.wt:\nфайл не был прочитан и оставлен как есть"},
        {u"Положение окна", u"", u"Положение окна: не удалось записать файл /p/demo.wt."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failedSaveText(QString::fromUtf16(c.what), QStringLiteral("/p/demo.wt"), QString::fromUtf16(c.reason)),
                  QString::fromUtf16(c.want) + ask);
}

// Normally the box asks and its answer decides; at a stop nobody answers:
// the close goes on, and what was not written is said in the log.
TEST(CloseWithoutSaving, AsksOrAtAStopSaysAndCloses) {
    ScopedUi ui;
    for (int answer : {id::Ok, id::Cancel}) {
        ui.dialogs.clear();
        ui.dialogs.queue(answer);
        EXPECT_EQ(closeWithoutSaving(QStringLiteral(u"Положение окна"), QStringLiteral("/p/demo.ini"), QStringLiteral("x"), {}),
                  answer == id::Ok);
        EXPECT_EQ(ui.dialogs.texts().size(), 1);
    }
    ui.dialogs.clear();
    ui.sink.clear();
    setStopRequestedBySignal(true);
    EXPECT_TRUE(closeWithoutSaving(QStringLiteral(u"Положение окна"), QStringLiteral("/p/demo.ini"), QStringLiteral("x"), {}));
    setStopRequestedBySignal(false);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Положение окна: не удалось записать файл /p/demo.ini: x")});
}

}  // namespace
}  // namespace movra::test
