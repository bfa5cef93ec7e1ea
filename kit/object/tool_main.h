// What every kit tool does the same way: the --help page on standard
// output, and a clean exit when memory runs out.
#pragma once

#include <cstdio>
#include <new>
#include <string_view>

namespace kit {

// True when the only argument is --help or -h; the page is then printed.
inline bool print_help_if_asked(int argc, char** argv, std::string_view page) {
  // argc counts the program name, so `asm88 --help` gives 2 and makes argv[1] present. With a
  // further argument the result is false and nothing is printed.
  if (argc != 2) return false;
  std::string_view argument = argv[1];
  if (argument != "--help" && argument != "-h") return false;
  // Written by length, since a string_view need not end in a zero byte, and not as a format
  // string, so a percent sign in a page would print as it stands.
  fwrite(page.data(), 1, page.size(), stdout);
  return true;
}

// Runs a tool's work; running out of memory on a monstrous input ends the
// run with a message and status 1 instead of a crash.
template <typename Work>
int run_guarded(std::string_view tool, Work work) {
  try {
    // The work's own result becomes the exit status. Exceptions other than bad_alloc pass through
    // to the caller, so the work must handle its own errors.
    return work();
  } catch (const std::bad_alloc&) {
    // The precision argument of %.*s must be an int, hence the cast; it also limits the print to
    // the view's length. By now unwinding has destroyed the work's locals, and the message stays
    // out of standard output.
    std::fprintf(stderr, "%.*s: out of memory\n", static_cast<int>(tool.size()), tool.data());
    return 1;
  }
}

// Being inline, the page can be defined in this header and included by several sources. The
// adjacent literals join into one string with nothing between them, so each line break has to be
// spelled \n.
inline constexpr std::string_view kSpp88Help =
    "NAME\n  spp88 - the S1C88 assembler preprocessor\n"
    "SYNOPSIS\n  spp88 [-o output.ms] [-I folder]... [-l prefix] source.s\n"
    "DESCRIPTION\n  Expands `include` and macros (name macro p1,p2 ... endm, exitm, local) and\n"
    "  passes every other line through, with #line markers so that the assembler\n"
    "  names the original file and line. Include files are searched in the\n"
    "  including file's folder, the current folder, the -I folders, then the kit's\n"
    "  include folder beside this program (../include, ../share/zem/include).\n"
    "OPTIONS\n  -o file    the output (default: the source with .ms)\n"
    "  -I folder  one more include folder\n  -l prefix  the prefix of the names made for `local` (default __L)\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

// Here -l is a switch without a value, unlike the -l of spp88, which takes a prefix.
inline constexpr std::string_view kAsm88Help =
    "NAME\n  asm88 - the S1C88 assembler\n"
    "SYNOPSIS\n  asm88 [-o object.o] [-l] [-x] [-all] [-c] source.ms\n"
    "DESCRIPTION\n  Assembles every documented S1C88 instruction (any case) and the directives\n"
    "  code, data, external, db, dw, $jis, equ, org, end into a relocatable object,\n"
    "  choosing the short or long form of jr and car by distance. Writes the\n"
    "  report (diagnostics, with -l the listing, with -x the cross reference) to\n"
    "  the object's name with .e.\n"
    "OPTIONS\n  -o file  the object (default: the source with .o)\n  -l       add the listing to the report\n"
    "  -x       add the cross reference to the report\n  other -options are accepted and ignored\n"
    "EXIT STATUS\n  0 done, 1 an error (no object is left)\nSEE ALSO\n  docs/kit.md\n";

// The shell handles the redirection in the synopsis, so a normal run has argc 1 and
// print_help_if_asked returns false at its first test.
inline constexpr std::string_view kLink88Help =
    "NAME\n  link88 - the S1C88 linker\n"
    "SYNOPSIS\n  link88 < commands.lcm\n"
    "DESCRIPTION\n  Reads its commands on standard input, one a line: `-o file.a` names the\n"
    "  output, `+code -pADDR` and `+data -pADDR` set where the next objects' code\n"
    "  and data go, any other line names an object or a library. Library members\n"
    "  are pulled only when they resolve an undefined symbol. Checks undefined and\n"
    "  doubly defined symbols, overlaps, branch ranges, bank and page crossings.\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

// A lone file name is a valid command here: `hex88 prog.a` also has argc 2, and only the
// comparison with the two help spellings keeps it from printing the page. S2 records carry 24-bit
// addresses, and S8 is the end record that goes with them.
inline constexpr std::string_view kHex88Help =
    "NAME\n  hex88 - writes an absolute file as Motorola S-records\n"
    "SYNOPSIS\n  hex88 [-o image.psa] [file.a]\n"
    "DESCRIPTION\n  Writes an S0 header, S2 data records in ascending address order (reserved\n"
    "  storage gives no record) and an S8 end record with the entry point.\n"
    "OPTIONS\n  -o file  the output (default: the input with .psa); the input defaults to xeq.a\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

// The rule for pulling members is also stated in kLink88Help, so a change to it has to be made in
// both pages.
inline constexpr std::string_view kLib88Help =
    "NAME\n  lib88 - makes a library of S1C88 objects\n"
    "SYNOPSIS\n  lib88 -o name.lib object.o...\n"
    "DESCRIPTION\n  Keeps each object whole as a member; the linker pulls a member only when\n"
    "  it resolves a symbol that is still undefined.\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

}  // namespace kit
