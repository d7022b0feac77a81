// The catalogue texts embedded at build time, for tests, fuzzers and
// benchmarks, and for comparing against the resources.
#include "catalogue/CatalogText.h"

#include <cstddef>
#include <string_view>

namespace quorvel::embedded {
struct Text {
    const char* type;
    int id;
    const char* bytes;
    std::size_t size;
};
extern const Text kTexts[];
extern const std::size_t kTextCount;
} // namespace quorvel::embedded

namespace quorvel {

std::string_view ReadEmbeddedCatalogBytes(std::string_view type, int id) {
    for (std::size_t i = 0; i < embedded::kTextCount; ++i) {
        const embedded::Text& t = embedded::kTexts[i];
        if (type == t.type && id == t.id)
            return std::string_view(t.bytes, t.size);
    }
    throw MissingCatalogText(type, id);
}

std::u16string ReadEmbeddedCatalogText(std::string_view type, int id) {
    return WidenCatalogBytes(ReadEmbeddedCatalogBytes(type, id));
}

} // namespace quorvel
