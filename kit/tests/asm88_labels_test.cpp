// Local labels N$: a reference means the definition between the same two
// ordinary labels, else the only definition in the file (the compiler's
// numbered labels are unique per file, but a source label may stand between
// a jump and its target).
#include <string>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

using namespace kit::object;

TEST(Asm88LocalLabels, ReusedNumbersResolveWithinTheirSpan) {
  const Assembly assembly = assemble(
      "first:\n"
      "1$:\tnop\n"  // 0
      "\tjr\t1$\n"  // 1: back to 0
      "second:\n"
      "1$:\tnop\n"     // 3
      "\tjr\t1$\n"     // 4: back to 3, not to 0
      "\tjr\tnz,2$\n"  // 6: 2$ lies beyond the next label; it is the only 2$
      "third:\n"
      "2$:\tld\tl,#0\n");  // 8
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(hex_text(code_bytes(assembly)), "FF F1 FE FF F1 FE E7 01 B2 00");
  // Local labels are no symbols of the object; ordinary labels are, as local ones.
  ASSERT_TRUE(assembly.object);
  std::vector<std::string> names;
  for (const Symbol& symbol : assembly.object->symbols) {
    names.push_back(symbol.name);
    EXPECT_FALSE(symbol.global);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
}

// A source label that begins with a digit: the compiler writes `100:` and
// `jr 100`; only a jump or call target names the label, a number elsewhere
// stays the number.
TEST(Asm88NumericLabels, JumpTargetsNameTheLabel) {
  const Assembly assembly = assemble(
      "\tnop\n"           // 0
      "100:\tnop\n"       // 1
      "\tjr\t100\n"       // 2: back to 1
      "\tld\ta,#100\n"    // 4: the number 100
      "\tjr\tnz,100\n");  // 6: back to 1
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(hex_text(code_bytes(assembly)), "FF FF F1 FE B0 64 E7 FA");
}

TEST(Asm88LocalLabels, AmbiguousDoubledAndMissingLocalLabelsAreErrors) {
  struct Case {
    const char* name;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"several definitions, none in this span", "a:\n1$:\tnop\nb:\n1$:\tnop\nc:\n\tjr\t1$\n",
       "prog.ms(6): Local label 1$ is defined several times, none of them between the same labels"},
      {"twice in one span", "a:\n1$:\tnop\n1$:\tnop\n",
       "prog.ms(3): Local label 1$ defined twice in one span between labels"},
      {"never defined", "\tjr\t7$\n", "prog.ms(1): Undefined symbol 7$"},
  };
  for (const Case& c : cases) {
    const Assembly assembly = assemble(c.source);
    EXPECT_EQ(assembly.run.status, 1) << c.name;
    EXPECT_NE(assembly.run.error.find(c.message), std::string::npos) << c.name << ": " << assembly.run.error;
  }
}

}  // namespace
}  // namespace kit::asm88_test
