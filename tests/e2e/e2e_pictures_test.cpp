// The pictures of a run: zemsim --gif read back with giflib, its frames
// counted and timed from what the program's WAITs mean, its first and last
// frame compared with the LCD that --dots prints at those moments; and
// --snapshot-on-wait's text and PNG at each wait for a key, compared with
// the screen of runs that stop at that wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "kit/tests/chain_support.h"
#include "kit/tests/tmux_pane.h"

#ifdef KIT_HAVE_GIF
#include "kit/tests/gif_reader.h"
#endif
#ifdef KIT_HAVE_LIBPNG
#include <png.h>
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;
using chain_test::ProgramResult;

ProgramResult zemsim(const fs::path& folder, const std::vector<std::string>& options,
                     const std::string& image = "prog.psa") {
  std::vector<std::string> arguments{chain_test::kit_tool("zemsim")};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(image);
  return chain_test::run_program({arguments, folder, "", ""});
}

#ifdef KIT_HAVE_GIF

struct WaitLoop {
  const char* name;
  int count;  // pictures the loop draws: one more star each
  int ticks;  // the WAIT after each
};

class E2eGif : public ::testing::TestWithParam<WaitLoop> {};

int hundredths(double seconds) { return static_cast<int>(std::lround(seconds * 100)); }

TEST_P(E2eGif, HasAFrameForEachPictureAtTheDevicesFrameTimes) {
  const WaitLoop& loop = GetParam();
  const fs::path folder = compile("CLS\nFOR I = 1 TO " + std::to_string(loop.count) +
                                  "\nPRINT \"*\";\nWAIT " + std::to_string(loop.ticks) + "\nNEXT\n");
  const ProgramResult run = zemsim(folder, {"--gif", "run.gif", "--png-scale", "2", "--dots"});
  ASSERT_EQ(run.status, 0) << run.error;
  const std::optional<chain_test::GifMovie> movie = chain_test::read_gif((folder / "run.gif").string());
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->loops);

  // A picture lasts its WAIT, 1/32 s a tick, from the first frame time
  // after it is drawn (1/32 s on); without WAITs only the last is seen.
  // The end is held for a second.
  std::vector<int> delays;
  if (loop.ticks == 0) {
    delays.push_back(100);
  } else {
    for (int k = 1; k <= loop.count; ++k) {
      const double start = ((k - 1) * loop.ticks + 1) / 32.0;
      const double end = k < loop.count ? (k * loop.ticks + 1) / 32.0 : loop.count * loop.ticks / 32.0 + 1;
      delays.push_back(hundredths(end) - hundredths(start));
    }
  }
  ASSERT_EQ(movie->frames.size(), delays.size());
  for (size_t i = 0; i < delays.size(); ++i) EXPECT_EQ(movie->frames[i].delay, delays[i]) << "frame " << i;

  // The first frame is the LCD at the first frame time, the last the LCD
  // at the end.
  EXPECT_EQ(movie->dots(movie->frames.size() - 1, 2), run.output);
  const ProgramResult first = zemsim(folder, {"--dots", "--max-cycles", "62500"});
  EXPECT_EQ(movie->dots(0, 2), first.output) << first.error;
  if (loop.count > 1 && loop.ticks > 0) {
    EXPECT_NE(first.output, run.output);
  }
}

