#pragma once
// Twips (1/1440 inch) to pixels at a given DPI: 15 twips a pixel at 96 DPI.
// The one place where places and sizes become pixels.

namespace tk {

constexpr int kTwipsPerInch = 1440;

// Rounds to the nearest pixel, halves away from zero (as MulDiv does).
constexpr int TwipsToPixels(int twips, int dpi) {
    const long long product = static_cast<long long>(twips) * dpi;
    const long long half = kTwipsPerInch / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kTwipsPerInch
                                         : -((-product + half) / kTwipsPerInch));
}

constexpr float PixelsToTwips(int pixels, int dpi) {
    return static_cast<float>(pixels) * kTwipsPerInch / static_cast<float>(dpi);
}

static_assert(TwipsToPixels(9495, 96) == 633 && TwipsToPixels(6375, 96) == 425);
static_assert(TwipsToPixels(15, 144) == 2);

} // namespace tk
