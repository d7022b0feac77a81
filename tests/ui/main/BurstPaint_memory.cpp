// During a burst of Adds the composition area is painted at once whenever its
// last such paint is kLongestUnpainted ago, whatever input is still waiting;
// between those, Adds leave the painting to the system. On a fake clock.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

std::size_t RepaintsOf(const tk::Control& control) {
    std::size_t n = 0;
    for (const auto& call : tk::memory::CallsTo("Refresh"))
        n += call.handle == control.NativeHandle();
    return n;
}

TEST(BurstPaint, TheAreaIsPaintedAtOnceAtLeastEveryHundredMillisecondsOfAdds) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalog()));
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    form.clock = [&] { return now; };
    form.Start();
    ASSERT_EQ(quorvel::Form1::kLongestUnpainted, 100ms);

    struct Step {
        std::chrono::milliseconds after; // since the burst began
        std::size_t repaints;            // by then
    };
    // The first Add paints (nothing was painted for long); then one paint for
    // each 100 ms of Adds, counted from the last.
    const Step burst[] = {{0ms, 1},   {10ms, 1},  {50ms, 1},  {99ms, 1}, {100ms, 2},
                          {199ms, 2}, {200ms, 3}, {420ms, 4}, {519ms, 4}};
    const auto start = now;
    const std::size_t before = RepaintsOf(form.Text1);
    std::int32_t next = 0; // each Add a name of its own
    for (const Step& s : burst) {
        user::Select(form.LB1, next++);
        now = start + s.after;
        user::Key(form.LB1, tk::key::Return);
        EXPECT_EQ(RepaintsOf(form.Text1) - before, s.repaints) << "an Add at " << s.after.count() << " ms";
    }
    EXPECT_EQ(form.composition.Entries().size(), std::size(burst));
    EXPECT_EQ(form.composition.UndoSteps(), std::size(burst));
}

} // namespace
