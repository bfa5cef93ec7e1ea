/*
 * Holds the text that lib88 shows when help is asked for; main() hands it to print_help_if_asked()
 * before it parses the arguments.
 */
#include "kit/lib88/help.h"

namespace kit::lib88 {

const std::string_view kHelp =
    "NAME\n  lib88 - makes a library of S1C88 objects\n"
    "SYNOPSIS\n  lib88 -o name.lib object.o...\n"
    "DESCRIPTION\n  Keeps each object whole as a member; the linker pulls a member only when\n"
    "  it resolves a symbol that is still undefined.\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

}  // namespace kit::lib88
