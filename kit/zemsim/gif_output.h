// The LCD recorded as an animated GIF: a picture at each of the device's
// frame times (32 a second) where the LCD changed, two colours (the PNG's
// ground and dots), each dot a square of `scale` x `scale` pixels, played
// in a loop.
//
// The script's keys take no time of the device, so a screen that waits for
// a key would flash by; the recording holds it for a given time instead
// (and the last picture as well), on a time line of its own: the device's
// time plus the holds so far.  (--live gives it the terminal's time, and
// holds only the end.)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/sim/screen.h"

namespace kit::zemsim {

// The LCD's dots as its video RAM holds them: 12 bytes a row, bit 7 the
// leftmost dot.
using LcdPicture = std::array<uint8_t, sim::lcd::kVideoRamSize>;
LcdPicture picture_of(const sim::Lcd& lcd);
bool picture_dot(const LcdPicture& picture, int x, int y);

struct GifFrame {
  LcdPicture picture{};
  uint16_t delay = 0;  // hundredths of a second, as a GIF counts
};

class LcdRecording {
 public:
  explicit LcdRecording(double hold_seconds) : hold_seconds_(hold_seconds) {}

  // The LCD at `device_seconds` (a frame time).
  void take(const LcdPicture& picture, double device_seconds);
  // The same, then the hold: the program waits for a key, or the run ended.
  void hold(const LcdPicture& picture, double device_seconds);

  // The pictures that lasted, each with its time to the next (rounded on
  // the time line, so that frames of 1/32 s last 3 or 4 hundredths and
  // keep the pace); a picture longer than a GIF delay holds (655.35 s) is
  // cut in pieces.
  std::vector<GifFrame> frames() const;

 private:
  struct Shown {
    LcdPicture picture;
    double start = 0;  // on the time line, in seconds
  };
  double hold_seconds_;
  double held_ = 0;  // the holds so far
  double end_ = 0;   // the latest moment on the time line
  std::vector<Shown> shown_;
};

// Whether this zemsim was built with giflib.
bool gif_available();
// Writes the frames; on a failure returns false and sets `error`.
bool write_gif(const std::vector<GifFrame>& frames, int scale, const std::string& path, std::string& error);

}  // namespace kit::zemsim
