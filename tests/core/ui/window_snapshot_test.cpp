// A window whose data has no writer to another file keeps, on a stop signal,
// what it shows as text: every field and every row with text, by name, in
// UTF-8 so that texts of any language keep their characters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/ui/window_snapshot.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

TEST(WindowSnapshot, NamesEveryFieldAndEveryRowWithTextAndWritesUtf8) {
    QWidget win;
    win.setObjectName(QStringLiteral("FormTexts"));
    win.setWindowTitle(QStringLiteral(u"Тексты"));
    auto* lay = new QVBoxLayout(&win);
    auto* port = new QLineEdit(QStringLiteral("1503"));
    port->setObjectName(QStringLiteral("EditPort"));
    auto* speed = new QComboBox;
    speed->setObjectName(QStringLiteral("BoxSpeed"));
    speed->addItems({QStringLiteral("9600"), QStringLiteral("19200")});
    speed->setCurrentIndex(1);
    auto* flag = new QCheckBox(QStringLiteral(u"Юникод"));
    flag->setObjectName(QStringLiteral("CheckUnicode"));
    flag->setChecked(true);
    auto* grid = new QTableWidget(3, 2);
    grid->setObjectName(QStringLiteral("GridNames"));
    grid->setHorizontalHeaderLabels({QStringLiteral("RU"), QStringLiteral("EL")});
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral(u"Пуск")));
    grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral(u"Εκκίνηση")));
    grid->setItem(2, 1, new QTableWidgetItem(QStringLiteral(u"Стоп")));
    // Qt's own part of a window, not the user's data.
    auto* internal = new QCheckBox(QStringLiteral("ext"));
    internal->setObjectName(QStringLiteral("qt_toolbar_ext_button"));
    internal->setCheckable(true);
    lay->addWidget(internal);
    for (QWidget* w : {static_cast<QWidget*>(port), static_cast<QWidget*>(speed), static_cast<QWidget*>(flag),
                       static_cast<QWidget*>(grid)})
        lay->addWidget(w);

    const QStringList lines = windowSnapshot(&win);
    EXPECT_EQ(lines.value(0), QStringLiteral(u"Окно: Тексты (FormTexts)"));
    EXPECT_TRUE(lines.contains(QStringLiteral("EditPort: 1503")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BoxSpeed: 19200")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"CheckUnicode: Юникод ☑")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"GridNames [—]: RU | EL")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"GridNames [1]: Пуск | Εκκίνηση")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"GridNames [3]:  | Стоп")));
    // The empty second row is left out, and the combo box's list is not told again.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("[2]")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("9600")));
    // Says what it is; no Qt internals, no header views told again.
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral(u"ни одно окно её не открывает")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("qt_")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("QHeaderView")));

    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(snapshotRecovery(&win, QStringLiteral("t"), QStringLiteral("w")).write(file));
    QStringList back;
    ASSERT_TRUE(readTextLines(file, back, nullptr, TextEncoding::Utf8));
    EXPECT_EQ(back, lines);
}

// Each field is told under what the window shows for it: its tab, its group
// and its label (a buddy label or its row in a form), then its internal name.
TEST(WindowSnapshot, FieldsAreToldUnderTheirTabGroupAndLabel) {
    QWidget win;
    win.setObjectName(QStringLiteral("Form15"));
    auto* lay = new QVBoxLayout(&win);
    auto* tabs = new QTabWidget;
    lay->addWidget(tabs);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral(u"&Modbus TCP"));
    auto* pageLay = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral(u"Сервер"));
    pageLay->addWidget(group);
    auto* groupLay = new QVBoxLayout(group);
    auto* portLabel = new QLabel(QStringLiteral(u"&Порт TCP"));
    auto* port = new QLineEdit(QStringLiteral("502"));
    port->setObjectName(QStringLiteral("EditTcp"));
    portLabel->setBuddy(port);
    groupLay->addWidget(portLabel);
    groupLay->addWidget(port);
    auto* formHost = new QWidget;
    auto* form = new QFormLayout(formHost);
    auto* addr = new QSpinBox;
    addr->setObjectName(QStringLiteral("SpinEdit2"));
    addr->setValue(7);
    form->addRow(QStringLiteral(u"Адрес автоопределения"), addr);
    lay->addWidget(formHost);
    auto* bare = new QLineEdit(QStringLiteral("x"));
    lay->addWidget(bare);

    const QStringList lines = windowSnapshot(&win);
    EXPECT_TRUE(lines.contains(QStringLiteral(u"Modbus TCP → Сервер → Порт TCP (EditTcp): 502")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(u"Адрес автоопределения (SpinEdit2): 7"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("QLineEdit: x")));
}

}  // namespace
}  // namespace movra::test
