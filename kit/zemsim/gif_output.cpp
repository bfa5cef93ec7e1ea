/*
 * Records the LCD as a series of pictures with times and writes them as an animated GIF. take and
 * hold collect the pictures, adding one only when it differs from the last; frames turns their
 * times into delays in hundredths of a second. write_gif encodes those frames in memory through
 * giflib and then writes the result in one go. Without giflib at build time the same two functions
 * exist, but report that no GIF can be made.
 */
#include "kit/zemsim/gif_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kit/base/file_io.h"

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>
// Chooses between the two sets of definitions below, so callers link either way and can ask
// gif_available.
#define ZEMSIM_HAVE_GIF 1
#endif

namespace kit::zemsim {

LcdPicture picture_of(const sim::Lcd& lcd) { return lcd.video_ram(); }

// The highest bit is the leftmost dot: x = 10 is in byte 1 of the row, under the mask 80h >> 2 =
// 20h.
bool picture_dot(const LcdPicture& picture, int x, int y) {
  return (picture[y * sim::lcd::kRowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

void LcdRecording::take(const LcdPicture& picture, double device_seconds) {
  const double now = device_seconds + held_;
  // An unchanged picture adds no entry, but end_ still moves on, so the last picture's time grows.
  if (shown_.empty() || shown_.back().picture != picture) shown_.push_back({picture, now});
  end_ = now;
}

// Stretches the recording without device time passing. With a hold of 2 seconds, first used at 5,
// the picture lasts until 7 and a take at 5.1 is placed at 7.1.
void LcdRecording::hold(const LcdPicture& picture, double device_seconds) {
  take(picture, device_seconds);
  held_ += hold_seconds_;
  end_ = device_seconds + held_;
}

std::vector<GifFrame> LcdRecording::frames() const {
  constexpr uint16_t kLongestDelay = 65535;
  auto hundredths = [](double seconds) { return static_cast<int64_t>(std::llround(seconds * 100)); };
  std::vector<GifFrame> frames;
  // A picture that lasted less than a hundredth is dropped (its neighbours
  // may then be one picture), but for the last: the LCD at the end.
  std::vector<std::pair<LcdPicture, int64_t>> lasting;
  for (size_t i = 0; i < shown_.size(); ++i) {
    const double next = i + 1 < shown_.size() ? shown_[i + 1].start : end_;
    // The times are rounded, not the lengths, so errors do not add up: starts of 0, 0.004 and
    // 0.016 with an end at 0.05 give lengths of 0, 2 and 3, together the full 5.
    const int64_t length = hundredths(next) - hundredths(shown_[i].start);
    if (length <= 0 && i + 1 < shown_.size()) continue;
    if (!lasting.empty() && lasting.back().first == shown_[i].picture) {
      lasting.back().second += length;
    } else {
      lasting.emplace_back(shown_[i].picture, length);
    }
  }
  for (auto& [picture, length] : lasting) {
    int64_t left = std::max<int64_t>(length, 0);
    // A GIF delay has 16 bits, so a longer stay repeats the picture: 70000 becomes 65535 and 4465.
    // The last push also keeps a final picture of length 0.
    for (; left > kLongestDelay; left -= kLongestDelay) frames.push_back({picture, kLongestDelay});
    frames.push_back({picture, static_cast<uint16_t>(left)});
  }
  return frames;
}

#ifdef ZEMSIM_HAVE_GIF

namespace {

// giflib hands back through UserData the string that encode gave to EGifOpen. A returned count
// short of `length` would mean a failed write.
int append_to_text(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}

// The PNG's colours: index 0 the ground, 1 a dot.
constexpr GifColorType kColours[2] = {{0xC8, 0xD4, 0xB4}, {0x20, 0x28, 0x20}};

// Loops for ever, as the players know it.
bool put_loop(GifFileType* gif) {
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kForever, kForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Each frame paints the whole picture without transparency, so it needs nothing from the one
// before. The control extension has to precede the image it times.
bool put_frame(GifFileType* gif, const GifFrame& frame, int scale) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = frame.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const int width = sim::lcd::kWidth * scale;
  const int height = sim::lcd::kHeight * scale;
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK) {
    return false;
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    // Dividing by the scale repeats each dot `scale` times across and down.
    for (int x = 0; x < width; ++x) line[x] = picture_dot(frame.picture, x / scale, y / scale) ? 1 : 0;
    if (EGifPutLine(gif, line.data(), width) != GIF_OK) return false;
  }
  return true;
}

// The GIF in memory; an error's text, or empty.
std::string encode(std::string& out, const std::vector<GifFrame>& frames, int scale) {
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_to_text, &error);
  if (!gif) return GifErrorString(error);
  ColorMapObject* colours = GifMakeMapObject(2, kColours);
  // Loops and delays are extensions of the 89a format, so the version is set before the screen
  // descriptor writes the header.
  EGifSetGifVersion(gif, true);
  bool written = colours && EGifPutScreenDesc(gif, sim::lcd::kWidth * scale, sim::lcd::kHeight * scale, 1, 0,
                                              colours) == GIF_OK;
  // giflib made its own copy of the colours for the screen, so this one can go at once.
  GifFreeMapObject(colours);
  written = written && put_loop(gif);
  for (size_t i = 0; written && i < frames.size(); ++i) written = put_frame(gif, frames[i], scale);
  // Read before the close, which frees `gif`. The close also runs after a failed write, as it
  // releases what giflib holds.
  const int failed = gif->Error;
  if (EGifCloseFile(gif, &error) != GIF_OK) return GifErrorString(error);
  return written ? std::string() : std::string(GifErrorString(failed));
}

}  // namespace

bool gif_available() { return true; }

// Made in memory and written as every kit output is: a regular file whole
// or not at all, a device or FIFO in place.
bool write_gif(const std::vector<GifFrame>& frames, int scale, const std::string& path, std::string& error) {
  std::string picture;
  // A failed encoding returns before anything is written, so the path keeps what it held.
  if (const std::string problem = encode(picture, frames, scale); !problem.empty()) {
    error = "cannot write " + path + ": the GIF could not be made (" + problem + ")";
    return false;
  }
  return base::write_file_atomically(path, picture, error);
}

#else

bool gif_available() { return false; }

bool write_gif(const std::vector<GifFrame>&, int, const std::string& path, std::string& error) {
  error = "cannot write " + path + ": this zemsim was built without giflib";
  return false;
}

#endif

}  // namespace kit::zemsim
