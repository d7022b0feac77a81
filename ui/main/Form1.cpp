#include "ui/main/Form1.h"

#include "catalogue/EntryDetails.h"
#include "catalogue/NameSearch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace quorvel {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

constexpr std::int16_t kEnter = 13; // the character code KeyPress hands over

// Places as designed, twips within the client area. Form_Resize moves the
// controls from these.
// The search box gives the check box beside it the room it had up to CB1.
constexpr tk::Place kCB1{6000, 120, 1935, 315}, kCB2{8040, 120, 1335, 315}, kText1{120, 3120, 9255, 3135},
    kLB1{120, 480, 7815, 2595}, kText2{120, 120, 4215, 285}, kCheck1{4455, 135, 1425, 255},
    kPrivateOption{8040, 480, 1335, 255}, kPublicOption{8040, 840, 1335, 255},
    kCommand1{8040, 1680, 1335, 255}, kCommand2{8040, 2040, 1335, 255}, kCommand3{8040, 2400, 1335, 255},
    kCommand4{8040, 1320, 1335, 255}, kCommand5{8040, 2760, 1335, 255}, kStatusLine{120, 6375, 9255, 255},
    kDetailsLine{120, 6645, 9255, 255};

constexpr int kSwShowNormal = 1;

std::u16string Number(long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Sets a flag for as long as it lives, so an error cannot leave it set.
class Holding {
  public:
    explicit Holding(bool& flag) : flag_(flag) { flag_ = true; }
    ~Holding() { flag_ = false; }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

  private:
    bool& flag_;
};

tk::Place Shifted(tk::Place place, int left, int top, int width, int height) {
    return {place.left + left, place.top + top, place.width + width, place.height + height};
}

} // namespace

Form1::Form1(CatalogSource source) : catalog(std::move(source)) {}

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
    Text1.Create({{w, kText1, 2}, /*multiLine*/ true, /*verticalScroll*/ true});
    LB1.Create({{w, kLB1, 3}, /*integralHeight*/ true});
    Text2.Create({{w, kText2, 4}});
    Option1.AddElement({{w, kPrivateOption, 5}, u"P&rivate", /*selected*/ true});
    Option1.AddElement({{w, kPublicOption, 6}, u"P&ublic"});
    Command1.Create({{w, kCommand1, 7}, u"&Copy"});
    Command2.Create({{w, kCommand2, 8}, u"&Append"});
    Command3.Create({{w, kCommand3, 9}, u"C&lear"});
    Command4.Create({{w, kCommand4, 10}, u"Add &selected"});
    Command5.Create({{w, kCommand5, 11}, u"A&bout"});
    // After the buttons in the tab order: Tab from the search box still
    // reaches the scope first; Alt+P reaches the box from anywhere.
    Check1.Create({{w, kCheck1, 12}, u"&Part of name"});
    tk::LabelArgs status;
    status.parent = w;
    status.place = kStatusLine;
    status.tabIndex = 13;
    status.endEllipsis = true;
    StatusLine.Create(status);
    status.place = kDetailsLine;
    status.tabIndex = 14;
    DetailsLine.Create(status);
}

void Form1::HookHandlers() {
    window.onLoad = [this] { Form_Load(); };
    window.onResize = [this] { Form_Resize(); };
    window.onKeyDown = [this](std::int16_t& keyCode, std::int16_t shift) { Form_KeyDown(keyCode, shift); };
    CB1.onClick = [this] { CB1_Click(); };
    CB2.onClick = [this] { CB2_Click(); };
    Text1.onChange = [this] { Text1_Change(); };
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
    Check1.onClick = [this] { Check1_Click(); };
    // Every handler but the load step, which opens the catalogue: a failure
    // there is the start-up's and ends the program.
    Guard(window.onResize);
    Guard(window.onKeyDown);
    Guard(CB1.onClick);
    Guard(CB2.onClick);
    Guard(Text1.onChange);
    Guard(Text2.onChange);
    Guard(Text2.onKeyDown);
    Guard(Text2.onKeyPress);
    Guard(LB1.onKeyPress);
    Guard(LB1.onKeyDown);
    Guard(LB1.onContextMenu);
    Guard(LB1.onClick);
    Guard(LB1.onDblClick);
    Guard(Option1.onClick);
    Guard(Command1.onClick);
    Guard(Command2.onClick);
    Guard(Command3.onClick);
    Guard(Command4.onClick);
    Guard(Command5.onClick);
    Guard(Check1.onClick);
}

