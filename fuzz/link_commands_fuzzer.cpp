// link88's command file on arbitrary bytes: every command and every error
// names a line of the file, addresses are 24-bit, and names hold no line
// end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "kit/link88/commands.h"

using namespace kit::link88;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                    (text.empty() || text.back() == '\n' ? 0 : 1);
  std::vector<CommandError> errors;
  const std::vector<Command> commands = parse_commands(text, errors);
  for (const Command& command : commands) {
    if (command.line < 1 || command.line > lines) kit::fuzz::fail("a command of no line", text);
    if (command.address > 0xFFFFFF) kit::fuzz::fail("an address beyond 24 bits", text);
    if (command.name.find('\n') != std::string::npos) kit::fuzz::fail("a name with a line end", text);
    if (command.kind != Command::Kind::Location && command.name.empty()) {
      kit::fuzz::fail("an empty name", text);
    }
  }
  for (const CommandError& error : errors) {
    if (error.line < 1 || error.line > lines) kit::fuzz::fail("an error of no line", error.message);
    if (error.message.empty()) kit::fuzz::fail("an error without a message", text);
  }
  return 0;
}
