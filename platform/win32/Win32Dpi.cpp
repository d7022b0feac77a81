// DPI functions that are newer than Windows 7, found at run time, each with
// the fallback an older system gives.
#include "platform/win32/Win32Dpi.h"

#include "platform/win32/Win32LateBound.h"

namespace tk::win32 {

namespace {

// The module handle is kept once per type F. GetModuleHandleW adds no reference, so nothing is to
// be freed. Callers must test the result for null, which means the running system lacks the
// function.
template <class F> F User32Function(const char* name) {
    static HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Windows 8.1's monitor DPI (MDT_EFFECTIVE_DPI), or 0 where shcore lacks it.
int MonitorDpi(HWND hwnd) {
    // Looked up on the first call only; a failed lookup is kept as null too, so it is not tried
    // again.
    static const auto getDpiForMonitor = [] {
        HMODULE shcore = SystemLibrary(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    if (!getDpiForMonitor)
        return 0;
    UINT x = 0, y = 0;
    // The nearest monitor is taken so that a window lying off every screen still gets a DPI.
    if (FAILED(getDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), 0, &x, &y)))
        return 0;
    return static_cast<int>(x);
}

} // namespace

int SystemDpi() {
    static const auto getDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem)
        return static_cast<int>(getDpiForSystem());
    // The DC of the whole screen, to be released after use. The 96 below stands in for a missing
    // DC or a useless value, so that callers can divide by the result.
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int DpiForWindow(HWND hwnd) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    // Either source gives 0 when it has no answer, and the system DPI then takes over.
    int dpi = getDpiForWindow ? static_cast<int>(getDpiForWindow(hwnd)) : MonitorDpi(hwnd);
    if (dpi <= 0)
        dpi = SystemDpi();
    return dpi;
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjust = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    // FALSE says the window has no menu bar; one with a menu would come out too short.
    if (adjust && adjust(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        return;
    // Older systems draw frames at the system DPI whatever the window's.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int SystemMetricForDpi(int index, int dpi) {
    static const auto metric = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metric)
        return metric(index, static_cast<UINT>(dpi));
    // Scaled from the system DPI with rounding: 17 pixels at 96 become 26 at 144 (25.5 rounded).
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

bool MessageFontForDpi(LOGFONTW& font, int dpi) {
    static const auto parameters = User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    // The system reads the structure's size from here, so it must be set before either call.
    metrics.cbSize = sizeof metrics;
    if (parameters &&
        parameters(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
        font = metrics.lfMessageFont;
        return true;
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    // The system gives it at the system DPI.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, SystemDpi());
    // Only the height was scaled, its sign kept: -12 at 96 is -18 at 144. On failure the caller's
    // font is left untouched.
    font = metrics.lfMessageFont;
    return true;
}

} // namespace tk::win32
