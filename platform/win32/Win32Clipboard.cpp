// The clipboard as Unicode text. Every step that can fail is checked, and the
// steps run in the order that keeps a failure harmless: the clipboard is read,
// the new text is made and copied into memory of its own, and only then is the
// old content given up. Should the system refuse the new text after that, the
// old text goes back from a copy made beforehand.
//
// Another program may hold the clipboard open for a moment. The wait for it
// handles the program's messages, so the windows go on painting and taking
// input; Esc cancels it, and a request to end the program ends it.
#include "platform/shared/Policy.h"
#include "platform/win32/Win32Internal.h"

#include <cwchar>
#include <new>
#include <utility>

namespace tk {

namespace {
bool g_waiting = false;   // an operation is waiting for the clipboard
bool g_cancelled = false; // and the user cancelled it
} // namespace

namespace win32 {

bool ClipboardWaiting() {
    return g_waiting;
}

bool ClipboardWaitTakes(const MSG& msg) {
    if (!g_waiting || msg.message != WM_KEYDOWN || msg.wParam != static_cast<WPARAM>(policy::kCancelKey))
        return false;
    g_cancelled = true;
    return true;
}

} // namespace win32

namespace clipboard {

namespace {

// Marks the wait for its length, whatever ends it.
class WaitMark {
  public:
    WaitMark() {
        g_waiting = true;
        g_cancelled = false;
    }
    ~WaitMark() { g_waiting = false; }
    WaitMark(const WaitMark&) = delete;
    WaitMark& operator=(const WaitMark&) = delete;
};

enum class Opening { Open, Busy, Cancelled };

bool TryOpen() {
    return OpenClipboard(win32::ToolkitWindow()) != FALSE;
}

// Handles the messages that arrived, until the next try is due. False when the
// wait is to end: Esc (wherever it was handled), or the end of the program,
// whose request is put back for the message loop.
bool HandleMessagesUntil(DWORD due) {
    MSG msg;
    while (!g_cancelled && static_cast<LONG>(due - GetTickCount()) > 0 &&
           PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        win32::ProcessMessage(msg);
    }
    return !g_cancelled;
}

// Opens the clipboard for the toolkit's window, waiting for another program
// to let it go as long as the policy says.
Opening OpenPatiently(const std::function<void()>& waiting) {
    if (TryOpen())
        return Opening::Open;
    WaitMark mark;
    if (waiting) {
        win32::Raise(waiting);
        win32::RethrowPending();
    }
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(policy::kClipboardPatienceMs))
            return TryOpen() ? Opening::Open : Opening::Busy;
        const DWORD pause =
            std::min<DWORD>(policy::kClipboardRetryMs, policy::kClipboardPatienceMs - elapsed);
        const DWORD due = GetTickCount() + pause;
        // Sleeps until a message comes or the pause is over, then handles
        // what came; a steady stream of messages still gets its try on time.
        while (static_cast<LONG>(due - GetTickCount()) > 0) {
            MsgWaitForMultipleObjectsEx(0, nullptr, due - GetTickCount(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (!HandleMessagesUntil(due))
                return Opening::Cancelled;
        }
        if (TryOpen())
            return Opening::Open;
    }
}

class OpenedClipboard {
  public:
    OpenedClipboard() = default;
    ~OpenedClipboard() { CloseClipboard(); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

// Movable global memory that is freed unless handed to the clipboard.
class GlobalText {
  public:
    GlobalText() = default;
    ~GlobalText() {
        if (memory_)
            GlobalFree(memory_);
    }
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;

    // Copies the text with its NUL; the step that failed, or Step::None.
    Step Fill(const std::wstring& text) {
        memory_ = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (!memory_)
            return Step::Alloc;
        auto* to = static_cast<wchar_t*>(GlobalLock(memory_));
        if (!to)
            return Step::Lock;
        std::wmemcpy(to, text.c_str(), text.size() + 1);
        GlobalUnlock(memory_);
        return Step::None;
    }
    HGLOBAL get() const { return memory_; }
    void release() { memory_ = nullptr; }

  private:
    HGLOBAL memory_ = nullptr;
};

bool IsTextFormat(UINT format) {
    return format == CF_UNICODETEXT || format == CF_TEXT || format == CF_OEMTEXT || format == CF_LOCALE;
}

// A registered format by its name: the ones programs put pictures and file
// lists in besides the system's own (a browser's "PNG", Wine's "image/png").
Other ClassifyRegistered(UINT format) {
    wchar_t name[64] = {};
    if (GetClipboardFormatNameW(format, name, 64) <= 0)
        return Other::Data;
    for (const wchar_t* picture :
         {L"PNG", L"JFIF", L"GIF", L"image/png", L"image/jpeg", L"image/gif", L"image/bmp", L"image/tiff"})
        if (lstrcmpiW(name, picture) == 0)
            return Other::Picture;
    for (const wchar_t* files : {L"FileName", L"FileNameW", L"Shell IDList Array", L"text/uri-list"})
        if (lstrcmpiW(name, files) == 0)
            return Other::Files;
    return Other::Data;
}

Other Classify(UINT format) {
    if (format >= 0xC000)
        return ClassifyRegistered(format);
    switch (format) {
    case CF_HDROP:
        return Other::Files;
    case CF_BITMAP:
    case CF_DIB:
    case CF_DIBV5:
    case CF_ENHMETAFILE:
    case CF_METAFILEPICT:
    case CF_PALETTE:
    case CF_TIFF:
        return Other::Picture;
    default:
        return Other::Data;
    }
}

// What the open clipboard holds. False when its text cannot be read.
bool ReadContents(Contents& contents) {
    // Files first, then pictures: a file list often comes with data, a
    // picture with a palette.
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        if (IsTextFormat(format))
            continue;
        const Other kind = Classify(format);
        if (contents.other == Other::Nothing || kind == Other::Files ||
            (kind == Other::Picture && contents.other == Other::Data))
            contents.other = kind;
    }
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT))
        return true;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return false;
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text)
        return false;
    // The text ends at its NUL, or at the end of its memory if it has none.
    const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
    contents.text = win32::FromWide(text, wcsnlen(text, room));
    GlobalUnlock(data);
    return true;
}

Result Refused(Result result, Step step) {
    result.after = result.before; // nothing given up yet, unless the caller says otherwise
    result.status = Status::Refused;
    result.step = step;
    result.error = GetLastError();
    return result;
}

Result Failed(Result result, Step step) {
    if (step == Step::Alloc) {
        result.status = Status::NoMemory;
        result.step = step;
        result.after = result.before;
        return result;
    }
    return Refused(std::move(result), step);
}

// Everything after the clipboard is open; it is closed by the caller.
Result ChangeOpen(const Compose& compose) {
    Result result;
    if (!ReadContents(result.before))
        return Refused(std::move(result), Step::Read);
    std::optional<std::u16string> next = compose(result.before);
    if (!next) {
        result.status = Status::Left;
        result.after = result.before;
        return result;
    }
    const std::wstring wide = win32::Wide(*next);
    GlobalText fresh, old;
    if (const Step failed = fresh.Fill(wide); failed != Step::None)
        return Failed(std::move(result), failed);
    if (result.before.text)
        if (const Step failed = old.Fill(win32::Wide(*result.before.text)); failed != Step::None)
            return Failed(std::move(result), failed);
    if (!EmptyClipboard())
        return Refused(std::move(result), Step::Empty);
    if (!SetClipboardData(CF_UNICODETEXT, fresh.get())) {
        // The clipboard was emptied: only the old text can come back, and
        // only if the system takes it.
        result = Refused(std::move(result), Step::Set);
        const DWORD error = result.error;
        result.after = {};
        if (result.before.text && SetClipboardData(CF_UNICODETEXT, old.get())) {
            old.release();
            result.after.text = result.before.text;
        }
        result.error = error;
        result.keptAll = result.after.text == result.before.text && result.before.other == Other::Nothing;
        return result;
    }
    fresh.release();
    result.written = win32::FromWide(wide.c_str(), wide.size());
    result.after.text = result.written;
    return result;
}

} // namespace

Result Change(const Compose& compose, const std::function<void()>& waiting) {
    Result result;
    if (g_waiting) {
        result.status = Status::Waiting;
        return result;
    }
    switch (OpenPatiently(waiting)) {
    case Opening::Busy:
        result.status = Status::Busy;
        return result;
    case Opening::Cancelled:
        result.status = Status::Cancelled;
        return result;
    case Opening::Open:
        break;
    }
    OpenedClipboard open;
    try {
        return ChangeOpen(compose);
    } catch (const std::bad_alloc&) {
        // The new text did not fit in memory; nothing was given up yet, but
        // what it held is not known here.
        result.status = Status::NoMemory;
        return result;
    }
}

} // namespace clipboard
} // namespace tk
