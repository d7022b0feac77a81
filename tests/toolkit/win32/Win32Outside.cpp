// The world outside the program on Windows: a helper program holds the
// clipboard open (quorvel_clipboard_holder), the system's clipboard calls fail
// because this program's own imports of them are pointed at stand-ins that
// fail as often as asked, and a thread timer plays the user while the program waits.
#include "tests/toolkit/Outside.h"

#include "platform/win32/Win32Internal.h"

#include <windows.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace outside {

namespace {

// The helper's path from the build; a path of the build machine under Wine
// is reached through its drive Z:.
std::wstring HolderPath() {
    const std::string built = QUORVEL_CLIPBOARD_HOLDER;
    // Each byte becomes one wide character, so the path comes through intact only while it is
    // plain ASCII.
    std::wstring path(built.begin(), built.end());
    // "/build/holder" becomes "Z:/build/holder", while a path that starts with a drive letter is
    // left as it is.
    if (!path.empty() && path[0] == L'/')
        path = L"Z:" + path;
    return path;
}

// A line from the helper. Meanwhile this program goes on handling its
// messages: the system asks the clipboard's owner, which may be one of its
// windows, about the clipboard while the helper opens it.
std::string ReadLine(HANDLE from) {
    std::string line;
    for (;;) {
        DWORD available = 0;
        // The peek fails once the pipe's write end is closed everywhere, and the caller then gets
        // whatever part of a line had arrived, possibly an empty string.
        if (!PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr))
            return line; // the helper is gone
        if (available == 0) {
            tk::DoEvents();
            // With no handles to wait on, this returns when a message arrives or after 1 ms. Data
            // in the pipe does not wake it, hence the short timeout and the new peek.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            continue;
        }
        char c = 0;
        DWORD got = 0;
        // Reading one byte at a time leaves everything after the newline in the pipe for the next
        // call.
        if (!ReadFile(from, &c, 1, &got, nullptr) || got != 1 || c == '\n')
            return line;
        if (c != '\r')
            line.push_back(c);
    }
}

// Opens the clipboard for a change made from outside the toolkit.
bool OpenForOutside() {
    // 200 tries with 5 ms between them give a program that holds the clipboard about a second to
    // let go before this returns false.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(5);
    }
    return false;
}

} // namespace

struct ClipboardHolder::Impl {
    HANDLE process = nullptr, input = nullptr, output = nullptr;
};

ClipboardHolder::ClipboardHolder() : impl_(std::make_unique<Impl>()) {
    // TRUE makes both ends of both pipes inheritable, because the helper needs its two ends. The
    // ends kept here are taken out of inheritance below, so that the helper holds no copy of them.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &impl_->input, &inherited, 0) ||
        !CreatePipe(&impl_->output, &childOutput, &inherited, 0))
        throw std::runtime_error("no pipes for the clipboard holder");
    SetHandleInformation(impl_->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(impl_->output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    std::wstring command = L"\"" + HolderPath() + L"\"";
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. The quotes keep a path with spaces in one piece.
    const BOOL ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &started);
    // The helper has its own copies by now. If this program kept childOutput open, ReadLine could
    // not notice that the helper has ended, since the pipe would still have a writer.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!ok)
        throw std::runtime_error("the clipboard holder did not start");
    CloseHandle(started.hThread);
    impl_->process = started.hProcess;
    // Construction finishes only when the helper reports that it has the clipboard. A helper that
    // ends early gives an empty or partial line and lands in the throw as well.
    if (ReadLine(impl_->output) != "held")
        throw std::runtime_error("the clipboard holder did not hold the clipboard");
}

ClipboardHolder::~ClipboardHolder() {
    Release();
}

void ClipboardHolder::Release() {
    // The process handle doubles as the "still holding" mark, so a second call, or the destructor
    // after an explicit Release, does nothing.
    if (!impl_->process)
        return;
    DWORD written = 0;
    // The 8 bytes are the seven letters and the newline, without the string's terminating null.
    WriteFile(impl_->input, "release\n", 8, &written, nullptr);
    ReadLine(impl_->output); // "released": the clipboard is free
    WaitForSingleObject(impl_->process, 10000);
    for (HANDLE h : {impl_->process, impl_->input, impl_->output})
        CloseHandle(h);
    impl_->process = nullptr;
}

void EmptyClipboard() {
    if (OpenForOutside()) {
        ::EmptyClipboard();
        CloseClipboard();
    }
}

