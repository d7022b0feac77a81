#include "ui/about/frmAbout.h"

#include "ui/about/AboutResources.h"
#include "ui/about/AboutSettings.h"
#include "ui/about/AboutTexts.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace quorvel {

namespace {

// The one shared reference to the About window. The unload step clears it.
frmAbout* sharedAbout = nullptr;
// The window closed last. Its unload step runs inside the toolkit's close,
// which goes on using the object afterwards, so it is discarded only when the
// next About window is made. Both are plain pointers, never destroyed at exit:
// by then the windows are closed, and the toolkit may already be gone.
frmAbout* closedAbout = nullptr;

// Runs one step of an ignore-and-continue sequence: a failing step is skipped
// without any report and the caller goes on with the next. Running out of
// memory is no step's failure: it goes on to the program's error report.
template <class Step> void IgnoreErrors(Step&& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
    }
}

constexpr std::uint32_t kAnimationMilliseconds = 1000;

constexpr tk::Color kNavy = tk::Rgb(0, 0, 128);
constexpr tk::Color kBlack = tk::Rgb(0, 0, 0);
constexpr tk::Color kBlue = tk::Rgb(0, 0, 255);
constexpr tk::Color kGrey = tk::Rgb(128, 128, 128);
constexpr tk::Color kWhite = tk::Rgb(255, 255, 255);
constexpr int kCyrillic = 204;

} // namespace

frmAbout::frmAbout(AboutServices services) : services_(std::move(services)) {}

void frmAbout::Show() {
    if (!created_) {
        CreateControls();
        created_ = true;
    }
    window.Show();
}

// The window as a table of its controls; places and sizes in twips.
void frmAbout::CreateControls() {
    window.Create({.caption = std::u16string(about::kCaption),
                   .clientWidth = 7455,
                   .clientHeight = 5505,
                   .frame = tk::Frame::FixedDialog,
                   .centerOnShow = false, // the load step centres it
                   .autoRedraw = true});
    window.onLoad = [this] { Form_Load(); };
    window.onUnload = [this] { Form_Unload(); };

    tk::Window* const parent = &window;

    cmdOK.Create({{parent, {6120, 4800, 1260, 465}, 0}, u"OK", /*isDefault=*/true, /*isCancel=*/true});
    cmdOK.onClick = [this] { cmdOK_Click(); };

    tk::PictureArgs picture;
    picture.parent = parent;
    picture.place = {120, 240, 2805, 3615};
    picture.tabIndex = 1;
    picture.jpegResource = QUORVEL_ABOUT_PICTURE;
    picture.sunkenBorder = true;
    picture.autoSize = true;
    picIcon.Create(picture);

    tk::LabelArgs title;
    title.parent = parent;
    title.place = {3000, 0, 4365, 465};
    title.tabIndex = 2;
    title.caption = std::u16string(about::kTitle);
    title.font = {u"Times New Roman", 20.25f, false, kCyrillic};
    title.foreColor = kNavy;
    title.defaultForeColor = false;
    title.align = tk::Align::Center;
    lblTitle.Create(title);

    tk::LabelArgs credit;
    credit.parent = parent;
    credit.place = {2880, 480, 4575, 375};
    credit.tabIndex = 3;
    credit.caption = u"Label9";
    credit.align = tk::Align::Center;
    credit.transparent = true;
    Label9.Create(credit);

    tk::LabelArgs textPicture;
    textPicture.parent = parent;
    textPicture.place = {4260, 720, 1605, 210};
    textPicture.tabIndex = 4;
    textPicture.caption = u"App Description";
    textPicture.font = {u"Courier New", 8.25f, false, kCyrillic};
    textPicture.foreColor = kBlack;
    textPicture.defaultForeColor = false;
    textPicture.align = tk::Align::Center;
    textPicture.autoSize = true;
    Description.Create(textPicture);

    tk::LabelArgs description;
    description.parent = parent;
    description.place = {120, 3960, 7215, 720};
    description.tabIndex = 5;
    description.border = true;
    Label1.Create(description);

    // An etched separator: white, 2 pixels, with the grey line drawn last one
    // pixel above it.
    Line1[0].Create({parent, 120, 4740, 5895, 4740, kWhite, 2});
    Line1[1].Create({parent, 120, 4725, 5895, 4725, kGrey, 1});

    tk::LabelArgs rights;
    rights.parent = parent;
    rights.place = {120, 4920, 2895, 225};
    rights.tabIndex = 6;
    rights.caption = std::u16string(about::kRightsNotice);
    rights.foreColor = kBlack;
    rights.defaultForeColor = false;
    rights.align = tk::Align::Center;
    lblDisclaimer.Create(rights);

    tk::LabelArgs link;
    link.parent = parent;
    link.font = {u"MS Sans Serif", 9.75f, true, kCyrillic};
    link.foreColor = kBlue;
    link.defaultForeColor = false;
    link.align = tk::Align::Center;
    link.transparent = true;
    link.pointer = tk::Pointer::UpArrow;

    link.place = {3120, 4800, 2775, 255};
    link.tabIndex = 7;
    link.caption = u"Label2";
    Label2.Create(link);
    Label2.onClick = [this] { Label2_Click(); };

    // The web address looks like the mail link but opens nothing.
    link.place = {3120, 5160, 2775, 255};
    link.tabIndex = 8;
    link.caption = u"Label3";
    Label3.Create(link);
}

