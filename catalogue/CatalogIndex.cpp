/*
 * Turns the stored texts into one binary index that says where each entry's piece lies in each
 * text. Build first collects the texts the source can give, then for each kind cuts its names and
 * other texts into pieces, groups the names by first character, and derives the exports of
 * declarations and the values of constants. All of this is held in vectors whose positions serve
 * as the text and table numbers in the output. Only then does it write: header and fixed records
 * first, as zeros where an offset is not yet known, then the variable lists, filling in each
 * offset as its list begins. The small functions before Build work on views and byte ranges, so
 * the texts are never changed.
 */
#include "catalogue/CatalogIndex.h"

#include "catalogue/DetailsFormat.h"

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace quorvel::catalog_index {

namespace {

struct TextName {
    std::string_view type;
    int id;
};

// Every text the index can name, in the order of the resource table.
constexpr std::array<TextName, 17> kTexts = {{{"CONSTANTS", 100},
                                              {"CONSTANTS", 101},
                                              {"DECLARATIONS", 100},
                                              {"DECLARATIONS", 101},
                                              {"DETAILS", 100},
                                              {"DETAILS", 101},
                                              {"DETAILS", 102},
                                              {"NEEDS", 100},
                                              {"NEEDS", 101},
                                              {"NET", 100},
                                              {"NET", 101},
                                              {"NET64", 100},
                                              {"NET64", 101},
                                              {"TYPES", 100},
                                              {"TYPES", 101},
                                              {"VBA", 100},
                                              {"VBA", 101}}};

// How a table's pieces are cut from their text's pieces.
enum class Cut { Trimmed, Untrimmed, LessScopeKeyword };

// Says how a table is made, and serves as the key under which Build finds a table it has already
// made. All four fields take part in the order, so two tables are shared only when text, form and
// cut agree. The four constant dialects have equal origins and so get one table number.
struct TableOrigin {
    TextName text;
    Form form;
    Cut cut;
    friend bool operator<(const TableOrigin& a, const TableOrigin& b) {
        return std::tie(a.text.type, a.text.id, a.form, a.cut) <
               std::tie(b.text.type, b.text.id, b.form, b.cut);
    }
};

// What Build reads for one kind. The order of `texts` is the order of the dialect slots in the
// kind's record, so the rows in Kinds() must keep it.
struct KindLayout {
    TextName names;
    std::array<TableOrigin, kDialects> texts; // VB 6, VB.NET, VBA 7, VB.NET x64
    std::optional<TableOrigin> needs;
    TableOrigin details;
};

// Which text each kind reads in each dialect. A VB.NET declaration line (a Declare and
// its overloads, joined by LF) loses its scope keyword; VBA 7 and VB.NET x64
// declarations may span lines, so they are records. Constants read the same text in every dialect.
const std::array<KindLayout, kKinds>& Kinds() {
    // A row's position is the kind's number in the index, and Build compares it with kDeclarations
    // and kConstants, so rows may not be reordered alone.
    static const std::array<KindLayout, kKinds> kinds = {{
        {{"DECLARATIONS", 100},
         {{{{"DECLARATIONS", 101}, kLine, Cut::Trimmed},
           {{"NET", 100}, kLine, Cut::LessScopeKeyword},
           {{"VBA", 100}, kRecord, Cut::Trimmed},
           {{"NET64", 100}, kRecord, Cut::Trimmed}}},
         TableOrigin{{"NEEDS", 100}, kPlain, Cut::Untrimmed},
         {{"DETAILS", 100}, kPlain, Cut::Untrimmed}},
        {{"CONSTANTS", 100},
         {{{{"CONSTANTS", 101}, kLine, Cut::Trimmed},
           {{"CONSTANTS", 101}, kLine, Cut::Trimmed},
           {{"CONSTANTS", 101}, kLine, Cut::Trimmed},
           {{"CONSTANTS", 101}, kLine, Cut::Trimmed}}},
         std::nullopt,
         {{"DETAILS", 102}, kPlain, Cut::Untrimmed}},
        {{"TYPES", 100},
         {{{{"TYPES", 101}, kRecord, Cut::Trimmed},
           {{"NET", 101}, kRecord, Cut::Trimmed},
           {{"VBA", 101}, kRecord, Cut::Trimmed},
           {{"NET64", 101}, kRecord, Cut::Trimmed}}},
         TableOrigin{{"NEEDS", 101}, kPlain, Cut::Untrimmed},
         {{"DETAILS", 101}, kPlain, Cut::Untrimmed}},
    }};
    return kinds;
}

// A half-open byte range [start, end) of a text; equal numbers mean an empty piece, which still
// holds its entry's place.
struct Piece {
    std::uint32_t start, end;
};

// The pieces of a text: cut at every CR LF; what follows the last CR LF is padding.
std::vector<Piece> Pieces(std::string_view bytes) {
    std::vector<Piece> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = bytes.find("\r\n", start);
        if (cut == std::string_view::npos)
            return pieces;
        // Two CR LF in a row give an empty piece, so later pieces keep their entry numbers. "A",
        // CR LF, CR LF, "B", CR LF gives [0,1), [3,3) and [5,6).
        pieces.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(cut)});
        start = cut + 2;
    }
}

