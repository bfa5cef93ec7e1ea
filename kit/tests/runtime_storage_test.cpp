// The string routines that write into a variable never write past the room
// the compiler gives them: the result is cut to room - 1 bytes and the
// terminating zero.  Each case's expectation is computed here from the
// routine's meaning, then cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_support.h"

namespace kit::runtime_test {
namespace {

// The target is a 160-byte variable filled with FFh, so any byte written
// past the result's terminator shows.
constexpr int kTargetSize = 160;

struct CutCase {
  const char* routine;
  std::string first;   // __strcat: the string already at the target
  std::string source;  // __valstr: the number's decimal text
  int start;           // __strmid only
  int count;           // __strleft, __strright, __strmid
  int room;            // the target's bytes; 0 counts as 256
};

// What the routine gives before any cut.
std::string full_result(const CutCase& c) {
  const std::string routine = c.routine;
  const size_t count = static_cast<size_t>(c.count);
  if (routine == "__strcat") return c.first + c.source;
  if (routine == "__strleft") return c.source.substr(0, count);
  if (routine == "__strright") return c.source.substr(c.source.size() - std::min(count, c.source.size()));
  if (routine == "__strmid") {
    const size_t from = c.start <= 1 ? 0 : static_cast<size_t>(c.start - 1);
    return from >= c.source.size() ? std::string() : c.source.substr(from, count);
  }
  return c.source;  // __strcpy, __valstr
}

std::string expected_text(const CutCase& c) {
  const size_t room = c.room == 0 ? 256 : static_cast<size_t>(c.room);
  return full_result(c).substr(0, room - 1);
}

// The program: the registers as the compiler loads them.  A string already
// at the target (__strcat) is put there by __strcpy with the same room,
// which b keeps for the append.
TestProgram program_of(const CutCase& c) {
  const std::string routine = c.routine;
  const std::string room = std::to_string(c.room);
  std::string code;
  if (routine == "__valstr") {
    code = "\tld\tba,#" + c.source + "\n\tld\tix,#dst\n\tld\tl,#" + room + "\n";
  } else if (routine == "__strcpy") {
    code = "\tld\tiy,#src\n\tld\tix,#dst\n\tld\tb,#" + room + "\n\tld\thl,#1234h\n";
  } else if (routine == "__strcat") {
    code = "\tld\tiy,#first\n\tld\tix,#dst\n\tld\tb,#" + room +
           "\n\tcar\t__strcpy\n\tld\tiy,#src\n\tld\thl,#1234h\n";
  } else {
    code = "\tld\tiy,#src\n\tld\tix,#dst\n\tld\ta,#" + std::to_string(c.start) + "\n\tld\tb,#" +
           std::to_string(c.count) + "\n\tld\tl,#" + room + "\n";
  }
  code += "\tcar\t" + routine + "\n";
  std::string constants = string_line("src", routine == "__valstr" ? "" : c.source);
  constants += string_line("first", c.first);
  return {code, constants, "dst:\tdb\t[" + std::to_string(kTargetSize) + "]\n"};
}

class RuntimeCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(RuntimeCut, WritesNoMoreThanTheRoom) {
  const CutCase& c = GetParam();
  RuntimeMachine machine(program_of(c));
  ASSERT_TRUE(machine.built()) << machine.build_log();
  machine.put_bytes("dst", std::vector<uint8_t>(kTargetSize, 0xFF));
  machine.run();
  const std::string expected = expected_text(c);
  EXPECT_EQ(machine.string_at("dst"), expected);
  const uint32_t dst = machine.address("dst");
  for (size_t i = expected.size() + 1; i < kTargetSize; ++i) {
    ASSERT_EQ(machine.memory().peek(dst + static_cast<uint32_t>(i)), 0xFF) << "written at dst+" << i;
  }
  EXPECT_EQ(machine.regs().ix, dst & 0xFFFF);
  const std::string routine = c.routine;
  if (routine == "__strcpy" || routine == "__strcat") {
    // A concatenation loads the room once for the copy and the append.
    EXPECT_EQ(machine.regs().b, static_cast<uint8_t>(c.room));
    EXPECT_EQ(machine.regs().hl(), 0x1234);
  }
  if (routine != "__valstr") {
    EXPECT_EQ(machine.regs().iy, machine.address("src") & 0xFFFF);
  }
}

const std::string kLong = "a text of 49 characters, longer than 33 bytes...";
const std::vector<int> kRooms = {1, 2, 5, 6, 33, 0};

std::vector<CutCase> cut_cases() {
  std::vector<CutCase> cases;
  for (int room : kRooms) {
    for (const std::string& s : {std::string(), std::string("HELLO"), kLong, std::string(200, 'z')}) {
      cases.push_back({"__strcpy", "", s, 0, 0, room});
    }
    cases.push_back({"__strcat", "", kLong, 0, 0, room});
    cases.push_back({"__strcat", "ABCD", "EFGH", 0, 0, room});
    cases.push_back({"__strcat", "ABCD", "", 0, 0, room});
    cases.push_back({"__strcat", std::string(room == 0 ? 100 : room - 1, 'f'), kLong, 0, 0, room});
    cases.push_back({"__strleft", "", kLong, 0, 40, room});
    cases.push_back({"__strleft", "", "HELLO", 0, 4, room});
    cases.push_back({"__strleft", "", kLong, 0, 0, room});
    cases.push_back({"__strright", "", kLong, 0, 40, room});
    cases.push_back({"__strright", "", "HELLO", 0, 4, room});
    cases.push_back({"__strright", "", std::string(140, 'r') + "XYZ", 0, 3, room});
    cases.push_back({"__strmid", "", kLong, 3, 40, room});
    cases.push_back({"__strmid", "", "HELLO", 2, 3, room});
    cases.push_back({"__strmid", "", "HELLO", 9, 3, room});
    for (const char* number : {"0", "42", "255", "65535"}) {
      cases.push_back({"__valstr", "", number, 0, 0, room});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RuntimeRooms, RuntimeCut, ::testing::ValuesIn(cut_cases()),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           const CutCase& c = info.param;
                           return std::to_string(info.index) + "_" + routine_part(c.routine) + "_room" +
                                  std::to_string(c.room) + "_" + text_part(c.first + c.source);
                         });

}  // namespace
}  // namespace kit::runtime_test
