// splash_test.cpp -- the splash on the headless back end: where its picture comes from, how it is
// fitted, its title line, and what closes it.
#include "app/splash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/png/png.h"
#include "tests/alloc_count.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr TColor Red = 0x000000FF, Green = 0x0000FF00, Blue = 0x00FF0000;

std::vector<uint8_t> SolidPng(int AWidth, int AHeight, TColor AColor) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < AWidth * AHeight; ++i)
    rgb.insert(rgb.end(), {uint8_t(AColor), uint8_t(AColor >> 8), uint8_t(AColor >> 16)});
  return EncodePng(AWidth, AHeight, 3, rgb);
}

TColor PixelOf(const TBitmap& ABitmap, int AX, int AY) {
  const uint8_t* p = ABitmap.Scanline(AY) + AX * 3;
  return TColor{p[2]} | TColor{p[1]} << 8 | TColor{p[0]} << 16;
}

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    FDir = std::filesystem::temp_directory_path() / ("gobrun_splash_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(FDir / "bin");
    std::filesystem::create_directories(FDir / "cwd");
    headless::SetExecutablePath((FDir / "bin" / "gobrun").string());
  }
  void TearDown() override {
    headless::Reset();
    Application = TApplication{};  // a quit asked during one test must not end the next one's loops
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(FDir);
  }
  void PutFile(const std::filesystem::path& APath, const std::vector<uint8_t>& AData) {
    ASSERT_TRUE(WriteWholeFile(APath.string(), AData));
  }

  // Runs the splash's modal loop on the headless clock, 10 ms a pass, calling AAct each pass with
  // the seconds since it was shown; gives up (closing it as the system would) after 10 s.
  // Returns the modal result and, in ASeconds, when the loop ended.
  template <typename TAct>
  int RunModal(TSplashForm& ASplash, TAct AAct, double& ASeconds) {
    int passes = 0;
    headless::SetMessageHook([&] {
      const double t = passes++ * 0.01;
      if (t > 10) headless::RequestClose();
      AAct(t);
      headless::AdvanceSeconds(0.01);
    });
    const int result = ASplash.ShowModal();
    headless::SetMessageHook(nullptr);
    ASeconds = os::QueryPerformanceCounter() / 1e6;
    return result;
  }

  std::filesystem::path FDir;
};

// Away from the title line, so only the picture or the black background shows there.
constexpr int ProbeX = 100, ProbeY = 100;

