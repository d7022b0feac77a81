// The world outside the program, in memory: switches of the in-memory toolkit.
#include "tests/toolkit/Outside.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

#include <utility>

namespace outside {

// Maps the outside world onto switches of the in-memory toolkit. Constructors turn a switch on and
// destructors turn it back, so the scope of the object in a test bounds the effect. The state
// lives in the toolkit, which is why the Impl types are empty.
struct ClipboardHolder::Impl {};

ClipboardHolder::ClipboardHolder() {
    tk::memory::SetClipboardBusy(true);
}
ClipboardHolder::~ClipboardHolder() {
    Release();
}
void ClipboardHolder::Release() {
    tk::memory::SetClipboardBusy(false);
}

void EmptyClipboard() {
    tk::memory::SetClipboardText(std::nullopt);
}

void PutPictureOnClipboard() {
    // The order matters: setting the text also resets the other content to Nothing, so the picture
    // has to come second.
    tk::memory::SetClipboardText(std::nullopt);
    tk::memory::SetClipboardOther(tk::clipboard::Other::Picture);
}

struct FailingClipboardStep::Impl {};

FailingClipboardStep::FailingClipboardStep(tk::clipboard::Step step, int times) {
    tk::memory::FailClipboardStep(step, 5, times);
}
FailingClipboardStep::~FailingClipboardStep() {
    tk::memory::FailClipboardStep(tk::clipboard::Step::None);
}

WhileClipboardWaits::WhileClipboardWaits(std::function<void()> act) {
    tk::memory::WhileClipboardWaits(std::move(act));
}
WhileClipboardWaits::~WhileClipboardWaits() {
    tk::memory::WhileClipboardWaits(nullptr);
}

} // namespace outside
