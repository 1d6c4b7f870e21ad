// sdl_text.cpp -- os::DrawTextLine on SDL2_ttf, the font found through fontconfig.
//
// fontconfig answers every request with its closest installed face, so a machine without the
// named font still draws the line in a sans-serif of the asked weight.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

#include "platform/neutral/canvas.h"
#include "platform/os.h"
#include "platform/sdl/sdl_internal.h"

namespace {

bool gFontconfigStarted = false;

struct TFontFile {
  std::string Path;
  int Index = 0;
  bool IsBold = false;  // the face itself is bold; otherwise bold is made up by SDL_ttf
};

bool MatchFont(const char* AName, bool ABold, TFontFile& AOut) {
  if (!FcInit()) return false;
  gFontconfigStarted = true;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(AName));
  FcPatternAddInteger(pattern, FC_WEIGHT, ABold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (found) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    AOut.Path = reinterpret_cast<const char*>(file);
    AOut.Index = index;
    AOut.IsBold = weight >= FC_WEIGHT_DEMIBOLD;
  }
  FcPatternDestroy(match);
  return found;
}

// Lays the rendered line (ARGB, straight alpha) over the bitmap at (AX, AY), inside the clip box.
void Blend(TBitmap& ABitmap, SDL_Surface* ALine, int AX, int AY, const os::TextBox& ABox, uint32_t AColor) {
  const int clipL = std::max(0, ABox.Left), clipT = std::max(0, ABox.Top);
  const int clipR = std::min(ABitmap.Width(), ABox.Left + ABox.Width);
  const int clipB = std::min(ABitmap.Height(), ABox.Top + ABox.Height);
  const int x0 = std::max(clipL, AX), x1 = std::min(clipR, AX + ALine->w);
  const int y0 = std::max(clipT, AY), y1 = std::min(clipB, AY + ALine->h);
  if (x0 >= x1 || y0 >= y1) return;
  const unsigned cr = AColor & 0xFF, cg = (AColor >> 8) & 0xFF, cb = (AColor >> 16) & 0xFF;
  SDL_LockSurface(ALine);
  for (int y = y0; y < y1; ++y) {
    const auto* src = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(ALine->pixels) +
                                                      static_cast<size_t>(y - AY) * ALine->pitch);
    uint8_t* dst = ABitmap.Scanline(y) + static_cast<size_t>(x0) * 3;
    for (int x = x0; x < x1; ++x, dst += 3) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(src[x - AX], ALine->format, &r, &g, &b, &a);
      if (a == 0) continue;
      dst[0] = static_cast<uint8_t>((cb * a + dst[0] * (255u - a) + 127) / 255);
      dst[1] = static_cast<uint8_t>((cg * a + dst[1] * (255u - a) + 127) / 255);
      dst[2] = static_cast<uint8_t>((cr * a + dst[2] * (255u - a) + 127) / 255);
    }
  }
  SDL_UnlockSurface(ALine);
}

}  // namespace

void ShutdownSdlText() {
  if (TTF_WasInit()) TTF_Quit();
  if (gFontconfigStarted) FcFini();
  gFontconfigStarted = false;
}

namespace os {

bool DrawTextLine(TBitmap& ABitmap, const std::string& AText, const TextBox& ABox) {
  if (AText.empty()) return true;
  TFontFile file;
  if (!MatchFont(ABox.FontName, ABox.Bold, file)) return false;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  TTF_Font* font = TTF_OpenFontIndexDPI(file.Path.c_str(), ABox.PointSize, file.Index, 96, 96);
  if (!font) return false;
  if (ABox.Bold && !file.IsBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, AText.c_str(), white);
  TTF_CloseFont(font);
  if (!line) return false;
  int x = ABox.Left;
  if (ABox.Align == 1) x = ABox.Left + ABox.Width - line->w;
  if (ABox.Align == 2) x = ABox.Left + (ABox.Width - line->w) / 2;
  Blend(ABitmap, line, x, ABox.Top, ABox, ABox.Color);
  SDL_FreeSurface(line);
  return true;
}

}  // namespace os
