// A graphics program compiled by zem and run by zemsim: the PNG it writes
// is compared, pixel by pixel, with a picture the test makes from the dots
// the program draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kit/sim/screen_font.h"

#ifdef KIT_HAVE_LIBPNG
#include <png.h>
#endif

namespace e2e {
namespace {

namespace sim = kit::sim;

constexpr int kWidth = 96;
constexpr int kHeight = 32;
constexpr int kScale = 2;

// Which LCD dots are set.
using Dots = std::vector<std::vector<bool>>;

Dots no_dots() { return Dots(kHeight, std::vector<bool>(kWidth, false)); }

void set_rectangle(Dots& dots, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) dots[y][x] = true;
  }
}

// The dots the program below draws, from what each statement means: single
// dots, a row, a column, a filled box, a box outline, a character cell.
Dots expected_dots() {
  Dots dots = no_dots();
  dots[0][0] = true;
  dots[31][95] = true;
  set_rectangle(dots, 10, 5, 30, 5);
  set_rectangle(dots, 40, 0, 40, 31);
  set_rectangle(dots, 50, 10, 60, 20);
  set_rectangle(dots, 70, 2, 80, 2);
  set_rectangle(dots, 70, 8, 80, 8);
  set_rectangle(dots, 70, 2, 70, 8);
  set_rectangle(dots, 80, 2, 80, 8);
  for (int column = 0; column < sim::kFontCellWidth; ++column) {
    for (int row = 0; row < sim::kFontCellHeight; ++row) {
      if (sim::kFontGlyphs[static_cast<unsigned char>('Z')][column] & (1u << row)) {
        dots[20 + row][84 + column] = true;
      }
    }
  }
  return dots;
}

const char* const kProgram =
    "INITGRAPH\n"
    "PSET 0,0\n"
    "PSET 95,31\n"
    "LINE 10,5,30,5\n"
    "LINE 40,0,40,31\n"
    "LINE 50,10,60,20,BF\n"
    "LINE 70,2,80,8,B\n"
    "GPRINTC 84,20,90\n"
    "PSET 120,3\n"
    "REFRESH\n";

#ifdef KIT_HAVE_LIBPNG

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::vector<png_byte>> rows;  // RGB
};

// Reads the PNG as 8-bit RGB; false when it is no PNG.
bool read_png(const std::string& path, Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND, nullptr);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  const bool rgb = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; rgb && y < picture.height; ++y) {
    picture.rows.emplace_back(rows[y], rows[y] + 3 * picture.width);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return rgb;
}

bool dark(const Picture& picture, int x, int y) {
  const png_byte* pixel = &picture.rows[y][3 * x];
  return pixel[0] + pixel[1] + pixel[2] < 3 * 128;
}

TEST(E2eGraphics, ThePngShowsTheDotsTheProgramDrew) {
  const auto folder = compile(kProgram);
  const SimulatorRun run = simulate(folder, {"--png", "screen.png", "--png-scale", std::to_string(kScale)});
  ASSERT_EQ(run.status, 0) << run.error;
  Picture picture;
  ASSERT_TRUE(read_png((folder / "screen.png").string(), picture));
  ASSERT_EQ(picture.width, kWidth * kScale);
  ASSERT_EQ(picture.height, kHeight * kScale);
  const Dots dots = expected_dots();
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (dark(picture, x, y) != dots[y / kScale][x / kScale] && ++wrong <= 10) {
        ADD_FAILURE() << "pixel " << x << "," << y << " (dot " << x / kScale << "," << y / kScale << ") is "
                      << (dark(picture, x, y) ? "dark" : "light");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

#endif

// Without REFRESH the drawing stays in the graphics screen and the LCD
// stays clear; TERMGRAPH keeps it so.
TEST(E2eGraphics, NothingReachesTheLcdWithoutRefresh) {
  const auto folder = compile("INITGRAPH\nLINE 0,0,95,31,BF\nTERMGRAPH\n");
  const SimulatorRun run = simulate(folder, {"--dots"});
  ASSERT_EQ(run.status, 0) << run.error;
  // --screen's 3 rows come first, then the 32 rows of dots.
  ASSERT_EQ(run.screen.size(), 3u + kHeight);
  for (int y = 0; y < kHeight; ++y) EXPECT_EQ(run.screen[3 + y], std::string(kWidth, '.')) << "row " << y;
}

}  // namespace
}  // namespace e2e
