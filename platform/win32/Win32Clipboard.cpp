// The clipboard as Unicode text. Another program may hold it open for a
// moment; the toolkit retries for about a second, then reports it busy.
#include "platform/shared/Policy.h"
#include "platform/win32/Win32Internal.h"

#include <cwchar>

namespace tk::clipboard {

namespace {

constexpr int kAttempts = 20;
constexpr DWORD kPauseMs = 50;

// Opens the clipboard for the toolkit's window, or throws ClipboardBusy.
class OpenedClipboard {
  public:
    OpenedClipboard() {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (OpenClipboard(win32::ToolkitWindow()))
                return;
            Sleep(kPauseMs);
        }
        throw ClipboardBusy();
    }
    ~OpenedClipboard() { CloseClipboard(); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

} // namespace

std::u16string GetText() {
    OpenedClipboard open;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return {};
    // A text that cannot be locked cannot be read: saying it is busy keeps
    // Append from replacing what the clipboard holds.
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text)
        throw ClipboardBusy();
    // The text ends at its NUL, or at the end of its memory if it has none.
    const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
    std::u16string out = win32::FromWide(text, wcsnlen(text, room));
    GlobalUnlock(data);
    return out;
}

void SetText(std::u16string_view text) {
    const std::wstring wide = win32::Wide(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (!memory)
        throw policy::OutOfMemory();
    auto* to = static_cast<wchar_t*>(GlobalLock(memory));
    if (!to) {
        GlobalFree(memory);
        throw ClipboardBusy();
    }
    std::wmemcpy(to, wide.c_str(), wide.size() + 1);
    GlobalUnlock(memory);
    try {
        OpenedClipboard open;
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, memory)) {
            GlobalFree(memory);
            throw Error(static_cast<int>(GetLastError()), u"The text could not be put on the clipboard");
        }
    } catch (const ClipboardBusy&) {
        GlobalFree(memory);
        throw;
    }
}

} // namespace tk::clipboard
