/*
 * Holds the text of spp88's manual page, which main.cpp hands to print_help_if_asked().
 */
#include "kit/spp88/help.h"

namespace kit::spp88 {

// The adjacent literals join into one string, so each line end must be written as \n. The defaults
// named here, .ms and __L, are set in main.cpp and must be changed in both places.
const std::string_view kHelp =
    "NAME\n  spp88 - the S1C88 assembler preprocessor\n"
    "SYNOPSIS\n  spp88 [-o output.ms] [-I folder]... [-l prefix] source.s\n"
    "DESCRIPTION\n  Expands `include` and macros (name macro p1,p2 ... endm, exitm, local) and\n"
    "  passes every other line through, with #line markers so that the assembler\n"
    "  names the original file and line. Include files are searched in the\n"
    "  including file's folder, the current folder, the -I folders, then the kit's\n"
    "  include folder beside this program (../include, ../share/zem/include).\n"
    "OPTIONS\n  -o file    the output (default: the source with .ms)\n"
    "  -I folder  one more include folder\n  -l prefix  the prefix of the names made for `local` (default "
    "__L)\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

}  // namespace kit::spp88
