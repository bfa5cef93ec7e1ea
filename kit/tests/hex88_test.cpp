// hex88 on absolute files written by the test; its records are checked by
// a reader of the test's own.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/object/absolute_file.h"
#include "object_test_support.h"

namespace kit {
namespace {

using namespace kit::object;

// Runs the hex88 tool on absolute files and checks the S-records it writes. The fixture turns an
// image into an input file, runs the tool and keeps both files in one scratch folder; the text
// that comes out then goes through a separate reader, which gathers records and faults. Failing
// runs share that folder but start from raw text, so they can hold input that is broken on
// purpose.
struct Record {
  char type = 0;
  uint32_t address = 0;
  std::vector<uint8_t> data;
};

// Reads S-records strictly: every line well-formed, the count matching the
// line's length, the checksum the ones' complement of the byte sum.
struct SRecordReader {
  std::vector<Record> records;
  // A line that fails a check adds one entry here and no record, and reading goes on, so the
  // records stand for the whole text only while this is empty.
  std::vector<std::string> faults;

  explicit SRecordReader(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      read_line(line, "line " + std::to_string(number) + ": ");
    }
  }

  void read_line(const std::string& line, const std::string& where) {
    // Four characters are the type and the count byte, which makes bytes[0] below exist; the even
    // length lets the loop take two digits at a time.
    if (line.size() < 4 || line[0] != 'S' || line.size() % 2 != 0) {
      return faults.push_back(where + "malformed");
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i < line.size(); i += 2) {
      unsigned value = 0;
      // sscanf alone would accept a single digit, reading "1G" as 1, so both characters are tested
      // as well.
      if (std::sscanf(line.substr(i, 2).c_str(), "%2x", &value) != 1 || !std::isxdigit(line[i]) ||
          !std::isxdigit(line[i + 1])) {
        return faults.push_back(where + "not hex");
      }
      bytes.push_back(uint8_t(value));
    }
    // The count covers what follows it: S206101000 0102D6 holds seven bytes, and its first is 06.
    if (bytes[0] != bytes.size() - 1) return faults.push_back(where + "count does not match");
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
    // The checksum itself stays out of the sum: 06+10+10+00+01+02 is 29h, and FFh less 29h gives
    // D6h.
    if (uint8_t(0xFF - (sum & 0xFF)) != bytes.back()) return faults.push_back(where + "bad checksum");
    // S0 carries a two-byte address, S2 and S8 carry three; other types get -1 and end as "bad
    // type".
    const int address_bytes = line[1] == '0' ? 2 : line[1] == '2' || line[1] == '8' ? 3 : -1;
    if (address_bytes < 0 || int(bytes.size()) < 2 + address_bytes) {
      return faults.push_back(where + "bad type");
    }
    Record record{line[1], 0, {}};
    // The high byte comes first: 10 10 00 becomes 0x101000.
    for (int i = 0; i < address_bytes; ++i) record.address = record.address << 8 | bytes[1 + i];
    record.data.assign(bytes.begin() + 1 + address_bytes, bytes.end() - 1);
    records.push_back(record);
  }
};

class Hex88 : public ::testing::Test {
 protected:
  test::ToolRun convert(const AbsoluteImage& image) {
    folder_.write("prog.a", write_absolute(image));
    return folder_.run("hex88", "-o prog.psa prog.a");
  }
  test::ScratchFolder folder_;
};

// The fixed shape of the smallest image, checksums worked out by hand.
TEST_F(Hex88, WritesHeaderDataAndEndRecords) {
  AbsoluteImage image;
  image.chunks = {{0x101000, {0x01, 0x02}}};
  image.entry = 0x101000;
  test::ToolRun run = convert(image);
  ASSERT_EQ(run.status, 0) << run.errors;
  // The header's data 70 72 6F 67 spells "prog", and the end record carries the entry address.
  EXPECT_EQ(folder_.read("prog.psa"),
            "S007000070726F6740\nS206101000"
            "0102D6\nS804101000DB\n");
}

TEST_F(Hex88, EndRecordHoldsZeroWithoutEntry) {
  test::ToolRun run = convert(AbsoluteImage{});
  ASSERT_EQ(run.status, 0) << run.errors;
  SRecordReader reader(folder_.read("prog.psa"));
  EXPECT_TRUE(reader.faults.empty());
  ASSERT_EQ(reader.records.size(), 2u);
  EXPECT_EQ(reader.records[0].type, '0');
  EXPECT_EQ(reader.records[1].type, '8');
  EXPECT_EQ(reader.records[1].address, 0u);
}

// Long runs are cut into records of at most 32 bytes, in ascending
// address order, and no record reaches into the reserved space between
// chunks: the bytes read back are exactly the image's.
TEST_F(Hex88, RecordsCoverExactlyTheChunks) {
  AbsoluteImage image;
  // 70 bytes cannot fit in two records of 32, and they end at 0x101046, ten bytes short of the
  // tail at 0x101050, so a record joining the two would show up as extra bytes.
  std::vector<uint8_t> long_run(70), tail(3, 0x5A), slot = {9, 8, 7, 6};
  // 37 is odd, so the 70 values all differ modulo 256 and a misplaced byte cannot go unnoticed.
  for (size_t i = 0; i < long_run.size(); ++i) long_run[i] = uint8_t(i * 37 + 1);
  image.chunks = {{0x100210, slot}, {0x101000, long_run}, {0x101050, tail}, {0x10FFFF, {0xAB}}};
  image.areas = {{SectionKind::Data, 0x104000, 0x100, "prog.o"}};  // reserved only
  // The entry lies inside a chunk, so an end record holding merely the chunk's start would fail.
  image.entry = 0x101002;
  test::ToolRun run = convert(image);
  ASSERT_EQ(run.status, 0) << run.errors;

  SRecordReader reader(folder_.read("prog.psa"));
  // The message is evaluated only on failure, when faults[0] exists.
  ASSERT_TRUE(reader.faults.empty()) << reader.faults[0];
  // Header, data and end are the least that the indexing below relies on, down to size() - 2.
  ASSERT_GE(reader.records.size(), 3u);
  EXPECT_EQ(reader.records.front().type, '0');
  EXPECT_EQ(reader.records.back().type, '8');
  EXPECT_EQ(reader.records.back().address, 0x101002u);

  std::map<uint32_t, uint8_t> read_back;
  uint32_t previous_end = 0;
  for (size_t i = 1; i + 1 < reader.records.size(); ++i) {
    const Record& record = reader.records[i];
    EXPECT_EQ(record.type, '2');
    EXPECT_LE(record.data.size(), 32u);
    // Touching records are allowed, as one ending at 0x101020 and the next starting there; an
    // overlap must be caught here, since the map would simply overwrite the earlier byte.
    EXPECT_GE(record.address, previous_end) << "records out of order";
    previous_end = record.address + uint32_t(record.data.size());
    for (size_t j = 0; j < record.data.size(); ++j) read_back[record.address + uint32_t(j)] = record.data[j];
  }
  std::map<uint32_t, uint8_t> expected;
  for (const PlacedChunk& chunk : image.chunks) {
    for (size_t j = 0; j < chunk.bytes.size(); ++j) expected[chunk.address + uint32_t(j)] = chunk.bytes[j];
  }
  // Comparing whole maps catches missing, extra and changed bytes alike.
  EXPECT_EQ(read_back, expected);
  // The last data record ends the code, where the image summary looks.
  const Record& last = reader.records[reader.records.size() - 2];
  EXPECT_EQ(last.address + last.data.size(), 0x110000u);
}

struct FaultCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string input;  // "" leaves the input out
  std::string arguments;
  std::string message;
};

