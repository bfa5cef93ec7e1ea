/*
 * Draws text and dots on the simulated LCD by changing single bits of the video RAM through
 * Memory's peek and poke. Lcd works in dots and keeps no picture of its own, while TextScreen
 * works in character cells and keeps the printed codes in cells_ beside the dots it draws through
 * Lcd. Printing and scrolling text change both, but a dot set through Lcd alone leaves cells_ as
 * it was. So text() reports what was printed, and shown_text() compares the dots with the font to
 * report what can be seen.
 */
#include "kit/sim/screen.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "kit/sim/screen_font.h"

namespace kit::sim {

namespace {

// A byte holds 8 dots and a row 12 bytes, so dot (13, 2) lies in byte 2 * 12 + 13 / 8 = 25.
// Nothing is bounded here: callers test inside() first.
uint32_t byte_address(int x, int y) {
  return lcd::kVideoRam + static_cast<uint32_t>(y * lcd::kRowBytes + x / 8);
}
// For x = 13 the mask is 80h >> 5 = 04h.
uint8_t bit_mask(int x) { return static_cast<uint8_t>(0x80u >> (x % 8)); }

// 3 rows of 8 dots: LCD rows 0 to 23 scroll with the text, and rows 24 to 31 stay where they are.
constexpr int kTextBandHeight = TextScreen::kRows * kFontCellHeight;

// The UTF-8 text of one character code as --screen shows it.
std::string display_text(uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return std::string(1, static_cast<char>(code));
  if (code >= 0xA1 && code <= 0xDF) {
    // Half-width katakana: U+FF61 onwards, in the order of the codes.
    const unsigned point = 0xFF61u + (code - 0xA1u);
    // Three UTF-8 bytes. Code B1h is U+FF71, which becomes EFh BDh B1h.
    return {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
            static_cast<char>(0x80 | (point & 0x3F))};
  }
  return "\u25A1";
}

}  // namespace

bool Lcd::dot(int x, int y) const {
  return inside(x, y) && (memory_->peek(byte_address(x, y)) & bit_mask(x)) != 0;
}

std::array<uint8_t, lcd::kVideoRamSize> Lcd::video_ram() const {
  std::array<uint8_t, lcd::kVideoRamSize> bytes{};
  for (uint32_t i = 0; i < lcd::kVideoRamSize; ++i) bytes[i] = memory_->peek(lcd::kVideoRam + i);
  return bytes;
}

void Lcd::set_dot(int x, int y, bool on) {
  if (!inside(x, y)) return;
  const uint32_t address = byte_address(x, y);
  const uint8_t old = memory_->peek(address);
  // The other seven dots of the byte are written back unchanged.
  memory_->poke(address, on ? old | bit_mask(x) : old & ~bit_mask(x));
}

void Lcd::clear() {
  for (uint32_t i = 0; i < lcd::kVideoRamSize; ++i) memory_->poke(lcd::kVideoRam + i, 0);
}

void Lcd::draw_glyph(int x, int y, uint8_t code) {
  const uint8_t* columns = kFontGlyphs[code];
  for (int c = 0; c < kFontCellWidth; ++c) {
    // Clear bits are written as well, so the character drawn here before is erased. Dots past the
    // LCD's edge are dropped by set_dot().
    for (int r = 0; r < kFontCellHeight; ++r) set_dot(x + c, y + r, (columns[c] >> r) & 1);
  }
}

void Lcd::shift_band(int top, int height, int dx, int dy) {
  const int dots = lcd::kWidth * height;
  // The whole band is copied first: its old and new places overlap, and moving in place would read
  // dots that were already overwritten.
  std::vector<bool> old(static_cast<size_t>(dots));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < lcd::kWidth; ++x) {
      const int index = y * lcd::kWidth + x;
      old[static_cast<size_t>(index)] = dot(x, top + y);
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < lcd::kWidth; ++x) {
      // Each target dot looks back to its source. With dy = -8, row 0 takes row 8, and rows 16 to
      // 23 of a 24-row band find no source and are cleared.
      const int from_x = x - dx;
      const int from_y = y - dy;
      const bool inside_band = from_x >= 0 && from_x < lcd::kWidth && from_y >= 0 && from_y < height;
      const int from = from_y * lcd::kWidth + from_x;
      // inside_band has to be tested first, since `from` can be negative or land in a neighbouring
      // row: from_x = -1 in row 1 gives index 95, the end of row 0.
      set_dot(x, top + y, inside_band && old[static_cast<size_t>(from)]);
    }
  }
}

