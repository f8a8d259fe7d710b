// Exchange-log times and protocol-file dates under any system locale: times are
// hours, minutes and seconds (never a time zone), and a locale without a
// numeric short date falls back to dd.MM.yyyy.
#include "link_fixture.h"

#include <QLocale>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "link/serial_link.h"
#include "platform/workstation.h"

namespace movra::test {
namespace {

TEST(ExchangeLogFormat, WorkstationFormatsFromEveryLocale) {
    struct Case {
        QLocale locale;
        const char* date;
        QChar separator;
    };
    const Case cases[] = {
        {QLocale::c(), "dd.MM.yyyy", QLatin1Char('.')},
        {QLocale(QLocale::Russian, QLocale::Russia), "dd.MM.yyyy", QLatin1Char('.')},
        {QLocale(QLocale::English, QLocale::UnitedStates), nullptr, QLatin1Char('/')},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yy", QLatin1Char('.')},
    };
    for (const Case& c : cases) {
        const Workstation w = Workstation::fromLocale(c.locale);
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(w.longTimeFormat, QStringLiteral("HH:mm:ss"));
        if (c.date) EXPECT_EQ(w.shortDateFormat, QLatin1StringView(c.date));
        EXPECT_FALSE(w.shortDateFormat.contains(QStringLiteral("MMM")));
        EXPECT_EQ(w.dateSeparator, c.separator);
    }
}

class ExchangeLogFile : public LinkTest {
protected:
    void TearDown() override {
        setWorkstation(Workstation::pinned());
        resetSerialLink();
        mainState().ExchangeLogOn = 0;
        LinkTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_F(ExchangeLogFile, CLocaleGivesNumericDatesAndPlainTimes) {
    setWorkstation(Workstation::fromLocale(QLocale::c()));
    EXPECT_EQ(QFileInfo(protocolFileName(QDate(2026, 12, 12))).fileName(), QStringLiteral("Prot_Soket_2026.12.12.csv"));
    serialLink().logFileOverride = dir.filePath(QStringLiteral("log.csv"));
    mainState().ExchangeLogOn = 1;
    LogExchange(QStringLiteral("K"), QStringLiteral("T"));
    QFile f(serialLink().logFileOverride);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(f.readAll()).trimmed();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4};\\d\\d:\\d\\d:\\d\\d;K;T$")).match(line).hasMatch())
        << line.toStdString();
}

// An exchange log that cannot be written (a FIFO at its name) is said once,
// with what stands there, not at every line, and nothing waits on it.
TEST_F(ExchangeLogFile, ALogThatCannotBeWrittenIsSaidOnce) {
    const QString fifo = dir.filePath(QStringLiteral("log.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    serialLink().logFileOverride = fifo;
    mainState().ExchangeLogOn = 1;
    withoutBlocking("LogExchange", [] {
        for (int i = 0; i < 3; ++i) LogExchange(QStringLiteral("K"), QStringLiteral("T"));
    });
    const QStringList said = ui.sink.logLines().filter(QDir::toNativeSeparators(fifo));
    ASSERT_EQ(said.size(), 1) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral(u"канал (FIFO)"))) << said[0].toStdString();
}

}  // namespace
}  // namespace movra::test
