// The compact name storage of the name check: interning against a plain
// map, and label uses kept only until their label is defined.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/name_table.h"
#include "core/name_uses.h"

namespace zem {
namespace {

TEST(NameTable, InternsEveryNameOnceAcrossBlocksAndGrowth) {
  // Enough names for several blocks and rehashes, a name at the one-byte
  // size limit, one longer than a block, and the empty name.
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("_L" + std::to_string(i * 7919 % 100000));
  names.push_back(std::string(254, 'A'));
  names.push_back(std::string(255, 'B'));
  names.push_back(std::string(40000, 'C'));
  names.push_back("");
  NameTable table;
  std::map<std::string, uint32_t> expected;
  for (const std::string& name : names) {
    bool added = false;
    uint32_t id = table.intern(name, added);
    auto [it, is_new] = expected.emplace(name, id);
    EXPECT_EQ(added, is_new) << name.substr(0, 20);
    EXPECT_EQ(id, it->second) << name.substr(0, 20);
  }
  EXPECT_EQ(table.size(), expected.size());
  for (const auto& [name, id] : expected) {
    EXPECT_EQ(table.find(name), id);
    EXPECT_EQ(table.name(id), name);
  }
  EXPECT_EQ(table.find("_L100000"), NameTable::kNone);
  EXPECT_EQ(table.find(std::string(255, 'A')), NameTable::kNone);
}

TEST(NameTable, TellsShortNamesApartByEveryByteAndTheSize) {
  // Names a key of two words could confuse: zero bytes (also at the end,
  // where a shorter name has none), prefixes of each other, names that
  // differ only in a middle byte (which the key's overlapping reads meet on),
  // and the sizes on both sides of the short-name limit; each is looked up
  // again after the others, so that a remembered number is used.
  using namespace std::string_literals;
  std::vector<std::string> names = {""s,         "\0"s,           "\0\0"s,     "A"s,       "A\0"s,
                                    "\0A"s,      "AB"s,           "BA"s,       "ABC"s,     "AXC"s,
                                    "\xff\xff"s, "\xff\xff\xff"s, "ABCDEF\0"s, "ABCDEFG"s, "ABCXEFG"s,
                                    "ABCDEFGH"s, "ABCDEFGI"s};
  for (const std::string& longer :
       {"AAAAAAAAA"s, "AAAAAAAAAA"s, "AAAAAAAAA\0"s, "ABCDEFGHIJKLM"s, "ABCDEFGHIJKLM\0"s, "ABCDEFGHIJKLMNO"s,
        "ABCDEFGHXJKLMNO"s, "AAAAAAAAAAAAAAAA"s, "AAAAAAAAAAAAAAAAA"s, "ABCDEFGHIJKLMNOP"s,
        "ABCDEFGHIJKLMNOQ"s}) {
    names.push_back(longer);
  }
  NameTable table;
  std::map<std::string, uint32_t> expected;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : names) {
      bool added = false;
      const uint32_t id = table.intern(name, added);
      auto [it, is_new] = expected.emplace(name, id);
      EXPECT_EQ(added, is_new) << round;
      EXPECT_EQ(id, it->second) << round;
      EXPECT_EQ(table.find(name), id);
    }
  }
  EXPECT_EQ(table.size(), names.size());
  EXPECT_EQ(table.find("ABCDEFGJ"), NameTable::kNone);
  EXPECT_EQ(table.find("\0\0\0"s), NameTable::kNone);
  EXPECT_EQ(table.find("AAAAAAAAAAA"), NameTable::kNone);
  EXPECT_EQ(table.find("ABCDEFGHIJKLMNY"), NameTable::kNone);
  EXPECT_EQ(table.find("AAAAAAAAA\0\0"s), NameTable::kNone);
}

std::vector<std::string> undefined_uses(const NameUses& uses) {
  std::vector<std::string> seen;
  uses.for_each_undefined_label_use([&](std::string_view label, const NameUse& use) {
    seen.push_back(std::string(label) + " " + use.text + " " + std::to_string(use.line));
  });
  return seen;
}

TEST(NameUses, KeepsTheFirstUseOfEachLabelNoLineDefines) {
  // Forward uses of 300 labels, every third defined later: enough resolved
  // uses for the list to be packed more than once.
  NameUses uses;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    std::string text = "F" + std::to_string(i);
    uses.note_label_use("_" + text, text, 10 + i);
    uses.note_label_use("_" + text, text, 1000 + i);  // not the first
    if (i % 3 != 0) expected.push_back("_" + text + " " + text + " " + std::to_string(10 + i));
  }
  for (int i = 0; i < 300; i += 3) {
    uses.note_label_definition("_F" + std::to_string(i), "F" + std::to_string(i), 2000);
  }
  // A use after its label's line is never reported.
  uses.note_label_definition("_BACK", "BACK", 5);
  uses.note_label_use("_BACK", "BACK", 6);
  EXPECT_EQ(undefined_uses(uses), expected);
  EXPECT_TRUE(uses.defines_label("_F3"));
  EXPECT_FALSE(uses.defines_label("_F4"));
  EXPECT_FALSE(uses.defines_label("_NONE"));
}

TEST(NameUses, LabelDefinitionsKeepTheirTextAndFirstLine) {
  NameUses uses;
  uses.note_label_definition("_A1", "A1", 3);
  uses.note_label_definition("_A1", "A1", 9);                 // the first counts
  uses.note_label_definition("OWN", "OWN", 4);                // an assembler label is its own text
  uses.note_label_definition("_X", "Y", 5);                   // a text that is not the label's end
  uses.note_label_definition("_FAR", "FAR", 5'000'000'000L);  // a line beyond 32 bits
  std::vector<std::string> seen;
  uses.for_each_label_definition([&](const LabelDefinition& d) {
    seen.push_back(std::string(d.label) + "=" + std::string(d.text) + "@" + std::to_string(d.line));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"_A1=A1@3", "OWN=OWN@4", "_X=Y@5", "_FAR=FAR@5000000000"}));
}

}  // namespace
}  // namespace zem
