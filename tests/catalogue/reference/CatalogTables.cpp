#include "tests/catalogue/reference/CatalogTables.h"

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// A line text: the line and CR LF. A statement too long for one VB line continues
// on lines joined by LF, and each of them gets CR LF too.
void AppendLines(std::u16string& text, std::u16string_view line) {
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(u'\n', start);
        text.append(line.substr(start, end == std::u16string_view::npos ? end : end - start));
        text.append(kLineBreak);
        if (end == std::u16string_view::npos)
            return;
        start = end + 1;
    }
}

} // namespace

std::vector<std::u16string_view> SplitCatalogPieces(std::u16string_view text) {
    std::vector<std::u16string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = text.find(kLineBreak, start);
        if (cut == std::u16string_view::npos)
            break; // what follows the last CR LF is padding
        pieces.push_back(text.substr(start, cut - start));
        start = cut + kLineBreak.size();
    }
    return pieces;
}

std::u16string_view TrimBlanks(std::u16string_view s) {
    const std::size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(u' ');
    return s.substr(first, last - first + 1);
}

CatalogTables::CatalogTables(CatalogReader reader) : reader_(std::move(reader)) {}

const EntryTable* CatalogTables::TableFor(std::int16_t category) const {
    switch (category) {
    case 0:
        return &DeclarationTable;
    case 1:
        return &ConstantTable;
    case 2:
        return &TypeTable;
    default:
        return nullptr;
    }
}

const LetterIndex* CatalogTables::LettersFor(std::int16_t category) const {
    switch (category) {
    case 0:
        return &DeclarationLetters;
    case 1:
        return &ConstantLetters;
    case 2:
        return &TypeLetters;
    default:
        return nullptr;
    }
}

void CatalogTables::ResetBuildState() {
    EntryCounter = 0;
    MarkCounter = 0;
    PreviousLetter.clear();
}

void CatalogTables::ReadPieces(std::string_view type, int id) {
    resourceText_ = reader_(type, id);
    pieces_ = SplitCatalogPieces(resourceText_);
}

void CatalogTables::ReleaseWorkingValues() {
    pieces_ = {};
    resourceText_ = {};
}

void CatalogTables::LoadNames(EntryTable& table, LetterIndex& letters, std::string_view type) {
    ResetBuildState();
    ReadPieces(type, 100);
    const std::size_t count = pieces_.size();
    table.clear();
    table.reserve(count);
    letters.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string_view name = TrimBlanks(pieces_[i]);
        table.push_back(CatalogEntry{std::u16string(name), {}, EntryCounter});
        // Runs are cut by an exact comparison of first characters, so a capital
        // and its lower case alternating give several marks.
        const std::u16string_view first = name.substr(0, 1);
        if (first != PreviousLetter) {
            PreviousLetter.assign(first);
            letters.push_back(LetterMark{first.empty() ? u' ' : first[0], EntryCounter});
            ++MarkCounter;
        }
        ++EntryCounter;
    }
}

void CatalogTables::LoadLineTexts(EntryTable& table, std::string_view type) {
    ResetBuildState();
    ReadPieces(type, 101);
    for (const std::u16string_view piece : pieces_) {
        if (static_cast<std::size_t>(EntryCounter) >= table.size())
            break; // more lines than names: never write outside the table
        std::u16string& text = table[EntryCounter].Text;
        text.clear();
        AppendLines(text, TrimBlanks(piece));
        ++EntryCounter;
    }
}

void CatalogTables::LoadRecordTexts(EntryTable& table, std::string_view type, int id) {
    ResetBuildState();
    ReadPieces(type, id);
    for (const std::u16string_view piece : pieces_) {
        if (static_cast<std::size_t>(EntryCounter) >= table.size())
            break;
        std::u16string& text = table[EntryCounter].Text;
        text.clear();
        const std::u16string_view record = TrimBlanks(piece);
        // The record's lines are joined by LF; each line gets CR LF. An empty
        // record gives no lines and so an empty text.
        std::size_t start = 0;
        while (start < record.size()) {
            std::size_t end = record.find(u'\n', start);
            if (end == std::u16string_view::npos)
                end = record.size();
            text.append(record.substr(start, end - start));
            text.append(kLineBreak);
            start = end + 1;
            if (end + 1 == record.size())
                text.append(kLineBreak); // a record ending in LF ends in an empty line
        }
        ++EntryCounter;
    }
}

void CatalogTables::LoadCutTexts(EntryTable& table, std::string_view type, int id) {
    ResetBuildState();
    ReadPieces(type, id);
    constexpr std::size_t kScopeKeywordLength = 7; // "Public "
    for (const std::u16string_view piece : pieces_) {
        if (static_cast<std::size_t>(EntryCounter) >= table.size())
            break;
        std::u16string& text = table[EntryCounter].Text;
        // Untrimmed on purpose: only the first seven characters go.
        text.clear();
        AppendLines(text, piece.size() > kScopeKeywordLength ? piece.substr(kScopeKeywordLength)
                                                             : std::u16string_view{});
        ++EntryCounter;
    }
}

void CatalogTables::Build() {
    LoadNames(ConstantTable, ConstantLetters, "CONSTANTS");
    LoadLineTexts(ConstantTable, "CONSTANTS");
    LoadNames(DeclarationTable, DeclarationLetters, "DECLARATIONS");
    LoadLineTexts(DeclarationTable, "DECLARATIONS");
    LoadNames(TypeTable, TypeLetters, "TYPES");
    LoadRecordTexts(TypeTable, "TYPES", 101);
    ResetBuildState();
    ReleaseWorkingValues();
}

void CatalogTables::SwitchDialect(std::int16_t dialect) {
    if (dialect == 0) {
        LoadLineTexts(DeclarationTable, "DECLARATIONS");
        LoadRecordTexts(TypeTable, "TYPES", 101);
    } else if (dialect == 1) {
        LoadCutTexts(DeclarationTable, "NET", 100);
        LoadRecordTexts(TypeTable, "NET", 101);
    } else if (dialect == 2) {
        LoadRecordTexts(DeclarationTable, "VBA", 100);
        LoadRecordTexts(TypeTable, "VBA", 101);
    } else if (dialect == static_cast<std::int16_t>(Dialect::VBNet64)) {
        // One declaration a line, no scope keyword to cut; a record's attribute line
        // and its Structure lines are joined by LF like any record's.
        LoadRecordTexts(DeclarationTable, "NET64", 100);
        LoadRecordTexts(TypeTable, "NET64", 101);
    }
    ResetBuildState();
    ReleaseWorkingValues();
}

} // namespace quorvel
