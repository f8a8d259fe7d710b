#pragma once
// TForm20: which of the drive's three setpoint files a transfer uses:
// "Заводские уставки" (file 4), "Пользовательские уставки №1" (5) and
// "Пользовательские уставки №2" (6).
#include <QDialog>

#include <functional>

class QRadioButton;

namespace movra {

class SetpointFileChoice : public QDialog {
    Q_OBJECT
public:
    explicit SetpointFileChoice(const QString& caption, QWidget* parent = nullptr);
    // UstFileNo: 4, 5 or 6 by the ticked button.
    int UstFileNo() const;
    QRadioButton* choice(int fileNo) const;

private:
    QRadioButton* buttons_[3] = {};
};

using TForm20 = SetpointFileChoice;

// Shows the choice modally; the drive file number, or 0 when not confirmed.
// Tests replace the question.
int chooseSetpointDriveFile(const QString& caption, QWidget* parent);
void setSetpointDriveFileChooser(std::function<int(const QString& caption)> chooser);

}  // namespace movra
