#pragma once
// The About window (TFormAbout): the program's description and its version.
#include <QWidget>

class QLabel;

namespace movra {

// "Версия %d.%.2d  ( Сборка %d.%.3d)" from a version text "a.b.c.d" (missing
// parts are 0); "No version information found" for an empty text.
QString aboutVersionText(const QString& version);

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    QString versionLabelText() const;

Q_SIGNALS:
    void activated();  // the main window ticks its menu entry
    void closed();     // the main window drops it from the open-window list

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* version_;
};

}  // namespace movra
