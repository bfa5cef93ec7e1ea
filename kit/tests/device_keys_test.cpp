// The key script, the key services and line input.
#include <gtest/gtest.h>

#include <ostream>

#include "device_support.h"
#include "kit/sim/keys.h"

namespace kit::device_test {
namespace {

using sim::Outcome;

// One script and what it parses to, flattened so that a whole case compares as one list.
struct ScriptCase {
  const char* script;
  std::vector<uint8_t> codes;  // 0 stands for one idle poll
};

// In these C++ literals "\\n" reaches the parser as a backslash and an n, while "\n" is a real
// line feed; both must give 0Dh. Names in braces are accepted in upper, lower and mixed case.
TEST(DeviceKeyScript, ParsesCharactersEscapesAndNames) {
  const ScriptCase cases[] = {
      {"Ab 1", {'A', 'b', ' ', '1'}},
      {"x\\ny\\r", {'x', 0x0D, 'y', 0x0D}},
      {"a\nb\r\n", {'a', 0x0D, 'b', 0x0D}},  // a line feed is Enter, a CR is dropped
      {"\\x41\\xb1\\x00", {0x41, 0xB1, 0x00}},
      {"\\\\\\{", {'\\', '{'}},
      {"{Enter}{up}{DOWN}{left}{right}{bs}{esc}{space}{tab}",
       {0x0D, 0x1E, 0x1F, 0x1D, 0x1C, 0x08, 0x1B, ' ', 0x09}},
      {"{idle}z{idle 3}", {0, 'z', 0, 0, 0}},
      {"}", {'}'}},
  };
  for (const ScriptCase& c : cases) {
    std::string error;
    auto strokes = sim::parse_key_script(c.script, error);
    ASSERT_TRUE(strokes) << c.script << ": " << error;
    std::vector<uint8_t> codes;
    for (const sim::KeyStroke& s : *strokes) {
      // A stroke is either a key (idle_polls is 0 and code counts) or a pause. The test is on
      // idle_polls, since 00h is a valid key code, as "\\x00" shows.
      if (s.idle_polls == 0) {
        codes.push_back(s.code);
      } else {
        // A pause is one stroke with a count, so it is spread out here: "{idle}z{idle 3}" is three
        // strokes but becomes 0, 'z', 0, 0, 0.
        codes.insert(codes.end(), s.idle_polls, 0);
      }
    }
    EXPECT_EQ(codes, c.codes) << c.script;
  }
}

// The cases are a lone backslash, an unknown letter, one hex digit instead of two, a bad hex
// digit, an unclosed brace, an unknown name, and idle counts that are zero or not a number. The
// error text must be filled too, because DeviceRun throws it as its message.
TEST(DeviceKeyScript, RejectsMalformedEscapes) {
  for (const char* script : {"\\", "\\q", "\\x4", "\\xg1", "{enter", "{nokey}", "{idle 0}", "{idle x}"}) {
    std::string error;
    EXPECT_FALSE(sim::parse_key_script(script, error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
}

// Results of the key services, stored one after another at 104000h by
// LD [HL],A after each call (HL counting up).
std::vector<uint8_t> key_results(const std::vector<std::string>& services, const std::string& keys,
                                 Outcome expected = Outcome::Returned) {
  Program program;
  // The Program constructor has set EP to 10h, so HL = 4000h addresses 104000h, which is
  // kDataAddress.
  program.bytes({0xC5, 0x00, 0x40});                                                     // LD HL,#4000h
  for (const std::string& service : services) program.api(service).bytes({0x68, 0x91});  // LD [HL],A; INC HL
  // The result bytes start as EEh, one for each service, so a call that did not return leaves a
  // mark that differs from a stored 0 (no key).
  DeviceRun run(program, std::vector<uint8_t>(services.size(), 0xEE), keys);
  // This has to be EXPECT: gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one. The results are read even when the outcome is wrong.
  EXPECT_EQ(run.run().outcome, expected);
  std::vector<uint8_t> results;
  for (size_t i = 0; i < services.size(); ++i) results.push_back(run.device.memory().peek(kDataAddress + i));
  return results;
}

// A waiting service passes over pauses: ReadKey gets 'B' although two idle polls come before it.
TEST(DeviceKeys, WaitingServicesTakeKeysInOrder) {
  EXPECT_EQ(key_results({"GetChar", "ReadKey", "InKeyS"}, "a{idle 2}B\\x0d"),
            (std::vector<uint8_t>{'a', 'B', 0x0D}));
}

// Traced: the first pair sees 'q' and takes it, the second pair uses up the two idle polls and
// gets 0 twice, the third pair sees and takes 'r', and the last InKey finds the script at its end
// and gets 0.
TEST(DeviceKeys, PollingServicesSeeNoKeyDuringAPauseOrAfterTheScript) {
  // SenseKey looks without taking; InKey takes; each poll uses up one idle.
  EXPECT_EQ(
      key_results({"SenseKey", "InKey", "SenseKey", "InKey", "SenseKey", "InKey", "InKey"}, "q{idle 2}r"),
      (std::vector<uint8_t>{'q', 'q', 0, 0, 'r', 'r', 0}));
}

TEST(DeviceKeys, WaitingAfterTheLastKeyEndsTheRun) {
  // The result of the second GetChar is never stored.
  EXPECT_EQ(key_results({"GetChar", "GetChar"}, "k", Outcome::KeysExhausted),
            (std::vector<uint8_t>{'k', 0xEE}));
  Program program;
  program.api("InKeyS");
  // The script has pauses but no key, so even the first wait runs out of input. The message must
  // name the service that was waiting.
  DeviceRun run(program, {}, "{idle 5}");
  const sim::RunResult result = run.run();
  EXPECT_EQ(result.outcome, Outcome::KeysExhausted);
  EXPECT_NE(result.message.find("InKeyS"), std::string::npos) << result.message;
}

// The length includes the terminating zero: with length 3, "abcd" leaves "ab" in the buffer, and
// the refused characters are not echoed either.
struct InputCase {
  const char* what;
  uint16_t length;  // ba: the buffer's size
  const char* keys;
  const char* text;  // what the buffer holds after the call
  uint8_t end_key;
  const char* screen;  // the echo, typed at row 1, column 2
};

// A case prints as its name in failure messages.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.what; }

class DeviceInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(DeviceInput, TypesIntoTheBuffer) {
  const InputCase& c = GetParam();
  Program program;
  // Input takes the buffer in IX, its size in BA (low byte first in the instruction), the row in H
  // and the column in L.
  program.ix(0x4000).bytes(
      {0xC4, static_cast<uint8_t>(c.length), static_cast<uint8_t>(c.length >> 8)});  // LD BA
  program.h(1).l(2).api("Input");
  // The 300 zero bytes exceed the largest size in the table, 40, so the loop below meets a zero
  // soon after the text.
  DeviceRun run(program, std::vector<uint8_t>(300, 0), c.keys);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  std::string buffer;
  for (uint32_t i = 0; run.device.memory().peek(kDataAddress + i) != 0; ++i) {
    buffer += static_cast<char>(run.device.memory().peek(kDataAddress + i));
  }
  EXPECT_EQ(buffer, c.text);
  EXPECT_EQ(run.regs().a, c.end_key);
  EXPECT_EQ(run.regs().ix, 0x4000);
  EXPECT_EQ(run.device.text_screen().text(), c.screen);
}

// The end keys here are Enter, Esc and up; left and tab are dropped and typing goes on. In
// wraps_the_echo the line has 16 columns and typing starts at column 2, so 14 characters (A to N)
// fit on row 1 and OPQ goes to row 2.
INSTANTIATE_TEST_SUITE_P(
    DeviceCases, DeviceInput,
    ::testing::Values(InputCase{"number", 5, "42\n", "42", 0x0D, "\n  42\n\n"},
                      InputCase{"back_space", 5, "12{bs}3\n", "13", 0x0D, "\n  13\n\n"},
                      InputCase{"back_space_at_start", 5, "{bs}7\n", "7", 0x0D, "\n  7\n\n"},
                      InputCase{"full_buffer", 3, "abcd\n", "ab", 0x0D, "\n  ab\n\n"},
                      InputCase{"empty", 5, "\n", "", 0x0D, "\n\n\n"},
                      InputCase{"escape_ends", 8, "no{esc}", "no", 0x1B, "\n  no\n\n"},
                      InputCase{"arrow_ends", 8, "up{up}", "up", 0x1E, "\n  up\n\n"},
                      InputCase{"other_controls_ignored", 8, "a{left}{tab}b\n", "ab", 0x0D, "\n  ab\n\n"},
                      InputCase{"wraps_the_echo", 40, "ABCDEFGHIJKLMNOPQ\n", "ABCDEFGHIJKLMNOPQ", 0x0D,
                                "\n  ABCDEFGHIJKLMN\nOPQ\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// Two digits fit the buffer of 5, but no end key follows, so the keys run out inside the service.
TEST(DeviceKeys, InputWithoutEnterEndsTheRun) {
  Program program;
  program.ix(0x4000).bytes({0xC4, 5, 0}).h(0).l(0).api("Input");
  DeviceRun run(program, std::vector<uint8_t>(8, 0), "12");
  EXPECT_EQ(run.run().outcome, Outcome::KeysExhausted);
}

}  // namespace
}  // namespace kit::device_test
