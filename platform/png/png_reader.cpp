// png_reader.cpp -- the PNG reader's shared half: reads a file in bounded pieces, decides whether
// it is a whole, valid PNG by every rule the coders might read differently, and rebuilds it from
// the chunks a picture needs.
//
// The zlib stream is inflated here once without keeping its output, for its checksum, its exact
// length and each row's filter type: a coder never meets a stream that one coder would refuse and
// another would show.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/png/png.h"
#include "platform/png/png_coder.h"

namespace {

uint32_t ReadBigEndian32(const uint8_t* AData) {
  return (uint32_t{AData[0]} << 24) | (uint32_t{AData[1]} << 16) | (uint32_t{AData[2]} << 8) | AData[3];
}

void AppendBigEndian32(std::vector<uint8_t>& AOut, uint32_t AValue) {
  for (int shift = 24; shift >= 0; shift -= 8) AOut.push_back(static_cast<uint8_t>(AValue >> shift));
}

// The CRC-32 a byte at a time (row 0), and four bytes at a time (rows 1 to 3 carry a byte through
// the further rounds), as every chunk's data and each strip's pixels go through it.
const std::array<std::array<uint32_t, 256>, 4>& CrcTables() {
  static const std::array<std::array<uint32_t, 256>, 4> tables = [] {
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
      for (int k = 1; k < 4; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
    return t;
  }();
  return tables;
}

// A running CRC-32 as PNG keeps it: start from 0xFFFFFFFF, the chunk's value is the complement.
uint32_t UpdateCrc(uint32_t ACrc, const uint8_t* AData, size_t ASize) {
  const auto& t = CrcTables();
  size_t i = 0;
  for (; i + 4 <= ASize; i += 4) {
    ACrc ^=
        uint32_t{AData[i]} | uint32_t{AData[i + 1]} << 8 | uint32_t{AData[i + 2]} << 16 | uint32_t{AData[i + 3]} << 24;
    ACrc = t[3][ACrc & 0xFF] ^ t[2][(ACrc >> 8) & 0xFF] ^ t[1][(ACrc >> 16) & 0xFF] ^ t[0][ACrc >> 24];
  }
  for (; i < ASize; ++i) ACrc = t[0][(ACrc ^ AData[i]) & 0xFF] ^ (ACrc >> 8);
  return ACrc;
}

// A running Adler-32, its sums reduced only as often as they could overflow.
struct TAdler {
  uint32_t A = 1, B = 0, Run = 0;
  void Add(uint8_t AByte) {
    A += AByte;
    B += A;
    if (++Run == 5552) Reduce();
  }
  void Add(const uint8_t* AData, size_t ASize) {
    while (ASize) {
      const size_t n = std::min<size_t>(ASize, 5552 - Run);
      uint32_t a = A, b = B;  // locals: the bytes read cannot alias them
      for (size_t i = 0; i < n; ++i) {
        a += AData[i];
        b += a;
      }
      A = a;
      B = b;
      AData += n;
      ASize -= n;
      Run += static_cast<uint32_t>(n);
      if (Run == 5552) Reduce();
    }
  }
  void Reduce() {
    A %= 65521;
    B %= 65521;
    Run = 0;
  }
  uint32_t Value() {
    Reduce();
    return B << 16 | A;
  }
};

void AppendChunk(std::vector<uint8_t>& AOut, const char* AType, const uint8_t* AData, size_t ASize) {
  AppendBigEndian32(AOut, static_cast<uint32_t>(ASize));
  const size_t typeAt = AOut.size();
  AOut.insert(AOut.end(), AType, AType + 4);
  if (ASize) AOut.insert(AOut.end(), AData, AData + ASize);
  AppendBigEndian32(AOut, UpdateCrc(0xFFFFFFFFu, AOut.data() + typeAt, ASize + 4) ^ 0xFFFFFFFFu);
}

// ---- The bytes of a file or of memory, in pieces -------------------------------------------------

class TByteSource {
 public:
  // Reads exactly ASize bytes, or fails.
  virtual bool Read(uint8_t* AOut, size_t ASize) = 0;
  // Whether every byte has been read.
  virtual bool AtEnd() = 0;

 protected:
  ~TByteSource() = default;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::span<const uint8_t> AData) : FData(AData) {}
  bool Read(uint8_t* AOut, size_t ASize) override {
    if (ASize > FData.size() - FPos) return false;
    if (ASize) std::memcpy(AOut, FData.data() + FPos, ASize);
    FPos += ASize;
    return true;
  }
  bool AtEnd() override { return FPos == FData.size(); }

 private:
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

class TFileSource final : public TByteSource {
 public:
  explicit TFileSource(std::FILE* AFile) : FFile(AFile) {}
  ~TFileSource() {
    if (FFile) std::fclose(FFile);
  }
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  bool Read(uint8_t* AOut, size_t ASize) override { return std::fread(AOut, 1, ASize, FFile) == ASize; }
  bool AtEnd() override { return std::fgetc(FFile) == EOF; }

 private:
  std::FILE* FFile;
};

// ---- The zlib stream ------------------------------------------------------------------------------

// One pass of the picture's rows (the only one of a picture that is not interlaced): where its
// pixels lie in the picture and how its rows are stored.
struct TPass {
  int X0 = 0, Y0 = 0, DX = 1, DY = 1;
  uint32_t Cols = 0, Rows = 0;
  uint64_t Bytes = 0;  // a row's bytes behind its filter byte
};

// Receives the rows of each pass in order, unfiltered.
class TRowReceiver {
 public:
  virtual bool Row(const TPass& APass, const uint8_t* ABytes) = 0;

 protected:
  ~TRowReceiver() = default;
};

// One Huffman code of a deflate block as a table looked up by the next Bits bits of input, least
// significant first: each entry is the symbol times 16 plus the code's length, 0 where no code is.
struct THuffman {
  std::array<uint16_t, 1 << 15> Table{};
  int Bits = 0;

  // The canonical code of ALengths[0 .. ACount). False for a code zlib refuses, which every other
  // decoder takes too: one that is over-subscribed, or incomplete unless it is a single code of
  // one bit for literals and lengths or distances (AOneBitMayDo). A code with no code at all is
  // taken when AMayBeEmpty; using it is then the error.
  bool Build(const uint8_t* ALengths, int ACount, bool AMayBeEmpty, bool AOneBitMayDo = true) {
    int count[16] = {};
    for (int i = 0; i < ACount; ++i) ++count[ALengths[i]];
    count[0] = 0;
    Bits = 0;
    for (int len = 1; len <= 15; ++len)
      if (count[len]) Bits = len;
    if (Bits == 0) return AMayBeEmpty;
    int left = 1;
    for (int len = 1; len <= 15; ++len) {
      left = left * 2 - count[len];
      if (left < 0) return false;
    }
    if (left > 0 && (Bits != 1 || !AOneBitMayDo)) return false;
    int next[16] = {};
    for (int len = 1, code = 0; len <= 15; ++len) {
      code = (code + count[len - 1]) << 1;
      next[len] = code;
    }
    std::fill(Table.begin(), Table.begin() + (1 << Bits), uint16_t{0});
    for (int symbol = 0; symbol < ACount; ++symbol) {
      const int len = ALengths[symbol];
      if (!len) continue;
      const int code = next[len]++;
      int reversed = 0;
      for (int i = 0; i < len; ++i) reversed |= ((code >> i) & 1) << (len - 1 - i);
      for (int at = reversed; at < (1 << Bits); at += 1 << len) Table[at] = static_cast<uint16_t>(symbol << 4 | len);
    }
    return true;
  }
};

// Inflates a zlib stream whose output must be exactly the filtered rows of the picture: checks
// the stream's header, every block, each row's filter type, the length and the Adler-32. With a
// receiver, hands it each row unfiltered as it completes.
class TInflateCheck {
 public:
  TInflateCheck(std::span<const uint8_t> AInput, const std::vector<TPass>& APasses, int ABitsPerPixel,
                TRowReceiver* AReceiver = nullptr)
      : FIn(AInput), FPasses(APasses), FPixelBytes(std::max(1, ABitsPerPixel / 8)), FReceiver(AReceiver) {
    for (const TPass& pass : FPasses) FExpected += pass.Rows * (1 + pass.Bytes);
  }

  bool Run() {
    if (FIn.size() < 2) return false;
    const unsigned cmf = FIn[0], flg = FIn[1];
    // Deflate, a window of at most 32 KiB, the check bits right and no preset dictionary.
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return false;
    FWindowSize = uint32_t{1} << ((cmf >> 4) + 8);
    FPos = 2;
    bool last = false;
    while (!last) {
      uint32_t header = 0;
      if (!Take(3, header)) return false;
      last = header & 1;
      const uint32_t type = header >> 1;
      bool ok = false;
      if (type == 0)
        ok = Stored();
      else if (type == 1)
        ok = Fixed();
      else if (type == 2)
        ok = Dynamic();
      if (!ok) return false;
    }
    // The Adler-32 follows on the next whole byte, and nothing follows it.
    ToWholeByte();
    uint32_t adler = 0;
    for (int i = 0; i < 4; ++i) {
      uint32_t byte = 0;
      if (!Take(8, byte)) return false;
      adler = adler << 8 | byte;
    }
    if (FBitCount != 0 || FPos != FIn.size() || FOut != FExpected || !Consume()) return false;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer cannot compute checksums; every coder is told to ignore this one too.
    return true;
#else
    return adler == FAdler.Value();
#endif
  }

 private:
  bool Need(int ABits) {
    while (FBitCount < ABits) {
      if (FPos == FIn.size()) return false;
      FBitBuffer |= uint64_t{FIn[FPos++]} << FBitCount;
      FBitCount += 8;
    }
    return true;
  }
  bool Take(int ABits, uint32_t& AValue) {
    if (!Need(ABits)) return false;
    AValue = static_cast<uint32_t>(FBitBuffer & ((uint64_t{1} << ABits) - 1));
    FBitBuffer >>= ABits;
    FBitCount -= ABits;
    return true;
  }
  bool Decode(const THuffman& ACode, int& ASymbol) {
    // Near the end of the input fewer bits than the longest code may be left.
    Need(ACode.Bits);
    const uint16_t entry = ACode.Table[FBitBuffer & ((uint64_t{1} << ACode.Bits) - 1)];
    const int len = entry & 15;
    if (len == 0 || len > FBitCount) return false;
    FBitBuffer >>= len;
    FBitCount -= len;
    ASymbol = entry >> 4;
    return true;
  }

  // One byte of output, into the window; the picture's rows can hold no more than they expect.
  bool Put(uint8_t AByte) {
    if (FOut == FExpected) return false;
    FWindow[FOut++ & WindowMask] = AByte;
    return FOut - FConsumed < ConsumeAt || Consume();
  }

  // The output not yet looked at, in runs: each row must start with a filter type PNG knows; the
  // Adler-32 takes every byte, the receiver every row.
  bool Consume() {
    while (FConsumed < FOut) {
      const uint8_t* at = &FWindow[FConsumed & WindowMask];
      if (FConsumed == FNextRow) {
        if (*at > 4) return false;
        while (FRowsLeft == 0) {
          FRowsLeft = FPasses[FPass].Rows;
          FRowLength = 1 + FPasses[FPass].Bytes;
          if (FReceiver) {
            FRow.assign(FPasses[FPass].Bytes, 0);
            FPrevious.assign(FPasses[FPass].Bytes, 0);
          }
          ++FPass;
        }
        --FRowsLeft;
        FNextRow += FRowLength;
        FFilter = *at;
        FColumn = 0;
        FAdler.Add(*at);
        ++FConsumed;
        continue;
      }
      const size_t n = static_cast<size_t>(std::min({FOut, FNextRow, (FConsumed | WindowMask) + 1}) - FConsumed);
      FAdler.Add(at, n);
      if (FReceiver) {
        std::memcpy(FRow.data() + FColumn, at, n);
        FColumn += n;
        if (FColumn == FRow.size() && !Deliver()) return false;
      }
      FConsumed += n;
    }
    return true;
  }

  // Undoes the row's filter against the row before it in the same pass, and hands it on.
  bool Deliver() {
    const size_t n = FRow.size(), bpp = static_cast<size_t>(FPixelBytes);
    uint8_t* cur = FRow.data();
    const uint8_t* prev = FPrevious.data();
    switch (FFilter) {
      case 1:
        for (size_t i = bpp; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
        break;
      case 2:
        for (size_t i = 0; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
        break;
      case 3:
        for (size_t i = 0; i < n; ++i)
          cur[i] = static_cast<uint8_t>(cur[i] + ((i >= bpp ? cur[i - bpp] : 0) + prev[i]) / 2);
        break;
      case 4:
        for (size_t i = 0; i < n; ++i) {
          const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          cur[i] = static_cast<uint8_t>(cur[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        break;
      default: break;
    }
    if (!FReceiver->Row(FPasses[FPass - 1], cur)) return false;
    FRow.swap(FPrevious);
    return true;
  }

  void ToWholeByte() {
    const int drop = FBitCount % 8;
    FBitBuffer >>= drop;
    FBitCount -= drop;
  }

  bool Stored() {
    ToWholeByte();
    uint32_t length = 0, complement = 0;
    if (!Take(16, length) || !Take(16, complement) || (length ^ 0xFFFF) != complement) return false;
    for (uint32_t i = 0; i < length; ++i) {
      uint32_t byte = 0;
      if (!Take(8, byte) || !Put(static_cast<uint8_t>(byte))) return false;
    }
    return true;
  }

  bool Fixed() {
    if (!FFixedReady) {
      uint8_t lengths[288 + 32];
      std::fill(lengths, lengths + 144, uint8_t{8});
      std::fill(lengths + 144, lengths + 256, uint8_t{9});
      std::fill(lengths + 256, lengths + 280, uint8_t{7});
      std::fill(lengths + 280, lengths + 288, uint8_t{8});
      std::fill(lengths + 288, lengths + 320, uint8_t{5});
      FFixedLengths.Build(lengths, 288, false);
      FFixedDistances.Build(lengths + 288, 32, false);
      FFixedReady = true;
    }
    return Codes(FFixedLengths, FFixedDistances);
  }

  bool Dynamic() {
    uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!Take(5, hlit) || !Take(5, hdist) || !Take(4, hclen)) return false;
    const int lengthCount = static_cast<int>(hlit) + 257, distanceCount = static_cast<int>(hdist) + 1;
    if (lengthCount > 286 || distanceCount > 30) return false;
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t codeLengths[19] = {};
    for (uint32_t i = 0; i < hclen + 4; ++i) {
      uint32_t len = 0;
      if (!Take(3, len)) return false;
      codeLengths[order[i]] = static_cast<uint8_t>(len);
    }
    THuffman& lengthCode = FLengths;  // borrowed for the code lengths' own code
    if (!lengthCode.Build(codeLengths, 19, false, false)) return false;
    uint8_t lengths[286 + 30] = {};
    for (int n = 0; n < lengthCount + distanceCount;) {
      int symbol = 0;
      if (!Decode(lengthCode, symbol)) return false;
      if (symbol < 16) {
        lengths[n++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t value = 0;
      uint32_t repeat = 0;
      if (symbol == 16) {
        if (n == 0 || !Take(2, repeat)) return false;
        value = lengths[n - 1];
        repeat += 3;
      } else if (symbol == 17) {
        if (!Take(3, repeat)) return false;
        repeat += 3;
      } else {
        if (!Take(7, repeat)) return false;
        repeat += 11;
      }
      if (n + static_cast<int>(repeat) > lengthCount + distanceCount) return false;
      while (repeat--) lengths[n++] = value;
    }
    if (lengths[256] == 0) return false;  // no end of block
    return FLengths.Build(lengths, lengthCount, false) &&
           FDistances.Build(lengths + lengthCount, distanceCount, true) && Codes(FLengths, FDistances);
  }

  bool Codes(const THuffman& ALengths, const THuffman& ADistances) {
    static const uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t distanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int symbol = 0;
      if (!Decode(ALengths, symbol)) return false;
      if (symbol < 256) {
        if (!Put(static_cast<uint8_t>(symbol))) return false;
        continue;
      }
      if (symbol == 256) return true;
      symbol -= 257;
      if (symbol >= 29) return false;
      uint32_t extra = 0;
      if (!Take(lengthExtra[symbol], extra)) return false;
      const uint32_t length = lengthBase[symbol] + extra;
      int distanceSymbol = 0;
      if (ADistances.Bits == 0 || !Decode(ADistances, distanceSymbol) || distanceSymbol >= 30) return false;
      if (!Take(distanceExtra[distanceSymbol], extra)) return false;
      const uint32_t distance = distanceBase[distanceSymbol] + extra;
      if (distance > FOut || distance > FWindowSize || length > FExpected - FOut) return false;
      for (uint32_t i = 0; i < length; ++i, ++FOut)
        FWindow[FOut & WindowMask] = FWindow[(FOut - distance) & WindowMask];
      if (FOut - FConsumed >= ConsumeAt && !Consume()) return false;
    }
  }

  // The last 32 KiB of output are what a distance may reach; the output not yet consumed stays
  // below ConsumeAt plus one match, so the window holds both.
  static constexpr uint64_t WindowMask = (1 << 16) - 1;
  static constexpr uint64_t ConsumeAt = 16 << 10;

  std::span<const uint8_t> FIn;
  size_t FPos = 0;
  uint64_t FBitBuffer = 0;
  int FBitCount = 0;
  uint32_t FWindowSize = 0;

  const std::vector<TPass>& FPasses;
  int FPixelBytes;
  TRowReceiver* FReceiver;
  std::vector<uint8_t> FRow, FPrevious;
  size_t FColumn = 0;
  uint8_t FFilter = 0;
  uint64_t FExpected = 0;
  uint64_t FOut = 0;
  uint64_t FNextRow = 0;
  uint64_t FRowLength = 0;
  uint32_t FRowsLeft = 0;
  size_t FPass = 0;
  TAdler FAdler;

  uint64_t FConsumed = 0;
  std::array<uint8_t, 1 << 16> FWindow{};
  THuffman FLengths, FDistances, FFixedLengths, FFixedDistances;
  bool FFixedReady = false;
};

// ---- The chunks --------------------------------------------------------------------------------

bool IsLetter(uint8_t AByte) { return (AByte >= 'A' && AByte <= 'Z') || (AByte >= 'a' && AByte <= 'z'); }

bool ValidHeader(const uint8_t* AData, TPngHeader& AHeader) {
  const uint32_t width = ReadBigEndian32(AData), height = ReadBigEndian32(AData + 4);
  const int depth = AData[8], type = AData[9];
  if (width == 0 || height == 0 || width > PngMaxSide || height > PngMaxSide ||
      static_cast<int64_t>(width) * height > PngMaxPixels)
    return false;
  bool depthOk = false;
  switch (type) {
    case 0: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2:
    case 4:
    case 6: depthOk = depth == 8 || depth == 16; break;
    default: return false;
  }
  if (!depthOk || AData[10] != 0 || AData[11] != 0 || AData[12] > 1) return false;
  AHeader.Width = static_cast<int>(width);
  AHeader.Height = static_cast<int>(height);
  AHeader.Depth = depth;
  AHeader.ColourType = type;
  AHeader.Interlaced = AData[12] == 1;
  return true;
}

int Channels(int AColourType) {
  switch (AColourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// A transparency chunk that fits the picture: one alpha per palette entry at most, or one key
// whose samples lie within the depth.
bool ValidTransparency(const std::vector<uint8_t>& AData, const TPngHeader& AHeader, size_t APaletteEntries) {
  if (AHeader.ColourType == 3) return !AData.empty() && AData.size() <= APaletteEntries;
  const size_t samples = AHeader.ColourType == 0 ? 1 : AHeader.ColourType == 2 ? 3 : 0;
  if (samples == 0 || AData.size() != samples * 2) return false;
  for (size_t i = 0; i < samples; ++i)
    if ((uint32_t{AData[2 * i]} << 8 | AData[2 * i + 1]) >> AHeader.Depth) return false;
  return true;
}

int BitsPerPixel(const TPngHeader& AHeader) { return Channels(AHeader.ColourType) * AHeader.Depth; }

// The picture's passes that hold any pixel; returns the bytes the zlib stream must inflate to.
uint64_t Layout(const TPngHeader& AHeader, std::vector<TPass>& APasses) {
  const uint64_t bits = static_cast<uint64_t>(BitsPerPixel(AHeader));
  const uint32_t width = static_cast<uint32_t>(AHeader.Width), height = static_cast<uint32_t>(AHeader.Height);
  static const int xStart[7] = {0, 4, 0, 2, 0, 1, 0}, xStep[7] = {8, 8, 4, 4, 2, 2, 1};
  static const int yStart[7] = {0, 0, 4, 0, 2, 0, 1}, yStep[7] = {8, 8, 8, 4, 4, 2, 2};
  APasses.clear();
  uint64_t total = 0;
  for (int p = 0; p < (AHeader.Interlaced ? 7 : 1); ++p) {
    TPass pass;
    if (AHeader.Interlaced) pass = TPass{xStart[p], yStart[p], xStep[p], yStep[p]};
    pass.Cols = width > uint32_t(pass.X0) ? (width - pass.X0 + pass.DX - 1) / pass.DX : 0;
    pass.Rows = height > uint32_t(pass.Y0) ? (height - pass.Y0 + pass.DY - 1) / pass.DY : 0;
    if (pass.Cols == 0 || pass.Rows == 0) continue;
    pass.Bytes = (pass.Cols * bits + 7) / 8;
    APasses.push_back(pass);
    total += pass.Rows * (1 + pass.Bytes);
  }
  return total;
}

bool ReadChecked(TByteSource& ASource, TCheckedPng& APng) {
  TPngHeader& AHeader = APng.Header;
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t head[8];
  if (!ASource.Read(head, 8) || std::memcmp(head, signature, 8) != 0) return false;

  // What is kept: the header, palette and transparency whole (they are small), the pixel data as
  // it comes, every IDAT's data one after the other.
  std::vector<uint8_t>&palette = APng.Palette, &transparency = APng.Transparency, &data = APng.Data;
  bool seenHeader = false, seenPalette = false, seenTransparency = false, inData = false, afterData = false;
  std::vector<uint8_t> piece;
  std::vector<uint8_t> buffer(64 << 10);  // the file is read in pieces of this size
  std::vector<TPass> passes;
  uint64_t expected = 0;
  uint64_t fileBytes = 8;
  for (;;) {
    if (!ASource.Read(head, 8)) return false;
    const uint32_t length = ReadBigEndian32(head);
    const uint8_t* type = head + 4;
    if (length > 0x7FFFFFFFu || !std::all_of(type, type + 4, IsLetter)) return false;
    // A whole PNG of the largest picture we take stays far below this; a longer file is refused
    // before the chunk that would pass it is read.
    constexpr uint64_t MaxFileBytes = uint64_t{512} << 20;
    fileBytes += uint64_t{length} + 12;
    if (fileBytes > MaxFileBytes) return false;
    auto is = [type](const char* AName) { return std::memcmp(type, AName, 4) == 0; };
    if (!seenHeader && !is("IHDR")) return false;
    const bool critical = type[0] < 'a';
    if (critical && !is("IHDR") && !is("PLTE") && !is("IDAT") && !is("IEND")) return false;
    if (inData && !is("IDAT")) afterData = true;
    inData = is("IDAT");
    if (inData && afterData) return false;  // the pixel data is one run of chunks

    // Where the chunk's data goes; chunks no picture needs are only read for their checksum.
    std::vector<uint8_t>* keep = nullptr;
    if (is("IHDR")) {
      if (seenHeader || length != 13) return false;
      keep = &piece;
    } else if (is("PLTE")) {
      if (seenPalette || afterData || inData || seenTransparency || length == 0 || length % 3 || length > 768)
        return false;
      if (AHeader.ColourType == 0 || AHeader.ColourType == 4) return false;
      seenPalette = true;
      // A suggested palette of a true-colour picture plays no part in its pixels.
      if (AHeader.ColourType == 3) {
        if (length / 3 > (1u << AHeader.Depth)) return false;
        keep = &palette;
      }
    } else if (is("tRNS")) {
      if (seenTransparency || afterData || inData) return false;
      if (AHeader.ColourType == 3 && !seenPalette) return false;
      seenTransparency = true;
      keep = &transparency;
    } else if (is("IDAT")) {
      if (AHeader.ColourType == 3 && !seenPalette) return false;
      keep = &data;
    } else if (is("IEND")) {
      if (length != 0 || !afterData) return false;
    }

    uint32_t crc = UpdateCrc(0xFFFFFFFFu, type, 4);
    // More pixel data than the rows would take stored without compression, twice over, belongs
    // to no picture an encoder writes: it is refused before it is read.
    if (keep == &data && data.size() + length > 2 * expected + 65536) return false;
    for (uint32_t left = length; left > 0;) {
      const size_t n = std::min<size_t>(left, buffer.size());
      if (!ASource.Read(buffer.data(), n)) return false;
      crc = UpdateCrc(crc, buffer.data(), n);
      if (keep) keep->insert(keep->end(), buffer.data(), buffer.data() + n);
      left -= static_cast<uint32_t>(n);
    }
    uint8_t stored[4];
    if (!ASource.Read(stored, 4)) return false;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer cannot compute checksums; the chunks a coder gets carry fresh ones anyway.
    if ((crc ^ 0xFFFFFFFFu) != ReadBigEndian32(stored)) return false;
#endif
    if (is("IHDR")) {
      if (!ValidHeader(piece.data(), AHeader)) return false;
      seenHeader = true;
      expected = Layout(AHeader, passes);
    } else if (keep == &transparency && !ValidTransparency(transparency, AHeader, palette.size() / 3)) {
      return false;
    }
    if (is("IEND")) break;
  }
  if (!ASource.AtEnd() || data.empty()) return false;
  if (AHeader.ColourType == 3 && palette.empty()) return false;

  if (!std::make_unique<TInflateCheck>(data, passes, BitsPerPixel(AHeader))->Run()) return false;

  // Palette indices the file's palette does not reach are the same opaque black for every coder:
  // the palette is filled out to every index the depth can name.
  if (AHeader.ColourType == 3) palette.resize(size_t{3} << AHeader.Depth, 0);
  return true;
}

// Rows in, strips of them out: each strip a PNG of its own for the coder, whose pixels a placing
// sink puts where they lie in the picture.
class TStripper final : public TRowReceiver, public TPngSink {
 public:
  TStripper(const TCheckedPng& APng, TPngDecode ADecode, TPngSink& ASink)
      : FPng(APng), FDecode(ADecode), FSink(ASink) {}

  bool Row(const TPass& APass, const uint8_t* ABytes) override {
    if (&APass != FPass) {
      if (!Flush()) return false;
      FPass = &APass;
      FFirst = 0;
      // Strips of about 256 KiB of rows, at least one row.
      FStripRows = static_cast<uint32_t>(std::max<uint64_t>(1, (256 << 10) / (APass.Bytes + 1)));
    }
    FRaw.push_back(0);  // filter type none
    FRaw.insert(FRaw.end(), ABytes, ABytes + APass.Bytes);
    ++FRows;
    return FRows < FStripRows || Flush();
  }

  // The strip so far to the coder.
  bool Flush() {
    if (FRows == 0) return true;
    TPngHeader header = FPng.Header;
    header.Width = static_cast<int>(FPass->Cols);
    header.Height = static_cast<int>(FRows);
    header.Interlaced = false;
    uint8_t ihdr[13];
    for (int i = 0; i < 4; ++i) {
      ihdr[i] = static_cast<uint8_t>(FPass->Cols >> (24 - 8 * i));
      ihdr[4 + i] = static_cast<uint8_t>(FRows >> (24 - 8 * i));
    }
    ihdr[8] = static_cast<uint8_t>(header.Depth);
    ihdr[9] = static_cast<uint8_t>(header.ColourType);
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    // The rows as a zlib stream of stored blocks.
    FZlib.assign({0x78, 0x01});
    TAdler adler;
    for (size_t at = 0; at < FRaw.size();) {
      const size_t n = std::min<size_t>(FRaw.size() - at, 65535);
      const bool last = at + n == FRaw.size();
      FZlib.push_back(last ? 1 : 0);
      FZlib.push_back(static_cast<uint8_t>(n));
      FZlib.push_back(static_cast<uint8_t>(n >> 8));
      FZlib.push_back(static_cast<uint8_t>(~n));
      FZlib.push_back(static_cast<uint8_t>(~n >> 8));
      adler.Add(FRaw.data() + at, n);
      FZlib.insert(FZlib.end(), FRaw.begin() + static_cast<std::ptrdiff_t>(at),
                   FRaw.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
    }
    AppendBigEndian32(FZlib, adler.Value());
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FStrip.assign(signature, signature + 8);
    AppendChunk(FStrip, "IHDR", ihdr, 13);
    if (header.ColourType == 3) AppendChunk(FStrip, "PLTE", FPng.Palette.data(), FPng.Palette.size());
    if (!FPng.Transparency.empty()) AppendChunk(FStrip, "tRNS", FPng.Transparency.data(), FPng.Transparency.size());
    AppendChunk(FStrip, "IDAT", FZlib.data(), FZlib.size());
    AppendChunk(FStrip, "IEND", nullptr, 0);
    const bool ok = FDecode(FStrip, header, *this);
    FFirst += FRows;
    FRows = 0;
    FRaw.clear();
    return ok;
  }

  // The coder's pixels, from the strip to where they lie in the picture.
  bool Begin(int, int) override { return true; }
  void Put(int AX, int AY, int AXStep, int ACount, const uint8_t* APixels, int ARedAt) override {
    FSink.Put(FPass->X0 + AX * FPass->DX, FPass->Y0 + static_cast<int>(FFirst + static_cast<uint32_t>(AY)) * FPass->DY,
              AXStep * FPass->DX, ACount, APixels, ARedAt);
  }

 private:
  const TCheckedPng& FPng;
  TPngDecode FDecode;
  TPngSink& FSink;
  const TPass* FPass = nullptr;
  uint32_t FStripRows = 1;
  uint32_t FFirst = 0;  // the strip's first row within its pass
  uint32_t FRows = 0;
  std::vector<uint8_t> FRaw, FZlib, FStrip;
};

}  // namespace

// Out of memory on the way there is no picture either.
bool ReadCheckedPng(std::span<const uint8_t> AData, TCheckedPng& APng) {
  try {
    TMemorySource source(AData);
    return ReadChecked(source, APng);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadCheckedPngFile(const std::string& APath, TCheckedPng& APng) {
  std::FILE* file = OpenRegularFile(APath);
  if (!file) return false;
  TFileSource source(file);
  try {
    return ReadChecked(source, APng);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DecodeCheckedPng(const TCheckedPng& APng, TPngDecode ADecode, TPngSink& ASink) {
  if (!ASink.Begin(APng.Header.Width, APng.Header.Height)) return false;
  std::vector<TPass> passes;
  Layout(APng.Header, passes);
  TStripper stripper(APng, ADecode, ASink);
  return std::make_unique<TInflateCheck>(APng.Data, passes, BitsPerPixel(APng.Header), &stripper)->Run() &&
         stripper.Flush();
}
