/*
 * Reads a catalogue of names, texts and values straight out of the bytes its source hands over,
 * using a binary index to find each piece. Open must succeed first: it fetches the index, and
 * Check proves the layout once, so that later lookups need little more than a range test. The
 * lookups go through KindOf, which gives null until then, and so they answer with an empty result,
 * zero, -1 or null instead of failing. Views and pointers handed out point into the source's
 * bytes, which must stay in place while the catalogue or its results are in use.
 */
#include "catalogue/Catalog.h"

#include "catalogue/CatalogIndex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

using namespace catalog_index;

constexpr std::u16string_view kLineBreak = u"\r\n";
// Positions and counts are handed out as signed 32-bit numbers, so nothing larger is accepted from
// the index. NonDecreasingWithin also relies on this bound for its signed comparisons.
constexpr std::uint32_t kMaxPosition = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

// Copied with memcpy because a number in the index need not be aligned for a direct load. On other
// byte orders ReadU32 does the conversion.
std::int32_t I32(const char* at) {
    if constexpr (std::endian::native == std::endian::little) {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    } else {
        return static_cast<std::int32_t>(ReadU32(at));
    }
}

// True when the `count` numbers at `at` never decrease and all lie within
// [0, limit]. One pass of neighbour comparisons, which compilers vectorise:
// compared as signed numbers, a first one no larger than limit (itself below
// 2^31) is not negative, so none after it is either.
bool NonDecreasingWithin(const char* at, std::uint64_t count, std::uint32_t limit) {
    if (count == 0)
        return true;
    // Testing the two ends is enough: once the sequence is known never to fall, everything between
    // lies between them.
    if (limit > kMaxPosition || ReadU32(at) > limit || ReadU32(at + 4 * (count - 1)) > limit)
        return false;
    // The results are gathered without an early exit, which keeps the loop free of branches.
    int descending = 0;
    for (std::uint64_t k = 0; k + 1 < count; ++k)
        descending |= I32(at + 4 * k) > I32(at + 4 * k + 4);
    return descending == 0;
}

// An index that does not hold together.
[[noreturn]] void Damaged(std::string_view problem) {
    throw DamagedCatalogText(kIndexType, kIndexId, problem);
}

// The bytes [offset, offset + size) of the index, or damage.
const char* Within(std::string_view index, std::uint64_t offset, std::uint64_t size, std::string_view what) {
    // The order of the two tests matters: the first keeps the subtraction from wrapping, and
    // subtracting avoids an overflow in offset + size. With an index of 100 bytes, offset 96 and
    // size 8 fail because 8 > 4, while offset 100 and size 0 pass.
    if (offset > index.size() || size > index.size() - offset)
        Damaged(std::string(what) + " lie outside the index");
    return index.data() + offset;
}

// Appends text, widened, with every line of a record on a line of its own.
void AppendRecord(std::u16string& out, std::string_view record) {
    // The record's lines are joined by LF; each line gets CR LF. An empty
    // record gives no lines and so an empty text.
    std::size_t start = 0;
    // "a\nb" becomes "a", CR LF, "b", CR LF. Without a final LF, end is the record's size and
    // start moves one past it, which ends the loop.
    while (start < record.size()) {
        std::size_t end = record.find('\n', start);
        if (end == std::string_view::npos)
            end = record.size();
        out.append(WidenCatalogBytes(record.substr(start, end - start)));
        out.append(kLineBreak);
        start = end + 1;
        // For "a\n" the LF is at 1 and the size is 2, so a second CR LF follows; the loop would
        // otherwise stop without giving the empty last line.
        if (end + 1 == record.size())
            out.append(kLineBreak); // a record ending in LF ends in an empty line
    }
}

} // namespace

Catalog::Catalog(CatalogSource source) : source_(std::move(source)) {}

// Leaves piece untouched when it returns false, so callers start with an empty view. The result
// also tells an entry that is missing from one whose piece is empty, which EntryText depends on.
bool Catalog::Table::Piece(std::int32_t position, std::string_view& piece) const {
    if (position < 0 || position >= pieces)
        return false;
    // A record is two 32-bit offsets, start and end: position 3 has its start at byte 24 and its
    // end at byte 28.
    const char* record = records + 8 * static_cast<std::size_t>(position);
    const std::uint32_t start = ReadU32(record), end = ReadU32(record + 4);
    piece = text.substr(start, end - start); // checked when the catalogue opened
    return true;
}

