// The outside world on real windows: a thread that reads and answers the
// program's message boxes, since a message box waits for the user.
#include "UiTestSupport.h"

#include "platform/win32/Win32Internal.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace uitest {

namespace {

std::mutex messagesLock;
std::vector<std::u16string> messages;
std::atomic<bool> answerYes{false};

// Answers every message box of this process with OK, after noting its text.
BOOL CALLBACK AnswerMessageBox(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process != GetCurrentProcessId() || lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    wchar_t text[1024] = {};
    GetDlgItemTextW(window, 0xFFFF, text, 1024); // the message box's text
    {
        std::lock_guard<std::mutex> hold(messagesLock);
        messages.emplace_back(reinterpret_cast<const char16_t*>(text));
    }
    // SendMessage waits until the box has taken the answer, so the box is
    // never read twice. A question has Yes and No in place of OK.
    const bool question = GetDlgItem(window, IDYES) != nullptr;
    SendMessageW(window, WM_COMMAND, question ? (answerYes ? IDYES : IDNO) : IDOK, 0);
    return TRUE;
}

void StartMessageAnswerer() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            for (;;) {
                EnumWindows(AnswerMessageBox, 0);
                Sleep(10);
            }
        }).detach();
    });
}

// The edit controls that refuse long texts: the procedure the toolkit called
// after its own before, and the limit.
struct Refusing {
    WNDPROC next = nullptr;
    std::size_t characters = 0;
};
std::map<HWND, Refusing> refusing;

LRESULT CALLBACK RefusingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const Refusing r = refusing.at(hwnd);
    if (msg == WM_SETTEXT && lParam &&
        static_cast<std::size_t>(lstrlenW(reinterpret_cast<const wchar_t*>(lParam))) > r.characters)
        return FALSE;
    if (msg == WM_NCDESTROY)
        refusing.erase(hwnd);
    return CallWindowProcW(r.next, hwnd, msg, wParam, lParam);
}

} // namespace

void RefuseTextBeyond(tk::TextBox& box, std::size_t characters) {
    tk::Control::Impl& control = box.impl();
    SendMessageW(control.hwnd, EM_SETLIMITTEXT, characters, 0);
    if (control.classProc != RefusingProc) {
        refusing[control.hwnd] = {control.classProc, characters};
        control.classProc = RefusingProc;
    } else {
        refusing[control.hwnd].characters = characters;
    }
}

void ResetOutsideWorld() {
    StartMessageAnswerer();
    answerYes = false;
    std::lock_guard<std::mutex> hold(messagesLock);
    messages.clear();
}

void AnswerQuestionsWith(bool yes) {
    answerYes = yes;
}

std::vector<std::u16string> ShownMessages() {
    std::lock_guard<std::mutex> hold(messagesLock);
    return messages;
}

} // namespace uitest
