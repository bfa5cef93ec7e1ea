// link88's library search on generated libraries: the members it pulls, in
// the order it pulls them, must be those of the plain search that goes
// through every library member in turn and repeats its rounds until a
// round pulls nothing.  The reference here runs that plain search and
// links the members it picks as ordinary objects in its order; the two
// links must give the same absolute file, byte for byte, and the same
// messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kit/link88/linker.h"
#include "kit/object/absolute_file.h"
#include "kit/object/object_file.h"

namespace kit {
namespace {

using namespace kit::object;

struct MemberShape {
  std::string name;
  std::vector<std::string> exports;
  std::vector<std::string> imports;
};

struct LibraryShape {
  std::string name;
  std::vector<MemberShape> members;
};

struct SearchCase {
  std::string what;
  std::vector<std::string> program_imports;
  std::vector<LibraryShape> libraries;
  bool fails = false;
};

// Two bytes of code for each import, a Low16 field pointing at it, then
// one byte of the member's own.
ObjectFile object_of(const MemberShape& shape) {
  ObjectFile object;
  object.source_name = shape.name + ".s";
  object.member_name = shape.name + ".o";
  Chunk chunk;
  for (const std::string& name : shape.imports) {
    object.relocations.push_back({SectionKind::Code, uint32_t(chunk.bytes.size()), RelocKind::Low16, name,
                                  std::nullopt, 0, 0, int(chunk.bytes.size()) + 1});
    chunk.bytes.insert(chunk.bytes.end(), {0, 0});
    object.symbols.push_back({name, SymbolPlace::Undefined, 0, true});
  }
  for (size_t i = 0; i < shape.exports.size(); ++i) {
    object.symbols.push_back({shape.exports[i], SymbolPlace::Code, uint32_t(chunk.bytes.size()), true});
    chunk.bytes.push_back(uint8_t(0xF8 - i));
  }
  object.code.size = uint32_t(chunk.bytes.size());
  object.code.chunks.push_back(std::move(chunk));
  return object;
}

ObjectFile program_of(const SearchCase& c) {
  ObjectFile program = object_of({"prog", {"__zemMain"}, c.program_imports});
  program.member_name.clear();
  return program;
}

// The plain search: every member is looked at in every round, against the
// names still wanted at that moment.
std::vector<std::pair<size_t, size_t>> plain_search_order(const SearchCase& c) {
  std::set<std::string> defined = {"__zemMain"};
  std::set<std::string> imported(c.program_imports.begin(), c.program_imports.end());
  auto wanted = [&](const std::string& name) { return imported.count(name) && !defined.count(name); };
  std::vector<std::pair<size_t, size_t>> order;
  std::set<std::pair<size_t, size_t>> pulled;
  for (bool pulled_any = true; pulled_any;) {
    pulled_any = false;
    for (size_t l = 0; l < c.libraries.size(); ++l) {
      for (size_t m = 0; m < c.libraries[l].members.size(); ++m) {
        const MemberShape& member = c.libraries[l].members[m];
        if (pulled.count({l, m}) || std::none_of(member.exports.begin(), member.exports.end(), wanted)) {
          continue;
        }
        pulled.insert({l, m});
        order.emplace_back(l, m);
        pulled_any = true;
        defined.insert(member.exports.begin(), member.exports.end());
        imported.insert(member.imports.begin(), member.imports.end());
      }
    }
  }
  return order;
}

struct LinkResult {
  std::string absolute;  // the absolute file, or "" after errors
  std::vector<std::string> errors;
  std::vector<std::string> objects;  // the placed objects' names, in placing order
};

LinkResult finish(link88::Linker& linker) {
  LinkResult result;
  std::optional<AbsoluteImage> image = linker.link();
  result.errors = linker.errors();
  if (!image) return result;
  result.absolute = write_absolute(*image);
  for (const PlacedArea& area : image->areas) result.objects.push_back(area.object);
  return result;
}

LinkResult link_searching(const SearchCase& c) {
  link88::Linker linker;
  linker.set_location(SectionKind::Code, 0x101000);
  linker.add_object(program_of(c), "prog.o");
  for (const LibraryShape& library : c.libraries) {
    Library members;
    for (const MemberShape& member : library.members) members.members.push_back(object_of(member));
    linker.add_library(std::move(members), library.name);
  }
  return finish(linker);
}

LinkResult link_in_plain_search_order(const SearchCase& c) {
  link88::Linker linker;
  linker.set_location(SectionKind::Code, 0x101000);
  linker.add_object(program_of(c), "prog.o");
  for (auto [l, m] : plain_search_order(c)) {
    const LibraryShape& library = c.libraries[l];
    linker.add_object(object_of(library.members[m]), library.name + "(" + library.members[m].name + ".o)");
  }
  return finish(linker);
}

// fI exports "fI" and imports the names `next` gives for I.
template <typename Next>
std::vector<MemberShape> generated_members(size_t count, Next next) {
  std::vector<MemberShape> members;
  for (size_t i = 0; i < count; ++i) {
    members.push_back({"f" + std::to_string(i), {"f" + std::to_string(i)}, next(i)});
  }
  return members;
}

std::vector<MemberShape> chain(size_t count) {
  return generated_members(count, [count](size_t i) {
    return i + 1 < count ? std::vector<std::string>{"f" + std::to_string(i + 1)} : std::vector<std::string>{};
  });
}

std::vector<MemberShape> shuffled(std::vector<MemberShape> members, unsigned seed) {
  std::shuffle(members.begin(), members.end(), std::mt19937(seed));
  return members;
}

std::vector<MemberShape> reversed(std::vector<MemberShape> members) {
  std::reverse(members.begin(), members.end());
  return members;
}

// Each member calls the next and one further on, so that a round pulls
// several members and their order depends on where they are stored.
std::vector<MemberShape> fan_out(size_t count) {
  return generated_members(count, [count](size_t i) {
    std::vector<std::string> imports;
    if (i + 1 < count) imports.push_back("f" + std::to_string(i + 1));
    if (7 * i + 3 < count) imports.push_back("f" + std::to_string(7 * i + 3));
    return imports;
  });
}

std::vector<SearchCase> search_cases() {
  return {
      {"ChainStoredLastFirst", {"f0"}, {{"chain.lib", reversed(chain(1000))}}},
      {"ChainStoredFirstFirst", {"f0"}, {{"chain.lib", chain(1000)}}},
      {"ChainShuffled", {"f0"}, {{"chain.lib", shuffled(chain(1000), 1)}}},
      {"FanOutShuffled", {"f0"}, {{"fan.lib", shuffled(fan_out(600), 2)}}},
      {"FanOutStoredLastFirst", {"f0", "f5"}, {{"fan.lib", reversed(fan_out(600))}}},
      // Each library needs the other one's members, back and forth.
      {"TwoLibrariesCrossing",
       {"a0"},
       {{"one.lib", {{"a0", {"a0"}, {"b0"}}, {"a1", {"a1"}, {"b1"}}, {"unused", {"u"}, {"nowhere"}}}},
        {"two.lib", {{"b1", {"b1"}, {}}, {"b0", {"b0"}, {"a1"}}}}}},
      // The first member that defines a wanted name is pulled; a later one
      // with the same name only when it defines another name wanted then,
      // and its second definition is reported.
      {"SameNameInTwoMembers",
       {"x"},
       {{"l.lib", {{"y_first", {"y"}, {}}, {"x_first", {"x"}, {"late"}}, {"x_again", {"x", "late"}, {}}}}},
       true},
      // A member that is pulled defines a name defined already, and one
      // needs a name that no member has: both reported, as before.
      {"DuplicateAndMissing",
       {"p"},
       {{"l.lib", {{"p_and_q", {"p", "q"}, {"gone", "r"}}, {"q_too", {"q"}, {}}}},
        {"m.lib", {{"r_and_q", {"r", "q"}, {}}}}},
       true},
      {"NothingWanted", {}, {{"chain.lib", chain(10)}}},
  };
}

// A case prints as its name in failure messages.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.what; }

class Link88Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Link88Search, PullsWhatThePlainSearchPullsInItsOrder) {
  const SearchCase& c = GetParam();
  const LinkResult searched = link_searching(c);
  const LinkResult reference = link_in_plain_search_order(c);
  EXPECT_EQ(searched.errors.empty(), !c.fails);
  EXPECT_EQ(searched.errors, reference.errors);
  EXPECT_EQ(searched.objects, reference.objects);
  EXPECT_TRUE(searched.absolute == reference.absolute) << "the absolute files differ";
}

INSTANTIATE_TEST_SUITE_P(Libraries, Link88Search, ::testing::ValuesIn(search_cases()),
                         [](const auto& info) { return info.param.what; });

// However the chain is stored, its members are placed in call order.
TEST(Link88SearchChain, PlacesTheChainInCallOrder) {
  for (unsigned seed : {0u, 1u, 2u}) {
    SearchCase c{
        "chain", {"f0"}, {{"chain.lib", seed == 0 ? reversed(chain(1000)) : shuffled(chain(1000), seed)}}};
    const LinkResult linked = link_searching(c);
    ASSERT_TRUE(linked.errors.empty());
    ASSERT_EQ(linked.objects.size(), 1001u);
    EXPECT_EQ(linked.objects[0], "prog.o");
    for (size_t i = 0; i < 1000; ++i) {
      ASSERT_EQ(linked.objects[i + 1], "chain.lib(f" + std::to_string(i) + ".o)") << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace kit
