/*
 * Holds the optimizer's rewrite rules as data: pairs of line patterns and replacements, joined in
 * kRules with the registers that must be dead afterwards and the reason the change is sound. The
 * optimizer compares patterns with the text of neighbouring lines, character by character, and a
 * placeholder used twice must stand for the same text both times. After each rewrite it starts
 * again from the oldest line it holds, so the output of one rule can be the input of another.
 * Rules marked for release are applied separately, once, as a line leaves for the file.
 */
#include "optimize/rules.h"

#include <array>

namespace zem {

namespace {

// Byte and word stores followed by a load of the same variable.
constexpr std::string_view kStoreA[] = {"\tld\t[{m}],a", "\tld\ta,[{m}]"};
// {m} must begin with "_" and hold only label characters and "+", so it is a fixed address: equal
// text means the same byte. "[hl]" and "[br:_X]" do not match it.
constexpr std::string_view kStoreAOut[] = {"\tld\t[{m}],a"};
constexpr std::string_view kStoreAToB[] = {"\tld\t[{m}],a", "\tld\tb,[{m}]"};
// The store stays and only the load changes into a register copy: after "ld [_X],a", "ld b,[_X]"
// becomes "ld b,a".
constexpr std::string_view kStoreAToBOut[] = {"\tld\t[{m}],a", "\tld\tb,a"};
constexpr std::string_view kStoreBa[] = {"\tld\t[{m}],ba", "\tld\tba,[{m}]"};
constexpr std::string_view kStoreBaOut[] = {"\tld\t[{m}],ba"};
constexpr std::string_view kStoreBaToHl[] = {"\tld\t[{m}],ba", "\tld\thl,[{m}]"};
// As with the byte, memory must still get the word, so the store is kept in front of the copy.
constexpr std::string_view kStoreBaToHlOut[] = {"\tld\t[{m}],ba", "\tld\thl,ba"};

// An index just stored, loaded again for the array's offset.
constexpr std::string_view kIndexStored[] = {"\tld\t[{m}],a", "\tld\tiy,#{k}", "\tld\tl,[{m}]"};
// The order of the three lines is kept. {k} accepts a symbol as well as a number, but no blank,
// comma or semicolon.
constexpr std::string_view kIndexStoredOut[] = {"\tld\t[{m}],a", "\tld\tiy,#{k}", "\tld\tl,a"};

// A second operand loaded into b only to be used once.
constexpr std::string_view kAddConstant[] = {"\tld\tb,#{k}", "\tadd\ta,b"};
// "ld b,#5", "add a,b" becomes "add a,#5". The replacement no longer sets b, so the rule names B
// as dead; a later read of b would find an older value.
constexpr std::string_view kAddConstantOut[] = {"\tadd\ta,#{k}"};
constexpr std::string_view kSubConstant[] = {"\tld\tb,#{k}", "\tsub\ta,b"};
// a stays the left operand, so the difference and its borrow come out the same; the comparison
// below depends on the same order.
constexpr std::string_view kSubConstantOut[] = {"\tsub\ta,#{k}"};
constexpr std::string_view kCpConstant[] = {"\tld\tb,#{k}", "\tcp\ta,b"};
constexpr std::string_view kCpConstantOut[] = {"\tcp\ta,#{k}"};
constexpr std::string_view kAndConstant[] = {"\tld\tb,#{k}", "\tand\ta,b"};
constexpr std::string_view kAndConstantOut[] = {"\tand\ta,#{k}"};
constexpr std::string_view kOrConstant[] = {"\tld\tb,#{k}", "\tor\ta,b"};
constexpr std::string_view kOrConstantOut[] = {"\tor\ta,#{k}"};
constexpr std::string_view kXorConstant[] = {"\tld\tb,#{k}", "\txor\ta,b"};
constexpr std::string_view kXorConstantOut[] = {"\txor\ta,#{k}"};
constexpr std::string_view kAddVariable[] = {"\tld\tb,[{m}]", "\tadd\ta,b"};
// The shorter line still has a plain "[{m}]", so NearArithmetic can turn it into the br form when
// it leaves the window.
constexpr std::string_view kAddVariableOut[] = {"\tadd\ta,[{m}]"};
constexpr std::string_view kSubVariable[] = {"\tld\tb,[{m}]", "\tsub\ta,b"};
constexpr std::string_view kSubVariableOut[] = {"\tsub\ta,[{m}]"};
constexpr std::string_view kCpVariable[] = {"\tld\tb,[{m}]", "\tcp\ta,b"};
constexpr std::string_view kCpVariableOut[] = {"\tcp\ta,[{m}]"};
constexpr std::string_view kAddOne[] = {"\tadd\ta,#1"};
// Often the second step of a chain: "ld b,#1", "add a,b" becomes "add a,#1" and then "inc a". inc
// leaves C, V and N as they were, so the rule asks for those to be dead. The match is on text:
// "#1" fits, "#01h" does not.
constexpr std::string_view kAddOneOut[] = {"\tinc\ta"};
constexpr std::string_view kSubOne[] = {"\tsub\ta,#1"};
constexpr std::string_view kSubOneOut[] = {"\tdec\ta"};

// A byte variable counted up or down through a.
constexpr std::string_view kIncrementVariable[] = {"\tld\ta,[{m}]", "\tinc\ta", "\tld\t[{m}],a"};
// The address goes through hl, which costs its old content; together with the a that is no longer
// loaded, this makes A, L and H the registers that must be dead.
constexpr std::string_view kIncrementVariableOut[] = {"\tld\thl,#{m}", "\tinc\t[hl]"};
constexpr std::string_view kDecrementVariable[] = {"\tld\ta,[{m}]", "\tdec\ta", "\tld\t[{m}],a"};
constexpr std::string_view kDecrementVariableOut[] = {"\tld\thl,#{m}", "\tdec\t[hl]"};

// Word constants built a byte at a time.
constexpr std::string_view kWordConstantHl[] = {"\tld\tl,#{n}", "\tld\th,#0"};
// {n} is a number from 0 to 255, so the high byte of the word is the 0 that h was given. The
// number is copied as written, hex or decimal.
constexpr std::string_view kWordConstantHlOut[] = {"\tld\thl,#{n}"};
constexpr std::string_view kWordConstantBa[] = {"\tld\ta,#{n}", "\tld\tb,#0"};
constexpr std::string_view kWordConstantBaOut[] = {"\tld\tba,#{n}"};
constexpr std::string_view kBytesInHl[] = {"\tld\tl,#{n}", "\tld\th,#{o}"};
constexpr std::string_view kBytesInBa[] = {"\tld\ta,#{n}", "\tld\tb,#{o}"};
// {o:n} is worked out as o * 256 + n: l = 10 and h = 2 give 2 * 256 + 10 = 522. The largest case,
// 255 and 255, gives 65535 and still fits the word.
constexpr std::string_view kBytesInHlOut[] = {"\tld\thl,#{o:n}"};
constexpr std::string_view kBytesInBaOut[] = {"\tld\tba,#{o:n}"};
constexpr std::string_view kAddWordConstant[] = {"\tld\thl,#{k}", "\tadd\tba,hl"};
// Follows on from the constants above: "ld l,#5", "ld h,#0", "add ba,hl" becomes "ld hl,#5", "add
// ba,hl" and then "add ba,#5", if hl is dead.
constexpr std::string_view kAddWordConstantOut[] = {"\tadd\tba,#{k}"};
constexpr std::string_view kSubWordConstant[] = {"\tld\thl,#{k}", "\tsub\tba,hl"};
constexpr std::string_view kSubWordConstantOut[] = {"\tsub\tba,#{k}"};
constexpr std::string_view kCpWordConstant[] = {"\tld\thl,#{k}", "\tcp\tba,hl"};
constexpr std::string_view kCpWordConstantOut[] = {"\tcp\tba,#{k}"};

// The loop head of FOR I = ... TO constant: the counter in a against the end.
constexpr std::string_view kForHead[] = {"\tld\tb,a", "\tld\ta,#{p}", "\tcp\ta,b", "\tjr\tc,{l}"};
// With an end of 10 the old lines jump when 10 < a, the new ones when a >= 11. {p} stops at 254,
// because 255 would need a compare with 256, which does not fit a byte. The old lines also left
// the counter in b and the end in a, so both must be dead at {l} as well as on the next line.
constexpr std::string_view kForHeadOut[] = {"\tcp\ta,#{p+1}", "\tjr\tnc,{l}"};

// Jumps.
constexpr std::string_view kJumpToNext[] = {"\tjr\t{l}", "{l}:"};
constexpr std::string_view kBranchToNext[] = {"\tjr\t{c},{l}", "{l}:"};
// The label is kept because other jumps may lead to it.
constexpr std::string_view kLabelOnly[] = {"{l}:"};
// {i} fits an instruction line but no label, comment or directive. One line goes per rewrite, and
// the rule then matches again, so a run of unreachable instructions disappears line by line until
// another kind of line stops it.
constexpr std::string_view kAfterJump[] = {"\tjr\t{l}", "{i}"};
constexpr std::string_view kAfterJumpOut[] = {"\tjr\t{l}"};
constexpr std::string_view kAfterExit[] = {"\tjp\t[0feh]", "{i}"};
constexpr std::string_view kAfterExitOut[] = {"\tjp\t[0feh]"};
constexpr std::string_view kAfterReturn[] = {"\tret", "{i}"};
constexpr std::string_view kAfterReturnOut[] = {"\tret"};

// The line end PRINT writes: Locate itself keeps the row at 2 at most.
constexpr std::string_view kNewline[] = {"\tAPI\tGetPos", "\tcp\th,#2",     "\tjr\tz,{l}",
                                         "\tinc\th",      "{l}:\tld\tl,#0", "\tAPI\tLocate"};
// From row 0 both forms hand Locate row 1. From row 2 the old test skipped the inc and left h at
// 2, while the new lines pass 3, so h may differ and must be dead. The label is dropped, which the
// optimizer allows only for digits followed by "$", such as "12$".
constexpr std::string_view kNewlineOut[] = {"\tAPI\tGetPos", "\tinc\th", "\tld\tl,#0", "\tAPI\tLocate"};

// Faster variants of run-time routines, called instead of the routines
// themselves; a variant (the routine's name and "fast") keeps what its
// routine takes, does and returns, and shares its data.
constexpr std::string_view kFastCall[] = {"\tcar\t{f}"};
// "car __line" becomes "car __linefast". That name is not in the list behind {f}, so the new line
// does not match again and the rewriting comes to an end. The rule's routine field has the
// optimizer put an external line for the variant before its first call.
constexpr std::string_view kFastCallOut[] = {"\tcar\t{f}fast"};
// Has an empty replacement, so the line vanishes. The external line added for a variant survives,
// since {f} must fit the whole rest of the line.
constexpr std::string_view kSlowExternal[] = {"external\t{f}"};

// Near variables: BR holds their page, so "[br:_X]" reaches them in two
// bytes instead of four (three instead of five cycles; one less of each for
// arithmetic).
constexpr std::string_view kNearLoad[] = {"\tld\t{r},[{v}]"};
// Applied on release because {m} and {v} do not accept "br:" in front of the name: done earlier,
// this would hide the line from the store and load rules. {r} is a, b, l or h, so word loads keep
// their form.
constexpr std::string_view kNearLoadOut[] = {"\tld\t{r},[br:{v}]"};
constexpr std::string_view kNearStore[] = {"\tld\t[{v}],{r}"};
constexpr std::string_view kNearStoreOut[] = {"\tld\t[br:{v}],{r}"};
constexpr std::string_view kNearArithmetic[] = {"\t{a}\ta,[{v}]"};
// Here {a} is the operation, one of add, adc, sub, sbc, and, or, xor and cp, and the plain a after
// the tab is the register.
constexpr std::string_view kNearArithmeticOut[] = {"\t{a}\ta,[br:{v}]"};
constexpr std::string_view kIncrementNear[] = {"\tld\ta,[{v}]", "\tinc\ta", "\tld\t[{v}],a"};
// Needs only A dead, where the form through hl needs L and H too. It stands earlier in kRules, so
// it wins when the variable can be taken into the near page; without a near page {v} fits nothing.
constexpr std::string_view kIncrementNearOut[] = {"\tinc\t[br:{v}]"};
constexpr std::string_view kDecrementNear[] = {"\tld\ta,[{v}]", "\tdec\ta", "\tld\t[{v}],a"};
constexpr std::string_view kDecrementNearOut[] = {"\tdec\t[br:{v}]"};
constexpr std::string_view kConstantIntoNear[] = {"\tld\ta,#{n}", "\tld\t[{v}],a"};
// The constant no longer passes through a, so a must be dead. {n} has to be a number up to 255; a
// symbol does not fit.
constexpr std::string_view kConstantIntoNearOut[] = {"\tld\t[br:{v}],#{n}"};
constexpr std::string_view kNearConstantReloaded[] = {"\tld\t[br:{v}],#{n}", "\tld\ta,[{v}]"};
// Takes back the rule above where it came too soon. In "ld a,#5", "ld [_X],a", "ld a,[_X]" the
// last load makes a look dead, so the first two lines are joined; this rule then gives "ld a,#5",
// "ld [_X],a" and the load is gone. One line fewer remains, so the two rules cannot go round for
// ever.
constexpr std::string_view kNearConstantReloadedOut[] = {"\tld\ta,#{n}", "\tld\t[{v}],a"};
constexpr std::string_view kCompareNear[] = {"\tld\ta,[{v}]", "\tcp\ta,#{n}"};
// The flags are what the next jump reads, and they do not change; only the copy of the variable in
// a is lost.
constexpr std::string_view kCompareNearOut[] = {"\tcp\t[br:{v}],#{n}"};

// The program's start: its page into EP, XP and YP.
constexpr std::string_view kPages[] = {"\tld\tep,#pod __zemMain", "\tld\txp,#pod __zemMain",
                                       "\tld\typ,#pod __zemMain"};
// One load of the page and three register copies. The text has no placeholder, since {k} would
// refuse the blank in the operand.
constexpr std::string_view kPagesOut[] = {"\tld\ta,#pod __zemMain", "\tld\tep,a", "\tld\txp,a", "\tld\typ,a"};

// A byte stored, tested, and loaded again where the test did not jump.
constexpr std::string_view kTestedReload[] = {"\tld\t[{m}],a", "\t{t}", "\tjr\t{c},{l}", "\tld\ta,[{m}]"};
// {t} is "or a,a" or a cp of a with a constant. In "ld [_X],a", "cp a,#3", "jr z,L", "ld a,[_X]"
// only the last line goes, so the way to L is untouched.
constexpr std::string_view kTestedReloadOut[] = {"\tld\t[{m}],a", "\t{t}", "\tjr\t{c},{l}"};

// A store the next store to the same variable overwrites before anything
// reads it.
constexpr std::string_view kStoreOverwritten[] = {"\tld\t[{m}],a", "\t{u}", "\tld\t[{m}],a"};
// {u} is an inc or dec of a, or an operation on a with a constant. "add a,[_Y]" does not fit,
// because a line that reads memory might read the byte just stored.
constexpr std::string_view kStoreOverwrittenOut[] = {"\t{u}", "\tld\t[{m}],a"};

// The same constant loaded again right after it was stored.
constexpr std::string_view kReloadConstant[] = {"\tld\ta,#{k}", "\tld\t[{m}],a", "\tld\ta,#{k}"};
// Both constants must be written alike: "#10" and "#0ah" are the same number but do not match.
constexpr std::string_view kReloadConstantOut[] = {"\tld\ta,#{k}", "\tld\t[{m}],a"};
// A test of a for zero.
constexpr std::string_view kCompareZero[] = {"\tcp\ta,#0"};
// "or a,a" is modelled as writing Z and N only, so C and V would keep older values; a following
// "jr c" therefore blocks the rule, while "jr z" does not.
constexpr std::string_view kCompareZeroOut[] = {"\tor\ta,a"};

using namespace reg;

// The fields are the name, pattern, replacement, registers that must be dead (0 skips that check),
// the reason, then optionally a routine to declare and the release mark. At one line the first
// rule that passes its checks wins, so order matters: the near forms stand before the forms
// through hl. The optimizer repeats until nothing matches, so a new rule must not produce text
// that leads back to its own pattern without end.
constexpr std::array kRules = {
    Rule{"IncrementNear", kIncrementNear, kIncrementNearOut, A,
         "the variable and Z come out the same, in memory; a is written before it is read"},
    Rule{"DecrementNear", kDecrementNear, kDecrementNearOut, A,
         "the variable and Z come out the same, in memory; a is dead"},
    Rule{"ConstantIntoNear", kConstantIntoNear, kConstantIntoNearOut, A,
         "the same byte is stored; a is dead; loads and stores set no flags"},
    Rule{"NearConstantReloaded", kNearConstantReloaded, kNearConstantReloadedOut, 0,
         "a gets the constant it would have loaded back, the variable the same byte; loads set no flags"},
    Rule{"CompareNear", kCompareNear, kCompareNearOut, A,
         "the comparison of the same byte with the same number sets the same flags; a is dead"},
    Rule{"PagesThroughA", kPages, kPagesOut, A,
         "the same page in each register, a byte and a cycle less; a is written before it is read"},
    Rule{"ReloadAfterTest", kTestedReload, kTestedReloadOut, 0,
         "neither the test nor the jump changes a, so it still holds the byte stored; loads set no flags"},
    Rule{"StoreOverwritten", kStoreOverwritten, kStoreOverwrittenOut, 0,
         "the line between reads no memory and no label stands between, so the first store is never read"},
    Rule{"ReloadConstant", kReloadConstant, kReloadConstantOut, 0,
         "a still holds the constant: a store changes no register and loads set no flags"},
    Rule{"StoreThenLoad", kStoreA, kStoreAOut, 0, "a still holds the byte just stored; a load sets no flags"},
    Rule{"StoreThenLoadIntoB", kStoreAToB, kStoreAToBOut, 0,
         "a holds the byte just stored; a load sets no flags"},
    Rule{"StoreWordThenLoad", kStoreBa, kStoreBaOut, 0, "ba still holds the word just stored"},
    Rule{"StoreWordThenLoadIntoHl", kStoreBaToHl, kStoreBaToHlOut, 0, "ba holds the word just stored"},
    Rule{"StoredIndexFromA", kIndexStored, kIndexStoredOut, 0,
         "a still holds the index just stored (loading iy changes neither a nor memory); loads set no flags"},
    Rule{"AddConstant", kAddConstant, kAddConstantOut, B,
         "the same addition; b is written before it is read"},
    Rule{"SubConstant", kSubConstant, kSubConstantOut, B, "the same subtraction; b is dead"},
    Rule{"CompareConstant", kCpConstant, kCpConstantOut, B, "the same comparison; b is dead"},
    Rule{"AndConstant", kAndConstant, kAndConstantOut, B, "the same operation; b is dead"},
    Rule{"OrConstant", kOrConstant, kOrConstantOut, B, "the same operation; b is dead"},
    Rule{"XorConstant", kXorConstant, kXorConstantOut, B, "the same operation; b is dead"},
    Rule{"AddVariable", kAddVariable, kAddVariableOut, B, "the same addition from memory; b is dead"},
    Rule{"SubVariable", kSubVariable, kSubVariableOut, B, "the same subtraction from memory; b is dead"},
    Rule{"CompareVariable", kCpVariable, kCpVariableOut, B,
         "the same comparison with memory (the IF prelude); b is dead"},
    Rule{"AddOne", kAddOne, kAddOneOut, FlagC | FlagV | FlagN,
         "inc sets the same a and Z; C, V and N are written before they are read"},
    Rule{"SubtractOne", kSubOne, kSubOneOut, FlagC | FlagV | FlagN,
         "dec sets the same a and Z; C, V and N are dead"},
    Rule{"IncrementInMemory", kIncrementVariable, kIncrementVariableOut, A | L | H,
         "the variable and Z come out the same; a and hl are written before they are read (NEXT, whose loop "
         "head reads a, keeps its lines)"},
    Rule{"DecrementInMemory", kDecrementVariable, kDecrementVariableOut, A | L | H,
         "the variable and Z come out the same; a and hl are dead"},
    Rule{"WordConstantInHl", kWordConstantHl, kWordConstantHlOut, 0,
         "the same l and h in one load of a byte-sized number; loads set no flags"},
    Rule{"WordConstantInBa", kWordConstantBa, kWordConstantBaOut, 0,
         "the same a and b in one load of a byte-sized number; loads set no flags"},
    Rule{"BytesInHl", kBytesInHl, kBytesInHlOut, 0,
         "the same l and h in one load of their word (a graphics call's x and y); loads set no flags"},
    Rule{"BytesInBa", kBytesInBa, kBytesInBaOut, 0,
         "the same a and b in one load of their word; loads set no flags"},
    Rule{"AddWordConstant", kAddWordConstant, kAddWordConstantOut, L | H,
         "the same word addition; hl is written before it is read"},
    Rule{"SubtractWordConstant", kSubWordConstant, kSubWordConstantOut, L | H,
         "the same word subtraction; hl is dead"},
    Rule{"CompareWordConstant", kCpWordConstant, kCpWordConstantOut, L | H,
         "the same word comparison, the same flags; hl is dead"},
    Rule{"ForHeadConstant", kForHead, kForHeadOut, A | B | Flags,
         "end < a exactly when a >= end + 1, for an end below 255; a, b and the flags are written before "
         "they are read on both ways on (the body and the loop's end)"},
    Rule{"JumpToNextLine", kJumpToNext, kLabelOnly, 0, "the jump lands where the next line starts anyway"},
    Rule{"BranchToNextLine", kBranchToNext, kLabelOnly, 0,
         "both ways lead to the next line; a jump sets no flags"},
    Rule{"UnreachableAfterJump", kAfterJump, kAfterJumpOut, 0,
         "no label stands between: nothing can reach the line after a jump"},
    Rule{"UnreachableAfterExit", kAfterExit, kAfterExitOut, 0,
         "no label stands between: the program has left through the system's address"},
    Rule{"UnreachableAfterReturn", kAfterReturn, kAfterReturnOut, 0,
         "no label stands between: nothing can reach the line after a return"},
    Rule{"ShortNewline", kNewline, kNewlineOut, H | Flags,
         "Locate brings row 3 back to row 2, as the row test did; h and the flags are dead; the label is "
         "the compiler's own, used only here"},
    Rule{"FastVariant", kFastCall, kFastCallOut, 0,
         "the variant takes, does and returns what the routine does, in fewer cycles", "{f}fast"},
    Rule{"SlowRoutineNotLinked",
         kSlowExternal,
         {},
         0,
         "every call the compiler wrote goes to the variant, so the routine itself is not linked"},
    Rule{"CompareZero", kCompareZero, kCompareZeroOut, FlagC | FlagV,
         "or a,a sets Z and N as cp a,#0 does and changes no register; C and V are dead"},
    Rule{"NearLoad",
         kNearLoad,
         kNearLoadOut,
         0,
         "the same byte from the same address: BR holds the near page from the program's start",
         {},
         true},
    Rule{"NearStore",
         kNearStore,
         kNearStoreOut,
         0,
         "the same byte to the same address: BR holds the near page from the program's start",
         {},
         true},
    Rule{"NearArithmetic",
         kNearArithmetic,
         kNearArithmeticOut,
         0,
         "the same operation with the byte at the same address, the same flags",
         {},
         true},
};

}  // namespace

// Hands out both kinds of rule; the optimizer sorts them by the release mark, in try_rule and in
// released_text.
std::span<const Rule> rewrite_rules() { return kRules; }

// These are the names {f} accepts. An entry redirects the calls and also drops the routine's
// external line, so a variant with "fast" added to the name has to exist for it.
std::span<const std::string_view> routines_with_fast_variants() {
  // Box, circle and the text routines each share one member with their
  // other forms: every name goes to the variant, or a program using two
  // forms links both members.
  static constexpr std::string_view kRoutines[] = {
      "__sendLCD",   "__pset",       "__preset",    "__line",        "__box",         "__boxfill",
      "__circle",    "__circlefill", "__putword",   "__putstrset",   "__putstrreset", "__putstrand",
      "__putstror",  "__putstrxor",  "__putchrset", "__putchrreset", "__putchrand",   "__putchror",
      "__putchrxor", "__point",      "__get"};
  // The array is static, so the span stays valid after the return.
  return kRoutines;
}

}  // namespace zem
