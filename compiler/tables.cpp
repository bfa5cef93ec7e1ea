// The keyword tables: searched from the first row, whole words compared
// exactly.  A row with an empty keyword ends a table.  The last column is
// the most operands the statement or function reads.  Constant-initialized:
// the keyword indexes are made from them when the program starts.
#include "compiler/dispatch.h"
#include "functions/handlers.h"
#include "statements/handlers.h"

namespace zem {

// The operand count drives the check for ignored text. LOCATE has 2, so "LOCATE 3, 4, 5" steps
// over 3 and 4 and warns about "5". Words and signs between values count too: "FOR I = 1 TO 9" is
// five operands. With 0, anything after the keyword is reported. kRestOfLine turns the check off,
// and kConditionLine hands the line to warn_after_condition. A count set too low warns about text
// the handler does read; one set too high hides ignored text.
constinit const StatementRow kStatementTable[] = {
    {"ASM", compile_asm, 0},
    {"DIM", compile_dim, kRestOfLine},
    {"GOTO", compile_goto, kRestOfLine},
    {"GOSUB", compile_gosub, kRestOfLine},
    {"RETURN", compile_return, 0},
    {"IF", compile_if, kConditionLine},
    {"ELSEIF", compile_elseif, kConditionLine},
    {"ELSE", compile_else, 0},
    {"ENDIF", compile_endif, 0},
    {"FOR", compile_for, 5},
    {"NEXT", compile_next, 1},
    {"END", compile_end, 0},
    {"RESTORE", compile_restore, kRestOfLine},
    {"READ", compile_read, kRestOfLine},
    {"DATA", compile_data, kRestOfLine},
    {"DATA%", compile_data_word, kRestOfLine},
    {"GRAPH", compile_graph, 1},
    {"CLS", compile_cls, 1},
    {"POWERSAVE", compile_powersave, 1},
    {"SCROLL", compile_scroll, 1},
    {"CURSOR", compile_cursor, 1},
    {"PUTCHAR", compile_putchar, 1},
    {"KEYMODE", compile_keymode, 1},
    {"PRINT", compile_print, 1},
    {"LOCATE", compile_locate, 2},
    {"TPSET", compile_tpset, 2},
    {"TPRESET", compile_tpreset, 2},
    {"WAIT", compile_wait, 1},
    {"TIMERRESET", compile_timerreset, 1},
    {"BEEP", compile_beep, 1},
    {"POKE", compile_poke, 3},
    {"INITGRAPH", compile_initgraph, 0},
    {"TERMGRAPH", compile_termgraph, 0},
    {"REFRESH", compile_refresh, 0},
    {"TURBO", compile_turbo, 1},
    {"SETORIGIN", compile_setorigin, 2},
    {"GETORIGIN", compile_getorigin, kRestOfLine},
    {"SETPATTERN", compile_setpattern, kRestOfLine},
    {"PSET", compile_pset, 2},
    {"PRESET", compile_preset, 2},
    {"LINE", compile_line_statement, 5},
    {"CIRCLE", compile_circle, 4},
    {"PUT@", compile_put, 5},
    {"GET@", compile_get, 4},
    {"GPRINTS", compile_gprints, 4},
    {"GPRINTC", compile_gprintc, 4},
    {"", nullptr, 0},
};

// The count leaves out the function's own name, which warn_text_after_value adds as one more
// operand. It must not be negative, since a negative count there means an expression without a
// function. Parentheses are separators, so "GETCHAR()" leaves nothing over, while "LEN(S$) 5"
// warns about "5".
constinit const FunctionRow kFunctionTable[] = {
    {"GETCHAR", function_getchar, 0},
    {"READKEY", function_readkey, 0},
    {"SENSEKEY", function_sensekey, 0},
    {"INKEY", function_inkey, 1},
    {"RND", function_rnd, 1},
    {"TIMER", function_timer, 0},
    {"TPOINT", function_tpoint, 2},
    {"PEEK", function_peek, 2},
    {"LEFT$", function_left, 2},
    {"RIGHT$", function_right, 2},
    {"MID$", function_mid, 3},
    {"STR$", function_str, 1},
    {"LEN", function_len, 1},
    {"VAL", function_val, 1},
    {"INPUT", function_input, 1},
    {"POINT", function_point, 2},
    {"TEXTWIDTH", function_textwidth, 1},
    {"", nullptr, 0},
};

}  // namespace zem
