#include "ui/main/Form1.h"

#include "catalogue/NameSearch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace quorvel {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr std::u16string_view kPrivate = u"Private ";
constexpr std::u16string_view kPublic = u"Public ";
// Every scope keyword the composer writes, each with its trailing blank.
constexpr std::u16string_view kScopes[] = {kPrivate, kPublic};

constexpr std::int16_t kEnter = 13; // the character code KeyPress hands over

// Places as designed, twips within the client area. Form_Resize moves the
// controls from these.
constexpr tk::Place kCB1{6000, 120, 1935, 315}, kCB2{8040, 120, 1335, 315}, kText1{120, 3120, 9255, 3135},
    kLB1{120, 480, 7815, 2595}, kText2{120, 120, 5655, 285}, kPrivateOption{8040, 480, 1335, 255},
    kPublicOption{8040, 840, 1335, 255}, kCommand1{8040, 1680, 1335, 255}, kCommand2{8040, 2040, 1335, 255},
    kCommand3{8040, 2400, 1335, 255}, kCommand4{8040, 1320, 1335, 255}, kCommand5{8040, 2760, 1335, 255},
    kStatusLine{120, 6375, 9255, 255};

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

// The collected text with every scope keyword rewritten to `scope`. The
// entries' texts hold no keyword, so only the composer's own are touched.
std::u16string RewriteScope(std::u16string_view text, std::u16string_view scope) {
    std::u16string result(text);
    for (const std::u16string_view other : kScopes)
        if (other != scope)
            result = ReplaceAll(result, other, scope);
    return result;
}

// The first line of an entry's text, as far as a list or a label shows it.
std::u16string_view FirstLine(std::u16string_view text) {
    return text.substr(0, text.find_first_of(std::u16string_view(u"\r\n\0", 3)));
}

std::u16string Number(long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A line that opens a statement, which takes the scope keyword.
bool OpensStatement(std::u16string_view line) {
    for (const std::u16string_view word : {u"Declare ", u"Type ", u"Structure ", u"Const "})
        if (line.substr(0, word.size()) == word)
            return true;
    return false;
}

tk::Place Shifted(tk::Place place, int left, int top, int width, int height) {
    return {place.left + left, place.top + top, place.width + width, place.height + height};
}

// Appends an entry's text with the scope keyword before every line that opens a
// statement, and before nothing else: not before an attribute line, an #If line, a
// member or a comment. A text without such a line (an empty record, the padding
// entry) gets the keyword in front, unless it is a comment, a directive or an attribute.
void AppendUnderScope(std::u16string& out, std::u16string_view entry, std::u16string_view scope) {
    bool scoped = false;
    std::size_t start = 0;
    const std::size_t first = out.size();
    while (start < entry.size()) {
        std::size_t end = entry.find(kLineBreak, start);
        end = end == std::u16string_view::npos ? entry.size() : end + kLineBreak.size();
        const std::u16string_view line = entry.substr(start, end - start);
        if (OpensStatement(line)) {
            out.append(scope);
            scoped = true;
        }
        out.append(line);
        start = end;
    }
    const char16_t lead = entry.empty() ? u'\0' : entry[0];
    if (!scoped && lead != u'\'' && lead != u'#' && lead != u'<')
        out.insert(first, scope);
}

} // namespace

Form1::Form1(CatalogReader reader) : catalog(reader), needs(std::move(reader)) {}

void Form1::Start() {
    window.Create({.caption = u"API",
                   .clientWidth = kDesignWidth,
                   .clientHeight = kDesignHeight + kStatusHeight,
                   .frame = tk::Frame::Sizable,
                   .centerOnShow = true,
                   .maximizeBox = true,
                   .minClientWidth = kDesignWidth,
                   .minClientHeight = kDesignHeight + kStatusHeight,
                   .keyPreview = true,
                   .mainWindow = true});
    // The client area as the screen's whole pixels give the design size.
    openWidth_ = window.ScaleWidth();
    openHeight_ = window.ScaleHeight();
    CreateControls();
    HookHandlers();
    window.Show();
    CB1.SetFocus();
}

