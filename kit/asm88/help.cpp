/*
 * Holds the manual text that main() offers to print_help_if_asked() before it parses the command
 * line.
 */
#include "kit/asm88/help.h"

namespace kit::asm88 {

// Adjacent literals join with nothing between them, so each line of output needs its own \n. The
// options listed here have to be kept in step with parse_command_line() by hand.
const std::string_view kHelp =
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

}  // namespace kit::asm88