template <class... A> void Form1::Guard(std::function<void(A...)>& handler) {
    handler = [this, inner = std::move(handler)](A... args) {
        try {
            inner(args...);
        } catch (...) {
            HandlerFailed(std::current_exception());
        }
    };
}

void Form1::HandlerFailed(std::exception_ptr error) noexcept {
    try {
        std::u16string why;
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            why = u"the program ran out of memory";
        } catch (const tk::Error& e) {
            why = u"error " + Number(e.Number()) + u": " + e.Description();
        } catch (const std::exception& e) {
            const std::string what = e.what();
            why = std::u16string(what.begin(), what.end());
        } catch (...) {
            why = u"an unknown error";
        }
        // A step that failed half way may have left Text1 behind the composition.
        if (viewWhole_ && Text1.Text() != composition.Text())
            ShowComposition();
        StatusLine.SetCaption(u"That step failed (" + why +
                              u"). The collected text and Ctrl+Z are as they were.");
    } catch (...) {
        // Nothing more can be said: the composition itself is untouched.
    }
}

void Form1::Form_Load() {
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
    catalog.Open();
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
    Check1.Move(Shifted(kCheck1, dx, 0, 0, 0));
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
    DetailsLine.Move(Shifted(kDetailsLine, 0, dy, dx, 0));
}

// Ctrl+Z anywhere in the window takes back the last change of the
// composition. The key is taken, so the search box does not undo its own
// typing as well. F1 anywhere opens the selected entry's documentation.
// Ctrl+Tab, when the status line names another category that holds the
// search text, shows it there (in the composition area it stays a tab).
void Form1::Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    if (keyCode == 'Z' && (shift & tk::key::CtrlMask) && !(shift & tk::key::AltMask)) {
        Undo();
        keyCode = 0;
    } else if (keyCode == tk::key::Tab && shift == tk::key::CtrlMask && !Text1.HasFocus()) {
        if (FollowLead())
            keyCode = 0;
    } else if (keyCode == tk::key::F1 && shift == 0) {
        OpenDocumentation();
        keyCode = 0;
    }
}

// The text in the search box is looked up in the new list at once; with none,
// the list shows the whole kind with nothing selected.
void Form1::CB1_Click() {
    if (!CatalogLoaded)
        return;
    listKind_ = -1; // filled afresh
    SearchShownTable(/*typed*/ false);
    ShowStatus();
}

// The list is given the kind's count; it asks the catalogue for the names it
// shows, so a kind of any size fills at once. Unchanged, it keeps its selection.
void Form1::ShowWholeList(Category kind) {
    if (listKind_ == static_cast<std::int32_t>(kind) && !filtered_)
        return;
    listKind_ = static_cast<std::int32_t>(kind);
    filtered_ = false;
    shown_.clear();
    LB1.SetVirtualItems(catalog.Count(kind), [this, kind](std::int32_t position) {
        return WidenCatalogBytes(catalog.Name(kind, position));
    });
}

// The list shows only `entries`, drawn from the catalogue as the whole list is.
void Form1::ShowOnly(Category kind, std::vector<std::int32_t> entries) {
    listKind_ = static_cast<std::int32_t>(kind);
    filtered_ = true;
    shown_ = std::move(entries);
    LB1.SetVirtualItems(static_cast<std::int32_t>(shown_.size()), [this, kind](std::int32_t position) {
        return WidenCatalogBytes(catalog.Name(kind, EntryAt(position)));
    });
}

