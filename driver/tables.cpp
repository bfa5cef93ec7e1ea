// The keyword tables: searched from the first row, whole words compared
// exactly.  A row with an empty keyword ends a table.
#include "driver/dispatch.h"
#include "device/handlers.h"
#include "functions/handlers.h"
#include "statements/control.h"
#include "statements/handlers.h"

namespace zem {

// Keywords that open a statement, each with the handler that compiles it. Because whole words are
// compared, ELSE cannot match ELSEIF, nor DATA match DATA%, whichever row comes first; a suffix
// such as % or @ belongs to the keyword and must be spelled in its row. New rows go before the
// empty one: a row after it is never reached, and its null handler must not be called.
const KeywordRow kStatementTable[] = {
    {"ASM", compile_asm},
    {"DIM", compile_dim},
    {"GOTO", compile_goto},
    {"GOSUB", compile_gosub},
    {"RETURN", compile_return},
    {"IF", compile_if},
    {"ELSEIF", compile_elseif},
    {"ELSE", compile_else},
    {"ENDIF", compile_endif},
    {"FOR", compile_for},
    {"NEXT", compile_next},
    {"END", compile_end},
    {"RESTORE", compile_restore},
    {"READ", compile_read},
    {"DATA", compile_data},
    {"DATA%", compile_data_word},
    {"GRAPH", compile_graph},
    {"CLS", compile_cls},
    {"POWERSAVE", compile_powersave},
    {"SCROLL", compile_scroll},
    {"CURSOR", compile_cursor},
    {"PUTCHAR", compile_putchar},
    {"KEYMODE", compile_keymode},
    {"PRINT", compile_print},
    {"LOCATE", compile_locate},
    {"TPSET", compile_tpset},
    {"TPRESET", compile_tpreset},
    {"WAIT", compile_wait},
    {"TIMERRESET", compile_timerreset},
    {"BEEP", compile_beep},
    {"POKE", compile_poke},
    {"INITGRAPH", compile_initgraph},
    {"TERMGRAPH", compile_termgraph},
    {"REFRESH", compile_refresh},
    {"TURBO", compile_turbo},
    {"SETORIGIN", compile_setorigin},
    {"GETORIGIN", compile_getorigin},
    {"SETPATTERN", compile_setpattern},
    {"PSET", compile_pset},
    {"PRESET", compile_preset},
    {"LINE", compile_line_statement},
    {"CIRCLE", compile_circle},
    {"PUT@", compile_put},
    {"GET@", compile_get},
    {"GPRINTS", compile_gprints},
    {"GPRINTC", compile_gprintc},
    {"", nullptr},
};

// Built-in functions, in the same row type but a table of their own. The $ of LEFT$, RIGHT$, MID$
// and STR$ is part of the keyword, so a handler's text starts after it: for LEFT$(B$,3)
// function_left is given "(B$,3)", with the parenthesis still to be stepped over. The empty row
// has to stay last here too.
const KeywordRow kFunctionTable[] = {
    {"GETCHAR", function_getchar},
    {"READKEY", function_readkey},
    {"SENSEKEY", function_sensekey},
    {"INKEY", function_inkey},
    {"RND", function_rnd},
    {"TIMER", function_timer},
    {"TPOINT", function_tpoint},
    {"PEEK", function_peek},
    {"LEFT$", function_left},
    {"RIGHT$", function_right},
    {"MID$", function_mid},
    {"STR$", function_str},
    {"LEN", function_len},
    {"VAL", function_val},
    {"INPUT", function_input},
    {"POINT", function_point},
    {"TEXTWIDTH", function_textwidth},
    {"", nullptr},
};

}  // namespace zem
