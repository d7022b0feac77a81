#pragma once
// Functions of system DLLs that the start-up does not need, loaded on their
// first use: ole32 and oleaut32 for the About window's picture, shell32 for
// its web and mail links. Imported, they were loaded at every start with all
// they import in turn, tens of milliseconds under Wine before the window could
// show. Each exists on Windows 7 SP1: the executable's import check reads
// the table of Win32LateBound.cpp and holds its functions to that as it holds
// the imports. Where one cannot be found, it fails as the system's would:
// a picture is not loaded, a link does not open.

#include <windows.h>
// After windows.h, which they need.
#include <objidl.h>

namespace tk::win32 {

// A DLL of the system folder, never one found elsewhere on the search path;
// null when it cannot be loaded. It stays loaded.
HMODULE SystemLibrary(const wchar_t* name);

namespace late {

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode, REFIID iid, void** object);
HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand);

} // namespace late

} // namespace tk::win32
