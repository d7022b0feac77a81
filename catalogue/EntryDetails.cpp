/*
 * Turns a catalogue entry's DETAILS piece, together with its text in the chosen dialect, into a
 * one-line description and a documentation address. The piece is cut into fields that are views
 * into the catalogue's own bytes, so nothing is copied until words are built from them. For a
 * declaration, the DLL and export come first from the Declare lines of the dialect's text, and the
 * piece only fills in when that text has none. Both the description and the address use the same
 * scan of Declare lines, so they agree on the export. An address is built from header and name
 * only when both hold plain characters; otherwise it becomes a search for the entry's name.
 */
#include "catalogue/EntryDetails.h"

#include "catalogue/CatalogText.h"
#include "catalogue/NameSearch.h"

#include <algorithm>
#include <cstdio>

namespace quorvel {

namespace {

constexpr std::string_view kPages = "https://learn.microsoft.com/windows/win32/api/";
// SearchFor appends the escaped name directly, so this must end where the search term begins.
constexpr std::string_view kSearch = "https://learn.microsoft.com/search/?terms=";

std::u16string Wide(std::string_view text) {
    return WidenCatalogBytes(text);
}

std::u16string Decimal(std::int64_t value) {
    return Wide(std::to_string(value));
}

char Lower(char c) {
    return static_cast<char>(FoldAsciiCase(static_cast<unsigned char>(c)));
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// A letter, digit or underscore; with `marks`, also a dot or a hyphen. What an
// address may hold as it stands.
bool IsPlain(char c, bool marks) {
    const char l = Lower(c);
    return (l >= 'a' && l <= 'z') || (c >= '0' && c <= '9') || c == '_' || (marks && (c == '.' || c == '-'));
}

// Empty text counts as not plain, so an unknown header or a missing enumeration fails the same
// test as one with odd characters, and callers need no separate check.
bool AllPlain(std::string_view text, bool marks) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (!IsPlain(c, marks))
            return false;
    return true;
}

// A header as the documentation names its folders: letters, digits and a few
// marks, nothing that would change the address's meaning.
bool IsHeaderName(std::string_view header) {
    return AllPlain(header, true);
}

bool IsIdentifier(std::string_view name) {
    return AllPlain(name, false);
}

// Plain characters, dots and hyphens stay, and any other byte becomes a percent sign and two hex
// digits, so a space turns into %20.
std::string SearchFor(std::string_view name) {
    std::string address(kSearch);
    for (const char c : name) {
        if (IsPlain(c, true)) {
            address.push_back(c);
        } else {
            // Room for the percent sign, two hex digits and the closing NUL. The byte goes through
            // unsigned char first: a negative char would widen to eight hex digits, and the cut to
            // this size would keep the wrong ones.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            address.append(escaped);
        }
    }
    return address;
}

// The header appears twice, as folder and inside the page name, and everything but the prefix is
// lowered: winuser, nf and SendMessageA give winuser/nf-winuser-sendmessagea. Callers check header
// and name first, since nothing is escaped here.
std::string Page(std::string_view header, std::string_view prefix, std::string_view name) {
    const std::string h = LowerCase(header);
    return std::string(kPages) + h + "/" + std::string(prefix) + "-" + h + "-" + LowerCase(name);
}

// The size stays text throughout, so the singular is chosen by comparing with "1", not by a
// number.
std::u16string Bytes(std::string_view size) {
    return Wide(size) + (size == "1" ? u" byte" : u" bytes");
}

// ", declared in winuser.h", or nothing.
std::u16string DeclaredIn(std::string_view header) {
    return IsHeaderName(header) ? u", declared in " + Wide(header) + u".h" : u"";
}

constexpr std::u16string_view kF1 = u"  |  F1: its documentation";

// The exports as the details line names them: "export SendMessageW", or in
// VBA 7 "export GetWindowLongA in 32-bit Office, GetWindowLongPtrA in 64-bit
// Office".
std::u16string ExportsInWords(const std::vector<ShownExport>& exports) {
    using Office = ShownExport::Office;
    const ShownExport* in32 = nullptr;
    const ShownExport* in64 = nullptr;
    for (const ShownExport& e : exports) {
        // An export that stands outside the Win64 branches goes into the 32-bit slot too, so a
        // filled in32 alone does not mean 32-bit only; the office field decides that below. The
        // first export of each slot wins.
        const ShownExport*& slot = e.office == Office::Only64 ? in64 : in32;
        if (!slot)
            slot = &e;
    }
    // Both names are spelled out only when they differ. A block whose two branches call the same
    // export reads like a plain declaration.
    if (in32 && in64 && in32->exportName != in64->exportName)
        return u"export " + Wide(in32->exportName) + u" in 32-bit Office, " + Wide(in64->exportName) +
               u" in 64-bit Office";
    // Needs at least one export, or both pointers would be null here; DeclarationLine calls this
    // only with a list that is not empty.
    const ShownExport& one = in32 ? *in32 : *in64;
    std::u16string words = u"export " + Wide(one.exportName);
    // The "only" wording applies when a single slot was filled. With both filled, the export
    // exists in either Office and needs no limit.
    if (!(in32 && in64) && one.office == Office::Only64)
        words += u", in 64-bit Office only";
    else if (!(in32 && in64) && one.office == Office::Only32)
        words += u", in 32-bit Office only";
    return words;
}

// With a DLL of user32, an export SendMessageA, platform windows5.0 and header winuser, the line
// begins "user32.dll, export SendMessageA, Windows 2000 and later, declared in winuser.h".
std::u16string DeclarationLine(std::string_view piece, const std::vector<ShownExport>& exports) {
    const DeclarationDetails d = ReadDeclarationDetails(piece);
    if (d.dll.empty() && d.exportName.empty())
        return {};
    // The DLL and the export must come from the same place, so once the text shows an export the
    // piece's DLL is not used, even if the Declare line gave none.
    const std::string_view dll = exports.empty() ? d.dll : std::string_view(exports.front().dll);
    std::u16string line = Wide(dll);
    // A name that already has a dot keeps its own extension: "user32" gains ".dll", while
    // "winspool.drv" stays as it is.
    if (!dll.empty() && dll.find('.') == std::string_view::npos)
        line += u".dll";
    if (!exports.empty())
        line += (line.empty() ? u"" : u", ") + ExportsInWords(exports);
    else if (!d.exportName.empty())
        line += (line.empty() ? u"export " : u", export ") + Wide(d.exportName);
    if (!d.platform.empty())
        line += u", " + WindowsNamed(d.platform) + u" and later";
    return line + DeclaredIn(d.header) + std::u16string(kF1);
}

std::u16string SizeLine(std::string_view piece, Dialect dialect) {
    const TypeDetails d = ReadTypeDetails(piece);
    // Answered before the sizes are looked at, because a callback type has none and would
    // otherwise be reported as a comment or as unknown.
    if (d.callback)
        return (dialect == Dialect::VBNet || dialect == Dialect::VBNet64
                    ? std::u16string(u"A callback type: a delegate, passed with AddressOf")
                    : std::u16string(u"A callback type: the procedure to write, passed with AddressOf")) +
               DeclaredIn(d.header) + std::u16string(kF1);
    // A row the generator did not lay out itself (a hand-written overlay row) has no
    // header and no sizes: the catalogue knows nothing to say of it, and it is no comment.
    const auto unknown = [](std::string_view size) { return size == "-" || size.empty(); };
    // All three conditions must hold. A row with a header but only "-" sizes still gets a line,
    // which says that it is a comment in this dialect.
    if (d.header.empty() && d.nameSpace.empty() && std::all_of(d.sizes.begin(), d.sizes.end(), unknown))
        return {};
    // The index follows the order of TypeDetails::sizes, so the cases below must change together
    // with that array and with the field order in the piece.
    const auto size = [&](std::size_t i) {
        return unknown(d.sizes[i]) ? std::u16string(u"none (a comment)")
                                                       : Bytes(d.sizes[i]);
    };
    std::u16string line;
    switch (dialect) {
    case Dialect::VB6:
        line = u"Size in VB 6: " + size(0);
        break;
    case Dialect::VBNet:
        line = u"Size in VB.NET (32-bit): " + size(1);
        break;
    case Dialect::VBA7:
        line = u"Size in VBA 7: " + size(2) + u" in 32-bit Office, " + size(3) + u" in 64-bit Office";
        break;
    case Dialect::VBNet64:
        line = u"Size in VB.NET x64: " + size(4);
        break;
    }
    return line + DeclaredIn(d.header) + std::u16string(kF1);
}

// The value comes from the index and the enumeration and header from the piece, so a catalogue
// without constant details still yields the value, then without the F1 hint.
std::u16string ConstantLine(const Catalog& catalog, std::int32_t position) {
    const Catalog::Value value = catalog.ConstantValue(position);
    std::u16string line;
    switch (value.form) {
    case Catalog::Value::Form::Integer:
        line = u"Value " + ValueInWords(value.bits);
        break;
    case Catalog::Value::Form::String:
        line = u"A string";
        break;
    case Catalog::Value::Form::Float:
        line = u"A floating-point number";
        break;
    case Catalog::Value::Form::None:
        break;
    }
    if (!catalog.HasDetails(Category::Constants))
        return line;
    const ConstantDetails d = ReadConstantDetails(catalog.Details(Category::Constants, position));
    if (!d.enumeration.empty())
        line += (line.empty() ? u"In the enumeration " : u", in the enumeration ") + Wide(d.enumeration);
    // With neither a value nor an enumeration there is nothing for the header to qualify, so the
    // line stays empty even when the header is known.
    if (line.empty())
        return line;
    return line + DeclaredIn(d.header) + std::u16string(kF1);
}

} // namespace

// Scans the text line by line, remembering which conditional branch it is in, and records one
// export for each live Declare line that yields a name. The results own their strings because the
// text is local to this call.
std::vector<ShownExport> ShownExports(const Catalog& catalog, std::int32_t position, Dialect dialect) {
    std::vector<ShownExport> exports;
    if (position < 0 || position >= catalog.Count(Category::Declarations))
        return exports;
    const std::u16string text = catalog.EntryText(Category::Declarations, position, dialect);
    // The quoted word after `key` in `line`, or nothing.
    const auto quoted = [](std::u16string_view line, std::u16string_view key) -> std::string {
        const std::size_t at = line.find(key);
        if (at == std::u16string_view::npos)
            return {};
        const std::size_t start = at + key.size(), end = line.find(u'"', start);
        if (end == std::u16string_view::npos)
            return {};
        // Narrows each character back to one char, which loses nothing for the ASCII that
        // catalogue texts hold.
        return std::string(line.begin() + static_cast<std::ptrdiff_t>(start),
                           line.begin() + static_cast<std::ptrdiff_t>(end));
    };
    auto office = ShownExport::Office::Both;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u'\n', start);
        // A last line without a newline ends at the text's end; start then moves one past it,
        // which stops the loop.
        end = end == std::u16string::npos ? text.size() : end;
        std::u16string_view line = std::u16string_view(text).substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        // The lengths 10, 5 and 7 in these three tests are those of the literals and must change
        // with them. The directives are recognised only at the very start of a line.
        if (line.substr(0, 10) == u"#If Win64 ") {
            office = ShownExport::Office::Only64;
            continue;
        }
        if (line.substr(0, 5) == u"#Else") {
            office = ShownExport::Office::Only32;
            continue;
        }
        if (line.substr(0, 7) == u"#End If") {
            // Without this reset, a Declare after the block would still be marked as belonging to
            // the 32-bit branch.
            office = ShownExport::Office::Both;
            continue;
        }
        // An apostrophe before the keyword makes the line a comment, so its Declare does not
        // count; one further along does no harm.
        const std::size_t declare = line.find(u"Declare ");
        if (declare == std::u16string_view::npos ||
            line.substr(0, declare).find(u'\'') != std::u16string_view::npos)
            continue;
        ShownExport shown;
        shown.office = office;
        // The keys end with the opening quote, so the quoted word starts right after them and runs
        // to the next quote.
        shown.dll = quoted(line, u" Lib \"");
        shown.exportName = quoted(line, u" Alias \"");
        if (shown.exportName.empty()) {
            // The declared name, after Function or Sub.
            for (const std::u16string_view word : {u" Function ", u" Sub "}) {
                // The search starts at Declare itself, whose trailing space can serve as the
                // word's leading one. "Declare Function GetTickCount Lib" gives GetTickCount, cut
                // at the next space.
                const std::size_t at = line.find(word, declare);
                if (at == std::u16string_view::npos)
                    continue;
                const std::size_t from = at + word.size(), to = line.find(u' ', from);
                const std::u16string_view name =
                    line.substr(from, to == std::u16string_view::npos ? to : to - from);
                shown.exportName.assign(name.begin(), name.end());
                break;
            }
        }
        if (!shown.exportName.empty())
            exports.push_back(std::move(shown));
    }
    return exports;
}

