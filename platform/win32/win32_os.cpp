// win32_os.cpp -- the Windows back end's clock, keyboard, windows and presenting, on the Win32 API.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/neutral/handle_list.h"
#include "platform/neutral/pixel_formats.h"
#include "platform/win32/win32_pads.h"
#include "platform/win32/win32_system.h"

namespace os {
struct Window {
  HWND Hwnd = nullptr;
  WindowEvents* Events = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  bool Ready = false;         // events flow only once CreateWindow has returned
  bool SizingByCall = false;  // SetClientSize reports its own resize, once
  int MinClientWidth = 0;     // the least client area the user can size it to (0: the system's)
  int MinClientHeight = 0;
  HICON Icon = nullptr;  // from SetWindowIcon; the class carries the executable's icon otherwise
  // What presenting copies from: a 32-bit DIB section selected into a memory DC, re-made only when
  // the presented size changes.
  HDC PresentDc = nullptr;
  HBITMAP PresentBitmap = nullptr;
  HGDIOBJ PresentDcBitmap = nullptr;  // the memory DC's own bitmap, put back before deleting
  uint8_t* PresentBits = nullptr;
  int PresentWidth = 0;
  int PresentHeight = 0;
  Window* Next = nullptr;
};
}  // namespace os

namespace {

constexpr wchar_t WindowClassName[] = L"GobRunWindow";

platform::THandleList<os::Window> gWindows;
std::string gLastError;

void RecordError(const char* AWhat) {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = win32::WideToUtf8(text ? text : L"");
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  gLastError =
      std::string(AWhat) + " failed (error " + std::to_string(code) + (message.empty() ? "" : ": ") + message + ")";
}

os::Window* WindowOf(HWND AHwnd) { return reinterpret_cast<os::Window*>(GetWindowLongPtrW(AHwnd, GWLP_USERDATA)); }

SIZE OuterSize(const os::Window& AWindow, int AWidth, int AHeight);

LRESULT CALLBACK WindowProc(HWND AHwnd, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
    SetWindowLongPtrW(AHwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  os::Window* window = WindowOf(AHwnd);
  const bool live = window && window->Ready && window->Events;
  switch (AMessage) {
    case WM_ERASEBKGND: return 1;  // the window is painted only by presenting
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(AHwnd, &paint);
      EndPaint(AHwnd, &paint);
      if (live) window->Events->OnPaint();
      return 0;
    }
    case WM_SIZE:
      if (live && !window->SizingByCall) window->Events->OnResize();
      return 0;
    case WM_CLOSE:
      if (live) window->Events->OnClose();
      return 0;  // the owner decides; DefWindowProc would destroy the window under it
    case WM_LBUTTONDOWN:
      if (live) window->Events->OnClick();
      return 0;
    case WM_KEYDOWN:
      if (live) window->Events->OnKeyDown(static_cast<int>(AWParam));
      return 0;
    case WM_GETMINMAXINFO:
      // The least tracking size is the outer one: the frame around the least client area.
      if (window && window->MinClientWidth > 0 && window->MinClientHeight > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(ALParam);
        const SIZE least = OuterSize(*window, window->MinClientWidth, window->MinClientHeight);
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, least.cx);
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, least.cy);
        return 0;
      }
      break;
    case WM_NCDESTROY: SetWindowLongPtrW(AHwnd, GWLP_USERDATA, 0); break;
    default: break;
  }
  return DefWindowProcW(AHwnd, AMessage, AWParam, ALParam);
}

DWORD gMainThread = 0;

// Ctrl+C, Ctrl+Break or the console closing: a quit request like any other, handled by the main
// thread's message loop (which closes every window) rather than the system ending us at once.
BOOL WINAPI OnConsoleControl(DWORD) {
  PostThreadMessageW(gMainThread, WM_QUIT, 0, 0);
  return TRUE;
}

