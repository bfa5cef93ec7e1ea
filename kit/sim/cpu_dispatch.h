// The processor's dispatch: for each of the three opcode maps (no prefix,
// CE, CF) the executor (its form's number) of every opcode, chosen once from
// the instruction table.  Internal to kit/sim.
#pragma once

#include <array>
#include <vector>

#include "kit/isa/isa.h"
#include "kit/sim/cpu.h"

namespace kit::sim::detail {

struct Dispatch {
  std::array<Slot, 256> base{};
  std::array<Slot, 256> ce{};
  std::array<Slot, 256> cf{};
  std::vector<const isa::Instruction*> missing;  // documented rows without an executor
};

// Built on first use; shared by every Cpu, never changed afterwards.
const Dispatch& dispatch();

}  // namespace kit::sim::detail
