// controls.cpp -- TImage's proportional fit and area-averaging scaler, TLabel's text: the system
// rasterises the line, and it is aligned, clipped and laid over the target here.
#include "platform/forms/controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os.h"

TBounds FitProportional(int APictureWidth, int APictureHeight, int ABoxWidth, int ABoxHeight) {
  if (APictureWidth <= 0 || APictureHeight <= 0 || ABoxWidth <= 0 || ABoxHeight <= 0) return {};
  const int64_t pw = APictureWidth, ph = APictureHeight, bw = ABoxWidth, bh = ABoxHeight;
  int64_t w, h;
  if (pw > ph) {
    w = bw;
    h = bw * ph / pw;
    if (h > bh) {
      h = bh;
      w = bh * pw / ph;
    }
  } else {
    h = bh;
    w = bh * pw / ph;
    if (w > bw) {
      w = bw;
      h = bw * ph / pw;
    }
  }
  return TBounds{0, 0, static_cast<int>(w), static_cast<int>(h)};
}

int PointsToPixels(int APoints) { return (APoints * 96 + 36) / 72; }

namespace {

// Lays AColor over ATarget through the mask placed at (AX, AY), inside the clip box AClip: each
// pixel takes the colour in the share the mask's coverage gives, the rest of what lay below.
void LayCoverage(TBitmap& ATarget, const os::TextMask& AMask, int AX, int AY, const TBounds& AClip, TColor AColor) {
  const int x0 = std::max({0, AClip.Left, AX});
  const int x1 = std::min({ATarget.Width(), AClip.Left + AClip.Width, AX + AMask.Width});
  const int y0 = std::max({0, AClip.Top, AY});
  const int y1 = std::min({ATarget.Height(), AClip.Top + AClip.Height, AY + AMask.Height});
  if (x0 >= x1 || y0 >= y1) return;
  const unsigned cr = AColor & 0xFF, cg = (AColor >> 8) & 0xFF, cb = (AColor >> 16) & 0xFF;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* a = AMask.Coverage.data() + static_cast<size_t>(y - AY) * AMask.Width + (x0 - AX);
    uint8_t* dst = ATarget.Scanline(y) + static_cast<size_t>(x0) * 3;
    for (int x = x0; x < x1; ++x, ++a, dst += 3) {
      const unsigned alpha = *a;
      if (alpha == 0) continue;
      dst[0] = static_cast<uint8_t>((cb * alpha + dst[0] * (255u - alpha) + 127) / 255);
      dst[1] = static_cast<uint8_t>((cg * alpha + dst[1] * (255u - alpha) + 127) / 255);
      dst[2] = static_cast<uint8_t>((cr * alpha + dst[2] * (255u - alpha) + 127) / 255);
    }
  }
}

// How one destination cell along an axis covers the source: the source cells First..First+Count-1,
// each weighted by the share of it that lies under the destination cell.
struct TSpan {
  int First = 0;
  int Count = 0;
  int WeightsAt = 0;  // index of the first weight in the shared weight list
};

void CoverAxis(int ASource, int ADest, std::vector<TSpan>& ASpans, std::vector<double>& AWeights) {
  ASpans.assign(static_cast<size_t>(ADest), TSpan{});
  AWeights.clear();
  const double scale = static_cast<double>(ASource) / ADest;
  for (int i = 0; i < ADest; ++i) {
    const double from = i * scale, to = (i + 1) * scale;
    int first = static_cast<int>(from);
    int last = std::min(ASource - 1, static_cast<int>(to - 1e-9));
    first = std::min(first, last);
    TSpan& span = ASpans[i];
    span.First = first;
    span.Count = last - first + 1;
    span.WeightsAt = static_cast<int>(AWeights.size());
    double total = 0;
    for (int s = first; s <= last; ++s) {
      const double w = std::min<double>(s + 1, to) - std::max<double>(s, from);
      AWeights.push_back(w);
      total += w;
    }
    for (int k = 0; k < span.Count; ++k) AWeights[span.WeightsAt + k] /= total;
  }
}