bool RegisterWindowClass() {
  static bool registered = false;
  if (registered) return true;
  gMainThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc;
  std::memset(&wc, 0, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                           GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = nullptr;                                  // no erase: see WM_ERASEBKGND
  wc.lpszClassName = WindowClassName;
  if (!RegisterClassExW(&wc)) {
    RecordError("RegisterClassExW");
    return false;
  }
  registered = true;
  return true;
}

// The outer size that gives a client area of AWidth x AHeight at the window's own DPI, which
// differs from the system's on a second monitor (the frame is measured in that monitor's pixels).
SIZE OuterSize(const os::Window& AWindow, int AWidth, int AHeight) {
  using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  using TDpiForWindow = UINT(WINAPI*)(HWND);
  static HMODULE user32 = GetModuleHandleW(L"user32.dll");
  static auto adjustForDpi =
      reinterpret_cast<TAdjustForDpi>(reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
  static auto dpiForWindow =
      reinterpret_cast<TDpiForWindow>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  RECT rect{0, 0, std::max(AWidth, 0), std::max(AHeight, 0)};
  const UINT dpi = AWindow.Hwnd && dpiForWindow ? dpiForWindow(AWindow.Hwnd) : 0;
  if (!(adjustForDpi && dpi && adjustForDpi(&rect, AWindow.Style, FALSE, AWindow.ExStyle, dpi)))
    AdjustWindowRectEx(&rect, AWindow.Style, FALSE, AWindow.ExStyle);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

HICON IconFromPng(std::span<const uint8_t> APng) {
  TPngImage image;
  if (!image.LoadFromMemory(APng)) return nullptr;
  const int w = image.Width(), h = image.Height();
  BITMAPV5HEADER header;
  std::memset(&header, 0, sizeof header);
  header.bV5Size = sizeof header;
  header.bV5Width = w;
  header.bV5Height = h;  // bottom-up, as icon bitmaps are
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  const uint8_t* rgba = image.Rgba().data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = rgba + static_cast<size_t>(h - 1 - y) * w * 4;
    uint8_t* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, src += 4, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  }
  // The alpha channel does the masking; the mask only has to exist, all clear.
  std::vector<uint8_t> clear(static_cast<size_t>((w + 15) / 16) * 2 * h, 0);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, clear.data());
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

void FreePresentBitmap(os::Window& AWindow) {
  if (AWindow.PresentDc) {
    SelectObject(AWindow.PresentDc, AWindow.PresentDcBitmap);
    DeleteDC(AWindow.PresentDc);
  }
  if (AWindow.PresentBitmap) DeleteObject(AWindow.PresentBitmap);
  AWindow.PresentDc = nullptr;
  AWindow.PresentBitmap = nullptr;
  AWindow.PresentDcBitmap = nullptr;
  AWindow.PresentBits = nullptr;
  AWindow.PresentWidth = AWindow.PresentHeight = 0;
}

// A window's screen is 32 bits a pixel whatever the desktop: a 24-bit source would make the system
// convert every pixel on each copy, slowly; our own conversion into this DIB runs at memory speed
// and the copy to the window is then a plain one.
bool EnsurePresentBitmap(os::Window& AWindow, int AWidth, int AHeight) {
  if (AWindow.PresentBits && AWindow.PresentWidth == AWidth && AWindow.PresentHeight == AHeight) return true;
  FreePresentBitmap(AWindow);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = AWidth;
  info.bmiHeader.biHeight = -AHeight;  // top-down, like our rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  AWindow.PresentDc = CreateCompatibleDC(nullptr);
  if (!AWindow.PresentDc) return false;
  AWindow.PresentBitmap = CreateDIBSection(AWindow.PresentDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!AWindow.PresentBitmap || !bits) {
    FreePresentBitmap(AWindow);
    return false;
  }
  AWindow.PresentDcBitmap = SelectObject(AWindow.PresentDc, AWindow.PresentBitmap);
  AWindow.PresentBits = static_cast<uint8_t*>(bits);
  AWindow.PresentWidth = AWidth;
  AWindow.PresentHeight = AHeight;
  return true;
}

}  // namespace

namespace os {

// ---- Clock

int64_t QueryPerformanceFrequency() {
  LARGE_INTEGER value;
  ::QueryPerformanceFrequency(&value);
  return value.QuadPart;
}

int64_t QueryPerformanceCounter() {
  LARGE_INTEGER value;
  ::QueryPerformanceCounter(&value);
  return value.QuadPart;
}

namespace {
bool gFineTimerAsked = false;
bool gFineTimer = false;
}  // namespace

void Sleep(uint32_t AMilliseconds) {
  // The system's default tick is about 15.6 ms; a 1 ms sleep should be close to 1 ms. Held until
  // Shutdown.
  if (!gFineTimerAsked) {
    gFineTimerAsked = true;
    gFineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  ::Sleep(AMilliseconds);
}

// ---- Keyboard

int16_t GetAsyncKeyState(int AVirtualKey) {
  if (AVirtualKey <= 0 || AVirtualKey > 0xFE) return 0;
  const auto state = static_cast<int16_t>(::GetAsyncKeyState(AVirtualKey));
  // A pad counts only while one of our windows has the focus, as the game reads the keyboard.
  if (!(state & 0x8000) && GetFocus() && win32::PadHolds(AVirtualKey)) return static_cast<int16_t>(0x8000);
  return state;
}

// ---- Windows

Window* CreateWindow(const WindowParams& AParams, WindowEvents* AEvents) {
  if (!RegisterWindowClass()) return nullptr;
  Window* window = new Window;
  window->Events = AEvents;
  window->Style = AParams.Frameless ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  window->ExStyle = AParams.TopMost ? WS_EX_TOPMOST : 0;
  if (!AParams.Frameless) {
    window->MinClientWidth = AParams.MinClientWidth;
    window->MinClientHeight = AParams.MinClientHeight;
  }
  const SIZE outer = OuterSize(*window, AParams.ClientWidth, AParams.ClientHeight);
  const std::wstring caption = win32::Utf8ToWide(AParams.Caption ? AParams.Caption : "");
  window->Hwnd = CreateWindowExW(window->ExStyle, WindowClassName, caption.c_str(), window->Style, 0, 0, outer.cx,
                                 outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), window);
  if (!window->Hwnd) {
    RecordError("CreateWindowExW");
    delete window;
    return nullptr;
  }
  // Measured again at the window's own DPI, now that it has one.
  const SIZE exact = OuterSize(*window, AParams.ClientWidth, AParams.ClientHeight);
  if (exact.cx != outer.cx || exact.cy != outer.cy)
    SetWindowPos(window->Hwnd, nullptr, 0, 0, exact.cx, exact.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  window->Ready = true;
  gWindows.Add(window);
  if (!AParams.Hidden) ShowWindow(window);
  return window;
}

void DestroyWindow(Window* AWindow) {
  if (!AWindow) return;
  gWindows.Remove(AWindow);
  AWindow->Ready = false;
  ::DestroyWindow(AWindow->Hwnd);
  FreePresentBitmap(*AWindow);
  if (AWindow->Icon) DestroyIcon(AWindow->Icon);
  delete AWindow;
}

void ShowWindow(Window* AWindow) {
  if (!AWindow) return;
  // Centred on the screen it is on, the caption kept on screen when the window is taller.
  RECT frame;
  GetWindowRect(AWindow->Hwnd, &frame);
  MONITORINFO monitor;
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(AWindow->Hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  const int x = screen.left + ((screen.right - screen.left) - (frame.right - frame.left)) / 2;
  const int y = std::max<int>(screen.top, screen.top + ((screen.bottom - screen.top) - (frame.bottom - frame.top)) / 2);
  SetWindowPos(AWindow->Hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(AWindow->Hwnd, SW_SHOW);
  SetForegroundWindow(AWindow->Hwnd);
  SetFocus(AWindow->Hwnd);
  UpdateWindow(AWindow->Hwnd);
}

void SetClientSize(Window* AWindow, int AWidth, int AHeight) {
  if (!AWindow) return;
  const SIZE outer = OuterSize(*AWindow, AWidth, AHeight);
  AWindow->SizingByCall = true;
  SetWindowPos(AWindow->Hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  AWindow->SizingByCall = false;
  if (AWindow->Events) AWindow->Events->OnResize();
}

void GetClientSize(Window* AWindow, int& AWidth, int& AHeight) {
  AWidth = AHeight = 0;
  if (!AWindow || IsIconic(AWindow->Hwnd)) return;
  RECT client;
  if (!GetClientRect(AWindow->Hwnd, &client)) return;
  AWidth = client.right - client.left;
  AHeight = client.bottom - client.top;
}

bool HasKeyboardFocus(Window* AWindow) { return AWindow && AWindow->Hwnd && GetFocus() == AWindow->Hwnd; }

void BlitToWindow(Window* AWindow, const TBitmap& ABitmap, int AWidth, int AHeight) {
  if (!AWindow) return;
  const int width = std::min(AWidth, ABitmap.Width());
  const int height = std::min(AHeight, ABitmap.Height());
  if (width <= 0 || height <= 0) return;
  if (!EnsurePresentBitmap(*AWindow, width, height)) return;
  GdiFlush();  // the last copy out of the DIB has finished before its pixels are written again
  ConvertBgr24To32(ABitmap.Bits(), ABitmap.Stride(), AWindow->PresentBits, static_cast<ptrdiff_t>(width) * 4, width,
                   height, plBgrx);
  HDC dc = GetDC(AWindow->Hwnd);
  if (!dc) return;
  BitBlt(dc, 0, 0, width, height, AWindow->PresentDc, 0, 0, SRCCOPY);
  ReleaseDC(AWindow->Hwnd, dc);
}

bool ProcessMessages() {
  win32::PollPads();
  bool handled = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    handled = true;
    if (message.message == WM_QUIT) {  // the system wants us gone: as if every window were closed
      gWindows.ForEach([](Window& AWindow) {
        if (AWindow.Events) AWindow.Events->OnClose();
      });
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return handled;
}

void WaitMessage(uint32_t ATimeoutMs) {
  MsgWaitForMultipleObjectsEx(0, nullptr, ATimeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

const char* LastError() { return gLastError.c_str(); }

// A GUI program usually has no standard error at all; when it was given one, a pipe is switched to
// not waiting for the one write, so a pipe nobody reads drops the line instead of holding the game.
void ReportLine(const char* ALine) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  const std::string line = std::string(ALine) + "\r\n";
  const DWORD type = GetFileType(err);
  DWORD written = 0;
  if (type == FILE_TYPE_PIPE) {
    DWORD noWait = PIPE_NOWAIT, wait = PIPE_WAIT;
    if (!SetNamedPipeHandleState(err, &noWait, nullptr, nullptr)) return;
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    SetNamedPipeHandleState(err, &wait, nullptr, nullptr);
  } else if (type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR) {
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

void RunMainLoop(bool (*APass)()) {
  while (APass()) {
  }
}

void Shutdown() {
  win32::ShutdownPads();
  if (gFineTimer) timeEndPeriod(1);
  gFineTimer = false;
  if (gMainThread) SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

void SetWindowIcon(Window* AWindow, std::span<const uint8_t> APng) {
  if (!AWindow) return;
  HICON icon = IconFromPng(APng);
  if (!icon) return;
  SendMessageW(AWindow->Hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(AWindow->Hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  if (AWindow->Icon) DestroyIcon(AWindow->Icon);
  AWindow->Icon = icon;
}

}  // namespace os
