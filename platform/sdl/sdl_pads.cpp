// sdl_pads.cpp -- the Linux back end's game pads, through SDL's game controller API: every pad SDL
// carries a mapping for, opened as it is plugged in and closed as it goes, any number at once.
#include <SDL.h>

#include <vector>

#include "platform/neutral/held_keys.h"
#include "platform/sdl/sdl_internal.h"

namespace {

bool gStarted = false;
std::vector<SDL_GameController*> gPads;  // grows only when a pad is plugged in
uint8_t gKeys = 0;                       // what they held when last sampled

SDL_JoystickID InstanceOf(SDL_GameController* APad) {
  return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(APad));
}

void Open(int ADeviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(ADeviceIndex);
  if (!pad) return;
  // Pads present at the start are reported once more as added; SDL hands back the same handle.
  for (SDL_GameController* open : gPads)
    if (open == pad) {
      SDL_GameControllerClose(pad);
      return;
    }
  gPads.push_back(pad);
}

void Close(SDL_JoystickID AInstance) {
  for (auto it = gPads.begin(); it != gPads.end(); ++it)
    if (InstanceOf(*it) == AInstance) {
      SDL_GameControllerClose(*it);
      gPads.erase(it);
      return;
    }
}

float Axis(SDL_GameController* APad, SDL_GameControllerAxis AAxis) {
  return static_cast<float>(SDL_GameControllerGetAxis(APad, AAxis)) / 32767.0f;
}

}  // namespace

void StartSdlPads() {
  if (gStarted) return;
  // Pads are a help, not a need: without them the keyboard still plays.
  gStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void HandleSdlPadEvent(const SDL_Event& AEvent) {
  if (!gStarted) return;
  if (AEvent.type == SDL_CONTROLLERDEVICEADDED)
    Open(AEvent.cdevice.which);  // a device index
  else if (AEvent.type == SDL_CONTROLLERDEVICEREMOVED)
    Close(AEvent.cdevice.which);  // an instance id
}

void SampleSdlPads() {
  uint8_t keys = 0;
  for (SDL_GameController* pad : gPads) {
    input::TPadState state;
    state.Up = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    state.Down = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    state.Left = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    state.Right = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    state.A = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) != 0;
    state.Start = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_START) != 0;
    state.StickX = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.StickY = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    keys |= input::PadKeys(state);
  }
  gKeys = keys;
}

uint8_t SdlPadKeys() { return gKeys; }

void ShutdownSdlPads() {
  for (SDL_GameController* pad : gPads) SDL_GameControllerClose(pad);
  gPads.clear();
  gPads.shrink_to_fit();
  gKeys = 0;
  if (gStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  gStarted = false;
}
