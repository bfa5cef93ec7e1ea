// The device services, each called by a small program as generated code
// calls it, checked through the registers, the LCD's video RAM and the text
// screen afterwards.
#include <gtest/gtest.h>

#include <sstream>

#include "device_support.h"
#include "kit/services/services.h"
#include "kit/sim/screen_font.h"

namespace kit::device_test {
namespace {

using sim::Outcome;

// The api.inc the build made names the services of the simulator's table,
// each with its vector.
TEST(DeviceServices, ApiIncHasTheTablesServices) {
  std::map<std::string, uint8_t> table;
  for (const services::ServiceInfo& service : services::all_services()) {
    table[std::string(service.name)] = service.vector();
  }
  EXPECT_EQ(api_vectors(), table);
}

// Every name api.inc gives a vector is served; nothing in between is.
TEST(DeviceServices, EveryServiceOfApiIncIsServed) {
  const auto& vectors = api_vectors();
  ASSERT_EQ(vectors.size(), 29u);
  for (const auto& [name, vector] : vectors) {
    Program program;
    program.ix(0x4000).a(4).b(0).api(name);
    DeviceRun run(program, {0}, "xy\n");
    const sim::RunResult result = run.run();
    EXPECT_EQ(result.outcome, Outcome::Returned) << name << " (" << int(vector) << "): " << result.message;
  }
}

TEST(DeviceServices, AVectorWithoutServiceStopsTheRun) {
  Program program;
  program.bytes({0xFC, 0x7A});  // INT [7Ah]: just past the last service
  DeviceRun run(program);
  const sim::RunResult result = run.run();
  EXPECT_EQ(result.outcome, Outcome::SystemFault);
  EXPECT_NE(result.message.find("INT [7Ah]"), std::string::npos) << result.message;
}

// Odd vectors between the services and the even ones around them are no
// services.
TEST(DeviceServices, OnlyTheVectorsOfTheTableAreServices) {
  for (unsigned vector = 0x3C; vector <= 0x7E; ++vector) {
    if (services::service_at(static_cast<uint8_t>(vector))) {
      continue;
    }
    Program program;
    program.bytes({0xFC, static_cast<uint8_t>(vector)});
    DeviceRun run(program);
    EXPECT_EQ(run.run().outcome, Outcome::SystemFault) << std::hex << vector;
  }
}

TEST(DeviceServices, AHandlerTheProgramInstalledIsTaken) {
  // The vector word at 7Ah points at a RETE placed at 101100h (logical 9100h).
  Program program;
  program.bytes({0xFC, 0x7A}).a(0x5A);
  DeviceRun run(program);
  run.device.memory().poke_word(0x7A, 0x9100);
  run.device.memory().poke(0x101100, 0xF9);  // RETE
  EXPECT_EQ(run.run().outcome, Outcome::Returned);
  EXPECT_EQ(run.regs().a, 0x5A);
}

struct TextCase {
  const char* what;
  Program program;
  const char* screen;
};

class DeviceTextScreen : public ::testing::TestWithParam<TextCase> {};

TEST_P(DeviceTextScreen, PrintsAsExpected) {
  DeviceRun run(GetParam().program, {'H', 'I', ' ', 0xB1, '!', 0});
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  EXPECT_EQ(run.device.text_screen().text(), GetParam().screen);
}

Program put_number(uint8_t value, uint8_t flag) {
  return std::move(Program().a(value).b(flag).api("PutNum22"));
}

Program put_chars(const std::string& text) {
  Program program;
  for (char c : text) program.a(static_cast<uint8_t>(c)).api("PutChar2");
  return program;
}

INSTANTIATE_TEST_SUITE_P(
    DeviceCases, DeviceTextScreen,
    ::testing::Values(
        TextCase{"char", put_chars("A"), "A\n\n\n"}, TextCase{"num_blank", put_number(5, 0x80), " 5\n\n\n"},
        TextCase{"num_zero", put_number(5, 0x00), "05\n\n\n"},
        TextCase{"num_nought", put_number(0, 0x80), " 0\n\n\n"},
        TextCase{"num_99", put_number(99, 0x80), "99\n\n\n"},
        TextCase{"num_100", put_number(100, 0x80), "100\n\n\n"},
        TextCase{"num_255", put_number(255, 0x00), "255\n\n\n"},
        TextCase{"string_kana", Program().ix(0x4000).api("PutStr2"), "HI \uFF71!\n\n\n"},
        TextCase{"wraps", put_chars("0123456789ABCDEFG"), "0123456789ABCDEF\nG\n\n"},
        TextCase{
            "scrolls_at_end",
            std::move(put_chars("A").h(2).l(15).api("Locate").a('X').api("PutChar2").a('Y').api("PutChar2")),
            "\n               X\nY\n"},
        TextCase{"no_glyph_box", put_chars("\x01"), "\u25A1\n\n\n"},
        TextCase{"locate_clamps_row", std::move(Program().h(7).l(3).api("Locate").a('Z').api("PutChar2")),
                 "\n\n   Z\n"},
        TextCase{"locate_clamps_column", std::move(Program().h(0).l(40).api("Locate").a('Z').api("PutChar2")),
                 "               Z\n\n\n"},
        TextCase{"clear", std::move(put_chars("AB").api("ClearScreen").a('C').api("PutChar2")), "C\n\n\n"}),
    [](const auto& info) { return std::string(info.param.what); });

struct ScrollCase {
  const char* service;
  const char* screen;
};

class DeviceScroll : public ::testing::TestWithParam<ScrollCase> {};

// "AB" at the start of row 0 and "C" at the end of row 1, then one scroll.
TEST_P(DeviceScroll, MovesCellsAndDots) {
  Program program = put_chars("AB");
  program.h(1).l(15).api("Locate").a('C').api("PutChar2").api(GetParam().service);
  DeviceRun run(program);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  const sim::TextScreen& text = run.device.text_screen();
  EXPECT_EQ(text.text(), GetParam().screen);
  // The dots went with the characters: each cell shows its character's glyph.
  for (int row = 0; row < sim::TextScreen::kRows; ++row) {
    for (int column = 0; column < sim::TextScreen::kColumns; ++column) {
      for (int x = 0; x < sim::kFontCellWidth; ++x) {
        for (int y = 0; y < sim::kFontCellHeight; ++y) {
          const bool glyph = (sim::kFontGlyphs[text.cell(row, column)][x] >> y) & 1;
          ASSERT_EQ(run.device.lcd().dot(column * 6 + x, row * 8 + y), glyph) << row << "," << column;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DeviceCases, DeviceScroll,
                         ::testing::Values(ScrollCase{"ScrollUp", "               C\n\n\n"},
                                           ScrollCase{"ScrollDown", "\nAB\n               C\n"},
                                           ScrollCase{"ScrollLeft", "B\n              C\n\n"},
                                           ScrollCase{"ScrollRight", " AB\n\n\n"}),
                         [](const auto& info) { return std::string(info.param.service); });

TEST(DeviceServices, ACharacterIsItsFontFileGlyphInTheVideoRam) {
  DeviceRun run(put_chars("0A"));
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  const std::string picture = run.device.lcd().picture();
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string> glyph = font_file_glyph(i == 0 ? '0' : 'A');
    for (int row = 0; row < 7; ++row) {
      EXPECT_EQ(picture.substr(static_cast<size_t>(row * 97 + i * 6), 6),
                glyph[static_cast<size_t>(row)] + ".")
          << "row " << row;
    }
  }
  EXPECT_EQ(picture.substr(7 * 97, 12), "............");  // the cells' blank bottom row
}

// A service changes no register but those its row returns: generated code
// relies on h (PutChar2, PutNum22) and on ix, a, b (GetPos), among others.
TEST(DeviceServices, EveryServiceKeepsTheRegistersItDoesNotReturn) {
  namespace reg = services::reg;
  for (const services::ServiceInfo& service : services::all_services()) {
    const std::string name(service.name);
    Program program;
    program.a(0x31).b(0x80).l(1).h(2).ix(0x4000).iy(0x1234).api(name);
    DeviceRun run(program, {'Q', 0}, "xy\n");
    ASSERT_EQ(run.run().outcome, Outcome::Returned) << name;
    const sim::Registers& r = run.regs();
    const struct {
      uint16_t bit;
      unsigned value, loaded;
      const char* what;
    } registers[] = {{reg::kA, r.a, 0x31, "a"},      {reg::kB, r.b, 0x80, "b"},
                     {reg::kL, r.l, 1, "l"},         {reg::kH, r.h, 2, "h"},
                     {reg::kIx, r.ix, 0x4000, "ix"}, {reg::kIy, r.iy, 0x1234, "iy"}};
    for (const auto& kept : registers) {
      if ((service.returns & kept.bit) == 0) {
        EXPECT_EQ(kept.value, kept.loaded) << name << " changed " << kept.what;
      }
    }
    EXPECT_EQ(r.xp, 0x10) << name;
  }
}

TEST(DeviceServices, GetPosGivesTheCursorAndKeepsIxAB) {
  Program program = put_chars("ABC");
  program.h(1).l(4).api("Locate").a('x').api("PutChar2").a(0x77).b(0x66).ix(0x4321).api("GetPos");
  DeviceRun run(program);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  EXPECT_EQ(run.regs().h, 1);
  EXPECT_EQ(run.regs().l, 5);
  EXPECT_EQ(run.regs().a, 0x77);
  EXPECT_EQ(run.regs().b, 0x66);
  EXPECT_EQ(run.regs().ix, 0x4321);
}

TEST(DeviceServices, PsetWritesTheVideoRam) {
  Program program;
  program.l(0).h(0).a(1).api("Pset");
  program.l(95).h(31).a(1).api("Pset");
  program.l(10).h(3).a(1).api("Pset");
  program.l(11).h(3).a(1).api("Pset").l(11).h(3).a(0).api("Pset");  // set, then cleared
  program.l(96).h(0).a(1).api("Pset").l(0).h(32).a(1).api("Pset");  // outside: nothing
  DeviceRun run(program);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  std::vector<uint8_t> vram(sim::lcd::kVideoRamSize);
  for (uint32_t i = 0; i < vram.size(); ++i) vram[i] = run.device.memory().peek(sim::lcd::kVideoRam + i);
  std::vector<uint8_t> expected(sim::lcd::kVideoRamSize, 0);
  expected[0] = 0x80;             // (0, 0): bit 7 of F800h
  expected[12 * 31 + 11] = 0x01;  // (95, 31): bit 0 of F97Fh
  expected[12 * 3 + 1] = 0x20;    // (10, 3): bit 5 of F825h
  EXPECT_EQ(vram, expected);
}

TEST(DeviceServices, PointReadsTheVideoRam) {
  struct Dot {
    uint8_t x, y, state;
  };
  // A program's own stores into the video RAM are dots like any other.
  for (Dot dot :
       {Dot{0, 0, 1}, Dot{1, 0, 0}, Dot{95, 31, 1}, Dot{94, 31, 0}, Dot{200, 3, 0}, Dot{0, 40, 0}}) {
    Program program;
    program.l(dot.x).h(dot.y).a(0x55).api("Point");
    DeviceRun run(program);
    run.device.memory().poke(sim::lcd::kVideoRam, 0x80);
    run.device.memory().poke(sim::lcd::kVideoRam + sim::lcd::kVideoRamSize - 1, 0x01);
    ASSERT_EQ(run.run().outcome, Outcome::Returned);
    EXPECT_EQ(run.regs().a, dot.state) << int(dot.x) << "," << int(dot.y);
  }
}

}  // namespace
}  // namespace kit::device_test
