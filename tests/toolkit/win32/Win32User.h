#pragma once
// What only the drivers on real controls can tell (see User.h).

namespace user {

// How often a key left the thread in the system's menu mode, where the menu
// would have taken every later key; the drivers end it when it happens.
int MenuModesEnded();

} // namespace user
