// The start-up benchmark's second floor: the main window as the program makes
// it (the same toolkit, controls, manifest and message loop) over an empty
// catalogue, so that the start-up's figure can be told apart into the window's
// and the catalogue's (see startup.cpp).
#include "catalogue/CatalogIndex.h"
#include "platform/Toolkit.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const auto none = [](std::string_view type, int id) -> std::string_view {
        throw quorvel::MissingCatalogText(type, id);
    };
    const std::string index = quorvel::catalog_index::Build(none);
    quorvel::Form1 form([&](std::string_view type, int id) -> std::string_view {
        return type == quorvel::catalog_index::kIndexType ? std::string_view(index) : none(type, id);
    });
    form.Start();
    tk::RunMessageLoop();
    return 0;
}
