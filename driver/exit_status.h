// The exit status of a run of zem.
#pragma once

#include "compiler/compile_unit.h"
#include "driver/command_line.h"
#include "toolchain/toolchain.h"

namespace zem {

// How each step of a run ended; a step that did not run keeps its default.
struct RunResult {
  CommandStatus command = CommandStatus::Ok;  // reading the switches
  ErrorCode compile = ErrorCode::None;        // compiling the source
  ChainOutcome chain = ChainOutcome::Done;    // the tool chain
};

// The status is the low 8 bits of the 16-bit result the compiler has always
// returned (the system keeps 8 bits of what main returns):
//   0    everything requested was done
//   255  a switch value out of range (-1), or a failed tool stage (-1)
//   254  the usage text (-2)
//   156  the source cannot be opened or the output cannot be written (-100)
//   else the code of the last faulty source line: 255 syntax error (-1),
//        254 illegal function call (-2), ... 248 type mismatch (-8),
//        157 a feature not available (-99)
int exit_status(const RunResult& result);

}  // namespace zem
