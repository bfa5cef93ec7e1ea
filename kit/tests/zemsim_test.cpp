// zemsim as a program: its options, outputs and exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "chain_support.h"
#include "device_support.h"
#include "kit/base/hex.h"
#include "kit/isa/isa.h"

#ifdef KIT_HAVE_LIBPNG
#include <png.h>
#endif

namespace kit::device_test {
namespace {

namespace fs = std::filesystem;
using chain_test::ProgramResult;
using device_test::srecord;

// An image of `program` at 101000h with the slot of user 1 pointing at it.
fs::path write_image(const fs::path& folder, const Program& program, const std::vector<uint8_t>& data = {}) {
  // The records carry three-byte addresses: a header, the slot, the code, the data if there is
  // any, and an end record with the start address.
  std::string text = srecord('0', 0, 2, {'t'});
  // The slot at 100210h holds the address 101000h as a word with the low byte first (00 10 for
  // 1000h), then the page 10h and a zero byte. slot.s in the chain test below builds the same four
  // bytes with the assembler.
  text += srecord('2', 0x100210, 3, {0x00, 0x10, 0x10, 0x00});
  text += srecord('2', kCodeAddress, 3, program.code());
  if (!data.empty()) text += srecord('2', kDataAddress, 3, data);
  text += srecord('8', kCodeAddress, 3, {});
  const fs::path image = folder / "t.psa";
  chain_test::write_text(image, text);
  return image;
}

// Runs with `folder` as the current folder, so tests can give plain names such as "bad.psa" or
// "lcd.png" and find the files there. The program's path goes in front of the caller's options.
ProgramResult zemsim(const fs::path& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), chain_test::kit_tool("zemsim"));
  return chain_test::run_program({arguments, folder, "", ""});
}

// Only the two prints are written here; the trace test below shows that page loads come before a
// Program's own calls and a return jump after them.
Program hello() {
  Program program;
  program.a('H').api("PutChar2").a('I').api("PutChar2");
  return program;
}

TEST(Zemsim, RunsAnImageAndPrintsTheTextScreen) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  const ProgramResult run = zemsim(folder, {"--screen", write_image(folder, hello()).string()});
  EXPECT_EQ(run.status, 0) << run.error;
  // The whole output is compared, so the two blank lines after HI count too.
  EXPECT_EQ(run.output, "HI\n\n\n");
  EXPECT_EQ(run.error, "");
}

// Asks the decoder for the lowest second byte it has no instruction for after CE, so the
// "undocumented" case follows the instruction table instead of a fixed number. The result is also
// 0 if every byte decodes.
uint8_t undocumented_after_ce() {
  for (int second = 0; second < 256; ++second) {
    if (!isa::decode(0xCE, static_cast<uint8_t>(second))) return static_cast<uint8_t>(second);
  }
  return 0;
}

// One run that starts but doesn't end normally. `error` is looked for anywhere in standard error,
// so it needs to be only the telling part of the message.
struct StatusCase {
  const char* what;
  Program program;
  std::vector<std::string> options;  // before the image's name
  int status;
  const char* error;  // a part of standard error
};

// A case prints as its name in failure messages.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.what; }

// The fixture has no state; each case makes its own scratch folder in the test body.
class ZemsimStatus : public ::testing::TestWithParam<StatusCase> {};

// The image name goes last, after the options of the case. The status must match exactly, and
// "PC=" stands for the register dump that has to come with the message.
TEST_P(ZemsimStatus, EndsWithItsStatusAMessageAndTheRegisters) {
  const StatusCase& c = GetParam();
  const fs::path folder = chain_test::fresh_scratch_folder();
  std::vector<std::string> arguments = c.options;
  arguments.push_back(write_image(folder, c.program).string());
  const ProgramResult run = zemsim(folder, arguments);
  EXPECT_EQ(run.status, c.status) << run.error;
  EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("PC="), std::string::npos) << run.error;
}

