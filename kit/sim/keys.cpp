/*
 * Turns a key script into a list of strokes and hands them out one by one. The parser walks the
 * text with a single index, passing backslash escapes and brace groups to helpers that append to
 * the same list; the first error drops the whole result. A stroke with a nonzero idle_polls is a
 * pause, which the queue's two readers treat differently: waiting discards it, polling counts it
 * down.
 */
#include "kit/sim/keys.h"

#include <charconv>

#include "kit/base/hex.h"
#include "kit/base/text.h"

namespace kit::sim {

namespace {

struct NamedKey {
  const char* name;
  uint8_t code;
};
constexpr NamedKey kNamedKeys[] = {
    {"enter", key::kEnter}, {"up", key::kUp},       {"down", key::kDown},
    {"left", key::kLeft},   {"right", key::kRight}, {"bs", key::kBackSpace},
    {"esc", key::kEscape},  {"space", ' '},         {"tab", key::kTab},
};

// A {name} group, without its braces.
bool parse_named(std::string_view name, std::vector<KeyStroke>& out, std::string& error) {
  const std::string word = base::to_lower(name);
  for (const NamedKey& named : kNamedKeys) {
    if (word == named.name) {
      out.push_back({named.code, 0});
      return true;
    }
  }
  if (word == "idle") {
    out.push_back({0, 1});
    return true;
  }
  // from_chars takes no sign or leading space and reports overflow, so such counts end as unknown
  // keys. So does {idle 0}: a stroke with idle_polls 0 would be read as a key of code 0.
  if (word.rfind("idle ", 0) == 0) {
    const std::string_view count = std::string_view(word).substr(5);
    uint32_t polls = 0;
    auto [end, status] = std::from_chars(count.data(), count.data() + count.size(), polls);
    if (status == std::errc() && end == count.data() + count.size() && polls > 0) {
      out.push_back({0, polls});
      return true;
    }
  }
  error = "unknown key {" + std::string(name) + "}";
  return false;
}

// A backslash escape at script[i] ('\\'); advances i past it.
bool parse_escape(std::string_view script, size_t& i, std::vector<KeyStroke>& out, std::string& error) {
  if (i + 1 >= script.size()) {
    error = "a backslash at the end of the key script";
    return false;
  }
  const char c = script[i + 1];
  i += 2;
  switch (c) {
    case 'n':
    case 'r': out.push_back({key::kEnter, 0}); return true;
    case '\\':
    case '{': out.push_back({static_cast<uint8_t>(c), 0}); return true;
    case 'x': {
      // i is already past the backslash and the x here. For \x41, high = 4 and low = 1 give 4 << 4
      // | 1 = 41h.
      const int high = i < script.size() ? base::hex_digit(script[i]) : -1;
      const int low = i + 1 < script.size() ? base::hex_digit(script[i + 1]) : -1;
      if (high < 0 || low < 0) {
        error = "\\x needs two hexadecimal digits";
        return false;
      }
      out.push_back({static_cast<uint8_t>(high << 4 | low), 0});
      i += 2;
      return true;
    }
    default: error = std::string("unknown escape \\") + c + " in the key script"; return false;
  }
}

}  // namespace

std::optional<std::vector<KeyStroke>> parse_key_script(std::string_view script, std::string& error) {
  std::vector<KeyStroke> strokes;
  size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == '\\') {
      if (!parse_escape(script, i, strokes, error)) return std::nullopt;
    } else if (c == '{') {
      // For {up} at i = 0, close is 3, the name is the 2 characters from index 1, and i goes on to
      // 4.
      const size_t close = script.find('}', i);
      if (close == std::string_view::npos) {
        error = "a { without } in the key script";
        return std::nullopt;
      }
      if (!parse_named(script.substr(i + 1, close - i - 1), strokes, error)) return std::nullopt;
      i = close + 1;
    } else {
      if (c == '\n') {
        strokes.push_back({key::kEnter, 0});
      } else if (c != '\r') {
        strokes.push_back({static_cast<uint8_t>(c), 0});
      }
      ++i;
    }
  }
  return strokes;
}

std::optional<uint8_t> KeyQueue::wait_key() {
  while (!strokes_.empty() && strokes_.front().idle_polls > 0) strokes_.pop_front();
  if (strokes_.empty()) return std::nullopt;
  const uint8_t code = strokes_.front().code;
  strokes_.pop_front();
  return code;
}

uint8_t KeyQueue::poll(bool take) {
  if (strokes_.empty()) return 0;
  KeyStroke& next = strokes_.front();
  if (next.idle_polls > 0) {
    // A pause of 2 answers 0 twice and leaves the queue on the second poll, so the third sees the
    // next stroke.
    if (--next.idle_polls == 0) strokes_.pop_front();
    return 0;
  }
  const uint8_t code = next.code;
  // Without take the key stays in front, and the next poll or wait gets it again.
  if (take) strokes_.pop_front();
  return code;
}

}  // namespace kit::sim