TEST_F(SplashTest, TakesTheFirstPictureSourceThatExists) {
  struct TCase {
    const char* Name;
    bool Resource;
    bool BesideExe;
    bool InWorkingFolder;
    TColor Expected;
  };
  const TCase cases[] = {
      {"resource wins over the file", true, true, true, Red},
      {"the file beside the program", false, true, true, Green},
      {"neither: black", false, false, false, 0},
      {"never the working folder", false, false, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    headless::Reset();
    headless::SetExecutablePath((FDir / "bin" / "gobrun").string());
    std::filesystem::remove(FDir / "bin" / "splash.png");
    if (c.Resource) headless::SetResource("SPLASH_IMG", SolidPng(32, 18, Red));
    if (c.BesideExe) PutFile(FDir / "bin" / "splash.png", SolidPng(32, 18, Green));
    if (c.InWorkingFolder) PutFile(FDir / "cwd" / "splash.png", SolidPng(32, 18, Blue));
    std::filesystem::current_path(FDir / "cwd");
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    EXPECT_EQ(PixelOf(splash.Surface(), ProbeX, ProbeY), c.Expected);
    EXPECT_EQ(PixelOf(splash.Surface(), 959, 539), c.Expected);
  }
}

// The file is looked up only in the program's own folder, whichever separator its path uses; a
// path without a folder never sends the lookup to the working folder.
TEST_F(SplashTest, ThePictureFileIsNeverTakenFromTheWorkingFolder) {
  PutFile(FDir / "cwd" / "splash.png", SolidPng(32, 18, Blue));
  std::filesystem::current_path(FDir / "cwd");
  for (const char* exe : {"gobrun", "C:\\Games\\GobRun\\gobrun.exe", ""}) {
    SCOPED_TRACE(exe);
    headless::SetExecutablePath(exe);
    EXPECT_EQ(PixelOf(TSplashForm("Gob Run", SplashVersion, 3000).Surface(), ProbeX, ProbeY), 0u);
  }
}

TEST_F(SplashTest, APictureThatDoesNotDecodeGivesBlack) {
  const std::vector<uint8_t> good = SolidPng(32, 18, Green);
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  // A broken resource does not fall back to the file: the resource was the match.
  headless::SetResource("SPLASH_IMG", truncated);
  PutFile(FDir / "bin" / "splash.png", good);
  EXPECT_EQ(PixelOf(TSplashForm("Gob Run", SplashVersion, 3000).Surface(), ProbeX, ProbeY), 0u);

  headless::SetResource("SPLASH_IMG", {});
  for (const std::vector<uint8_t>& file : {std::vector<uint8_t>{}, truncated, std::vector<uint8_t>(64, 'x')}) {
    PutFile(FDir / "bin" / "splash.png", file);
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    EXPECT_FALSE(splash.Image().HasPicture());
    EXPECT_EQ(PixelOf(splash.Surface(), ProbeX, ProbeY), 0u);
  }
}

#ifndef _WIN32
// No memory for the picture's pixels is no picture: the splash shows black and closes as usual.
TEST_F(SplashTest, NoMemoryForThePictureGivesBlack) {
  const std::vector<uint8_t> large = SolidPng(1920, 1080, Green);  // 6 MB as a bitmap
  for (const bool resource : {true, false}) {
    SCOPED_TRACE(resource ? "resource" : "file beside the program");
    headless::SetResource("SPLASH_IMG", resource ? large : std::vector<uint8_t>{});
    PutFile(FDir / "bin" / "splash.png", large);
    alloc_count::RefuseAbove(size_t{4} << 20);
    TSplashForm splash("Gob Run", "0.3.9", 500);
    alloc_count::RefuseAbove(0);
    EXPECT_FALSE(splash.Image().HasPicture());
    EXPECT_EQ(PixelOf(splash.Surface(), ProbeX, ProbeY), 0u);
    double seconds = 0;
    EXPECT_EQ(RunModal(
                  splash, [](double) {}, seconds),
              mrOk);
  }
}

// A pipe named splash.png would hold the program in open() until something wrote to it. It counts
// as missing: whoever opens it for reading is fed a whole green picture, so a loader that waited
// for the writer would show green.
TEST_F(SplashTest, APictureFileThatIsNotARegularFileCountsAsMissing) {
  const std::string fifo = (FDir / "bin" / "splash.png").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);  // a reader that leaves at once must not end the test
  const std::vector<uint8_t> green = SolidPng(32, 18, Green);
  std::atomic<bool> stop = false, fed = false;
  std::thread feeder([&] {
    while (!stop) {
      const int fd = open(fifo.c_str(), O_WRONLY);  // waits for a reader
      if (fd < 0) break;
      for (size_t done = 0; done < green.size();) {
        const ssize_t n = write(fd, green.data() + done, green.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fd);
    }
    fed = true;
  });
  {
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    EXPECT_FALSE(splash.Image().HasPicture());
    EXPECT_EQ(PixelOf(splash.Surface(), ProbeX, ProbeY), 0u);
  }
  stop = true;
  // A feeder waiting for a reader, or about to wait, is let go by one that takes all it writes: a
  // reader that only held the pipe open once left it blocked in write() for good, the pipe full.
  while (!fed) {
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (release < 0) break;
    fcntl(release, F_SETFL, fcntl(release, F_GETFL) & ~O_NONBLOCK);
    uint8_t sink[4096];
    while (read(release, sink, sizeof sink) > 0) {
    }
    close(release);
  }
  feeder.join();
}

#endif

TEST(SplashFit, LargestSizeWithTheRatioKeptCutToWholePixels) {
  struct TCase {
    int Width, Height;
    int FitWidth, FitHeight;
  };
  const TCase cases[] = {
      {1672, 941, 960, 540},  // the delivered picture: 540.29 high is cut to 540 and fits
      {400, 300, 720, 540},   // 4:3: black to the right
      {1000, 100, 960, 96},   // very wide: black below
      {1000, 561, 960, 538},  // 538.56 is cut, not rounded
      {300, 600, 270, 540},   // portrait
      {16, 9, 960, 540},      // enlarged
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    const TBounds fit = FitProportional(c.Width, c.Height, 960, 540);
    EXPECT_EQ(fit.Left, 0);
    EXPECT_EQ(fit.Top, 0);
    EXPECT_EQ(fit.Width, c.FitWidth);
    EXPECT_EQ(fit.Height, c.FitHeight);
  }
}

TEST_F(SplashTest, FitsThePictureAtTheTopLeftWithBlackBeside) {
  struct TCase {
    int Width, Height;
    int FitWidth, FitHeight;
  };
  const TCase cases[] = {{400, 300, 720, 540}, {1000, 100, 960, 96}, {1000, 561, 960, 538}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    headless::SetResource("SPLASH_IMG", SolidPng(c.Width, c.Height, Green));
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    const TBitmap& s = splash.Surface();
    ASSERT_EQ(s.Width(), 960);
    ASSERT_EQ(s.Height(), 540);
    // The picture's last column and row, and the black just past them (x 5 and y 5 are clear of the text).
    EXPECT_EQ(PixelOf(s, 0, 0), Green);
    EXPECT_EQ(PixelOf(s, c.FitWidth - 1, 5), Green);
    EXPECT_EQ(PixelOf(s, 5, c.FitHeight - 1), Green);
    if (c.FitWidth < 960) {
      EXPECT_EQ(PixelOf(s, c.FitWidth, 5), 0u);
    }
    if (c.FitHeight < 540) {
      EXPECT_EQ(PixelOf(s, 5, c.FitHeight), 0u);
    }
  }
}

TEST_F(SplashTest, ShrinksThePictureSmoothly) {
  // One-pixel stripes, black and white, shrunk by half: every column averages to mid grey.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) rgb.insert(rgb.end(), 3, x % 2 ? 255 : 0);
  headless::SetResource("SPLASH_IMG", EncodePng(1920, 1080, 3, rgb));
  TSplashForm splash("Gob Run", SplashVersion, 3000);
  for (int x : {0, 1, 500, 959}) EXPECT_EQ(PixelOf(splash.Surface(), x, ProbeY), 0x00808080u) << "x " << x;
}

TEST(SplashTitle, CapitalisesOnlyTheLettersAToZ) {
  EXPECT_EQ(SplashTitleText("Gob Run", "2.10.1"), "GOB RUN  -  v2.10.1");
  EXPECT_EQ(SplashTitleText("gob-run 2 \xc3\xa9t\xc3\xa9", "1.0-beta"), "GOB-RUN 2 \xc3\xa9T\xc3\xa9  -  v1.0-beta");
  EXPECT_EQ(SplashTitleText("", ""), "  -  v");
}

TEST_F(SplashTest, DrawsTheTitleLineOverThePictureInItsBox) {
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "with a picture" : "without a picture");
    headless::ResetText();
    headless::SetResource("SPLASH_IMG", picture ? SolidPng(1672, 941, Red) : std::vector<uint8_t>{});
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    ASSERT_EQ(headless::TextCalls().size(), 1u);
    const headless::TTextCall& t = headless::TextCalls()[0];
    EXPECT_EQ(t.Text, std::string("GOB RUN  -  v") + SplashVersion);
    EXPECT_EQ(t.FontName, "Segoe UI");
    EXPECT_EQ(t.Pixels, 20);  // 15 points at 96 pixels per inch
    EXPECT_TRUE(t.Bold);
    // The headless glyphs are 11-pixel blocks: the 18 characters start at x 20 + (920 - 198) / 2.
    EXPECT_EQ(PixelOf(splash.Surface(), 385, 495), 0x00FFF55Au);  // inside the G, drawn after the picture
    EXPECT_EQ(PixelOf(splash.Surface(), 385, 530), picture ? Red : 0u);
  }
}

