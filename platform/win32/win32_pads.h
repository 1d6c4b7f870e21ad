// win32_pads.h -- the game pads of the Windows back end, for win32_os.cpp.
#pragma once

#include "platform/win32/win32_system.h"

namespace win32 {

// Reads every connected pad; called once a frame, from the message loop's pass.
void PollPads();
// Whether a pad holds the key AVirtualKey (an arrow or Enter) as of the last PollPads.
bool PadHolds(int AVirtualKey);
// Lets the XInput DLL go.
void ShutdownPads();

}  // namespace win32