std::int32_t Form1::EntryAt(std::int32_t listPosition) const {
    if (listPosition < 0 || listPosition >= LB1.ListCount())
        return -1;
    if (!filtered_)
        return listPosition;
    return static_cast<std::size_t>(listPosition) < shown_.size()
               ? shown_[static_cast<std::size_t>(listPosition)]
               : -1;
}

// Every entry collected is rendered again in the new dialect, as one step
// that Undo takes back; typed text stays as it is. Later Adds take the texts
// of the chosen syntax.
void Form1::CB2_Click() {
    if (!CatalogLoaded)
        return;
    const std::int16_t dialect = CB2.ListIndex();
    if (!undoing_ && Catalog::IsDialect(dialect) && composition.SetDialect(static_cast<Dialect>(dialect)))
        ShowComposition();
    ShowStatus();
}

// What the user typed, pasted or deleted in the composition area becomes
// typed text of the composition.
void Form1::Text1_Change() {
    if (showing_ || !viewWhole_)
        return;
    composition.TakeEdit(Text1.Text());
}

void Form1::Text2_Change() {
    SearchShownTable(/*typed*/ true);
    ShowStatus();
}

// The check box switches between the beginning and part of the name: the
// text is looked up again the other way.
void Form1::Check1_Click() {
    SearchShownTable(/*typed*/ false);
    ShowStatus();
}

// Looks the search text up in the shown kind, without the blanks around it:
//   - a number, in the constants, finds the constants of that value, listed
//     alone, grouped by family;
//   - with "Part of name", or after a leading "*", the names that hold the
//     text anywhere are listed alone, in table order;
//   - otherwise the whole kind is listed and the first name that begins with
//     the text selected, or, in the declarations, the first whose export
//     begins with it; nothing when none does, so that Add never adds a name
//     that was not asked for. The letter group is looked up in the shown
//     table's letter index every time, so a change of category or a pasted
//     text never searches from a stale place.
// The first name listed is selected, so Enter adds it.
void Form1::SearchShownTable(bool typed) {
    const std::u16string typedText = Text2.Text();
    const SearchText searched = SearchTextOf(typedText);
    std::u16string_view text = searched.text;
    bool part = Check1.Value();
    if (!text.empty() && text[0] == u'*') {
        part = true;
        text = SearchTextOf(text.substr(1)).text;
    }
    search_ = {};
    search_.text = text;
    search_.firstLineOnly = searched.firstLineOnly;
    const std::int32_t category = CB1.ListIndex();
    if (!Catalog::IsCategory(category))
        return;
    const auto kind = static_cast<Category>(category);
    std::vector<std::int32_t> found;
    if (kind == Category::Constants && LooksLikeValue(text)) {
        search_.mode = SearchOutcome::Mode::Value;
        search_.value = ReadValue(text);
        if (search_.value.status == ValueReading::Status::Number)
            FindConstantsOfValue(catalog, search_.value.value, found);
        ShowOnly(kind, std::move(found));
        LB1.SetListIndex(LB1.ListCount() > 0 ? 0 : -1);
        return;
    }
    if (part && !text.empty()) {
        search_.mode = SearchOutcome::Mode::Part;
        FindNamesContaining(catalog, kind, text, found);
        ShowOnly(kind, std::move(found));
        LB1.SetListIndex(LB1.ListCount() > 0 ? 0 : -1);
        return;
    }
    search_.mode = part ? SearchOutcome::Mode::Part : SearchOutcome::Mode::Prefix;
    ShowWholeList(kind);
    if (text.empty()) {
        if (typed && LB1.ListCount() > 0)
            LB1.SetListIndex(0);
        return;
    }
    std::int32_t at = -1;
    const std::int32_t mark = FindLetterMark(catalog, kind, text[0]);
    if (mark >= 0) {
        SearchStart = catalog.Mark(kind, mark).FirstIndex;
        at = text.size() < 2 ? SearchStart : FindNameBeginningWith(catalog, kind, text);
    }
    if (at < 0) {
        at = FindExportBeginningWith(catalog, kind, text);
        search_.byExport = at >= 0;
    }
    const bool hit = at >= 0 && at < LB1.ListCount();
    LB1.SetListIndex(hit ? at : -1);
    if (!search_.byExport && (!hit || catalog.Name(kind, at).size() != text.size()))
        FindLead(kind, hit);
}

