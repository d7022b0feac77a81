// The program's entry point: the main window is the start-up window; closing
// it closes the About window too and ends the program with the loop's code.
#include "catalogue/CatalogText.h"
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "platform/shared/Policy.h"
#include "ui/about/frmAbout.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <exception>
#include <new>
#include <string>

namespace {

std::u16string Widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The last word before the program ends on a failure it cannot go on from,
// through the toolkit's one error report. The clipboard is only ever replaced
// whole, after the new text is complete, so a failure leaves it as it was.
[[noreturn]] void EndWith(int number, const std::u16string& what) {
    tk::ReportError(tk::Error(number, what + u"\r\nThe clipboard is unchanged. The program cannot go on."));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        quorvel::Form1 form(quorvel::ReadResourceCatalogBytes); // the texts in this executable, in place
        form.showAbout = quorvel::ShowAboutWindow;
        form.Start();
        return tk::RunMessageLoop();
    } catch (const quorvel::CatalogTextError& broken) {
        // A broken build or a damaged copy: say which text and end, never run half-empty.
        const bool missing = dynamic_cast<const quorvel::MissingCatalogText*>(&broken) != nullptr;
        EndWith(tk::policy::kResourceNotFound, u"This copy of the program is damaged: its catalogue text " +
                                                   Widened(broken.ResourceName()) +
                                                   (missing ? u" is missing." : u" is damaged."));
    } catch (const std::bad_alloc&) {
        EndWith(tk::policy::kOutOfMemory,
                u"The program ran out of memory (the collected text may be too large).");
    } catch (const tk::Error& error) {
        tk::ReportError(error);
    } catch (const std::exception& e) {
        EndWith(tk::policy::kInternalError,
                u"The program met an error it cannot handle: " + Widened(e.what()) + u".");
    } catch (...) {
        EndWith(tk::policy::kInternalError, u"The program met an error it cannot handle.");
    }
}