// The controls, in twips within the client area, with their tab positions.
// The underlined letters of the captions are their access keys (Alt+letter).
void Form1::CreateControls() {
    tk::Window* const w = &window;
    CB1.Create({w, kCB1, 0});
    CB2.Create({w, kCB2, 1});
    Text1.Create({{w, kText1, 2}, /*multiLine*/ true, /*verticalScroll*/ true, /*readOnly*/ true});
    LB1.Create({{w, kLB1, 3}, /*integralHeight*/ true});
    Text2.Create({{w, kText2, 4}});
    Option1.AddElement({{w, kPrivateOption, 5}, u"P&rivate", /*selected*/ true});
    Option1.AddElement({{w, kPublicOption, 6}, u"P&ublic"});
    Command1.Create({{w, kCommand1, 7}, u"&Copy"});
    Command2.Create({{w, kCommand2, 8}, u"&Append"});
    Command3.Create({{w, kCommand3, 9}, u"C&lear"});
    Command4.Create({{w, kCommand4, 10}, u"Add &selected"});
    Command5.Create({{w, kCommand5, 11}, u"A&bout"});
    tk::LabelArgs status;
    status.parent = w;
    status.place = kStatusLine;
    status.tabIndex = 12;
    status.endEllipsis = true;
    StatusLine.Create(status);
}