// A case prints as its name in failure messages.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class Hex88Fault : public Hex88, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Hex88Fault, IsReportedWithoutOutput) {
  const FaultCase& c = GetParam();
  if (!c.input.empty()) folder_.write("prog.a", c.input);
  // An output left from before must be gone after the failed run, so that it cannot pass for a new
  // result.
  folder_.write("prog.psa", "S0 from an earlier run\n");
  test::ToolRun run = folder_.run("hex88", c.arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  EXPECT_FALSE(folder_.exists("prog.psa"));
}

// The binary input is given its length, 7, because it holds zero bytes that would end a C string,
// and its literal is split since \x would take the E of ELF as another hex digit. In the overlap
// case the first chunk covers addresses 10 and 11, and the second starts at 11.
INSTANTIATE_TEST_SUITE_P(
    Faults, Hex88Fault,
    ::testing::Values(
        FaultCase{"MissingInput", "", "-o prog.psa prog.a", "hex88: cannot open prog.a"},
        FaultCase{"BinaryInput",
                  std::string("\x7f"
                              "ELF\x02\0\0",
                              7),
                  "-o prog.psa prog.a", "hex88: prog.a: line 1: binary data"},
        FaultCase{"ObjectInsteadOfImage", "ZEMOBJ 1\nend\n", "-o prog.psa prog.a", "not an absolute file"},
        FaultCase{"OverlappingChunks", "ZEMABS 1\nchunk 10 2\nbytes 0102\nchunk 11 1\nbytes 03\nend\n",
                  "-o prog.psa prog.a", "line 4: chunk overlaps"},
        FaultCase{"TruncatedImage", "ZEMABS 1\nchunk 10 2\nbytes 01\n", "-o prog.psa prog.a",
                  "line 3: absolute file ends without 'end'"}),
    [](const auto& info) { return std::string(info.param.name); });

// No input file is written here, so the expected messages have to come from the arguments
// themselves.
TEST_F(Hex88, RejectsBadArguments) {
  EXPECT_NE(folder_.run("hex88", "-q prog.a").errors.find("unknown option '-q'"), std::string::npos);
  EXPECT_NE(folder_.run("hex88", "a.a b.a").errors.find("more than one input"), std::string::npos);
  test::ToolRun run = folder_.run("hex88", "prog.a -o");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("-o needs a file name"), std::string::npos);
}

}  // namespace
}  // namespace kit
