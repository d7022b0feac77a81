/*
 * Builds the messages of the catalogue text errors and turns stored 8-bit bytes into UTF-16; both
 * error kinds pass the same type and id to their base, which keeps them joined as the text's name.
 */
#include "catalogue/CatalogText.h"

#include <algorithm>

namespace quorvel {

namespace {

std::string NameOf(std::string_view type, int id) {
    return std::string(type) + " " + std::to_string(id);
}

} // namespace

CatalogTextError::CatalogTextError(std::string_view type, int id, const std::string& message)
    : std::runtime_error(message), name_(NameOf(type, id)) {}

MissingCatalogText::MissingCatalogText(std::string_view type, int id)
    : CatalogTextError(type, id,
                       "The catalogue text " + NameOf(type, id) + " is missing from this program.") {}

DamagedCatalogText::DamagedCatalogText(std::string_view type, int id, std::string_view problem)
    : CatalogTextError(
          type, id, "The catalogue text " + NameOf(type, id) + " is damaged: " + std::string(problem) + ".") {
}

std::u16string WidenCatalogBytes(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    // Going through unsigned char matters where char is signed: byte 0xE9 must become U+00E9, not
    // the sign-extended U+FFE9.
    std::transform(bytes.begin(), bytes.end(), text.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return text;
}

} // namespace quorvel
