#pragma once
// Resource ids of the About window, shared by about.rc and the window code.

// The colour picture of picIcon, a JPEG of 183 by 237 pixels, type "JPEG".
#define QUORVEL_ABOUT_PICTURE 201
