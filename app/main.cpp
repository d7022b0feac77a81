// The program's entry point: the main window is the start-up window; the
// program ends when its last window closes.
#include "catalogue/CatalogText.h"
#include "platform/Toolkit.h"
#include "ui/about/frmAbout.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    quorvel::Form1 form;
    form.showAbout = quorvel::ShowAboutWindow;
    try {
        form.Start();
        tk::RunMessageLoop(); // the dialect switch reads two texts again
    } catch (const quorvel::MissingCatalogText& missing) {
        // A broken build: say which text is missing and end, never run half-empty.
        const std::string name = missing.ResourceName();
        tk::ShowMessage(u"This copy of the program is damaged: its catalogue text " +
                            std::u16string(name.begin(), name.end()) +
                            u" is missing.\r\nThe program cannot go on.",
                        u"API");
        return 1;
    }
    return 0;
}
