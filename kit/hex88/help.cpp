/*
 * Holds the manual page as one string, joined from adjacent literals, so a line breaks only where
 * `\n` is written.
 */
#include "kit/hex88/help.h"

namespace kit::hex88 {

const std::string_view kHelp =
    "NAME\n  hex88 - writes an absolute file as Motorola S-records\n"
    "SYNOPSIS\n  hex88 [-o image.psa] [file.a]\n"
    "DESCRIPTION\n  Writes an S0 header, S2 data records in ascending address order (reserved\n"
    "  storage gives no record) and an S8 end record with the entry point.\n"
    "OPTIONS\n  -o file  the output (default: the input with .psa); the input defaults to xeq.a\n"
    "EXIT STATUS\n  0 done, 1 an error (no output file is left)\nSEE ALSO\n  docs/kit.md\n";

}  // namespace kit::hex88
