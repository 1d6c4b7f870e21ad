// headless_audio.h -- controls of the headless wave-out device: tests pump it by hand and read
// back what it played.
//
// The device plays nothing on its own. PlayBlocks plays the oldest queued buffers and reports each
// one done through the callback on the calling thread, exactly as a sound card's thread would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/os.h"

namespace headless_audio {

// Plays up to ACount queued buffers, oldest first; returns how many were played (fewer when the
// queue runs dry or no device is open). May be called from any thread.
int PlayBlocks(int ACount);

// Whether WaveOutOpen fails, as without a sound device (result 2).
void SetOpenFails(bool AFail);

bool IsOpen();
os::WaveOutHandle Handle();   // of the open device; 0 when none
int QueuedCount();            // headers written and not yet played or handed back
os::WaveFormat LastFormat();  // as given to the last successful WaveOutOpen

// Calls that succeeded since the last Reset.
struct TCounts {
  int Opens = 0;
  int Prepares = 0;
  int Writes = 0;
  int Resets = 0;
  int Unprepares = 0;
  int Closes = 0;
};
TCounts Counts();

// Every sample played since the last Reset. Read it only while no thread is pumping.
const std::vector<int16_t>& Played();

// Clears the counts, the played samples and the failure switch; an open device stays open.
void Reset();

}  // namespace headless_audio