// Without the blanks at either end; an all-blank piece keeps its start.
Piece Trimmed(std::string_view bytes, Piece p) {
    // In an all-blank piece this loop runs the start up to the end, leaving an empty range there,
    // and the second loop has nothing to do.
    while (p.start < p.end && bytes[p.start] == ' ')
        ++p.start;
    while (p.end > p.start && bytes[p.end - 1] == ' ')
        --p.end;
    return p;
}

// Narrows a raw piece in the way its table asks for. The result always lies inside the piece
// given, so pieces that were in order stay in order.
Piece CutPiece(std::string_view bytes, Piece p, Cut cut) {
    constexpr std::uint32_t kScopeKeywordLength = 7; // "Public "
    switch (cut) {
    case Cut::Trimmed:
        return Trimmed(bytes, p);
    case Cut::LessScopeKeyword:
        // Untrimmed on purpose: only the first seven characters go.
        return p.end - p.start > kScopeKeywordLength ? Piece{p.start + kScopeKeywordLength, p.end}
                                                     : Piece{p.start, p.start};
    case Cut::Untrimmed:
        break;
    }
    return p;
}

constexpr std::uint32_t kDeclarations = 0, kConstants = 1;

// Where a piece's bytes `part` lie within the text `bytes`.
Piece PieceOf(std::string_view bytes, std::string_view part) {
    // `part` must be a view into the same buffer as `bytes`, since the offset is the difference of
    // the two pointers.
    const auto start = static_cast<std::uint32_t>(part.data() - bytes.data());
    return {start, start + static_cast<std::uint32_t>(part.size())};
}

// The export a VB 6 declaration line calls: the text of its Alias. Empty (at
// the line's start) when it has none.
Piece AliasIn(std::string_view bytes, Piece line) {
    constexpr std::string_view kAlias = " Alias \"";
    const std::string_view text = bytes.substr(line.start, line.end - line.start);
    const std::size_t at = text.find(kAlias);
    // A missing Alias passes npos on to `end`, so the one test below covers both no Alias and no
    // closing quote.
    const std::size_t end = at == std::string_view::npos ? at : text.find('"', at + kAlias.size());
    // The empty range stays at the line's own start, so the numbers of the exports table still
    // never decrease.
    if (end == std::string_view::npos)
        return {line.start, line.start};
    // The marker is 8 characters long: found at 20 with the closing quote at 31, it gives the 3
    // characters from 28 to 31 of the line.
    return PieceOf(bytes, text.substr(at + kAlias.size(), end - at - kAlias.size()));
}

