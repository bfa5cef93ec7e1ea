// The optimizer's rewrite rules: one table, one row per rule.
#pragma once

#include <span>
#include <string_view>

#include "optimize/asm_line.h"

namespace zem {

// A row: the lines it matches, the lines that replace them, what must be
// dead after them, and why the rewrite keeps the program's meaning.
//
// Pattern lines are exact text with placeholders that stand for one operand
// and must stand for the same text wherever they recur:
//   {m}  a variable's address (_NAME, _NAME+n)
//   {k}  an immediate's value (after the '#')
//   {n}, {o}  an immediate that is a number from 0 to 255; in a replacement
//        {o:n} is the word of high byte {o} and low byte {n}
//   {p}  a number from 0 to 254; in a replacement {p+1} is the next one
//   {l}  a label
//   {c}  a jump condition
//   {i}  a whole instruction line (the only placeholder that takes a line)
//   {v}  a scalar variable that is, or can now be made, one of the near
//        page's (only where the optimizer is given a near page); a rule
//        that fires makes it one
//   {r}  one of the byte registers a, b, l, h
//   {t}  a test of a that leaves it as it is (cp a with a number, or a,a)
//   {u}  an instruction on a alone (inc a, dec a, or add, sub, and, or, xor
//        with a number): it reads no memory
//   {a}  one of add, adc, sub, sbc, and, or, xor, cp
//   {f}  a run-time routine with a faster variant of the same name and
//        "fast" (routines_with_fast_variants)
struct Rule {
  std::string_view name;
  std::span<const std::string_view> pattern;
  std::span<const std::string_view> replacement;
  RegisterSet dead_after;  // registers and flags that no later line may read before writing
  std::string_view reason;
  std::string_view routine = {};  // the run-time routine the replacement calls, declared once
                                  // (with the pattern's placeholders filled in)
  // Applied to each line as it leaves the window, after every other rule
  // had its chance with the line as written.
  bool on_release = false;
};

std::span<const Rule> rewrite_rules();
std::span<const std::string_view> routines_with_fast_variants();

}  // namespace zem
