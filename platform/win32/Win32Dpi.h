#pragma once
// DPI for the windows, on every Windows from 7 SP1 on. The per-window
// functions of Windows 10 (1607) are looked up at run time; without them the
// monitor's DPI comes from Windows 8.1's shcore, and without that the system
// DPI serves, which is all Windows 7 has.

#include <windows.h>

namespace tk::win32 {

// The DPI the window is drawn at.
int DpiForWindow(HWND hwnd);
// The DPI of the primary screen, as the system scales for.
int SystemDpi();
// The outer rectangle for a client rectangle at a DPI.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);
// A system metric at a DPI.
int SystemMetricForDpi(int index, int dpi);
// The message font at a DPI; false when the system gives none.
bool MessageFontForDpi(LOGFONTW& font, int dpi);

} // namespace tk::win32