// Can be called again. The old state is dropped first, so if the source or Check throws, the
// catalogue stays closed and the lookups find nothing. Views taken earlier are not tracked.
void Catalog::Open() {
    open_ = false;
    kinds_ = {};
    Check(source_(kIndexType, kIndexId));
    open_ = true;
}

// Throws at the first thing that does not fit. The order is fixed by what each step needs: header,
// then texts, then the tables that refer to texts by number, then the kinds that refer to tables
// by number.
void Catalog::Check(std::string_view index) {
    if (index.size() < kHeaderSize)
        Damaged("it is shorter than its header");
    if (std::memcmp(index.data(), kMagic, sizeof kMagic) != 0)
        Damaged("it does not begin as an index does");
    if (ReadU32(index.data() + 4) != kVersion)
        Damaged("it is of another version");
    if (ReadU32(index.data() + 8) != index.size())
        Damaged("its size is not the one it records");
    const std::uint32_t textCount = ReadU32(index.data() + 12), tableCount = ReadU32(index.data() + 16);
    if (ReadU32(index.data() + 20) != kKinds)
        Damaged("it holds another number of kinds");
    // The three sections follow the header without gaps: texts, kinds, tables. Counts are widened
    // to 64 bits before multiplying, so a huge count cannot wrap round to a small size and pass.
    const char* textRecords = Within(index, kHeaderSize, std::uint64_t{textCount} * kTextSize, "its texts");
    const char* kindRecords =
        Within(index, kHeaderSize + std::uint64_t{textCount} * kTextSize, kKinds * kKindSize, "its kinds");
    const char* tableRecords =
        Within(index, kHeaderSize + std::uint64_t{textCount} * kTextSize + kKinds * kKindSize,
               std::uint64_t{tableCount} * kTableSize, "its tables");

    // Every text it names, in place, of the size it was indexed at.
    std::vector<std::string_view> texts;
    for (std::uint32_t t = 0; t < textCount; ++t) {
        const char* at = textRecords + std::size_t{t} * kTextSize;
        const std::string_view field(at, kTypeLength);
        const std::string_view type = field.substr(0, field.find('\0'));
        // The type is padded with NULs. If none is found, the whole field is taken and its length
        // equals kTypeLength, so a name without a terminator is refused too.
        if (type.empty() || type.size() == kTypeLength)
            Damaged("a text's type is not a name");
        for (const char c : type)
            if (c < '!' || c > '~')
                Damaged("a text's type is not a name");
        const std::uint32_t id = ReadU32(at + kTypeLength);
        if (id > 0xFFFF)
            Damaged("a text's id is not a resource id");
        const std::string_view bytes = source_(type, static_cast<int>(id));
        // Offsets in the tables only make sense for the text they were made from. The error names
        // this text rather than the index.
        if (bytes.size() != ReadU32(at + kTypeLength + 4))
            throw DamagedCatalogText(type, static_cast<int>(id),
                                     "its size differs from the one it was indexed at");
        // Kept in index order, because tables refer to a text by its number.
        texts.push_back(bytes);
    }

    // Every table inside the index, its pieces in order inside its text.
    std::vector<Table> tables;
    for (std::uint32_t t = 0; t < tableCount; ++t) {
        const char* at = tableRecords + std::size_t{t} * kTableSize;
        Table table;
        const std::uint32_t text = ReadU32(at), pieces = ReadU32(at + 8);
        table.form = ReadU32(at + 4);
        if (text >= textCount || table.form > kRecord || pieces > kMaxPosition)
            Damaged("a table names no text or no form");
        table.text = texts[text];
        table.pieces = static_cast<std::int32_t>(pieces);
        table.records = Within(index, ReadU32(at + 12), std::uint64_t{pieces} * 8, "a table's pieces");
        // Starts and ends are checked as one sequence of twice as many numbers. Pieces [0,5) and
        // [5,9) give 0 5 5 9, which shows at once that no piece ends before it starts, that none
        // overlap and, for a text of 9 bytes, that the last one fits.
        if (!NonDecreasingWithin(
                table.records, std::uint64_t{pieces} * 2,
                static_cast<std::uint32_t>(std::min<std::size_t>(table.text.size(), 0xFFFFFFFFu))))
            Damaged("a table's pieces lie outside their text or out of order");
        tables.push_back(table);
    }

    // Filled locally and stored only at the end, so a damaged index never leaves kinds half read.
    std::array<Kind, 3> kinds{};
    for (std::uint32_t k = 0; k < kKinds; ++k) {
        const char* at = kindRecords + std::size_t{k} * kKindSize;
        Kind& kind = kinds[k];
        const std::uint32_t count = ReadU32(at);
        if (count > kMaxPosition)
            Damaged("a kind holds too many names");
        kind.count = static_cast<std::int32_t>(count);
        // A table of this kind: at most one piece an entry; the names, one each.
        const auto tableOf = [&](std::uint32_t number, bool names) {
            // Only a kind with no entries may lack a names table; the other tables are optional.
            if (number == kNoTable && (!names || count == 0))
                return Table{};
            // The number is tested first, since it is used as a subscript right after. A table
            // other than the names may hold fewer pieces than the kind has entries; the entries
            // past its end then have no piece.
            if (number >= tableCount || tables[number].pieces > kind.count ||
                (names && (tables[number].pieces != kind.count || tables[number].form != kPlain)))
                Damaged("a kind's table does not fit its names");
            return tables[number];
        };
        kind.names = tableOf(ReadU32(at + 4), true);
        for (std::uint32_t d = 0; d < kDialects; ++d)
            kind.texts[d] = tableOf(ReadU32(at + 16 + 4 * d), false);
        kind.needs = tableOf(ReadU32(at + 32), false);
        kind.details = tableOf(ReadU32(at + 40), false);
        kind.exports = tableOf(ReadU32(at + 44), false);
        const std::uint32_t exportCount = ReadU32(at + 52), valueCount = ReadU32(at + 60);
        if (exportCount > count || (valueCount != 0 && valueCount != count))
            Damaged("a kind's exports or values do not fit its names");
        kind.exportCount = static_cast<std::int32_t>(exportCount);
        kind.exportOrder =
            Within(index, ReadU32(at + 48), std::uint64_t{exportCount} * 4, "a kind's exports");
        const char* values =
            Within(index, ReadU32(at + 56), std::uint64_t{valueCount} * 8, "a kind's values");
        // Null records that the kind has no values; ConstantValue and ValueRecords pass that on.
        kind.values = valueCount != 0 ? values : nullptr;
        if (ReadU32(at + 36) > 1)
            Damaged("a kind's name order is neither yes nor no");
        kind.inOrder = ReadU32(at + 36) == 1;
        const std::uint32_t markCount = ReadU32(at + 12);
        if (markCount > count)
            Damaged("a kind has more marks than names");
        kind.markCount = static_cast<std::int32_t>(markCount);
        kind.marks = Within(index, ReadU32(at + 8), std::uint64_t{markCount} * 8, "a kind's marks");
        std::uint64_t next = 0; // marks start runs in order, each after the last
        for (std::uint32_t m = 0; m < markCount; ++m) {
            // Positions must rise strictly: after marks at 0 and 40, next is 41, so another at 40
            // is refused.
            const std::uint32_t letter = ReadU32(kind.marks + 8 * m), first = ReadU32(kind.marks + 8 * m + 4);
            if (letter > 0xFF || first < next || first >= count)
                Damaged("a kind's marks are out of order");
            next = std::uint64_t{first} + 1;
        }
    }
    kinds_ = kinds;
}

