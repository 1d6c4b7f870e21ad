// web_resources.cpp -- the browser back end's lack of a path of its own, and the page's icon; the
// data compiled into the module is found by resources/find_resource.cpp.
#include <emscripten/emscripten.h>

#include <string>

#include "platform/os.h"
#include "platform/png/png.h"

namespace {

// clang-format off
// The tab's icon from the PNG's bytes, as a data: address: a page under a strict policy loads
// images from its own site and data: addresses only.
EM_JS(void, SetPageIcon, (const uint8_t* APng, int ASize), {
  var link = document.querySelector("link[rel=icon]");
  if (!link) { link = document.createElement("link"); link.rel = "icon"; document.head.appendChild(link); }
  var text = "";
  for (var i = 0; i < ASize; i += 0x8000)
    text += String.fromCharCode.apply(null, HEAPU8.subarray(APng + i, APng + Math.min(ASize, i + 0x8000)));
  link.href = "data:image/png;base64," + btoa(text);
});
// clang-format on

}  // namespace

namespace os {

// A page has no folder of its own to look for files in.
std::string ExecutablePath() { return {}; }

void SetWindowIcon(Window* AWindow, std::span<const uint8_t> APng) {
  TPngImage image;
  if (!AWindow || !image.LoadFromMemory(APng)) return;
  SetPageIcon(APng.data(), static_cast<int>(APng.size()));
}

}  // namespace os
