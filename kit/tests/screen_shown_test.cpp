// --screen reports what the LCD shows: text that graphics or a refresh
// wiped from the dots is no longer reported.
#include <gtest/gtest.h>

#include <string>

#include "kit/sim/device.h"

namespace kit::sim {
namespace {

struct ShownCase {
  const char* what;
  void (*change)(Lcd& lcd);
  const char* shown;
};

TEST(ScreenShown, ReadsTheCellsBackFromTheDots) {
  const ShownCase cases[] = {
      {"untouched", [](Lcd&) {}, "HI\n\nX\n"},
      {"the LCD cleared", [](Lcd& lcd) { lcd.clear(); }, "\n\n\n"},
      {"a stray dot in the I", [](Lcd& lcd) { lcd.set_dot(6 + 5, 7, true); }, "H\u2592\n\nX\n"},
      {"another glyph over the H", [](Lcd& lcd) { lcd.draw_glyph(0, 0, 'Q'); }, "QI\n\nX\n"},
      {"a dot in a blank cell", [](Lcd& lcd) { lcd.set_dot(90, 10, true); },
       "HI\n               \u2592\nX\n"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.what);
    Device device;
    TextScreen& screen = device.text_screen();
    screen.put_char('H');
    screen.put_char('I');
    screen.locate(2, 0);
    screen.put_char('X');
    c.change(device.lcd());
    EXPECT_EQ(screen.shown_text(), c.shown);
    EXPECT_EQ(screen.text(), "HI\n\nX\n");  // the cells as printed stay
  }
}

}  // namespace
}  // namespace kit::sim
