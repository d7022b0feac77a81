#pragma once
// What the contract tests share: a window with a few controls, a log of the
// events they raise, and waiting for a state with a deadline.

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tk::testing {

// Pumps the toolkit's messages until `done` holds or two seconds have passed.
inline bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        DoEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
}

// Resets the toolkit's test state, where it has any. (The world outside the
// program is in tests/toolkit/Outside.h.)
void ResetToolkit();

class ContractTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetToolkit(); }
    void TearDown() override {
        for (Window* w : {&window, &other}) {
            w->onUnload = nullptr;
            if (w->IsOpen())
                w->Close();
        }
        DoEvents();
    }

    // A window of 300 by 200 pixels at 96 DPI.
    void MakeWindow(Frame frame = Frame::Sizable) {
        WindowArgs args;
        args.caption = u"Contract";
        args.clientWidth = 4500;
        args.clientHeight = 3000;
        args.frame = frame;
        window.Create(args);
    }

    void Record(std::string event) { events.push_back(std::move(event)); }

    Window window, other;
    std::vector<std::string> events;
};

} // namespace tk::testing
