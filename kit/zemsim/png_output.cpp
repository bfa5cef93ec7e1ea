#include "kit/zemsim/png_output.h"

#include <string>
#include <vector>

#include "kit/base/file_io.h"

#if __has_include(<png.h>)
#include <png.h>
#define ZEMSIM_HAVE_PNG 1
#endif

namespace kit::zemsim {

#ifdef ZEMSIM_HAVE_PNG

namespace {

constexpr png_byte kGround[3] = {0xC8, 0xD4, 0xB4};
constexpr png_byte kDot[3] = {0x20, 0x28, 0x20};

std::vector<png_byte> pixel_row(const sim::Lcd& lcd, int y, int scale) {
  std::vector<png_byte> row;
  const int bytes = sim::lcd::kWidth * scale * 3;
  row.reserve(static_cast<size_t>(bytes));
  for (int x = 0; x < sim::lcd::kWidth; ++x) {
    const png_byte* colour = lcd.dot(x, y) ? kDot : kGround;
    for (int i = 0; i < scale; ++i) row.insert(row.end(), colour, colour + 3);
  }
  return row;
}

void append_to_text(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// libpng reports errors by longjmp; everything this function owns is
// plain data set up before the setjmp, so nothing leaks when it fires.
bool encode(std::string& out, const sim::Lcd& lcd, int scale) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<std::vector<png_byte>> rows;
  for (int y = 0; y < sim::lcd::kHeight; ++y) {
    for (int i = 0; i < scale; ++i) rows.push_back(pixel_row(lcd, y, scale));
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, append_to_text, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(sim::lcd::kWidth * scale),
               static_cast<png_uint_32>(sim::lcd::kHeight * scale), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool png_available() { return true; }

// The picture is made in memory and written as every kit output is: a
// regular file whole or not at all, a device or FIFO in place.
bool write_lcd_png(const sim::Lcd& lcd, int scale, const std::string& path, std::string& error) {
  std::string picture;
  if (!encode(picture, lcd, scale)) {
    error = "cannot write " + path + ": the PNG could not be made";
    return false;
  }
  return base::write_file_atomically(path, picture, error);
}

#else

bool png_available() { return false; }

bool write_lcd_png(const sim::Lcd&, int, const std::string& path, std::string& error) {
  error = "cannot write " + path + ": this zemsim was built without libpng";
  return false;
}

#endif

}  // namespace kit::zemsim
