// The keyboard of the simulated device: keys come from a script, in order.
//
// Script syntax: every character stands for the key of its code, except
//   \n or \r or {enter}   the Enter key (0Dh); a line feed in the text too
//   \xNN                  the key of code NNh (two hexadecimal digits)
//   \\  \{                a backslash, an opening brace
//   {up} {down} {left} {right} {bs} {esc} {space} {tab}
//                         the special keys (names in any case)
//   {idle} {idle N}       no key for the next 1 (or N) polls by InKey or
//                         SenseKey; services that wait pass over it
// A carriage return in the text is ignored, so CR LF line ends type one
// Enter.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::sim {

namespace key {
constexpr uint8_t kBackSpace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kRight = 0x1C;
constexpr uint8_t kLeft = 0x1D;
constexpr uint8_t kUp = 0x1E;
constexpr uint8_t kDown = 0x1F;
}  // namespace key

struct KeyStroke {
  uint8_t code = 0;
  uint32_t idle_polls = 0;  // > 0: not a key but a pause of this many polls
};

// Parses a script; on an error returns nothing and sets `error`.
std::optional<std::vector<KeyStroke>> parse_key_script(std::string_view script, std::string& error);

class KeyQueue {
 public:
  KeyQueue() = default;
  explicit KeyQueue(const std::vector<KeyStroke>& strokes) : strokes_(strokes.begin(), strokes.end()) {}

  // For the services that wait: the next key, skipping pauses; nothing when
  // the script is used up.
  std::optional<uint8_t> wait_key();
  // For the services that poll: 0 during a pause (using one poll of it) or
  // when the script is used up, else the next key, taken when `take`.
  uint8_t poll(bool take);

  bool empty() const { return strokes_.empty(); }

 private:
  std::deque<KeyStroke> strokes_;
};

}  // namespace kit::sim
