// The optimizer keeps a program's meaning: every program compiled with and
// without -O runs in zemsim to the same screen, LCD dots, key requests and
// exit status.  The programs are the examples, the benchmark programs and
// generated ones that use every kind of statement with random operands
// (ZEM_OPTIMIZE_PROGRAMS sets how many; the normal run makes 300).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kit/tests/chain_support.h"

namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;
using chain_test::ChildRun;
using chain_test::ProgramResult;

struct Outcome {
  int compile_status = 0;
  std::string compile_messages;  // the diagnostics (standard output)
  int run_status = 0;
  std::string run_output;  // screen, dots and events
  std::string run_errors;
  std::string routines;  // the linked run-time routines, a line each (the .dbg's)
};

std::string linked_routines(const fs::path& debug_file) {
  static const std::regex kRoutine("^routine \"([^\"]*)\"");
  std::istringstream lines(chain_test::read_text(debug_file));
  std::string routines;
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, match, kRoutine)) routines += match[1].str() + "\n";
  }
  return routines;
}

// Compiles `source` with the switches and runs the image as far as the key
// script and a cycle limit allow.
Outcome build_and_run(const std::string& source, const std::vector<std::string>& switches,
                      const std::string& keys) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(folder / "prog.zem", source);
  const std::string library = (fs::path(KIT_BIN_DIR).parent_path() / "lib").string();
  std::vector<std::string> zem = {ZEM_BINARY};
  zem.insert(zem.end(), switches.begin(), switches.end());
  zem.insert(zem.end(), {"-l", library, "prog.zem"});
  const ProgramResult compiled = chain_test::run_program({zem, folder, "", KIT_BIN_DIR});
  Outcome outcome;
  outcome.compile_status = compiled.status;
  outcome.compile_messages = compiled.output;
  if (compiled.status != 0) return outcome;
  outcome.routines = linked_routines(folder / "prog.dbg");
  const ProgramResult run =
      chain_test::run_program({{chain_test::kit_tool("zemsim"), "--screen", "--dots", "--events", "--seed",
                                "7", "--max-cycles", "3000000", "--keys", keys, "prog.psa"},
                               folder,
                               "",
                               ""});
  outcome.run_status = run.status;
  // Events name the cycle they happen at, which -O changes on purpose.
  static const std::regex kCycle("cycle [0-9]+: ");
  outcome.run_output = std::regex_replace(run.output, kCycle, "");
  // The reason only: the register dump and the counts after it differ on purpose.
  outcome.run_errors = run.error.substr(0, run.error.find('\n'));
  // A run cut off by the cycle limit stops at a different place of the same
  // endless run; only that it was cut off is compared.
  if (outcome.run_errors.find("cycle limit") != std::string::npos) outcome.run_output.clear();
  return outcome;
}

