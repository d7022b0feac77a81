#include "ui/main/Form1.h"

#include "ui/main/NameSearch.h"

#include <utility>

namespace quorvel {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr std::u16string_view kPrivate = u"Private ";
constexpr std::u16string_view kPublic = u"Public ";

constexpr std::int16_t kEnter = 13; // the character code KeyPress hands over

// Every occurrence of `from`, left to right, without overlaps; exact comparison.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(from, start);
        if (found == std::u16string_view::npos)
            break;
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

// A line that opens a statement, which the scope keyword goes before.
bool OpensStatement(std::u16string_view line) {
    for (const std::u16string_view opener : {u"Declare ", u"Type ", u"Structure ", u"Const "})
        if (line.substr(0, opener.size()) == opener)
            return true;
    return false;
}

// A directive (#If Win64 Then), a comment or an attribute line (<StructLayout(...)>).
bool StandsApart(std::u16string_view line) {
    return !line.empty() && (line[0] == u'#' || line[0] == u'\'' || line[0] == u'<');
}

// The entry's text with the scope keyword before every line that opens a statement,
// and before nothing else. The first line gets it unless it stands apart, so that an
// entry of one statement, an empty one and one cut at a NUL compose as they always did.
std::u16string Scoped(std::u16string_view text, std::u16string_view scope) {
    std::u16string out;
    out.reserve(text.size() + scope.size());
    std::size_t start = 0;
    bool first = true;
    do {
        const std::size_t cut = text.find(kLineBreak, start);
        const std::size_t end = cut == std::u16string_view::npos ? text.size() : cut + kLineBreak.size();
        const std::u16string_view line = text.substr(start, end - start);
        if (first ? !StandsApart(line) : OpensStatement(line))
            out.append(scope);
        out.append(line);
        start = end;
        first = false;
    } while (start < text.size());
    return out;
}

} // namespace

Form1::Form1(CatalogReader reader) : catalog(std::move(reader)) {}

void Form1::Start() {
    window.Create({.caption = u"API",
                   .clientWidth = 9495,
                   .clientHeight = 6375,
                   .frame = tk::Frame::Sizable,
                   .centerOnShow = true});
    CreateControls();
    HookHandlers();
    window.Show();
    CB1.SetFocus();
}

// The controls, in twips within the client area, with their tab positions.
void Form1::CreateControls() {
    tk::Window* const w = &window;
    CB1.Create({w, {6000, 120, 1935, 315}, 0});
    CB2.Create({w, {8040, 120, 1335, 315}, 1});
    Text1.Create(
        {{w, {120, 3120, 9255, 3135}, 2}, /*multiLine*/ true, /*verticalScroll*/ true, /*readOnly*/ true});
    LB1.Create({w, {120, 480, 7815, 2595}, 3});
    Text2.Create({{w, {120, 120, 5655, 285}, 4}});
    Option1.AddElement({{w, {8040, 480, 1335, 255}, 5}, u"Private", /*selected*/ true});
    Option1.AddElement({{w, {8040, 840, 1335, 255}, 6}, u"Public"});
    Command1.Create({{w, {8040, 1680, 1335, 255}, 7}, u"Copy"});
    Command2.Create({{w, {8040, 2040, 1335, 255}, 8}, u"Append"});
    Command3.Create({{w, {8040, 2400, 1335, 255}, 9}, u"Clear"});
    Command4.Create({{w, {8040, 1320, 1335, 255}, 10}, u"Add selected"});
    Command5.Create({{w, {8040, 2760, 1335, 255}, 11}, u"About"});
}

