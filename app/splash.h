// splash.h -- the borderless splash picture with its title line, shown before the game window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/forms.h"
#include "platform/neutral/canvas.h"

// What the game's splash shows, and for how long, on every platform.
inline constexpr char SplashGameTitle[] = "Gob Run";
inline constexpr char SplashVersion[] = GOBRUN_VERSION;  // the project's, from CMakeLists.txt
inline constexpr uint32_t SplashDurationMs = 3000;

// A frameless, always-on-top 960 x 540 window: the picture, the title line over its lower part,
// and a timer that closes it. Built entirely in code; it paints its own bitmap once and presents
// that whenever the system asks.
class TSplashForm : public TForm {
 public:
  // Builds the whole window (CreateSplash); it is shown by ShowModal.
  TSplashForm(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs);

  // What the splash shows, 960 x 540, and its parts, for tests.
  const TBitmap& Surface() const { return FSurface; }
  const TImage& Image() const { return FImage; }
  const TLabel& Title() const { return FLblTitle; }
  const TTimer& Timer() const { return FTimer; }

 protected:
  void DoPaint() override;
  void DoClick() override { SplashClick(); }
  void DoKeyDown(uint16_t& AKey) override { SplashKeyDown(AKey); }

 private:
  void CreateSplash(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs);
  void LoadPicture();
  void SplashTimer();
  void SplashClick();
  void SplashKeyDown(uint16_t& AKey);
  static void OnTimer(void* AContext);

  TImage FImage;
  TLabel FLblTitle;
  TTimer FTimer;
  TBitmap FSurface;
};

// The title line: "%s  -  v%s" with the title's letters a-z in capitals.
std::string SplashTitleText(const std::string& AGameTitle, const std::string& AVersion);

// Builds the splash, shows it modally until it closes, and frees it, whatever happens.
void ShowSplash(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs);