// Both ways; false (with the test failed) when anything differs.
bool same_both_ways(const std::string& name, const std::string& source,
                    const std::vector<std::string>& switches, const std::string& keys) {
  const Outcome plain = build_and_run(source, switches, keys);
  std::vector<std::string> optimized_switches = switches;
  optimized_switches.push_back("-O");
  const Outcome optimized = build_and_run(source, optimized_switches, keys);
  EXPECT_EQ(plain.compile_status, optimized.compile_status) << name << "\n" << source;
  EXPECT_EQ(plain.compile_messages, optimized.compile_messages) << name;
  EXPECT_EQ(plain.run_status, optimized.run_status) << name << "\n" << source;
  EXPECT_EQ(plain.run_output, optimized.run_output) << name << "\n" << source;
  EXPECT_EQ(plain.run_errors, optimized.run_errors) << name << "\n" << source;
  return plain.compile_status == optimized.compile_status && plain.run_status == optimized.run_status &&
         plain.run_output == optimized.run_output && plain.run_errors == optimized.run_errors;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const char kKeys[] = "25\\n13\\n7\\nab\\n3\\n40\\n1\\n2\\n{idle 3}x9\\n";

TEST(OptimizeSameMeaning, ExamplesAndBenchmarks) {
  int programs = 0;
  for (const char* folder : {"examples", "bench/programs"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(ZEM_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".zem") continue;
      const std::string source = read_file(entry.path());
      for (const std::vector<std::string>& switches : {std::vector<std::string>{}, {"-r"}}) {
        same_both_ways(entry.path().filename().string(), source, switches, kKeys);
      }
      ++programs;
    }
  }
  EXPECT_GE(programs, 9);
}

// Optimized code reaches its first byte variables through BR.  Each program
// reaches a variable both ways (through BR and through its full address,
// from an ASM block), with the data area at a page's start and near a
// page's end, so that a variable BR misses shows.
TEST(OptimizeSameMeaning, VariablesReachedThroughBr) {
  struct Case {
    const char* name;
    const char* source;
  };
  const Case cases[] = {
      {"a byte grown into a string pushes the variables after it",
       "A = 1\nB = 2\nC = 3\nD = 4\nE = 5\nF = 6\nG = 7\nH = 8\nB$ = \"A STRING OF THIRTY CHARACTERS\"\n"
       "ASM\n\tld\thl,#_H\n\tinc\t[hl]\n\tld\thl,#_G\n\tinc\t[hl]\nENDASM\n"
       "H = H + 1\nG = G + 1\nPRINT G;\nPRINT H;\nPRINT B$\nEND\n"},
      {"an ASM block changes BR", "A = 5\nASM\n\tld\tbr,#12h\nENDASM\nA = A + 1\nPRINT A\nEND\n"},
      {"more variables than the page takes",
       "A = 1\nB = 2\nC = 3\nD = 4\nE = 5\nF = 6\nG = 7\nH = 8\nJ = 9\nK = 10\nL = 11\nM = 12\n"
       "ASM\n\tld\thl,#_A\n\tinc\t[hl]\n\tld\thl,#_H\n\tinc\t[hl]\n\tld\thl,#_M\n\tinc\t[hl]\nENDASM\n"
       "A = A + B\nH = H + J\nM = M + L\nPRINT A;\nPRINT H;\nPRINT M\nEND\n"},
  };
  for (const Case& c : cases) {
    for (const char* offset : {"4000", "40F0", "40FE"}) {
      same_both_ways(std::string(c.name) + " at " + offset, c.source, {"-ad", offset}, "");
    }
  }
}

// Under -O a program whose GPRINTS and GPRINTC texts are all literals and
// constants carries only their glyphs, numbered in a table of its own;
// the library's whole font (drawn by the plain build) is the check of each
// dot.  A text known only when the program runs, or an ASM block, keeps
// the whole font.  (The table keeps each glyph once, so with this font it
// is smaller than the whole font even for every code.)
// Each code as an escape, 16 to a GPRINTS row (96 dots), 4 rows a screen.
std::string drawn_codes(const std::vector<int>& codes) {
  std::string lines;
  for (size_t at = 0; at < codes.size(); at += 16) {
    lines += "GPRINTS 0, " + std::to_string(at / 16 % 4 * 8) + ", \"";
    for (size_t i = at; i < std::min(codes.size(), at + 16); ++i) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\$%02X", codes[i]);
      lines += escape;
    }
    lines += "\"\n";
  }
  return lines;
}

std::vector<int> code_run(int first, int last) {
  std::vector<int> codes;
  for (int code = first; code <= last; ++code) codes.push_back(code);
  return codes;
}

std::vector<int> joined(std::vector<int> codes, const std::vector<int>& more) {
  codes.insert(codes.end(), more.begin(), more.end());
  return codes;
}