// The label's own work on the system's letters: placed in its box by the alignment, cut to the
// box, and each pixel the font's colour in the share of its coverage over what lay below. "AB" is
// two 11 x 20 headless cells, 22 pixels wide, drawn at half coverage into a box 12 pixels tall.
TEST(TextLabel, AlignsClipsAndBlendsTheLine) {
  struct TCase {
    TAlignment Alignment;
    int BoxWidth;
    int FirstX, LastX;  // the columns the letters cover
  };
  const TCase cases[] = {{taLeftJustify, 30, 10, 31},
                         {taRightJustify, 30, 18, 39},
                         {taCenter, 30, 14, 35},
                         {taLeftJustify, 16, 10, 25},    // cut at the box's right side
                         {taRightJustify, 16, 10, 25}};  // and at its left
  constexpr TColor Below = 0x00204060, Letters = 0x00FF8000;
  constexpr TColor Half = 0x00906030;  // (letters x 128 + below x 127) / 255, rounded
  headless::Reset();
  headless::SetTextCoverage(128);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << int(c.Alignment) << ", box " << c.BoxWidth);
    TBitmap target;
    target.SetSize(60, 30);
    target.Canvas().Brush.Color = Below;
    target.Canvas().FillRect(0, 0, 60, 30);
    TLabel label;
    label.Bounds = TBounds{10, 5, c.BoxWidth, 12};
    label.Alignment = c.Alignment;
    label.Font.Size = 15;
    label.Font.Color = Letters;
    label.Caption = "AB";
    label.Paint(target);
    EXPECT_EQ(PixelOf(target, c.FirstX, 5), Half);
    EXPECT_EQ(PixelOf(target, c.LastX, 16), Half);
    EXPECT_EQ(PixelOf(target, c.FirstX - 1, 10), Below);
    EXPECT_EQ(PixelOf(target, c.LastX + 1, 10), Below);
    EXPECT_EQ(PixelOf(target, c.FirstX, 4), Below);
    EXPECT_EQ(PixelOf(target, c.FirstX, 17), Below);  // the cells are 20 tall: cut at the box's foot
  }
  headless::Reset();
}

