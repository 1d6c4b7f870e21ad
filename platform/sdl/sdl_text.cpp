// sdl_text.cpp -- os::RenderTextLine on SDL2_ttf, the font found through fontconfig.
//
// fontconfig answers every request with its closest installed face, so a machine without the
// named font still draws the line in a sans-serif of the asked weight.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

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

}  // namespace

void ShutdownSdlText() {
  if (TTF_WasInit()) TTF_Quit();
  if (gFontconfigStarted) FcFini();
  gFontconfigStarted = false;
}

namespace os {

bool RenderTextLine(const std::string& AText, const char* AFontName, int APixels, bool ABold, TextMask& AMask) {
  AMask = TextMask{};
  if (AText.empty()) return true;
  TFontFile file;
  if (!MatchFont(AFontName, ABold, file)) return false;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  // At 72 dots per inch a point is a pixel.
  TTF_Font* font = TTF_OpenFontIndexDPI(file.Path.c_str(), APixels, file.Index, 72, 72);
  if (!font) return false;
  if (ABold && !file.IsBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, AText.c_str(), white);
  TTF_CloseFont(font);
  if (!line) return false;
  AMask.Width = line->w;
  AMask.Height = line->h;
  AMask.Coverage.resize(static_cast<size_t>(line->w) * line->h);
  SDL_LockSurface(line);
  for (int y = 0; y < line->h; ++y) {
    const auto* src = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(line->pixels) +
                                                      static_cast<size_t>(y) * line->pitch);
    uint8_t* dst = AMask.Coverage.data() + static_cast<size_t>(y) * line->w;
    for (int x = 0; x < line->w; ++x) {
      Uint8 r, g, b;
      SDL_GetRGBA(src[x], line->format, &r, &g, &b, &dst[x]);
    }
  }
  SDL_UnlockSurface(line);
  SDL_FreeSurface(line);
  return true;
}

}  // namespace os