void Form1::HookHandlers() {
    window.onLoad = [this] { Form_Load(); };
    window.onResize = [this] { Form_Resize(); };
    window.onKeyDown = [this](std::int16_t& keyCode, std::int16_t shift) { Form_KeyDown(keyCode, shift); };
    CB1.onClick = [this] { CB1_Click(); };
    CB2.onClick = [this] { CB2_Click(); };
    Text2.onChange = [this] { Text2_Change(); };
    Text2.onKeyDown = [this](std::int16_t& keyCode, std::int16_t shift) { Text2_KeyDown(keyCode, shift); };
    Text2.onKeyPress = [this](std::int16_t& keyAscii) { Text2_KeyPress(keyAscii); };
    LB1.onKeyPress = [this](std::int16_t& keyAscii) { LB1_KeyPress(keyAscii); };
    LB1.onKeyDown = [this](std::int16_t& keyCode, std::int16_t shift) { LB1_KeyDown(keyCode, shift); };
    LB1.onContextMenu = [this] { LB1_ContextMenu(); };
    LB1.onClick = [this] { LB1_Click(); };
    LB1.onDblClick = [this] { LB1_DblClick(); };
    Option1.onClick = [this](std::int16_t index) { Option1_Click(index); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    Command4.onClick = [this] { Command4_Click(); };
    Command5.onClick = [this] { Command5_Click(); };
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

// The search box and the list take the extra width, the right-hand column
// moves with the right edge, the composition area takes the extra height and
// the status line stays at the bottom. Never smaller than designed.
void Form1::Form_Resize() {
    const int dx = std::max(0, static_cast<int>(std::lround(window.ScaleWidth() - openWidth_)));
    const int dy = std::max(0, static_cast<int>(std::lround(window.ScaleHeight() - openHeight_)));
    Text2.Move(Shifted(kText2, 0, 0, dx, 0));
    LB1.Move(Shifted(kLB1, 0, 0, dx, 0));
    Text1.Move(Shifted(kText1, 0, 0, dx, dy));
    CB1.Move(Shifted(kCB1, dx, 0, 0, 0));
    CB2.Move(Shifted(kCB2, dx, 0, 0, 0));
    Option1.Element(0).Move(Shifted(kPrivateOption, dx, 0, 0, 0));
    Option1.Element(1).Move(Shifted(kPublicOption, dx, 0, 0, 0));
    Command1.Move(Shifted(kCommand1, dx, 0, 0, 0));
    Command2.Move(Shifted(kCommand2, dx, 0, 0, 0));
    Command3.Move(Shifted(kCommand3, dx, 0, 0, 0));
    Command4.Move(Shifted(kCommand4, dx, 0, 0, 0));
    Command5.Move(Shifted(kCommand5, dx, 0, 0, 0));
    StatusLine.Move(Shifted(kStatusLine, 0, dy, dx, 0));
}

// Ctrl+Z anywhere in the window takes back the last change of the
// composition. The key is taken, so the search box does not undo its own
// typing as well.
void Form1::Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    if (keyCode == 'Z' && (shift & tk::key::CtrlMask) && !(shift & tk::key::AltMask)) {
        Undo();
        keyCode = 0;
    }
}

void Form1::CB1_Click() {
    if (!CatalogLoaded)
        return;
    // No repaint item by item: drawing is locked for the clear-and-fill and
    // the list is repainted once afterwards.
    tk::sys::LockWindowUpdate(LB1.NativeHandle());
    if (const EntryTable* table = catalog.TableFor(CB1.ListIndex())) {
        tk::HeldRedraw held(LB1); // the list's scroll bar too, item by item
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
    // The text in the search box is looked up in the new list at once.
    if (!Text2.Text().empty())
        SearchShownTable();
    ShowStatus();
}

void Form1::CB2_Click() {
    if (!CatalogLoaded)
        return;
    catalog.SwitchDialect(CB2.ListIndex());
    ShowStatus();
}

void Form1::Text2_Change() {
    if (Text2.Text().empty()) {
        if (LB1.ListCount() > 0)
            LB1.SetListIndex(0);
    } else {
        SearchShownTable();
    }
    ShowStatus();
}

// Selects the first name of the shown table that begins with the search text,
// or nothing when none does, so that Add never adds a name that was not asked
// for. The letter group is looked up in the shown table's letter index every
// time, so a change of category or a pasted text never searches from a stale
// place.
void Form1::SearchShownTable() {
    const std::u16string text = Text2.Text();
    const std::int16_t category = CB1.ListIndex();
    const EntryTable* table = catalog.TableFor(category);
    const LetterIndex* letters = catalog.LettersFor(category);
    std::int32_t found = -1;
    if (table && letters && !text.empty()) {
        const std::int32_t mark = FindLetterMark(*letters, text[0]);
        if (mark >= 0) {
            SearchStart = (*letters)[static_cast<std::size_t>(mark)].FirstIndex;
            found = text.size() < 2 ? SearchStart : FindNameBeginningWith(*table, *letters, text);
        }
    }
    LB1.SetListIndex(found >= 0 && found < LB1.ListCount() ? static_cast<std::int16_t>(found) : -1);
}

// Up and Down step LB1 by one, Page Up and Page Down by a page, Ctrl+Home and
// Ctrl+End go to the first and last name; the focus stays in the search box.
void Form1::Text2_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    if (keyCode == tk::key::Return)
        enterWithShift_ = (shift & tk::key::ShiftMask) != 0;
    const std::int16_t selected = LB1.ListIndex();
    const std::int16_t last = static_cast<std::int16_t>(LB1.ListCount() - 1);
    const int page = std::max(1, LB1.VisibleRows() - 1); // as the list's own Page keys step
    const bool ctrl = (shift & tk::key::CtrlMask) != 0;
    int to = selected;
    switch (keyCode) {
    case tk::key::Down:
        to = selected < last ? selected + 1 : selected;
        break;
    case tk::key::Up:
        to = selected > 0 ? selected - 1 : selected;
        break;
    case tk::key::PageDown:
        to = std::min<int>(last, std::max<int>(0, selected) + page);
        break;
    case tk::key::PageUp:
        to = selected > 0 ? std::max(0, selected - page) : selected;
        break;
    case tk::key::Home:
        to = ctrl && last >= 0 ? 0 : selected;
        break;
    case tk::key::End:
        to = ctrl ? last : selected;
        break;
    default:
        return;
    }
    if (to != selected) {
        LB1.SetListIndex(static_cast<std::int16_t>(to));
        ShowStatus();
    }
}

// The key codes are left as they are, so the key reaches the control as usual.
// Shift+Enter adds with the structures the entry needs.
void Form1::Text2_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii != kEnter)
        return;
    if (std::exchange(enterWithShift_, false))
        AddWithNeeds(false);
    else
        Command4_Click();
}

void Form1::LB1_KeyPress(std::int16_t& keyAscii) {
    Text2_KeyPress(keyAscii);
}

void Form1::LB1_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    if (keyCode == tk::key::Return)
        enterWithShift_ = (shift & tk::key::ShiftMask) != 0;
}

