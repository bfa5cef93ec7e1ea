// zem.o, zemux.o and zem.lib as a whole: the slot entry, the members a
// program pulls, and what every routine leaves as it was.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime_support.h"

namespace kit::runtime_test {
namespace {

// The routines the compiler calls.
const char* const kRoutines[] = {
    "__strcpy",      "__strcat",      "__strcmp",    "__strleft",   "__strright",  "__strmid",
    "__valstr",      "__strval",      "__strlen",    "__textwidth", "__cls",       "__initgraph",
    "__termgraph",   "__sendLCD",     "__turbo",     "__setorigin", "__pset",      "__preset",
    "__setpattern",  "__line",        "__box",       "__boxfill",   "__circle",    "__circlefill",
    "__putset",      "__putreset",    "__putand",    "__putor",     "__putxor",    "__get",
    "__putstrset",   "__putstrreset", "__putstrand", "__putstror",  "__putstrxor", "__putchrset",
    "__putchrreset", "__putchrand",   "__putchror",  "__putchrxor", "__point"};

// Registers that suit every routine: ix at an empty 64-byte variable, iy at
// a string, coordinates and counts on the screen.
std::string call_with_ordinary_registers(const std::string& routine) {
  return "\tld\tix,#buffer\n\tld\tiy,#text\n\tld\tl,#3\n\tld\th,#4\n\tld\ta,#5\n\tld\tb,#6\n\tcar\t" +
         routine + "\n";
}

std::set<std::string> library_members(const RuntimeMachine& machine) {
  std::set<std::string> members;
  for (const PlacedArea& area : machine.image().areas) {
    const size_t at = area.object.find("zem.lib(");  // after the library's folder
    if (at != std::string::npos) members.insert(area.object.substr(at));
  }
  return members;
}

TEST(RuntimeLibrary, TheSlotHoldsTheProgramsStartAddress) {
  RuntimeMachine machine({"", "", ""});
  ASSERT_TRUE(machine.built());
  const uint32_t start = machine.address("__zemMain");
  EXPECT_EQ(start, 0x101000u);
  const sim::Memory& memory = machine.memory();
  EXPECT_EQ(memory.peek(0x100210), start & 0xFF);
  EXPECT_EQ(memory.peek(0x100211), (start >> 8) & 0xFF);
  EXPECT_EQ(memory.peek(0x100212), start >> 16);
  EXPECT_EQ(memory.peek(0x100213), 0);
  for (const PlacedArea& area : machine.image().areas) {
    if (area.object.find("zem.o") != std::string::npos) {
      EXPECT_EQ(area.kind, SectionKind::Code);
      EXPECT_EQ(area.size, 4u);
    }
  }
}

TEST(RuntimeLibrary, AProgramPullsOnlyTheMembersItNeeds) {
  struct Case {
    const char* routine;
    std::set<std::string> members;
  };
  for (const Case& c :
       {Case{"__strlen", {"zem.lib(strlen.o)"}},
        Case{"__pset", {"zem.lib(pset.o)", "zem.lib(gcoord.o)", "zem.lib(gdot.o)"}},
        Case{"__textwidth", {"zem.lib(textwidth.o)", "zem.lib(strlen.o)", "zem.lib(glyph.o)"}}}) {
    RuntimeMachine machine(
        {call_with_ordinary_registers(c.routine), string_line("text", "AB"), "buffer:\tdb\t[64]\n"});
    ASSERT_TRUE(machine.built());
    EXPECT_EQ(library_members(machine), c.members) << c.routine;
  }
}

// Reserved storage has no contents in the image, so the image's contents
// end with the code, as zem's summary of the image takes them to.
TEST(RuntimeLibrary, NoRoutineGivesTheDataAreaContents) {
  std::string code;
  for (const char* routine : kRoutines) code += call_with_ordinary_registers(routine);
  RuntimeMachine machine({code, string_line("text", "AB"), "buffer:\tdb\t[64]\n"});
  ASSERT_TRUE(machine.built());
  for (const PlacedArea& area : machine.image().areas) {
    if (area.kind != SectionKind::Data) continue;
    for (const PlacedChunk& chunk : machine.image().chunks) {
      EXPECT_FALSE(chunk.address < area.address + area.size &&
                   area.address < chunk.address + chunk.bytes.size())
          << area.object << " has contents in its data area";
    }
  }
  machine.run();
}

class RuntimeEveryRoutine : public ::testing::TestWithParam<const char*> {};

// The harness checks EP, XP, YP, NB and SP after the run.
TEST_P(RuntimeEveryRoutine, ReturnsWithThePageRegistersAndTheStackAsTheyWere) {
  RuntimeMachine machine(
      {call_with_ordinary_registers(GetParam()), string_line("text", "AB"), "buffer:\tdb\t[64]\n"});
  ASSERT_TRUE(machine.built());
  machine.run();
}

INSTANTIATE_TEST_SUITE_P(RuntimeRoutines, RuntimeEveryRoutine, ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param + 2);
                         });

}  // namespace
}  // namespace kit::runtime_test