// `bits` means something only when the form is kInteger; the other forms leave it 0.
struct Value {
    std::uint32_t bits = 0;
    ValueForm form = kNoValue;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a constant's line "Const NAME [As Type] = literal": a decimal
// or an &H literal (with an optional type character) gives the 32 bits VB
// reads; a string or a floating-point literal gives only its form.
Value LiteralValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view literal = line.substr(equals + 1);
    while (!literal.empty() && literal.front() == ' ')
        literal.remove_prefix(1);
    if (literal.empty())
        return {};
    if (literal.front() == '"')
        return {0, kString};
    // The type character must go before the digits are read, as it would fail the digit test:
    // "&H10&" becomes "&H10" and gives 16.
    if (literal.back() == '&' || literal.back() == '%')
        literal.remove_suffix(1);
    std::uint64_t magnitude = 0;
    if (literal.size() > 2 && literal[0] == '&' && (literal[1] == 'H' || literal[1] == 'h')) {
        // Two characters of prefix and eight digits fill 32 bits exactly. The limit counts leading
        // zeros too, so nine digits give no value whatever they are.
        if (literal.size() > 10)
            return {};
        for (const char c : literal.substr(2)) {
            const int digit = IsDigit(c)               ? c - '0'
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                       : -1;
            if (digit < 0)
                return {};
            magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
        }
        return {static_cast<std::uint32_t>(magnitude), kInteger};
    }
    const bool negative = literal.front() == '-';
    const std::string_view digits = negative ? literal.substr(1) : literal;
    if (digits.empty())
        return {};
    for (const char c : digits) {
        // The first character that is no digit decides the result: the whole literal is searched
        // for a mark of a floating-point number, so "1.5" and "1E3" give kFloat, while "12x" gives
        // no value.
        if (!IsDigit(c))
            return digits.find_first_of(".!#@Ee") != std::string_view::npos ? Value{0, kFloat} : Value{};
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the magnitude below 2^32 before the next multiplication
        // by ten, so the 64-bit sum cannot overflow.
        if (magnitude > 0xFFFFFFFFull)
            return {};
    }
    // The lowest negative value is -2147483648, whose magnitude is 0x80000000; without a sign the
    // literal may go up to 4294967295.
    if (negative && magnitude > 0x80000000ull)
        return {};
    // Unsigned subtraction wraps, and its low 32 bits are the two's complement form: -1 gives
    // 0xFFFFFFFF.
    return {static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude), kInteger};
}

// Collects the output and writes numbers byte by byte, lowest byte first, so the result is the
// same on any machine.
class Writer {
  public:
    void U32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    // Overwrites four bytes that must have been written already; it neither grows the buffer nor
    // checks `at`.
    void Put(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::size_t Size() const { return bytes_.size(); }
    std::string Take() { return std::move(bytes_); }
    std::string& Bytes() { return bytes_; }

  private:
    std::string bytes_;
};

} // namespace

