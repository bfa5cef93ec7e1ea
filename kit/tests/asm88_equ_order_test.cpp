// equ names that use names defined later: chains in any order of their
// lines, through labels and `$`, give the values a direct computation gives,
// and a long chain costs time linear in its length.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

using namespace kit::object;

// A chain e0 .. eN: e[i] equ e[i+1] + step(i), and eN a label `tail` placed
// after `pad` nops.  The lines of the links stand in the order `order`.
struct Chain {
  int links = 0;
  std::vector<int> order;
  int pad = 0;
};

int step(int i) { return i % 7 + 1; }

std::string chain_source(const Chain& chain) {
  std::string source = "\tdw\te0%10000h\n";
  for (int i : chain.order) {
    source += "e" + std::to_string(i) + "\tequ\t";
    source += i == chain.links ? "tail-start" : "e" + std::to_string(i + 1) + "+" + std::to_string(step(i));
    source += "\n";
  }
  source += "start:\n";
  for (int i = 0; i < chain.pad; ++i) source += "\tnop\n";
  source += "tail:\n";
  return source;
}

// The same value computed here: the label's distance plus every step.
int chain_value(const Chain& chain) {
  int value = chain.pad;
  for (int i = 0; i < chain.links; ++i) value += step(i);
  return value;
}

std::vector<int> in_order(int links, const char* how) {
  std::vector<int> order(static_cast<size_t>(links) + 1);
  std::iota(order.begin(), order.end(), 0);
  const std::string shape = how;
  if (shape == "backward") std::reverse(order.begin(), order.end());
  if (shape == "shuffled") std::shuffle(order.begin(), order.end(), std::mt19937(links));
  return order;
}

TEST(Asm88EquOrder, ChainsInAnyLineOrderGiveTheComputedValue) {
  struct Case {
    const char* how;
    int links;
    int pad;
  };
  const Case cases[] = {{"forward", 1, 0},    {"forward", 300, 3},   {"backward", 300, 5},
                        {"shuffled", 300, 1}, {"shuffled", 57, 200}, {"forward", 0, 9}};
  for (const Case& c : cases) {
    const Chain chain{c.links, in_order(c.links, c.how), c.pad};
    const Assembly assembly = assemble(chain_source(chain));
    ASSERT_EQ(assembly.run.status, 0) << c.how << " " << c.links << ": " << assembly.run.error;
    const std::vector<uint8_t> code = code_bytes(assembly);
    ASSERT_GE(code.size(), 2u);
    EXPECT_EQ(code[0] | code[1] << 8, chain_value(chain)) << c.how << " " << c.links;
  }
}

// `$` is the place of the equ line itself, however early its value is needed.
TEST(Asm88EquOrder, AnEquOfDollarIsThePlaceOfItsLine) {
  const Assembly assembly = assemble(
      "\tld\tba,#p-start\n"  // 3 bytes
      "p\tequ\tq+1\n"
      "start:\tnop\n"
      "\tnop\n"
      "q\tequ\t$\n"  // start + 2
      "\tnop\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(hex_text(code_bytes(assembly)), "C4 03 00 FF FF FF");
}

TEST(Asm88EquOrder, ACycleIsReportedAtItsFirstLine) {
  const Assembly assembly = assemble("\tdw\tx\nx\tequ\ty+1\ny\tequ\tz+1\nz\tequ\tx+1\nw\tequ\t5\n\tdw\tw\n");
  EXPECT_EQ(assembly.run.status, 1);
  EXPECT_NE(assembly.run.error.find("depends on itself"), std::string::npos) << assembly.run.error;
  EXPECT_FALSE(assembly.has_object_file());
}

// One pass per link took minutes for 20 000 links; the dependency order
// takes a fraction of a second.  The bound leaves room for a slow machine.
TEST(Asm88EquOrder, ALongForwardChainTakesLinearTime) {
  const Chain chain{20000, in_order(20000, "forward"), 0};
  const auto start = std::chrono::steady_clock::now();
  const Assembly assembly = assemble(chain_source(chain));
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  const std::vector<uint8_t> code = code_bytes(assembly);
  EXPECT_EQ(code[0] | code[1] << 8, chain_value(chain) & 0xFFFF);
  EXPECT_LT(seconds.count(), 10.0);
}

}  // namespace
}  // namespace kit::asm88_test
