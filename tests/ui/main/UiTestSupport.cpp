/*
 * Builds catalogue sources out of texts held in memory, and copies what a catalogue or a list box
 * holds into plain vectors that tests can compare. A map of texts becomes stored bytes plus an
 * index made from them, and is handed out as a callable that a form reads by type and id. Such a
 * source can be wrapped in another that hides one text.
 */
#include "UiTestSupport.h"

#include "catalogue/CatalogIndex.h"
#include "platform/Toolkit.h"
#include "tests/catalogue/CatalogFixture.h"

#include <thread>

namespace uitest {

// An empty piece still adds its CR LF, so it keeps its place in the order: {"A", ""} gives A, CR
// LF, CR LF and two NULs, seven units.
std::u16string StoredText(std::initializer_list<std::u16string_view> pieces) {
    std::u16string text;
    for (const std::u16string_view piece : pieces) {
        text.append(piece);
        text.append(u"\r\n");
    }
    text.append(2, u'\0'); // the padding after the last line
    return text;
}

quorvel::CatalogSource FixtureReader(CatalogTexts texts, std::shared_ptr<std::vector<std::string>> reads) {
    using Stored = std::map<std::pair<std::string, int>, std::string>;
    // The returned source shares ownership of this map, because the views it hands out point into
    // the map's strings and must outlive this call.
    const auto stored = std::make_shared<Stored>();
    for (const auto& [key, text] : texts)
        (*stored)[key] = quorvel::fixture::StoredBytes(text);
    const auto find = [stored](std::string_view type, int id) -> std::string_view {
        const auto found = stored->find({std::string(type), id});
        if (found == stored->end())
            throw quorvel::MissingCatalogText(type, id);
        return found->second;
    };
    (*stored)[{"INDEX", 100}] = quorvel::catalog_index::Build(find);
    // The index was built through `find` directly, so its reads are not in `reads`. A read is
    // noted before the lookup, so one that throws is recorded too.
    return [find, reads = std::move(reads)](std::string_view type, int id) {
        if (reads)
            reads->push_back(std::string(type) + " " + std::to_string(id));
        return find(type, id);
    };
}

quorvel::CatalogSource Withholding(quorvel::CatalogSource source, std::string type, int id) {
    // The throw comes before `source` is called, so a reader that records its reads does not see
    // the withheld one.
    return [source = std::move(source), type = std::move(type), id](std::string_view t, int i) {
        if (t == type && i == id)
            throw quorvel::MissingCatalogText(t, i);
        return source(t, i);
    };
}

CatalogTexts SmallCatalog() {
    const std::u16string_view declarations[] = {u"AbortDoc",      u"accept",           u"Beep",
                                                u"CallMsgFilter", u"CommConfigDialog", u"ConfigurePort",
                                                u"CopyMemory",    u"lclose",           u"LoadLibrary"};
    std::u16string names, vb6, net;
    // Name and texts are matched by position, so each pass adds exactly one line to all three.
    for (const std::u16string_view name : declarations) {
        names.append(name).append(u"\r\n");
        vb6.append(u"Declare Function ").append(name).append(u" Lib \"k32\" () As Long\r\n");
        net.append(u"Public Declare Function ").append(name).append(u" Lib \"k32\" () As Integer\r\n");
    }
    // Within a structure the lines end in a bare \n, since CR LF ends the whole entry. The empty
    // second piece keeps WNDCLASS third, in step with its name.
    return {
        {{"DECLARATIONS", 100}, names + u'\0'},
        {{"DECLARATIONS", 101}, vb6 + u'\0'},
        {{"NET", 100}, net + u'\0'},
        {{"CONSTANTS", 100},
         StoredText(
             {u"ABE_BOTTOM", u"BN_CLICKED", u"CB_ERR", u"DT_TOP", u"SW_HIDE", u"WM_CLOSE", u"WM_USER"})},
        {{"CONSTANTS", 101},
         StoredText({u"Const ABE_BOTTOM = 3", u"Const BN_CLICKED = 0", u"Const CB_ERR = -1",
                     u"Const DT_TOP = 0", u"Const SW_HIDE = 0", u"Const WM_CLOSE = &H10",
                     u"Const WM_USER = &H400"})},
        {{"TYPES", 100}, StoredText({u"POINT", u"WINDOWPLACEMENT", u"WNDCLASS"})},
        {{"TYPES", 101},
         StoredText({u"Type POINT\n  x As Long\n  y As Long\nEnd Type", u"",
                     u"Type WNDCLASS\n  style As Long\nEnd Type"})},
        {{"NET", 101},
         StoredText({u"Structure POINT\n  Dim x As Integer\n  Dim y As Integer\nEnd Structure", u"",
                     u"Structure WNDCLASS\n  Dim style As Integer\nEnd Structure"})},
    };
}

// Events are pumped and `done` is asked before the clock is looked at, so even zero seconds gives
// one full try.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        tk::DoEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::u16string> NamesOf(const quorvel::Catalog& catalog, quorvel::Category kind) {
    std::vector<std::u16string> names;
    const std::int32_t count = catalog.Count(kind);
    names.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        names.push_back(Shown(quorvel::WidenCatalogBytes(catalog.Name(kind, i))));
    return names;
}

std::vector<std::u16string> ItemsOf(const tk::ListBox& list) {
    std::vector<std::u16string> items;
    const std::int32_t count = list.ListCount();
    items.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        items.push_back(list.List(i));
    return items;
}

// Names stay uncut here, unlike in NamesOf, and each row carries its catalogue index.
quorvel::EntryTable TableOf(const quorvel::Catalog& catalog, quorvel::Category kind,
                            quorvel::Dialect dialect) {
    quorvel::EntryTable table;
    for (std::int32_t i = 0; i < catalog.Count(kind); ++i)
        table.push_back(
            {quorvel::WidenCatalogBytes(catalog.Name(kind, i)), catalog.EntryText(kind, i, dialect), i});
    return table;
}

// Without a NUL, find gives npos and substr keeps the whole name.
std::u16string Shown(std::u16string_view name) {
    return std::u16string(name.substr(0, name.find(u'\0')));
}

} // namespace uitest