void Form1::HookHandlers() {
    window.onInitialize = [this] { Form_Initialize(); };
    window.onLoad = [this] { Form_Load(); };
    CB1.onClick = [this] { CB1_Click(); };
    CB2.onClick = [this] { CB2_Click(); };
    Text2.onChange = [this] { Text2_Change(); };
    Text2.onKeyDown = [this](std::int16_t& keyCode, std::int16_t shift) { Text2_KeyDown(keyCode, shift); };
    Text2.onKeyPress = [this](std::int16_t& keyAscii) { Text2_KeyPress(keyAscii); };
    LB1.onKeyPress = [this](std::int16_t& keyAscii) { LB1_KeyPress(keyAscii); };
    Option1.onClick = [this](std::int16_t index) { Option1_Click(index); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    Command4.onClick = [this] { Command4_Click(); };
    Command5.onClick = [this] { Command5_Click(); };
}

void Form1::Form_Initialize() {
    tk::sys::InitCommonControls();
}

void Form1::Form_Load() {
    ScopePrefix = kPrivate;
    CatalogLoaded = false;
    // Setting the positions raises the Clicks at once; the guard makes them return.
    CB1.AddItem(u"Declarares");
    CB1.AddItem(u"Constants");
    CB1.AddItem(u"Types");
    CB1.SetListIndex(0);
    CB2.AddItem(u"VB 6");
    CB2.AddItem(u"VB.NET");
    CB2.AddItem(u"VBA 7");
    CB2.AddItem(u"VB.NET x64");
    CB2.SetListIndex(0);
    catalog.Build();
    CatalogLoaded = true;
    CB1_Click();
}

void Form1::CB1_Click() {
    if (!CatalogLoaded)
        return;
    // No repaint item by item: drawing is locked for the clear-and-fill and
    // the list is repainted once afterwards.
    tk::sys::LockWindowUpdate(LB1.NativeHandle());
    if (const EntryTable* table = catalog.TableFor(CB1.ListIndex())) {
        LB1.Clear();
        std::size_t characters = 0;
        for (const CatalogEntry& entry : *table)
            characters += entry.Name.size();
        LB1.Reserve(static_cast<int>(table->size()), characters);
        for (const CatalogEntry& entry : *table)
            LB1.AddItem(entry.Name);
    }
    tk::sys::LockWindowUpdate(nullptr);
    LB1.Refresh();
}

void Form1::CB2_Click() {
    if (!CatalogLoaded)
        return;
    catalog.SwitchDialect(CB2.ListIndex());
}

// Selects the first name of the shown table that begins with the search text.
// The letter group is looked up in the shown table's letter index every time,
// so a change of category or a pasted text never searches from a stale place.
void Form1::Text2_Change() {
    const std::u16string text = Text2.Text();
    if (text.empty() && LB1.ListCount() > 0)
        LB1.SetListIndex(0);
    const std::int16_t category = CB1.ListIndex();
    const EntryTable* table = catalog.TableFor(category);
    const LetterIndex* letters = catalog.LettersFor(category);
    if (!table || !letters || text.empty())
        return;
    const std::int32_t mark = FindLetterMark(*letters, text[0]);
    if (mark < 0)
        return; // no name begins with this character: the selection stays
    SearchStart = (*letters)[static_cast<std::size_t>(mark)].FirstIndex;
    const std::int32_t found = text.size() < 2 ? SearchStart : FindNameBeginningWith(*table, *letters, text);
    if (found >= 0 && found < LB1.ListCount())
        LB1.SetListIndex(static_cast<std::int16_t>(found));
}

// Up and Down step LB1 while the focus stays in the search box.
void Form1::Text2_KeyDown(std::int16_t& keyCode, std::int16_t /*shift*/) {
    const std::int16_t selected = LB1.ListIndex();
    if (keyCode == tk::key::Down) {
        if (selected + 1 < LB1.ListCount())
            LB1.SetListIndex(static_cast<std::int16_t>(selected + 1));
    } else if (keyCode == tk::key::Up) {
        if (selected > 0)
            LB1.SetListIndex(static_cast<std::int16_t>(selected - 1));
    }
}

// The key codes are left as they are, so the key reaches the control as usual.
void Form1::Text2_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii == kEnter)
        Command4_Click();
}

void Form1::LB1_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii == kEnter)
        Command4_Click();
}

// Rewrites every keyword already collected to the chosen one.
void Form1::Option1_Click(std::int16_t index) {
    if (index == 0) {
        ScopePrefix = kPrivate;
        Text1.SetText(ReplaceAll(Text1.Text(), kPublic, kPrivate));
    } else if (index == 1) {
        ScopePrefix = kPublic;
        Text1.SetText(ReplaceAll(Text1.Text(), kPrivate, kPublic));
    }
}

// A clipboard held open by another program changes nothing; the user is told
// and the composition stays.
void Form1::ClipboardBusyMessage(std::u16string_view what) {
    std::u16string message = u"Another program is using the clipboard, so nothing was ";
    message.append(what);
    message.append(u".\r\nThe collected text is unchanged. Try again in a moment.");
    tk::ShowMessage(message, u"API", &window);
}

void Form1::Command1_Click() {
    try {
        tk::clipboard::SetText(Text1.Text());
    } catch (const tk::ClipboardBusy&) {
        ClipboardBusyMessage(u"copied");
    }
}

void Form1::Command2_Click() {
    try {
        tk::clipboard::SetText(tk::clipboard::GetText() + Text1.Text());
    } catch (const tk::ClipboardBusy&) {
        ClipboardBusyMessage(u"appended");
    }
}

void Form1::Command3_Click() {
    Text1.SetText(u"");
}

void Form1::Command4_Click() {
    const std::int16_t selected = LB1.ListIndex();
    if (selected < 0)
        return;
    const EntryTable* table = catalog.TableFor(CB1.ListIndex());
    if (!table || static_cast<std::size_t>(selected) >= table->size())
        return;
    std::u16string text = Text1.Text();
    text.append(Scoped((*table)[static_cast<std::size_t>(selected)].Text, ScopePrefix));
    text.append(kLineBreak);
    Text1.SetText(text);
}

void Form1::Command5_Click() {
    if (showAbout)
        showAbout();
}

} // namespace quorvel
