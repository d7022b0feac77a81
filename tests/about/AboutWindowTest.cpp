// The About window through the user's eyes: opening, closing, the drawn
// directions, the centring and the mail link. Runs on the in-memory toolkit
// natively and on real windows in the Windows build; the system calls go to a
// fake, so no animation is played and no mail program starts.
#include "AboutTestSupport.h"
#include "tests/toolkit/User.h"

#include "ui/about/AboutSettings.h"
#include "ui/about/AboutTexts.h"
#include "ui/about/frmAbout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#ifndef _WIN32
#include "tests/toolkit/memory/MemoryToolkit.h"
#endif

namespace quorvel {
namespace {

using testing::Animation;
using testing::Direction;
using testing::FakeSystem;
using testing::ScriptedRandom;

constexpr std::int16_t kEnter = 0x0D;
constexpr std::int16_t kEscape = 0x1B;

class AboutWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef _WIN32
        tk::memory::Reset();
#endif
        ASSERT_EQ(AboutWindow(), nullptr) << "an earlier test left the About window open";
    }
    void TearDown() override {
        if (frmAbout* open = AboutWindow())
            open->window.Close();
    }

    frmAbout& Open() {
        ShowAboutWindowWith(system.Services());
        frmAbout* form = AboutWindow();
        if (!form)
            throw std::logic_error("no About window after ShowAboutWindow");
        return *form;
    }

    FakeSystem system;
};

// ------------------------------------------------------------ the draw

TEST(DrawDirectionIndex, TakesTheWholePartOfTenTimesTheValueAndDrawsAgainAboveNine) {
    const float largestBelowOne = std::nextafter(1.0f, 0.0f);
    struct Case {
        std::deque<float> values;
        std::int32_t index;
        int draws;
    };
    const Case cases[] = {
        {{0.0f}, 0, 1},
        {{0.099999f}, 0, 1},
        {{0.1f}, 1, 1},
        {{0.55f}, 5, 1},
        {{0.9f}, 9, 1},
        {{largestBelowOne}, 9, 1},
        // Outside the generator's promise: 1 and above give 10 or more, drawn again.
        {{1.0f, 0.35f}, 3, 2},
        {{1.0f, std::numeric_limits<float>::infinity(), largestBelowOne}, 9, 3},
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.values = c.values;
        EXPECT_EQ(DrawDirectionIndex(random), c.index) << "first value " << c.values.front();
        EXPECT_EQ(random.draws, c.draws) << "first value " << c.values.front();
    }
}

TEST(DrawDirectionIndex, RefusesValuesThatGiveNoPosition) {
    for (const float value : {-0.01f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ScriptedRandom random;
        random.values = {value};
        EXPECT_THROW(DrawDirectionIndex(random), std::domain_error) << value;
    }
}

TEST(DrawDirectionIndex, EveryPositionComesUpAboutATenthOfTheTime) {
    ScriptedRandom random; // fixed seed: the same counts every run
    constexpr int kDraws = 100000;
    std::array<int, 10> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const std::int32_t index = DrawDirectionIndex(random);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 9);
        ++counts[static_cast<std::size_t>(index)];
    }
    // A tenth is 10000 with a standard deviation of about 95; allow five of them.
    for (std::size_t position = 0; position < counts.size(); ++position) {
        EXPECT_NEAR(counts[position], kDraws / 10, 475) << "position " << position;
    }
}

// ------------------------------------------------------------ centring

TEST(Centring, RoundsToWholeTwipsWithHalvesToEven) {
    const std::pair<float, std::int32_t> cases[] = {
        {11520.0f, 11520}, {5955.0f, 5955},  {11520.5f, 11520}, {11521.5f, 11522}, {5955.5f, 5956},
        {5955.25f, 5955},  {5955.75f, 5956}, {0.5f, 0},         {-2.5f, -2},       {-3.5f, -4},
    };
    for (const auto& [twips, whole] : cases)
        EXPECT_EQ(WholeTwips(twips), whole) << twips;
}

