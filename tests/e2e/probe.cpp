// Looks at the running program from outside, the way a person's eyes would:
// where its controls are on the screen and what they show. It only reads
// (WM_GETTEXT, LB_GETCURSEL, ...); the session script drives with xdotool.
//
// Reads commands on standard input, one a line, and answers each with lines
// ending in a line "." so a script can keep one probe running:
//   rects   one line per control: name left top right bottom (screen pixels)
//   state   key=value lines: texts (escaped), selections, focus, the status
//           line, maximised and client size, the front window, About window
//   dropdown  the open drop-down list's items: item<i> left top right bottom
//   clipboard  the clipboard's text: clipboard=<escaped>
//   hold, release  open the clipboard and keep it open, as another program may; close it
//   hold MS  hold it open for MS milliseconds, from a thread of its own, and answer at once
//   pid     the program's process id
//   quit
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Escape(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\\') out += "\\\\";
        else if (c == L'\r') out += "\\r";
        else if (c == L'\n') out += "\\n";
        else if (c == L'\t') out += "\\t";
        else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        2000, &got);
    text.resize(got);
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

struct Child {
    HWND hwnd;
    std::wstring cls;
    RECT rect;
    LONG style;
};

BOOL CALLBACK AddChild(HWND hwnd, LPARAM param) {
    auto* list = reinterpret_cast<std::vector<Child>*>(param);
    if (GetParent(hwnd) != GetAncestor(hwnd, GA_ROOT))
        return TRUE; // only the window's own controls (not a combo's inner edit)
    Child c{hwnd, ClassOf(hwnd), {}, GetWindowLongW(hwnd, GWL_STYLE)};
    GetWindowRect(hwnd, &c.rect);
    list->push_back(c);
    return TRUE;
}

std::vector<Child> ChildrenOf(HWND parent) {
    std::vector<Child> children;
    EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

// Asks a window of the program, never waiting on a hung one for long.
LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 2000, &result))
        return -2;
    return static_cast<LRESULT>(result);
}

bool IsClass(const Child& c, const wchar_t* name) { return lstrcmpiW(c.cls.c_str(), name) == 0; }

// Names the main window's controls as the program does.
std::string NameOf(const Child& c, const std::vector<Child>& all) {
    if (IsClass(c, L"ComboBox")) {
        int left = 0;
        for (const Child& o : all)
            if (IsClass(o, L"ComboBox") && o.rect.left < c.rect.left) ++left;
        return left == 0 ? "CB1" : "CB2";
    }
    if (IsClass(c, L"ListBox")) return "LB1";
    if (IsClass(c, L"Edit")) return (c.style & ES_MULTILINE) ? "Text1" : "Text2";
    if (IsClass(c, L"Button")) {
        std::wstring t = TextOf(c.hwnd); // as it reads: without its access-key mark
        t.erase(std::remove(t.begin(), t.end(), L'&'), t.end());
        if (t == L"Private") return "Option1_0";
        if (t == L"Public") return "Option1_1";
        if (t == L"Copy") return "Command1";
        if (t == L"Append") return "Command2";
        if (t == L"Clear") return "Command3";
        if (t == L"Add selected") return "Command4";
        if (t == L"About") return "Command5";
        if (t == L"OK") return "cmdOK";
    }
    return "other:" + Escape(c.cls) + ":" + Escape(TextOf(c.hwnd));
}

