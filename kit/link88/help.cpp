/*
 * Holds the help text of the linker as a view of string literals, which stay valid for the whole
 * run. What it says of -o, +code, +data and -p describes the lines that parse_commands() accepts.
 */
#include "kit/link88/help.h"

namespace kit::link88 {

const std::string_view kHelp =
    "NAME\n  link88 - the S1C88 linker\n"
    "SYNOPSIS\n  link88 < commands.lcm\n"
    "DESCRIPTION\n  Reads its commands on standard input, one a line: `-o file.a` names the\n"
    "  output, `+code -pADDR` and `+data -pADDR` set where the next objects' code\n"
    "  and data go, any other line names an object or a library. Library members\n"
    "  are pulled only when they resolve an undefined symbol. Checks undefined and\n"
    "  doubly defined symbols, overlaps, branch ranges, bank and page crossings.\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

}  // namespace kit::link88