// The list's shortcut menu: the three ways to add the selected entry.
void Form1::LB1_ContextMenu() {
    EntryRef entry;
    if (!SelectedEntry(entry))
        return;
    static const std::vector<std::u16string> kItems = {u"&Add\tEnter",
                                                       u"Add with the &structures it needs\tShift+Enter",
                                                       u"Add with its structures and &constants"};
    switch (tk::ShowPopupMenu(LB1, kItems)) {
    case 0:
        Command4_Click();
        break;
    case 1:
        AddWithNeeds(false);
        break;
    case 2:
        AddWithNeeds(true);
        break;
    default:
        break;
    }
}

void Form1::LB1_Click() {
    ShowStatus();
}

void Form1::LB1_DblClick() {
    Command4_Click();
}

// Rewrites every keyword already collected to the chosen one.
void Form1::Option1_Click(std::int16_t index) {
    if (index != 0 && index != 1)
        return;
    const std::u16string_view scope = index == 0 ? kPrivate : kPublic;
    if (ScopePrefix != scope)
        RememberComposition();
    ScopePrefix = scope;
    SetComposition(RewriteScope(Text1.Text(), ScopePrefix));
    ShowStatus();
}

namespace {

std::u16string Counted(std::size_t count, std::u16string_view one, std::u16string_view many) {
    return Number(static_cast<long>(count)) + u" " + std::u16string(count == 1 ? one : many);
}

// A text's size as a user counts it: its lines (the last one even without a
// line break after it) and its characters, "2 lines (57 characters)".
std::u16string SizeInWords(std::u16string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++lines;
    if (!text.empty() && text.back() != u'\n' && text.back() != u'\r')
        ++lines;
    return Counted(lines, u"line", u"lines") + u" (" + Counted(text.size(), u"character", u"characters") +
           u")";
}

// What the clipboard holds besides text, as a user names it.
std::u16string OtherInWords(tk::clipboard::Other other) {
    switch (other) {
    case tk::clipboard::Other::Picture:
        return u"a picture";
    case tk::clipboard::Other::Files:
        return u"a list of files";
    case tk::clipboard::Other::Data:
    case tk::clipboard::Other::Nothing:
        break;
    }
    return u"data of another kind";
}

// The step of a clipboard operation the system refused.
std::u16string StepInWords(tk::clipboard::Step step) {
    switch (step) {
    case tk::clipboard::Step::Read:
        return u"read the clipboard's text";
    case tk::clipboard::Step::Alloc:
    case tk::clipboard::Step::Lock:
        return u"make room for the text";
    case tk::clipboard::Step::Empty:
        return u"take over the clipboard";
    case tk::clipboard::Step::Set:
        return u"put the text on the clipboard";
    case tk::clipboard::Step::None:
        break;
    }
    return u"use the clipboard";
}

} // namespace

// A clipboard held open by another program changes nothing; the user is told
// and the composition stays.
void Form1::ClipboardBusyMessage(std::u16string_view what) {
    std::u16string message = u"Another program is using the clipboard, so nothing was ";
    message.append(what);
    message.append(u".\r\nThe collected text is unchanged. Try again in a moment.");
    tk::ShowMessage(message, u"API", &window);
}

// Says what a clipboard operation that did not go through left: the clipboard
// and the composition as they were, and why nothing was `what` ("copied",
// "appended").
void Form1::ClipboardFailed(const tk::clipboard::Result& result, std::u16string_view what) {
    using tk::clipboard::Status;
    const std::u16string nothing = u"Nothing was " + std::u16string(what);
    switch (result.status) {
    case Status::Busy:
        ShowTransientStatus(nothing + u": another program is using the clipboard.");
        ClipboardBusyMessage(what);
        return;
    case Status::Cancelled:
        ShowTransientStatus(nothing + u": the wait for the clipboard was cancelled.");
        return;
    case Status::NoMemory:
        ShowTransientStatus(nothing + u": there is not enough memory.");
        tk::ShowMessage(
            u"There is not enough memory to put the collected text on the clipboard, so nothing was " +
                std::u16string(what) + u".\r\nThe collected text is unchanged.",
            u"API", &window);
        return;
    case Status::Refused: {
        ShowTransientStatus(nothing + u": Windows refused the clipboard.");
        std::u16string message = u"Windows did not let the program " + StepInWords(result.step) +
                                 u" (error " + Number(static_cast<long>(result.error)) +
                                 u"), so nothing was " + std::u16string(what) + u".\r\n";
        if (result.keptAll)
            message += u"The clipboard holds what it held before.";
        else if (result.before.text)
            message += u"The clipboard holds its text again, but " + OtherInWords(result.before.other) +
                       u" it held besides is gone.";
        else
            message += u"What the clipboard held (" + OtherInWords(result.before.other) + u") is gone.";
        tk::ShowMessage(message + u" The collected text is unchanged.", u"API", &window);
        return;
    }
    case Status::Done:
    case Status::Left:
    case Status::Waiting: // the wait under way says what happens
        return;
    }
}

