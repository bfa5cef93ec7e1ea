// The exit status of each way a run can end.
#include <gtest/gtest.h>

#include "driver/exit_status.h"

namespace zem {
namespace {

// Several ends share a status, 255 among them, so the status alone does not tell a syntax error
// from a failed tool stage.
TEST(ExitStatus, EachEndHasItsStatus) {
  // Members left out of a result keep their defaults, so {} is a run without any error, and each
  // later group of rows sets the earlier members to Ok or None to reach its own.
  struct Case {
    const char* name;
    RunResult result;
    int status;
  } cases[] = {
      {"done", {}, 0},
      {"switch out of range", {CommandStatus::OutOfRange}, 255},
      {"usage", {CommandStatus::Usage}, 254},
      {"source not found", {CommandStatus::Ok, ErrorCode::FileNotFound}, 156},
      {"output not written", {CommandStatus::Ok, ErrorCode::WriteError}, 156},
      {"syntax error", {CommandStatus::Ok, ErrorCode::SyntaxError}, 255},
      {"type mismatch", {CommandStatus::Ok, ErrorCode::TypeMismatch}, 248},
      {"future not available", {CommandStatus::Ok, ErrorCode::FutureNotAvailable}, 157},
      {"failed tool stage", {CommandStatus::Ok, ErrorCode::None, ChainOutcome::Failed}, 255},
      {"missing library", {CommandStatus::Ok, ErrorCode::None, ChainOutcome::LibraryMissing}, 255},
  };
  // The name is printed on a mismatch, as the loop goes on through the remaining rows.
  for (const auto& c : cases) EXPECT_EQ(exit_status(c.result), c.status) << c.name;
}

}  // namespace
}  // namespace zem