std::string Lcd::picture() const {
  std::string text;
  for (int y = 0; y < lcd::kHeight; ++y) {
    for (int x = 0; x < lcd::kWidth; ++x) text += dot(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

TextScreen::TextScreen(Lcd& lcd) : lcd_(&lcd) {
  for (auto& row : cells_) row.fill(' ');
}

void TextScreen::locate(int row, int column) {
  row_ = std::clamp(row, 0, kRows - 1);
  column_ = std::clamp(column, 0, kColumns - 1);
}

void TextScreen::clear() {
  lcd_->clear();
  for (auto& row : cells_) row.fill(' ');
  row_ = column_ = 0;
}

void TextScreen::draw_cell(int row, int column) {
  lcd_->draw_glyph(column * kFontCellWidth, row * kFontCellHeight, cells_[row][column]);
}

void TextScreen::put_char(uint8_t code) {
  cells_[row_][column_] = code;
  draw_cell(row_, column_);
  // The wrap happens right after the last column is filled, so a character in the bottom right
  // cell scrolls the screen at once and column_ stays a valid index.
  if (++column_ < kColumns) return;
  column_ = 0;
  next_line();
}

void TextScreen::next_line() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  scroll_up();
}

// 105 prints '1', then tens = 10 % 10 = 0 as '0', then '5'; the blank is used only below 10, so 7
// can print as ' 7'.
void TextScreen::put_number(uint8_t value, bool blank_leading_zero) {
  if (value >= 100) put_char(static_cast<uint8_t>('0' + value / 100));
  const int tens = value / 10 % 10;
  put_char(value < 10 && blank_leading_zero ? ' ' : static_cast<uint8_t>('0' + tens));
  put_char(static_cast<uint8_t>('0' + value % 10));
}

void TextScreen::back_space() {
  if (column_ > 0) {
    --column_;
  } else if (row_ > 0) {
    --row_;
    column_ = kColumns - 1;
  } else {
    return;
  }
  cells_[row_][column_] = ' ';
  draw_cell(row_, column_);
}

void TextScreen::scroll_up() {
  // Top row first, so each row is read before it is overwritten; scroll_down() goes from the
  // bottom for the same reason.
  for (int r = 0; r + 1 < kRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kRows - 1].fill(' ');
  lcd_->shift_band(0, kTextBandHeight, 0, -kFontCellHeight);
}

void TextScreen::scroll_down() {
  for (int r = kRows - 1; r > 0; --r) cells_[r] = cells_[r - 1];
  cells_[0].fill(' ');
  lcd_->shift_band(0, kTextBandHeight, 0, kFontCellHeight);
}

void TextScreen::scroll_left() {
  for (auto& row : cells_) {
    // The rotation brings the first cell round to the end, where it is then blanked.
    std::rotate(row.begin(), row.begin() + 1, row.end());
    row.back() = ' ';
  }
  lcd_->shift_band(0, kTextBandHeight, -kFontCellWidth, 0);
}

void TextScreen::scroll_right() {
  for (auto& row : cells_) {
    // Reverse iterators turn the same rotation to the right.
    std::rotate(row.rbegin(), row.rbegin() + 1, row.rend());
    row.front() = ' ';
  }
  lcd_->shift_band(0, kTextBandHeight, kFontCellWidth, 0);
}

bool TextScreen::shows_glyph(int row, int column, uint8_t code) const {
  for (int x = 0; x < kFontCellWidth; ++x) {
    for (int y = 0; y < kFontCellHeight; ++y) {
      const bool glyph_dot = ((kFontGlyphs[code][x] >> y) & 1) != 0;
      if (lcd_->dot(column * kFontCellWidth + x, row * kFontCellHeight + y) != glyph_dot) return false;
    }
  }
  return true;
}

std::string TextScreen::shown_text() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    size_t kept = 0;  // the length up to the last cell that is no blank
    for (int c = 0; c < kColumns; ++c) {
      const uint8_t code = cells_[static_cast<size_t>(r)][static_cast<size_t>(c)];
      std::optional<uint8_t> shown;
      // The printed code is tried first, so among codes that share a glyph the cell reads as the
      // one printed.
      if (shows_glyph(r, c, code)) shown = code;
      for (int other = 0x20; !shown && other <= 0xDF; ++other) {
        if ((other <= 0x7E || other >= 0xA1) && shows_glyph(r, c, static_cast<uint8_t>(other))) {
          shown = static_cast<uint8_t>(other);
        }
      }
      row += shown ? display_text(*shown) : "\u2592";
      // `kept` counts bytes, not cells, because katakana and the shaded block take three bytes
      // each in UTF-8.
      if (!shown || *shown != ' ') kept = row.size();
    }
    out += row.substr(0, kept) + '\n';
  }
  return out;
}

std::string TextScreen::text() const {
  std::string out;
  for (const auto& row : cells_) {
    int last = kColumns;
    while (last > 0 && row[static_cast<size_t>(last - 1)] == ' ') --last;
    for (int c = 0; c < last; ++c) out += display_text(row[static_cast<size_t>(c)]);
    out += '\n';
  }
  return out;
}

}  // namespace kit::sim
