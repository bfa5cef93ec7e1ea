// The fast text and dot-reading members (GPRINTS, GPRINTC, GET@, POINT as code compiled with -O calls them)
// against the members they replace: the same generated calls, on the same screen and state; the screen, the
// shared data (__gop included), the registers the contract gives or keeps and the text screen must agree, and
// the fast member may take no more bus cycles.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "runtime_fast_support.h"

namespace kit::runtime_test {
namespace {

// A random screen, origin and __gop (which the blits leave as they found it
// when they draw no bit that changes a dot).
StartState state_with(uint32_t seed, int origin_x = 0, int origin_y = 0) {
  StartState state;
  state.screen = random_screen(seed);
  state.gop = static_cast<uint8_t>(seed % 4);
  state.origin_x = word_of(origin_x);
  state.origin_y = word_of(origin_y);
  return state;
}

// The places a cell is drawn at: inside, across and beyond every edge of
// the screen (a cell is 6 x 8 dots), and random ones with an origin.
std::vector<std::pair<int, int>> places() {
  std::vector<std::pair<int, int>> found;
  const std::vector<int> xs = {-128, -30, -6, -5, -1, 0, 1, 7, 42, 90, 91, 95, 96, 127};
  const std::vector<int> ys = {-128, -8, -7, -1, 0, 1, 13, 24, 25, 31, 32, 127};
  for (int x : xs) {
    for (int y : ys) found.emplace_back(x, y);
  }
  return found;
}

// GPRINTS of the string of up to four bytes in ba and iy (the driver stores
// them before its call; a 0 byte ends it): every code from 1 to 255 (kana,
// and the box for the codes without a glyph), the empty string, every
// place, and random strings with origins.
std::vector<Case> string_cases() {
  std::vector<Case> cases;
  uint32_t seed = 500;
  std::mt19937 generator(17);
  for (int code = 1; code < 256; code += 4) {
    const int x = static_cast<int>(generator() % 100) - 4, y = static_cast<int>(generator() % 30) - 2;
    cases.push_back(
        {{bytes_of(code, code + 1), bytes_of(x, y), 0, bytes_of(code + 2, code + 3 > 255 ? 1 : code + 3)},
         state_with(++seed)});
  }
  cases.push_back({{0, bytes_of(10, 10), 0, 0x4142}, state_with(++seed)});
  cases.push_back({{0x20, bytes_of(10, 10), 0, 0}, state_with(++seed)});  // one blank glyph
  for (auto [x, y] : places()) {
    cases.push_back({{0x4847, bytes_of(x, y), 0, 0xB1DE}, state_with(++seed)});
  }
  for (int i = 0; i < 60; ++i) {
    const auto byte = [&generator] { return static_cast<int>(generator() % 255) + 1; };
    cases.push_back(
        {{bytes_of(byte(), byte()), bytes_of(static_cast<int>(generator()), static_cast<int>(generator())), 0,
          bytes_of(byte(), i % 5 == 0 ? 0 : byte())},
         state_with(++seed, static_cast<int>(generator() % 40) - 20,
                    static_cast<int>(generator() % 20) - 10)});
  }
  return cases;
}

// GPRINTC of the code a: every code, at every place.
std::vector<Case> character_cases() {
  std::vector<Case> cases;
  uint32_t seed = 900;
  std::mt19937 generator(23);
  for (int code = 0; code < 256; ++code) {
    const int x = static_cast<int>(generator() % 104) - 6, y = static_cast<int>(generator() % 40) - 8;
    cases.push_back({{word_of(code), bytes_of(x, y), 0, 0}, state_with(++seed)});
  }
  for (auto [x, y] : places()) cases.push_back({{0x41, bytes_of(x, y), 0, 0}, state_with(++seed)});
  return cases;
}

// GET@ with b = the width: 0, 1, a byte's dots and more, 255, at
// every place and random ones.
std::vector<Case> bitmap_cases() {
  std::vector<Case> cases;
  uint32_t seed = 1300;
  const std::vector<int> widths = {0, 1, 2, 5, 8, 9, 13, 40, 96, 255};
  std::mt19937 generator(41);
  for (int width : widths) {
    for (int x : {-128, -9, -1, 0, 3, 88, 95, 127}) {
      for (int y : {-8, -3, 0, 5, 24, 31, 32}) {
        cases.push_back({{bytes_of(0, width), bytes_of(x, y), 0, word_of(static_cast<int>(generator() % 40))},
                         state_with(++seed)});
      }
    }
  }
  for (int i = 0; i < 60; ++i) {
    cases.push_back({{bytes_of(0, static_cast<int>(generator() % 30)),
                      bytes_of(static_cast<int>(generator()), static_cast<int>(generator())), 0,
                      word_of(static_cast<int>(generator() % 40))},
                     state_with(++seed, static_cast<int>(generator() % 40) - 20,
                                static_cast<int>(generator() % 20) - 10)});
  }
  return cases;
}

// POINT: l = x, h = y at every place, every dot of a row and random ones.
std::vector<Case> point_cases() {
  std::vector<Case> cases;
  uint32_t seed = 1700;
  for (auto [x, y] : places()) cases.push_back({{0, bytes_of(x, y), 0x1357, 0x2468}, state_with(++seed)});
  for (int x = 0; x < 96; ++x) cases.push_back({{0, bytes_of(x, x % 32), 0, 0}, state_with(++seed)});
  std::mt19937 generator(43);
  for (int i = 0; i < 100; ++i) {
    cases.push_back({{0, bytes_of(static_cast<int>(generator()), static_cast<int>(generator())), 0, 0},
                     state_with(++seed, static_cast<int>(generator() % 64) - 32,
                                static_cast<int>(generator() % 32) - 16)});
  }
  return cases;
}

// __gtest's words: every x of a row and the edges around the screen.
std::vector<Case> test_cases() {
  std::vector<Case> cases;
  uint32_t seed = 2100;
  for (int x = 0; x < 96; ++x) {
    cases.push_back({{word_of(x), word_of(x % 32), 0x1234, 0x5678}, state_with(++seed)});
  }
  for (int x : {-32768, -129, -8, -1, 96, 97, 255, 256, 32767}) {
    for (int y : {-32768, -1, 0, 7, 31, 32, 256, 32767}) {
      cases.push_back({{word_of(x), word_of(y), 0x9abc, 0xdef0}, state_with(++seed)});
    }
  }
  return cases;
}

// The driver's lines around a member that takes a string at ix: the four
// bytes of ba and iy, then the terminator the cleared data holds.
std::string string_call(const std::string& member) {
  return "\tld\t[text],ba\n\tld\t[text+2],iy\n\tld\tix,#text\n\tcar\t" + member + "\n";
}
const char* const kStringData = "text:\tdb\t[5]\n";

// A GET@ returns the first 8 bytes it read in ba, hl, ix and iy.
std::string get_call(const std::string& member) {
  return "\tld\tix,#target\n\tcar\t" + member +
         "\n\tld\tba,[target]\n\tld\thl,[target+2]\n\tld\tix,[target+4]\n\tld\tiy,[target+6]\n";
}
const char* const kTargetData = "target:\tdb\t[256]\n";

// a alone is the result of POINT and __gtest (b is the helpers' scratch).
std::string result_in_a(const std::string& member) { return "\tcar\t" + member + "\n\tld\tb,#0\n"; }

std::vector<FastPair> fast_pairs() {
  std::vector<FastPair> pairs;
  const std::vector<std::string> modes = {"set", "reset", "and", "or", "xor"};
  for (const std::string& mode : modes) {
    pairs.push_back({"putstr" + mode,
                     string_call("__putstr" + mode),
                     string_call("__putstr" + mode + "fast"),
                     {"ix"},
                     string_cases,
                     "",
                     kStringData});
  }
  for (const std::string& mode : modes) {
    pairs.push_back({"putchr" + mode,
                     "\tcar\t__putchr" + mode + "\n",
                     "\tcar\t__putchr" + mode + "fast\n",
                     {},
                     character_cases,
                     "",
                     ""});
  }
  pairs.push_back({"get",
                   get_call("__get"),
                   get_call("__getfast"),
                   {"ba", "hl", "ix", "iy"},
                   bitmap_cases,
                   "",
                   kTargetData});
  pairs.push_back({"point", result_in_a("__point"), result_in_a("__pointfast"), {"ba"}, point_cases, "", ""});
  pairs.push_back({"gtest",
                   result_in_a("__gtest"),
                   result_in_a("__gtestfast"),
                   {"ba", "hl", "ix", "iy"},
                   test_cases,
                   "",
                   ""});
  return pairs;
}

class TextFastMember : public testing::TestWithParam<FastPair> {};

TEST_P(TextFastMember, DoesWhatTheMemberItReplacesDoesInNoMoreCycles) {
  expect_same_in_no_more_cycles(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pairs, TextFastMember, testing::ValuesIn(fast_pairs()),
                         [](const testing::TestParamInfo<FastPair>& info) { return info.param.name; });

}  // namespace
}  // namespace kit::runtime_test
