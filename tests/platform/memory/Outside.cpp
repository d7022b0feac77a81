// The outside world of the contract tests, in memory: switches of the toolkit.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/memory/MemoryToolkit.h"

namespace tk::testing {

struct ClipboardHolder::Impl {};

ClipboardHolder::ClipboardHolder() : impl_(nullptr) {
    memory::SetClipboardBusy(true);
}
ClipboardHolder::~ClipboardHolder() {
    Release();
}
void ClipboardHolder::Release() {
    memory::SetClipboardBusy(false);
}

void EmptyClipboard() {
    memory::SetClipboardText(std::nullopt);
}
void ResetToolkit() {
    memory::Reset();
}

} // namespace tk::testing
