// zemrun's command line (which words are the source and which zemsim's),
// the source as zem reads it, and the kit found beside zemrun.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain_support.h"
#include "kit/zemrun/build_folder.h"
#include "kit/zemrun/command_line.h"
#include "kit/zemrun/kit_paths.h"

namespace kit::zemrun {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// One row of the table below: the words given to zemrun, then the source and the zemsim words
// expected from them. The zemsim words keep their order, with the source taken out from between
// them.
struct CommandCase {
  const char* name;
  Words arguments;
  std::string source;
  Words zemsim;
};

TEST(ZemrunCommand, FindsTheSourceAmongZemsimsOptions) {
  // The hard part is telling an option's value from the source. In value_like_a_source, p.zem
  // follows --png and so is its value, which leaves q.zem as the source. In dash_source, "--"
  // makes the next word the source in spite of its dash and is itself dropped, while --dots after
  // it still goes to zemsim.
  const CommandCase cases[] = {
      {"alone", {"prog.zem"}, "prog.zem", {}},
      {"live_before", {"--live", "prog.zem"}, "prog.zem", {"--live"}},
      {"value_before",
       {"--keys", "12\\n", "--speed", "max", "p"},
       "p",
       {"--keys", "12\\n", "--speed", "max"}},
      {"value_attached", {"--speed=max", "--live", "p"}, "p", {"--speed=max", "--live"}},
      {"short_value", {"-u", "2", "p", "--dots"}, "p", {"-u", "2", "--dots"}},
      {"options_after",
       {"my game.zem", "--keys", "a", "--png", "x.png"},
       "my game.zem",
       {"--keys", "a", "--png", "x.png"}},
      {"value_like_a_source", {"--png", "p.zem", "q.zem"}, "q.zem", {"--png", "p.zem"}},
      {"dash_source", {"--", "-odd.zem", "--dots"}, "-odd.zem", {"--dots"}},
      {"help_after_the_source", {"p", "--help"}, "p", {"--help"}},
  };
  for (const CommandCase& c : cases) {
    std::string error;
    const std::optional<RunCommand> command = parse_run_command(c.arguments, error);
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(command) << c.name << ": " << error;
    EXPECT_FALSE(command->help) << c.name;
    EXPECT_EQ(command->source, c.source) << c.name;
    EXPECT_EQ(command->zemsim_arguments, c.zemsim) << c.name;
  }
}

TEST(ZemrunCommand, RefusesWhatIsNoRun) {
  // The messages are compared whole. An option at the end without its value is refused even when a
  // source was found, and "--" alone names no source.
  const std::pair<Words, std::string> cases[] = {
      {{}, "no source given"},
      {{"--live", "--dots"}, "no source given"},
      {{"a.zem", "b.zem"}, "more than one source given: a.zem, b.zem"},
      {{"a.zem", "--keys"}, "--keys needs a value"},
      {{"--"}, "no source given"},
  };
  for (const auto& [arguments, message] : cases) {
    std::string error;
    EXPECT_FALSE(parse_run_command(arguments, error)) << message;
    EXPECT_EQ(error, message);
  }
  std::string error;
  // With no source before it, -h asks for zemrun's own help; after a source, as in the table
  // above, --help is passed on to zemsim.
  const std::optional<RunCommand> help = parse_run_command({"-h"}, error);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
}

TEST(ZemrunSource, IsReadAsZemReadsIt) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(folder / "game.zem", "CLS\n");
  chain_test::write_text(folder / "plain", "CLS\n");
  chain_test::write_text(folder / "my.program", "CLS\n");
  chain_test::write_text(folder / "lib.s", "");
  const std::string at = folder.string() + "/";
  EXPECT_EQ(find_source(at + "game.zem"), fs::path(at + "game.zem"));
  EXPECT_EQ(find_source(at + "game"), fs::path(at + "game.zem"));  // zem adds .zem
  EXPECT_EQ(find_source(at + "plain"), fs::path(at + "plain"));
  // lib.s is there, but a .zem ending that was asked for is not swapped for another one.
  EXPECT_EQ(find_source(at + "lib.zem"), std::nullopt);
  EXPECT_EQ(find_source(at + "none"), std::nullopt);
  EXPECT_EQ(find_source(folder.string()), std::nullopt);  // a folder
  // The copy's name is one zem reads as it is.
  EXPECT_EQ(copy_name(folder / "game.zem"), "game.zem");
  // An ending of .s is kept just as .zem is; a name without an ending gets .zem added.
  EXPECT_EQ(copy_name(folder / "lib.s"), "lib.s");
  EXPECT_EQ(copy_name(folder / "plain"), "plain.zem");
  EXPECT_EQ(copy_name(folder / "my.program"), "my.program.zem");  // no dot among the last five
}

TEST(ZemrunKit, IsFoundInstalledOrInTheBuildTree) {
  const fs::path root = chain_test::fresh_scratch_folder();
  // Empty files are enough here, since the kit is looked for by the presence of its files.
  auto touch = [&](const fs::path& path) {
    fs::create_directories(path.parent_path());
    chain_test::write_text(path, "");
  };
  // Installed: bin/ and share/zem/lib.
  touch(root / "usr" / "bin" / "zem");
  touch(root / "usr" / "bin" / "zemsim");
  touch(root / "usr" / "share" / "zem" / "lib" / "zem.o");
  std::string error;
  // The folder passed in stands for the one zemrun lies in; the library is then ../share/zem/lib.
  std::optional<KitPaths> kit = find_kit(root / "usr" / "bin", error);
  ASSERT_TRUE(kit) << error;
  EXPECT_EQ(kit->zem, root / "usr" / "bin" / "zem");
  EXPECT_EQ(kit->zemsim, root / "usr" / "bin" / "zemsim");
  EXPECT_EQ(kit->lib, root / "usr" / "share" / "zem" / "lib");
  // The build tree: build/zem, build/kit/bin, build/kit/lib.
  touch(root / "build" / "zem");
  touch(root / "build" / "kit" / "bin" / "zemsim");
  touch(root / "build" / "kit" / "lib" / "zem.o");
  // Here zem lies two folders above bin, and the library is ../lib. The usr tree made earlier is
  // still there but must not be picked, so the paths are checked again.
  kit = find_kit(root / "build" / "kit" / "bin", error);
  ASSERT_TRUE(kit) << error;
  EXPECT_EQ(kit->zem, root / "build" / "zem");
  EXPECT_EQ(kit->lib, root / "build" / "kit" / "lib");
  EXPECT_EQ(kit->bin, root / "build" / "kit" / "bin");
  // Without the run-time files.
  fs::remove(root / "build" / "kit" / "lib" / "zem.o");
  // zem and zemsim are still in place, so the missing zem.o alone makes this fail. The message
  // names both places in the order share/zem/lib, then lib.
  EXPECT_FALSE(find_kit(root / "build" / "kit" / "bin", error));
  EXPECT_EQ(error, "cannot find the kit: the run-time file zem.o is not at " +
                       (root / "build" / "kit" / "share" / "zem" / "lib" / "zem.o").string() + " or " +
                       (root / "build" / "kit" / "lib" / "zem.o").string());
}

}  // namespace
}  // namespace kit::zemrun
