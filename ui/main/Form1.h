#pragma once
// The main window "API": the category and dialect lists, the name list with
// find-as-you-type, and the composition area with its clipboard commands.
//
// One handler per control event, named by the control and the event. State
// lives in the fields below; the load step opens the catalogue.

#include "catalogue/Catalog.h"
#include "catalogue/CatalogText.h"
#include "catalogue/EntryNeeds.h"
#include "catalogue/ValueSearch.h"
#include "platform/Toolkit.h"
#include "ui/main/Composition.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class Form1 {
  public:
    // `source` gives the catalogue texts in place: the program's resources, or a test's fixture.
    explicit Form1(CatalogSource source);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Creates the window and its controls, hooks the handlers and shows the
    // window: the toolkit runs the initialise and load steps, then centres and
    // shows it. The focus ends in CB1. MissingCatalogText propagates.
    void Start();

    // Declared first so the controls go before the window they live on.
    tk::Window window;

    tk::ComboBox CB1;        // category: "Declarares", "Constants", "Types"
    tk::ComboBox CB2;        // dialect: "VB 6", "VB.NET", "VBA 7", "VB.NET x64"
    tk::TextBox Text1;       // the composition area
    tk::ListBox LB1;         // the names of the shown kind, drawn from the catalogue
    tk::TextBox Text2;       // the search box
    tk::OptionGroup Option1; // 0 "Private", 1 "Public"
    tk::Button Command1;     // "Copy"
    tk::Button Command2;     // "Append"
    tk::Button Command3;     // "Clear"
    tk::Button Command4;     // "Add selected"
    tk::Button Command5;     // "About"
    tk::CheckBox Check1;     // "Part of name": the search finds names holding the text anywhere
    tk::Label StatusLine;    // names listed, what Add will add, or a miss
    tk::Label DetailsLine;   // what the selected entry is

    Catalog catalog;
    bool CatalogLoaded = false;
    // The first entry of the letter group the last search found.
    std::int32_t SearchStart = 0;

    // Opens the About window; set by the program (nothing happens while unset).
    std::function<void()> showAbout;

    // The clock that paces the composition area's repaints during a burst of
    // Adds; a test gives its own.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
    // While Adds come faster than the message loop runs out of input (a held
    // key), Text1 is painted at once when its last such paint is this long ago.
    static constexpr std::chrono::milliseconds kLongestUnpainted{100};

    // What the entries need besides themselves, looked up on first use.
    EntryNeeds needs;
    // What was collected, under the scope keyword, in the dialect; Text1 shows
    // its rendering. Its entries are what counts as collected.
    Composition composition{catalog};

    // Handlers. Text2_KeyDown steps LB1 with the arrows, the Page keys and
    // Ctrl+Home/End; Form_KeyDown takes Ctrl+Z back; Text1_Change takes the
    // user's edits into the composition.
    void Form_Load();
    void Form_Resize();                                            // anchors the controls
    void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift);  // Ctrl+Z undoes, Ctrl+Tab follows a lead
    void CB1_Click();                                              // the list fill
    void CB2_Click();                                              // the dialect switch
    void Text1_Change();                                           // a hand edit
    void Text2_Change();                                           // find-as-you-type
    void Text2_KeyDown(std::int16_t& keyCode, std::int16_t shift); // steps LB1
    void Text2_KeyPress(std::int16_t& keyAscii);                   // Enter adds
    void LB1_KeyPress(std::int16_t& keyAscii);                     // Enter adds
    void LB1_KeyDown(std::int16_t& keyCode, std::int16_t shift);   // notes Shift with Enter
    void LB1_ContextMenu();                                        // the shortcut menu
    void LB1_Click();                                              // the status line follows
    void LB1_DblClick();                                           // adds
    void Option1_Click(std::int16_t index);                        // the scope switch
    void Command1_Click();                                         // Copy
    void Command2_Click();                                         // Append
    void Command3_Click();                                         // Clear
    void Command4_Click();                                         // Add selected
    void Command5_Click();                                         // About
    void Check1_Click();                                           // the search mode
    // Adds the selected entry after the structures it needs and, with
    // `constants`, the constants of the enumerations it takes (Shift+Enter and
    // the list's shortcut menu).
    void AddWithNeeds(bool constants);

    // Opens the selected entry's page of the Windows API documentation (F1).
    void OpenDocumentation();

    // The window's client area as designed, twips; the status and details
    // lines add their height.
    static constexpr int kDesignWidth = 9495, kDesignHeight = 6375, kStatusHeight = 570;

    // How the search box's text was looked up last.
    struct SearchOutcome {
        enum class Mode {
            Prefix, // the names that begin with it: the whole list, the first of them selected
            Part,   // the names that hold it: only those listed
            Value,  // the constants of that value: only those listed
        } mode = Mode::Prefix;
        std::u16string text;        // what was searched: no blanks around it, no leading "*"
        bool firstLineOnly = false; // the box held more lines, which were not searched
        bool byExport = false;      // Prefix: found by the export of a declaration
        ValueReading value;         // Value: the number read
        // Prefix: another category that holds the name itself (or, when the
        // shown one has none that begins with it, a name that does), which
        // Ctrl+Tab shows with that name selected; -1 when none does.
        std::int32_t leadKind = -1, leadEntry = -1;
        bool leadExact = false; // the lead is the name itself
    };
    const SearchOutcome& LastSearch() const { return search_; }
    // The catalogue position of a list position, -1 outside the list.
    std::int32_t EntryAt(std::int32_t listPosition) const;

  private:
    float openWidth_ = 0, openHeight_ = 0; // the client area as it opened, twips
    void CreateControls();
    void HookHandlers();
    // Wraps a hooked handler: an error it does not trap is reported in the
    // window (HandlerFailed) and goes no further, so the program goes on.
    template <class... A> void Guard(std::function<void(A...)>& handler);
    // Says in the status line that a step failed and why; the composition and
    // its Undo history stay as they were, and Text1 shows the composition.
    void HandlerFailed(std::exception_ptr error) noexcept;
    void ClipboardBusyMessage(std::u16string_view what);
    void ClipboardFailed(const tk::clipboard::Result& result, std::u16string_view what);
    void ShowClipboardWait();
    void ShowTransientStatus(const std::u16string& message);
    // Looks the search box's text up in the shown kind: `typed` when the text
    // changed, so an empty text selects the first name.
    void SearchShownTable(bool typed);
    // The list shows the whole kind, or only `entries` (filtered_).
    void ShowWholeList(Category kind);
    void ShowOnly(Category kind, std::vector<std::int32_t> entries);
    void ShowStatus();
    // Text1 shows the whole composition, or what the last Add added to it; the
    // end in view either way.
    void ShowComposition();
    void ShowAdded(std::u16string_view added);
    // Paints Text1 at once when it was last painted so kLongestUnpainted ago.
    void KeepPainted();
    std::optional<std::chrono::steady_clock::time_point> painted_;
    // Text1 held `shown`, the rendering before a change: only what differs from
    // its longest common beginning with the new rendering is replaced.
    void ShowChangeFrom(const std::u16string& shown);
    // Runs `put`, which gives Text1 a text and says whether it took all of it.
    bool Put(const std::function<bool()>& put);
    // Whether Text1 took the text it was given; see viewWhole_.
    void ViewTook(bool whole);
    void Undo();
    // Looks for the search text in the other two categories (search_'s lead).
    void FindLead(Category shown, bool selected);
    // Shows the category the lead names, with its name selected (Ctrl+Tab).
    bool FollowLead();
    // The selected entry of the shown table, or false.
    bool SelectedEntry(EntryRef& entry) const;
    // Appends the entries, each as Add composes it, as one step that Undo
    // takes back; with skipCollected, only those not collected yet. False when
    // nothing was appended.
    bool AddEntries(const std::vector<EntryRef>& entries, bool skipCollected);
    // Enter's KeyPress follows its KeyDown: whether Shift was held with it.
    bool enterWithShift_ = false;
    // The program is setting Text1, so its Change is not the user's edit.
    bool showing_ = false;
    // Undo is putting the dialect list back: the switch is no new step.
    bool undoing_ = false;
    // Text1 holds the whole rendering. When it refused a text it holds part of
    // it; until it takes the whole again it is read-only and every change
    // sets it whole.
    bool viewWhole_ = true;
    SearchOutcome search_;
    // What the list shows: the whole of listKind_, or only shown_ in that
    // order. listKind_ -1: nothing yet, so the next list fill is fresh.
    std::int32_t listKind_ = -1;
    bool filtered_ = false;
    std::vector<std::int32_t> shown_;
};

} // namespace quorvel
