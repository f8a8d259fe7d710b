#pragma once
// The registration of one worker thread of a drive operation (the dump reader,
// the scale readers, the function runner): at most one runs; the starter
// refuses while one is registered; its end handler runs on the main thread
// once it has ended, or at once when the main thread waits for it.
#include <functional>
#include <memory>
#include <utility>

#include "link/serial_link.h"

namespace movra {

template <class T>
class DriveThreadSlot {
public:
    // The end handler gets the ended thread before it is freed; the slot is
    // already empty then.
    using EndHandler = std::function<void(T&)>;

    bool registered() const { return thread_ != nullptr; }
    T* get() const { return thread_.get(); }

    // Registers and starts the thread; false, with the thread dropped, while one runs.
    bool start(std::unique_ptr<T> thread, EndHandler onEnd = {}) {
        if (thread_ || !thread) return false;
        thread_ = std::move(thread);
        onEnd_ = std::move(onEnd);
        thread_->AfterEnd = [this] { postToMainThread([this] { reap(); }); };
        thread_->Start();
        return true;
    }
    void requestStop() {
        if (thread_) thread_->Terminate();
    }
    // Waits for the thread to end by itself, then runs its end handler.
    void wait() {
        if (!thread_) return;
        waiting_ = true;
        thread_->WaitFor();
        waiting_ = false;
        reap();
    }
    void stop() {
        requestStop();
        wait();
    }

private:
    void reap() {
        if (waiting_ || !thread_ || !thread_->Finished()) return;
        thread_->WaitFor();
        std::unique_ptr<T> ended = std::move(thread_);
        EndHandler onEnd = std::move(onEnd_);
        onEnd_ = nullptr;
        if (onEnd) onEnd(*ended);
    }

    std::unique_ptr<T> thread_;
    EndHandler onEnd_;
    bool waiting_ = false;
};

}  // namespace movra
