// Every file name round-trips through spp88's line markers: asm88 names the
// original file in its messages and in the object, whatever bytes the name
// holds (a line end, quotes, backslashes, an escape written out).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "chain_support.h"
#include "kit/object/object_file.h"

namespace kit::chain_test {
namespace {

namespace fs = std::filesystem;

TEST(Spp88MarkerNames, EveryNameReachesAsm88AsItIs) {
  const char* const names[] = {
      "a\nb.s", "\n.s",         "quote\".s", "back\\slash.s", "written\\n.s",
      "end\\",  "both\\\n\".s", "tab\t.s",   "cr\r.s",
  };
  const fs::path folder = fresh_scratch_folder();
  for (const std::string name : names) {
    write_text(folder / name, "\tnop\n\tbogus\n");
    ProgramResult run = run_program({{kit_tool("spp88"), "-o", "t.ms", name}, folder, "", ""});
    ASSERT_EQ(run.status, 0) << name << ": " << run.error;
    run = run_program({{kit_tool("asm88"), "t.ms"}, folder, "", ""});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.error.find(name + "(2): Unknown mnemonic bogus"), 0u) << name << ": " << run.error;

    write_text(folder / name, "\tnop\n");
    ASSERT_EQ(run_program({{kit_tool("spp88"), "-o", "t.ms", name}, folder, "", ""}).status, 0) << name;
    run = run_program({{kit_tool("asm88"), "t.ms"}, folder, "", ""});
    ASSERT_EQ(run.status, 0) << name << ": " << run.error;
    std::string error;
    const std::optional<object::ObjectFile> object = object::read_object(read_text(folder / "t.o"), error);
    ASSERT_TRUE(object) << error;
    EXPECT_EQ(object->source_name, name);
    fs::remove(folder / name);
  }
}

}  // namespace
}  // namespace kit::chain_test
