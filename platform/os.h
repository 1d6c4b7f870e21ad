// os.h -- the narrow system layer under the game: clock, keys, windows, wave-out audio, resources, text.
//
// Exactly one back end implements it, chosen by the build: platform/sdl for the Linux game,
// platform/headless for tests and tools, platform/win32 for Windows, platform/web for the
// browser. Nothing above platform/ includes a system header. In the browser the page's thread
// never blocks: Sleep and WaitMessage return at once, and the browser's animation frame is the
// wait between frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TBitmap;

namespace os {

// ---- Clock ---------------------------------------------------------------------------------
int64_t QueryPerformanceFrequency();  // counts per second
int64_t QueryPerformanceCounter();    // monotonic
void Sleep(uint32_t AMilliseconds);

// ---- Keyboard --------------------------------------------------------------------------------
// State of a key by Windows virtual-key code, as the system has it at this moment: bit 15 set
// while the key is down. Codes the back end does not know read as up.
int16_t GetAsyncKeyState(int AVirtualKey);

constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;

// ---- Windows ---------------------------------------------------------------------------------
struct Window;

// What a window reports. Called on the main thread, from ProcessMessages or from the call that
// caused the event (a client size change reports OnResize at once).
class WindowEvents {
 public:
  virtual void OnPaint() {}
  virtual void OnResize() {}
  virtual void OnClose() {}  // the user or the system asked the window to close
  virtual void OnClick() {}
  virtual void OnKeyDown(int /*AVirtualKey*/) {}

 protected:
  ~WindowEvents() = default;
};

struct WindowParams {
  const char* Caption = "";
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool Frameless = false;  // no caption bar or border, not resizable
  bool TopMost = false;
  bool Hidden = true;  // created hidden; ShowWindow shows it centred on the screen
  // The program's start-up picture: kept off the taskbar and typed a splash where the system
  // has such a type (X11); Windows keeps the window as its frame and stacking make it.
  bool Splash = false;
  // The smallest client area the user can size a framed window to (0: no limit of ours).
  int MinClientWidth = 0;
  int MinClientHeight = 0;
};

// nullptr when no window can be made (no display): the caller reports and gives up.
Window* CreateWindow(const WindowParams& AParams, WindowEvents* AEvents);
void DestroyWindow(Window* AWindow);
void ShowWindow(Window* AWindow);
void SetClientSize(Window* AWindow, int AWidth, int AHeight);
void GetClientSize(Window* AWindow, int& AWidth, int& AHeight);  // 0 x 0 while minimised
bool HasKeyboardFocus(Window* AWindow);
// Copies the rectangle (0, 0)-(AWidth, AHeight) of ABitmap to the client area at (0, 0).
void BlitToWindow(Window* AWindow, const TBitmap& ABitmap, int AWidth, int AHeight);

// Handles every pending event; returns whether any was handled.
bool ProcessMessages();
// Blocks until an event arrives or ATimeoutMs passes.
void WaitMessage(uint32_t ATimeoutMs);

// Last error of CreateWindow or of the back end's start, for the message on stderr.
const char* LastError();
// Writes one line of the program's own (no newline in ALine) to its standard error without waiting:
// a line that cannot go out at once (no stderr, a full pipe, a reader gone) is dropped.
void ReportLine(const char* ALine);

// ---- Wave-out audio ----------------------------------------------------------------------------
// The device model of the Windows multimedia wave-out API: the caller queues headers of written
// buffers; the device plays them in order and hands each back through the callback (WOM_DONE).
constexpr uint32_t WOM_OPEN = 0x3BB;
constexpr uint32_t WOM_CLOSE = 0x3BC;
constexpr uint32_t WOM_DONE = 0x3BD;

struct WaveFormat {
  uint16_t FormatTag;  // 1: PCM
  uint16_t Channels;
  uint32_t SamplesPerSec;
  uint32_t AvgBytesPerSec;
  uint16_t BlockAlign;
  uint16_t BitsPerSample;
  uint16_t ExtraSize;
};

struct WaveHeader {
  void* Data;
  uint32_t BufferLength;  // bytes
  uint32_t Flags;
  uintptr_t User;
  WaveHeader* Next;  // the back end's queue link
};

using WaveOutHandle = intptr_t;  // 0: none
using WaveOutCallback = void (*)(WaveOutHandle ADevice, uint32_t AMessage, void* AInstance, WaveHeader* AHeader,
                                 uintptr_t AParam2);

// 0 on success, like the system API; anything else leaves *ADevice untouched.
uint32_t WaveOutOpen(WaveOutHandle* ADevice, const WaveFormat& AFormat, WaveOutCallback ACallback, void* AInstance);
uint32_t WaveOutPrepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader);
uint32_t WaveOutWrite(WaveOutHandle ADevice, WaveHeader* AHeader);
// Stops playback at once and hands every queued header back through the callback; when it
// returns no callback is running.
uint32_t WaveOutReset(WaveOutHandle ADevice);
uint32_t WaveOutUnprepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader);
uint32_t WaveOutClose(WaveOutHandle ADevice);

// ---- Resources -------------------------------------------------------------------------------
// Raw data compiled into the executable under AName (empty when there is none).
std::span<const uint8_t> FindResource(const char* AName);
// Full path of the running executable (empty when unknown).
std::string ExecutablePath();
// Gives AWindow the icon held in AIcon: one PNG (any size; 32 bits per pixel keeps its
// transparency), or an icon file of PNG images, every size of which the system may choose from.
// Nothing happens when no picture in it can be read.
void SetWindowIcon(Window* AWindow, std::span<const uint8_t> AIcon);

// ---- Main loop -------------------------------------------------------------------------------
// Runs APass until it returns false: natively a plain loop that returns when it ends; in the
// browser one pass per animation frame, returning at once, since the page's thread must go back
// to the browser between frames. Whatever the program does at its end, its last pass does.
void RunMainLoop(bool (*APass)());

// ---- Shutdown --------------------------------------------------------------------------------
// Ends every library the back end started (fonts, windowing, the system layer) in the reverse order
// of their start. Called once on the way out, after every window and the sound device are closed;
// in the browser the page's listeners go and the page says the game has ended.
void Shutdown();

// ---- Text ------------------------------------------------------------------------------------
// One line of UTF-8 text as the system draws it: the font AFontName or its closest match, APixels
// pixels to the em, anti-aliased. The forms layer aligns, clips and lays it over a bitmap.
struct TextMask {
  int Width = 0;                  // the line's advance
  int Height = 0;                 // from the line's top (above the ascenders) to below the descenders
  std::vector<uint8_t> Coverage;  // Width x Height, row by row: 0 nothing of the letters, 255 all
};
// False when no font could be had; then the mask is empty.
bool RenderTextLine(const std::string& AText, const char* AFontName, int APixels, bool ABold, TextMask& AMask);

}  // namespace os
