// zemsim: runs an S-record image on the simulated device.
//
//   zemsim [options] name.psa
//
// The exit status tells how the run ended (kit::sim::Outcome); every
// status but 0 comes with a message, and for a run that went wrong the
// source line and calls (when name.dbg is beside the image) and a register
// dump, on standard error.  --debug and --debug-script run the debugger,
// --live plays the program in the terminal.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/base/file_io.h"
#include "kit/base/tool.h"
#include "kit/sim/device.h"
#include "kit/sim/srecord.h"
#include "kit/zemsim/debugger.h"
#include "kit/zemsim/help.h"
#include "kit/zemsim/live.h"
#include "kit/zemsim/options.h"
#include "kit/zemsim/pictures.h"
#include "kit/zemsim/png_output.h"
#include "kit/zemsim/program_map.h"

namespace {

using kit::sim::Device;
using kit::sim::Outcome;

// The enumerators' values are the exit statuses themselves, so renumbering Outcome changes what
// scripts see.
int status_of(Outcome outcome) { return static_cast<int>(outcome); }

// Returns the status, so that a caller can report and leave in one statement.
int fail(Outcome outcome, const std::string& message) {
  std::cerr << "zemsim: " << message << '\n';
  return status_of(outcome);
}

void dump_registers(const kit::sim::Cpu& cpu) {
  const kit::sim::Registers& r = cpu.regs();
  char pc[48];
  // PC is shown twice: as the register holds it, and as the address that code_address makes of it,
  // which is the one the debug file's places are looked up by.
  std::snprintf(pc, sizeof pc, "PC=%04X (at %06X) ", r.pc, cpu.code_address(r.pc));
  std::cerr << "  " << pc << cpu.register_text() << '\n'
            << "  after " << cpu.instructions() << " instructions, " << cpu.cycles() << " bus cycles\n";
}

std::string image_error(const std::string& path, const kit::sim::SRecordError& problem) {
  return path + (problem.line > 0 ? "(" + std::to_string(problem.line) + ")" : std::string()) + ": " +
         problem.message;
}

bool read_image(const std::string& path, kit::sim::SRecordImage& image, std::string& error) {
  std::string text;
  if (std::optional<kit::base::ReadFailure> failure = kit::base::read_input_file(path, text)) {
    // For a file over a limit failure_text words the whole message; other failures get theirs
    // here.
    error = failure->passed_a_limit() ? kit::base::failure_text(path, *failure)
                                      : "cannot read " + path + ": " + failure->message;
    return false;
  }
  kit::sim::SRecordError problem;
  auto parsed = kit::sim::read_srecords(text, problem);
  if (!parsed) {
    error = image_error(path, problem);
    return false;
  }
  // Assigned only after a full parse, so on failure the caller's image is as it was.
  image = std::move(*parsed);
  return true;
}

// The pictures asked for, after the run whatever its outcome.
bool write_outputs(const kit::zemsim::Options& options, const Device& device,
                   kit::zemsim::RunPictures& pictures) {
  std::string error;
  // A failure here is reported but does not stop the other outputs; `taken` carries it to the
  // result, so a PNG written well afterwards does not hide it.
  const bool taken = pictures.finish(error);
  if (!taken) std::cerr << "zemsim: " << error << '\n';
  if (options.screen) std::cout << device.text_screen().shown_text();
  if (options.dots) std::cout << device.lcd().picture();
  // Standard output is buffered apart from standard error; flushed here, the screen and dots come
  // out before the messages that follow.
  std::cout.flush();
  if (options.png.empty()) return taken;
  if (kit::zemsim::write_lcd_png(device.lcd(), options.png_scale, options.png, error)) return taken;
  std::cerr << "zemsim: " << error << '\n';
  return false;
}

kit::zemsim::PictureSettings picture_settings(const kit::zemsim::Options& options) {
  kit::zemsim::PictureSettings settings;
  settings.snapshot_folder = options.snapshot_folder;
  settings.gif = options.gif;
  // One scale serves the snapshots, the GIF and the final PNG.
  settings.scale = options.png_scale;
  settings.gif_hold = options.gif_hold;
  // In live play the GIF follows the terminal's time instead of the device's time plus holds.
  settings.wall_clock = options.live;
  return settings;
}

void print_stats(const kit::sim::Cpu& cpu, double seconds) {
  // A run too short to measure gives 0 instead of a division by zero. 10,000,000 cycles in 0.5 s
  // are 20,000,000 a second, printed as 10.0 x the device.
  const double per_second = seconds > 0 ? static_cast<double>(cpu.cycles()) / seconds : 0;
  std::fprintf(stderr,
               "zemsim: %llu instructions, %llu bus cycles in %.3f s: %.0f cycles/s, %.1f x the device\n",
               static_cast<unsigned long long>(cpu.instructions()),
               static_cast<unsigned long long>(cpu.cycles()), seconds, per_second, per_second / 2e6);
}

// The debug file beside the image, when there is one; one that does not
// parse is named and left out.
std::optional<kit::zemsim::ProgramMap> load_map(const std::string& image) {
  std::string error;
  std::optional<kit::zemsim::ProgramMap> map = kit::zemsim::ProgramMap::beside(image, error);
  // An empty error means that there is simply no debug file, which is no problem and is passed
  // over in silence.
  if (!map && !error.empty()) std::cerr << "zemsim: " << error << " (going on without it)\n";
  return map;
}

// A fault's source line and the calls that led there.
void report_place(const kit::zemsim::ProgramMap& map, Device& device, const kit::sim::RunResult& result) {
  const kit::sim::Cpu& cpu = device.cpu();
  // The fault's own address is preferred, since the PC may have moved on by the time the run
  // stopped.
  const uint32_t at = result.at.value_or(cpu.code_address(cpu.regs().pc));
  for (const std::string& line :
       map.where_lines(device.memory(), at, cpu.regs().sp, kit::sim::system_area::kStackTop)) {
    std::cerr << "  " << line << '\n';
  }
}

// The debugger's session on standard input or the script; the run's end,
// or nothing when the commands ended first.
std::optional<kit::sim::RunResult> debug(const kit::zemsim::Options& options, Device& device,
                                         const kit::zemsim::ProgramMap& map) {
  kit::zemsim::Debugger debugger(device, map, std::cout);
  // When both --debug and --debug-script are given, the script is used and standard input is left
  // alone.
  if (!options.debug_script.empty()) {
    std::ifstream script(options.debug_script);
    debugger.session(script);
  } else {
    debugger.session(std::cin);
  }
  // The debugger's answers have to be out before the caller writes the outcome to standard error.
  std::cout.flush();
  return debugger.result();
}

// The run in the terminal; its end is told once the terminal is back.
int live(const kit::zemsim::Options& options, Device& device, const kit::zemsim::ProgramMap* map,
         kit::zemsim::RunPictures& pictures) {
  kit::zemsim::LiveOptions live_options;
  live_options.speed = options.speed;
  // The default limit is meant for batch runs: its 1,000,000,000 cycles are 500 s at the device's
  // speed, and play would end after some eight minutes. Only a limit given on the command line
  // counts here.
  live_options.max_cycles = options.max_cycles_given ? options.max_cycles : 0;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  const std::optional<kit::zemsim::LiveResult> result =
      kit::zemsim::run_live(device, map, live_options, error);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The terminal was refused and the program has not run, so no pictures are written.
  if (!result) return fail(Outcome::CommandLine, error);
  // run_live has returned and the terminal is restored, so this text stays on the normal screen.
  // It is written after a signal or the quit key as well.
  const bool written = write_outputs(options, device, pictures);
  if (options.stats) print_stats(device.cpu(), elapsed.count());
  // Looked at first, because after a signal the run may also hold an outcome.
  if (result->signal != 0) {
    std::cerr << "zemsim: stopped by signal " << result->signal << '\n';
    // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130.
    return 128 + result->signal;
  }
  if (!result->run) {
    const kit::sim::Cpu& cpu = device.cpu();
    std::cerr << "zemsim: quit after " << cpu.cycles() << " bus cycles"
              << (map ? ", at " + map->describe_address(cpu.code_address(cpu.regs().pc)) : std::string())
              << '\n';
    // Quitting is a normal end, so only a failed output makes the status other than 0.
    return written ? 0 : status_of(Outcome::OutputFailed);
  }
  if (result->run->outcome != Outcome::Returned) {
    std::cerr << "zemsim: " << result->run->message << '\n';
    if (map) report_place(*map, device, *result->run);
    dump_registers(device.cpu());
    // The program's own failure outranks a failed output, which write_outputs has already
    // reported.
    return status_of(result->run->outcome);
  }
  return written ? 0 : status_of(Outcome::OutputFailed);
}

// Takes a run from the image to the exit status. The steps build on each other: the image is
// loaded before a user application is started from it, and keys, seed, limit, logs and the
// observer are set before the first frame or instruction of the run.
int run(const kit::zemsim::Options& options) {
  kit::sim::SRecordImage image;
  std::string error;
  if (!read_image(options.image, image, error)) return fail(Outcome::BadImage, error);

  auto device = std::make_unique<Device>();
  kit::sim::SRecordError problem;
  if (!device->load(image, problem)) return fail(Outcome::BadImage, image_error(options.image, problem));
  if (!device->start_user(options.user, error)) return fail(Outcome::EmptySlot, error);
  device->set_keys(options.keys);
  device->set_seed(options.seed);
  device->set_cycle_limit(options.max_cycles);
  if (options.events) device->set_event_log(&std::cout);
  if (options.trace) device->set_trace(&std::cout);

  // A batch run reads the debug file only to report a fault.
  const bool debugging = options.debug || !options.debug_script.empty();
  std::optional<kit::zemsim::ProgramMap> map;
  if (debugging || options.live) map = load_map(options.image);
  if (debugging && !map) {
    return fail(Outcome::CommandLine, "--debug needs the debug file " +
                                          kit::object::debug_file_name(options.image) + " beside the image");
  }

  kit::zemsim::RunPictures pictures(*device, picture_settings(options));
  // A failure here ends the command before the run, not after a long one whose pictures could not
  // be kept.
  if (!pictures.prepare(error)) return fail(Outcome::OutputFailed, error);
  // The device calls an observer only when snapshots or a GIF were asked for; the final PNG needs
  // none, as it is made from the LCD after the run.
  if (!options.snapshot_folder.empty() || !options.gif.empty()) device->set_observer(&pictures);

  if (options.live) return live(options, *device, map ? &*map : nullptr, pictures);

  // The clock covers the run alone, so that --stats does not count loading the image or writing
  // the pictures.
  const auto start = std::chrono::steady_clock::now();
  std::optional<kit::sim::RunResult> result;
  if (debugging) {
    result = debug(options, *device, *map);
  } else {
    result = device->run();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const bool written = write_outputs(options, *device, pictures);
  if (options.stats) print_stats(device->cpu(), elapsed.count());
  // `result` is empty when the debugger's commands ended before the program did; that counts as a
  // normal end.
  if (result && result->outcome != Outcome::Returned) {
    std::cerr << "zemsim: " << result->message << '\n';
    // A batch run comes here without a map, and the file is read now that there is a fault to
    // place.
    if (!map) map = load_map(options.image);
    if (map) report_place(*map, *device, *result);
    dump_registers(device->cpu());
    return status_of(result->outcome);
  }
  return written ? 0 : status_of(Outcome::OutputFailed);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before any output. From here on the C++ streams and stdio keep separate buffers,
  // so text sent through both can change order unless it is flushed.
  std::ios::sync_with_stdio(false);
  return kit::base::run_guarded("zemsim", [&] {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto options = kit::zemsim::parse_options(arguments, error);
    if (!options) {
      // After an error the usage goes to standard error with a failure status; asked for with
      // --help it goes to standard output with status 0, so it can be piped.
      std::cerr << "zemsim: " << error << '\n' << kit::zemsim::kHelp;
      return status_of(Outcome::CommandLine);
    }
    if (options->help) {
      std::cout << kit::zemsim::kHelp;
      return 0;
    }
    return run(*options);
  });
}
