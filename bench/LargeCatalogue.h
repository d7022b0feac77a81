#pragma once
// The committed catalogue with its constants repeated to a given number of
// names, built in memory for the benchmarks: each constant's name and text
// stand several times in a row, so the names keep their order and their letter
// runs; every other text is the committed one; and an index is built for the
// whole, as catgen would write it.

#include "catalogue/CatalogIndex.h"
#include "catalogue/CatalogText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

class LargeCatalogue {
  public:
    // `base` gives the committed texts; the constants are repeated to `constants` names.
    LargeCatalogue(const quorvel::CatalogSource& base, std::int32_t constants)
        : base_(base), owned_(std::make_shared<Owned>()) {
        const auto names = Pieces(base("CONSTANTS", 100)), texts = Pieces(base("CONSTANTS", 101));
        std::string repeatedNames, repeatedTexts;
        for (std::int32_t j = 0; j < constants; ++j) {
            const std::size_t k = static_cast<std::size_t>(
                std::int64_t{j} * static_cast<std::int64_t>(names.size()) / constants);
            repeatedNames.append(names[k]).append("\r\n");
            repeatedTexts.append(k < texts.size() ? texts[k] : std::string_view{}).append("\r\n");
        }
        (*owned_)[{"CONSTANTS", 100}] = Padded(std::move(repeatedNames));
        (*owned_)[{"CONSTANTS", 101}] = Padded(std::move(repeatedTexts));
        (*owned_)[{"INDEX", 100}] = quorvel::catalog_index::Build(Source());
    }

    // The texts in place: valid while this catalogue (or a copy of the source) lives.
    quorvel::CatalogSource Source() const {
        return [owned = owned_, base = base_](std::string_view type, int id) -> std::string_view {
            const auto found = owned->find({std::string(type), id});
            return found != owned->end() ? std::string_view(found->second) : base(type, id);
        };
    }

  private:
    using Owned = std::map<std::pair<std::string, int>, std::string>;

    static std::vector<std::string_view> Pieces(std::string_view text) {
        std::vector<std::string_view> pieces;
        for (std::size_t start = 0, cut; (cut = text.find("\r\n", start)) != std::string_view::npos;
             start = cut + 2)
            pieces.push_back(text.substr(start, cut - start));
        return pieces;
    }
    // The stored format's NUL padding to a multiple of four bytes.
    static std::string Padded(std::string text) {
        while (text.size() % 4)
            text.push_back('\0');
        return text;
    }

    quorvel::CatalogSource base_;
    std::shared_ptr<Owned> owned_;
};

} // namespace bench
