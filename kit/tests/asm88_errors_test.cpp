// Bad input: each fault gets a `file(line): message` diagnostic naming the
// original source, exit status 1, and no object file, not even an old one.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

namespace fs = std::filesystem;

// One faulty source and the message it must give. The name only labels a failed check, since all
// cases run in one test.
struct Case {
  const char* name;
  // A std::string and not a C string, so that a source may hold NUL bytes: "binary file" passes
  // the length 10 explicitly, or its text would end at the first \0.
  std::string source;
  std::string message;  // the first diagnostic, whole
};

TEST(Asm88Errors, EachFaultIsReportedAndLeavesNoObject) {
  const Case cases[] = {
      {"unknown mnemonic", "\tnop\n\tfoo\ta,b\n", "prog.ms(2): Unknown mnemonic foo"},
      {"no such form", "\tld\tsc,b\n", "prog.ms(1): Invalid operands for ld: sc,b"},
      {"byte immediate", "\tld\ta,#300\n", "prog.ms(1): Operand out of range: 300 does not fit in 8 bits"},
      {"negative byte", "\tcp\ta,#-129\n", "prog.ms(1): Operand out of range: -129 does not fit in 8 bits"},
      {"word immediate", "\tld\tba,#10000h\n",
       "prog.ms(1): Operand out of range: 65536 does not fit in 16 bits"},
      {"db value", "\tdb\t1,256\n", "prog.ms(1): Operand out of range: 256 does not fit in a byte"},
      {"displacement", "\tld\ta,[ix+128]\n", "prog.ms(1): Displacement out of range: 128 (-128 to 127)"},
      {"vector", "\tjp\t[100h]\n", "prog.ms(1): A vector must be a constant from 0 to 0FFh"},
      {"relocatable displacement", "x:\n\tld\ta,[iy+x]\n", "prog.ms(2): A displacement must be a constant"},
      {"undefined symbol", "\tld\tba,#nowhere\n", "prog.ms(1): Undefined symbol nowhere"},
      {"defined twice", "x:\tnop\nx\tequ\t1\n", "prog.ms(2): Symbol x defined twice (first at prog.ms(1))"},
      {"register as a label", "a:\tnop\n", "prog.ms(1): Register a cannot be a symbol"},
      {"include left", "\tinclude\tapi.inc\n",
       "prog.ms(1): include is the preprocessor's: run spp88 on the source first"},
      {"bad reservation", "\tdb\t[-1]\n",
       "prog.ms(1): The room to reserve must be a constant from 0 to 0FFFFFFh"},
      {"org backwards over bytes", "\tnop\n\tnop\n\torg\t1\n\tnop\n",
       "prog.ms(4): Bytes at offset 000001h overlap bytes placed before (org moved back over them)"},
      {"binary file",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10) +
           "\n\tnop\n",
       "prog.ms(1): Binary data (a NUL byte): this is no assembler source"},
      {"binary without NUL", "\x89PNG\r\n\x1a\n", "prog.ms(1): Syntax error at 89h"},
      {"a huge line", "\tld\ta," + std::string(1000000, '('), "prog.ms(1): Expression too long"},
      {"malformed marker", "#line x\n", "prog.ms(1): Malformed #line marker"},
      {"no marker but a word", "\tnop\n#lineX\tequ\t1\n", "prog.ms(2): Syntax error at '#'"},
      {"marker names the source", "#line 7 \"main.s\"\n\tnop\n\tbad\n", "main.s(8): Unknown mnemonic bad"},
      {"back from an include",
       "#line 1 \"main.s\"\n\tnop\n#line 3 \"api.inc\"\n\tnop\n#line 2 \"main.s\"\n\tld\ta,#999\n",
       "main.s(2): Operand out of range: 999 does not fit in 8 bits"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one case's output from deciding the next one's checks.
    const fs::path folder = chain_test::fresh_scratch_folder();
    // With an object already in place, the last check of the loop shows that a failed run removes
    // it; in an empty folder it would pass even if the old file were left alone.
    chain_test::write_text(folder / "prog.o", "ZEMOBJ 1\nsource \"old\"\nend\n");  // from an earlier run
    const Assembly assembly = assemble_in(folder, c.source);
    EXPECT_EQ(assembly.run.status, 1) << c.name;
    // Without a newline find gives npos and substr takes the whole text. Later diagnostics are not
    // compared, so a fault may cause further ones.
    const std::string first_line = assembly.run.error.substr(0, assembly.run.error.find('\n'));
    EXPECT_EQ(first_line, c.message) << c.name;
    // The report needs the same message, but at any position.
    EXPECT_NE(assembly.report.find(c.message), std::string::npos) << c.name;
    EXPECT_FALSE(assembly.has_object_file()) << c.name;
  }
}

// Runs the program directly, since assemble_in takes a source text and these runs have none to
// give.
TEST(Asm88Errors, CommandLineFaults) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  const auto missing =
      chain_test::run_program({{chain_test::kit_tool("asm88"), "-all", "nothere.ms"}, folder, "", ""});
  EXPECT_EQ(missing.status, 1);
  // rfind with position 0 matches only at the start, so this tests a prefix and leaves the rest of
  // the message open.
  EXPECT_EQ(missing.error.rfind("asm88: cannot open nothere.ms", 0), 0u) << missing.error;
  const auto none = chain_test::run_program({{chain_test::kit_tool("asm88"), "-l"}, folder, "", ""});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.error.rfind("usage: asm88", 0), 0u) << none.error;
  // Both runs share the folder, so this one check covers them: neither may leave a file of any
  // kind.
  EXPECT_EQ(chain_test::folder_entries(folder), std::vector<std::string>{});
}

}  // namespace
}  // namespace kit::asm88_test
