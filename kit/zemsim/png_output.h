// The LCD as a PNG picture: dark dots on a light ground, each dot a square
// of `scale` x `scale` pixels.
#pragma once

#include <string>

#include "kit/sim/screen.h"

namespace kit::zemsim {

// Whether this zemsim was built with libpng.
bool png_available();
// Writes the picture; on a failure returns false and sets `error`.
bool write_lcd_png(const sim::Lcd& lcd, int scale, const std::string& path, std::string& error);

}  // namespace kit::zemsim