// A name the shown category lacks may be in another: GWL_STYLE under
// "Declarares" is a constant, RECT (which finds Rectangle there) a type. The
// name itself is a lead wherever it is; a name that only begins with the text
// is one when the shown category has none.
void Form1::FindLead(Category shown, bool selected) {
    const std::u16string& text = search_.text;
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x7E || c <= 0x20; }))
        return;
    for (const bool exact : {true, false}) {
        if (!exact && selected)
            return;
        for (const Category other : {Category::Declarations, Category::Constants, Category::Types}) {
            if (other == shown)
                continue;
            const std::int32_t at = FindNameBeginningWith(catalog, other, text);
            if (at < 0 || (exact && catalog.Name(other, at).size() != text.size()))
                continue;
            search_.leadKind = static_cast<std::int32_t>(other);
            search_.leadEntry = at;
            search_.leadExact = exact;
            return;
        }
    }
}

bool Form1::FollowLead() {
    const SearchOutcome lead = search_;
    if (lead.leadKind < 0 || lead.leadKind >= CB1.ListCount())
        return false;
    CB1.SetListIndex(static_cast<std::int16_t>(lead.leadKind)); // looks the text up there
    if (LB1.ListIndex() != lead.leadEntry && lead.leadEntry < LB1.ListCount() && !filtered_) {
        LB1.SetListIndex(lead.leadEntry);
        ShowStatus();
    }
    return true;
}