TEST(Centring, RefusesDimensionsBeyond32Bits) {
    for (const float twips :
         {3e9f, -3e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_THROW(WholeTwips(twips), std::overflow_error) << twips;
}

TEST(Centring, KeepsTheHalfTwipOfAnOddDifference) {
    EXPECT_EQ(CentredEdge(11520, 5955), 2782.5f);
    EXPECT_EQ(CentredEdge(WholeTwips(11520.5f), WholeTwips(5955.5f)), 2782.0f);
    EXPECT_EQ(CentredEdge(15360, 7545), 3907.5f);
    // A window larger than the screen goes above and left of it.
    EXPECT_EQ(CentredEdge(5000, 6001), -500.5f);
}

// On the screen the program works on: the monitor of the window it was
// opened from, wherever that monitor is among the others.
TEST_F(AboutWindowTest, OpensCentredOnTheScreen) {
#ifndef _WIN32
    tk::memory::SetScreenSize(15361, 11521);  // odd sizes: the edges end in .5
    tk::memory::SetScreenPlace(28800, -1500); // a monitor right of the first, a little higher
#endif
    frmAbout& form = Open();
    const float top =
        tk::ScreenTop() + CentredEdge(WholeTwips(tk::ScreenHeight()), WholeTwips(form.window.Height()));
    const float left =
        tk::ScreenLeft() + CentredEdge(WholeTwips(tk::ScreenWidth()), WholeTwips(form.window.Width()));
#ifndef _WIN32
    EXPECT_EQ(form.window.Top(), top);
    EXPECT_EQ(form.window.Left(), left);
    EXPECT_EQ(std::fmod(form.window.Top(), 1.0f), 0.5f);
#else
    // A real window sits on whole pixels of 15 twips.
    EXPECT_NEAR(form.window.Top(), top, 15.0f);
    EXPECT_NEAR(form.window.Left(), left, 15.0f);
#endif
}

// ------------------------------------------------------------ opening and closing

// Closing the program's main window closes the About window first: it slides
// out as it does when closed itself, and the shared reference is cleared.
TEST_F(AboutWindowTest, ClosingTheMainWindowClosesItFirst) {
    tk::Window main;
    tk::WindowArgs args;
    args.caption = u"API";
    args.clientWidth = 4500;
    args.clientHeight = 3000;
    args.mainWindow = true;
    main.Create(args);
    main.Show();
    bool aboutOpenAtUnload = true;
    main.onUnload = [&] { aboutOpenAtUnload = AboutWindow() != nullptr; };
    frmAbout& form = Open();
    const std::size_t slides = system.animations.size();
    main.Close();
    EXPECT_FALSE(aboutOpenAtUnload);
    EXPECT_FALSE(form.window.IsOpen());
    EXPECT_EQ(AboutWindow(), nullptr);
    ASSERT_EQ(system.animations.size(), slides + 1);
    EXPECT_TRUE(system.animations.back().flags & kAwHide);
}

TEST_F(AboutWindowTest, OpeningSetsTheTextsAndSlidesInOnce) {
    system.random->values = {0.25f}; // position 2: top to bottom
    frmAbout& form = Open();

    EXPECT_TRUE(form.window.IsOpen());
    EXPECT_TRUE(form.window.IsVisible());
    EXPECT_EQ(form.window.Caption(), u"About MyApp");
    EXPECT_EQ(form.Label9.Caption(), about::kCreditLine);
    EXPECT_EQ(form.Label3.Caption(), about::kWebAddress);
    EXPECT_EQ(form.Label2.Caption(), about::kContactAddress);
    EXPECT_EQ(form.Description.Caption(), about::kTextPicture);
    EXPECT_EQ(form.Label1.Caption(), about::kDescriptionLines);
    EXPECT_EQ(system.random->seeds, 1);

    ASSERT_EQ(system.animations.size(), 1u);
    const Animation& in = system.animations[0];
    EXPECT_EQ(in.handle, form.window.NativeHandle());
    EXPECT_EQ(in.milliseconds, 1000u);
    EXPECT_EQ(in.flags, 4u | kAwSlide | kAwActivate);
}

TEST_F(AboutWindowTest, ClosingSlidesOutInADirectionDrawnAnewWithoutReseeding) {
    system.random->values = {0.0f, 0.75f}; // in from the left, out towards the centre
    frmAbout& form = Open();
    user::Click(form.cmdOK);

    ASSERT_EQ(system.animations.size(), 2u);
    EXPECT_EQ(system.animations[0].flags, 1u | kAwSlide | kAwActivate);
    EXPECT_EQ(system.animations[1].flags, 16u | kAwHide | kAwSlide);
    EXPECT_EQ(system.animations[1].milliseconds, 1000u);
    EXPECT_EQ(system.random->seeds, 1);
    EXPECT_EQ(system.random->draws, 2);
}

TEST_F(AboutWindowTest, AboutWhileOpenShowsTheSameWindowWithoutASecondLoad) {
    frmAbout& first = Open();
    first.Label2.SetCaption(u"changed@quorvel.example");
    ShowAboutWindowWith(system.Services());
    ShowAboutWindowWith(system.Services());

    EXPECT_EQ(AboutWindow(), &first);
    EXPECT_EQ(system.animations.size(), 1u);
    EXPECT_EQ(system.random->seeds, 1);
    EXPECT_EQ(first.Label2.Caption(), u"changed@quorvel.example") << "the load step ran again";
#ifndef _WIN32
    EXPECT_EQ(tk::memory::OpenWindows().size(), 1u);
#endif
}

// About while its window is open behind another brings it to the front,
// shown and active, without a second load.
TEST_F(AboutWindowTest, AboutWhileOpenBehindAnotherWindowBringsItToTheFront) {
    frmAbout& about = Open();
    tk::Window other;
    other.Create({.caption = u"other", .clientWidth = 3000, .clientHeight = 2000});
    other.Show();
    ASSERT_TRUE(other.IsActive());
    ASSERT_FALSE(about.window.IsActive());

    ShowAboutWindowWith(system.Services());
    EXPECT_EQ(AboutWindow(), &about);
    EXPECT_TRUE(about.window.IsVisible());
    EXPECT_TRUE(about.window.IsActive());
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(system.animations.size(), 1u) << "no second slide-in";
    other.Close();
}

TEST_F(AboutWindowTest, AboutAfterACloseMakesANewWindowThatLoadsAgain) {
    frmAbout& first = Open();
    user::Click(first.cmdOK);
    ASSERT_EQ(AboutWindow(), nullptr);

    frmAbout& second = Open();
    EXPECT_TRUE(second.window.IsOpen());
    EXPECT_EQ(second.Label9.Caption(), about::kCreditLine);
    EXPECT_EQ(system.random->seeds, 2);
    ASSERT_EQ(system.animations.size(), 3u);
    EXPECT_NE(system.animations[2].flags & kAwActivate, 0u);
    EXPECT_EQ(system.animations[2].handle, second.window.NativeHandle());
}

enum class CloseBy { OkButton, Enter, Esc, CloseBox };

class AboutCloseTest : public AboutWindowTest, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(AboutCloseTest, EveryWayOfClosingSlidesOutAndClearsTheReference) {
    frmAbout& form = Open();
    switch (GetParam()) {
    case CloseBy::OkButton:
        user::Click(form.cmdOK);
        break;
    case CloseBy::Enter:
        user::Key(form.cmdOK, kEnter);
        break;
    case CloseBy::Esc:
        user::Key(form.cmdOK, kEscape);
        break;
    case CloseBy::CloseBox:
        user::Close(form.window);
        break;
    }
    EXPECT_FALSE(form.window.IsOpen());
    EXPECT_EQ(AboutWindow(), nullptr);
    ASSERT_EQ(system.animations.size(), 2u);
    EXPECT_EQ(system.animations[1].flags & ~0xFFFFu, kAwHide | kAwSlide);
    EXPECT_EQ(system.random->seeds, 1);
}

std::string CloseByName(const ::testing::TestParamInfo<CloseBy>& info) {
    constexpr const char* names[] = {"OkButton", "Enter", "Esc", "CloseBox"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutCloseTest,
                         ::testing::Values(CloseBy::OkButton, CloseBy::Enter, CloseBy::Esc,
                                           CloseBy::CloseBox),
                         CloseByName);

#ifndef _WIN32 // hundreds of real windows would take minutes under Wine
TEST_F(AboutWindowTest, OpeningMovementsFollowTheDirectionTable) {
    // Over many openings: the centre and the top-left diagonal come up a fifth
    // of the time each, as each sits in two positions; the six others a tenth;
    // never both negative directions at once (10).
    constexpr int kOpenings = 400;
    std::map<std::uint32_t, int> counts;
    for (int i = 0; i < kOpenings; ++i) {
        Open().window.Close();
        ASSERT_EQ(system.animations.size(), 2u * (i + 1));
        ++counts[Direction(system.animations[2u * i])];
    }
    // Standard deviations: 8 for a fifth, 6 for a tenth; allow five of them.
    const std::map<std::uint32_t, std::pair<int, int>> expected = {
        {1, {40, 30}}, {2, {40, 30}}, {4, {40, 30}}, {5, {80, 40}},
        {6, {40, 30}}, {8, {40, 30}}, {9, {40, 30}}, {16, {80, 40}},
    };
    for (const auto& [direction, count] : counts)
        EXPECT_TRUE(expected.count(direction)) << "unexpected direction " << direction;
    for (const auto& [direction, bound] : expected)
        EXPECT_NEAR(counts[direction], bound.first, bound.second) << "direction " << direction;
}
#endif

// ------------------------------------------------------------ ignore and continue

TEST_F(AboutWindowTest, AFailingAnimationStopsNeitherOpeningNorClosing) {
    system.animateFails = true;
    frmAbout& form = Open();
    EXPECT_TRUE(form.window.IsVisible()) << "the show request completes without the animation";
    EXPECT_EQ(form.Label1.Caption(), about::kDescriptionLines);
#ifndef _WIN32
    EXPECT_EQ(tk::memory::CallsTo("Refresh").size(), 1u) << "the repaint after the animation was skipped";
#endif
    user::Click(form.cmdOK);
    EXPECT_FALSE(form.window.IsOpen());
    EXPECT_EQ(AboutWindow(), nullptr);
    EXPECT_EQ(system.animations.size(), 2u);
}

// Running out of memory is no failure of a step to skip: it goes on to the
// program's error report.
TEST_F(AboutWindowTest, RunningOutOfMemoryIsNeverIgnored) {
    system.animateRunsOutOfMemory = true;
    EXPECT_THROW(ShowAboutWindowWith(system.Services()), std::bad_alloc);
    system.animateRunsOutOfMemory = false;
}

TEST_F(AboutWindowTest, AFailingGeneratorLeavesTheLastDrawnPositionAndGoesOn) {
    system.random->seedFails = true;
    system.random->nextFails = true;
    frmAbout& form = Open();
    // No draw succeeded: position 0 (left to right) stays.
    ASSERT_EQ(system.animations.size(), 1u);
    EXPECT_EQ(system.animations[0].flags, 1u | kAwSlide | kAwActivate);
    EXPECT_EQ(form.DirectionIndex, 0);

    system.random->nextFails = false;
    system.random->values = {-0.5f}; // a value below 0 gives no position either
    user::Close(form.window);
    ASSERT_EQ(system.animations.size(), 2u);
    EXPECT_EQ(system.animations[1].flags, 1u | kAwHide | kAwSlide);
    EXPECT_EQ(AboutWindow(), nullptr);
}

// ------------------------------------------------------------ the mail link

TEST(MailtoLink, PutsMailtoBeforeTheAddressUnchanged) {
    const std::pair<std::u16string_view, std::string_view> cases[] = {
        {u"", "mailto:"},
        {u"mail@quorvel.example", "mailto:mail@quorvel.example"},
        {u"a b@x.example?subject=Hi&body=%20", "mailto:a b@x.example?subject=Hi&body=%20"},
        {u"not an address", "mailto:not an address"},
        {u"j\u00FCrgen@x.example", "mailto:j?rgen@x.example"},
    };
    for (const auto& [address, link] : cases)
        EXPECT_EQ(MailtoLink(address), link);
}

TEST_F(AboutWindowTest, ClickingTheContactAddressOpensAMailMessage) {
    frmAbout& form = Open();
    user::Click(form.Label2);
    user::Click(form.Label2);
    user::Click(form.Label3); // the web address opens nothing

    ASSERT_EQ(system.shellCalls.size(), 2u);
    const testing::ShellCall& call = system.shellCalls[0];
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.operation, "Open");
    EXPECT_EQ(call.file, MailtoLink(about::kContactAddress));
    EXPECT_EQ(call.parameters, std::nullopt);
    EXPECT_EQ(call.directory, std::nullopt);
    EXPECT_EQ(call.showCommand, 1);
}

TEST_F(AboutWindowTest, AnEmptyAddressSendsMailtoAloneAndAFailingShellChangesNothing) {
    frmAbout& form = Open();
    form.Label2.SetCaption(u"");
    system.shellFails = true;
    user::Click(form.Label2);

    ASSERT_EQ(system.shellCalls.size(), 1u);
    EXPECT_EQ(system.shellCalls[0].file, "mailto:");
    EXPECT_TRUE(form.window.IsOpen());
    EXPECT_EQ(system.animations.size(), 1u);
}

// ------------------------------------------------------------ texts and look

TEST(AboutTexts, TheTextPictureIsFourteenLinesOfThirtyNineAsciiCharacters) {
    std::u16string_view rest = about::kTextPicture;
    int lines = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find(u"\r\n");
        ASSERT_NE(end, std::u16string_view::npos) << "line " << lines << " lacks its CR LF";
        const std::u16string_view line = rest.substr(0, end);
        EXPECT_EQ(line.size(), 39u) << "line " << lines;
        for (const char16_t c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "line " << lines << " character " << int(c);
        rest.remove_prefix(end + 2);
        ++lines;
    }
    EXPECT_EQ(lines, 14);
}

TEST(AboutTexts, TheDescriptionIsThreeLinesOfCyrillicText) {
    const std::u16string_view text = about::kDescriptionLines;
    EXPECT_NE(text.substr(text.size() - 2), u"\r\n");
    int breaks = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        breaks += text[i] == u'\r' && text[i + 1] == u'\n';
    EXPECT_EQ(breaks, 2);
    // One UTF-16 unit a letter: ASCII or the Cyrillic block, never the Latin-1
    // pieces a source read in the wrong encoding would give.
    int cyrillic = 0;
    for (const char16_t c : text) {
        EXPECT_TRUE(c < 0x80 || (c >= 0x0400 && c <= 0x04FF)) << int(c);
        cyrillic += c >= 0x0400;
    }
    EXPECT_GT(cyrillic, 100);
    EXPECT_NE(text.find(u'\u0451'), std::u16string_view::npos) << "the letter yo of \"найдёте\"";
}

TEST_F(AboutWindowTest, TheTextPictureGrowsAboutItsCentreAndKeepsItsTop) {
    frmAbout& form = Open();
    const tk::Place place = form.Description.CurrentPlace();
    EXPECT_EQ(place.top, 720);
    EXPECT_GT(place.width, 1605);
    EXPECT_NEAR(place.left + place.width / 2.0, 5062.5, 15.0);
    EXPECT_LE(place.left + place.width, 7455) << "the text picture runs off the window";
    EXPECT_GE(place.left, 120 + 2805) << "the text picture overlaps the picture";
}

} // namespace
} // namespace quorvel
