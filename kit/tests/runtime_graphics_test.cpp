// The graphics routines of zem.lib: dots, lines, boxes, circles, bitmaps and
// text drawn into the graphics screen __gbuf, read back dot by dot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kit/sim/screen_font.h"
#include "runtime_support.h"

namespace kit::runtime_test {
namespace {

using Loads = std::vector<std::pair<const char*, int>>;

// The loads of the registers and the call, as the compiler writes them.
std::string call(const std::string& routine, const Loads& loads = {}) {
  // The loads come out in the order given, one line each, followed by the call, so {{"l", 3},
  // {"h", 4}} becomes ld l,#3, ld h,#4 and car. Negative values are written with their sign and
  // left to the assembler. Results joined with + run one after the other in a single program.
  std::string lines;
  for (const auto& [reg, value] : loads) {
    lines += std::string("\tld\t") + reg + ",#" + std::to_string(value) + "\n";
  }
  return lines + "\tcar\t" + routine + "\n";
}

// An empty list gives an empty string, so comparing with "" tests for a blank screen and a failure
// prints the stray dots.
std::string dot_list(const std::vector<std::string>& dots) {
  std::string text;
  for (const std::string& dot : dots) text += dot + " ";
  return text;
}

// A program of calls, built and run on a screen where `before` is drawn at
// the top left.
void run_on(RuntimeMachine& machine, const std::string& before = "") {
  // ASSERT_TRUE returns from the function it stands in, which is why this helper has to be void.
  ASSERT_TRUE(machine.built());
  // The drawing goes in before the run, so the program finds it as the screen's starting contents.
  if (!before.empty()) machine.draw(0, 0, before);
  machine.run();
}

// A column of 8 dots as a byte, bit 0 the top dot (the bitmap layout).
uint8_t column_byte(const RuntimeMachine& machine, int x, int y) {
  uint8_t bits = 0;
  for (int row = 0; row < 8; ++row) {
    // Row 0 gives 01h and row 7 gives 80h, so a column with the rows 2, 3, 6 and 7 set reads as
    // CCh.
    if (machine.dot(x, y + row)) bits |= static_cast<uint8_t>(1u << row);
  }
  return bits;
}

// Byte i is the column x + i, the order in which a bitmap's bytes lie, so the result can be
// compared directly with bitmap data or with glyph().
std::vector<uint8_t> columns(const RuntimeMachine& machine, int x, int y, int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(column_byte(machine, x + i, y));
  return bytes;
}

std::vector<uint8_t> glyph(uint8_t code) {
  // Pointers do not convert to uint8_t, so the braces choose the vector's range constructor: the
  // cell's columns are copied from the font table, not a list of two values. The tests compare the
  // result with six columns, so the cell width has to stay 6.
  return {sim::kFontGlyphs[code], sim::kFontGlyphs[code] + sim::kFontCellWidth};
}

// The corners 0,0 and 95,31 bound the 96 x 32 screen. The dots 13,7 and 14,7 share a byte, so
// clearing the first must leave the second, and clearing 40,20, which was never set, must not set
// it.
TEST(RuntimeDots, PsetAndPresetChangeOnlyTheirDot) {
  RuntimeMachine machine({call("__pset", {{"l", 0}, {"h", 0}}) + call("__pset", {{"l", 95}, {"h", 31}}) +
                              call("__pset", {{"l", 13}, {"h", 7}}) + call("__pset", {{"l", 14}, {"h", 7}}) +
                              call("__preset", {{"l", 13}, {"h", 7}}) +
                              call("__preset", {{"l", 40}, {"h", 20}}),
                          "", ""});
  run_on(machine);
  EXPECT_EQ(machine.set_dots(), (std::vector<std::string>{"0,0", "14,7", "95,31"}));
}

// The coordinates 96 and 32 are the first ones past the right and bottom edges, and -1 is the last
// before the left and top ones. The values 127 and -128 are the ends of a signed byte's range.
TEST(RuntimeDots, DotsOffTheScreenAreNotDrawn) {
  RuntimeMachine machine({call("__pset", {{"l", 96}, {"h", 0}}) + call("__pset", {{"l", 0}, {"h", 32}}) +
                              call("__pset", {{"l", -1}, {"h", 0}}) + call("__pset", {{"l", 0}, {"h", -1}}) +
                              call("__pset", {{"l", 127}, {"h", 127}}) +
                              call("__pset", {{"l", -128}, {"h", -128}}),
                          "", ""});
  run_on(machine);
  EXPECT_EQ(dot_list(machine.set_dots()), "");
  // Nor anything beside the screen: the bytes before it and the origin after it.
  const uint32_t buffer = machine.address("__gbuf");
  // A row of 96 dots takes 12 bytes, so 16 bytes are more than one row's worth in front of the
  // buffer.
  for (uint32_t at = buffer - 16; at < buffer; ++at) {
    EXPECT_EQ(machine.memory().peek(at), 0) << std::hex << at;
  }
  EXPECT_EQ(machine.memory().peek_word(machine.address("__gorgx")), 0);
  EXPECT_EQ(machine.memory().peek_word(machine.address("__gorgy")), 0);
}

// With the origin at 10,5 the dot 1,1 lands on 11,6. The second origin replaces the first: -3,20
// takes 3,-20 to 0,0 and 98,11 to 95,31, while 2,-20 falls on -1,0 and is dropped. The screen test
// therefore has to follow the addition, because 98 and -20 are off the screen by themselves.
TEST(RuntimeDots, TheOriginIsAddedToTheCoordinates) {
  RuntimeMachine machine({call("__setorigin", {{"l", 10}, {"h", 5}}) + call("__pset", {{"l", 1}, {"h", 1}}) +
                              call("__setorigin", {{"l", -3}, {"h", 20}}) +
                              call("__pset", {{"l", 3}, {"h", -20}}) +
                              call("__pset", {{"l", 2}, {"h", -20}}) + call("__pset", {{"l", 98}, {"h", 11}}),
                          "", ""});
  run_on(machine);
  EXPECT_EQ(machine.set_dots(), (std::vector<std::string>{"0,0", "11,6", "95,31"}));
}

TEST(RuntimePoint, ReadsTheDotRelativeToTheOrigin) {
  struct Probe {
    int x;
    int y;
    int expected;
  };
  // The dot 4,4 is the clear neighbour of a set one. Row 36 is 4 past the end of a 32-row screen,
  // so a routine that wrapped rows would find the set dot 3,4 and wrongly answer 1.
  const std::vector<Probe> probes = {{3, 4, 1}, {4, 4, 0}, {95, 31, 1}, {-56, 0, 0}, {96, 4, 0}, {3, 36, 0}};
  std::string code;
  for (size_t i = 0; i < probes.size(); ++i) {
    // The answer comes back in a, which the next call loads or may change, so it is stored at its
    // probe's index right after each call.
    code += call("__point", {{"l", probes[i].x}, {"h", probes[i].y}}) + "\tld\t[result+" + std::to_string(i) +
            "],a\n";
  }
  // With the origin at 2,2 the dot 3,4 is at 1,2.
  code += call("__setorigin", {{"l", 2}, {"h", 2}}) + call("__point", {{"l", 1}, {"h", 2}}) +
          "\tld\t[shifted],a\n";
  RuntimeMachine machine({code, "", "result:\tdb\t[8]\nshifted:\tdb\t[1]\n"});
  ASSERT_TRUE(machine.built());
  // The filler differs from both 0 and 1, so an expected 0 passes only if the program really
  // stored it. The variable has room for 8 answers; more probes than that need a larger one.
  machine.put_bytes("result", std::vector<uint8_t>(8, 0xEE));
  machine.draw(3, 4, "#");
  machine.draw(95, 31, "#");
  machine.draw(0, 0, "#");  // -56 must not wrap to it, nor 96 to 0
  machine.run();
  for (size_t i = 0; i < probes.size(); ++i) {
    EXPECT_EQ(machine.memory().peek(machine.address("result") + static_cast<uint32_t>(i)), probes[i].expected)
        << probes[i].x << "," << probes[i].y;
  }
  EXPECT_EQ(machine.memory().peek(machine.address("shifted")), 1);
}

// A drawing and the picture it leaves; nothing may be set outside the
// picture's rectangle.
struct DrawingCase {
  const char* what;
  std::string code;
  // The rectangle of the screen that is compared with the picture. The picture has one line per
  // row, # for a set dot and . for a clear one, with a newline between rows but none after the
  // last.
  int x, y, width, height;
  std::string picture;
};

class RuntimeDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(RuntimeDrawing, LeavesExactlyThePicture) {
  const DrawingCase& c = GetParam();
  // The pattern variable is declared for every case because the code of the patterned line refers
  // to it.
  RuntimeMachine machine({c.code, "", "pattern:\tdb\t[1]\n"});
  run_on(machine);
  EXPECT_EQ(machine.picture(c.x, c.y, c.width, c.height), c.picture) << c.what;
  // The rectangle already matches here, so an equal total of set dots proves that none lies
  // outside it. For a shape wholly off the screen this count is the real check, as its picture is
  // a single clear dot.
  EXPECT_EQ(machine.set_dots().size(),
            static_cast<size_t>(std::count(c.picture.begin(), c.picture.end(), '#')))
      << c.what << ": dots outside the picture: " << dot_list(machine.set_dots());
}

// The first point goes in l and h and the second in a and b. Boxes take two opposite corners in
// the same registers, so they share this helper through the routine argument.
std::string line(int x1, int y1, int x2, int y2, const char* routine = "__line") {
  return call(routine, {{"l", x1}, {"h", y1}, {"a", x2}, {"b", y2}});
}

// The centre goes in l and h and the radius in b; a is not loaded.
std::string circle(int x, int y, int r, const char* routine = "__circle") {
  return call(routine, {{"l", x}, {"h", y}, {"b", r}});
}

// The picture has a blank column at either side but no blank row above or below. Its case places
// it at 0,1 with the centre at 6,6, which is column 6, row 5 of the picture.
const std::string kCircle5 =
    "....#####....\n"
    "...#.....#...\n"
    "..#.......#..\n"
    ".#.........#.\n"
    ".#.........#.\n"
    ".#.........#.\n"
    ".#.........#.\n"
    ".#.........#.\n"
    "..#.......#..\n"
    "...#.....#...\n"
    "....#####....";

// Exact halves round towards a line's end point, so direction matters: from 0,0 to 4,2 the dot at
// x = 1 has y = 0.5 and goes to row 1, but drawn backwards it goes to row 0. A pattern is used
// from its top bit and repeats every 8 dots: A0h is 10100000, giving dots 0, 2 and 8 of ten.
// Clipping cuts shapes without moving them, so the box from -2,-2 to 3,3 shows only its right and
// bottom sides.
INSTANTIATE_TEST_SUITE_P(
    RuntimeShapes, RuntimeDrawing,
    ::testing::Values(
        DrawingCase{"a shallow line", line(0, 0, 4, 2), 0, 0, 5, 3, "#....\n.##..\n...##"},
        DrawingCase{"the same line drawn backwards", line(4, 2, 0, 0), 0, 0, 5, 3, "##...\n..##.\n....#"},
        DrawingCase{"a steep line", line(0, 0, 1, 4), 0, 0, 2, 5, "#.\n#.\n.#\n.#\n.#"},
        DrawingCase{"a line of one dot", line(3, 3, 3, 3), 3, 3, 1, 1, "#"},
        DrawingCase{"a row clipped at both ends", line(-5, 3, 100, 3), 0, 3, 96, 1, std::string(96, '#')},
        DrawingCase{
            "a column clipped at both ends", line(7, -10, 7, 40), 7, 0, 1, 32,
            "#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#"},
        DrawingCase{"a line entirely off the screen", line(-100, -5, 120, -5), 0, 0, 1, 1, "."},
        DrawingCase{
            "a patterned line",
            "\tld\ta,#0a0h\n\tld\t[pattern],a\n\tld\tix,#pattern\n\tcar\t__setpattern\n" + line(0, 0, 9, 0),
            0, 0, 10, 1, "#.#.....#."},
        DrawingCase{"a box", line(2, 1, 6, 4, "__box"), 0, 0, 8, 6,
                    "........\n..#####.\n..#...#.\n..#...#.\n..#####.\n........"},
        DrawingCase{"a box clipped at the top left", line(-2, -2, 3, 3, "__box"), 0, 0, 5, 5,
                    "...#.\n...#.\n...#.\n####.\n....."},
        DrawingCase{"a filled box", line(1, 1, 3, 2, "__boxfill"), 0, 0, 5, 4, ".....\n.###.\n.###.\n....."},
        DrawingCase{"a filled box given by its other corners", line(3, 2, 1, 1, "__boxfill"), 0, 0, 5, 4,
                    ".....\n.###.\n.###.\n....."},
        DrawingCase{"a filled box over whole bytes and parts of bytes", line(5, 1, 20, 2, "__boxfill"), 0, 0,
                    24, 4,
                    "........................\n.....################...\n.....################...\n"
                    "........................"},
        DrawingCase{"a filled box clipped at the bottom right", line(90, 30, 127, 127, "__boxfill"), 88, 28,
                    8, 4, "........\n........\n..######\n..######"},
        DrawingCase{"a circle of radius 2", circle(5, 5, 2), 2, 2, 7, 7,
                    ".......\n..###..\n.#...#.\n.#...#.\n.#...#.\n..###..\n......."},
        DrawingCase{"a filled circle of radius 2", circle(5, 5, 2, "__circlefill"), 2, 2, 7, 7,
                    ".......\n..###..\n.#####.\n.#####.\n.#####.\n..###..\n......."},
        DrawingCase{"a circle of radius 5", circle(6, 6, 5), 0, 1, 13, 11, kCircle5},
        DrawingCase{"a circle of radius 0", circle(9, 9, 0), 9, 9, 1, 1, "#"},
        DrawingCase{"a filled circle of radius 0", circle(9, 9, 0, "__circlefill"), 9, 9, 1, 1, "#"},
        DrawingCase{"a circle clipped at the top left", circle(1, 1, 2), 0, 0, 4, 4,
                    "...#\n...#\n...#\n###."}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) {
      // GoogleTest needs the names within a suite to be distinct, so every case needs its own
      // description.
      const DrawingCase& c = info.param;
      return description_part(c.what);
    });

TEST(RuntimeDrawingAll, AFilledBoxOverTheWholeRangeSetsEveryDot) {
  // The corners are 255 apart, which does not fit a signed byte, and the box is 256 dots wide,
  // which does not fit a byte at all. Clipping has to cope with both and still leave all 3072 dots
  // set.
  RuntimeMachine machine({line(-128, -128, 127, 127, "__boxfill"), "", ""});
  run_on(machine);
  EXPECT_EQ(machine.set_dots().size(), 96u * 32u);
}

// The span helper with each dot operation, from x = 3 to 28 of the top row:
// the dots of its partial bytes (3-7, 24-28) go one by one (__gdot), those of
// its two whole bytes (8-23) a byte at once (__gbyte); the two share the
// dispatch on __gop.
TEST(RuntimeSpan, DoesEachOperationToPartialAndWholeBytes) {
  // Operation 0 sets the dots, 1 clears them and 2 inverts them. The dots 0-2 and 29-39 lie
  // outside the span and must stay the same in all three results.
  const char* const before = "#.#.#.#.##..##..#######.........#.#.#..#";
  struct SpanCase {
    int operation;
    const char* after;
  };
  for (const SpanCase& test : {SpanCase{0, "#.###########################...#.#.#..#"},
                               SpanCase{1, "#.#.............................#.#.#..#"},
                               SpanCase{2, "#.##.#.#..##..##.......######...#.#.#..#"}}) {
    // The ends of the span go in ba and iy, both inclusive, and the operation is read from memory,
    // so __gop is stored before the call.
    const std::string span = "\tld\tba,#3\n\tld\tiy,#28\n\tld\thl,#0\n\tcar\t__ghspan\n";
    const std::string operation = "\tld\ta,#" + std::to_string(test.operation) + "\n\tld\t[__gop],a\n";
    RuntimeMachine machine({operation + span, "", ""});
    run_on(machine, before);
    EXPECT_EQ(machine.picture(0, 0, 40, 2), std::string(test.after) + "\n" + std::string(40, '.'))
        << "operation " << test.operation;
  }
}

TEST(RuntimePattern, ZeroBitsLeaveTheDotsAndInitgraphMakesItSolid) {
  const std::string set_pattern =
      "\tld\ta,#0f0h\n\tld\t[pattern],a\n\tld\tix,#pattern\n\tcar\t__setpattern\n";
  // The first line, on row 1, is there for __initgraph to follow; only the rows 5 and 6 are
  // compared. The second __setpattern does not load ix again, so it relies on ix still pointing at
  // pattern after the calls between.
  RuntimeMachine machine({set_pattern + line(0, 1, 9, 1) + call("__initgraph") + line(0, 5, 9, 5) +
                              "\tld\ta,#0\n\tld\t[pattern],a\n\tcar\t__setpattern\n" + line(0, 6, 9, 6),
                          "", "pattern:\tdb\t[1]\n"});
  ASSERT_TRUE(machine.built());
  machine.run();
  EXPECT_EQ(machine.picture(0, 5, 10, 2), "##########\n..........");

  // Over dots already set, a 0 bit of the pattern clears nothing.
  RuntimeMachine over({set_pattern + line(0, 1, 9, 1), "", "pattern:\tdb\t[1]\n"});
  // The drawing covers dots 1 to 10 of row 1. F0h draws 0-3, 8 and 9 and skips 4-7, so dot 0 shows
  // that the line was drawn and 4-7 show that its gaps left the screen alone.
  run_on(over, "\n.##########");
  EXPECT_EQ(over.picture(0, 1, 11, 1), "###########");
}

// PUT@ in its five modes over the columns F0h and 0Fh, with the bitmap CCh CCh.
struct PutModeCase {
  const char* routine;
  // The screen's columns 8 and 9 after the call, as bytes.
  std::vector<uint8_t> expected;
};

class RuntimePutMode : public ::testing::TestWithParam<PutModeCase> {};

TEST_P(RuntimePutMode, CombinesTheBitmapWithTheScreen) {
  const PutModeCase& c = GetParam();
  RuntimeMachine machine({"\tld\tix,#bitmap\n" + call(c.routine, {{"l", 8}, {"h", 0}, {"b", 2}}),
                          "bitmap:\tdb\t0cch,0cch\n", ""});
  ASSERT_TRUE(machine.built());
  // Column 8: the lower four dots, column 9: the upper four.
  machine.draw(8, 0, ".#\n.#\n.#\n.#\n#.\n#.\n#.\n#.");
  machine.run();
  EXPECT_EQ(columns(machine, 8, 0, 2), c.expected) << c.routine;
  // The columns on either side of the bitmap must stay blank, so exactly b columns are written.
  EXPECT_EQ(columns(machine, 7, 0, 1), std::vector<uint8_t>{0});
  EXPECT_EQ(columns(machine, 10, 0, 1), std::vector<uint8_t>{0});
}

// Both columns matter because each mode meets different screen bits: for AND, F0h & CCh is C0h and
// 0Fh & CCh is 0Ch; for XOR they give 3Ch and C3h. The set and reset modes ignore the screen, so
// their two bytes are equal.
INSTANTIATE_TEST_SUITE_P(RuntimeModes, RuntimePutMode,
                         ::testing::Values(PutModeCase{"__putset", {0xCC, 0xCC}},
                                           PutModeCase{"__putreset", {0x33, 0x33}},
                                           PutModeCase{"__putand", {0xC0, 0x0C}},
                                           PutModeCase{"__putor", {0xFC, 0xCF}},
                                           PutModeCase{"__putxor", {0x3C, 0xC3}}),
                         [](const ::testing::TestParamInfo<PutModeCase>& info) {
                           const PutModeCase& c = info.param;
                           return routine_part(c.routine);
                         });

TEST(RuntimePut, ClipsAtTheEdgesAndDrawsNothingForNoColumns) {
  struct ClipCase {
    int x, y, count;
    std::vector<std::string> dots;
  };
  // Columns cut off at the left still use up their bitmap bytes: at x = -1 the FFh is skipped and
  // 81h lands in column 0, giving rows 0 and 7. At -2,-7 only the third byte's bottom dot reaches
  // the screen, at 0,0. The expected dots are listed row by row, the order of set_dots().
  for (const ClipCase& c :
       {ClipCase{94, 28, 3, {"94,28", "95,28", "94,29", "94,30", "94,31"}},
        ClipCase{-1, 0, 2, {"0,0", "0,7"}}, ClipCase{-2, -7, 3, {"0,0"}}, ClipCase{10, 10, 0, {}}}) {
    RuntimeMachine machine({"\tld\tix,#bitmap\n" + call("__putset", {{"l", c.x}, {"h", c.y}, {"b", c.count}}),
                            "bitmap:\tdb\t0ffh,81h,0ffh\n", ""});
    run_on(machine);
    EXPECT_EQ(machine.set_dots(), c.dots) << "at " << c.x << "," << c.y;
  }
}

TEST(RuntimeGet, ReadsColumnsAndZeroOffTheScreen) {
  RuntimeMachine machine({"\tld\tix,#inside\n" + call("__get", {{"l", 5}, {"h", 3}, {"b", 3}}) +
                              "\tld\tix,#edge\n" + call("__get", {{"l", 94}, {"h", 30}, {"b", 3}}) +
                              "\tld\tix,#none\n" + call("__get", {{"l", 0}, {"h", 0}, {"b", 0}}),
                          "", "inside:\tdb\t[3]\nedge:\tdb\t[3]\nnone:\tdb\t[1]\n"});
  ASSERT_TRUE(machine.built());
  // The filler shows that the column past the right edge is stored as 0 and not just skipped, and
  // that a count of 0 stores nothing.
  machine.put_bytes("edge", {0xEE, 0xEE, 0xEE});
  machine.put_bytes("none", {0xEE});
  machine.draw(5, 3, "#..\n.#.\n..#\n...\n...\n...\n...\n###");
  machine.draw(94, 30, "##\n.#");
  machine.run();
  const auto bytes = [&](const char* name, uint32_t count) {
    std::vector<uint8_t> read;
    for (uint32_t i = 0; i < count; ++i) read.push_back(machine.memory().peek(machine.address(name) + i));
    return read;
  };
  // Each column of the drawing has its own dot in row 0, 1 or 2 and the shared one in row 7, so
  // the first is 01h + 80h = 81h. At the edge only the rows 30 and 31 exist, which become bits 0
  // and 1.
  EXPECT_EQ(bytes("inside", 3), (std::vector<uint8_t>{0x81, 0x82, 0x84}));
  EXPECT_EQ(bytes("edge", 3), (std::vector<uint8_t>{0x01, 0x03, 0x00}));
  EXPECT_EQ(bytes("none", 1), std::vector<uint8_t>{0xEE});
}

// GPRINTC over a cell that is all dots: in the set mode the whole 6 x 8
// cell is the glyph, its blank column and row included.
TEST(RuntimeText, PutchrDrawsTheWholeCellOfTheGlyph) {
  for (uint8_t code : {uint8_t{'A'}, uint8_t{'~'}, uint8_t{' '}, uint8_t{0xB1}, uint8_t{0xDF}, uint8_t{0x01},
                       uint8_t{0x7F}, uint8_t{0xA0}, uint8_t{0xE0}}) {
    RuntimeMachine machine({call("__putchrset", {{"l", 11}, {"h", 9}, {"a", code}}), "", ""});
    ASSERT_TRUE(machine.built());
    // Filling the cell first means the routine has to clear dots as well as set them.
    for (int row = 9; row < 17; ++row) machine.draw(11, row, "######");
    machine.run();
    EXPECT_EQ(columns(machine, 11, 9, 6), glyph(code)) << "code " << int{code};
    for (const std::string& dot : machine.set_dots()) {
      // std::stoi stops at the comma, so "11,9" gives x = 11.
      const int x = std::stoi(dot);
      const int y = std::stoi(dot.substr(dot.find(',') + 1));
      EXPECT_TRUE(x >= 11 && x < 17 && y >= 9 && y < 17) << "code " << int{code} << ": " << dot;
    }
  }
}

TEST(RuntimeText, PutstrDrawsEachCharacterOneCellFurther) {
  RuntimeMachine machine({"\tld\tix,#text\n" + call("__putstrset", {{"l", 3}, {"h", 2}}) +
                              "\tld\tix,#empty\n" + call("__putstrset", {{"l", 50}, {"h", 20}}),
                          string_line("text", "AB") + string_line("empty", ""), ""});
  run_on(machine);
  EXPECT_EQ(columns(machine, 3, 2, 6), glyph('A'));
  EXPECT_EQ(columns(machine, 9, 2, 6), glyph('B'));
  // A takes the columns 3 to 8 and B 9 to 14. The empty string at 50,20 must add nothing, and a
  // dot from it would fail this range.
  for (const std::string& dot : machine.set_dots()) {
    const int x = std::stoi(dot);
    EXPECT_TRUE(x >= 3 && x < 15) << dot;
  }
}

TEST(RuntimeText, PutstrIsClippedAtTheScreensEdge) {
  RuntimeMachine machine(
      {"\tld\tix,#text\n" + call("__putstrset", {{"l", 90}, {"h", 28}}), string_line("text", "ABC"), ""});
  run_on(machine);
  // From x = 90 the first cell ends exactly at column 95, so B and C lie wholly off the screen.
  // The check on x below shows that they do not wrap round to the left.
  std::vector<uint8_t> top_of_a = glyph('A');
  for (uint8_t& column : top_of_a) column &= 0x0F;  // the rows 28 to 31 that are on the screen
  EXPECT_EQ(columns(machine, 90, 28, 6), top_of_a);
  for (const std::string& dot : machine.set_dots()) EXPECT_GE(std::stoi(dot), 90) << dot;
}

// GPRINTC and GPRINTS in their five modes, over a cell of alternating
// columns 55h and 0Fh: the screen's column s and the glyph's column g give
// g, ~g, s & g, s | g and s ^ g.
struct TextModeCase {
  const char* routine;
  // Chooses how the text is passed: true for the routines that take a string's address in ix,
  // false for those that take a character code in a.
  bool string;
  uint8_t (*combine)(uint8_t screen, uint8_t glyph);
};

class RuntimeTextMode : public ::testing::TestWithParam<TextModeCase> {};

TEST_P(RuntimeTextMode, CombinesTheCellWithTheScreen) {
  const TextModeCase& c = GetParam();
  const std::string code = c.string ? "\tld\tix,#text\n" + call(c.routine, {{"l", 30}, {"h", 4}})
                                    : call(c.routine, {{"l", 30}, {"h", 4}, {"a", 'W'}});
  RuntimeMachine machine({code, string_line("text", "W"), ""});
  ASSERT_TRUE(machine.built());
  const std::vector<uint8_t> screen = {0x55, 0x0F, 0x55, 0x0F, 0x55, 0x0F};
  for (int row = 0; row < 8; ++row) {
    std::string line;
    // The reverse of column_byte: bit `row` of each column byte becomes one dot of that row. Row 1
    // of 55h and 0Fh, for example, is ".#.#.#", and row 4 is "#.#.#.".
    for (uint8_t column : screen) line += (column >> row) & 1 ? '#' : '.';
    machine.draw(30, 4 + row, line);
  }
  machine.run();
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < screen.size(); ++i) expected.push_back(c.combine(screen[i], glyph('W')[i]));
  EXPECT_EQ(columns(machine, 30, 4, 6), expected) << c.routine;
}

uint8_t set_mode(uint8_t, uint8_t glyph) { return glyph; }
// The operand of ~ is promoted to int, so the cast is what brings the result back to one byte.
uint8_t reset_mode(uint8_t, uint8_t glyph) { return static_cast<uint8_t>(~glyph); }
uint8_t and_mode(uint8_t screen, uint8_t glyph) { return screen & glyph; }
uint8_t or_mode(uint8_t screen, uint8_t glyph) { return screen | glyph; }
uint8_t xor_mode(uint8_t screen, uint8_t glyph) { return screen ^ glyph; }

INSTANTIATE_TEST_SUITE_P(
    RuntimeModes, RuntimeTextMode,
    ::testing::Values(
        TextModeCase{"__putchrset", false, set_mode}, TextModeCase{"__putchrreset", false, reset_mode},
        TextModeCase{"__putchrand", false, and_mode}, TextModeCase{"__putchror", false, or_mode},
        TextModeCase{"__putchrxor", false, xor_mode}, TextModeCase{"__putstrset", true, set_mode},
        TextModeCase{"__putstrreset", true, reset_mode}, TextModeCase{"__putstrand", true, and_mode},
        TextModeCase{"__putstror", true, or_mode}, TextModeCase{"__putstrxor", true, xor_mode}),
    [](const ::testing::TestParamInfo<TextModeCase>& info) { return std::string(info.param.routine + 2); });

}  // namespace
}  // namespace kit::runtime_test
