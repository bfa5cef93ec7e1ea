// spp88 and hex88 read and write a line at a time: on inputs larger than
// the reader's pieces their results are those of a second way of getting
// them (the whole-file absolute reader and S-record writer; line markers
// worked out from their rule).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chain_support.h"
#include "kit/base/file_io.h"
#include "kit/hex88/convert.h"
#include "kit/hex88/srecords.h"
#include "kit/object/absolute_file.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// An absolute file of many chunks, some empty, with `bytes` lines of
// uneven lengths, and areas and symbols around them.
std::string chunky_absolute_file() {
  std::mt19937 random(88);
  std::string text = "ZEMABS 1\nentry 101002\narea code 101000 8000 \"a.o\"\n\n";
  uint32_t address = 0x100000;
  for (int chunk = 0; chunk < 1000; ++chunk) {
    const uint32_t lengths[] = {0, 1, 31, 32, 33, 100, 1000};
    const uint32_t length = lengths[random() % 7];
    char header[64];
    std::snprintf(header, sizeof header, "chunk %X %X\n", address, length);
    text += header;
    for (uint32_t done = 0; done < length;) {
      const uint32_t step = std::min<uint32_t>(length - done, 1 + random() % 70);
      text += "bytes ";
      for (uint32_t i = 0; i < step; ++i) {
        std::snprintf(header, sizeof header, "%02X", static_cast<unsigned>(random() & 0xFF));
        text += header;
      }
      text += "\n";
      done += step;
    }
    address += length + (random() % 3 == 0 ? 5 : 0);
  }
  text += "symbol \"__zemMain\" code 101000 global \"a.o\"\nsymbol \"k\" absolute 5 local \"a.o\"\nend\n";
  return text;
}

// The file with line `number` replaced: from 1 at the start, from -1 at
// the end.
std::string with_line(const std::string& text, int number, const std::string& line) {
  if (number < 0) number += 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  size_t start = 0;
  for (int i = 1; i < number; ++i) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  return text.substr(0, start) + line + text.substr(end);
}

struct Converted {
  bool ok = false;
  std::string records;  // when ok
  std::string error;    // when not
};

Converted convert_streaming(const fs::path& folder, const std::string& text) {
  chain_test::write_text(folder / "prog.a", text);
  base::InputLines input;
  EXPECT_FALSE(input.open((folder / "prog.a").string()));
  Converted result;
  {
    base::OutputStream out((folder / "prog.psa").string());
    result.ok = hex88::convert_absolute(input, "prog", out, result.error);
    std::string error;
    if (result.ok) {
      EXPECT_TRUE(out.commit(error)) << error;
    }
  }
  if (result.ok) result.records = chain_test::read_text(folder / "prog.psa");
  fs::remove(folder / "prog.psa");
  return result;
}

Converted convert_whole(const std::string& text) {
  Converted result;
  std::optional<object::AbsoluteImage> image = object::read_absolute(text, result.error);
  result.ok = image.has_value();
  if (image) result.records = hex88::write_srecords(*image, "prog");
  return result;
}

TEST(Hex88Streaming, ConvertsAndRefusesExactlyAsTheWholeFileReaderDoes) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string good = chunky_absolute_file();
  ASSERT_GT(good.size(), size_t{200} << 10) << "larger than a few of the reader's pieces";
  struct Edit {
    const char* what;
    int line;
    std::string text;
  };
  const Edit edits[] = {
      {"a bad hex digit", 40, "bytes 0G"},
      {"an odd number of digits", 60, "bytes 123"},
      {"bytes before any chunk", 3, "bytes 00"},
      {"an unknown record", -2, "frob 1"},
      {"a chunk that overlaps", -3, "chunk 100000 0"},
      {"an unterminated string", 2, "area code 0 1 \"a.o"},
      {"a second entry", 4, "entry 0"},
      {"an entry beyond the address space", 2, "entry 1000000"},
      {"a symbol without its scope", -2, "symbol \"x\" code 5 both \"a.o\""},
      {"a missing byte", 6, "bytes"},
      {"a NUL byte", 500, std::string("bytes 00\0", 9)},
      {"no magic line", 1, "ZEMOBJ 1"},
  };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"the file as written", good},
      {"the entry last",
       [&] {
         std::string moved = good;
         moved.erase(moved.find("entry 101002\n"), 13);
         return moved.insert(moved.size() - 4, "entry 101002\n");
       }()},
      {"line ends with carriage returns",
       [&] {
         std::string crlf;
         for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }()},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"text after the end", good + "nop\n"},
      {"blank lines after the end", good + "\n\n  \n"},
  };
  for (const Edit& edit : edits) cases.emplace_back(edit.what, with_line(good, edit.line, edit.text));
  for (const auto& [what, text] : cases) {
    const Converted whole = convert_whole(text);
    const Converted streamed = convert_streaming(folder, text);
    EXPECT_EQ(streamed.ok, whole.ok) << what << ": " << streamed.error << " / " << whole.error;
    EXPECT_EQ(streamed.error, whole.error) << what;
    EXPECT_EQ(streamed.records, whole.records) << what;
  }
}

// A source of many macro calls, far longer than one piece the reader takes;
// each expansion line carries the call's line, so a marker stands before
// every expansion line but where the line before was the call's own.
TEST(Spp88Streaming, ALongSourceExpandsLineByLineWithItsMarkers) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  std::string source = "twice\tmacro\tx\n\tld\ta,#x\n\tld\ta,#x\n\tendm\n";
  std::string expected;
  int line = 5;
  int expected_line = 0;  // the line the next output line takes without a marker
  const auto emit = [&](int origin, const std::string& text) {
    if (origin != expected_line) expected += "#line " + std::to_string(origin) + " \"prog.s\"\n";
    expected += text + "\n";
    expected_line = origin + 1;
  };
  for (int n = 0; n < 20000; ++n, line += 2) {
    const std::string value = std::to_string(n % 256);
    source += "\ttwice\t" + value + "\n\tnop\t; " + std::to_string(n) + "\n";
    emit(line, "\tld\ta,#" + value);
    emit(line, "\tld\ta,#" + value);
    emit(line + 1, "\tnop\t; " + std::to_string(n));
  }
  ASSERT_GT(source.size(), size_t{300} << 10);
  chain_test::write_text(folder / "prog.s", source);
  const chain_test::ProgramResult run =
      chain_test::run_program({{chain_test::kit_tool("spp88"), "-o", "prog.ms", "prog.s"}, folder, "", ""});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(chain_test::read_text(folder / "prog.ms"), expected);
  EXPECT_EQ(chain_test::folder_entries(folder), (std::vector<std::string>{"prog.ms", "prog.s"}));
}

}  // namespace
}  // namespace kit
