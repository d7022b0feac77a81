// The outside world of the contract tests under Windows: another program's
// hold on the clipboard is played by a thread with a window of its own.
#include "tests/platform/ContractFixture.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tk::testing {

struct ClipboardHolder::Impl {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, release = false;
};

ClipboardHolder::ClipboardHolder() : impl_(new Impl) {
    impl_->thread = std::thread([impl = impl_] {
        HWND hwnd = CreateWindowExW(0, L"STATIC", L"holder", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        while (!OpenClipboard(hwnd))
            Sleep(5);
        std::unique_lock lock(impl->mutex);
        impl->holding = true;
        impl->changed.notify_all();
        impl->changed.wait(lock, [&] { return impl->release; });
        CloseClipboard();
        DestroyWindow(hwnd);
    });
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait(lock, [&] { return impl_->holding; });
}

ClipboardHolder::~ClipboardHolder() {
    Release();
    delete impl_;
}

void ClipboardHolder::Release() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->release = true;
    }
    impl_->changed.notify_all();
    if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id())
        impl_->thread.join();
}

void EmptyClipboard() {
    if (OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        CloseClipboard();
    }
}

void ResetToolkit() {}

} // namespace tk::testing
