#pragma once
// Access to the stored catalogue texts.
//
// Each text is an 8-bit ASCII resource identified by a type name ("CONSTANTS",
// "DECLARATIONS", "TYPES", "NET", "NET64") and a numeric id (100 or 101). The reader
// returns the whole resource, trailing NUL padding included, widened one
// character per byte to UTF-16.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// Reads one catalogue text. The engine is handed one of these, so tests can feed fixtures.
using CatalogReader = std::function<std::u16string(std::string_view type, int id)>;

// A catalogue text the program was built without: a broken build, never a user error.
class MissingCatalogText : public std::runtime_error {
  public:
    MissingCatalogText(std::string_view type, int id);
    const std::string& ResourceName() const { return name_; }

  private:
    std::string name_;
};

// The program reads its texts from its own resources (ResourceCatalogText.h,
// Windows only). The copy embedded at build time serves tests, fuzzers and
// benchmarks in every build; the Windows tests compare it with the resources.
// Throws MissingCatalogText.
std::u16string ReadEmbeddedCatalogText(std::string_view type, int id);
// The same copy as its stored bytes, unwidened. Throws MissingCatalogText.
std::string_view ReadEmbeddedCatalogBytes(std::string_view type, int id);

// Widens 8-bit text one byte to one character (the stored texts are ASCII).
std::u16string WidenCatalogBytes(std::string_view bytes);

} // namespace quorvel