void frmAbout::Form_Load() {
    // Not trapped: a failure here goes to the toolkit's standard error report.
    Label9.SetCaption(about::kCreditLine);
    Label3.SetCaption(about::kWebAddress);

    // From here on, ignore and continue.
    IgnoreErrors([&] { Label2.SetCaption(about::kContactAddress); });
    IgnoreErrors([&] { Description.SetCaption(about::kTextPicture); });
    IgnoreErrors([&] { Label1.SetCaption(about::kDescriptionLines); });

    IgnoreErrors([&] { ScreenTwips = WholeTwips(tk::ScreenHeight()); });
    IgnoreErrors([&] { WindowTwips = WholeTwips(window.Height()); });
    // Centred on the screen the program works on: the monitor of the window
    // that opened it.
    IgnoreErrors([&] { window.SetTop(tk::ScreenTop() + CentredEdge(ScreenTwips, WindowTwips)); });
    IgnoreErrors([&] { ScreenTwips = WholeTwips(tk::ScreenWidth()); });
    IgnoreErrors([&] { WindowTwips = WholeTwips(window.Width()); });
    IgnoreErrors([&] { window.SetLeft(tk::ScreenLeft() + CentredEdge(ScreenTwips, WindowTwips)); });

    IgnoreErrors([&] {
        if (!services_.random)
            throw std::logic_error("no random generator");
        services_.random->SeedFromClock();
    });
    DirectionTable = {1, 2, 4, 5, 6, 8, 9, 16, 5, 16};
    IgnoreErrors([&] { DrawDirection(); });
    IgnoreErrors([&] { Animate(kAwSlide | kAwActivate); });
    IgnoreErrors([&] { window.Refresh(); });
}

// Runs whenever the window closes; nothing here can keep it open.
void frmAbout::Form_Unload() {
    IgnoreErrors([&] { DrawDirection(); });
    IgnoreErrors([&] { Animate(kAwHide | kAwSlide); });
    IgnoreErrors([&] {
        if (sharedAbout == this) {
            delete closedAbout;
            closedAbout = sharedAbout;
            sharedAbout = nullptr;
        }
    });
}

void frmAbout::cmdOK_Click() {
    window.Close();
}

void frmAbout::Label2_Click() {
    IgnoreErrors([&] {
        const std::string link = MailtoLink(Label2.Caption());
        services_.shellExecute(nullptr, "Open", link.c_str(), nullptr, nullptr, kSwShowNormal);
    });
}

void frmAbout::DrawDirection() {
    if (!services_.random)
        throw std::logic_error("no random generator");
    DirectionIndex = DrawDirectionIndex(*services_.random);
}

void frmAbout::Animate(std::uint32_t flags) {
    // at() turns a position outside the table into an error, and so a skipped step.
    const auto direction =
        static_cast<std::uint32_t>(DirectionTable.at(static_cast<std::size_t>(DirectionIndex)));
    services_.animateWindow(window.NativeHandle(), kAnimationMilliseconds, direction | flags);
}

std::int32_t DrawDirectionIndex(tk::Random& random) {
    for (;;) {
        // Stored through a volatile float so that the product is rounded to
        // single precision even where the FPU keeps more (x87): 0.9f * 10 is 9.
        volatile float rounded = random.Next() * 10.0f;
        const float product = rounded;
        if (!(product >= 0.0f))
            throw std::domain_error("the random generator gave a value below 0");
        // The largest float below 1, times 10, still has the whole part 9; only
        // a product of 10 or more (a value of 1 or more) draws again.
        if (product < 10.0f)
            return static_cast<std::int32_t>(std::floor(product));
    }
}

std::int32_t WholeTwips(float twips) {
    const double value = twips;
    if (!(value > -2147483648.5 && value < 2147483647.5))
        throw std::overflow_error("a dimension beyond 32-bit twips");
    double whole = std::floor(value);
    const double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return static_cast<std::int32_t>(whole);
}

float CentredEdge(std::int32_t screen, std::int32_t window) {
    return static_cast<float>(static_cast<double>(screen) / 2.0 - static_cast<double>(window) / 2.0);
}

std::string MailtoLink(std::u16string_view address) {
    std::string link = "mailto:";
    link.reserve(link.size() + address.size());
    for (const char16_t c : address)
        link.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return link;
}

void ShowAboutWindow() {
    ShowAboutWindowWith(AboutServices{});
}

void ShowAboutWindowWith(const AboutServices& services) {
    if (!sharedAbout) {
        delete closedAbout;
        closedAbout = nullptr;
        sharedAbout = new frmAbout(services);
    }
    sharedAbout->Show();
}

frmAbout* AboutWindow() {
    return sharedAbout;
}

} // namespace quorvel
