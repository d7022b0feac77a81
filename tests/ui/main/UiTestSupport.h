#pragma once
// What the main window's tests need around the window: a small catalogue
// written in the test, and the message boxes the program shows. The same test sources run
// natively on the in-memory toolkit and under Wine on real controls; the few
// things that differ live in UiTestSupport_memory.cpp and _win32.cpp.

#include "tests/catalogue/reference/CatalogTables.h"
#include "catalogue/CatalogText.h"
#include "ui/main/Form1.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

// Resource texts by type and id, one character a byte (none beyond 255).
using CatalogTexts = std::map<std::pair<std::string, int>, std::u16string>;

// Pieces joined as a stored text: each followed by CR LF, then the padding.
std::u16string StoredText(std::initializer_list<std::u16string_view> pieces);

// A source of `texts` as stored bytes, with the index the builder makes of
// them (INDEX 100); a text not among them is missing. `reads`, when given,
// records every read in order.
quorvel::CatalogSource FixtureReader(CatalogTexts texts,
                                     std::shared_ptr<std::vector<std::string>> reads = nullptr);
// `source` without one of the texts its index names, as in a broken build.
quorvel::CatalogSource Withholding(quorvel::CatalogSource source, std::string type, int id);

// A small catalogue whose names show the search rules:
//   declarations  AbortDoc, accept, Beep, CallMsgFilter, CommConfigDialog,
//                 ConfigurePort, CopyMemory, lclose, LoadLibrary
//                 (marks A a B C l L: letters in both cases, one letter in two runs)
//   constants     ABE_BOTTOM, BN_CLICKED, CB_ERR, DT_TOP, SW_HIDE, WM_CLOSE, WM_USER
//   types         POINT (two members), WINDOWPLACEMENT (empty record), WNDCLASS
// VB 6 declaration texts read `Declare Function <name> Lib "k32" () As Long`,
// VB.NET ones `Declare Function <name> Lib "k32" () As Integer`.
CatalogTexts SmallCatalog();
// The same with the generator's details of every entry (DETAILS 100, 101, 102):
//   declarations  k32.dll, each exported by its own name, since Windows 2000, winbase.h
//   constants     their values; DT_TOP in DRAW_TEXT_FORMAT, SW_HIDE in SHOW_WINDOW_CMD (winuser.h)
//   types         POINT 8 bytes, WINDOWPLACEMENT 44, WNDCLASS 40 in 32 bits and 72 in 64 (windef.h,
//   winuser.h)
CatalogTexts SmallCatalogWithDetails();

// The forms' starting state: nothing is busy, no message has been shown, and
// questions are answered with No. Call at the start of each test. (Another
// program holding the clipboard, and the system failing a clipboard step, are
// in tests/toolkit/Outside.h.)
void ResetOutsideWorld();

// From now on the box refuses to hold more than `characters` characters, as
// a control short of memory would: a text set whole that is longer is refused
// (the box keeps what it held), a text put at its end is cut to what fits.
// In memory the toolkit's hook; on real controls the edit control's own limit
// for what is put at its end, and a procedure between the toolkit and the
// control that refuses WM_SETTEXT beyond it.
void RefuseTextBeyond(tk::TextBox& box, std::size_t characters);

// The texts of the message boxes shown since the last ResetOutsideWorld,
// each answered with OK, or a question with the answer set here.
std::vector<std::u16string> ShownMessages();
void AnswerQuestionsWith(bool yes);

// Pumps pending window messages until `done` holds or `seconds` pass.
bool WaitFor(const std::function<bool()>& done, double seconds = 5.0);

// The names of a kind, as a list shows them, and the items of a list, for
// comparing the two.
std::vector<std::u16string> NamesOf(const quorvel::Catalog& catalog, quorvel::Category kind);
std::vector<std::u16string> ItemsOf(const tk::ListBox& list);
// A kind of the catalogue as a whole table: each entry's name and its text in `dialect`.
quorvel::EntryTable TableOf(const quorvel::Catalog& catalog, quorvel::Category kind,
                            quorvel::Dialect dialect = quorvel::Dialect::VB6);

// Names as LB1 shows them: cut at the first NUL.
std::u16string Shown(std::u16string_view name);

} // namespace uitest