void PutPictureOnClipboard() {
    if (!OpenForOutside())
        return;
    ::EmptyClipboard();
    // One white pixel as a device-independent bitmap.
    const SIZE_T size = sizeof(BITMAPINFOHEADER) + 4;
    // SetClipboardData requires movable memory. Zeroing it also settles the header fields that are
    // not set below.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)) {
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(memory));
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = header->biHeight = 1;
        header->biPlanes = 1;
        header->biBitCount = 32;
        header->biCompression = BI_RGB;
        // header + 1 is the first byte after the header, where the single 32-bit pixel lies.
        std::memset(header + 1, 0xFF, 4);
        GlobalUnlock(memory);
        // After a successful call the system owns the memory, and it must not be freed here. Only
        // a refused block still belongs to this function.
        if (!SetClipboardData(CF_DIB, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

// ---------------------------------------------------------------- failing system calls

namespace {

// The slot of this program's import table through which it calls `function`
// of `dll`, or null.
void** ImportSlot(const char* dll, const char* function) {
    // The null name gives the executable's own module, and the offsets in its headers count from
    // this base. Calls that other modules make go through their own tables and are not affected by
    // a changed slot.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), dll) != 0)
            continue;
        // Two parallel arrays describe a module's imports: the names to look up, and the slots
        // that the loader filled with addresses. They advance together, so the slot beside a
        // matching name is the one to change.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (module->OriginalFirstThunk ? module->OriginalFirstThunk : module->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Points an import slot elsewhere while it lives.
class Redirect {
  public:
    Redirect(const char* dll, const char* function, void* to) : slot_(ImportSlot(dll, function)) {
        // Throwing from the constructor means the destructor never runs with a null slot.
        if (!slot_)
            throw std::runtime_error(std::string("this program does not import ") + function);
        original_ = Write(to);
    }
    ~Redirect() { Write(original_); }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;
    void* Original() const { return original_; }

  private:
    void* Write(void* value) {
        DWORD was = 0;
        // The page with the import table may be read-only, so it is made writable for the one
        // store and then given back its former protection.
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &was);
        void* before = *slot_;
        *slot_ = value;
        VirtualProtect(slot_, sizeof(void*), was, &was);
        return before;
    }
    void** slot_;
    void* original_ = nullptr;
};

// The stand-ins: each fails while armed (its count of calls to fail not
// spent), then calls the system.
int g_armed = 0;
void* g_original = nullptr;      // the system's function behind the stand-in
void* g_allocOriginal = nullptr; // GlobalAlloc, while the Lock step watches it
std::set<HGLOBAL> g_fresh;       // memory the program allocated while the Lock step is watched

bool Spend() {
    if (g_armed <= 0)
        return false;
    --g_armed;
    return true;
}

// F is the pointer type of the function being replaced. There is a single g_original for the whole
// process, so only one FailingClipboardStep may be alive at a time.
template <class F> F Original() {
    return reinterpret_cast<F>(g_original);
}

HANDLE WINAPI FailingGetClipboardData(UINT format) {
    if (Spend()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return Original<decltype(&GetClipboardData)>()(format);
}
HGLOBAL WINAPI FailingGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (Spend()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Original<decltype(&GlobalAlloc)>()(flags, bytes);
}
HGLOBAL WINAPI WatchedGlobalAlloc(UINT flags, SIZE_T bytes) {
    const HGLOBAL memory = reinterpret_cast<decltype(&GlobalAlloc)>(g_allocOriginal)(flags, bytes);
    g_fresh.insert(memory);
    return memory;
}
LPVOID WINAPI FailingGlobalLock(HGLOBAL memory) {
    if (g_fresh.count(memory) && Spend()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return Original<decltype(&GlobalLock)>()(memory);
}
BOOL WINAPI FailingEmptyClipboard() {
    if (Spend()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    return Original<decltype(&::EmptyClipboard)>()();
}
HANDLE WINAPI FailingSetClipboardData(UINT format, HANDLE memory) {
    if (Spend()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Original<decltype(&SetClipboardData)>()(format, memory);
}

} // namespace

struct FailingClipboardStep::Impl {
    std::unique_ptr<Redirect> redirect, watch;
};

FailingClipboardStep::FailingClipboardStep(tk::clipboard::Step step, int times)
    : impl_(std::make_unique<Impl>()) {
    using tk::clipboard::Step;
    const auto redirect = [&](const char* dll, const char* function, void* to) {
        impl_->redirect = std::make_unique<Redirect>(dll, function, to);
        g_original = impl_->redirect->Original();
    };
    switch (step) {
    case Step::Read:
        redirect("user32.dll", "GetClipboardData", reinterpret_cast<void*>(&FailingGetClipboardData));
        break;
    case Step::Alloc:
        redirect("kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(&FailingGlobalAlloc));
        break;
    case Step::Lock:
        g_fresh.clear();
        redirect("kernel32.dll", "GlobalLock", reinterpret_cast<void*>(&FailingGlobalLock));
        impl_->watch = std::make_unique<Redirect>("kernel32.dll", "GlobalAlloc",
                                                  reinterpret_cast<void*>(&WatchedGlobalAlloc));
        g_allocOriginal = impl_->watch->Original();
        break;
    case Step::Empty:
        redirect("user32.dll", "EmptyClipboard", reinterpret_cast<void*>(&FailingEmptyClipboard));
        break;
    case Step::Set:
        redirect("user32.dll", "SetClipboardData", reinterpret_cast<void*>(&FailingSetClipboardData));
        break;
    case Step::None:
        return;
    }
    g_armed = times;
}

FailingClipboardStep::~FailingClipboardStep() {
    g_armed = 0;
    impl_->watch.reset();
    impl_->redirect.reset();
    g_fresh.clear();
}

// ---------------------------------------------------------------- the user during a wait

namespace {

std::function<void()> g_act;
// The act may itself handle messages, which can deliver the next timer tick while it is still
// running. This flag makes such a tick return at once.
bool g_acting = false;
UINT_PTR g_timer = 0;

void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
    if (!tk::win32::ClipboardWaiting() || !g_act || g_acting)
        return;
    g_acting = true;
    // The copy keeps the function alive while it runs, even if the act clears or replaces g_act.
    const auto act = g_act;
    act();
    g_acting = false;
}

} // namespace

WhileClipboardWaits::WhileClipboardWaits(std::function<void()> act) {
    g_act = std::move(act);
    // A timer without a window fires through this thread's message handling, about every 20 ms, so
    // Act runs only while the waiting code dispatches messages. The system chooses the id, which
    // KillTimer needs later.
    g_timer = SetTimer(nullptr, 0, 20, Act);
}

WhileClipboardWaits::~WhileClipboardWaits() {
    KillTimer(nullptr, g_timer);
    g_act = nullptr;
}

} // namespace outside