// In --live the GIF's time is the terminal's: the wait for the first guess
// lasts as long as the player took, with no hold.
TEST(E2eLiveGif, AWaitLastsAsLongAsThePlayerTook) {
  if (!chain_test::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const fs::path folder = compile(chain_test::read_text(fs::path(ZEM_SOURCE_DIR) / "examples" / "guess.zem"));
  ASSERT_TRUE(fs::exists(folder / "prog.psa"));
  {
    chain_test::Pane pane(folder, "--gif live.gif --gif-hold 0 prog.psa");
    ASSERT_TRUE(pane.shows("text| Guess?\n")) << pane.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    pane.keys({"50", "Enter"});
    ASSERT_TRUE(pane.shows("text| Guess?50")) << pane.screen();
    pane.keys({"C-q"});
    ASSERT_EQ(pane.status(), 0) << pane.errors();
  }
  const std::optional<chain_test::GifMovie> movie = chain_test::read_gif((folder / "live.gif").string());
  ASSERT_TRUE(movie);
  ASSERT_GE(movie->frames.size(), 2u);
  EXPECT_GE(movie->frames[0].delay, 150);
  EXPECT_EQ(movie->dots(0, 4), zemsim(folder, {"--dots"}).output);
  EXPECT_EQ(movie->dots(movie->frames.size() - 1, 4), zemsim(folder, {"--dots", "--keys", "50\\n"}).output);
}

INSTANTIATE_TEST_SUITE_P(E2ePictures, E2eGif,
                         ::testing::Values(WaitLoop{"quarter_seconds", 4, 8}, WaitLoop{"each_frame", 3, 1},
                                           WaitLoop{"no_wait", 5, 0}),
                         [](const ::testing::TestParamInfo<WaitLoop>& info) { return info.param.name; });

#endif

#ifdef KIT_HAVE_LIBPNG

// The PNG's dots in the form of --dots; nothing when it is no PNG of whole
// dots.
std::optional<std::string> png_dots(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  const int scale = static_cast<int>(image.width) / 96;
  if (scale < 1 || image.width != 96u * scale || image.height != 32u * scale) return std::nullopt;
  std::string text;
  for (int y = 0; y < 32 * scale; y += scale) {
    for (int x = 0; x < 96 * scale; x += scale) text += pixels[y * image.width + x] < 128 ? '#' : '.';
    text += '\n';
  }
  return text;
}

// The guessing game, guessing 25 and 37: three waits for a key, the last
// with the script used up.
TEST(E2eSnapshots, EachWaitForAKeyLeavesTheScreenAsARunStoppedThereShowsIt) {
  const fs::path folder = compile(chain_test::read_text(fs::path(ZEM_SOURCE_DIR) / "examples" / "guess.zem"));
  ASSERT_TRUE(fs::exists(folder / "prog.psa"));
  const std::vector<std::string> guesses{"25\\n", "37\\n"};
  const ProgramResult run = zemsim(folder, {"--snapshot-on-wait", "shots/of a run", "--keys", "25\\n37\\n"});
  EXPECT_EQ(run.status, 7) << run.error;  // the third wait finds no key
  std::string keys;
  for (int wait = 1; wait <= 3; ++wait) {
    const ProgramResult stopped = zemsim(folder, {"--screen", "--dots", "--keys", keys});
    ASSERT_EQ(stopped.status, 7) << stopped.error;
    const size_t dots = stopped.output.find_first_of("#.");
    const std::string name = "shots/of a run/wait-000" + std::to_string(wait);
    EXPECT_EQ(chain_test::read_text(folder / (name + ".txt")), stopped.output.substr(0, dots)) << wait;
    EXPECT_EQ(png_dots(folder / (name + ".png")), stopped.output.substr(dots)) << wait;
    if (wait <= 2) keys += guesses[wait - 1];
  }
  EXPECT_EQ(chain_test::folder_entries(folder / "shots" / "of a run"),
            (std::vector<std::string>{"wait-0001.png", "wait-0001.txt", "wait-0002.png", "wait-0002.txt",
                                      "wait-0003.png", "wait-0003.txt"}));
}

#endif

TEST(E2eSnapshots, AFolderThatCannotBeMadeStopsTheRunBeforeItStarts) {
  const fs::path folder = compile("PRINT \"A\"\n");
  chain_test::write_text(folder / "taken", "a file\n");
  const ProgramResult run = zemsim(folder, {"--screen", "--snapshot-on-wait", "taken"});
  EXPECT_EQ(run.status, 10);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, "zemsim: cannot make the snapshot folder taken: Not a directory\n");
}

}  // namespace
}  // namespace e2e
