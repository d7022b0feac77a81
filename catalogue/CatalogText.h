#pragma once
// Access to the stored catalogue texts.
//
// Each text is an 8-bit ASCII resource identified by a type name ("CONSTANTS",
// "DECLARATIONS", "TYPES", "NET", "NET64", "VBA", "NEEDS", and the index,
// "INDEX") and a numeric id (100 or 101). A source gives a text's stored bytes
// in place, trailing NUL padding included; a reader gives them widened.
//
// Every reader widens by one rule: each byte becomes the character of the same
// code (WidenCatalogBytes), whatever the system's code page.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// Gives one catalogue text's stored bytes in place. The bytes stay where they
// are for as long as the source (or a copy of it) lives: the program's own
// resources, the copy embedded in tests, or a test's fixture.
using CatalogSource = std::function<std::string_view(std::string_view type, int id)>;

// Reads one catalogue text widened to UTF-16 (the embedded copy's and the
// resources' readers are such); the tests' reference loading passes are
// handed one, so they can be fed fixtures.
using CatalogReader = std::function<std::u16string(std::string_view type, int id)>;

// A catalogue text the program cannot use: a broken build or a damaged copy of
// the program, never a user error. It names the text ("TYPES 101").
class CatalogTextError : public std::runtime_error {
  public:
    CatalogTextError(std::string_view type, int id, const std::string& message);
    const std::string& ResourceName() const { return name_; }

  private:
    std::string name_;
};

// The program was built without this text.
class MissingCatalogText : public CatalogTextError {
  public:
    MissingCatalogText(std::string_view type, int id);
};

// The text is there but does not hold what the index says: `problem` tells what.
class DamagedCatalogText : public CatalogTextError {
  public:
    DamagedCatalogText(std::string_view type, int id, std::string_view problem);
};

// The program reads its texts from its own resources (ResourceCatalogText.h,
// Windows only). The copy embedded at build time serves tests, fuzzers and
// benchmarks in every build; the Windows tests compare it with the resources.
// Throws MissingCatalogText.
std::u16string ReadEmbeddedCatalogText(std::string_view type, int id);
// The same copy as its stored bytes, in place. Throws MissingCatalogText.
std::string_view ReadEmbeddedCatalogBytes(std::string_view type, int id);

// Widens 8-bit text one byte to one character of the same code.
std::u16string WidenCatalogBytes(std::string_view bytes);

} // namespace quorvel
