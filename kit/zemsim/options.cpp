/*
 * Turns the argument list into one filled Options, or into nothing and an error text. A single
 * pass matches each argument by name: a switch sets its field, and an option with a value takes it
 * from after its equals sign or from the next argument. Both steps share one read position, so
 * taking a value also moves the walk past it. The first failure ends the parse; rules that span
 * several options are checked once the whole list is read.
 */
#include "kit/zemsim/options.h"

#include <charconv>
#include <cstdint>

#include "kit/base/file_io.h"

namespace kit::zemsim {

namespace {

// Every option with a value; Parser::value() takes one for no other.
constexpr std::string_view kValueOptions[] = {
    "-u",         "--user",         "--keys",      "--keys-file",        "--max-cycles",
    "--seed",     "--png",          "--png-scale", "--snapshot-on-wait", "--gif",
    "--gif-hold", "--debug-script", "--speed"};

// from_chars skips no blanks and takes no plus sign, and the end check refuses leftovers: 12x
// stops at the x and fails. An empty text or a number too big for the type fails too.
template <typename Number>
bool parse_number(const std::string& text, Number& value) {
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() && end == text.data() + text.size();
}

base::InputLimits key_file_limits() {
  base::InputLimits limits;
  limits.bytes = kKeyFileByteLimit;
  return limits;
}

// Strokes are appended, so several key options on one command line add up in the order given. A
// script that does not parse adds nothing.
bool add_keys(const std::string& script, Options& options, std::string& error) {
  auto strokes = sim::parse_key_script(script, error);
  if (!strokes) return false;
  options.keys.insert(options.keys.end(), strokes->begin(), strokes->end());
  return true;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, std::string& error)
      : arguments_(arguments), error_(error) {}

  std::optional<Options> parse() {
    while (index_ < arguments_.size()) {
      std::string argument = arguments_[index_++];
      if (!take(argument)) return std::nullopt;
    }
    // Help needs no image, so it is answered before that check; a bad argument anywhere in the
    // list has already failed by now.
    if (options_.help) return options_;
    if (options_.image.empty()) {
      failure("no image given");
      return std::nullopt;
    }
    // The terminal belongs to the picture while it plays.
    if (options_.live &&
        (options_.debug || !options_.debug_script.empty() || options_.trace || options_.events)) {
      failure("--live goes with none of --debug, --debug-script, --trace and --events");
      return std::nullopt;
    }
    return options_;
  }

 private:
  // One argument, with `--name=value` split into the name and its value.
  bool take(std::string argument) {
    // Without this a value left from an earlier argument would count as this one's.
    attached_.reset();
    if (argument.rfind("--", 0) == 0) {
      // The first equals sign splits, so --png=a=b.png names the file a=b.png. Arguments without
      // two leading dashes stay whole, which lets an image name hold an equals sign and makes -u=2
      // an unknown option.
      if (size_t equals = argument.find('='); equals != std::string::npos) {
        attached_ = argument.substr(equals + 1);
        argument.resize(equals);
      }
    }
    if (argument == "-h" || argument == "--help") return flag(options_.help);
    if (argument == "--screen") return flag(options_.screen);
    if (argument == "--dots") return flag(options_.dots);
    if (argument == "--trace") return flag(options_.trace);
    if (argument == "--events") return flag(options_.events);
    if (argument == "--stats") return flag(options_.stats);
    if (argument == "--debug") return flag(options_.debug);
    if (argument == "--debug-script") {
      if (!value(argument, options_.debug_script)) return false;
      // The text read is dropped and only the name is kept; an unreadable file already fails the
      // parse.
      if (!base::read_file(options_.debug_script)) {
        return failure("cannot read the debug script " + options_.debug_script);
      }
      return true;
    }
    if (argument == "-u" || argument == "--user") return number(argument, options_.user, 1, 4);
    if (argument == "--max-cycles") {
      options_.max_cycles_given = true;
      return number(argument, options_.max_cycles, uint64_t{0}, UINT64_MAX);
    }
    if (argument == "--live") return flag(options_.live);
    if (argument == "--speed") return speed(argument);
    if (argument == "--seed") return number(argument, options_.seed, uint32_t{0}, UINT32_MAX);
    if (argument == "--png-scale") return number(argument, options_.png_scale, 1, 16);
    if (argument == "--png") return value(argument, options_.png);
    if (argument == "--snapshot-on-wait") return value(argument, options_.snapshot_folder);
    if (argument == "--gif") return value(argument, options_.gif);
    if (argument == "--gif-hold") return seconds(argument, options_.gif_hold);
    if (argument == "--keys") {
      std::string script;
      return value(argument, script) && add_keys(script, options_, error_);
    }
    if (argument == "--keys-file") {
      std::string path;
      if (!value(argument, path)) return false;
      std::string script;
      if (std::optional<base::ReadFailure> problem = base::read_input_file(path, script, key_file_limits())) {
        if (problem->passed_a_limit()) return failure(base::failure_text(path, *problem));
        return failure("cannot read the key file " + path + ": " + problem->message);
      }
      return add_keys(script, options_, error_);
    }
    // A lone dash passes this test and is taken as the image name.
    if (argument.size() > 1 && argument[0] == '-') return failure("unknown option " + argument);
    if (!options_.image.empty()) {
      return failure("more than one image given: " + options_.image + ", " + argument);
    }
    options_.image = argument;
    return true;
  }

