#include "office/ui/document_settings_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <algorithm>

#include "core/main_state.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/main_window.h"
#include "lang/lang_tables.h"

namespace movra {

namespace {

constexpr int GroupWidth = 233, GroupHeight = 112;
constexpr int ButtonWidth = 60, ButtonGap = 15, ButtonLeft = 5, ButtonTop = 15, ButtonHeight = 17, RowStep = 22;
constexpr int ButtonsPerRow = 3;  // 5, 80, 155: what the group's width holds

QFont boldFont(QFont f, bool bold = true) {
    f.setBold(bold);  // set explicitly, so children of a bold group do not inherit it
    return f;
}

}  // namespace

DocumentSettingsDialog::DocumentSettingsDialog(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    setObjectName(QStringLiteral("Form24"));
    setWindowTitle(QStringLiteral(u"Настройка дкумента "));
    setModal(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    rgExcVibLng = new QGroupBox(QStringLiteral(u"Выбор языка"), this);
    rgExcVibLng->setObjectName(QStringLiteral("rgExcVibLng"));
    rgExcVibLng->setFont(boldFont(rgExcVibLng->font()));

    // The template whose click handler every language button takes over.
    rbRab = new QRadioButton(this);
    rbRab->setObjectName(QStringLiteral("rbRab"));
    rbRab->setGeometry(72, 16, 113, 17);
    rbRab->hide();

    btn2 = new QPushButton(QStringLiteral("Cancel"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setToolTip(QStringLiteral(u"Отменить"));
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });

    GroupBox1 = new QGroupBox(QStringLiteral(u"Оформление  таблицы"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFont(boldFont(GroupBox1->font()));
    CheckBox1 = new QCheckBox(QStringLiteral(u"Сетка"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFont(boldFont(font(), false));
    CheckBox1->setGeometry(11, 24, 97, 17);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    placeControls(GroupWidth, GroupHeight);
}

// The language group at the top left and the other controls to its right; a
// group grown for many languages pushes them right and the dialog down.
void DocumentSettingsDialog::placeControls(int groupWidth, int groupHeight) {
    const int dx = groupWidth - GroupWidth;
    rgExcVibLng->setGeometry(0, 0, groupWidth, groupHeight);
    btn2->setGeometry(262 + dx, 81, 78, 25);
    GroupBox1->setGeometry(240 + dx, 0, 185, 76);
    setFixedSize(426 + dx, std::max(115, groupHeight + 3));
}

DocumentSettingsDialog* DocumentSettingsDialog::of(MainWindow& window) {
    return qobject_cast<DocumentSettingsDialog*>(window.startupWindow(QStringLiteral("TForm24")));
}

void DocumentSettingsDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void DocumentSettingsDialog::FormShow() {
    SelectedLang = -1;
    GroupBox1->setVisible(ShowTableStyle);
    const std::vector<TListLang>& rows = langTables().ListLang;
    BuildLanguageButtons(int(rows.size()), rows);
    CheckBox1->setChecked(mainState().WordGridOption != 0);
}

void DocumentSettingsDialog::BuildLanguageButtons(int count, const std::vector<TListLang>& rows) {
    ClearLanguageButtons();
    count = std::clamp(count, 0, int(rows.size()));
    // Captions wider than the usual button widen every button alike, so the
    // columns stay aligned and no caption is cut.
    int width = ButtonWidth;
    std::vector<QRadioButton*> made;
    for (int k = 0; k < count; ++k) {
        auto* b = new QRadioButton(rows[std::size_t(k)].PageHead.Abbrev + QStringLiteral("(%1)").arg(k), rgExcVibLng);
        b->setFont(boldFont(font(), false));
        b->setObjectName(QStringLiteral("rbLang%1").arg(k));
        width = std::max(width, b->sizeHint().width());
        made.push_back(b);
    }
    for (int k = 0; k < count; ++k) {
        QRadioButton* b = made[std::size_t(k)];
        const int column = k % ButtonsPerRow, row = k / ButtonsPerRow;
        b->setGeometry(ButtonLeft + column * (width + ButtonGap), ButtonTop + row * RowStep, width, ButtonHeight);
        b->setProperty("tag", k);
        LangButtonsBuilding = true;
        b->setChecked(false);
        b->setEnabled(true);
        b->setToolTip(rows[std::size_t(k)].PageHead.NameLang);
        connect(b, &QRadioButton::clicked, this, [this, b] { rbRabClick(b); });
        b->show();
        LangButtonsBuilding = false;
        buttons_.push_back(b);
    }
    const int rowsUsed = (count + ButtonsPerRow - 1) / ButtonsPerRow;
    const int groupWidth = std::max(GroupWidth, ButtonLeft + ButtonsPerRow * (width + ButtonGap));
    const int groupHeight = std::max(GroupHeight, ButtonTop + rowsUsed * RowStep + 8);
    placeControls(groupWidth, groupHeight);
}

void DocumentSettingsDialog::ClearLanguageButtons() {
    // A button may be the one whose click is closing the dialog: it goes once
    // its signal has returned.
    for (QRadioButton* b : buttons_) {
        b->hide();
        b->disconnect(this);
        b->deleteLater();
    }
    buttons_.clear();
    placeControls(GroupWidth, GroupHeight);
}

void DocumentSettingsDialog::rbRabClick(QRadioButton* sender) {
    if (!sender || LangButtonsBuilding || !sender->isChecked()) return;
    SelectedLang = sender->property("tag").toInt();
    accept();
}

void DocumentSettingsDialog::btn2Click() {
    SelectedLang = -1;
    reject();
}

void DocumentSettingsDialog::CheckBox1Click() { mainState().WordGridOption = CheckBox1->isChecked() ? 1 : 0; }

void DocumentSettingsDialog::done(int result) {
    QDialog::done(result);
    ClearLanguageButtons();
}

}  // namespace movra
