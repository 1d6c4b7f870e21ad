// virtual_pad.c -- preloaded into the real game by pad.sh: SDL's virtual game pads, plugged in,
// pressed and pulled out by lines written to the FIFO named by GOBRUN_TEST_PAD_FIFO:
//   plug | unplug N | button N BUTTON 0/1 | axis N AXIS VALUE   (N counts the pads plugged, from 0;
//   BUTTON and AXIS are SDL_GameControllerButton and SDL_GameControllerAxis values)
// The lines are read and acted on inside the game's own SDL_PollEvent calls, on its thread, and
// only once the game has started SDL's game controller subsystem.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_PADS 8

static int fifo = -1;
static char pending[512];
static size_t used;
static SDL_Joystick* pads[MAX_PADS];
static int plugged;

static SDL_Joystick* Pad(int AIndex) { return AIndex >= 0 && AIndex < plugged ? pads[AIndex] : NULL; }

static void Plug(void) {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "GobRun test pad";
  const int index = plugged < MAX_PADS ? SDL_JoystickAttachVirtualEx(&desc) : -1;
  SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : NULL;
  if (!pad) {
    fprintf(stderr, "virtual_pad: cannot plug a pad: %s\n", SDL_GetError());
    return;
  }
  pads[plugged++] = pad;
  fprintf(stderr, "virtual_pad: pad %d plugged, a game controller: %s\n", plugged - 1,
          SDL_IsGameController(index) ? "yes" : "no");
}

static void Unplug(int AIndex) {
  SDL_Joystick* pad = Pad(AIndex);
  if (!pad) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
  SDL_JoystickClose(pad);
  pads[AIndex] = NULL;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  fprintf(stderr, "virtual_pad: pad %d unplugged\n", AIndex);
}

static void Apply(const char* ALine) {
  int n = 0, what = 0, value = 0;
  if (strcmp(ALine, "plug") == 0)
    Plug();
  else if (sscanf(ALine, "unplug %d", &n) == 1)
    Unplug(n);
  else if (sscanf(ALine, "button %d %d %d", &n, &what, &value) == 3 && Pad(n))
    SDL_JoystickSetVirtualButton(Pad(n), what, (Uint8)value);
  else if (sscanf(ALine, "axis %d %d %d", &n, &what, &value) == 3 && Pad(n))
    SDL_JoystickSetVirtualAxis(Pad(n), what, (Sint16)value);
  else
    fprintf(stderr, "virtual_pad: cannot do '%s'\n", ALine);
}

static void ReadCommands(void) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  if (fifo < 0) {
    const char* name = getenv("GOBRUN_TEST_PAD_FIFO");
    if (!name || (fifo = open(name, O_RDONLY | O_NONBLOCK)) < 0) return;
  }
  ssize_t got;
  while ((got = read(fifo, pending + used, sizeof pending - 1 - used)) > 0) {
    used += (size_t)got;
    char* end;
    while ((end = memchr(pending, '\n', used)) != NULL) {
      *end = 0;
      Apply(pending);
      used -= (size_t)(end + 1 - pending);
      memmove(pending, end + 1, used);
    }
    if (used == sizeof pending - 1) used = 0;  // a line too long for the buffer is dropped
  }
}

int SDL_PollEvent(SDL_Event* AEvent) {
  static int (*real)(SDL_Event*) = NULL;
  if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  ReadCommands();
  return real(AEvent);
}