  // A positive factor (1, 2, 0.5), or max.
  bool speed(const std::string& name) {
    std::string text;
    if (!value(name, text)) return false;
    if (text == "max") {
      // 0 can stand for max because the check below refuses it as a typed factor.
      options_.speed = 0;
      return true;
    }
    double parsed = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The negated comparison also refuses nan, which from_chars accepts; inf fails at the upper
    // bound.
    if (status != std::errc() || end != text.data() + text.size() || !(parsed > 0) || parsed > 1e6) {
      return failure(name + " needs a factor above 0 (1 is the device's speed) or max, not '" + text + "'");
    }
    options_.speed = parsed;
    return true;
  }

  // A time from 0 to 60 seconds, in decimals.
  bool seconds(const std::string& name, double& target) {
    std::string text;
    if (!value(name, text)) return false;
    double parsed = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (status != std::errc() || end != text.data() + text.size() || !(parsed >= 0) || parsed > 60) {
      return failure(name + " needs a number of seconds from 0 to 60, not '" + text + "'");
    }
    target = parsed;
    return true;
  }

  // attached_ is set when the argument came with an equals sign, so --trace=yes fails instead of
  // losing the yes.
  bool flag(bool& target) {
    if (attached_) return failure("the option takes no value");
    target = true;
    return true;
  }

  // The table check ties take() to option_takes_value(): an option read here but left out of
  // kValueOptions fails on its first use, rather than letting other callers mistake its value for
  // an image.
  bool value(const std::string& name, std::string& target) {
    if (!option_takes_value(name)) return failure("zemsim's table of options with a value misses " + name);
    if (attached_) {
      target = *attached_;
      return true;
    }
    if (index_ >= arguments_.size()) return failure(name + " needs a value");
    target = arguments_[index_++];
    return true;
  }

  // Both bounds are allowed values, and the target keeps its old content unless the text passes:
  // --user 4 is stored, --user 5 fails.
  template <typename Number>
  bool number(const std::string& name, Number& target, Number low, Number high) {
    std::string text;
    if (!value(name, text)) return false;
    Number parsed{};
    if (!parse_number(text, parsed) || parsed < low || parsed > high) {
      return failure(name + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not '" + text + "'");
    }
    target = parsed;
    return true;
  }

  bool failure(const std::string& message) {
    error_ = message;
    return false;
  }

  // These refer to the caller's objects, which must outlive the parser; parse_options() uses it
  // within one expression.
  const std::vector<std::string>& arguments_;
  std::string& error_;
  Options options_;
  size_t index_ = 0;
  std::optional<std::string> attached_;
};

}  // namespace

// Compares the whole name, so a caller has to cut off an attached value first: --png matches,
// --png=a.png does not.
bool option_takes_value(std::string_view name) {
  for (std::string_view option : kValueOptions) {
    if (option == name) return true;
  }
  return false;
}

std::optional<Options> parse_options(const std::vector<std::string>& arguments, std::string& error) {
  return Parser(arguments, error).parse();
}

}  // namespace kit::zemsim