void Form1::ShowClipboardWait() {
    ShowTransientStatus(u"Another program is using the clipboard; waiting for it (Esc cancels)...");
}

// With nothing collected, Copy and Append leave the user's clipboard alone.
// The status line says what went onto the clipboard.
void Form1::Command1_Click() {
    const std::u16string text = Text1.Text();
    if (text.empty())
        return;
    const tk::clipboard::Result result = tk::clipboard::Change(
        [&](const tk::clipboard::Contents&) { return std::optional<std::u16string>(text); },
        [this] { ShowClipboardWait(); });
    if (result.status != tk::clipboard::Status::Done)
        return ClipboardFailed(result, u"copied");
    std::u16string said = u"Copied " + SizeInWords(text) + u" to the clipboard";
    if (!result.before.text && result.before.other != tk::clipboard::Other::Nothing)
        said += u", in place of " + OtherInWords(result.before.other) + u" it held";
    ShowTransientStatus(said + u".");
}

// The collected text starts on a line of its own after the clipboard's text,
// read and written in one go. A clipboard that holds something other than
// text (a picture, files) cannot take an addition: the user is asked before
// the collected text replaces it.
void Form1::Command2_Click() {
    using tk::clipboard::Other;
    const std::u16string text = Text1.Text();
    if (text.empty())
        return;
    const auto append = [&](bool replaceOther) {
        return tk::clipboard::Change(
            [&](const tk::clipboard::Contents& now) -> std::optional<std::u16string> {
                if (!now.text)
                    return now.other == Other::Nothing || replaceOther ? std::optional<std::u16string>(text)
                                                                       : std::nullopt;
                std::u16string joined = *now.text;
                if (!joined.empty() && joined.back() != u'\n' && joined.back() != u'\r')
                    joined.append(kLineBreak);
                joined.append(text);
                return joined;
            },
            [this] { ShowClipboardWait(); });
    };
    tk::clipboard::Result result = append(false);
    if (result.status == tk::clipboard::Status::Left) {
        const std::u16string other = OtherInWords(result.before.other);
        if (!tk::Confirm(u"The clipboard holds " + other +
                             u", not text, so the collected text cannot be added to it.\r\n"
                             u"Replace what the clipboard holds with the collected text?",
                         u"API", &window)) {
            ShowTransientStatus(u"Nothing was appended: the clipboard keeps " + other + u".");
            return;
        }
        result = append(true);
    }
    if (result.status != tk::clipboard::Status::Done)
        return ClipboardFailed(result, u"appended");
    if (result.before.text && !result.before.text->empty())
        ShowTransientStatus(u"Appended " + SizeInWords(text) + u"; the clipboard now holds " +
                            SizeInWords(result.written) + u".");
    else if (!result.before.text && result.before.other != Other::Nothing)
        ShowTransientStatus(u"Put " + SizeInWords(text) + u" on the clipboard in place of " +
                            OtherInWords(result.before.other) + u".");
    else
        ShowTransientStatus(u"Appended " + SizeInWords(text) + u" to an empty clipboard.");
}

// A message for the status line until its next update (ShowStatus) replaces it.
void Form1::ShowTransientStatus(const std::u16string& message) {
    StatusLine.SetCaption(message);
}

void Form1::Command3_Click() {
    if (!Text1.Text().empty())
        RememberComposition();
    SetComposition(u"");
    Collected.clear();
}

void Form1::Command4_Click() {
    EntryRef entry;
    if (SelectedEntry(entry))
        AddEntries({entry}, /*skipCollected*/ false);
}

