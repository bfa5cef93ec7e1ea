// Speed of the simulator's processor on a CPU-bound loop.
//
// Run by hand after a release build:
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j --target kit_sim
//   g++ -O2 -std=c++20 -I. bench/sim_speed.cpp build/kit/libkit_sim.a build/kit/isa/libkit_isa.a -o sim_speed
//   ./sim_speed [bus-cycles]
//
// The loop is the kind of code a compiled program spends its time in: loads
// and stores through HL in another page, 8- and 16-bit arithmetic, a compare
// and conditional branch, a call and return with banked pushes, a DJR
// counter.  It runs until the cycle limit; the program prints simulated bus
// cycles per host second and the ratio to the device's 2 million per second.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/sim/cpu.h"
#include "kit/sim/memory.h"

namespace {

constexpr double kDeviceCyclesPerSecond = 2e6;  // 4 MHz clock, 2 clocks a bus cycle

// At logical 1000h of bank 0.  Offsets of relative branches count from the
// branch's last byte.
const std::vector<uint8_t> kProgram = {
    0xCF, 0x6E, 0x00, 0xE0,  // 1000 LD SP,#0E000h
    0xCE, 0xC5, 0x01,        // 1004 LD EP,#01h        data in page 1
    0xC5, 0x00, 0x40,        // 1007 LD HL,#4000h
    0xB1, 0x00,              // 100A outer: LD B,#00h  256 rounds
    0x45,                    // 100C inner: LD A,[HL]
    0x02, 0x03,              // 100D ADD A,#03h
    0x68,                    // 100F LD [HL],A
    0x91,                    // 1010 INC HL
    0x32, 0x80,              // 1011 CP A,#80h
    0xE4, 0x03,              // 1013 JRS C,skip
    0xF0, 0x05,              // 1015 CARS sub
    0xF5, 0xF4,              // 1017 skip: DJR NZ,inner
    0xF1, 0xF0,              // 1019 JRS outer
    0xA0,                    // 101B sub: PUSH BA
    0xCF, 0xC0,              // 101C LD BA,[HL]
    0xC0, 0x01, 0x00,        // 101E ADD BA,#0001h
    0xCF, 0xC4,              // 1021 LD [HL],BA
    0xA8,                    // 1023 POP BA
    0xF8,                    // 1024 RET
};

}  // namespace

int main(int argc, char** argv) {
  const uint64_t limit = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 1000000000ull;
  kit::sim::Memory memory;
  memory.load(0x001000, kProgram);
  memory.poke_word(0x000000, 0x1000);  // the reset vector
  kit::sim::Cpu cpu(memory);
  cpu.reset();
  cpu.set_cycle_limit(limit);

  const auto start = std::chrono::steady_clock::now();
  const kit::sim::Stop stop = cpu.run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  if (stop != kit::sim::Stop::CycleLimit) {
    std::fprintf(stderr, "sim_speed: stopped early: %s\n%s\n", kit::sim::stop_name(stop),
                 cpu.register_text().c_str());
    return 1;
  }
  const double cycles_per_second = static_cast<double>(cpu.cycles()) / elapsed.count();
  std::printf("bus cycles:          %llu\n", static_cast<unsigned long long>(cpu.cycles()));
  std::printf("instructions:        %llu\n", static_cast<unsigned long long>(cpu.instructions()));
  std::printf("host seconds:        %.3f\n", elapsed.count());
  std::printf("bus cycles / second: %.0f\n", cycles_per_second);
  std::printf("ratio to the device: %.1f (target 100)\n", cycles_per_second / kDeviceCyclesPerSecond);
  return 0;
}
