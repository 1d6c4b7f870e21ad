// win32_system.h -- the system headers for platform/win32, read after our own interface.
//
// os.h names its constants as the system does (VK_RETURN, WOM_DONE) and two of its functions as
// the system's macros (CreateWindow, FindResource), so it comes first and those macros are undone.
// After this header the system's names win: use VK_RETURN, WOM_DONE, not os::VK_RETURN.
#pragma once

// clang-format off
#include "platform/neutral/canvas.h"
#include "platform/os.h"
#include "platform/png/png.h"
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#undef CreateWindow
#undef FindResource

#include <string>
#include <string_view>

namespace win32 {

inline std::wstring Utf8ToWide(std::string_view AText) {
  if (AText.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), out.data(), n);
  return out;
}

inline std::string WideToUtf8(std::wstring_view AText) {
  if (AText.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace win32
