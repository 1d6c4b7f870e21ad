// win32_pads.cpp -- the Windows back end's game pads, through XInput: the system's DLL is loaded
// at run time, so the game still starts where it is missing, and its four pads are read once a frame.
#include "platform/win32/win32_pads.h"

#include <xinput.h>

#include "platform/neutral/held_keys.h"

namespace {

using TXInputGetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

constexpr DWORD Slots = 4;           // XInput's user indices
constexpr ULONGLONG ProbeMs = 1000;  // asking an empty slot is slow: a pad plugged in is seen within this

struct TPads {
  bool Loaded = false;
  HMODULE Module = nullptr;
  TXInputGetState GetState = nullptr;
  bool Connected[Slots] = {};
  ULONGLONG NextProbe = 0;
  uint8_t Keys = 0;
} gPads;

void Load() {
  gPads.Loaded = true;
  // Newest first: 1.4 comes with Windows 8 and later, 1.3 with the DirectX run-time, 9.1.0 with Vista and 7.
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
    HMODULE module = LoadLibraryW(name);
    if (!module) continue;
    auto getState =
        reinterpret_cast<TXInputGetState>(reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState")));
    if (getState) {
      gPads.Module = module;
      gPads.GetState = getState;
      return;
    }
    FreeLibrary(module);
  }
}

}  // namespace

namespace win32 {

void PollPads() {
  if (!gPads.Loaded) Load();
  if (!gPads.GetState) return;
  const ULONGLONG now = GetTickCount64();
  const bool probe = now >= gPads.NextProbe;
  if (probe) gPads.NextProbe = now + ProbeMs;
  uint8_t keys = 0;
  for (DWORD slot = 0; slot < Slots; ++slot) {
    if (!gPads.Connected[slot] && !probe) continue;
    XINPUT_STATE state;
    ZeroMemory(&state, sizeof state);
    gPads.Connected[slot] = gPads.GetState(slot, &state) == ERROR_SUCCESS;
    if (!gPads.Connected[slot]) continue;
    const XINPUT_GAMEPAD& pad = state.Gamepad;
    keys |= input::PadKeys(input::PadFromXInput(pad.wButtons, pad.sThumbLX, pad.sThumbLY));
  }
  gPads.Keys = keys;
}

bool PadHolds(int AVirtualKey) { return input::Holds(gPads.Keys, AVirtualKey); }

void ShutdownPads() {
  if (gPads.Module) FreeLibrary(gPads.Module);
  gPads = TPads{};
}

}  // namespace win32
