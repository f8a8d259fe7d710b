#pragma once
// The busy cursor for the length of a scope: set on construction, restored on
// leaving, also when the work throws.
#include <QApplication>

namespace movra {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace movra
