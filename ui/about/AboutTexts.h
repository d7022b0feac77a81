#pragma once
// The About window's fixed texts. The credit line and the two addresses are
// build settings instead: see AboutSettings.h.in.

#include <string_view>

namespace quorvel::about {

inline constexpr std::u16string_view kCaption = u"About MyApp";
inline constexpr std::u16string_view kTitle = u"Quorvel";
inline constexpr std::u16string_view kRightsNotice = u"\u00A9 Quorvel. All rights reserved.";

// The three description lines, joined by CR LF, with none after the last.
inline constexpr std::u16string_view kDescriptionLines =
    u"Самый простой браузер, написанный на VB\r\n"
    u"работает быстрее всех браузеров, быстро загружается\r\n"
    u"Если найдёте баги пишите - исправлю, т.к. он делался на 'скорую руку'";

// The text picture: 14 lines of 39 ASCII characters, each ending in CR LF.
// The monospaced font of its label lines the columns up.
inline constexpr std::u16string_view kTextPicture = u"+-------------------------------------+\r\n"
                                                    u"|         Q  U  O  R  V  E  L         |\r\n"
                                                    u"|     ===========================     |\r\n"
                                                    u"|     ready-made declarations for     |\r\n"
                                                    u"|          VB 6  and  VB.NET          |\r\n"
                                                    u"|                                     |\r\n"
                                                    u"|  Private Declare Function Name _    |\r\n"
                                                    u"|      Lib \"user32\" (ByVal h As Long) |\r\n"
                                                    u"|  Public Const NAME As Long = &H1    |\r\n"
                                                    u"|  Private Type NAME                  |\r\n"
                                                    u"|      member As Long                 |\r\n"
                                                    u"|  End Type                           |\r\n"
                                                    u"|     find  >  collect  >  paste      |\r\n"
                                                    u"+-------------------------------------+\r\n";

} // namespace quorvel::about
