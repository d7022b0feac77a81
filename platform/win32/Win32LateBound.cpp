// The functions loaded on first use (see Win32LateBound.h). Each is found
// once, by its DLL and name, through one call of Bound: the import check
// reads the DLL and the name from each of those calls in this file.
#include "platform/win32/Win32LateBound.h"

#include <objbase.h>
#include <olectl.h>
#include <shellapi.h>

#include <cwchar>

namespace tk::win32 {

HMODULE SystemLibrary(const wchar_t* name) {
    // The system folder by its full path: a DLL of the same name beside the
    // program or in the current folder is never loaded instead.
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t nameLength = std::wcslen(name);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH)
        return nullptr;
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, name, nameLength + 1);
    return LoadLibraryW(path);
}

namespace late {

namespace {

// The function `name` of the system DLL `dll`, with the type of its
// declaration in the system's headers; null when either is missing.
template <class F> F Bound(const wchar_t* dll, const char* name) {
    const HMODULE module = SystemLibrary(dll);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream) {
    static const auto create =
        Bound<decltype(&::CreateStreamOnHGlobal)>(L"ole32.dll", "CreateStreamOnHGlobal");
    return create ? create(memory, deleteOnRelease, stream) : E_NOTIMPL;
}

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode, REFIID iid, void** object) {
    static const auto load = Bound<decltype(&::OleLoadPicture)>(L"oleaut32.dll", "OleLoadPicture");
    return load ? load(stream, size, runMode, iid, object) : E_NOTIMPL;
}

HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand) {
    static const auto execute = Bound<decltype(&::ShellExecuteA)>(L"shell32.dll", "ShellExecuteA");
    if (!execute)
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return execute(owner, operation, file, parameters, directory, showCommand);
}

} // namespace late

} // namespace tk::win32