// The lambda makes `what` a part of the test's name, so it must be unique and hold only letters,
// digits and underscores. Each program is built to reach one ending: keys_exhausted calls GetChar
// twice with the single key "a", so the second call finds the script empty, and zero_division
// loads A, the divisor, with 0 first.
INSTANTIATE_TEST_SUITE_P(
    ZemsimCases, ZemsimStatus,
    ::testing::Values(
        StatusCase{"cycle_limit",
                   std::move(Program().bytes({0xF1, 0xFF})),
                   {"--max-cycles", "1000"},
                   6,
                   "cycle limit"},
        StatusCase{"keys_exhausted",
                   std::move(Program().api("GetChar").api("GetChar")),
                   {"--keys", "a"},
                   7,
                   "key script"},
        StatusCase{"zero_division", std::move(Program().a(0).bytes({0xCE, 0xD9})), {}, 5, "division by zero"},
        StatusCase{"undocumented",
                   std::move(Program().bytes({0xCE, undocumented_after_ce()})),
                   {},
                   4,
                   "undocumented opcode"},
        StatusCase{"halt", std::move(Program().bytes({0xCE, 0xAE})), {}, 9, "HALT"},
        StatusCase{"stray_interrupt", std::move(Program().bytes({0xFC, 0x10})), {}, 8, "INT [10h]"}),
    [](const auto& info) { return std::string(info.param.what); });

// The placeholders are needed because the table is written before the scratch folder and its image
// exist.
struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;  // "IMAGE" stands for a good image, "GARBAGE" for a bad one
  int status;
  const char* error;
};

// The statuses fall into groups: 1 for the command line, 2 for an image that can't be read, 3 for
// an empty slot. The loop uses EXPECT with the case's name, so one failing case doesn't hide the
// others.
TEST(Zemsim, RefusesBadCommandLinesImagesAndSlots) {
  const RefusalCase cases[] = {
      {"unknown_option", {"--fast", "IMAGE"}, 1, "unknown option --fast"},
      {"bad_number", {"--max-cycles", "lots", "IMAGE"}, 1, "--max-cycles needs a number"},
      {"user_range", {"-u", "5", "IMAGE"}, 1, "-u needs a number from 1 to 4"},
      {"no_value", {"IMAGE", "--keys"}, 1, "--keys needs a value"},
      {"bad_key_escape", {"--keys", "\\q", "IMAGE"}, 1, "unknown escape"},
      {"no_key_file", {"--keys-file", "none.txt", "IMAGE"}, 1, "cannot read the key file"},
      {"no_image", {"--screen"}, 1, "no image"},
      {"two_images", {"IMAGE", "IMAGE"}, 1, "more than one image"},
      {"missing_image", {"missing.psa"}, 2, "cannot read missing.psa"},
      {"garbage_image", {"GARBAGE"}, 2, "bad.psa(2): bad checksum"},
      {"empty_slot", {"-u", "2", "IMAGE"}, 3, "slot of user application 2"},
  };
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string image = write_image(folder, hello()).string();
  chain_test::write_text(folder / "bad.psa", "S00400007487\nS20810021000101000B6\n");
  for (const RefusalCase& c : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      // The bad image is passed by its bare name because the expected message begins with the name
      // as it was given.
      arguments.push_back(argument == "IMAGE" ? image : argument == "GARBAGE" ? "bad.psa" : argument);
    }
    const ProgramResult run = zemsim(folder, arguments);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.error;
    EXPECT_NE(run.error.find(c.error), std::string::npos) << c.what << ": " << run.error;
    // A refused run prints nothing on standard output; the message belongs to standard error
    // alone.
    EXPECT_EQ(run.output, "") << c.what;
  }
}

// Both options feed one queue of keys, in the order they are given: A from the command line, then
// B and the line end from the file.
TEST(Zemsim, KeysFromAFileAndTheCommandLineComeInOrder) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(folder / "keys.txt", "B\r\n");
  Program program;
  // Each key read is printed at once, so the screen shows the order in which the keys arrived.
  for (int i = 0; i < 3; ++i) program.api("GetChar").api("PutChar2");
  const ProgramResult run = zemsim(
      folder, {"--keys", "A", "--keys-file", "keys.txt", "--screen", write_image(folder, program).string()});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output, "AB\u25A1\n\n\n");  // the Enter of the file's line end has no glyph
}

