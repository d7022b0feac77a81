// Reads a catalogue text from the executable's custom resources.
#include "catalogue/ResourceCatalogText.h"

#include <windows.h>

#include <string>

namespace quorvel {

std::u16string ReadResourceCatalogText(std::string_view type, int id) {
    const std::wstring typeName(type.begin(), type.end());
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), typeName.c_str());
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        throw MissingCatalogText(type, id);
    const DWORD size = SizeofResource(nullptr, found);
    if (size == 0)
        return {};
    // Widen through the system's 8-bit code page: the texts are ASCII, so one
    // byte gives one character of the same code, NULs included.
    const char* text = static_cast<const char*>(bytes);
    const int length = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), reinterpret_cast<wchar_t*>(wide.data()),
                        length);
    return wide;
}

} // namespace quorvel
