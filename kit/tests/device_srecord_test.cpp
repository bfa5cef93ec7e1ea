// Reading S-record images.
#include <gtest/gtest.h>

#include "kit/sim/srecord.h"

namespace kit::device_test {
namespace {

// An image as hex88 writes it, 3 bytes at 101000h: header "t", the slot at
// 100210h, and the end record.
constexpr const char* kGood =
    "S00400007487\n"
    "S20810021000101000B5\n"
    "S207101000B0FDFE2D\n"
    "S804101000DB\n";

// The two data records become one chunk each, while the header and end records only fill header
// and start. The slot's bytes 00 10 10 00 are 101000h with the low byte first, so the third one,
// at 100212h, is 10h.
TEST(DeviceSRecords, ReadsHeaderDataAndStart) {
  sim::SRecordError error;
  auto image = sim::read_srecords(kGood, error);
  ASSERT_TRUE(image) << error.message;
  EXPECT_EQ(image->header, "t");
  ASSERT_EQ(image->chunks.size(), 2u);
  EXPECT_EQ(image->chunks[1].address, 0x101000u);
  EXPECT_EQ(image->chunks[1].bytes, (std::vector<uint8_t>{0xB0, 0xFD, 0xFE}));
  EXPECT_EQ(image->start, 0x101000u);
  sim::Memory memory;
  image->load_into(memory);
  EXPECT_EQ(memory.peek(0x100212), 0x10);
  EXPECT_EQ(memory.peek(0x101002), 0xFE);
}

// The count covers address, data and checksum: S1 has 2 + 2 + 1 = 5 and S3 has 4 + 3 + 1 = 8. The
// addresses must come out in full for both widths.
TEST(DeviceSRecords, AcceptsCrLfAndOtherAddressWidths) {
  sim::SRecordError error;
  // S1 (16-bit) and S3 (32-bit) data, S9 end; CR LF line ends.
  auto image = sim::read_srecords("S1051000ABCD72\r\nS3080010200011223361\r\nS9030000FC\r\n", error);
  ASSERT_TRUE(image) << error.message;
  ASSERT_EQ(image->chunks.size(), 2u);
  EXPECT_EQ(image->chunks[0].address, 0x1000u);
  EXPECT_EQ(image->chunks[1].address, 0x102000u);
  EXPECT_EQ(image->chunks[1].bytes, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
}

struct BadCase {
  const char* what;
  std::string text;
  // Counted from 1; 0 means that the fault belongs to the file as a whole, such as a missing end
  // record.
  int line;
  const char* message;
};

// The checksum case ends in 2E where 2D is right, and the count case announces 9 bytes where 8
// follow. The binary case gives its length, 5, because a plain C string would stop at the zero
// byte.
TEST(DeviceSRecords, RejectsBadFilesNamingTheLine) {
  const BadCase cases[] = {
      {"checksum", "S00400007487\nS207101000B0FDFE2E\nS804101000DB\n", 2, "bad checksum"},
      {"garbage", "hello world\n", 1, "not an S-record"},
      {"binary", std::string("S2\0\x01\x02", 5), 1, "hexadecimal"},
      {"count", "S20910100000B0FDFE7B\nS804101000DB\n", 1, "byte count"},
      {"odd_digits", "S207101000B0FDFE7\n", 1, "odd number"},
      {"type", "S4030000FC\n", 1, "record type S4"},
      {"after_end", "S207101000B0FDFE2D\nS804101000DB\nS207101000B0FDFE2D\n", 3, "after the end"},
      {"no_end", "S207101000B0FDFE2D\n", 0, "no end record"},
      {"no_data", "S00400007487\nS804101000DB\n", 0, "no data"},
      {"empty", "", 0, "no data"},
  };
  for (const BadCase& c : cases) {
    sim::SRecordError error;
    EXPECT_FALSE(sim::read_srecords(c.text, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    // The message is matched by a part of it, so its wording around that part may change.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
  }
}

}  // namespace
}  // namespace kit::device_test
