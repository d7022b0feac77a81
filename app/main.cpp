// The program's entry point: the main window is the start-up window; the
// program ends when its last window closes.
#include "catalogue/CatalogText.h"
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "ui/about/frmAbout.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <exception>
#include <new>
#include <string>

namespace {

// The last word before the program ends on a failure it cannot go on from.
// The clipboard is only ever replaced whole, after the new text is complete, so
// a failure leaves it as it was; the message says so.
int EndWith(std::u16string_view what) {
    try {
        tk::ShowMessage(std::u16string(what) + u"\r\nThe clipboard is unchanged. The program cannot go on.",
                        u"API");
    } catch (...) {
        // Nothing more can be said.
    }
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        quorvel::Form1 form(quorvel::ReadResourceCatalogBytes); // the texts in this executable, in place
        form.showAbout = quorvel::ShowAboutWindow;
        form.Start();
        tk::RunMessageLoop();
    } catch (const quorvel::CatalogTextError& broken) {
        // A broken build or a damaged copy: say which text and end, never run half-empty.
        const std::string name = broken.ResourceName();
        const bool missing = dynamic_cast<const quorvel::MissingCatalogText*>(&broken) != nullptr;
        return EndWith(u"This copy of the program is damaged: its catalogue text " +
                       std::u16string(name.begin(), name.end()) +
                       (missing ? u" is missing." : u" is damaged."));
    } catch (const std::bad_alloc&) {
        return EndWith(u"The program ran out of memory (the collected text may be too large).");
    } catch (const std::exception& e) {
        const std::string what = e.what();
        return EndWith(u"The program met an error it cannot handle: " +
                       std::u16string(what.begin(), what.end()) + u".");
    } catch (...) {
        return EndWith(u"The program met an error it cannot handle.");
    }
    return 0;
}