TEST(OptimizeSameMeaning, DrawnTextsAndTheGlyphTable) {
  struct Case {
    std::string name;
    std::string source;
    bool own_glyphs;  // the program carries its glyph table
    std::vector<std::string> switches = {};
  };
  const std::string draw = "INITGRAPH\n";
  const Case cases[] = {
      {"codes 20h to 5Fh", draw + drawn_codes(code_run(0x20, 0x5F)) + "REFRESH\nEND\n", true},
      {"codes 60h to 7Eh and the first kana",
       draw + drawn_codes(joined(code_run(0x60, 0x7E), code_run(0xA1, 0xC1))) + "REFRESH\nEND\n", true},
      {"the last kana and codes without a glyph",
       draw + drawn_codes(joined(code_run(0xC2, 0xDF), {0x01, 0x7F, 0x80, 0xA0, 0xE0, 0xFF, 0x41, 0x01})) +
           "REFRESH\nEND\n",
       true},
      {"every mode over a picture",
       draw + "LINE 0, 0, 95, 31, BF\nGPRINTS 2, 2, \"Ab\"\nGPRINTS 2, 10, \"Ab\", PRESET\n"
              "GPRINTS 20, 2, \"Ab\", AND\nGPRINTS 20, 10, \"Ab\", OR\nGPRINTS 40, 2, \"Ab\", XOR\n"
              "GPRINTS 91, 28, \"Ab\"\nREFRESH\nEND\n",
       true},
      {"GPRINTC constants",
       draw + "GPRINTC 0, 0, 65\nGPRINTC 6, 0, $42\nGPRINTC 12, 0, `*`\nGPRINTC 18, 0, 0\n"
              "GPRINTC 24, 0, 255, XOR\nGPRINTS 30, 0, \"A*\"\nREFRESH\nEND\n",
       true},
      {"a literal printed and drawn",
       draw + "PRINT \"SAME\"\nGPRINTS 0, 8, \"SAME\"\nPRINT \"SAME\"\nGPRINTS 0, 16, \"\"\nREFRESH\nEND\n",
       true},
      {"a literal printed and drawn, strings not merged",
       draw + "PRINT \"SAME\"\nGPRINTS 0, 8, \"SAME\"\nGPRINTS 0, 16, \"SAME\"\nREFRESH\nEND\n",
       true,
       {"-d"}},
      {"a drawn string variable keeps the whole font",
       draw + "S$ = \"Hi\"\nGPRINTS 0, 0, \"Hi\"\nGPRINTS 0, 8, S$\nREFRESH\nEND\n", false},
      {"a drawn byte variable keeps the whole font",
       draw + "C = 66\nGPRINTC 0, 0, 65\nGPRINTC 6, 0, C\nGPRINTS 0, 8, \"AB\"\nREFRESH\nEND\n", false},
      {"an ASM block keeps the whole font",
       draw + "GPRINTS 0, 0, \"Hi\"\nASM\n\tnop\nENDASM\nGPRINTC 0, 8, 65\nREFRESH\nEND\n", false},
      {"every glyph of the font, the same glyphs kept once",
       draw + drawn_codes(joined(joined(code_run(0x20, 0x7E), code_run(0xA1, 0xDF)), {0x01})) +
           "REFRESH\nEND\n",
       true},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& refresh : {std::vector<std::string>{}, {"-r"}}) {
      std::vector<std::string> switches = c.switches;
      switches.insert(switches.end(), refresh.begin(), refresh.end());
      same_both_ways(c.name, c.source, switches, "");
    }
    std::vector<std::string> optimized = c.switches;
    optimized.push_back("-O");
    const Outcome run = build_and_run(c.source, optimized, "");
    ASSERT_EQ(run.compile_status, 0) << c.name << "\n" << run.compile_messages;
    EXPECT_EQ(run.routines.find("__gglyphfast") == std::string::npos, c.own_glyphs) << c.name << "\n"
                                                                                    << run.routines;
  }
}

// A random program: every statement kind, random operands.
class ProgramGenerator {
 public:
  explicit ProgramGenerator(unsigned seed) : random_(seed) {}

