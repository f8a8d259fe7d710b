#pragma once
// The watch-state window (TForm11, "WatchState"): chosen function blocks with
// the 16-bit words of their state blocks in the plug-in's work memory,
// editable in place.
#include <QWidget>

#include "core/ui/shell_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace movra {

class WatchStateWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit WatchStateWindow(QWidget* parent = nullptr);
    ~WatchStateWindow() override;

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    void rebuild();
    void repaintValues();

    void openChooser();
    void acceptChooser(const QString& instName);
    void removeRow(int row);
    void beginEdit(int row, int col);
    void acceptEdit();
    void cancelEdit();

    bool hex() const;
    QTableWidget* grid() const { return grid_; }
    QComboBox* chooser() const { return chooser_; }
    QLineEdit* editor() const { return editor_; }
    QCheckBox* decBox() const { return dec_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Block {
        QString inst, proto;
        int stateBytes = 0;
        std::uint32_t stateOffset = 0;
    };
    Block blockOf(int component) const;
    void placeOverCell(QWidget* w, int row, int col, int indent);

    QCheckBox* dec_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QComboBox* chooser_ = nullptr;
    QLineEdit* editor_ = nullptr;
    int editRow_ = -1, editCol_ = -1;
    bool exiting_ = false;
};

}  // namespace movra