// Up and Down step LB1 by one, Page Up and Page Down by a page, Ctrl+Home and
// Ctrl+End go to the first and last name; the focus stays in the search box.
void Form1::Text2_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    if (keyCode == tk::key::Return)
        enterWithShift_ = (shift & tk::key::ShiftMask) != 0;
    const std::int32_t selected = LB1.ListIndex();
    const std::int32_t last = LB1.ListCount() - 1;
    const std::int32_t page = std::max(1, LB1.VisibleRows() - 1); // as the list's own Page keys step
    const bool ctrl = (shift & tk::key::CtrlMask) != 0;
    std::int32_t to = selected;
    switch (keyCode) {
    case tk::key::Down:
        to = selected < last ? selected + 1 : selected;
        break;
    case tk::key::Up:
        to = selected > 0 ? selected - 1 : selected;
        break;
    case tk::key::PageDown:
        to = std::min(last, std::max(0, selected) + page);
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
        LB1.SetListIndex(to);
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

// Every entry collected is rendered again under the chosen keyword; typed
// text stays as it is.
void Form1::Option1_Click(std::int16_t index) {
    if (index != 0 && index != 1)
        return;
    if (composition.SetScope(static_cast<Scope>(index)))
        ShowComposition();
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
        ShowTransientStatus(nothing + (result.keptAll || result.after.text
                                           ? u": Windows refused the clipboard."
                                           : u": Windows refused the clipboard, and what it held is gone."));
        std::u16string message = u"Windows did not let the program " + StepInWords(result.step) +
                                 u" (error " + Number(static_cast<long>(result.error)) +
                                 u"), so nothing was " + std::u16string(what) + u".\r\n";
        // What the clipboard holds now, as the result says: the old text may
        // have come back, or been refused as well.
        if (result.keptAll)
            message += u"The clipboard holds what it held before.";
        else if (result.after.text)
            message += u"The clipboard holds its text again, but " + OtherInWords(result.before.other) +
                       u" it held besides is gone.";
        else if (result.before.text && result.before.other != tk::clipboard::Other::Nothing)
            message += u"What the clipboard held (its text and " + OtherInWords(result.before.other) +
                       u") is gone: it is empty now.";
        else if (result.before.text)
            message += u"What the clipboard held (its text) is gone: Windows refused it back too, so the "
                       u"clipboard is empty now.";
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

// With nothing collected, Copy and Append leave the user's clipboard alone
// and the status line says so; otherwise it says what went onto the clipboard.
void Form1::Command1_Click() {
    const std::u16string text = composition.Text();
    if (text.empty()) {
        ShowTransientStatus(u"Nothing collected to copy.");
        return;
    }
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
    const std::u16string text = composition.Text();
    if (text.empty()) {
        ShowTransientStatus(u"Nothing collected to append.");
        return;
    }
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

// The status line says what went, and that Ctrl+Z brings it back.
void Form1::Command3_Click() {
    if (composition.Empty()) {
        ShowTransientStatus(u"Nothing collected to clear.");
        return;
    }
    const auto& pieces = composition.Pieces();
    const auto entries = static_cast<std::size_t>(
        std::count_if(pieces.begin(), pieces.end(), [](const Composition::Piece& p) { return !p.typed; }));
    const bool typed = entries < pieces.size();
    const std::u16string what =
        entries == 0 ? std::u16string(u"your text")
                     : Counted(entries, u"entry", u"entries") + (typed ? u" and your text" : u"");
    const std::u16string size = SizeInWords(composition.Text());
    composition.Clear();
    ShowComposition();
    ShowTransientStatus(u"Cleared " + what + u", " + size + u"; Ctrl+Z brings it back.");
}

// An entry collected already (as Add rendered it, not edited since) comes
// no second time: the module would not compile with it twice.
void Form1::Command4_Click() {
    EntryRef entry;
    if (!SelectedEntry(entry))
        return;
    if (composition.Entries().count(entry)) {
        ShowTransientStatus(WidenCatalogBytes(catalog.Name(entry.kind, entry.index)) +
                            u" is collected already.");
        return;
    }
    AddEntries({entry}, /*skipCollected*/ false);
}

void Form1::AddWithNeeds(bool constants) {
    EntryRef entry;
    if (!SelectedEntry(entry))
        return;
    needs.Load(catalog);
    if (!AddEntries(needs.Plan(entry, constants), /*skipCollected*/ true))
        ShowTransientStatus(WidenCatalogBytes(catalog.Name(entry.kind, entry.index)) +
                            (constants ? u" and what it needs are collected already."
                                       : u" and the structures it needs are collected already."));
}

bool Form1::SelectedEntry(EntryRef& entry) const {
    const std::int32_t selected = EntryAt(LB1.ListIndex());
    const std::int32_t category = CB1.ListIndex();
    if (selected < 0 || !Catalog::IsCategory(category) ||
        selected >= catalog.Count(static_cast<Category>(category)))
        return false;
    entry = {static_cast<Category>(category), selected};
    return true;
}

// Adding with what an entry needs adds nothing that is collected already, the
// entry included; when every piece is, nothing changes, there is nothing to
// undo and the result is false. Constants that come together stand together,
// without an empty line between them. The status line then follows the list.
bool Form1::AddEntries(const std::vector<EntryRef>& entries, bool skipCollected) {
    std::set<EntryRef> collected = skipCollected ? composition.Entries() : std::set<EntryRef>{};
    std::vector<Composition::Piece> pieces;
    for (const EntryRef& e : entries) {
        if (e.index < 0 || e.index >= catalog.Count(e.kind))
            continue;
        if (skipCollected && !collected.insert(e).second)
            continue;
        if (!pieces.empty() && pieces.back().entry.kind == Category::Constants &&
            e.kind == Category::Constants)
            pieces.back().blankLineAfter = false;
        pieces.push_back(Composition::Entry(e));
    }
    if (pieces.empty())
        return false;
    ShowAdded(composition.Append(std::move(pieces)));
    ShowStatus();
    return true;
}

void Form1::Command5_Click() {
    if (showAbout)
        showAbout();
}

// The page goes to the system as the About window hands over its mail link;
// the status line says where, or that the system did not open it.
void Form1::OpenDocumentation() {
    EntryRef entry;
    if (!SelectedEntry(entry)) {
        ShowTransientStatus(u"F1 opens the documentation of the selected name: select one first.");
        return;
    }
    const std::string address =
        DocumentationAddress(catalog, entry.kind, entry.index, composition.CurrentDialect());
    const auto result = reinterpret_cast<std::intptr_t>(tk::sys::ShellExecuteA(
        window.NativeHandle(), "open", address.c_str(), nullptr, nullptr, kSwShowNormal));
    const std::u16string shown(address.begin(), address.end());
    if (result > 32)
        ShowTransientStatus(u"Opening " + shown);
    else
        ShowTransientStatus(u"Windows did not open the documentation (error " +
                            Number(static_cast<long>(result)) + u"): " + shown);
}

// Text1 takes a text from the program: its Change is no edit of the user's.
bool Form1::Put(const std::function<bool()>& put) {
    const Holding showing(showing_);
    return put();
}

void Form1::ShowComposition() {
    const std::u16string& text = composition.Text();
    const bool whole = Put([&] { return Text1.SetText(text); });
    Text1.SetSelStart(static_cast<std::int32_t>(text.size()));
    ViewTook(whole);
}

// Only the new text goes to the end of Text1, which scrolls it into view.
void Form1::ShowAdded(std::u16string_view added) {
    if (!viewWhole_)
        ShowComposition();
    else
        ViewTook(Put([&] { return Text1.AppendText(added); }));
    KeepPainted();
}

// The system paints a changed control only once no input is waiting, so a
// burst of Adds (a held Enter) would leave the area as it was until the end.
void Form1::KeepPainted() {
    const auto now = clock();
    if (painted_ && now - *painted_ < kLongestUnpainted)
        return;
    Text1.Refresh();
    painted_ = now;
}

void Form1::ShowChangeFrom(const std::u16string& shown) {
    if (!viewWhole_)
        return ShowComposition();
    const std::u16string& text = composition.Text();
    const auto common = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.end(), shown.begin(), shown.end()).first - text.begin());
    ViewTook(Put([&] {
        return Text1.ReplaceTail(static_cast<std::int32_t>(common), std::u16string_view(text).substr(common));
    }));
}

// A text Text1 refused (too large for it) stays in the composition: Copy and
// Append take all of it. The user is told once, and Text1 is read-only until
// it shows the whole composition again, so no edit is made to a part.
void Form1::ViewTook(bool whole) {
    if (whole == viewWhole_)
        return;
    viewWhole_ = whole;
    Text1.SetReadOnly(!whole);
    if (!whole)
        tk::ShowMessage(
            u"The composition area could not take all of the collected text, so it shows only part "
            u"of it and cannot be edited for now.\r\nNothing is lost: Copy and Append take the "
            u"whole collection. Clear or Ctrl+Z make it smaller.",
            u"API", &window);
}

// The composition goes back one step; the scope options and the dialect list
// follow it. Taking back an Add removes only its text from the end.
void Form1::Undo() {
    if (!composition.CanUndo())
        return;
    const std::u16string shown = composition.Text();
    composition.Undo();
    const auto scope = static_cast<std::int16_t>(composition.CurrentScope());
    if (scope < Option1.Count() && !Option1.Value(scope))
        Option1.SetValue(scope);
    const auto dialect = static_cast<std::int16_t>(composition.CurrentDialect());
    if (dialect != CB2.ListIndex() && dialect < CB2.ListCount()) {
        const Holding undoing(undoing_);
        CB2.SetListIndex(dialect); // the catalogue switches with it
    }
    ShowChangeFrom(shown);
    ShowStatus();
}

namespace {

// A searched text as the status line quotes it: cut where it is too long to read.
std::u16string Quoted(std::u16string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest)
        return u"\"" + std::u16string(text) + u"\"";
    return u"\"" + std::u16string(text.substr(0, kLongest)) + u"...\"";
}

// A category as the status line names what it holds.
std::u16string_view KindInWords(std::int32_t kind) {
    switch (kind) {
    case 0:
        return u"a declaration";
    case 1:
        return u"a constant";
    default:
        return u"a structure type";
    }
}
std::u16string_view CategoryCaption(std::int32_t kind) {
    switch (kind) {
    case 0:
        return u"\"Declarares\"";
    case 1:
        return u"\"Constants\"";
    default:
        return u"\"Types\"";
    }
}

// Why a text finds no name, beyond that it does not.
std::u16string_view WhyNoName(std::u16string_view text, Category kind) {
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x7E || c < 0x20; }))
        return u": names hold only letters, digits and underscores";
    if (kind != Category::Constants && LooksLikeValue(text))
        return u": a number finds the constants of that value, under \"Constants\"";
    return u"";
}

} // namespace

