#pragma once
// The About window: a title, a picture, a text picture, the credit line, a
// short description, a rights notice and two addresses. It slides onto the
// screen in a randomly drawn direction when it opens and off again, in a
// direction drawn anew, when it closes. A click on the contact address opens a
// new mail message to it.
//
// There is at most one About window, reached through the one shared reference
// behind ShowAboutWindow(); its unload step clears that reference, so the next
// ShowAboutWindow() makes a new window that runs its load step afresh.

#include "platform/Toolkit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel {

// The flags AnimateWindow is called with, besides the direction.
// (Named apart from the Win32 macros, which a Windows test may have defined.)
inline constexpr std::uint32_t kAwHide = 0x10000;
inline constexpr std::uint32_t kAwActivate = 0x20000;
inline constexpr std::uint32_t kAwSlide = 0x40000;
inline constexpr int kSwShowNormal = 1;

// What the About window asks of the system, replaceable so that tests can feed
// the generator's values and see the animation and shell calls. The defaults
// go to the toolkit.
struct AboutServices {
    std::shared_ptr<tk::Random> random = std::make_shared<tk::Random>();
    std::function<bool(void* nativeHandle, std::uint32_t milliseconds, std::uint32_t flags)> animateWindow =
        tk::sys::AnimateWindow;
    std::function<void*(void* owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand)>
        shellExecute = tk::sys::ShellExecuteA;
};

class frmAbout {
  public:
    explicit frmAbout(AboutServices services = {});

    // Creates the window and its controls on the first call, then shows the
    // window: the first show runs the load step, a later one only activates.
    void Show();

    tk::Window window;
    tk::PictureBox picIcon;
    tk::Label lblTitle;
    tk::Label Label9;
    tk::Label Description;
    tk::Label Label1;
    std::array<tk::Line, 2> Line1;
    tk::Label lblDisclaimer;
    tk::Label Label2;
    tk::Label Label3;
    tk::Button cmdOK;

    // The AnimateWindow directions, filled by the load step.
    std::array<std::int32_t, 10> DirectionTable{};
    // The position of DirectionTable drawn last, 0 to 9.
    std::int32_t DirectionIndex = 0;
    // The centring's work values: the screen's and the window's dimension in
    // whole twips.
    std::int32_t ScreenTwips = 0;
    std::int32_t WindowTwips = 0;

    void Form_Load();
    void Form_Unload();
    void cmdOK_Click();
    void Label2_Click();

  private:
    void CreateControls();
    void DrawDirection();
    void Animate(std::uint32_t flags);

    AboutServices services_;
    bool created_ = false;
};

// Draws a position of the direction table: the whole part of r * 10 (single
// precision) for the generator's next value r, drawn again while above 9.
// Throws std::domain_error for a value below 0 or not a number.
std::int32_t DrawDirectionIndex(tk::Random& random);

// A dimension in twips to the nearest whole twip, a half to the even
// neighbour. Throws std::overflow_error when it does not fit 32 bits.
std::int32_t WholeTwips(float twips);

// The edge that centres a window of `window` twips on a screen of `screen`
// twips: screen / 2 - window / 2 in double precision, handed on as a float,
// so it may end in .5.
float CentredEdge(std::int32_t screen, std::int32_t window);

// "mailto:" followed by the address in 8-bit text, unchanged and untested;
// a character outside ASCII becomes '?'.
std::string MailtoLink(std::u16string_view address);

// The main window's "About": creates the About window when there is none and
// shows it. While it is open, shows the same window again.
void ShowAboutWindow();
// The same, with the services a newly made window gets (for tests).
void ShowAboutWindowWith(const AboutServices& services);
// The one shared reference: the open About window, or null.
frmAbout* AboutWindow();

} // namespace quorvel
