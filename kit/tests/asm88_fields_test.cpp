// Every kind of instruction and data field at the ends of its range: the
// value just inside is written (low byte first), the value just outside is
// refused with its message.  An [hhll] field takes an offset in a page:
// a 24-bit address only through `lod`, which names its offset.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

struct FieldCase {
  const char* line;
  int64_t value;        // what the field holds when accepted
  int bytes;            // the field's width, the last bytes of the line's code
  const char* message;  // "" when accepted
};

// The field as the instruction ends with it.
std::vector<uint8_t> field_bytes(int64_t value, int bytes) {
  std::vector<uint8_t> field;
  for (int i = 0; i < bytes; ++i) {
    field.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
  }
  return field;
}

TEST(Asm88Fields, EachFieldTakesItsRangeAndRefusesTheValueBeyond) {
  const char* const kAddress = "Address out of range";
  const FieldCase cases[] = {
      // [hhll]
      {"ld a,[0]", 0, 2, ""},
      {"ld a,[0ffffh]", 0xFFFF, 2, ""},
      {"ld a,[10000h]", 0, 2, kAddress},
      {"ld a,[-1]", 0, 2, kAddress},
      {"ld [10000h],a", 0, 2, kAddress},
      {"ld ba,[0ffffffh]", 0, 2, kAddress},
      {"ld hl,[123456h]", 0, 2, kAddress},
      {"add a,[10000h]", 0, 2, kAddress},
      {"ld a,[lod 123456h]", 0x3456, 2, ""},
      {"ld ba,[lod 0ffffffh]", 0xFFFF, 2, ""},
      {"ld a,[BIG]", 0, 2, kAddress},
      {"ld a,[lod BIG]", 0x2345, 2, ""},
      // #nn and #mmnn
      {"ld a,#255", 255, 1, ""},
      {"ld a,#-128", 0x80, 1, ""},
      {"ld a,#256", 0, 1, "does not fit in 8 bits"},
      {"ld a,#-129", 0, 1, "does not fit in 8 bits"},
      {"ld ba,#0ffffh", 0xFFFF, 2, ""},
      {"ld ba,#-32768", 0x8000, 2, ""},
      {"ld ba,#10000h", 0, 2, "does not fit in 16 bits"},
      {"ld ba,#-32769", 0, 2, "does not fit in 16 bits"},
      {"ld ep,#pod 123456h", 0x12, 1, ""},
      // [br:ll]
      {"ld a,[br:0ffh]", 0xFF, 1, ""},
      {"ld a,[br:100h]", 0, 1, "does not fit in 8 bits"},
      // [ix+dd]
      {"ld a,[ix+127]", 127, 1, ""},
      {"ld a,[ix-128]", 0x80, 1, ""},
      {"ld a,[ix+128]", 0, 1, "Displacement out of range"},
      {"ld a,[iy-129]", 0, 1, "Displacement out of range"},
      // [kk]
      {"int [0ffh]", 0xFF, 1, ""},
      {"int [100h]", 0, 1, "A vector must be a constant from 0 to 0FFh"},
      {"jp [-1]", 0, 1, "A vector must be a constant from 0 to 0FFh"},
      // data
      {"db 255", 255, 1, ""},
      {"db 256", 0, 1, "does not fit in a byte"},
      {"dw 0ffffh", 0xFFFF, 2, ""},
      {"dw 10000h", 0, 2, "does not fit in 16 bits"},
  };
  for (const FieldCase& c : cases) {
    const Assembly assembly = assemble(std::string("BIG\tequ\t12345h\n\t") + c.line + "\n");
    if (*c.message == '\0') {
      ASSERT_EQ(assembly.run.status, 0) << c.line << ": " << assembly.run.error;
      const std::vector<uint8_t> code = code_bytes(assembly);
      ASSERT_GE(code.size(), static_cast<size_t>(c.bytes)) << c.line;
      const std::vector<uint8_t> tail(code.end() - c.bytes, code.end());
      EXPECT_EQ(hex_text(tail), hex_text(field_bytes(c.value, c.bytes))) << c.line;
    } else {
      EXPECT_EQ(assembly.run.status, 1) << c.line;
      EXPECT_NE(assembly.run.error.find("prog.ms(2): "), std::string::npos)
          << c.line << ": " << assembly.run.error;
      EXPECT_NE(assembly.run.error.find(c.message), std::string::npos)
          << c.line << ": " << assembly.run.error;
      EXPECT_FALSE(assembly.has_object_file()) << c.line;
    }
  }
}

// A symbol in [hhll] stands for its offset in its page, completed by the
// linker, as in every 16-bit field.
TEST(Asm88Fields, ASymbolInAnAddressFieldIsItsOffsetInThePage) {
  const Assembly assembly = assemble("\texternal\text\n\tld\ta,[ext+2]\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  ASSERT_EQ(assembly.object->relocations.size(), 1u);
  EXPECT_EQ(assembly.object->relocations[0].kind, object::RelocKind::Low16);
  EXPECT_EQ(assembly.object->relocations[0].addend, 2);
}

}  // namespace
}  // namespace kit::asm88_test
