// splash.cpp -- TSplashForm and ShowSplash: the picture, the title line and the ways it closes.
#include "app/splash.h"

#include <cstdio>
#include <vector>

#include "platform/png/png.h"

namespace {

constexpr int SplashWidth = 960;
constexpr int SplashHeight = 540;
constexpr TColor TitleColor = 0x00FFF55A;  // light cyan

// The folder part of a path, with its trailing separator ("" when there is none). Both
// separators count, as they do for Windows, whatever form the back end reports the path in.
std::string ExtractFilePath(const std::string& APath) {
  const size_t slash = APath.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : APath.substr(0, slash + 1);
}

}  // namespace

std::string SplashTitleText(const std::string& AGameTitle, const std::string& AVersion) {
  std::string title = AGameTitle;
  for (char& c : title)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::vector<char> text(title.size() + AVersion.size() + 8);
  std::snprintf(text.data(), text.size(), "%s  -  v%s", title.c_str(), AVersion.c_str());
  return text.data();
}

TSplashForm::TSplashForm(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs) {
  CreateSplash(AGameTitle, AVersion, ADurationMs);
}

void TSplashForm::CreateSplash(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs) {
  // Named for the taskbars and switchers that list it even so.
  Caption = "GobRun";
  SplashScreen = true;
  BorderStyle = bsNone;
  Position = poScreenCenter;
  Color = 0x00000000;
  FormStyle = fsStayOnTop;
  KeyPreview = true;
  SetClientWidth(SplashWidth);
  SetClientHeight(SplashHeight);
  if (os::Window* window = Handle()) os::SetWindowIcon(window, os::FindResource("MAINICON"));

  // The picture covers the whole window and the title line answers clicks like the form, so the
  // form's own click and key handlers stand for all three.
  FImage.Bounds = TBounds{0, 0, SplashWidth, SplashHeight};
  FImage.Stretch = true;
  FImage.Proportional = true;
  LoadPicture();

  FLblTitle.Transparent = true;
  FLblTitle.Alignment = taCenter;
  FLblTitle.Bounds = TBounds{20, 489, SplashWidth - 40, 36};
  FLblTitle.Caption = SplashTitleText(AGameTitle, AVersion);
  FLblTitle.Font.Name = "Segoe UI";
  FLblTitle.Font.Size = 15;
  FLblTitle.Font.Bold = true;
  FLblTitle.Font.Color = TitleColor;

  // Painted once: the form's black, the picture, the text on top.
  FSurface.SetSize(SplashWidth, SplashHeight);
  FImage.Paint(FSurface);
  FLblTitle.Paint(FSurface);

  FTimer.Interval = ADurationMs;
  FTimer.SetOnTimer(OnTimer, this);
  FTimer.SetEnabled(true);
}

// First match wins: the picture compiled into the program, then splash.png beside the program
// (never the working folder), else none and the splash stays black.
void TSplashForm::LoadPicture() {
  // Decoded straight into the image's own bitmap; a picture that does not decode is no picture.
  TBitmap& picture = FImage.NewPicture();
  if (std::span<const uint8_t> resource = os::FindResource("SPLASH_IMG"); !resource.empty()) {
    LoadPngBitmap(resource, picture);
  } else if (const std::string folder = ExtractFilePath(os::ExecutablePath()); !folder.empty()) {
    // Without a folder the name alone would be looked up in the working folder. A missing file,
    // or anything but a regular file, simply does not load.
    LoadPngBitmapFromFile(folder + "splash.png", picture);
  }
}

void TSplashForm::DoPaint() {
  if (os::Window* window = Handle()) os::BlitToWindow(window, FSurface, FSurface.Width(), FSurface.Height());
}

void TSplashForm::SplashTimer() {
  FTimer.SetEnabled(false);
  ModalResult = mrOk;
}

void TSplashForm::SplashClick() {
  FTimer.SetEnabled(false);
  ModalResult = mrOk;
}

void TSplashForm::SplashKeyDown(uint16_t& AKey) {
  if (AKey == os::VK_RETURN || AKey == os::VK_ESCAPE || AKey == os::VK_SPACE) SplashClick();
}

void TSplashForm::OnTimer(void* AContext) { static_cast<TSplashForm*>(AContext)->SplashTimer(); }

void ShowSplash(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs) {
  TSplashForm splash(AGameTitle, AVersion, ADurationMs);
  splash.ShowModal();
}
