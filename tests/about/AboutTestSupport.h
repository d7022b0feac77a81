#pragma once
// What the About window tests hand the window instead of the system: a
// generator that plays given values (then goes on as a fixed-seed generator)
// and recorders of the animation and shell calls.

#include "platform/Toolkit.h"
#include "ui/about/frmAbout.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

// Plays `values` first; afterwards the toolkit's own generator, never seeded
// from the clock, so every run draws the same numbers.
class ScriptedRandom : public tk::Random {
  public:
    std::deque<float> values;
    int seeds = 0;
    int draws = 0;
    bool seedFails = false;
    bool nextFails = false;

    void SeedFromClock() override {
        ++seeds;
        if (seedFails)
            throw tk::Error(5, u"seed failed");
    }
    float Next() override {
        ++draws;
        if (nextFails)
            throw tk::Error(5, u"generator failed");
        if (values.empty())
            return tk::Random::Next();
        const float value = values.front();
        values.pop_front();
        return value;
    }
};

struct Animation {
    void* handle;
    std::uint32_t milliseconds;
    std::uint32_t flags;
};

struct ShellCall {
    void* owner;
    std::optional<std::string> operation, file, parameters, directory;
    int showCommand;
};

// The system as the About window sees it in a test.
struct FakeSystem {
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::vector<Animation> animations;
    std::vector<ShellCall> shellCalls;
    bool animateFails = false;
    bool animateRunsOutOfMemory = false;
    bool shellFails = false;

    AboutServices Services() {
        AboutServices services;
        services.random = random;
        services.animateWindow = [this](void* handle, std::uint32_t ms, std::uint32_t flags) {
            animations.push_back({handle, ms, flags});
            if (animateFails)
                throw tk::Error(453, u"AnimateWindow is missing");
            if (animateRunsOutOfMemory)
                throw std::bad_alloc();
            return true;
        };
        services.shellExecute = [this](void* owner, const char* operation, const char* file,
                                       const char* parameters, const char* directory, int show) -> void* {
            auto text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
            shellCalls.push_back(
                {owner, text(operation), text(file), text(parameters), text(directory), show});
            if (shellFails)
                throw tk::Error(5, u"no handler for mailto");
            return nullptr;
        };
        return services;
    }
};

// The direction part of an AnimateWindow call's flags.
inline std::uint32_t Direction(const Animation& a) {
    return a.flags & 0xFFFF;
}

} // namespace quorvel::testing