// The range test guards the subscript, since an enum can hold a number outside its named values.
// The pointer leads into kinds_, which the next Open overwrites.
const Catalog::Kind* Catalog::KindOf(Category kind) const {
    const auto k = static_cast<std::int32_t>(kind);
    return open_ && IsCategory(k) ? &kinds_[static_cast<std::size_t>(k)] : nullptr;
}

std::int32_t Catalog::Count(Category kind) const {
    const Kind* k = KindOf(kind);
    return k ? k->count : 0;
}

std::string_view Catalog::Name(Category kind, std::int32_t position) const {
    std::string_view name;
    const Kind* k = KindOf(kind);
    if (k)
        k->names.Piece(position, name);
    return name;
}

std::int32_t Catalog::MarkCount(Category kind) const {
    const Kind* k = KindOf(kind);
    return k ? k->markCount : 0;
}

LetterMark Catalog::Mark(Category kind, std::int32_t mark) const {
    const Kind* k = KindOf(kind);
    if (!k || mark < 0 || mark >= k->markCount)
        return {};
    const char* at = k->marks + 8 * static_cast<std::size_t>(mark);
    return {static_cast<char16_t>(ReadU32(at)), static_cast<std::int32_t>(ReadU32(at + 4))};
}

// Repeats what the index states; Check tests that the flag is 0 or 1 and does not compare the
// names.
bool Catalog::NamesInOrder(Category kind) const {
    const Kind* k = KindOf(kind);
    return k && k->inOrder;
}

