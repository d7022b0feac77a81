// Reads a catalogue text from the executable's custom resources.
#include "catalogue/ResourceCatalogText.h"

#include <windows.h>

#include <string>

namespace quorvel {

std::string_view ReadResourceCatalogBytes(std::string_view type, int id) {
    const std::wstring typeName(type.begin(), type.end());
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), typeName.c_str());
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        throw MissingCatalogText(type, id);
    // A loaded module's resources stay where they are until it is unloaded.
    return std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
}

std::u16string ReadResourceCatalogText(std::string_view type, int id) {
    // Not through the system's code page: the one rule of every reader.
    return WidenCatalogBytes(ReadResourceCatalogBytes(type, id));
}

} // namespace quorvel
