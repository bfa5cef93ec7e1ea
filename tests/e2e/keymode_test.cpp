// KEYMODE n, compiled by zem and run in zemsim, sets the key bits of row n
// of the device services' data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e_support.h"
#include "kit/services/services.h"

namespace e2e {
namespace {

// The compiler's KEYMODE n sets the key bits of the table's row n: the
// program runs through the kit and zemsim logs the mode.
TEST(E2eKeymode, SetsTheBitsOfItsRow) {
  for (const kit::services::KeyMode& mode : kit::services::key_modes()) {
    const auto folder = compile("KEYMODE " + std::to_string(mode.selector) + "\nEND\n");
    const SimulatorRun run = simulate(folder, {"--events"});
    ASSERT_EQ(run.status, 0) << run.error;
    char logged[64];
    std::snprintf(logged, sizeof logged, "key mode %02Xh (%s)", mode.bits,
                  kit::services::key_bit_names(mode.bits).c_str());
    bool found = false;
    for (const std::string& line : run.screen) {
      found = found || line.find(logged) != std::string::npos;
    }
    EXPECT_TRUE(found) << "KEYMODE " << mode.selector << " (" << mode.expression << "): no \"" << logged
                       << '"';
  }
}

}  // namespace
}  // namespace e2e