// Filled by position, so the members of DeclarationDetails must stand in the order of the piece's
// fields. The views are valid only as long as the bytes behind the piece.
DeclarationDetails ReadDeclarationDetails(std::string_view piece) {
    return {DetailsField(piece, 0), DetailsField(piece, 1), DetailsField(piece, 2), DetailsField(piece, 3),
            DetailsField(piece, 4)};
}

TypeDetails ReadTypeDetails(std::string_view piece) {
    TypeDetails d{DetailsField(piece, 0), DetailsField(piece, 1), {}};
    for (std::size_t i = 0; i < d.sizes.size(); ++i)
        d.sizes[i] = DetailsField(piece, 2 + i);
    // The sizes take fields 2 to 6, so the marker is field 7. A piece that ends earlier gives an
    // empty field there and counts as no callback.
    d.callback = DetailsField(piece, 2 + d.sizes.size()) == "callback";
    return d;
}

ConstantDetails ReadConstantDetails(std::string_view piece) {
    return {DetailsField(piece, 0), DetailsField(piece, 1), DetailsField(piece, 2), DetailsField(piece, 3)};
}

// The whole attribute must match, case included: "windows6.1" becomes "Windows 7", but
// "windows6.0" is returned unchanged because only "windows6.0.6000" is listed.
std::u16string WindowsNamed(std::string_view platform) {
    static constexpr struct {
        std::string_view attribute;
        std::u16string_view name;
    } kKnown[] = {
        {"windows5.0", u"Windows 2000"},
        {"windows5.1.2600", u"Windows XP"},
        {"windows6.0.6000", u"Windows Vista"},
        {"windows6.1", u"Windows 7"},
        {"windows8.0", u"Windows 8"},
        {"windows8.1", u"Windows 8.1"},
        {"windows10.0.10240", u"Windows 10"},
        {"windows10.0.10586", u"Windows 10, version 1511"},
        {"windows10.0.14393", u"Windows 10, version 1607"},
        {"windows10.0.15063", u"Windows 10, version 1703"},
        {"windows10.0.16299", u"Windows 10, version 1709"},
        {"windows10.0.17134", u"Windows 10, version 1803"},
        {"windows10.0.17763", u"Windows 10, version 1809"},
        {"windows10.0.18362", u"Windows 10, version 1903"},
        {"windows10.0.19041", u"Windows 10, version 2004"},
        {"windows10.0.22000", u"Windows 11"},
        {"windowsServer2000", u"Windows 2000 Server"},
        {"windowsServer2003", u"Windows Server 2003"},
        {"windowsServer2008", u"Windows Server 2008"},
        {"windowsServer2012", u"Windows Server 2012"},
        {"windowsServer2016", u"Windows Server 2016"},
    };
    for (const auto& known : kKnown)
        if (known.attribute == platform)
            return std::u16string(known.name);
    return Wide(platform);
}