// The texts are held as views, so the bytes the source hands out must stay valid until Build
// returns. Only MissingCatalogText is caught; any other exception from the source ends the build.
std::string Build(const CatalogSource& texts) {
    // The texts there are, by their number in the index.
    std::vector<std::string_view> present;
    std::vector<TextName> names;
    std::map<std::pair<std::string_view, int>, std::uint32_t> numberOf;
    for (const TextName& t : kTexts) {
        // When the source throws, nothing has been added to `present`, so `present` and `names`
        // stay in step and one number serves for both.
        try {
            present.push_back(texts(t.type, t.id));
        } catch (const MissingCatalogText&) {
            continue;
        }
        numberOf[{t.type, t.id}] = static_cast<std::uint32_t>(names.size());
        names.push_back(t);
    }
    // Nothing means the text is missing; a text that is there but empty gives an empty view, and
    // so a table without pieces.
    const auto bytesOf = [&](TextName t) -> std::optional<std::string_view> {
        const auto found = numberOf.find({t.type, t.id});
        if (found == numberOf.end())
            return std::nullopt;
        return present[found->second];
    };

    struct Table {
        std::uint32_t text;
        Form form;
        std::vector<Piece> pieces;
    };
    // The defaults describe a kind without texts: no entries, every table absent. A kind with
    // fewer than two names counts as being in order.
    struct Kind {
        std::uint32_t count = 0, namesTable = kNoTable;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> marks;
        std::array<std::uint32_t, kDialects> texts{kNoTable, kNoTable, kNoTable, kNoTable};
        std::uint32_t needs = kNoTable, details = kNoTable, exports = kNoTable;
        bool inOrder = true;
        std::vector<std::uint32_t> exportOrder;
        std::vector<Value> values;
    };
    std::vector<Table> tables;
    std::map<TableOrigin, std::uint32_t> tableOf; // one table however many dialects read it
    std::vector<Kind> kinds(kKinds);

    // Gives the number of the table for an origin, making it on first use. `entries` is not part
    // of the key, which works because the layouts share a table only within one kind, where the
    // count is the same.
    const auto tableFor = [&](const TableOrigin& origin, std::uint32_t entries) -> std::uint32_t {
        const std::optional<std::string_view> bytes = bytesOf(origin.text);
        if (!bytes)
            return kNoTable;
        if (const auto found = tableOf.find(origin); found != tableOf.end())
            return found->second;
        Table table{numberOf[{origin.text.type, origin.text.id}], origin.form, Pieces(*bytes)};
        // Only shrinks: a text with fewer pieces than names stays short, and the entries past its
        // end have no piece.
        if (table.pieces.size() > entries)
            table.pieces.resize(entries); // pieces beyond the names belong to no entry
        for (Piece& p : table.pieces)
            p = CutPiece(*bytes, p, origin.cut);
        tables.push_back(std::move(table));
        return tableOf[origin] = static_cast<std::uint32_t>(tables.size() - 1);
    };

    for (std::uint32_t k = 0; k < kKinds; ++k) {
        const KindLayout& layout = Kinds()[k];
        Kind& kind = kinds[k];
        const std::optional<std::string_view> nameBytes = bytesOf(layout.names);
        if (!nameBytes)
            continue; // no names: no entries, and so no texts
        const TableOrigin namesOrigin{layout.names, kPlain, Cut::Trimmed};
        // The count comes from the names text itself, so the names table has exactly this many
        // pieces and the loop below can index it without a test.
        kind.count = static_cast<std::uint32_t>(Pieces(*nameBytes).size());
        kind.namesTable = tableFor(namesOrigin, kind.count);
        // Runs are cut by an exact comparison of first bytes, so a capital and
        // its lower case alternating give several marks. An empty name after a
        // run starts a run of its own, marked with a blank.
        char previous = 0;
        bool previousEmpty = true; // before the first name: an empty first name starts no run
        for (std::uint32_t i = 0; i < kind.count; ++i) {
            const Piece p = tables[kind.namesTable].pieces[i];
            const bool empty = p.start == p.end;
            const char first = empty ? ' ' : (*nameBytes)[p.start];
            // The names "Ab", "Ac", "", "bX", "BX" give the marks (A,0), (blank,2), (b,3) and
            // (B,4).
            if (empty ? !previousEmpty : (previousEmpty || first != previous))
                kind.marks.emplace_back(static_cast<unsigned char>(first), i);
            previous = first;
            previousEmpty = empty;
            if (i > 0 && kind.inOrder) {
                // In order when no name comes before the one above it.
                const Piece above = tables[kind.namesTable].pieces[i - 1];
                // Equal names, or names that differ only in case, count as in order. "A_B" before
                // "A1" is in order, as the underscore ranks 1 and the digit 3. One failure settles
                // the flag for the whole kind.
                kind.inOrder =
                    !NameBefore(nameBytes->substr(p.start, p.end - p.start),
                                WidenCatalogBytes(nameBytes->substr(above.start, above.end - above.start)));
            }
        }
        for (std::uint32_t d = 0; d < kDialects; ++d)
            kind.texts[d] = tableFor(layout.texts[d], kind.count);
        if (layout.needs)
            kind.needs = tableFor(*layout.needs, kind.count);
        kind.details = tableFor(layout.details, kind.count);
        const auto piecesOf = [&](std::uint32_t table) -> const std::vector<Piece>& {
            // Static, so that the reference returned for an absent table outlives the call.
            static const std::vector<Piece> none;
            return table == kNoTable ? none : tables[table].pieces;
        };
        const auto textOf = [&](std::uint32_t table) {
            return table == kNoTable ? std::string_view{} : present[tables[table].text];
        };
        if (k == kDeclarations && (kind.details != kNoTable || kind.texts[0] != kNoTable)) {
            // Each entry's export, where its details name one, else its VB 6 line's Alias.
            const bool fromDetails = kind.details != kNoTable;
            const std::uint32_t source = fromDetails ? kind.details : kind.texts[0];
            const std::string_view bytes = textOf(source);
            // The exports table keeps its source's text number, as its offsets count from the
            // start of that text.
            Table exports{tables[source].text, kPlain, {}};
            for (const Piece& p : piecesOf(source))
                exports.pieces.push_back(
                    fromDetails ? PieceOf(bytes, DetailsField(bytes.substr(p.start, p.end - p.start), 1))
                                : AliasIn(bytes, p));
            for (std::uint32_t i = 0; i < exports.pieces.size(); ++i)
                if (exports.pieces[i].end > exports.pieces[i].start)
                    kind.exportOrder.push_back(i);
            const auto exportOf = [&](std::uint32_t i) {
                return bytes.substr(exports.pieces[i].start, exports.pieces[i].end - exports.pieces[i].start);
            };
            // The sort is stable, so entries whose exports rank alike keep their entry order and
            // the same texts give the same index.
            std::stable_sort(
                kind.exportOrder.begin(), kind.exportOrder.end(),
                [&](std::uint32_t a, std::uint32_t b) { return NameLess(exportOf(a), exportOf(b)); });
            // Added only after the loop over the source's pieces and the sort: growing `tables`
            // may move its elements, and the move empties `exports`, which the comparison reads.
            tables.push_back(std::move(exports));
            kind.exports = static_cast<std::uint32_t>(tables.size() - 1);
        }
        if (k == kConstants) {
            // Each constant's value, from its details where there are some, else from its line.
            const std::vector<Piece>& details = piecesOf(kind.details);
            // Both references point into `tables`, so no table may be added while this loop runs.
            const std::vector<Piece>& lines = piecesOf(kind.texts[0]);
            kind.values.resize(kind.count);
            for (std::uint32_t i = 0; i < kind.count; ++i) {
                const Value literal =
                    i < lines.size()
                        ? LiteralValue(
                              textOf(kind.texts[0]).substr(lines[i].start, lines[i].end - lines[i].start))
                        : Value{};
                if (kind.details == kNoTable) {
                    kind.values[i] = literal;
                    continue;
                }
                const std::string_view field =
                    i < details.size()
                        ? DetailsField(textOf(kind.details)
                                           .substr(details[i].start, details[i].end - details[i].start),
                                       0)
                        : std::string_view{};
                // A number in the details wins over the literal, and -1 is stored as 0xFFFFFFFF.
                // If the field gives no number, only a string or floating-point form is taken from
                // the line; an integer literal there is ignored and the entry keeps kNoValue.
                if (const std::optional<std::int32_t> value = ReadSignedDecimal(field))
                    kind.values[i] = {static_cast<std::uint32_t>(*value), kInteger};
                else if (literal.form == kString || literal.form == kFloat)
                    kind.values[i] = {0, literal.form};
            }
        }
    }

    // The header and the fixed-size records, then the tables' records and the marks.
    Writer out;
    for (char c : kMagic)
        out.Bytes().push_back(c);
    out.U32(kVersion);
    const std::size_t sizeAt = out.Size();
    out.U32(0); // the size, once known
    out.U32(static_cast<std::uint32_t>(names.size()));
    out.U32(static_cast<std::uint32_t>(tables.size()));
    out.U32(kKinds);
    out.U32(0);
    out.U32(0);
    for (std::size_t t = 0; t < names.size(); ++t) {
        std::string type(names[t].type);
        // Pads the type with NULs to its fixed 16 bytes; a longer type would be cut, but the
        // longest in kTexts has 12.
        type.resize(kTypeLength, '\0');
        out.Bytes() += type;
        out.U32(static_cast<std::uint32_t>(names[t].id));
        out.U32(static_cast<std::uint32_t>(present[t].size()));
    }
    // Room for the kinds' and tables' records is set aside here because their offsets are known
    // only once the lists are written. With all 17 texts the kinds start at 32 + 17 × 24 = 440 and
    // the tables at 440 + 3 × 64 = 632.
    const std::size_t kindsAt = out.Size();
    for (std::uint32_t k = 0; k < kKinds; ++k)
        for (std::uint32_t field = 0; field < kKindSize / 4; ++field)
            out.U32(0);
    const std::size_t tablesAt = out.Size();
    for (std::size_t t = 0; t < tables.size(); ++t)
        for (std::uint32_t field = 0; field < kTableSize / 4; ++field)
            out.U32(0);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::size_t at = tablesAt + t * kTableSize;
        out.Put(at, tables[t].text);
        out.Put(at + 4, tables[t].form);
        out.Put(at + 8, static_cast<std::uint32_t>(tables[t].pieces.size()));
        // The size so far is where this table's pairs will begin, so it must be read before they
        // are appended. With 18 tables the first one's records start at 632 + 18 × 16 = 920.
        out.Put(at + 12, static_cast<std::uint32_t>(out.Size()));
        for (const Piece& p : tables[t].pieces) {
            out.U32(p.start);
            out.U32(p.end);
        }
    }
    for (std::uint32_t k = 0; k < kKinds; ++k) {
        const Kind& kind = kinds[k];
        const std::size_t at = kindsAt + k * kKindSize;
        out.Put(at, kind.count);
        out.Put(at + 4, kind.namesTable);
        // Each list of a kind follows the same order: store the current size as its offset, store
        // its count, then append it. Appending anything between the offset and the list would make
        // the offset wrong.
        out.Put(at + 8, static_cast<std::uint32_t>(out.Size()));
        out.Put(at + 12, static_cast<std::uint32_t>(kind.marks.size()));
        for (std::uint32_t d = 0; d < kDialects; ++d)
            out.Put(at + 16 + 4 * d, kind.texts[d]);
        out.Put(at + 32, kind.needs);
        out.Put(at + 36, kind.inOrder ? 1 : 0);
        out.Put(at + 40, kind.details);
        out.Put(at + 44, kind.exports);
        for (const auto& [letter, first] : kind.marks) {
            out.U32(letter);
            out.U32(first);
        }
        // Read again after the marks have been appended, since the export order starts where they
        // end.
        out.Put(at + 48, static_cast<std::uint32_t>(out.Size()));
        out.Put(at + 52, static_cast<std::uint32_t>(kind.exportOrder.size()));
        for (const std::uint32_t entry : kind.exportOrder)
            out.U32(entry);
        out.Put(at + 56, static_cast<std::uint32_t>(out.Size()));
        out.Put(at + 60, static_cast<std::uint32_t>(kind.values.size()));
        for (const Value& v : kind.values) {
            out.U32(v.bits);
            out.U32(v.form);
        }
    }
    // Must come last, as the header holds the size of the complete index.
    out.Put(sizeAt, static_cast<std::uint32_t>(out.Size()));
    return out.Take();
}

std::optional<std::int32_t> IntegerOfConstantLine(std::string_view line) {
    const Value value = LiteralValue(line);
    if (value.form != kInteger)
        return std::nullopt;
    // Values above 0x7FFFFFFF turn negative: "Const A = 4294967295" gives -1, the same 32 bits
    // that the index stores.
    return static_cast<std::int32_t>(value.bits);
}

} // namespace quorvel::catalog_index
