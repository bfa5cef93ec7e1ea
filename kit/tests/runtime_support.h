// Small assembler programs that call the run-time routines: built with the
// kit's tools, linked with the real zem.o, zemux.o and zem.lib from the
// build's kit/lib, and run in-process on the simulated processor, which
// starts them through the user slot as the device does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/object/absolute_file.h"
#include "kit/sim/cpu.h"
#include "kit/sim/memory.h"

namespace kit::runtime_test {

using namespace kit::object;

// The program's text: `code` runs after the program has set EP, XP and YP
// to its page and is followed by the return to the system; `constants` are
// lines in the code section after that (string literals); `data` lines are
// the data section.  Run-time names (__xxx) in `code` are declared external.
struct TestProgram {
  std::string code;
  std::string constants;
  std::string data;
};

// A program ready to run: what the build left, the loaded memory, and the
// processor afterwards.
class RuntimeMachine {
 public:
  static constexpr uint8_t kProgramPage = 0x10;

  explicit RuntimeMachine(const TestProgram& program);

  // False (with the tools' messages in build_log()) when the program did
  // not build; every other call then fails the test.
  bool built() const { return image_.has_value(); }
  const std::string& build_log() const { return build_log_; }
  const AbsoluteImage& image() const { return *image_; }

  // Runs from the user slot until the program returns to the system and
  // expects that it did, with the page registers as the program set them.
  void run();

  sim::Registers& regs() { return cpu_.regs(); }
  sim::Memory& memory() { return memory_; }

  uint32_t address(const std::string& symbol) const;
  std::string string_at(const std::string& symbol) const;
  void put_bytes(const std::string& symbol, const std::vector<uint8_t>& bytes);

  // The graphics screen __gbuf: a dot (clear off the screen), and a rectangle of it as lines of
  // '#' (set) and '.' (clear) joined by '\n'.
  bool dot(int x, int y) const;
  std::string picture(int x, int y, int width, int height) const;
  // Every set dot of the screen as "x,y" items in row order.
  std::vector<std::string> set_dots() const;
  // Sets the dots of __gbuf from a picture like those of picture().
  void draw(int x, int y, const std::string& picture);

 private:
  void build(const TestProgram& program);
  void load();
  uint32_t start_through_slot();
  sim::Stop run_to_system_return();

  sim::Memory memory_;
  sim::Cpu cpu_{memory_};
  std::optional<AbsoluteImage> image_;
  std::string build_log_;
};

// The bytes of a string literal line for `constants`/`data`: "label:\tdb\t...,0".
std::string string_line(const std::string& label, const std::string& text);

// A case's text as part of a readable test name: letters and digits kept,
// blanks and commas one underscore, any other byte its hex code ("xC1");
// an empty text is "empty", one longer than 12 bytes its length and first
// byte ("150_y").
std::string text_part(std::string_view text);
// A case's description as a test name: "a steep line" is "a_steep_line".
std::string description_part(std::string_view description);
// The routine's name without its leading underscores.
std::string routine_part(std::string_view routine);

}  // namespace kit::runtime_test
