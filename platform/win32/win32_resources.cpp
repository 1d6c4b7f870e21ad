// win32_resources.cpp -- the Windows back end's resources: raw data compiled into the executable
// and the executable's own path.
#include <string>

#include "platform/win32/win32_system.h"

namespace os {

std::span<const uint8_t> FindResource(const char* AName) {
  if (!AName || !*AName) return {};
  const std::wstring name = win32::Utf8ToWide(AName);
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!info) return {};
  const DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  // Resources live as long as the module: nothing to free.
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size == 0) return {};
  return {static_cast<const uint8_t*>(data), size};
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return {};  // the longest path the system has
    path.resize(path.size() * 2);
  }
  std::string utf8 = win32::WideToUtf8(path);
  // The splash looks for files beside the program by the last '/', and the system takes '/' as
  // well as '\' in a path.
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

}  // namespace os
