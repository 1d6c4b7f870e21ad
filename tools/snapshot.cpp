// snapshot.cpp -- renders the real game in a named situation on the headless back end and writes the stage as a PNG.
//
//   gobrun_snapshot SITUATION OUT.png
//   gobrun_snapshot --golden DIR   rewrites the golden pictures DIR/SITUATION.png of every situation that
//                                  changed, and says which pixels did
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/png/png.h"
#include "tests/driver/situations.h"

namespace {

bool WritePng(const std::string& APath, const TBitmap& AStage) { return WriteWholeFile(APath, EncodePng(AStage)); }

// Starts from the same SituationSeed as RewriteGolden, so a single snapshot and the golden picture
// of one situation begin from the same game. The result becomes the exit status: 0 when written, 1
// on either failure.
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

// Stops at the first failure with 1; pictures rewritten before it stay rewritten.
int RewriteGolden(const char* AProgram, const std::string& AFolder) {
  for (std::string_view name : SituationNames) {
    const std::string path = AFolder + "/" + std::string(name) + ".png";
    // A new game for each name, so no situation inherits state from the one before.
    TScenario game(SituationSeed);
    if (!RenderSituation(game, name)) {
      // A string_view need not end in a null, so the length goes along as the int that %.*s
      // expects.
      std::fprintf(stderr, "%s: could not reach situation '%.*s'\n", AProgram, int(name.size()), name.data());
      return 1;
    }
    const TBitmap& stage = *game.S().FBackBuffer;
    TPngImage old;
    const bool existed = old.LoadFromFile(path);
    const TPictureDiff diff = ComparePicture(stage, old);
    // Pixels decide, not file bytes: a picture that matches is left untouched on disk. The diff
    // means something only if the old file loaded, hence existed comes first.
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
  // Both forms have argc == 3, so this test must come first or "--golden" would be taken for a
  // situation name.
  if (argc == 3 && std::string_view(argv[1]) == "--golden") return RewriteGolden(argv[0], argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SITUATION OUT.png\n       %s --golden DIR\nsituations:", argv[0], argv[0]);
    for (std::string_view name : SituationNames) std::fprintf(stderr, " %.*s", int(name.size()), name.data());
    std::fprintf(stderr, "\n");
    // 2 marks wrong usage, apart from the 1 of a failed run.
    return 2;
  }
  return WriteSnapshot(argv[0], argv[1], argv[2]);
}
