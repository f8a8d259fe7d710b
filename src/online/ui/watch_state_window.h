#pragma once
// The watch-state window (TForm11, "WatchState"): chosen function blocks with
// the 16-bit words of their state blocks in the plug-in's work memory,
// editable in place.
#include "online/ui/watch_grid_window.h"

namespace movra {

class WatchStateWindow : public WatchGridWindow {
    Q_OBJECT
public:
    explicit WatchStateWindow(QWidget* parent = nullptr);
    ~WatchStateWindow() override;
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo({560, 300}); }  // as the functions window

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    void rebuild() override;
    void repaintValues() override;
    void openChooser() override;
    void removeRow(int row) override;
    // Selecting a word cell within the block's state opens the editor.
    void beginEdit(int row, int col);

protected:
    void added(const QString& item) override;
    bool written(int row, int col, const QString& text, QString& why) override;
    bool editCharAllowed(QChar c) const override;
    void cellSelected(int row, int col) override { beginEdit(row, col); }
    void closeEvent(QCloseEvent* e) override;

private:
    struct Block {
        QString inst, proto;
        int stateBytes = 0;
        std::uint32_t stateOffset = 0;
    };
    static Block blockOf(int component);
    // The block of a grid row; false when the row shows none.
    static bool blockOfRow(int row, Block& b);
};

}  // namespace movra
