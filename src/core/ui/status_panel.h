#pragma once

#include <QFont>
#include <QLabel>
#include <QStringList>

namespace movra {

// One panel of the main window's status bar. Each subsystem that writes a
// panel tells it the texts it may show (reserve), and the panel asks for the
// width of the widest of them (or of its current text, when wider), so the
// panels do not change width as their texts change and none is cut at the
// window's opening size. Its minimum stays small, so the window can still be
// made narrow: a text wider than the room the panel got is then drawn
// elided, and the panel's tip shows it whole unless it has a tip of its own.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    // The panel asks for room for every text in the list; never less than before.
    void reserve(const QStringList& texts);
    QSize sizeHint() const override;
    // The width the panel needs to show text uncut.
    int widthFor(const QString& text) const;
    // True when the panel's current text does not fit its current width.
    bool elided() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    int reserved_ = 0;
    mutable int chrome_ = -1;
    mutable QFont chromeFont_;
};

}  // namespace movra
