// The parts of the toolkit that both implementations share.
#include "platform/Toolkit.h"

#include <chrono>
#include <utility>

namespace tk {

namespace {
std::string Narrow(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}
} // namespace

Error::Error(int number, std::u16string description)
    : std::runtime_error(Narrow(description)), number_(number), description_(std::move(description)) {}

// splitmix64: small, fast and evenly spread; seeded from the clock.
void Random::SeedFromClock() {
    state_ = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

float Random::Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // 24 random bits give every float in [0, 1) a step of 2^-24, so r < 1 always.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

} // namespace tk
