// Each fast member (the members code compiled with -O calls) against the
// member it replaces: the same generated calls, random and at the edges, on
// the same screen and state; the screen, the shared data, the registers the
// contract keeps or returns, the text screen and the service calls must
// agree, and the fast member may take no more bus cycles.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "runtime_fast_support.h"

namespace kit::runtime_test {
namespace {

StartState state_with(uint32_t seed, uint8_t gop, uint8_t gpatc = 0, int origin_x = 0, int origin_y = 0) {
  StartState state;
  state.screen = random_screen(seed);
  state.gop = gop;
  state.gpatc = gpatc;
  state.origin_x = word_of(origin_x);
  state.origin_y = word_of(origin_y);
  return state;
}

// __gdot's words: every x of a row and the edges around the screen, a few
// rows, and every operation.
std::vector<Case> dot_cases() {
  std::vector<Case> cases;
  const std::vector<int> xs = {-32768, -129, -8, -1, 96, 97, 255, 256, 32767};
  const std::vector<int> ys = {-32768, -1, 0, 7, 31, 32, 256, 32767};
  for (uint8_t gop = 0; gop < 3; ++gop) {
    for (int x = 0; x < 96; ++x) {
      cases.push_back({{word_of(x), word_of(x % 32), 0x1234, 0x5678}, state_with(x, gop)});
    }
    for (int x : xs) {
      for (int y : ys) cases.push_back({{word_of(x), word_of(y), 0x9abc, 0xdef0}, state_with(7, gop)});
    }
    for (int y : ys) cases.push_back({{word_of(50), word_of(y), 0, 0}, state_with(8, gop)});
  }
  return cases;
}

// The l = x, h = y routines: every signed byte's edges with and without an
// origin, and random ones.
std::vector<Case> point_cases() {
  std::vector<Case> cases;
  const std::vector<int> coordinates = {-128, -1, 0, 1, 31, 32, 95, 96, 127};
  const std::vector<std::pair<int, int>> origins = {{0, 0}, {10, -5}, {-100, 20}, {127, 127}};
  for (auto [ox, oy] : origins) {
    for (int x : coordinates) {
      for (int y : coordinates) cases.push_back({{0, bytes_of(x, y), 0, 0}, state_with(3, 2, 0, ox, oy)});
    }
  }
  std::mt19937 generator(11);
  for (int i = 0; i < 200; ++i) {
    cases.push_back(
        {{0, bytes_of(static_cast<int>(generator()), static_cast<int>(generator())), 0, 0},
         state_with(i, static_cast<uint8_t>(generator() % 3), 0, static_cast<int>(generator() % 64) - 32,
                    static_cast<int>(generator() % 32) - 16)});
  }
  return cases;
}

// Two ends, l = x1, h = y1, a = x2, b = y2: the shapes' edge cases (a dot,
// flat, steep, crossing and outside the screen's edges, every pattern's
// extremes) and random ends with random patterns and origins.
std::vector<Case> two_point_cases() {
  std::vector<Case> cases;
  const std::vector<std::vector<int>> ends = {
      {0, 0, 0, 0},           {5, 5, 5, 5},       {0, 0, 95, 31},  {95, 31, 0, 0},   {0, 31, 95, 0},
      {10, 3, 90, 3},         {90, 3, 10, 3},     {40, 0, 40, 31}, {40, 31, 40, 0},  {-128, -128, 127, 127},
      {127, -128, -128, 127}, {-20, 10, 120, 12}, {3, -40, 7, 60}, {-5, -5, -1, -1}, {100, 40, 127, 127},
      {0, 0, 1, 30},          {0, 0, 30, 1},      {7, 7, 8, 9},    {17, 30, 2, 1},   {94, 0, 95, 31}};
  const std::vector<uint8_t> patterns = {0x00, 0xFF, 0x55, 0x0F, 0x7E};
  uint32_t seed = 100;
  for (const auto& end : ends) {
    for (uint8_t pattern : patterns) {
      ++seed;
      cases.push_back({{bytes_of(end[2], end[3]), bytes_of(end[0], end[1]), 0, 0},
                       state_with(seed, static_cast<uint8_t>(seed % 3), pattern)});
    }
  }
  std::mt19937 generator(5);
  const auto coordinate = [&generator](int low, int high) {
    return low + static_cast<int>(generator() % static_cast<uint32_t>(high - low + 1));
  };
  for (int i = 0; i < 150; ++i) {
    const int x1 = coordinate(-30, 125), y1 = coordinate(-20, 50), x2 = coordinate(-30, 125),
              y2 = coordinate(-20, 50);
    cases.push_back(
        {{bytes_of(x2, y2), bytes_of(x1, y1), 0, 0},
         state_with(++seed, static_cast<uint8_t>(generator() % 3), static_cast<uint8_t>(generator()),
                    coordinate(-20, 20), coordinate(-10, 10))});
  }
  return cases;
}

// __ghspan's rows: ba to iy on row hl, across and beyond the screen's
// edges, on and off byte boundaries.
std::vector<Case> span_cases() {
  std::vector<Case> cases;
  const std::vector<std::pair<int, int>> spans = {
      {0, 95},   {0, 0},   {7, 8},   {8, 15},  {3, 12}, {-50, 200}, {-5, 2},         {90, 120},
      {96, 100}, {-9, -1}, {16, 47}, {17, 46}, {0, 7},  {88, 95},   {-32768, 32767}, {40, 40}};
  const std::vector<int> rows = {-1, 0, 13, 31, 32, 300};
  uint32_t seed = 40;
  for (uint8_t gop = 0; gop < 3; ++gop) {
    for (auto [from, to] : spans) {
      for (int row : rows) {
        cases.push_back({{word_of(from), word_of(row), 0x4321, word_of(to)}, state_with(++seed, gop)});
      }
    }
  }
  return cases;
}

// A centre (l, h) and a radius (b): 0, 1, the screen's sizes and beyond, off
// the screen and random.
std::vector<Case> circle_cases() {
  std::vector<Case> cases;
  const std::vector<std::vector<int>> circles = {
      {48, 16, 0},  {48, 16, 1},   {48, 16, 15},  {48, 16, 40},      {0, 0, 10},  {95, 31, 7},
      {-10, 5, 20}, {120, 20, 30}, {48, 16, 255}, {-128, -128, 200}, {10, 10, 2}, {50, -40, 45}};
  uint32_t seed = 70;
  for (const auto& c : circles) {
    ++seed;
    cases.push_back(
        {{bytes_of(0, c[2]), bytes_of(c[0], c[1]), 0, 0}, state_with(seed, static_cast<uint8_t>(seed % 3))});
  }
  std::mt19937 generator(9);
  for (int i = 0; i < 40; ++i) {
    const int x = static_cast<int>(generator() % 140) - 20, y = static_cast<int>(generator() % 70) - 20,
              r = static_cast<int>(generator() % 60);
    cases.push_back(
        {{bytes_of(0, r), bytes_of(x, y), 0, 0},
         state_with(++seed, static_cast<uint8_t>(generator() % 3), 0, static_cast<int>(generator() % 20) - 10,
                    static_cast<int>(generator() % 10) - 5)});
  }
  return cases;
}

// Words for PRINT: every one to 1100, the places' edges and random ones,
// from cursors at the start, the middle and the end of the rows.
std::vector<Case> word_cases() {
  std::vector<Case> cases;
  std::vector<int> words;
  for (int value = 0; value <= 1100; ++value) words.push_back(value);
  for (int value :
       {9990, 9999, 10000, 10001, 10009, 10010, 19999, 20000, 32767, 32768, 59999, 60000, 65534, 65535}) {
    words.push_back(value);
  }
  std::mt19937 generator(3);
  for (int i = 0; i < 600; ++i) words.push_back(static_cast<int>(generator() & 0xFFFF));
  for (size_t i = 0; i < words.size(); ++i) {
    StartState state;
    state.screen = random_screen(1);
    state.text_row = static_cast<int>(i % 3);
    state.text_column = static_cast<int>(i * 5 % 16);
    cases.push_back({{0, word_of(words[i]), 0, 0}, state});
  }
  return cases;
}

const std::vector<FastPair>& fast_pairs() {
  static const std::vector<FastPair> pairs = {
      {"gdot", "\tcar\t__gdot\n", "\tcar\t__gdotfast\n", {"ba", "hl", "ix", "iy"}, dot_cases},
      {"pset", "\tcar\t__pset\n", "\tcar\t__psetfast\n", {}, point_cases},
      {"preset", "\tcar\t__preset\n", "\tcar\t__presetfast\n", {}, point_cases},
      {"line", "\tcar\t__line\n", "\tcar\t__linefast\n", {}, two_point_cases},
      {"ghspan", "\tcar\t__ghspan\n", "\tcar\t__ghspanfast\n", {"hl", "ix"}, span_cases},
      {"box", "\tcar\t__box\n", "\tcar\t__boxfast\n", {}, two_point_cases},
      {"boxfill", "\tcar\t__boxfill\n", "\tcar\t__boxfillfast\n", {}, two_point_cases},
      {"circle", "\tcar\t__circle\n", "\tcar\t__circlefast\n", {}, circle_cases},
      {"putword", "\tcar\t__putword\n", "\tcar\t__putwordfast\n", {}, word_cases},
      {"circlefill", "\tcar\t__circlefill\n", "\tcar\t__circlefillfast\n", {}, circle_cases},
  };
  return pairs;
}

class FastMember : public testing::TestWithParam<FastPair> {};

TEST_P(FastMember, DoesWhatTheMemberItReplacesDoesInNoMoreCycles) {
  expect_same_in_no_more_cycles(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pairs, FastMember, testing::ValuesIn(fast_pairs()),
                         [](const testing::TestParamInfo<FastPair>& info) { return info.param.name; });

}  // namespace
}  // namespace kit::runtime_test
