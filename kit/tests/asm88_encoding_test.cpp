// Every documented instruction, written in the manual's operand syntax with
// sample operand values, assembles to exactly the bytes the data file's
// encoding gives.  The data file is read here on its own, not through the
// assembler's table.
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"
#include "kit/base/text.h"

namespace kit::asm88_test {
namespace {

struct Row {
  int line = 0;
  std::string mnemonic;
  std::vector<std::string> operands;
  int length = 0;
  std::vector<std::string> encoding;  // hex bytes and placeholders
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  return text;
}

std::vector<Row> read_data_file() {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/isa/s1c88-isa.tsv");
  std::vector<Row> rows;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (text.empty() || text[0] == '#' || text.rfind("prefix\t", 0) == 0) continue;
    std::vector<std::string> columns = split(text, '\t');
    if (columns.size() != 8) {
      ADD_FAILURE() << "line " << line << " has " << columns.size() << " columns";
      continue;
    }
    Row row;
    row.line = line;
    row.mnemonic = columns[2];
    if (!trimmed(columns[3]).empty()) row.operands = split(trimmed(columns[3]), ',');
    row.length = std::stoi(columns[4]);
    std::string encoding = columns[7].substr(4, columns[7].find(';') - 4);  // after "enc "
    for (const std::string& token : split(encoding, ',')) row.encoding.push_back(trimmed(token));
    rows.push_back(row);
  }
  return rows;
}

// Sample operands and the field bytes they stand for.  A relative target is
// written as `$` plus or minus a distance, `$` being the instruction's first
// byte, so the stored distance counts from its last byte.
std::string sample_operand(const std::string& form, int length, std::map<std::string, int>& fields) {
  struct Sample {
    const char* form;
    const char* text;
    std::map<std::string, int> fields;
  };
  static const Sample samples[] = {
      {"#nn", "#12h", {{"nn", 0x12}}},
      {"#hh", "#9Ah", {{"hh", 0x9A}}},
      {"#bb", "#0Bh", {{"bb", 0x0B}}},
      {"#pp", "#0Ch", {{"pp", 0x0C}}},
      {"#mmnn", "#3456h", {{"nn", 0x56}, {"mm", 0x34}}},
      {"[hhll]", "[789Ah]", {{"ll", 0x9A}, {"hh", 0x78}}},
      {"[BR:ll]", "[BR:34h]", {{"ll", 0x34}}},
      {"[IX+dd]", "[IX-3]", {{"dd", 0xFD}}},
      {"[IY+dd]", "[IY+7Fh]", {{"dd", 0x7F}}},
      {"[SP+dd]", "[SP+5]", {{"dd", 0x05}}},
      {"[kk]", "[0FEh]", {{"kk", 0xFE}}},
  };
  for (const Sample& sample : samples) {
    if (form == sample.form) {
      fields.insert(sample.fields.begin(), sample.fields.end());
      return sample.text;
    }
  }
  if (form == "rr") {  // a distance of -16
    fields["rr"] = 0xF0;
    return "$-" + std::to_string(16 - (length - 1));
  }
  if (form == "qqrr") {  // a distance of 1234h
    fields["rr"] = 0x34;
    fields["qq"] = 0x12;
    return "$+" + std::to_string(0x1234 + (length - 1));
  }
  return form;  // a register or condition word
}

struct Case {
  std::string text;
  std::vector<uint8_t> expected;
};

// Every other row in lower case: mnemonics and register words are case-blind.
Case case_of(const Row& row, size_t index) {
  std::map<std::string, int> fields;
  std::string operands;
  for (const std::string& form : row.operands) {
    if (!operands.empty()) operands += ',';
    operands += sample_operand(form, row.length, fields);
  }
  Case result;
  result.text = row.mnemonic + (operands.empty() ? "" : "\t" + operands);
  if (index % 2 == 0) result.text = base::to_lower(result.text);
  for (const std::string& token : row.encoding) {
    auto field = fields.find(token);
    if (field != fields.end()) {
      result.expected.push_back(static_cast<uint8_t>(field->second));
    } else {
      result.expected.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    }
  }
  return result;
}

TEST(Asm88Encoding, EveryDocumentedInstructionGivesTheTableBytes) {
  const std::vector<Row> rows = read_data_file();
  ASSERT_FALSE(rows.empty());
  std::vector<Case> cases;
  std::string source;
  for (size_t i = 0; i < rows.size(); ++i) {
    cases.push_back(case_of(rows[i], i));
    EXPECT_EQ(cases.back().expected.size(), static_cast<size_t>(rows[i].length))
        << "data line " << rows[i].line;
    source += "\t" + cases.back().text + "\n";
  }
  const Assembly assembly = assemble(source);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  ASSERT_TRUE(assembly.object) << assembly.object_error;
  EXPECT_TRUE(assembly.object->relocations.empty());
  const std::vector<uint8_t> code = code_bytes(assembly);
  size_t at = 0;
  for (const Case& c : cases) {
    std::vector<uint8_t> actual;
    if (at < code.size()) {
      actual.assign(code.begin() + static_cast<long>(at),
                    code.begin() + static_cast<long>(std::min(code.size(), at + c.expected.size())));
    }
    ASSERT_EQ(hex_text(actual), hex_text(c.expected)) << c.text;
    at += c.expected.size();
  }
  EXPECT_EQ(at, code.size());
}

}  // namespace
}  // namespace kit::asm88_test
