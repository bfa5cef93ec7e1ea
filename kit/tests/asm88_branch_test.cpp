// The generic jr and car: short while the target in the same section is
// within a signed byte of the branch's last byte, long beyond, forward and
// backward; growth that pushes another branch over the edge; and the long
// form with a relocation for targets elsewhere.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

using namespace kit::object;

std::string nops(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\tnop\n";
  return text;
}

struct BoundaryCase {
  const char* branch;   // its operands, the target being T
  int filler;           // nop bytes between the branch and the label
  bool backward;        // the label before the branch
  const char* encoded;  // the branch's bytes
};

TEST(Asm88Branch, ShortUpToTheEdgeOfASignedByteLongBeyond) {
  const BoundaryCase cases[] = {
      // Forward: the distance is counted from the branch's last byte.
      {"jr\tT", 126, false, "F1 7F"},
      {"jr\tT", 127, false, "F3 80 00"},
      {"jr\tnz,T", 126, false, "E7 7F"},
      {"jr\tnz,T", 127, false, "EF 80 00"},
      {"car\tT", 126, false, "F0 7F"},
      {"car\tT", 127, false, "F2 80 00"},
      {"car\tc,T", 127, false, "E8 80 00"},
      // Backward: -128 still fits.
      {"jr\tT", 127, true, "F1 80"},
      {"jr\tT", 128, true, "F3 7E FF"},
      {"jr\tz,T", 127, true, "E6 80"},
      {"jr\tz,T", 128, true, "EE 7E FF"},
      {"car\tnc,T", 128, true, "E9 7E FF"},
  };
  for (const BoundaryCase& c : cases) {
    const std::string branch = std::string("\t") + c.branch + "\n";
    const std::string source =
        c.backward ? "T:\n" + nops(c.filler) + branch : branch + nops(c.filler) + "T:\n";
    const Assembly assembly = assemble(source);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
    const std::vector<uint8_t> code = code_bytes(assembly);
    const std::vector<uint8_t> expected = bytes_of(c.encoded);
    const size_t at = c.backward ? static_cast<size_t>(c.filler) : 0;
    ASSERT_GE(code.size(), at + expected.size());
    EXPECT_EQ(hex_text({code.begin() + static_cast<long>(at),
                        code.begin() + static_cast<long>(at + expected.size())}),
              c.encoded)
        << c.branch << " over " << c.filler << (c.backward ? " backward" : " forward");
    EXPECT_TRUE(assembly.object->relocations.empty());
  }
}

TEST(Asm88Branch, GrowingOneBranchCanPushAnotherOverTheEdge) {
  // While `jr T3` is short, `jr T2` spans exactly 127; T3 is far, so `jr T3`
  // grows, T2 moves one byte on, and `jr T2` must grow too.
  const std::string source = "\tjr\tT2\n\tjr\tT3\n" + nops(124) + "T2:\n" + nops(200) + "T3:\n";
  const Assembly assembly = assemble(source);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  const std::vector<uint8_t> code = code_bytes(assembly);
  ASSERT_GE(code.size(), 6u);
  // jr T2 at 0: T2 = 6 + 124 = 130, distance 130 - 2; jr T3 at 3: T3 = 330, distance 330 - 5.
  EXPECT_EQ(hex_text({code.begin(), code.begin() + 6}), "F3 80 00 F3 45 01");
}

TEST(Asm88Branch, TargetsElsewhereTakeTheLongFormWithARelocation) {
  const Assembly assembly = assemble(
      "\texternal\text\n"
      "\tjr\text+2\n"    // 0: long, imported
      "\tcar\tnz,dat\n"  // 3: long, the other section
      "\tjrs\text\n"     // 6: explicitly short
      "\tjr\tlt,ext\n"   // 8: LT has no long form
      "\tjr\tlt,near\n"  // 11: short, resolved here: 14 - 13
      "near:\n"
      "\tdata\n"
      "dat:\tdb\t1\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(hex_text(code_bytes(assembly)), "F3 00 00 EB 00 00 F1 00 CE E0 00 CE E0 01");
  struct Expected {
    uint32_t offset;
    RelocKind kind;
    const char* symbol;
    bool data_base;
    int32_t addend;
    uint32_t pc_base;
  };
  const Expected expected[] = {
      {1, RelocKind::Rel16, "ext", false, 2, 2},
      {4, RelocKind::Rel16, "", true, 0, 5},
      {7, RelocKind::Rel8, "ext", false, 0, 7},
      {10, RelocKind::Rel8, "ext", false, 0, 10},
  };
  const std::vector<Relocation>& relocations = assembly.object->relocations;
  ASSERT_EQ(relocations.size(), std::size(expected));
  for (size_t i = 0; i < relocations.size(); ++i) {
    const Relocation& r = relocations[i];
    EXPECT_EQ(r.section, SectionKind::Code);
    EXPECT_EQ(r.offset, expected[i].offset);
    EXPECT_EQ(r.kind, expected[i].kind) << i;
    EXPECT_EQ(r.symbol, expected[i].symbol) << i;
    EXPECT_EQ(r.section_base.has_value(), expected[i].data_base) << i;
    EXPECT_EQ(r.addend, expected[i].addend) << i;
    EXPECT_EQ(r.pc_base, expected[i].pc_base) << i;
  }
}

TEST(Asm88Branch, ShortOnlyFormsOutOfReachAreErrors) {
  for (const char* branch : {"\tjr\tlt,far\n", "\tjrs\tfar\n", "\tdjr\tnz,far\n"}) {
    const Assembly assembly = assemble(branch + nops(200) + "far:\n");
    EXPECT_EQ(assembly.run.status, 1) << branch;
    EXPECT_NE(assembly.run.error.find("prog.ms(1): Relative branch out of range"), std::string::npos)
        << assembly.run.error;
    EXPECT_FALSE(assembly.has_object_file());
  }
}

}  // namespace
}  // namespace kit::asm88_test