TEST_F(SplashTest, EnterEscapeAndSpaceCloseItAndOtherKeysDoNot) {
  struct TCase {
    int Key;
    bool Closes;
  };
  const TCase cases[] = {{os::VK_RETURN, true}, {os::VK_ESCAPE, true}, {os::VK_SPACE, true}, {'A', false},
                         {'W', false},          {os::VK_LEFT, false},  {os::VK_DOWN, false}, {0x09, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.Key));
    headless::Reset();
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    double seconds = 0;
    const int result = RunModal(
        splash,
        [&](double t) {
          if (t >= 0.1 && t < 0.105) headless::PressKey(c.Key);
        },
        seconds);
    EXPECT_EQ(result, mrOk);
    if (c.Closes) {
      EXPECT_NEAR(seconds, 0.11, 0.015);
    } else {  // still up until the timer
      EXPECT_GE(seconds, 3.0);
      EXPECT_LT(seconds, 3.05);
    }
    EXPECT_FALSE(splash.Timer().Enabled());
  }
}

TEST_F(SplashTest, AClickClosesItAndTheTimerNeverFiresLater) {
  TSplashForm splash("Gob Run", SplashVersion, 3000);
  double seconds = 0;
  const int result = RunModal(
      splash,
      [](double t) {
        if (t >= 0.1 && t < 0.105) headless::Click();
      },
      seconds);
  EXPECT_EQ(result, mrOk);
  EXPECT_NEAR(seconds, 0.11, 0.015);
  EXPECT_FALSE(splash.Timer().Enabled());
  EXPECT_EQ(splash.Handle(), nullptr);  // closed: asking for its window makes no new one
  splash.ModalResult = mrNone;
  headless::AdvanceSeconds(5);
  TTimer::CheckTimers();
  EXPECT_EQ(splash.ModalResult, mrNone);
}

// The system's close (the window manager's, a signal) is a request to quit: the splash ends and
// so does the program, which then opens no game window. Dismissing it with a key does not.
TEST_F(SplashTest, TheSystemClosingItEndsTheModalDisplayAndTheProgram) {
  {
    TSplashForm splash("Gob Run", SplashVersion, 3000);
    double seconds = 0;
    RunModal(
        splash,
        [](double t) {
          if (t >= 0.5 && t < 0.505) headless::RequestClose();
        },
        seconds);
    EXPECT_NEAR(seconds, 0.51, 0.015);
    EXPECT_TRUE(Application.Terminated());
  }
  Application = TApplication{};
  TSplashForm splash("Gob Run", SplashVersion, 3000);
  double seconds = 0;
  RunModal(
      splash,
      [](double t) {
        if (t >= 0.5 && t < 0.505) headless::PressKey(os::VK_ESCAPE);
      },
      seconds);
  EXPECT_EQ(splash.ModalResult, mrOk);
  EXPECT_FALSE(Application.Terminated());
}

TEST_F(SplashTest, ShowSplashReturnsWhenItClosesAndWhenItCannotShow) {
  headless::SetResource("MAINICON", SolidPng(64, 64, Red));
  headless::SetMessageHook([] { headless::AdvanceSeconds(0.01); });
  ShowSplash("Gob Run", SplashVersion, 3000);
  EXPECT_NEAR(os::QueryPerformanceCounter() / 1e6, 3.0, 0.015);
  EXPECT_EQ(headless::IconsSet(), 1);

  // Without a display there is no splash and no wait.
  headless::SetWindowsFail(true);
  const int64_t before = os::QueryPerformanceCounter();
  ShowSplash("Gob Run", SplashVersion, 3000);
  EXPECT_EQ(os::QueryPerformanceCounter(), before);
}

}  // namespace
