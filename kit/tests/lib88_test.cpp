// lib88: objects and libraries in, one library out, member names kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kit/object/object_file.h"
#include "object_test_support.h"

namespace kit {
namespace {

using namespace kit::object;

// Builds the bytes of an object holding one code byte, with `symbol` exported at offset 0 and a
// local label `1$` at offset 1, just past that byte. Every object made here carries the same `1$`,
// so combining any two of them also repeats a local label.
std::string object_defining(const std::string& source, const std::string& symbol, uint8_t byte) {
  ObjectFile object;
  object.source_name = source;
  object.code = {SectionKind::Code, 1, {{0, {byte}}}};
  object.symbols = {{symbol, SymbolPlace::Code, 0, true}, {"1$", SymbolPlace::Code, 1, false}};
  return write_object(object);
}

// GoogleTest constructs a new fixture for each test, so files written to the folder by one case
// are not shared through it with the next.
class Lib88 : public ::testing::Test {
 protected:
  test::ScratchFolder folder_;
};

TEST_F(Lib88, KeepsMembersInOrderWithTheirFileNames) {
  std::filesystem::create_directories(folder_.path("objs"));
  folder_.write("objs/a.o", object_defining("a.s", "fa", 0xA0));
  folder_.write("b.o", object_defining("b.s", "fb", 0xB0));
  folder_.write("c.o", object_defining("c.s", "fc", 0xC0));
  // Wraps c.o in a library of its own, so that the next run gets a library between two plain
  // objects.
  ASSERT_EQ(folder_.run("lib88", "-o first.lib c.o").status, 0);

  test::ToolRun run = folder_.run("lib88", "-o all.lib objs/a.o first.lib b.o");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string error;
  auto library = read_library(folder_.read("all.lib"), error);
  ASSERT_TRUE(library) << error;
  // The library counts as the one member inside it, not as a nested library: a.o, then c.o from
  // first.lib, then b.o. Stopping here on a wrong count also keeps the indexing below in range.
  ASSERT_EQ(library->members.size(), 3u);
  const char* names[] = {"a.o", "c.o", "b.o"};
  const char* sources[] = {"a.s", "c.s", "b.s"};
  const uint8_t bytes[] = {0xA0, 0xC0, 0xB0};
  for (size_t i = 0; i < 3; ++i) {
    const ObjectFile& member = library->members[i];
    EXPECT_EQ(member.member_name, names[i]);
    EXPECT_EQ(member.source_name, sources[i]);
    ASSERT_EQ(member.code.chunks.size(), 1u);
    EXPECT_EQ(member.code.chunks[0].bytes, std::vector<uint8_t>{bytes[i]});
    EXPECT_EQ(member.symbols.size(), 2u);
  }
}

struct FaultCase {
  const char* name;
  std::string arguments;
  std::string message;
};

// A case prints as its name in failure messages.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Lib88 already derives from `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class Lib88Fault : public Lib88, public ::testing::WithParamInterface<FaultCase> {};

// Local labels may repeat across members; exported names and member names
// may not.
TEST_P(Lib88Fault, IsReportedWithoutOutput) {
  folder_.write("a.o", object_defining("a.s", "same", 1));
  folder_.write("b.o", object_defining("b.s", "same", 2));
  folder_.write("c.o", object_defining("c.s", "other", 3));
  std::filesystem::create_directories(folder_.path("sub"));
  // Its symbol differs from the one in c.o, so the two clash only in the member name left once the
  // folder is dropped.
  folder_.write("sub/c.o", object_defining("c2.s", "third", 4));
  // The length is explicit because the text holds null bytes, at which a plain conversion would
  // stop after four. The literal is split so that the `E` is not read as another digit of the hex
  // escape.
  folder_.write("junk.o", std::string("\x7f"
                                      "ELF\0\0",
                                      6));
  folder_.write("out.lib", "left from an earlier run\n");
  test::ToolRun run = folder_.run("lib88", GetParam().arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  // The NoOutput case never names out.lib, so nothing is claimed about the old file there.
  if (GetParam().arguments.find("-o out.lib") != std::string::npos) {
    EXPECT_FALSE(folder_.exists("out.lib"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Lib88Fault,
    ::testing::Values(FaultCase{"DoublyDefined", "-o out.lib a.o b.o",
                                "lib88: symbol 'same' defined in a.o and again in b.o"},
                      FaultCase{"SameMemberName", "-o out.lib c.o sub/c.o", "lib88: member c.o given twice"},
                      FaultCase{"NotAnObject", "-o out.lib c.o junk.o",
                                "lib88: junk.o: not an object file or library"},
                      FaultCase{"MissingInput", "-o out.lib gone.o", "lib88: cannot open gone.o"},
                      FaultCase{"NoInputs", "-o out.lib", "lib88: no object files given"},
                      FaultCase{"NoOutput", "a.o", "lib88: no output file"},
                      FaultCase{"UnknownOption", "-o out.lib -x a.o", "lib88: unknown option '-x'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
