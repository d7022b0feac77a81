// The contract tests' reset on Windows: real controls keep no test state.
#include "tests/platform/ContractFixture.h"

namespace tk::testing {

void ResetToolkit() {}

} // namespace tk::testing