std::string_view Catalog::TextPiece(Category kind, std::int32_t position, Dialect dialect) const {
    std::string_view piece;
    const Kind* k = KindOf(kind);
    const auto d = static_cast<std::int32_t>(dialect);
    if (k && IsDialect(d))
        k->texts[static_cast<std::size_t>(d)].Piece(position, piece);
    return piece;
}

// Unlike TextPiece, this widens the piece and ends its lines according to the table's form. An
// empty piece gives one CR LF as a line but nothing as a record, and a missing piece gives nothing
// in either form.
std::u16string Catalog::EntryText(Category kind, std::int32_t position, Dialect dialect) const {
    const Kind* k = KindOf(kind);
    const auto d = static_cast<std::int32_t>(dialect);
    std::string_view piece;
    if (!k || !IsDialect(d))
        return {};
    const Table& table = k->texts[static_cast<std::size_t>(d)];
    if (!table.Piece(position, piece))
        return {};
    std::u16string text;
    switch (table.form) {
    case kLine:
        // A statement too long for one VB line continues on lines joined by LF.
        if (piece.find('\n') != std::string_view::npos) {
            // AppendRecord already ends each line, so the CR LF below must be skipped.
            AppendRecord(text, piece);
            break;
        }
        text = WidenCatalogBytes(piece);
        text.append(kLineBreak);
        break;
    case kRecord:
        AppendRecord(text, piece);
        break;
    default:
        text = WidenCatalogBytes(piece);
        break;
    }
    return text;
}

std::string_view Catalog::Needs(Category kind, std::int32_t position) const {
    std::string_view piece;
    const Kind* k = KindOf(kind);
    if (k)
        k->needs.Piece(position, piece);
    return piece;
}

// True when the kind's table holds at least one piece; a given entry may still have none.
bool Catalog::HasDetails(Category kind) const {
    const Kind* k = KindOf(kind);
    return k && k->details.pieces > 0;
}

std::string_view Catalog::Details(Category kind, std::int32_t position) const {
    std::string_view piece;
    if (const Kind* k = KindOf(kind))
        k->details.Piece(position, piece);
    return piece;
}

std::string_view Catalog::Export(Category kind, std::int32_t position) const {
    std::string_view piece;
    if (const Kind* k = KindOf(kind))
        k->exports.Piece(position, piece);
    return piece;
}

std::int32_t Catalog::ExportCount(Category kind) const {
    const Kind* k = KindOf(kind);
    return k ? k->exportCount : 0;
}

std::int32_t Catalog::ExportOrder(Category kind, std::int32_t i) const {
    const Kind* k = KindOf(kind);
    if (!k || i < 0 || i >= k->exportCount)
        return -1;
    // Opening checks only that this list lies inside the index, not its entries, so each is tested
    // here. With 10 names, an entry of 10 gives -1.
    const std::uint32_t entry = ReadU32(k->exportOrder + 4 * static_cast<std::size_t>(i));
    return entry < static_cast<std::uint32_t>(k->count) ? static_cast<std::int32_t>(entry) : -1;
}

Catalog::Value Catalog::ConstantValue(std::int32_t position) const {
    const Kind* k = KindOf(Category::Constants);
    if (!k || !k->values || position < 0 || position >= k->count)
        return {};
    const char* record = k->values + 8 * static_cast<std::size_t>(position);
    // Each record holds the value's 32 bits, then its form. The form is checked on each read
    // rather than at opening. The bits are returned as a signed number, so 0xFFFFFFFF comes back
    // as -1.
    const std::uint32_t form = ReadU32(record + 4);
    if (form > kFloat)
        return {};
    return {static_cast<Value::Form>(form), static_cast<std::int32_t>(ReadU32(record))};
}

// Gives direct access for reading many values in a row: when not null, there are
// Count(Category::Constants) records of 8 bytes, in position order. The forms in them are
// unchecked, so a reader must handle unknown ones as ConstantValue does.
const char* Catalog::ValueRecords() const {
    const Kind* k = KindOf(Category::Constants);
    return k ? k->values : nullptr;
}

} // namespace quorvel
