#pragma once
// The main window the window-logic fuzzers drive: started once on the
// in-memory toolkit with the committed catalogue, then reused by every input.
#include "catalogue/CatalogText.h"
#include "tests/toolkit/memory/MemoryToolkit.h"
#include "ui/main/Form1.h"

#include <cstdlib>

inline quorvel::Form1& FuzzWindow() {
    static quorvel::Form1* form = [] {
        tk::memory::Reset();
        auto* f = new quorvel::Form1(quorvel::ReadEmbeddedCatalogBytes);
        f->Start();
        return f;
    }();
    return *form;
}

// Stops the run with a crash report when a property does not hold.
inline void Check(bool ok) {
    if (!ok)
        std::abort();
}