// What the list holds, then what Add would add: the first line it really
// adds of the selected entry, under the current keyword; or why the search
// text finds nothing. The details line says what the selected entry is. The
// labels cut what does not fit with an ellipsis.
void Form1::ShowStatus() {
    using Mode = SearchOutcome::Mode;
    const std::int32_t count = LB1.ListCount();
    const std::u16string& text = search_.text;
    const std::int32_t category = CB1.ListIndex();
    const Category kind =
        Catalog::IsCategory(category) ? static_cast<Category>(category) : Category::Declarations;
    std::u16string status;
    switch (search_.mode) {
    case Mode::Prefix:
        status = Counted(static_cast<std::size_t>(count), u"name", u"names");
        break;
    case Mode::Part:
        status = text.empty() ? Counted(static_cast<std::size_t>(count), u"name", u"names")
                 : count == 0
                     ? u"No name contains " + Quoted(text) + std::u16string(WhyNoName(text, kind))
                     : Counted(static_cast<std::size_t>(count), u"name contains ", u"names contain ") +
                           Quoted(text);
        break;
    case Mode::Value:
        switch (search_.value.status) {
        case ValueReading::Status::Number:
            status = count == 0 ? u"No constant has the value " + ValueInWords(search_.value.value)
                                : Counted(static_cast<std::size_t>(count), u"constant of value ",
                                          u"constants of value ") +
                                      ValueInWords(search_.value.value);
            break;
        case ValueReading::Status::TooLarge:
            status = Quoted(text) + u" does not fit in 32 bits: no constant has that value";
            break;
        case ValueReading::Status::NotANumber:
            status = Quoted(text) + u" is not a number: type it as 1400, -1, &H80070005 or 0x80070005";
            break;
        }
        break;
    }
    std::u16string lead;
    if (search_.leadKind >= 0 && search_.leadExact)
        lead.append(u"  |  ")
            .append(
                WidenCatalogBytes(catalog.Name(static_cast<Category>(search_.leadKind), search_.leadEntry)))
            .append(u" is ")
            .append(KindInWords(search_.leadKind))
            .append(u": Ctrl+Tab shows it");
    else if (search_.leadKind >= 0)
        lead.append(u"; names under ")
            .append(CategoryCaption(search_.leadKind))
            .append(u" do: Ctrl+Tab shows them");
    EntryRef entry;
    const bool selected = SelectedEntry(entry);
    if (selected) {
        if (search_.byExport)
            status.append(u"  |  export ").append(WidenCatalogBytes(catalog.Export(entry.kind, entry.index)));
        status.append(lead).append(u"  |  ").append(
            FirstAddedLine(catalog.EntryText(entry.kind, entry.index, composition.CurrentDialect()),
                           composition.CurrentScope()));
    } else if (search_.mode == Mode::Prefix && !text.empty()) {
        status.append(u"  |  No name begins with ")
            .append(Quoted(text))
            .append(WhyNoName(text, kind))
            .append(lead);
    }
    if (search_.firstLineOnly)
        status.append(u"  |  only the first line of the search text is searched");
    StatusLine.SetCaption(status);
    DetailsLine.SetCaption(
        selected ? DescribeEntry(catalog, entry.kind, entry.index, composition.CurrentDialect()) : u"");
}

} // namespace quorvel