  std::string program() {
    out_.str("");
    out_ << "DIM Q[9]\nDIM S$[12]\nDIM T$[12]\n";
    // More byte variables than BR's page takes, so that some stay far.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "J", "L"}) {
      out_ << name << " = " << number(256) << "\n";
    }
    out_ << "W% = " << number(65536) << "\nX% = " << number(65536) << "\nS$ = \"" << word() << "\"\n";
    if (chance(3)) out_ << "INITGRAPH\n";
    const int statements = 8 + number(14);
    for (int i = 0; i < statements; ++i) statement(0);
    out_ << "END\nSUB:\n";
    in_subroutine_ = true;  // no GOSUB SUB in SUB: that recursion never ends
    statement(1);
    in_subroutine_ = false;
    out_ << "RETURN\nROWS:\nDATA " << number(256) << ", " << number(256) << ", " << number(256) << "\n";
    return out_.str();
  }

 private:
  int number(int below) { return static_cast<int>(random_() % static_cast<unsigned>(below)); }
  bool chance(int one_in) { return number(one_in) == 0; }
  std::string pick(std::initializer_list<const char*> choices) {
    auto it = choices.begin();
    std::advance(it, number(static_cast<int>(choices.size())));
    return *it;
  }
  std::string byte_variable() { return pick({"A", "B", "C", "D", "E", "F", "G", "H", "J", "L"}); }
  std::string byte_operand() { return chance(2) ? byte_variable() : std::to_string(number(256)); }
  std::string any_operand() {
    return chance(3) ? pick({"W%", "X%"}) : chance(2) ? std::to_string(number(3000)) : byte_operand();
  }
  std::string word() {
    std::string text;
    for (int n = number(7); n > 0; --n) text += static_cast<char>('A' + number(26));
    return text;
  }
  std::string relation() { return pick({"=", "<>", "<", "<=", ">", ">="}); }

  void statement(int depth) {
    switch (number(depth > 0 ? 16 : 20)) {
      case 0:
        out_ << byte_variable() << " = " << byte_operand() << " " << pick({"+", "-", "&", "^", "|"}) << " "
             << byte_operand() << "\n";
        registers_seen_by_asm();
        break;
      case 1:
        out_ << byte_variable() << " = " << byte_variable() << " " << pick({"+", "-"}) << " 1\n";
        registers_seen_by_asm();
        break;
      case 2:
        out_ << byte_variable() << " = " << byte_operand() << "\n";
        registers_seen_by_asm();
        break;
      case 3:
        out_ << pick({"W%", "X%"}) << " = " << any_operand() << " " << pick({"+", "-", "*", "&", "|", "^"})
             << " " << any_operand() << "\n";
        // What a word's addition of a constant leaves in hl, as an ASM block
        // sees it.  (Not after any statement: hl may hold the address of a
        // variable, which -O places elsewhere.)
        if (chance(4)) out_ << "W% = X% + " << number(3000) << "\nASM\n\tld\t[_W],hl\nENDASM\n";
        break;
      case 4:
        out_ << pick({"A", "W%"}) << " = " << any_operand() << " " << pick({"/", "%"}) << " "
             << 1 + number(40) << "\n";
        break;
      case 5:
        out_ << "PRINT " << pick({"A", "B", "W%", "X%", "S$", "\"HI\"", "T$", "Q[3]"}) << pick({"", ";"})
             << "\n";
        break;
      case 6: out_ << "PRINT\n"; break;
      case 7: out_ << "LOCATE " << number(16) << ", " << number(3) << "\n"; break;
      case 8:
        out_ << "Q[" << number(10) << "] = " << byte_operand() << "\n"
             << byte_variable() << " = Q[" << number(10) << "]\n";
        break;
      case 9: out_ << pick({"T$ = LEFT$(S$, ", "T$ = RIGHT$(S$, "}) << number(8) << ")\n"; break;
      case 10: out_ << "T$ = MID$(S$, " << number(6) << ", " << number(6) << ")\n"; break;
      case 11:
        // B$ makes the byte B a string too: one storage, grown to a string's.
        out_ << pick({"A = LEN(S$)", "W% = VAL(T$)", "T$ = STR$(W%)", "S$ = \"", "T$ = S$ + T$", "B$ = \""});
        if (out_.str().back() == '"') out_ << word() << "\"";
        out_ << "\n";
        break;
      case 12: out_ << byte_variable() << " = RND(" << 1 + number(200) << ")\n"; break;
      case 13:
        if (in_subroutine_) break;
        out_ << "IF " << byte_operand() << " " << relation() << " " << any_operand() << " GOSUB SUB\n";
        break;
      case 14: out_ << pick({"PSET ", "PRESET "}) << number(96) << ", " << number(32) << "\n"; break;
      case 15:
        out_ << "ASM\n" << pick({"\tld\ta,[_B]\n\tinc\ta\n\tld\t[_B],a\n", "\tld\tbr,#12h\n"});
        // A variable counted through its full address, as the compiled
        // code may reach it through BR: both must find the same byte.
        if (chance(2)) {
          const std::string name = "_" + byte_variable();
          out_ << "\tld\thl,#" << name << "\n\tinc\t[hl]\n";
        }
        out_ << "ENDASM\n";
        break;
      case 16: {
        out_ << "IF " << any_operand() << " " << relation() << " " << any_operand() << " THEN\n";
        block(depth);
        if (chance(2)) {
          out_ << "ELSEIF " << byte_operand() << " " << relation() << " " << byte_operand() << " THEN\n";
          block(depth);
        }
        if (chance(2)) {
          out_ << "ELSE\n";
          block(depth);
        }
        out_ << "ENDIF\n";
        break;
      }
      case 17:
        // NEXT leaves the counter in a for the loop head's test: a rule that
        // takes a as dead there (counting I in memory) breaks the loop.
        out_ << "FOR I = " << number(4) << " TO " << number(6) << "\n";
        block(depth);
        out_ << "NEXT\n";
        break;
      case 18:
        out_ << pick({"K = INKEY(0)", "K = GETCHAR", "K = INPUT(3)", "T$ = INPUT(4)", "K = SENSEKEY"})
             << "\n";
        break;
      default:
        out_ << pick({"RESTORE ROWS\nREAD A, B", "LINE 0, 0, 40, 20", "CIRCLE 40, 16, 9",
                      "LINE 2, 2, 30, 9, BF", "REFRESH", "CLS", "BEEP 1, 2", "GPRINTS 10, 10, S$",
                      "GPRINTS 3, 20, \"Hi!\\$A5\", XOR", "GPRINTC 60, 20, `Z`"})
             << "\n";
        break;
    }
  }

  // ASM sees the registers the compiled code before it left: after a byte's
  // arithmetic, which calls no run-time routine (a routine's faster variant
  // may leave other values in the registers its contract does not name).
  void registers_seen_by_asm() {
    if (chance(4)) out_ << "ASM\n" << pick({"\tld\t[_A],b\n", "\tld\t[_B],a\n"}) << "ENDASM\n";
  }

  void block(int depth) {
    for (int n = 1 + number(3); n > 0; --n) statement(depth + 1);
  }

  std::mt19937 random_;
  std::ostringstream out_;
  bool in_subroutine_ = false;
};

int generated_count() {
  const char* count = std::getenv("ZEM_OPTIMIZE_PROGRAMS");
  return count ? std::atoi(count) : 300;
}

TEST(OptimizeSameMeaning, GeneratedPrograms) {
  const int count = generated_count();
  int compiled = 0;
  for (int seed = 1; seed <= count; ++seed) {
    ProgramGenerator generator(static_cast<unsigned>(seed));
    const std::string source = generator.program();
    // A data area that starts inside a page leaves BR's page little room.
    const std::vector<std::string> switches =
        seed % 4 == 0 ? std::vector<std::string>{"-ad", "40F0"} : std::vector<std::string>{};
    if (!same_both_ways("seed " + std::to_string(seed), source, switches, kKeys)) break;
    const Outcome check = build_and_run(source, {"-s"}, "");
    compiled += check.compile_status == 0 ? 1 : 0;
    // ZEM_SHOW prints each program and whether it compiled, to tune the generator.
    if (std::getenv("ZEM_SHOW")) {
      std::printf("%s\n%d %s\n", source.c_str(), check.compile_status, check.compile_messages.c_str());
    }
  }
  // Most generated programs must compile, or the comparison says little.
  EXPECT_GE(compiled, count * 9 / 10);
}

}  // namespace