TEST(Zemsim, TracesEveryInstructionAndLogsEvents) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  Program program;
  program.api("Beep");
  const ProgramResult run = zemsim(folder, {"--trace", "--events", write_image(folder, program).string()});
  EXPECT_EQ(run.status, 0) << run.error;
  const std::string expected_start = "101000  CE C5 10    LD EP,#10h";
  // Only the start of the first line is compared. The third byte, 10h, is the page of the code
  // address 101000h, and it shows up again as the operand.
  EXPECT_EQ(run.output.substr(0, expected_start.size()), expected_start) << run.output;
  // Three page loads, the INT, the return jump; the beep logged after the INT's line.
  const size_t beep_int = run.output.find("INT [52h]");
  const size_t beep = run.output.find(": beep\n");
  // This must hold before the order is checked, since the position of a missing INT line means
  // nothing.
  ASSERT_NE(beep_int, std::string::npos) << run.output;
  EXPECT_GT(beep, beep_int) << run.output;
  EXPECT_NE(run.output.find("JP [0FEh]"), std::string::npos) << run.output;
  // Five instruction lines and one event line make 6; without --screen no screen rows are added.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 6) << run.output;
}

// The include files, our assembler and linker, and zemsim together: a
// program written as generated code writes it.
TEST(ZemsimChain, AnAssembledProgramRunsWithTheIncludeFiles) {
  // The program divides 1234 by 100, which leaves the quotient 12 in L and the remainder 34 in H.
  // Two PutNum22 calls print them side by side after "N=", so the screen shows N=1234 only if the
  // division, the string and both calls work.
  const fs::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(
      folder / "slot.s",
      "\texternal\t__zemMain\n\tcode\n\tdw\tlod __zemMain\n\tdb\tpod __zemMain,0\n\tend\n");
  chain_test::write_text(
      folder / "prog.s",
      "\tinclude\tpccard.mac\n\tinclude\tapi.inc\n\texternal\t__zemMain\n\tcode\n"
      "__zemMain:\n\tld\tep,#pod __zemMain\n\tld\txp,#pod __zemMain\n\tld\typ,#pod __zemMain\n"
      "\tld\ta,#KBD_NUMLOCK|KBD_SFTNUM\n\tAPI\tKeyMode\n"
      "\tld\tix,#_STR000\n\tAPI\tPutStr2\n"
      "\tld\thl,#1234\n\tld\ta,#100\n\tdiv\n\tld\tb,#80h\n\tld\ta,l\n\tAPI\tPutNum22\n"
      "\tld\tb,#00h\n\tld\ta,h\n\tAPI\tPutNum22\n"
      "\tjp\t[0feh]\n_STR000:\n\t$jis\tN=\n\tdb\t0\n\tend\n");
  // The linker's commands put the slot at 100210h and the program at 101000h, the places
  // write_image uses for its hand-made image.
  chain_test::write_text(
      folder / "prog.lcm",
      "-cd -o prog.a\n+code -p0x100210\nslot.o\n+code -p0x101000 +data -p0x104000\nprog.o\n");
  const std::string include = std::string(KIT_SOURCE_DIR) + "/include";
  // Each source goes from .s through spp88 to .ms and through asm88 to .o. Every step reads the
  // file of the step before, so a failure stops the test there.
  for (const char* name : {"slot", "prog"}) {
    const std::string s = std::string(name) + ".s", ms = std::string(name) + ".ms";
    ProgramResult step = chain_test::run_program(
        {{chain_test::kit_tool("spp88"), "-I", include, "-o", ms, s}, folder, "", ""});
    ASSERT_EQ(step.status, 0) << step.error;
    step = chain_test::run_program({{chain_test::kit_tool("asm88"), ms}, folder, "", ""});
    ASSERT_EQ(step.status, 0) << step.error;
  }
  // link88 gets no arguments; the path of its command file is handed to run_program separately.
  ProgramResult step =
      chain_test::run_program({{chain_test::kit_tool("link88")}, folder, (folder / "prog.lcm").string(), ""});
  ASSERT_EQ(step.status, 0) << step.error;
  step =
      chain_test::run_program({{chain_test::kit_tool("hex88"), "-o", "prog.psa", "prog.a"}, folder, "", ""});
  ASSERT_EQ(step.status, 0) << step.error;
  const ProgramResult run = zemsim(folder, {"--screen", "--events", "prog.psa"});
  EXPECT_EQ(run.status, 0) << run.error;
  // 03h is the two KBD_ constants of the include files joined by the assembler, and zemsim has to
  // turn the number back into the same names.
  EXPECT_NE(run.output.find("key mode 03h (KBD_NUMLOCK|KBD_SFTNUM)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("N=1234\n\n\n"), std::string::npos) << run.output;
}

#ifdef KIT_HAVE_LIBPNG

// The PNG read back: width, height and the colour of every pixel.
struct Picture {
  png_uint_32 width = 0, height = 0;
  // Each row has three bytes per pixel, so pixel x begins at byte 3 * x.
  std::vector<std::vector<png_byte>> rows;  // RGB
};

// Returns false when the file can't be opened, when libpng reports an error, and when the picture
// isn't RGB after the transforms.
bool read_png(const fs::path& path, Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so the clean-up for every later libpng
  // call is here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_EXPAND, nullptr);
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  const bool rgb = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < picture.height; ++y) {
    // The rows belong to libpng and go away with the read structure, so they are copied before it
    // is destroyed.
    picture.rows.emplace_back(rows[y], rows[y] + picture.width * 3);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return rgb;
}

TEST(Zemsim, WritesTheLcdAsAPng) {
  // Three corners, two neighbours and a dot near the middle: swapped axes, a mirrored picture or a
  // shift would move at least one of them.
  const std::vector<std::pair<uint8_t, uint8_t>> dots = {{0, 0},  {95, 31}, {10, 3},
                                                         {11, 3}, {47, 16}, {0, 31}};
  Program program;
  for (auto [x, y] : dots) program.l(x).h(y).a(1).api("Pset");
  const fs::path folder = chain_test::fresh_scratch_folder();
  const ProgramResult run =
      zemsim(folder, {"--png", "lcd.png", "--png-scale", "3", write_image(folder, program).string()});
  ASSERT_EQ(run.status, 0) << run.error;
  Picture picture;
  ASSERT_TRUE(read_png(folder / "lcd.png", picture));
  ASSERT_EQ(picture.width, 96u * 3);
  ASSERT_EQ(picture.height, 32u * 3);
  // The two colours are taken from the picture itself, from a clear dot and a set one, so the test
  // fixes only that set dots are darker, not the exact shades.
  const std::vector<png_byte> ground(picture.rows[0].begin() + 3 * 3,
                                     picture.rows[0].begin() + 3 * 3 + 3);                 // (1, 0)
  const std::vector<png_byte> dark(picture.rows[0].begin(), picture.rows[0].begin() + 3);  // (0, 0)
  ASSERT_LT(dark[0] + dark[1] + dark[2], ground[0] + ground[1] + ground[2]);
  for (png_uint_32 py = 0; py < picture.height; ++py) {
    for (png_uint_32 px = 0; px < picture.width; ++px) {
      // Dividing by the scale leads back to the LCD dot: columns 33 to 35 and rows 9 to 11 all
      // belong to dot (11, 3).
      const bool is_dot =
          std::count(dots.begin(), dots.end(), std::pair<uint8_t, uint8_t>(px / 3, py / 3)) > 0;
      const std::vector<png_byte> pixel(picture.rows[py].begin() + px * 3,
                                        picture.rows[py].begin() + px * 3 + 3);
      ASSERT_EQ(pixel, is_dot ? dark : ground) << px << "," << py;
    }
  }
  // Nothing but the image and the PNG may be left in the folder.
  EXPECT_EQ(chain_test::folder_entries(folder), (std::vector<std::string>{"lcd.png", "t.psa"}));
}

#else

// Keeps the test's name in builds without libpng, where it is reported as skipped.
TEST(Zemsim, WritesTheLcdAsAPng) { GTEST_SKIP() << "kit_tests is built without libpng"; }

#endif

}  // namespace
}  // namespace kit::device_test
