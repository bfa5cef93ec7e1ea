// Results and flags of the arithmetic, logic, shift and rotate instructions
// at the edges where carry, borrow, overflow and zero change.
#include "kit/tests/sim_cpu_fixture.h"

namespace kit::sim::testing {
namespace {

using SimCpuArithmetic = SimCpuFixture;
using P = Place;

// C and V are judged apart. 7F+01 = 80h stays within a byte but leaves the signed range (127 + 1),
// so V is set and C is not; FF+01 leaves the byte but is -1 + 1 = 0 when signed, so C is set and V
// is not. After a subtraction C is the borrow.
TEST_F(SimCpuArithmetic, EightBitAddSubtractCompare) {
  // A row holds the instruction bytes, the first place and its value, the second place and its
  // value, SC before, then the value expected in the first place and SC after. For a compare the
  // expected value is the old one.
  const Case cases[] = {
      {"ADD 7F+01 overflows", {0x02, 0x01}, P::A, 0x7F, P::None, 0, 0, 0x80, V | N},
      {"ADD FF+01 carries to zero", {0x02, 0x01}, P::A, 0xFF, P::None, 0, 0, 0x00, Z | C},
      {"ADD 80+80 carries and overflows", {0x02, 0x80}, P::A, 0x80, P::None, 0, 0, 0x00, Z | C | V},
      {"ADD keeps I1 I0 and clears old flags",
       {0x02, 0x01},
       P::A,
       0x01,
       P::None,
       0,
       0xC0 | Z | C,
       0x02,
       0xC0},
      {"ADD A,B", {0x01}, P::A, 0x12, P::B, 0x34, 0, 0x46, 0},
      {"ADC adds the carry", {0x0A, 0x00}, P::A, 0x7F, P::None, 0, C, 0x80, V | N},
      {"ADC carry to zero", {0x0A, 0x00}, P::A, 0xFF, P::None, 0, C, 0x00, Z | C},
      {"SUB 00-01 borrows", {0x12, 0x01}, P::A, 0x00, P::None, 0, 0, 0xFF, C | N},
      {"SUB 80-01 overflows", {0x12, 0x01}, P::A, 0x80, P::None, 0, 0, 0x7F, V},
      {"SUB 7F-FF borrows and overflows", {0x12, 0xFF}, P::A, 0x7F, P::None, 0, 0, 0x80, C | V | N},
      {"SUB equal is zero", {0x12, 0x05}, P::A, 0x05, P::None, 0, 0, 0x00, Z},
      {"SBC subtracts the carry", {0x1A, 0x00}, P::A, 0x00, P::None, 0, C, 0xFF, C | N},
      {"SBC 10-0F-C is zero", {0x1A, 0x0F}, P::A, 0x10, P::None, 0, C, 0x00, Z},
      {"CP equal", {0x32, 0x05}, P::A, 0x05, P::None, 0, 0, 0x05, Z},
      {"CP below borrows, A kept", {0x32, 0x02}, P::A, 0x01, P::None, 0, 0, 0x01, C | N},
      {"CP 80 with 01 overflows", {0x32, 0x01}, P::A, 0x80, P::None, 0, 0, 0x80, V},
      {"CP ignores decimal mode", {0x32, 0x01}, P::A, 0x00, P::None, 0, D, 0x00, D | C | N},
      {"CP B,#nn", {0xCE, 0xBC, 0x10}, P::B, 0x0F, P::None, 0, 0, 0x0F, C | N},
      {"CP BR,#hh", {0xCE, 0xBF, 0x40}, P::BR, 0x40, P::None, 0, 0, 0x40, Z},
      {"NEG 01", {0xCE, 0xA4}, P::A, 0x01, P::None, 0, 0, 0xFF, C | N},
      {"NEG 00", {0xCE, 0xA4}, P::A, 0x00, P::None, 0, 0, 0x00, Z},
      {"NEG 80 overflows", {0xCE, 0xA4}, P::A, 0x80, P::None, 0, 0, 0x80, C | V | N},
      {"ADD [HL],A", {0xCE, 0x04}, P::AtHL, 0xF0, P::A, 0x20, 0, 0x10, C},
      {"SUB [HL],#nn", {0xCE, 0x15, 0x01}, P::AtHL, 0x00, P::None, 0, 0, 0xFF, C | N},
  };
  for (const Case& c : cases) check(c);
}

// D: decimal digits, N and V cleared, C the decimal carry or borrow.
// Every pair of operands and carry in, against the flags worked out from
// the unsigned and the signed value of the exact result.
TEST_F(SimCpuArithmetic, EightBitFlagsOfEveryOperandPair) {
  // Three instructions, two carries and 256 * 256 operand pairs make 393,216 rounds, which reach
  // the combinations the hand-written rows leave out.
  struct Op {
    const char* what;
    uint8_t opcode;  // OP A,#nn
    bool subtracts;
    // CP is also run with C set, to show that an old carry does not enter the compare.
    bool takes_carry;
    // False means that A must still hold x afterwards.
    bool writes;
  };
  const Op ops[] = {
      {"ADC", 0x0A, false, true, true}, {"SBC", 0x1A, true, true, true}, {"CP", 0x32, true, false, false}};
  for (const Op& op : ops) {
    for (unsigned carry = 0; carry < 2; ++carry) {
      for (unsigned x = 0; x < 256; ++x) {
        for (unsigned y = 0; y < 256; ++y) {
          // Needed in each round, because the round before leaves its result in A and its flags in
          // SC.
          clear_registers();
          r().a = static_cast<uint8_t>(x);
          r().sc = carry ? C : 0;
          execute({op.opcode, static_cast<uint8_t>(y)});
          // For CP this stays 0 even in the rounds that start with C set.
          const int c_in = op.takes_carry ? static_cast<int>(carry) : 0;
          const int sx = static_cast<int8_t>(x), sy = static_cast<int8_t>(y);
          // Kept as a wide signed number, so a borrow shows as a value below 0 and a carry as one
          // above 255. SBC with A=0, y=0 and C=1 gives -1: the byte is FFh, and C and N are set.
          const int exact = op.subtracts ? static_cast<int>(x) - static_cast<int>(y) - c_in
                                         : static_cast<int>(x + y) + c_in;
          // The same sum on the operands read as -128 to 127, needed for V alone. CP of 80h with
          // 01h gives 127 in the unsigned sum, so no C, but -129 here, so V.
          const int signed_exact = op.subtracts ? sx - sy - c_in : sx + sy + c_in;
          const auto result = static_cast<uint8_t>(exact);
          const uint8_t flags = static_cast<uint8_t>((result == 0 ? Z : 0) | (result & 0x80 ? N : 0) |
                                                     (exact < 0 || exact > 0xFF ? C : 0) |
                                                     (signed_exact < -128 || signed_exact > 127 ? V : 0));
          const uint8_t a_out = op.writes ? result : static_cast<uint8_t>(x);
          // SC is compared whole, so a flag wrongly left set fails as surely as one that is
          // missing.
          if (r().sc != flags || r().a != a_out) {
            ADD_FAILURE() << op.what << " A=" << x << " #" << y << " C=" << carry << ": SC " << int{r().sc}
                          << " A " << int{r().a} << ", expected SC " << int{flags} << " A " << int{a_out};
            // Stops at the first mismatch; one wrong flag rule could otherwise report thousands of
            // pairs.
            return;
          }
        }
      }
    }
  }
}

// Each nibble is a decimal digit: in 19+28, 9+8 = 17 leaves 7 and carries 1, and 1+2+1 = 4, so the
// result is 47h. A borrow wraps at 100, so 00-01 gives 99h with C. 58+27 = 85h has bit 7 set and
// still gives no N. D itself must survive in SC.
TEST_F(SimCpuArithmetic, DecimalMode) {
  const Case cases[] = {
      {"19+28", {0x02, 0x28}, P::A, 0x19, P::None, 0, D, 0x47, D},
      {"99+01 carries to zero", {0x02, 0x01}, P::A, 0x99, P::None, 0, D, 0x00, D | Z | C},
      {"58+27 has no N", {0x02, 0x27}, P::A, 0x58, P::None, 0, D, 0x85, D},
      {"ADC 09+00+C", {0x0A, 0x00}, P::A, 0x09, P::None, 0, D | C, 0x10, D},
      {"10-01", {0x12, 0x01}, P::A, 0x10, P::None, 0, D, 0x09, D},
      {"00-01 borrows", {0x12, 0x01}, P::A, 0x00, P::None, 0, D, 0x99, D | C},
      {"SBC 50-25-C", {0x1A, 0x25}, P::A, 0x50, P::None, 0, D | C, 0x24, D},
      {"NEG 01", {0xCE, 0xA4}, P::A, 0x01, P::None, 0, D, 0x99, D | C},
      {"ADD [HL],A", {0xCE, 0x04}, P::AtHL, 0x19, P::A, 0x28, D, 0x47, D},
  };
  for (const Case& c : cases) check(c);
}

// U: only the low nibbles; the high nibble of the result is 0 and the flags
// are those of the 4-bit result.
TEST_F(SimCpuArithmetic, UnpackedMode) {
  // In 3A+57 only A+7 = 11h counts: 1 stays and C is set. V uses the signed range of four bits, -8
  // to 7, so 5+4 = 9 sets V, and N comes from bit 3. With D set as well the digit wraps at ten:
  // 8+5 leaves 3 with C, and 2-5 leaves 7 with C but no N.
  const Case cases[] = {
      {"3A+57 carries out of the nibble", {0x02, 0x57}, P::A, 0x3A, P::None, 0, U, 0x01, U | C},
      {"05+04 overflows four bits", {0x02, 0x04}, P::A, 0x05, P::None, 0, U, 0x09, U | V | N},
      {"0F+01 is zero", {0x02, 0x01}, P::A, 0x0F, P::None, 0, U, 0x00, U | Z | C},
      {"21-32 borrows", {0x12, 0x32}, P::A, 0x21, P::None, 0, U, 0x0F, U | C | N},
      {"decimal 08+05", {0x02, 0x05}, P::A, 0x08, P::None, 0, D | U, 0x03, D | U | C},
      {"decimal 02-05", {0x12, 0x05}, P::A, 0x02, P::None, 0, D | U, 0x07, D | U | C},
  };
  for (const Case& c : cases) check(c);
}

// Immediate words stand low byte first, so 00 80 is 8000h. Z, N, C and V come from all 16 bits.
// Decimal mode has no effect here: 0009h+1 is 000Ah with D set, not 0010h.
TEST_F(SimCpuArithmetic, SixteenBit) {
  const Case cases[] = {
      {"ADD HL 7FFF+1 overflows", {0xC1, 0x01, 0x00}, P::HL, 0x7FFF, P::None, 0, 0, 0x8000, V | N},
      {"ADD HL FFFF+1 carries", {0xC1, 0x01, 0x00}, P::HL, 0xFFFF, P::None, 0, 0, 0x0000, Z | C},
      {"ADD BA,HL", {0xCF, 0x01}, P::BA, 0x1234, P::HL, 0x4321, 0, 0x5555, 0},
      {"ADD ignores decimal mode", {0xC0, 0x01, 0x00}, P::BA, 0x0009, P::None, 0, D, 0x000A, D},
      {"ADC BA adds the carry", {0xCF, 0x60, 0x00, 0x00}, P::BA, 0xFFFF, P::None, 0, C, 0x0000, Z | C},
      {"SUB BA 0-1 borrows", {0xD0, 0x01, 0x00}, P::BA, 0x0000, P::None, 0, 0, 0xFFFF, C | N},
      {"SUB IX 8000-1 overflows", {0xD2, 0x01, 0x00}, P::IX, 0x8000, P::None, 0, 0, 0x7FFF, V},
      {"SBC HL subtracts the carry", {0xCF, 0x63, 0x00, 0x00}, P::HL, 0x0000, P::None, 0, C, 0xFFFF, C | N},
      {"CP HL equal", {0xD5, 0x00, 0x80}, P::HL, 0x8000, P::None, 0, 0, 0x8000, Z},
      {"CP IY,HL below", {0xCF, 0x3B}, P::HL, 0x0002, P::IY, 0x0001, 0, 0x0002, 0},
      {"CP BA,HL below borrows", {0xCF, 0x19}, P::BA, 0x0001, P::HL, 0x0002, 0, 0x0001, C | N},
      {"ADD SP,BA sets flags", {0xCF, 0x44}, P::SP, 0xFFFF, P::BA, 0x0001, 0, 0x0000, Z | C},
  };
  for (const Case& c : cases) check(c);
}

// The starting flags show what survives. INC A from FFh wraps to 00h and sets Z, but C, V and N
// stay as they were; DEC L from 00h wraps to FFh and clears Z, without touching C. A wrap
// therefore can't be detected through C, in the 16-bit forms either.
TEST_F(SimCpuArithmetic, IncrementAndDecrementSetOnlyZ) {
  const Case cases[] = {
      {"INC A FF", {0x80}, P::A, 0xFF, P::None, 0, C | V | N, 0x00, Z | C | V | N},
      {"INC A 7F gives no N or V", {0x80}, P::A, 0x7F, P::None, 0, 0, 0x80, 0},
      {"DEC B 01", {0x89}, P::B, 0x01, P::None, 0, 0, 0x00, Z},
      {"DEC L 00 clears Z only", {0x8A}, P::L, 0x00, P::None, 0, Z | C, 0xFF, C},
      {"INC BR", {0x84}, P::BR, 0xFF, P::None, 0, 0, 0x00, Z},
      {"INC [HL]", {0x86}, P::AtHL, 0xFF, P::None, 0, N, 0x00, Z | N},
      {"INC HL FFFF", {0x91}, P::HL, 0xFFFF, P::None, 0, C, 0x0000, Z | C},
      {"DEC IX 0000", {0x9A}, P::IX, 0x0000, P::None, 0, 0, 0xFFFF, 0},
      {"DEC SP 0001", {0x8F}, P::SP, 0x0001, P::None, 0, V, 0x0000, Z | V},
  };
  for (const Case& c : cases) check(c);
}

// C and V pass through unchanged, while Z and N are set or cleared by the result. The SC rows
// differ: there SC is the destination, so its new value is just the masked byte, as in C3h AND F0h
// = C0h, and they name no other place.
TEST_F(SimCpuArithmetic, LogicSetsOnlyZAndN) {
  const Case cases[] = {
      {"AND to zero keeps C V", {0x22, 0x0F}, P::A, 0xF0, P::None, 0, C | V, 0x00, Z | C | V},
      {"OR sets N", {0x2A, 0x80}, P::A, 0x01, P::None, 0, Z, 0x81, N},
      {"XOR with itself", {0x38}, P::A, 0x5A, P::None, 0, N, 0x00, Z},
      {"BIT keeps A", {0x96, 0x80}, P::A, 0x80, P::None, 0, 0, 0x80, N},
      {"BIT [HL] clear bit", {0x95, 0x01}, P::AtHL, 0xFE, P::None, 0, 0, 0xFE, Z},
      {"CPL", {0xCE, 0xA0}, P::A, 0x0F, P::None, 0, C, 0xF0, C | N},
      {"AND B,#nn", {0xCE, 0xB0, 0x0F}, P::B, 0x3C, P::None, 0, 0, 0x0C, 0},
      {"AND SC,#nn clears bits", {0x9C, 0xF0}, P::None, 0, P::None, 0, 0xC3, 0, 0xC0},
      {"OR SC,#nn sets bits", {0x9D, 0x10}, P::None, 0, P::None, 0, 0x02, 0, 0x12},
      {"XOR SC,#nn toggles bits", {0x9E, 0x03}, P::None, 0, P::None, 0, 0x01, 0, 0x02},
  };
  for (const Case& c : cases) check(c);
}

// SLA sets V when the shift changes the sign: 40h has bits 7 and 6 unlike and gives V, C0h has
// them alike and clears it. SLL shifts the same way but leaves V alone. RL and RR bring the old C
// in at the free end, while RLC and RRC bring in the bit that drops out: RLC of 81h gives 03h,
// with C set.
TEST_F(SimCpuArithmetic, ShiftsAndRotates) {
  const Case cases[] = {
      {"SLA 40: V from b7 xor b6", {0xCE, 0x80}, P::A, 0x40, P::None, 0, 0, 0x80, V | N},
      {"SLA 80: C, zero, V", {0xCE, 0x80}, P::A, 0x80, P::None, 0, 0, 0x00, Z | C | V},
      {"SLA C0: no V", {0xCE, 0x80}, P::A, 0xC0, P::None, 0, V, 0x80, C | N},
      {"SLL keeps V", {0xCE, 0x84}, P::A, 0x40, P::None, 0, V, 0x80, V | N},
      {"SRA keeps b7, clears V", {0xCE, 0x88}, P::A, 0x81, P::None, 0, V, 0xC0, C | N},
      {"SRL clears b7 and N", {0xCE, 0x8C}, P::A, 0x81, P::None, 0, N, 0x40, C},
      {"RL through C", {0xCE, 0x90}, P::A, 0x80, P::None, 0, C, 0x01, C},
      {"RLC", {0xCE, 0x94}, P::A, 0x81, P::None, 0, 0, 0x03, C},
      {"RR through C", {0xCE, 0x98}, P::A, 0x01, P::None, 0, C, 0x80, C | N},
      {"RRC", {0xCE, 0x9C}, P::A, 0x01, P::None, 0, 0, 0x80, C | N},
      {"RR B to zero", {0xCE, 0x99}, P::B, 0x01, P::None, 0, 0, 0x00, Z | C},
      {"SLA [HL]", {0xCE, 0x83}, P::AtHL, 0x01, P::None, 0, 0, 0x02, 0},
      {"SWAP A keeps flags", {0xF6}, P::A, 0x12, P::None, 0, Z, 0x21, Z},
  };
  for (const Case& c : cases) check(c);
}

// HL <- L * A, unsigned; Z and N from HL, V and C cleared.
TEST_F(SimCpuArithmetic, Multiply) {
  // The largest product, FFh * FFh = FE01h, still fits in HL, so there is no overflow to report,
  // and N is its bit 15. In the second row 77h in H is simply overwritten: 03h * 05h = 000Fh.
  const Case cases[] = {
      {"FF*FF", {0xCE, 0xD8}, P::HL, 0x00FF, P::A, 0xFF, C | V, 0xFE01, N},
      {"H is not a factor", {0xCE, 0xD8}, P::HL, 0x7703, P::A, 0x05, 0, 0x000F, 0},
      {"zero", {0xCE, 0xD8}, P::HL, 0x1200, P::A, 0x05, 0, 0x0000, Z},
  };
  for (const Case& c : cases) check(c);
}

// L <- HL / A, H <- remainder; a quotient above FFh leaves HL and sets V.
TEST_F(SimCpuArithmetic, Divide) {
  // 1234h / 56h is 4660 / 86 = 54, remainder 16, so L is 36h and H is 10h. Z and N follow the
  // quotient, not the whole of HL: 3 / 4 gives HL = 0300h and still sets Z. FEFFh / FFh gives
  // quotient FFh and remainder FEh, which happens to equal the old HL; only the missing V tells it
  // from a refused division.
  const Case cases[] = {
      {"1234/56", {0xCE, 0xD9}, P::HL, 0x1234, P::A, 0x56, C | V, 0x1036, 0},
      {"quotient FF fits", {0xCE, 0xD9}, P::HL, 0xFEFF, P::A, 0xFF, 0, 0xFEFF, N},
      {"quotient 100 is too big", {0xCE, 0xD9}, P::HL, 0xFF00, P::A, 0xFF, 0, 0xFF00, V | N},
      {"quotient 0", {0xCE, 0xD9}, P::HL, 0x0003, P::A, 0x04, 0, 0x0300, Z},
      {"quotient 1234 overflows", {0xCE, 0xD9}, P::HL, 0x1234, P::A, 0x01, Z | C, 0x1234, V | N},
  };
  for (const Case& c : cases) check(c);
}

// A = 0: the exception pushes CB, the address after DIV and SC (with its
// N V set), and enters the handler through the word at 0002h; the host
// sees the stop.
TEST_F(SimCpuArithmetic, DivisionByZeroTakesTheException) {
  // The handler's address must be in place before the DIV runs, since the exception fetches it
  // from there.
  memory.poke_word(0x0002, 0x0300);
  r().set_hl(0x1234);
  r().a = 0;
  // Starts with Z and C set and N and V clear, the reverse of what the failed division must leave;
  // the top two bits must stay.
  r().sc = 0xC0 | Z | C;
  // A bank other than the fixture's usual 1, so that the CB found on the stack is recognisably
  // this one.
  r().nb = r().cb = 0x05;
  EXPECT_EQ(execute({0xCE, 0xD9}), 13);
  // The stop is reported in addition to the exception: PC is already at the handler, so execution
  // can go on from there.
  EXPECT_EQ(cpu.stop(), Stop::ZeroDivision);
  EXPECT_EQ(r().pc, 0x0300);
  EXPECT_EQ(r().hl(), 0x1234);
  EXPECT_EQ(r().sc, 0xC0 | N | V);
  // One byte for CB, two for the return address and one for SC; SP is left on the SC byte.
  EXPECT_EQ(r().sp, kStack - 4);
  EXPECT_EQ(memory.peek(kStack - 1), 0x05);            // CB
  EXPECT_EQ(memory.peek_word(kStack - 3), kCode + 2);  // return address
  EXPECT_EQ(memory.peek(kStack - 4), 0xC0 | N | V);    // SC
  // RETE at the handler comes back after the DIV.
  memory.poke(0x0300, 0xF9);
  // Drops the stop recorded for the DIV before the handler is stepped. RETE then takes all four
  // bytes back, which returns SP to kStack.
  cpu.clear_stop();
  cpu.step();
  EXPECT_EQ(r().pc, kCode + 2);
  EXPECT_EQ(r().sp, kStack);
}

// PACK joins the low nibbles of B and A into A and keeps B: 12h and 34h give A = 24h. UPCK splits
// A over both registers, 5Ah into 05h and 0Ah, and the old B is lost. SEP fills B with bit 7 of A,
// so FF7Fh becomes 007Fh. The exchange rows state only what their first place receives.
TEST_F(SimCpuArithmetic, PackUnpackSignExtendExchange) {
  const Case cases[] = {
      {"PACK", {0xDE}, P::BA, 0x1234, P::None, 0, 0, 0x1224, 0},
      {"UPCK", {0xDF}, P::BA, 0xFF5A, P::None, 0, 0, 0x050A, 0},
      {"SEP negative", {0xCE, 0xA8}, P::BA, 0x0080, P::None, 0, 0, 0xFF80, 0},
      {"SEP positive", {0xCE, 0xA8}, P::BA, 0xFF7F, P::None, 0, 0, 0x007F, 0},
      {"EX A,B", {0xCC}, P::BA, 0x1234, P::None, 0, 0, 0x3412, 0},
      {"EX BA,HL", {0xC8}, P::BA, 0x1234, P::HL, 0x5678, 0, 0x5678, 0},
      {"EX A,[HL]", {0xCD}, P::AtHL, 0x77, P::A, 0x11, 0, 0x11, 0},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace kit::sim::testing
