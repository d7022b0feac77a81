#pragma once
// The main window "API": the category and dialect lists, the name list with
// find-as-you-type, and the composition area with its clipboard commands.
//
// One handler per control event, named by the control and the event. State
// lives in the fields below; the catalogue tables are built by the load step.

#include "catalogue/Catalog.h"
#include "catalogue/CatalogText.h"
#include "platform/Toolkit.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel {

class Form1 {
  public:
    explicit Form1(CatalogReader reader = ReadCatalogText);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Creates the window and its controls, hooks the handlers and shows the
    // window: the toolkit runs the initialise and load steps, then centres and
    // shows it. The focus ends in CB1. MissingCatalogText propagates.
    void Start();

    // Declared first so the controls go before the window they live on.
    tk::Window window;

    tk::ComboBox CB1;        // category: "Declarares", "Constants", "Types"
    tk::ComboBox CB2;        // dialect: "VB 6", "VB.NET", "VBA 7"
    tk::TextBox Text1;       // the composition area
    tk::ListBox LB1;         // the names of the shown table
    tk::TextBox Text2;       // the search box
    tk::OptionGroup Option1; // 0 "Private", 1 "Public"
    tk::Button Command1;     // "Copy"
    tk::Button Command2;     // "Append"
    tk::Button Command3;     // "Clear"
    tk::Button Command4;     // "Add selected"
    tk::Button Command5;     // "About"

    Catalog catalog;
    bool CatalogLoaded = false;
    std::u16string ScopePrefix; // "Private " or "Public "
    // The first entry of the letter group the last search found.
    std::int32_t SearchStart = 0;

    // Opens the About window; set by the program (nothing happens while unset).
    std::function<void()> showAbout;

    // Handlers.
    void Form_Initialize();
    void Form_Load();
    void CB1_Click();                                              // the list fill
    void CB2_Click();                                              // the dialect switch
    void Text2_Change();                                           // find-as-you-type
    void Text2_KeyDown(std::int16_t& keyCode, std::int16_t shift); // Up and Down step LB1
    void Text2_KeyPress(std::int16_t& keyAscii);                   // Enter adds
    void LB1_KeyPress(std::int16_t& keyAscii);                     // Enter adds
    void Option1_Click(std::int16_t index);                        // the scope switch
    void Command1_Click();                                         // Copy
    void Command2_Click();                                         // Append
    void Command3_Click();                                         // Clear
    void Command4_Click();                                         // Add selected
    void Command5_Click();                                         // About

  private:
    void CreateControls();
    void HookHandlers();
    void ClipboardBusyMessage(std::u16string_view what);
};

} // namespace quorvel
