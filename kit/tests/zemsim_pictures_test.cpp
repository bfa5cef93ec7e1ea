// The pictures of a run: the GIF's time line (the device's frames at their
// pace, a wait for a key and the end held), the GIF as giflib reads it
// back, and the options that ask for them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "chain_support.h"
#include "kit/zemsim/gif_output.h"
#include "kit/zemsim/help.h"
#include "kit/zemsim/options.h"

#ifdef KIT_HAVE_GIF
#include "gif_reader.h"
#endif

namespace kit::zemsim {
namespace {

// A picture told apart by its first byte.
LcdPicture picture(uint8_t mark) {
  LcdPicture p{};
  p[0] = mark;
  return p;
}

std::vector<int> delays(const std::vector<GifFrame>& frames) {
  std::vector<int> out;
  for (const GifFrame& frame : frames) out.push_back(frame.delay);
  return out;
}

std::vector<int> marks(const std::vector<GifFrame>& frames) {
  std::vector<int> out;
  for (const GifFrame& frame : frames) out.push_back(frame.picture[0]);
  return out;
}

double frame_time(int frame) { return frame / 32.0; }

TEST(LcdRecording, FramesOfAThirtySecondKeepThePace) {
  LcdRecording recording(0);
  for (int frame = 1; frame <= 32; ++frame) {
    recording.take(picture(static_cast<uint8_t>(frame)), frame_time(frame));
  }
  recording.hold(picture(33), frame_time(33));
  const std::vector<GifFrame> frames = recording.frames();
  ASSERT_EQ(frames.size(), 33u);
  int total = 0;
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].delay == 3 || frames[i].delay == 4) << i << ": " << frames[i].delay;
    total += frames[i].delay;
  }
  EXPECT_EQ(total, 100);              // a second of the device is a second of the GIF
  EXPECT_EQ(frames.back().delay, 0);  // the last picture, at the very end
}

TEST(LcdRecording, APictureThatStaysIsOneFrame) {
  LcdRecording recording(0);
  for (int frame = 1; frame <= 10; ++frame) recording.take(picture(1), frame_time(frame));
  recording.take(picture(2), frame_time(11));
  recording.hold(picture(2), 1.0);
  const std::vector<GifFrame> frames = recording.frames();
  EXPECT_EQ(marks(frames), (std::vector<int>{1, 2}));
  EXPECT_EQ(delays(frames), (std::vector<int>{34 - 3, 100 - 34}));
}

TEST(LcdRecording, APictureShorterThanAHundredthIsLeftOut) {
  LcdRecording recording(0);
  recording.take(picture(1), 0.10);
  recording.take(picture(2), 0.102);  // a wait's picture, gone before the next frame
  recording.take(picture(1), 0.104);
  recording.hold(picture(1), 0.30);
  EXPECT_EQ(marks(recording.frames()), (std::vector<int>{1}));
  EXPECT_EQ(delays(recording.frames()), (std::vector<int>{20}));
}

TEST(LcdRecording, AWaitForAKeyAndTheEndAreHeld) {
  LcdRecording recording(1.5);
  recording.take(picture(1), 0.10);
  recording.hold(picture(2), 0.20);  // the key script's key comes at once
  recording.take(picture(3), 0.30);  // 1.80 on the time line
  recording.hold(picture(3), 0.40);  // the end: 1.90, held to 3.40
  EXPECT_EQ(marks(recording.frames()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(delays(recording.frames()), (std::vector<int>{10, 160, 160}));
}

TEST(LcdRecording, APictureLongerThanAGifDelayIsCut) {
  LcdRecording recording(0);
  recording.take(picture(1), 0);
  recording.hold(picture(2), 700);
  EXPECT_EQ(marks(recording.frames()), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(delays(recording.frames()), (std::vector<int>{65535, 70000 - 65535, 0}));
}

#ifdef KIT_HAVE_GIF

// The dots of a picture in the form of --dots.
std::string dots_of(const LcdPicture& p) {
  std::string text;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 96; ++x) text += picture_dot(p, x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

TEST(GifOutput, ReadsBackAsTheFramesWritten) {
  std::vector<GifFrame> frames(3);
  frames[0].picture[0] = 0x80;                                          // the top left dot
  frames[1].picture[sizeof(LcdPicture) - 1] = 0x01;                     // the bottom right one
  for (int i = 12 * 16; i < 12 * 17; ++i) frames[2].picture[i] = 0xFF;  // row 16
  frames[0].delay = 5;
  frames[1].delay = 65535;
  frames[2].delay = 0;
  const std::filesystem::path path = chain_test::fresh_scratch_folder() / "run.gif";
  std::string error;
  ASSERT_TRUE(write_gif(frames, 3, path.string(), error)) << error;
  const std::optional<chain_test::GifMovie> movie = chain_test::read_gif(path.string());
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->width, 288);
  EXPECT_EQ(movie->height, 96);
  EXPECT_TRUE(movie->loops);
  ASSERT_EQ(movie->frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(movie->frames[i].delay, frames[i].delay) << i;
    EXPECT_EQ(movie->dots(i, 3), dots_of(frames[i].picture)) << i;
  }
}

TEST(GifOutput, AFileThatCannotBeWrittenIsNamed) {
  const std::filesystem::path path = chain_test::fresh_scratch_folder() / "missing" / "run.gif";
  std::string error;
  EXPECT_FALSE(write_gif({GifFrame{}}, 1, path.string(), error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

#endif

TEST(ZemsimPictureOptions, TakeTheirValues) {
  std::string error;
  const std::optional<Options> options = parse_options(
      {"--snapshot-on-wait", "shots", "--gif=run.gif", "--gif-hold", "0.25", "--png-scale", "2", "x.psa"},
      error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->snapshot_folder, "shots");
  EXPECT_EQ(options->gif, "run.gif");
  EXPECT_EQ(options->gif_hold, 0.25);
  EXPECT_EQ(options->png_scale, 2);
}

TEST(ZemsimPictureOptions, RefuseABadHold) {
  for (const char* hold : {"-1", "61", "1s", "", "nan"}) {
    std::string error;
    EXPECT_FALSE(parse_options({"--gif-hold", hold, "x.psa"}, error)) << hold;
    EXPECT_EQ(error, std::string("--gif-hold needs a number of seconds from 0 to 60, not '") + hold + "'");
  }
  for (const char* option : {"--gif", "--snapshot-on-wait", "--gif-hold"}) {
    std::string error;
    EXPECT_FALSE(parse_options({"x.psa", option}, error)) << option;
    EXPECT_EQ(error, std::string(option) + " needs a value");
  }
}

// The options of the help page that show a value are those zemrun passes
// on with their value.
TEST(ZemsimPictureOptions, TheHelpPageAndTheTableOfValuesAgree) {
  std::istringstream help{std::string(kHelp)};
  int options = 0;
  for (std::string line; std::getline(help, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, std::regex("  (-[^ ].*?)(  .*)?"))) continue;
    std::istringstream items(match[1].str());
    for (std::string item; std::getline(items, item, ',');) {
      if (item.front() == ' ') item.erase(0, 1);
      const size_t blank = item.find(' ');
      const std::string name = item.substr(0, blank);
      EXPECT_EQ(option_takes_value(name), blank != std::string::npos) << line;
      ++options;
    }
  }
  EXPECT_GT(options, 20) << kHelp;
}

}  // namespace
}  // namespace kit::zemsim
