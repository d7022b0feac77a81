// The contract tests' reset, in memory: the toolkit's switches go back.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/memory/MemoryToolkit.h"

namespace tk::testing {

void ResetToolkit() {
    memory::Reset();
}

} // namespace tk::testing
