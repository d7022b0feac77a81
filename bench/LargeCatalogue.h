#pragma once
// The committed catalogue with its constants repeated to a given number of
// names, built in memory for the benchmarks: each constant's name and text
// stand several times in a row, so the names keep their order and their letter
// runs; every other text is the committed one; and an index is built for the
// whole, as catgen would write it. The constants' details, where the data
// has them, repeat with their names.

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
        const auto names = Pieces(base("CONSTANTS", 100));
        // Each text that pairs a piece with each constant repeats as the names do:
        // the lines, and the details where the data has them.
        for (const int id : {100, 101})
            (*owned_)[{"CONSTANTS", id}] = Repeated(Pieces(base("CONSTANTS", id)), names.size(), constants);
        try {
            (*owned_)[{"DETAILS", 102}] = Repeated(Pieces(base("DETAILS", 102)), names.size(), constants);
        } catch (const quorvel::MissingCatalogText&) {
        }
        (*owned_)[{"INDEX", 100}] = quorvel::catalog_index::Build(Source());
    }

    // The texts in place: valid while this catalogue (or a copy of the source) lives.
    quorvel::CatalogSource Source() const {
        return [owned = owned_, base = base_](std::string_view type, int id) -> std::string_view {
            const auto found = owned->find({std::string(type), id});
            return found != owned->end() ? std::string_view(found->second) : base(type, id);
        };
    }

    // The texts it holds in place of the committed ones, the index among them: what a
    // copy of the program must carry to hold this catalogue.
    std::vector<std::pair<std::string, int>> Replaced() const {
        std::vector<std::pair<std::string, int>> keys;
        for (const auto& entry : *owned_)
            keys.push_back(entry.first);
        return keys;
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
    // Piece k of `pieces` for name j of `count`, where name j repeats name k of `names`.
    static std::string Repeated(const std::vector<std::string_view>& pieces, std::size_t names,
                                std::int32_t count) {
        std::string text;
        for (std::int32_t j = 0; j < count; ++j) {
            const std::size_t k =
                static_cast<std::size_t>(std::int64_t{j} * static_cast<std::int64_t>(names) / count);
            text.append(k < pieces.size() ? pieces[k] : std::string_view{}).append("\r\n");
        }
        return Padded(std::move(text));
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
