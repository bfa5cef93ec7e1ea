/*
 * Reduces a run to one byte by checking its steps in the order they ran: the first failure
 * decides, and a later step counts only when those before it passed.
 */
#include "driver/exit_status.h"

namespace zem {

namespace {

int low_byte(int result) { return result & 0xff; }

}  // namespace

int exit_status(const RunResult& result) {
  switch (result.command) {
    case CommandStatus::OutOfRange: return low_byte(-1);
    case CommandStatus::Usage: return low_byte(-2);
    case CommandStatus::Ok: break;
  }
  switch (result.compile) {
    case ErrorCode::None: break;
    // A failed write shares the status of a source that cannot be opened.
    case ErrorCode::WriteError: return low_byte(static_cast<int>(ErrorCode::FileNotFound));
    default: return low_byte(static_cast<int>(result.compile));
  }
  return result.chain == ChainOutcome::Done ? 0 : low_byte(-1);
}

}  // namespace zem
