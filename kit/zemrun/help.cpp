/*
 * Holds the usage text, which zemrun prints for --help and adds to the message for a bad command
 * line.
 */
#include "kit/zemrun/help.h"

namespace kit::zemrun {

// The header's extern declaration makes this constant visible to other files. The doubled
// backslash prints as one, so the example shows '25\n' as typed in a shell.
const std::string_view kHelp =
    "usage: zemrun [zemsim options] source [zemsim options]\n"
    "  Builds the source (a Velora B program, or .s, .ms, .o) with zem and the kit in a\n"
    "  scratch folder and runs the image in zemsim with --screen and the options given,\n"
    "  e.g. zemrun guess.zem --keys '25\\n', zemrun --live guess.zem.\n"
    "  zem's switches go in the ZEM variable (ZEM=-r zemrun graphics.zem); zem's messages\n"
    "  and warnings are shown on standard error, its progress lines only when it fails.\n"
    "  Exit status: zem's when the build fails, else zemsim's; 1 for a bad command line,\n"
    "  156 when the source cannot be read, 127 when the kit is not found.\n"
    "  -h, --help   this text (zemsim --help lists zemsim's options)\n";

}  // namespace kit::zemrun
