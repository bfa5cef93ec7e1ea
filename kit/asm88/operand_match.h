// Choosing the table row that an instruction's written operands mean.
//
// The written forms map onto the table's operand forms one to one:
//   A, BA, SC ... and C, NZ, LT ...  register and condition words
//   #expr                            #nn, #hh, #bb, #pp or #mmnn, as the row's other
//                                    operands decide (ld a,#1 is #nn, ld ba,#1 is #mmnn)
//   [expr]                           [hhll]; for JP and INT, which have no [hhll] form,
//                                    the vector [kk]
//   [BR:expr]                        [BR:ll]; a plain [expr] never becomes [BR:ll],
//                                    however small the address
//   [HL] [IX] [IY]                   register indirect
//   [IX+expr] [IX-expr] [SP+expr]    [IX+dd] and the like; [IX+0] stays the
//                                    displacement form, [IX] is the plain one
//   [IX+L] [IY+L]                    the L-indexed forms
//   expr                             rr or qqrr of JRS/JRL/CARS/CARL/DJR: the target
//                                    address, from which the distance is computed
// So every text fits at most one row; the first row that fits is taken.  The
// generic `jr` and `car` are not in the table: the assembler picks the short
// or the long row by distance.
#pragma once

#include <string>
#include <vector>

#include "kit/asm88/statement.h"
#include "kit/isa/isa.h"

namespace kit::asm88 {

// The row of `mnemonic` (upper case) that the operands fit, or nullptr.
const isa::Instruction* match_instruction(const std::string& mnemonic,
                                          const std::vector<ParsedOperand>& operands);

std::string mismatch_message(const std::string& mnemonic, const std::string& operands);

}  // namespace kit::asm88
