/*
 * Holds the usage text in one constant, which main prints to standard output for --help and to
 * standard error under the message of a command line that does not parse.
 */
#include "kit/zemsim/help.h"

namespace kit::zemsim {

// The adjacent literals join into one string that lives as long as the program, so the view cannot
// dangle. It ends with a newline of its own, and main adds none. The defaults in it (1000000000
// cycles, scale 4, hold 1) are plain text: a default changed where the options are parsed has to
// be changed here by hand. The extern in help.h gives this const external linkage; without that
// declaration it would be private to its source file.
const std::string_view kHelp =
    "usage: zemsim [options] name.psa\n"
    "  -u N, --user N       start user application N (1-4; default 1)\n"
    "  --keys TEXT          the key script (see docs/device.md)\n"
    "  --keys-file FILE     the key script from a file\n"
    "  --max-cycles N       stop after N bus cycles (default 1000000000; 0: no limit)\n"
    "  --seed N             seed of the random generator (default 1)\n"
    "  --screen             print the text screen at the end, as the LCD shows it\n"
    "  --dots               print the LCD's dots at the end\n"
    "  --png FILE           write the LCD at the end as a PNG picture\n"
    "  --png-scale N        pixels per dot in the PNGs and the GIF (1-16; default 4)\n"
    "  --snapshot-on-wait DIR  write DIR/wait-NNNN.txt and .png, the text screen and\n"
    "                       the LCD, each time the program waits for a key\n"
    "  --gif FILE           record the LCD as a GIF at the device's frame times\n"
    "  --gif-hold S         seconds the GIF holds a wait for a key and the end\n"
    "                       (default 1; --live keeps the terminal's time)\n"
    "  --trace              print every instruction before it runs\n"
    "  --events             print beeps, waits, key modes, cursor and power save changes\n"
    "  --stats              print cycles, instructions and speed at the end\n"
    "  --debug              debug with commands from standard input (needs name.dbg)\n"
    "  --debug-script FILE  debug with the commands of FILE\n"
    "  --live               play it in the terminal (keys: see docs/kit.md)\n"
    "  --speed N|max        --live: N times the device's speed (default 1), or max\n"
    "  -h, --help           this text\n";

}  // namespace kit::zemsim