void Form1::AddWithNeeds(bool constants) {
    EntryRef entry;
    if (!SelectedEntry(entry))
        return;
    needs.Load(catalog);
    AddEntries(needs.Plan(entry, constants), /*skipCollected*/ true);
}

bool Form1::SelectedEntry(EntryRef& entry) const {
    const std::int16_t selected = LB1.ListIndex();
    const std::int16_t category = CB1.ListIndex();
    const EntryTable* table = catalog.TableFor(category);
    if (selected < 0 || !table || static_cast<std::size_t>(selected) >= table->size())
        return false;
    entry = {static_cast<Category>(category), selected};
    return true;
}

// Add itself adds what it is asked, as often as asked. Adding with what an
// entry needs adds nothing that is collected already, the entry included; when
// every piece is, nothing changes and there is nothing to undo.
void Form1::AddEntries(const std::vector<EntryRef>& entries, bool skipCollected) {
    std::u16string text = Text1.Text();
    std::set<EntryRef> collected = Collected;
    bool added = false;
    for (const EntryRef& e : entries) {
        const EntryTable* table = catalog.TableFor(static_cast<std::int16_t>(e.kind));
        if (!table || e.index < 0 || static_cast<std::size_t>(e.index) >= table->size())
            continue;
        if (!collected.insert(e).second && skipCollected)
            continue;
        text.append(ComposePiece((*table)[static_cast<std::size_t>(e.index)]));
        added = true;
    }
    if (!added)
        return;
    RememberComposition();
    Collected = std::move(collected);
    SetComposition(text);
}

// The entry's text under the scope keyword, and the line break that leaves an
// empty line after it.
std::u16string Form1::ComposePiece(const CatalogEntry& entry) const {
    std::u16string piece;
    AppendUnderScope(piece, entry.Text, ScopePrefix);
    piece.append(kLineBreak);
    return piece;
}

void Form1::Command5_Click() {
    if (showAbout)
        showAbout();
}

// Sets the composition and brings its end into view, where the last piece went.
void Form1::SetComposition(const std::u16string& text) {
    Text1.SetText(text);
    Text1.SetSelStart(static_cast<std::int32_t>(Text1.Text().size()));
}

void Form1::RememberComposition() {
    UndoSteps.push_back({Text1.Text(), ScopePrefix, Collected});
    std::size_t characters = 0;
    for (const Composition& step : UndoSteps)
        characters += step.text.size();
    std::size_t drop = 0;
    while (UndoSteps.size() - drop > kUndoDepth ||
           (drop + 1 < UndoSteps.size() && characters > kUndoCharacters)) {
        characters -= UndoSteps[drop].text.size();
        ++drop;
    }
    UndoSteps.erase(UndoSteps.begin(), UndoSteps.begin() + static_cast<std::ptrdiff_t>(drop));
}

void Form1::Undo() {
    if (UndoSteps.empty())
        return;
    Composition step = std::move(UndoSteps.back());
    UndoSteps.pop_back();
    ScopePrefix = step.scopePrefix;
    Collected = std::move(step.collected);
    for (std::size_t i = 0; i < std::size(kScopes); ++i)
        if (kScopes[i] == ScopePrefix && static_cast<std::int16_t>(i) < Option1.Count())
            Option1.SetValue(static_cast<std::int16_t>(i));
    SetComposition(step.text);
    ShowStatus();
}

// How many names the list holds, then what Add would add: the first line of
// the selected entry under the current keyword, or that the search text
// matches nothing. The label cuts what does not fit with an ellipsis.
void Form1::ShowStatus() {
    const std::int16_t count = LB1.ListCount();
    std::u16string status = Number(count) + (count == 1 ? u" name" : u" names");
    const std::int16_t selected = LB1.ListIndex();
    const EntryTable* table = catalog.TableFor(CB1.ListIndex());
    const std::u16string search = Text2.Text();
    if (selected >= 0 && table && static_cast<std::size_t>(selected) < table->size()) {
        status.append(u"  |  ").append(ScopePrefix);
        status.append(FirstLine((*table)[static_cast<std::size_t>(selected)].Text));
    } else if (!search.empty()) {
        status.append(u"  |  No name begins with \"").append(FirstLine(search)).append(u"\"");
    }
    StatusLine.SetCaption(status);
}

} // namespace quorvel
