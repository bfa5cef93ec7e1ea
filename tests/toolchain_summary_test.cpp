// print_image_summary on hand-made S-record files.
#include <functional>

#include "tests/toolchain_fixture.h"
#include "toolchain/toolchain.h"

namespace zem {
namespace {

using testing::write_file;

// A data record of the given byte count at the address; only the first
// three fields matter to the summary.
std::string data_record(const char* count, const char* address, size_t data_bytes) {
  return std::string("S2") + count + address + std::string(data_bytes * 2, 'A') + "CC\n";
}

struct SummaryCase {
  const char* name;
  std::function<void(BuildOptions&)> set_options;
  std::string records;
  std::string expected;
};

// Shows the case by its name in test output.
void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class ToolchainSummary : public ::testing::TestWithParam<SummaryCase> {
 protected:
  void SetUp() override {
    testing::fs::create_directories(ZEM_TEST_TMP);
    path_ = testing::fs::path(ZEM_TEST_TMP) /
            ("summary-" + std::to_string(getpid()) + "-" + GetParam().name + ".psa");
  }
  void TearDown() override { testing::fs::remove(path_); }

  testing::fs::path path_;
  StringSink console_;
};

void defaults(BuildOptions&) {}

TEST_P(ToolchainSummary, ShowsUserCodeAndData) {
  const SummaryCase& c = GetParam();
  BuildOptions options;
  c.set_options(options);
  write_file(path_, c.records);
  print_image_summary(options, console_, path_.string());
  EXPECT_EQ(console_.text(), c.expected);
}

const std::string kHeader = "S00600004844521B\n";
const std::string kEnd = "S804101000EA\n";

const SummaryCase kSummaryCases[] = {
    {"LastRecordInFileOrderGivesTheEnd", defaults,
     kHeader + data_record("14", "102000", 16) + data_record("13", "101230", 15) + kEnd,
     "\nUSER: 1 (100210)\nCODE: 101000 - 10123f (575bytes)\nDATA: 104000\n"},
    {"FourthUserAndOtherOffsets",
     [](BuildOptions& o) {
       o.user_number = 4;
       o.code_offset = 0x2000;
       o.data_offset = 0x8000;
     },
     data_record("08", "1020f0", 4), "\nUSER: 4 (10021c)\nCODE: 102000 - 1020f4 (244bytes)\nDATA: 108000\n"},
    {"LowerCaseS2IsNoDataRecord", defaults,
     data_record("13", "101230", 15) + "s2131012400102030405060708090A0B0C0D0E0FBB\n" + kEnd,
     "\nUSER: 1 (100210)\nCODE: 101000 - 10123f (575bytes)\nDATA: 104000\n"},
    {"NoDataRecordShowsAnEmptyImage", defaults, kHeader + kEnd,
     "\nUSER: 1 (100210)\nCODE: 101000 - 101000 (0bytes)\nDATA: 104000\n"},
    // FFh bytes make a record of 514 characters, read in three pieces; the
    // later pieces are not record starts.
    {"LongRecordCountsByItsFirstPiece", defaults,
     data_record("13", "101230", 15) + data_record("FF", "101800", 251) + kEnd,
     "\nUSER: 1 (100210)\nCODE: 101000 - 1018fb (2299bytes)\nDATA: 104000\n"},
    // Only piece starts count: a piece that begins with "S2" 255 characters
    // into an over-long line is taken, one that begins elsewhere is not.
    {"PieceStartingWithS2CountsAsARecord", defaults,
     data_record("13", "101230", 15) + "S0" + std::string(253, '0') + "S2081010F0\n" + "S5" +
         std::string(250, '0') + "S208101100\n" + kEnd,
     "\nUSER: 1 (100210)\nCODE: 101000 - 1010f4 (244bytes)\nDATA: 104000\n"},
    {"RecordEndingBelowTheCodeShowsANegativeLength", defaults, data_record("04", "100f00", 0),
     "\nUSER: 1 (100210)\nCODE: 101000 - 100f00 (-256bytes)\nDATA: 104000\n"},
    {"CarriageReturnLineEnds", defaults, "S2131012300102030405060708090A0B0C0D0E0FBB\r\nS804101000EA\r\n",
     "\nUSER: 1 (100210)\nCODE: 101000 - 10123f (575bytes)\nDATA: 104000\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, ToolchainSummary, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolchainSummaryFile, ThatCannotBeOpenedGivesNoSummary) {
  StringSink console;
  print_image_summary(BuildOptions{}, console, std::string(ZEM_TEST_TMP) + "/no-such-folder/prog.psa");
  EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace zem
