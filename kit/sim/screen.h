// The device's LCD (96 x 32 dots, kept in the video RAM of page 0) and the
// text screen drawn on it (16 columns x 3 rows of 6 x 8-dot characters).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/services/services.h"
#include "kit/sim/memory.h"

namespace kit::sim {

namespace lcd {
constexpr int kWidth = 96;
constexpr int kHeight = 32;
constexpr int kRowBytes = kWidth / 8;
constexpr uint32_t kVideoRam = services::address::kLcdVram;  // 32 rows of 12 bytes, bit 7 the leftmost dot
constexpr uint32_t kVideoRamSize = kRowBytes * kHeight;
}  // namespace lcd

// The dots, read and written straight in the video RAM, so what a program
// stores there and what the services draw are the same picture.
class Lcd {
 public:
  explicit Lcd(Memory& memory) : memory_(&memory) {}

  static bool inside(int x, int y) { return x >= 0 && x < lcd::kWidth && y >= 0 && y < lcd::kHeight; }
  bool dot(int x, int y) const;         // false outside the LCD
  void set_dot(int x, int y, bool on);  // nothing outside the LCD
  void clear();
  // The glyph of `code` in the cell whose top left dot is (x, y): all 6 x 8
  // dots of the cell are written.
  void draw_glyph(int x, int y, uint8_t code);
  // Moves the dots of rows [top, top + height) by (dx, dy); dots moved in
  // from outside the band are clear.
  void shift_band(int top, int height, int dx, int dy);
  // 32 lines of 96 characters, '#' for a dot and '.' for none.
  std::string picture() const;
  // The video RAM's bytes, row by row (a picture taken 32 times a second).
  std::array<uint8_t, lcd::kVideoRamSize> video_ram() const;

 private:
  Memory* memory_;
};

// Character cells, the cursor and the text that was printed.
class TextScreen {
 public:
  static constexpr int kColumns = 16;
  static constexpr int kRows = 3;

  explicit TextScreen(Lcd& lcd);

  int row() const { return row_; }
  int column() const { return column_; }
  // Out-of-range positions are brought to the nearest cell.
  void locate(int row, int column);

  // Clears the whole LCD (the graphics band below the text too) and homes
  // the cursor.
  void clear();
  // Draws at the cursor and advances it; past the last column it goes to
  // the next row, and past the last row the screen scrolls up.
  void put_char(uint8_t code);
  // The byte in decimal, right-aligned in two columns (three from 100 on);
  // a leading zero becomes a blank when `blank_leading_zero`.
  void put_number(uint8_t value, bool blank_leading_zero);
  // Moves the cursor one cell back (to the end of the row above from the
  // first column) and blanks that cell; nothing at the home position.
  void back_space();

  // Scrolls the character cells (and the dots of the text band) by one
  // character; the cursor stays where it is.
  void scroll_up();
  void scroll_down();
  void scroll_left();
  void scroll_right();

  uint8_t cell(int row, int column) const { return cells_[row][column]; }
  // The rows as printed, trailing blanks removed, each ended by '\n'.
  // Codes 20h-7Eh are themselves, A1h-DFh the half-width katakana in UTF-8,
  // other codes a white square (the box the LCD shows).
  std::string text() const;
  // The rows as the LCD shows them, in the same form: a cell whose dots
  // are its character's glyph is that character; dots that are another
  // character's glyph (a clear cell: a blank) are that one, so text that
  // graphics or a REFRESH wiped is gone; dots that are no glyph read as
  // U+2592 (a shaded block).
  std::string shown_text() const;

 private:
  bool shows_glyph(int row, int column, uint8_t code) const;
  void draw_cell(int row, int column);
  void next_line();

  Lcd* lcd_;
  std::array<std::array<uint8_t, kColumns>, kRows> cells_{};
  int row_ = 0;
  int column_ = 0;
};

}  // namespace kit::sim
