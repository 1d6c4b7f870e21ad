// window_win32_test.cpp -- the Win32 window's least size: a framed window asked to become smaller
// than its least client area keeps that area; a frameless one (the splash) takes any size.
#include <gtest/gtest.h>

#include "platform/win32/win32_system.h"

namespace {

struct TNoEvents : os::WindowEvents {};

// The client size after the window is asked, as a user's drag would, for an outer size of 100 x 80.
SIZE ClientAfterShrinking(bool AFrameless, const char* ACaption) {
  TNoEvents events;
  os::WindowParams params;
  params.Caption = ACaption;
  params.ClientWidth = 640;
  params.ClientHeight = 480;
  params.Frameless = AFrameless;
  params.MinClientWidth = 320;
  params.MinClientHeight = 240;
  os::Window* window = os::CreateWindow(params, &events);
  if (!window) return SIZE{-1, -1};
  HWND hwnd = FindWindowW(L"GobRunWindow", win32::Utf8ToWide(ACaption).c_str());
  RECT client{};
  if (hwnd) {
    SetWindowPos(hwnd, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(hwnd, &client);
  }
  os::DestroyWindow(window);
  return hwnd ? SIZE{client.right, client.bottom} : SIZE{-2, -2};
}

TEST(Win32Window, AFramedWindowKeepsItsLeastClientArea) {
  const SIZE client = ClientAfterShrinking(false, "least size framed");
  EXPECT_EQ(client.cx, 320);
  EXPECT_EQ(client.cy, 240);
}

TEST(Win32Window, AFramelessWindowTakesAnySize) {
  const SIZE client = ClientAfterShrinking(true, "least size frameless");
  EXPECT_EQ(client.cx, 100);
  EXPECT_EQ(client.cy, 80);
}

}  // namespace