struct Search {
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK MatchTop(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    wchar_t text[128] = {};
    GetWindowTextW(hwnd, text, 128);
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    // Message boxes may carry the same caption; they are reported apart.
    if (IsWindowVisible(hwnd) && lstrcmpW(text, s->caption) == 0 && lstrcmpW(cls, L"#32770") != 0) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindTop(const wchar_t* caption) {
    Search search{caption, nullptr};
    EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Rects() {
    for (const wchar_t* caption : {L"API", L"About MyApp"}) {
        HWND top = FindTop(caption);
        if (!top) continue;
        RECT r;
        GetWindowRect(top, &r);
        POINT origin{0, 0};
        ClientToScreen(top, &origin);
        std::printf("%s %ld %ld %ld %ld client %ld %ld\n", caption[0] == L'A' && caption[1] == L'P' ? "Form1" : "frmAbout",
                    r.left, r.top, r.right, r.bottom, origin.x, origin.y);
        const auto children = ChildrenOf(top);
        for (const Child& c : children)
            std::printf("%s %ld %ld %ld %ld\n", NameOf(c, children).c_str(), c.rect.left, c.rect.top, c.rect.right,
                        c.rect.bottom);
    }
}

BOOL CALLBACK AddDropDown(HWND hwnd, LPARAM param) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (IsWindowVisible(hwnd) && lstrcmpiW(name, L"ComboLBox") == 0)
        *reinterpret_cast<HWND*>(param) = hwnd;
    return TRUE;
}

// The open drop-down list of a combo box: one line per item, "item<i> l t r b".
void DropDown() {
    HWND list = nullptr;
    EnumWindows(AddDropDown, reinterpret_cast<LPARAM>(&list));
    if (!list) return;
    const LRESULT count = Ask(list, LB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        RECT r{};
        Ask(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
        std::printf("item%ld %ld %ld %ld %ld\n", static_cast<long>(i), r.left, r.top, r.right, r.bottom);
    }
}

// The clipboard's Unicode text as programs on this desktop read it.
void Clipboard() {
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt)
        Sleep(20);
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    std::printf("clipboard=%s\n", text ? Escape(text).c_str() : "");
    if (text) GlobalUnlock(data);
    CloseClipboard();
}

BOOL CALLBACK AddDialog(HWND hwnd, LPARAM param) {
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (IsWindowVisible(hwnd) && lstrcmpW(cls, L"#32770") == 0)
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// A message box on screen: its caption and its text, "caption|text".
void Dialogs() {
    std::vector<HWND> dialogs;
    EnumWindows(AddDialog, reinterpret_cast<LPARAM>(&dialogs));
    for (HWND d : dialogs) {
        std::wstring text;
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (ClassOf(c) == L"Static" && GetWindowTextLengthW(c) > 0)
                text += TextOf(c);
        std::printf("dialog=%s|%s\n", Escape(TextOf(d)).c_str(), Escape(text).c_str());
    }
}

// A clipboard held open by this process, as another program would hold it.
HWND holder = nullptr;

void State() {
    Dialogs();
    HWND top = FindTop(L"API");
    std::printf("main=%d\n", top ? 1 : 0);
    std::printf("about=%d\n", FindTop(L"About MyApp") ? 1 : 0);
    if (!top) return;
    DWORD_PTR answer = 0;
    std::printf("responsive=%d\n",
                SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer) ? 1 : 0);
    RECT client{};
    GetClientRect(top, &client);
    std::printf("zoomed=%d\nclient=%ld %ld\n", IsZoomed(top) ? 1 : 0, client.right, client.bottom);
    const HWND front = GetForegroundWindow();
    std::printf("front=%s\n", front == top ? "main" : front == FindTop(L"About MyApp") ? "about" : "other");
    const auto children = ChildrenOf(top);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &gui);
    // The system's menu mode: keys go to a menu (the window's system menu) until Esc.
    std::printf("menumode=%d\n", (gui.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE)) ? 1 : 0);
    for (const Child& c : children) {
        const std::string name = NameOf(c, children);
        if (gui.hwndFocus == c.hwnd || (gui.hwndFocus && GetParent(gui.hwndFocus) == c.hwnd))
            std::printf("focus=%s\n", name.c_str());
        if (name == "Text1" || name == "Text2")
            std::printf("%s=%s\n", name.c_str(), Escape(TextOf(c.hwnd)).c_str());
        else if (IsClass(c, L"Static"))
            std::printf("status=%s\n", Escape(TextOf(c.hwnd)).c_str());
        else if (name == "LB1") {
            const LRESULT sel = Ask(c.hwnd, LB_GETCURSEL);
            std::printf("LB1.index=%ld\nLB1.count=%ld\nLB1.top=%ld\n", static_cast<long>(sel),
                        static_cast<long>(Ask(c.hwnd, LB_GETCOUNT)), static_cast<long>(Ask(c.hwnd, LB_GETTOPINDEX)));
            if (sel >= 0) {
                wchar_t item[512] = {};
                const LRESULT length = Ask(c.hwnd, LB_GETTEXTLEN, sel);
                if (length >= 0 && length < 511)
                    Ask(c.hwnd, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(item));
                std::printf("LB1.item=%s\n", Escape(item).c_str());
                RECT r{}; // the selected row on the screen
                Ask(c.hwnd, LB_GETITEMRECT, sel, reinterpret_cast<LPARAM>(&r));
                MapWindowPoints(c.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
                std::printf("LB1.selrect=%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
            }
        } else if (name == "CB1" || name == "CB2") {
            std::printf("%s.index=%ld\n%s.text=%s\n", name.c_str(),
                        static_cast<long>(Ask(c.hwnd, CB_GETCURSEL)), name.c_str(),
                        Escape(TextOf(c.hwnd)).c_str());
        } else if (name == "Option1_0" || name == "Option1_1") {
            std::printf("%s=%ld\n", name.c_str(), static_cast<long>(Ask(c.hwnd, BM_GETCHECK)));
        }
    }
}

} // namespace

int wmain() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        const std::string command(line, strcspn(line, "\r\n"));
        if (command == "quit") break;
        if (command == "rects") Rects();
        else if (command == "dropdown") DropDown();
        else if (command == "clipboard") Clipboard();
        else if (command.rfind("hold ", 0) == 0) {
            const DWORD span = static_cast<DWORD>(std::strtoul(command.c_str() + 5, nullptr, 10));
            std::thread([span] {
                for (int attempt = 0; attempt < 200 && !OpenClipboard(nullptr); ++attempt)
                    Sleep(5);
                Sleep(span);
                CloseClipboard();
            }).detach();
            std::printf("holding=%lu\n", static_cast<unsigned long>(span));
        } else if (command == "hold") {
            if (!holder)
                holder = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            std::printf("held=%d\n", OpenClipboard(holder) ? 1 : 0);
        } else if (command == "release") {
            std::printf("released=%d\n", CloseClipboard() ? 1 : 0);
        }
        else if (command == "state") State();
        else if (command == "pid") {
            HWND top = FindTop(L"API");
            DWORD pid = 0;
            if (top) GetWindowThreadProcessId(top, &pid);
            std::printf("%lu\n", static_cast<unsigned long>(pid));
        } else std::printf("unknown command\n");
        std::printf(".\n");
        std::fflush(stdout);
    }
    return 0;
}
