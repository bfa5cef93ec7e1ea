// A GIF read back with giflib for the tests: its size, whether it loops,
// and each frame as the picture a viewer shows (each image drawn on the
// canvas so far) with its delay.  A frame's dots come out in the form of
// zemsim --dots: 32 lines of 96 '#' (a dark pixel) or '.', when every
// pixel of each dot's square agrees.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit::chain_test {

struct GifMovie {
  int width = 0;
  int height = 0;
  bool loops = false;
  struct Frame {
    std::vector<bool> dark;  // width * height pixels, row by row
    int delay = 0;           // hundredths of a second
  };
  std::vector<Frame> frames;

  // The frame's pixels as 96 x 32 dots of `scale` pixels; nothing when the
  // size is not that or a dot's square is not of one colour.
  std::optional<std::string> dots(size_t frame, int scale) const {
    if (width != 96 * scale || height != 32 * scale) return std::nullopt;
    std::string text;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 96; ++x) {
        const bool first = pixel(frame, x * scale, y * scale);
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            if (pixel(frame, x * scale + dx, y * scale + dy) != first) return std::nullopt;
          }
        }
        text += first ? '#' : '.';
      }
      text += '\n';
    }
    return text;
  }
  bool pixel(size_t frame, int x, int y) const {
    return frames[frame].dark[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

inline std::optional<GifMovie> read_gif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  std::optional<GifMovie> movie;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
    movie.emplace();
    movie->width = gif->SWidth;
    movie->height = gif->SHeight;
    std::vector<bool> canvas(static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight), false);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      for (int j = 0; j < image.ExtensionBlockCount; ++j) {
        const ExtensionBlock& block = image.ExtensionBlocks[j];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
          movie->loops = true;
        }
      }
      const GifImageDesc& d = image.ImageDesc;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const GifColorType& c = colours->Colors[image.RasterBits[y * d.Width + x]];
          const size_t at = static_cast<size_t>(d.Top + y) * static_cast<size_t>(gif->SWidth) +
                            static_cast<size_t>(d.Left + x);
          canvas[at] = c.Red + c.Green + c.Blue < 3 * 128;
        }
      }
      GraphicsControlBlock control{};
      int delay = -1;
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) delay = control.DelayTime;
      movie->frames.push_back({canvas, delay});
    }
  }
  DGifCloseFile(gif, &error);
  return movie;
}

}  // namespace kit::chain_test
