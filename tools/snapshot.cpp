// snapshot.cpp -- renders the real game in a named situation on the headless back end and writes the stage as a PNG.
//
//   gobrun_snapshot SITUATION OUT.png
//   gobrun_snapshot --golden DIR   rewrites the golden pictures DIR/SITUATION.png of every situation that
//                                  changed, and says which pixels did
#include <png.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/png/png.h"
#include "tests/driver/situations.h"

namespace {

// The stage as an RGB PNG, rows as they are, written with libpng's defaults.
bool WritePng(const std::string& APath, const TBitmap& AStage) {
  FILE* file = std::fopen(APath.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, AStage.Width(), AStage.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);  // the stage is blue-green-red
    for (int y = 0; y < AStage.Height(); ++y) png_write_row(png, AStage.Scanline(y));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

int WriteSnapshot(const char* AProgram, const char* ASituation, const char* APath) {
  TScenario game(SituationSeed);
  if (!RenderSituation(game, ASituation)) {
    std::fprintf(stderr, "%s: could not reach situation '%s'\n", AProgram, ASituation);
    return 1;
  }
  if (!WritePng(APath, *game.S().FBackBuffer)) {
    std::fprintf(stderr, "%s: cannot write %s\n", AProgram, APath);
    return 1;
  }
  return 0;
}

int RewriteGolden(const char* AProgram, const std::string& AFolder) {
  for (std::string_view name : SituationNames) {
    const std::string path = AFolder + "/" + std::string(name) + ".png";
    TScenario game(SituationSeed);
    if (!RenderSituation(game, name)) {
      std::fprintf(stderr, "%s: could not reach situation '%.*s'\n", AProgram, int(name.size()), name.data());
      return 1;
    }
    const TBitmap& stage = *game.S().FBackBuffer;
    TPngImage old;
    const bool existed = old.LoadFromFile(path);
    const TPictureDiff diff = ComparePicture(stage, old);
    if (existed && diff.SameSize && diff.Count == 0) {
      std::printf("%s: unchanged\n", path.c_str());
      continue;
    }
    if (!existed)
      std::printf("%s: new\n", path.c_str());
    else if (!diff.SameSize)
      std::printf("%s: was %d x %d\n", path.c_str(), old.Width(), old.Height());
    else
      std::printf("%s: %d pixels changed within (%d, %d)-(%d, %d), the first at (%d, %d)\n", path.c_str(), diff.Count,
                  diff.Left, diff.Top, diff.Right, diff.Bottom, diff.FirstX, diff.FirstY);
    if (!WritePng(path, stage)) {
      std::fprintf(stderr, "%s: cannot write %s\n", AProgram, path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--golden") return RewriteGolden(argv[0], argv[2]);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s SITUATION OUT.png\n"
                 "       %s --golden DIR\n"
                 "situations: intro title ready playing dying stageclear gameover\n",
                 argv[0], argv[0]);
    return 2;
  }
  return WriteSnapshot(argv[0], argv[1], argv[2]);
}