void ScaleAveraging(const TBitmap& ASource, TBitmap& ADest, int AWidth, int AHeight) {
  ADest.SetSize(AWidth, AHeight);
  if (AWidth <= 0 || AHeight <= 0 || ASource.Width() <= 0 || ASource.Height() <= 0) return;
  std::vector<TSpan> cols, rows;
  std::vector<double> colWeights, rowWeights;
  CoverAxis(ASource.Width(), AWidth, cols, colWeights);
  CoverAxis(ASource.Height(), AHeight, rows, rowWeights);

  // Across first, source row by source row, then down. Only the source rows one destination row
  // covers are held across at a time, in a ring: the spans move down monotonically, so the rows
  // still needed are always the last ones made.
  const size_t across = static_cast<size_t>(AWidth) * 3;
  int ringRows = 1;
  for (const TSpan& span : rows) ringRows = std::max(ringRows, span.Count);
  std::vector<float> ring(across * ringRows);
  int made = 0;  // source rows made across so far
  auto makeAcross = [&](int AY) {
    const uint8_t* src = ASource.Scanline(AY);
    float* out = ring.data() + across * (AY % ringRows);
    for (int x = 0; x < AWidth; ++x) {
      const TSpan& span = cols[x];
      double b = 0, g = 0, r = 0;
      for (int k = 0; k < span.Count; ++k) {
        const uint8_t* px = src + static_cast<size_t>(span.First + k) * 3;
        const double w = colWeights[span.WeightsAt + k];
        b += w * px[0];
        g += w * px[1];
        r += w * px[2];
      }
      out[x * 3] = static_cast<float>(b);
      out[x * 3 + 1] = static_cast<float>(g);
      out[x * 3 + 2] = static_cast<float>(r);
    }
  };
  std::vector<double> sum(across);
  for (int y = 0; y < AHeight; ++y) {
    const TSpan& span = rows[y];
    while (made < span.First + span.Count) makeAcross(made++);
    std::fill(sum.begin(), sum.end(), 0.0);
    for (int k = 0; k < span.Count; ++k) {
      const float* in = ring.data() + across * ((span.First + k) % ringRows);
      const double w = rowWeights[span.WeightsAt + k];
      for (size_t i = 0; i < across; ++i) sum[i] += w * in[i];
    }
    uint8_t* dst = ADest.Scanline(y);
    for (size_t i = 0; i < across; ++i) dst[i] = static_cast<uint8_t>(std::clamp(sum[i] + 0.5, 0.0, 255.0));
  }
}

}  // namespace

void TImage::SetPicture(const TBitmap& APicture) {
  FPicture.SetSize(APicture.Width(), APicture.Height());
  for (int y = 0; y < APicture.Height(); ++y)
    std::memcpy(FPicture.Scanline(y), APicture.Scanline(y), static_cast<size_t>(APicture.Width()) * 3);
  FScaledFor = TBounds{};
  FScaled.SetSize(0, 0);
}

TBitmap& TImage::NewPicture() {
  FPicture.SetSize(0, 0);
  FScaledFor = TBounds{};
  FScaled.SetSize(0, 0);
  return FPicture;
}

TBounds TImage::PictureRect() const {
  if (!HasPicture()) return {};
  if (Stretch && Proportional) return FitProportional(FPicture.Width(), FPicture.Height(), Bounds.Width, Bounds.Height);
  if (Stretch) return TBounds{0, 0, Bounds.Width, Bounds.Height};
  return TBounds{0, 0, std::min(FPicture.Width(), Bounds.Width), std::min(FPicture.Height(), Bounds.Height)};
}

void TImage::Rescale() {
  const TBounds rect = PictureRect();
  if (rect.Width == FScaledFor.Width && rect.Height == FScaledFor.Height && FScaled.Width() == rect.Width) return;
  FScaledFor = rect;
  if (!Stretch) {  // unscaled: the top left part that fits
    FScaled.SetSize(rect.Width, rect.Height);
    for (int y = 0; y < rect.Height; ++y)
      std::memcpy(FScaled.Scanline(y), FPicture.Scanline(y), static_cast<size_t>(rect.Width) * 3);
    return;
  }
  ScaleAveraging(FPicture, FScaled, rect.Width, rect.Height);
}

void TImage::Paint(TBitmap& ATarget) {
  if (!HasPicture()) return;
  Rescale();
  const TBounds rect = PictureRect();
  ATarget.Canvas().Draw(Bounds.Left + rect.Left, Bounds.Top + rect.Top, FScaled);
}

void TLabel::Paint(TBitmap& ATarget) const {
  if (!Transparent) {
    TCanvas& canvas = ATarget.Canvas();
    const TColor saved = canvas.Brush.Color;
    canvas.Brush.Color = Color;
    canvas.FillRect(Bounds.Left, Bounds.Top, Bounds.Left + Bounds.Width, Bounds.Top + Bounds.Height);
    canvas.Brush.Color = saved;
  }
  if (Caption.empty()) return;
  os::TextMask mask;
  if (!os::RenderTextLine(Caption, Font.Name.c_str(), PointsToPixels(Font.Size), Font.Bold, mask)) return;
  int x = Bounds.Left;
  if (Alignment == taRightJustify) x += Bounds.Width - mask.Width;
  if (Alignment == taCenter) x += (Bounds.Width - mask.Width) / 2;
  LayCoverage(ATarget, mask, x, Bounds.Top, Bounds, Font.Color);
}