std::u16string ValueInWords(std::int32_t value) {
    char hex[12];
    // Goes through 32 unsigned bits first, so -1 gives &HFFFFFFFF even where long has 64 bits. The
    // longest result, two marks, eight digits and the NUL, takes 11 of the 12 characters.
    std::snprintf(hex, sizeof hex, "&H%lX", static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
    return Decimal(value) + u" = " + Wide(hex);
}

std::u16string DescribeEntry(const Catalog& catalog, Category kind, std::int32_t position, Dialect dialect) {
    if (position < 0 || position >= catalog.Count(kind))
        return {};
    // Constants go first because they have something to show even without a details piece, which
    // the check below would turn into an empty line.
    if (kind == Category::Constants)
        return ConstantLine(catalog, position);
    const std::string_view piece = catalog.Details(kind, position);
    if (piece.empty())
        return {};
    return kind == Category::Declarations ? DeclarationLine(piece, ShownExports(catalog, position, dialect))
                                          : SizeLine(piece, dialect);
}

std::string DocumentationAddress(const Catalog& catalog, Category kind, std::int32_t position,
                                 Dialect dialect) {
    const std::string_view name = catalog.Name(kind, position);
    const std::string_view piece = catalog.Details(kind, position);
    switch (kind) {
    case Category::Declarations: {
        const std::string_view header = ReadDeclarationDetails(piece).header;
        const std::vector<ShownExport> shown = ShownExports(catalog, position, dialect);
        // The first export is the Win64 one in a VBA 7 block. When the text has no Declare line,
        // the index's export stands in. This view may point into `shown`, which must therefore
        // outlive it.
        const std::string_view exported =
            shown.empty() ? catalog.Export(kind, position) : std::string_view(shown.front().exportName);
        if (IsHeaderName(header) && IsIdentifier(exported))
            return Page(header, "nf", exported);
        break;
    }
    case Category::Types: {
        const TypeDetails details = ReadTypeDetails(piece);
        const std::string_view header = details.header;
        // A callback type's page is `nc-` (`nc-winuser-wndenumproc`), named as the catalogue names it.
        if (details.callback && IsHeaderName(header) && IsIdentifier(name))
            return Page(header, "nc", name);
        // A name the generator gave a trailing underscore (a keyword, a clash
        // of case) is documented under its C name; a plain name that stands
        // for its ANSI or wide form, under that form's.
        std::string page(name);
        // Removes one underscore at most, and never the only character, so the name cannot become
        // empty.
        if (page.size() > 1 && page.back() == '_')
            page.pop_back();
        const std::string form = page + (dialect == Dialect::VBNet64 ? "W" : "A");
        const std::int32_t found = FindNameBeginningWith(catalog, kind, Wide(form));
        // The search matches beginnings, so a hit may be a longer name. Equal length makes it the
        // whole name, case aside: for POINT, the form POINTA counts only if the name found has six
        // characters.
        if (found >= 0 && catalog.Name(kind, found).size() == form.size())
            page = form;
        if (IsHeaderName(header) && IsIdentifier(page))
            return Page(header, "ns", page);
        break;
    }
    case Category::Constants: {
        const ConstantDetails d = ReadConstantDetails(piece);
        // The page belongs to the enumeration, not to the constant, so constants of the same
        // enumeration and header share one address.
        if (IsHeaderName(d.header) && IsIdentifier(d.enumeration))
            return Page(d.header, "ne", d.enumeration);
        break;
    }
    }
    // Reached when a case could not build a page. It searches for the catalogue's own name, not
    // for the export or the adjusted structure name tried above.
    return SearchFor(name);
}

} // namespace quorvel
