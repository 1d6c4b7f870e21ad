// icons.cpp -- draws the application icon, Gob's disc with its mouth, with the game's own DrawGob
// and writes it in every size as a 32-bit PNG and as one Windows icon holding them all:
//
//   gobrun_icons resources/icons resources/gobrun.ico
//
// The canvas has no alpha, so each size is drawn eight times larger on black and shrunk: the share
// of a pixel that Gob covers becomes its opacity, which gives smooth edges on any background.
#include <cstdio>
#include <string>
#include <vector>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/png/png.h"

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int Oversample = 8;
constexpr TColor GobColor = 0x0028EBFF;  // the game's Gob yellow

std::vector<uint8_t> IconPixels(const TForm1& AForm, int ASize) {
  const int big = ASize * Oversample;
  TBitmap canvasBitmap;
  canvasBitmap.SetSize(big, big);
  // Facing right, the mouth open as in mid-chomp, a little margin all round.
  AForm.DrawGob(canvasBitmap.Canvas(), 1, big / 2.0, big / 2.0, big * 0.46, 0.6);

  std::vector<uint8_t> rgba(static_cast<size_t>(ASize) * ASize * 4);
  for (int y = 0; y < ASize; ++y)
    for (int x = 0; x < ASize; ++x) {
      int covered = 0;
      for (int sy = 0; sy < Oversample; ++sy) {
        const uint8_t* row = canvasBitmap.Scanline(y * Oversample + sy) + static_cast<size_t>(x) * Oversample * 3;
        for (int sx = 0; sx < Oversample; ++sx) covered += (row[sx * 3] | row[sx * 3 + 1] | row[sx * 3 + 2]) ? 1 : 0;
      }
      uint8_t* p = &rgba[(static_cast<size_t>(y) * ASize + x) * 4];
      p[0] = GobColor & 0xFF;
      p[1] = (GobColor >> 8) & 0xFF;
      p[2] = (GobColor >> 16) & 0xFF;
      p[3] = static_cast<uint8_t>((covered * 255 + Oversample * Oversample / 2) / (Oversample * Oversample));
    }
  return rgba;
}

void Put16(std::vector<uint8_t>& AOut, unsigned AValue) {
  AOut.push_back(static_cast<uint8_t>(AValue));
  AOut.push_back(static_cast<uint8_t>(AValue >> 8));
}
void Put32(std::vector<uint8_t>& AOut, uint32_t AValue) {
  Put16(AOut, AValue & 0xFFFF);
  Put16(AOut, AValue >> 16);
}

// An icon file whose images are stored as PNG, which Windows reads from Vista on.
std::vector<uint8_t> IconFile(const std::vector<std::vector<uint8_t>>& APngs) {
  std::vector<uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<unsigned>(APngs.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(APngs.size());
  for (size_t i = 0; i < APngs.size(); ++i) {
    const int size = Sizes[i];
    out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<uint32_t>(APngs[i].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(APngs[i].size());
  }
  for (const std::vector<uint8_t>& png : APngs) out.insert(out.end(), png.begin(), png.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICONS_DIR OUT.ico\n", argv[0]);
    return 2;
  }
  headless::Reset();
  TForm1 form;
  std::vector<std::vector<uint8_t>> pngs;
  for (int size : Sizes) {
    pngs.push_back(EncodePng(size, size, 4, IconPixels(form, size)));
    const std::string path = std::string(argv[1]) + "/gobrun-" + std::to_string(size) + ".png";
    if (pngs.back().empty() || !WriteWholeFile(path, pngs.back())) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  if (!WriteWholeFile(argv[2], IconFile(pngs))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
