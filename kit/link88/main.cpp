// link88: links the objects and libraries named by the command file on
// standard input into an absolute file.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "kit/base/file_io.h"
#include "kit/base/tool.h"
#include "kit/link88/commands.h"
#include "kit/link88/help.h"
#include "kit/link88/linker.h"
#include "kit/object/object_file.h"

namespace {

// Without -o the image goes where the converter looks by default.
constexpr const char* kDefaultOutput = "xeq.a";

constexpr std::string_view kTool = "link88";

void report(const std::string& message) { kit::base::report(kTool, message); }

// All inputs together, each counted as often as it is named.
constexpr size_t kInputByteLimit = kit::base::InputLimits::kFileBytes;

// Reads one input and hands it to the linker as an object or a library,
// told apart by its first line.  `read_bytes` counts what the inputs so far
// took.
bool add_input(kit::link88::Linker& linker, const std::string& name, size_t& read_bytes) {
  std::string text;
  kit::base::InputLimits limits;
  limits.bytes = kInputByteLimit - read_bytes;
  if (std::optional<kit::base::ReadFailure> failure = kit::base::read_input_file(name, text, limits)) {
    if (failure->kind == kit::base::ReadFailure::Kind::Bytes) {
      failure->message = "the inputs are longer than " + kit::base::size_text(kInputByteLimit) + " together";
    }
    report(kit::base::failure_text(name, *failure));
    return false;
  }
  read_bytes += text.size();
  std::string error;
  std::optional<kit::object::ObjectInput> input = kit::object::parse_object_input(name, text, error);
  if (!input) {
    report(error);
    return false;
  }
  if (auto* library = std::get_if<kit::object::Library>(&*input)) {
    linker.add_library(std::move(*library), name);
  } else {
    linker.add_object(std::move(std::get<kit::object::ObjectFile>(*input)), name);
  }
  return true;
}

std::string output_name(const std::vector<kit::link88::Command>& commands) {
  std::string output = kDefaultOutput;
  for (const kit::link88::Command& command : commands) {
    if (command.kind == kit::link88::Command::Kind::Output) output = command.name;
  }
  return output;
}

// Reads the inputs and links them; nullopt after the diagnostics of a
// failure.
struct Linked {
  kit::object::AbsoluteImage image;
  kit::object::DebugInfo debug;
};

std::optional<Linked> link_image(const std::string& command_text, std::string& output) {
  std::vector<kit::link88::CommandError> command_errors;
  std::vector<kit::link88::Command> commands = kit::link88::parse_commands(command_text, command_errors);
  output = output_name(commands);
  for (const kit::link88::CommandError& error : command_errors) {
    report("command line " + std::to_string(error.line) + ": " + error.message);
  }
  if (!command_errors.empty()) return std::nullopt;
  kit::link88::Linker linker;
  size_t read_bytes = 0;
  bool inputs_ok = true;
  bool any_input = false;
  for (const kit::link88::Command& command : commands) {
    if (command.kind == kit::link88::Command::Kind::Location) {
      linker.set_location(command.section, command.address);
    }
    if (command.kind != kit::link88::Command::Kind::Input) continue;
    any_input = true;
    if (!add_input(linker, command.name, read_bytes)) inputs_ok = false;
  }
  if (!any_input) report("no object files given");
  if (!any_input || !inputs_ok) return std::nullopt;
  std::optional<kit::object::AbsoluteImage> image = linker.link();
  for (const std::string& line : linker.errors()) kit::base::report_line(line);
  if (!image) return std::nullopt;
  return Linked{std::move(*image), linker.debug_info()};
}

// The command file on standard input; nullopt after the message.
std::optional<std::string> read_command_file() {
  std::string text;
  if (std::optional<kit::base::ReadFailure> failure = kit::base::read_descriptor(0, text)) {
    if (failure->passed_a_limit()) {
      report("command line " + std::to_string(failure->line) + ": " + failure->message);
    } else {
      report("cannot read the command file: " + failure->message);
    }
    return std::nullopt;
  }
  return text;
}

// The debug file goes beside the absolute file (name.dbg); a failed link
// leaves neither, so no stale debug file describes another image.
int run(std::string& output) {
  std::optional<std::string> command_text = read_command_file();
  if (!command_text) return 1;
  std::optional<Linked> linked = link_image(*command_text, output);
  const std::string debug_name = kit::object::debug_file_name(output);
  if (!linked) {
    kit::base::fail_removing(debug_name);
    return kit::base::fail_removing(output);
  }
  if (debug_name != output) {
    if (const int status =
            kit::base::write_output(kTool, debug_name, kit::object::write_debug(linked->debug))) {
      return status;
    }
  }
  const int status = kit::base::write_output(kTool, output, kit::object::write_absolute(linked->image));
  if (status != 0) kit::base::fail_removing(debug_name);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;  // known once the command file is read
  return kit::base::run_guarded(
      kTool,
      [&] {
        if (kit::base::print_help_if_asked(argc, argv, kit::link88::kHelp)) return 0;
        if (argc > 1) {
          report(std::string("unexpected argument '") + argv[1] + "' (commands come on standard input)");
          return 1;
        }
        return run(output);
      },
      output);
}
