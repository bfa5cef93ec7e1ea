/*
 * Places objects at 24-bit addresses, pulls the library members they need, fills in the relocated
 * fields and checks the layout. Objects get their addresses at once as they are added, from the
 * running code and data locations, while libraries are only stored until link() searches them. The
 * table of names ties the steps together: it knows for each name its definition, whether it is
 * wanted and which members define it. Faults gather in errors_ and the work goes on, so that one
 * run reports many; link() gives an image only if there are none. The debug information is read
 * from the same placed objects, so it covers pulled members only once link() has run.
 */
#include "kit/link88/linker.h"

#include <algorithm>
#include <numeric>

#include "kit/base/hex.h"
#include "kit/object/addresses.h"

namespace kit::link88 {

using object::AbsoluteImage;
using object::bank_of;
using object::Chunk;
using object::field_width;
using object::kAddressSpace;
using object::Library;
using object::logical_code_address;
using object::ObjectFile;
using object::page_of;
using object::physical;
using object::PlacedArea;
using object::PlacedChunk;
using object::Relocation;
using object::RelocKind;
using object::Section;
using object::SectionKind;
using object::Symbol;
using object::SymbolPlace;

namespace {

// The symbol through which the program starts; its page is the one the
// start-up code loads into the page registers.
constexpr const char* kEntrySymbol = "__zemMain";

std::string hex_address(uint32_t address) { return base::hex(address, 6) + "h"; }

std::string hex_byte(uint32_t value) { return base::hex(value, 2) + "h"; }

std::string section_word(SectionKind kind) { return kind == SectionKind::Code ? "code" : "data"; }

// The end shown is the last byte, so the area must not be empty: 11h bytes at 101000h read as
// 101000h-101010h.
std::string area_text(const PlacedArea& area) {
  return section_word(area.kind) + " of " + area.object + " (" + hex_address(area.address) + "-" +
         hex_address(area.address + area.size - 1) + ")";
}

// The positions of the symbols in the order of their names; of two with
// one name the first stays first, and is the one a lookup finds.
std::vector<size_t> sorted_by_name(const std::vector<Symbol>& symbols) {
  std::vector<size_t> order(symbols.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // std::sort may reorder equal elements, so the position decides between two symbols of one name.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int by_name = symbols[a].name.compare(symbols[b].name);
    return by_name < 0 || (by_name == 0 && a < b);
  });
  return order;
}

// Both ends are allowed distances.
struct FieldRange {
  int64_t low;
  int64_t high;
};

}  // namespace

// Moves only what is placed from now on. Library members are placed in link(), so they follow on
// from the last location set, wherever their library was named.
void Linker::set_location(SectionKind section, uint32_t address) {
  (section == SectionKind::Code ? code_at_ : data_at_) = address;
}

// Returns the base of the section and moves the location past it, so the next object follows
// without a gap. On a fault it reports and still returns a base, which lets the remaining objects
// be placed and checked.
uint32_t Linker::place_section(const Section& section, std::optional<uint32_t>& location,
                               const std::string& name) {
  // An empty section takes no room, so an object without data needs no +data location.
  if (section.size == 0) return location.value_or(0);
  if (!location) {
    error(name + ": no location for its " + section_word(section.kind) + " (+" + section_word(section.kind) +
          " -p...)");
    return 0;
  }
  uint32_t base = *location;
  // The sum is made in 64 bits so that a huge size cannot wrap round to a small end. A section may
  // end exactly at the limit.
  if (uint64_t(base) + section.size > kAddressSpace) {
    error(name + ": its " + section_word(section.kind) + " at " + hex_address(base) +
          " runs past the 24-bit address space");
    // Keeps the location a valid address for the objects still to come; the error recorded above
    // already rules out an image.
    location = kAddressSpace - 1;
    return base;
  }
  location = base + section.size;
  return base;
}

// The name and the sections are used before the object is moved into `placed`. symbols_by_name
// holds positions, not pointers, so it stays right after the move. The object must be in placed_
// before register_globals() looks it up by index.
void Linker::add_object(ObjectFile object, const std::string& name) {
  Placed placed;
  placed.name = name;
  placed.code_base = place_section(object.code, code_at_, name);
  placed.data_base = place_section(object.data, data_at_, name);
  placed.symbols_by_name = sorted_by_name(object.symbols);
  placed.object = std::move(object);
  placed_.push_back(std::move(placed));
  register_globals(placed_.size() - 1);
}

// Nothing is placed here; pull_library_members() later takes members out of the stored library one
// by one.
void Linker::add_library(Library library, const std::string& name) {
  libraries_.push_back({std::move(library), name});
}

// Enters the object's global definitions in the table of names. The first definition of a name
// stays; a second one is reported and otherwise ignored, so later lookups lead to one object.
void Linker::register_globals(size_t placed_index) {
  const Placed& placed = placed_[placed_index];
  for (size_t i = 0; i < placed.object.symbols.size(); ++i) {
    const Symbol& symbol = placed.object.symbols[i];
    if (!symbol.global || symbol.place == SymbolPlace::Undefined) continue;
    Name& name = names_[symbol.name];
    if (name.definition) {
      error("symbol '" + symbol.name + "' defined in " + placed_[name.definition->first].name +
            " and again in " + placed.name);
      continue;
    }
    name.definition = Definition{placed_index, i};
    // The name is now settled, so each member that defines it has one reason less to be pulled.
    // Before link() no name is wanted and this does nothing.
    if (name.wanted) {
      name.wanted = false;
      change_wanted(name, -1);
    }
  }
}

// Numbers the members of all libraries in one row, in the order the libraries were added: after a
// library of three members, those of the next start at 3. These numbers decide the search order.
// It has to run before members are moved out, while their symbols are still there to read.
void Linker::index_library_members() {
  for (size_t l = 0; l < libraries_.size(); ++l) {
    const Library& library = libraries_[l].library;
    for (size_t m = 0; m < library.members.size(); ++m) {
      const size_t index = search_.members.size();
      search_.members.push_back({l, m});
      for (const Symbol& symbol : library.members[m].symbols) {
        if (symbol.global && symbol.place != SymbolPlace::Undefined) {
          names_[symbol.name].definers.push_back(index);
        }
      }
    }
  }
  search_.wanted_count.assign(search_.members.size(), 0);
  search_.pulled.assign(search_.members.size(), false);
}

// A name stays wanted from the first placed object that imports it until
// one defines it; it is never wanted again after that.
void Linker::want_imports(const ObjectFile& object) {
  for (const Symbol& symbol : object.symbols) {
    if (symbol.place != SymbolPlace::Undefined) continue;
    Name& name = names_[symbol.name];
    // A name that several objects import counts once, because its definition takes back only one.
    if (name.definition || name.wanted) continue;
    name.wanted = true;
    change_wanted(name, +1);
  }
}

// Keeps two things in step: wanted_count is how many wanted names a member defines, and candidates
// holds the members not yet pulled whose count is above zero. If a member defines f and g and both
// are wanted, its count is 2; once another object defines f it is 1 and the member stays a
// candidate, and at 0 it drops out.
void Linker::change_wanted(const Name& name, int change) {
  for (size_t index : name.definers) {
    int& count = search_.wanted_count[index];
    count += change;
    if (search_.pulled[index]) continue;
    if (count > 0) {
      search_.candidates.insert(index);
    } else {
      search_.candidates.erase(index);
    }
  }
}

// The search goes through the members in order and pulls each one that
// defines a wanted name; a pulled member may want names of members passed
// already, so it goes round again until a round pulls nothing.  Jumping
// from one candidate to the next pulls the same members in the same order.
void Linker::pull_library_members() {
  // The lists of definers must be complete before the first name is wanted, since change_wanted()
  // raises only the counts of members it finds there.
  index_library_members();
  // Room for every member, so that placing one never moves those placed.
  placed_.reserve(placed_.size() + search_.members.size());
  for (const Placed& placed : placed_) want_imports(placed.object);
  size_t position = 0;
  while (!search_.candidates.empty()) {
    // Takes the first candidate at or after the position, else starts again at the lowest. With
    // candidates 1 and 4 and position 3, member 4 is pulled first, then 1, unless pulling 4 has
    // changed the set.
    auto next = search_.candidates.lower_bound(position);
    if (next == search_.candidates.end()) next = search_.candidates.begin();
    const size_t index = *next;
    search_.candidates.erase(next);
    // Marked before add_object(), which lowers this member's count name by name as it registers
    // the definitions; unmarked, it would go back among the candidates while the count is still
    // above zero.
    search_.pulled[index] = true;
    position = index + 1;
    const MemberRef ref = search_.members[index];
    LibraryEntry& entry = libraries_[ref.library];
    ObjectFile& member = entry.library.members[ref.member];
    // Built before the move takes the member's contents; the member mul.o of rt.lib is called
    // "rt.lib(mul.o)" in messages.
    const std::string name = entry.name + "(" + member.member_name + ")";
    add_object(std::move(member), name);
    // The new member's own imports may make further members candidates, also ones the search has
    // passed. The loop ends because no member is pulled twice.
    want_imports(placed_.back().object);
  }
}

// An entry in the table is not enough: names that are only wanted, or only defined by members not
// pulled, have one as well.
const Linker::Definition* Linker::definition_of(const std::string& name) const {
  auto found = names_.find(name);
  if (found == names_.end() || !found->second.definition) return nullptr;
  return &*found->second.definition;
}

// Each object names each missing symbol once, at its first use.
void Linker::report_undefined_symbols() {
  for (const Placed& placed : placed_) {
    for (const Symbol& symbol : placed.object.symbols) {
      // This counts each import still without a definition after the search, even one that no
      // relocation uses; such a symbol is reported without a source line.
      if (symbol.place != SymbolPlace::Undefined || definition_of(symbol.name)) continue;
      auto use = std::find_if(placed.object.relocations.begin(), placed.object.relocations.end(),
                              [&](const Relocation& reloc) { return reloc.symbol == symbol.name; });
      error_at(placed, use == placed.object.relocations.end() ? 0 : use->source_line,
               "undefined symbol '" + symbol.name + "'");
    }
  }
}

uint32_t Linker::section_base(const Placed& placed, SectionKind section) const {
  return section == SectionKind::Code ? placed.code_base : placed.data_base;
}

// Searches the sorted positions in place of the symbols themselves, whose order stays as the
// object gave it. The lower bound lands on the first of several equal names. The result is empty
// if the object does not list the name or if nothing defines it.
std::optional<uint32_t> Linker::symbol_address(const Placed& placed, const std::string& name) const {
  const std::vector<Symbol>& symbols = placed.object.symbols;
  auto found =
      std::lower_bound(placed.symbols_by_name.begin(), placed.symbols_by_name.end(), name,
                       [&](size_t index, const std::string& key) { return symbols[index].name < key; });
  if (found == placed.symbols_by_name.end() || symbols[*found].name != name) return std::nullopt;
  return symbol_address(placed, symbols[*found]);
}

// An imported symbol has the address of the global definition of its name.
std::optional<uint32_t> Linker::symbol_address(const Placed& placed, const Symbol& symbol) const {
  switch (symbol.place) {
    case SymbolPlace::Code: return placed.code_base + symbol.value;
    case SymbolPlace::Data: return placed.data_base + symbol.value;
    // An absolute symbol does not move with its object, so no base is added.
    case SymbolPlace::Absolute: return symbol.value;
    case SymbolPlace::Undefined: break;
  }
  const Definition* definition = definition_of(symbol.name);
  if (!definition) return std::nullopt;
  // The offset counts from the bases of the defining object, so the lookup goes on there and not
  // in the object that imports the name.
  return symbol_address(placed_[definition->first], symbol.name);
}

// A symbol comes before a section base. With neither, the target is 0 and the addend alone gives
// the address.
std::optional<uint32_t> Linker::relocation_target(const Placed& placed, const Relocation& reloc) const {
  if (!reloc.symbol.empty()) return symbol_address(placed, reloc.symbol);
  if (reloc.section_base) return section_base(placed, *reloc.section_base);
  return 0;
}

// Works out the bits to store in one field, or reports a branch that cannot reach and returns
// nothing. For s = 10C321h, Low8 gives 21h, Low16 C321h, Page8 10h and Bank8 21h, as a page is 64
// KB and a bank 32 KB.
std::optional<uint32_t> Linker::field_value(const Placed& placed, const Relocation& reloc, uint32_t target) {
  const uint32_t s = physical(int64_t(target) + reloc.addend);
  switch (reloc.kind) {
    case RelocKind::Low8: return s & 0xFF;
    case RelocKind::Low16: return s & 0xFFFF;
    case RelocKind::Page8: return (s >> 16) & 0xFF;
    case RelocKind::Bank8: return (s >> 15) & 0xFF;
    case RelocKind::Logical16: return logical_code_address(s);
    case RelocKind::Rel8:
    case RelocKind::Rel16: break;
  }
  // A relative field counts from this address, which the relocation gives as an offset in its own
  // section.
  const uint32_t p = physical(uint64_t(section_base(placed, reloc.section)) + reloc.pc_base);
  const std::string target_name = reloc.symbol.empty() ? hex_address(s) : "'" + reloc.symbol + "'";
  // Logical addresses are only comparable within bank 0 and one other bank.
  if (bank_of(s) != 0 && bank_of(p) != 0 && bank_of(s) != bank_of(p)) {
    error_at(placed, reloc.source_line,
             "relative branch to " + target_name + " in bank " + hex_byte(bank_of(s)) + " from bank " +
                 hex_byte(bank_of(p)));
    return std::nullopt;
  }
  // The distance is signed and is taken between logical addresses, so it may differ from the
  // distance between the physical ones.
  const int64_t distance = int64_t(logical_code_address(s)) - int64_t(logical_code_address(p));
  const FieldRange range = reloc.kind == RelocKind::Rel8 ? FieldRange{-128, 127} : FieldRange{-32768, 32767};
  if (distance < range.low || distance > range.high) {
    error_at(
        placed, reloc.source_line,
        "relative branch to " + target_name + " out of range (distance " + std::to_string(distance) + ")");
    return std::nullopt;
  }
  // Cuts the two's complement number to the width of the field: -2 becomes FEh in a Rel8 field and
  // FFFEh in a Rel16 one.
  return uint32_t(distance) & (reloc.kind == RelocKind::Rel8 ? 0xFF : 0xFFFF);
}

// Fields are little-endian, as the processor reads 16-bit operands.
void Linker::patch(Section& section, uint32_t offset, uint32_t width, uint32_t value) {
  for (Chunk& chunk : section.chunks) {
    // The field has to lie whole within one chunk; a chunk that holds only part of it is passed
    // over.
    if (offset < chunk.offset || offset + width > chunk.offset + chunk.bytes.size()) continue;
    // Low byte first: 4321h in two bytes is stored as 21h, 43h.
    for (uint32_t i = 0; i < width; ++i) chunk.bytes[offset - chunk.offset + i] = uint8_t(value >> (8 * i));
    return;
  }
}

// Writes into the placed object's own bytes, so it has to run after the last member is placed,
// when all addresses are known, and before build_image() copies the bytes. The field is
// overwritten and not added to, since the addend comes from the relocation.
void Linker::apply_relocations(Placed& placed) {
  for (const Relocation& reloc : placed.object.relocations) {
    std::optional<uint32_t> target = relocation_target(placed, reloc);
    if (!target) continue;  // an undefined symbol, reported once already
    std::optional<uint32_t> value = field_value(placed, reloc, *target);
    // field_value() has already reported why there is no value.
    if (!value) continue;
    Section& section = reloc.section == SectionKind::Code ? placed.object.code : placed.object.data;
    patch(section, reloc.offset, field_width(reloc.kind), *value);
  }
}

// Empty sections are left out, so the checks may take address + size - 1 as the last byte. The
// areas come in the order the objects were placed.
std::vector<PlacedArea> Linker::placed_areas() const {
  std::vector<PlacedArea> areas;
  for (const Placed& placed : placed_) {
    if (placed.object.code.size > 0) {
      areas.push_back({SectionKind::Code, placed.code_base, placed.object.code.size, placed.name});
    }
    if (placed.object.data.size > 0) {
      areas.push_back({SectionKind::Data, placed.data_base, placed.object.data.size, placed.name});
    }
  }
  return areas;
}

// Sorts its own copy, because check_pages() needs the caller's list in placing order to know the
// first area placed. Code and data areas are compared together.
void Linker::check_overlaps(std::vector<PlacedArea> areas) {
  std::stable_sort(areas.begin(), areas.end(),
                   [](const PlacedArea& a, const PlacedArea& b) { return a.address < b.address; });
  auto end_of = [](const PlacedArea& area) { return uint64_t(area.address) + area.size; };
  // Each area is compared with the one reaching furthest before it, so a
  // long area is reported against every area inside it.
  const PlacedArea* reach = areas.empty() ? nullptr : &areas[0];
  for (size_t i = 1; i < areas.size(); ++i) {
    // The end is the first address after the area, so two areas that only touch do not overlap.
    // With areas at 1000h-4FFFh, 1100h-11FFh and 2000h-20FFh, both later ones are reported against
    // the first, though the second ends before the third begins.
    if (areas[i].address < end_of(*reach)) error(area_text(areas[i]) + " overlaps " + area_text(*reach));
    if (end_of(areas[i]) > end_of(*reach)) reach = &areas[i];
  }
}

// The generated code reaches code and data through page registers that hold
// one page, the page of the entry symbol.
void Linker::check_pages(const std::vector<PlacedArea>& areas) {
  if (areas.empty()) return;
  // Without an entry symbol, the first area placed sets the page for the others.
  uint32_t page = page_of(areas[0].address);
  std::string page_owner = "the first area placed";
  if (const Definition* entry = definition_of(kEntrySymbol)) {
    if (std::optional<uint32_t> address = symbol_address(placed_[entry->first], kEntrySymbol)) {
      page = page_of(*address);
      page_owner = kEntrySymbol;
    }
  }
  for (const PlacedArea& area : areas) {
    uint32_t first = page_of(area.address);
    // The last byte counts, not the end: 1000h bytes at 10F000h end at 10FFFFh and stay in page
    // 10h, while one byte more crosses into page 11h. A crossing area gets that message only.
    uint32_t last = page_of(area.address + area.size - 1);
    if (first != last) {
      error(area_text(area) + " crosses a 64 KB page boundary");
    } else if (first != page) {
      error(area_text(area) + " lies in page " + hex_byte(first) + ", not in page " + hex_byte(page) +
            " of " + page_owner);
    }
  }
}

// Code runs through the 8000h-FFFFh window, so it must not run from one
// bank into the next.  Bank 0 continues into bank 1 at logical 8000h.
void Linker::check_banks(const std::vector<PlacedArea>& areas) {
  for (const PlacedArea& area : areas) {
    if (area.kind != SectionKind::Code) continue;
    uint32_t first = bank_of(area.address);
    uint32_t last = bank_of(area.address + area.size - 1);
    // For code that starts in bank 0 the limit is bank 1, for other code its own bank: 0 to 1
    // passes, 0 to 2 and 20h to 21h do not.
    if (last > std::max(first, 1u)) error(area_text(area) + " crosses a code bank boundary");
  }
}

// Copies the patched bytes, areas and symbols into one image at their final addresses. link()
// calls it only when there are no errors, so the areas do not overlap here.
AbsoluteImage Linker::build_image() const {
  AbsoluteImage image;
  image.areas = placed_areas();
  for (const Placed& placed : placed_) {
    for (const Chunk& chunk : placed.object.code.chunks) {
      image.chunks.push_back({placed.code_base + chunk.offset, chunk.bytes});
    }
    for (const Chunk& chunk : placed.object.data.chunks) {
      image.chunks.push_back({placed.data_base + chunk.offset, chunk.bytes});
    }
    for (const Symbol& symbol : placed.object.symbols) {
      if (symbol.place == SymbolPlace::Undefined) continue;
      image.symbols.push_back({symbol.name, symbol.place, symbol_address(placed, symbol).value_or(0),
                               symbol.global, placed.name});
    }
  }
  // Chunks are gathered object by object, code before data, so neighbours in memory may be far
  // apart in the list; the merge below compares only with the last chunk and needs address order.
  std::stable_sort(image.chunks.begin(), image.chunks.end(),
                   [](const PlacedChunk& a, const PlacedChunk& b) { return a.address < b.address; });
  // Adjacent chunks become one, so that records are only broken at gaps.
  std::vector<PlacedChunk> merged;
  for (PlacedChunk& chunk : image.chunks) {
    if (chunk.bytes.empty()) continue;
    // A chunk of 10h bytes at 101000h and one that starts at 101010h are joined; one that starts
    // at 101011h stays apart.
    if (!merged.empty() && merged.back().address + merged.back().bytes.size() == chunk.address) {
      merged.back().bytes.insert(merged.back().bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    } else {
      merged.push_back(std::move(chunk));
    }
  }
  image.chunks = std::move(merged);
  if (const Definition* entry = definition_of(kEntrySymbol)) {
    image.entry = symbol_address(placed_[entry->first], kEntrySymbol);
  }
  return image;
}

// The members are pulled first, because the later steps need the full set of objects and
// addresses. The checks run even after earlier errors, so their messages come in the same run.
// Errors from adding objects count too.
std::optional<AbsoluteImage> Linker::link() {
  pull_library_members();
  report_undefined_symbols();
  for (Placed& placed : placed_) apply_relocations(placed);
  std::vector<PlacedArea> areas = placed_areas();
  check_overlaps(areas);
  check_pages(areas);
  check_banks(areas);
  if (!errors_.empty()) return std::nullopt;
  return build_image();
}

// ------------------------------------------------------------ debug file

object::DebugInfo Linker::debug_info() const {
  object::DebugInfo info;
  std::unordered_map<std::string, int> file_indexes;
  for (const Placed& placed : placed_) add_debug_lines(placed, file_indexes, info);
  // Lines are gathered object by object, and objects need not be placed at rising addresses. Lines
  // with the same address keep their order.
  std::stable_sort(
      info.lines.begin(), info.lines.end(),
      [](const object::DebugLine& a, const object::DebugLine& b) { return a.address < b.address; });
  add_debug_symbols(info);
  add_debug_routines(info);
  return info;
}

// The files its code's line records name join one table, by name, in the
// order first named; `file_indexes` finds a name's place in the table, which
// grows with every object placed.  The records move to the code's address.
void Linker::add_debug_lines(const Placed& placed, std::unordered_map<std::string, int>& file_indexes,
                             object::DebugInfo& info) const {
  // Maps this object's file numbers to places in the joined table; -1 means not looked up yet. A
  // file that no code line names never enters the table.
  std::vector<int> file_index(placed.object.files.size(), -1);
  for (const object::LineRecord& record : placed.object.lines) {
    if (record.section != SectionKind::Code) continue;
    int& index = file_index[static_cast<size_t>(record.file)];
    if (index < 0) {
      const std::string& name = placed.object.files[static_cast<size_t>(record.file)];
      // The table's size before the push is the place the new name will get; if the name is known,
      // the emplace changes nothing and the older place is used.
      auto [found, added] = file_indexes.emplace(name, static_cast<int>(info.files.size()));
      if (added) info.files.push_back(name);
      index = found->second;
    }
    info.lines.push_back({placed.code_base + record.offset, record.length, index, record.line});
  }
}

// A placed symbol reaches to the next higher address of a symbol in its
// area, or to the area's end.
void Linker::add_debug_symbols(object::DebugInfo& info) const {
  struct Bound {
    uint32_t address;
    uint32_t end;
  };
  std::vector<Bound> bounds;
  for (const Placed& placed : placed_) {
    for (const Symbol& symbol : placed.object.symbols) {
      if (symbol.place != SymbolPlace::Code && symbol.place != SymbolPlace::Data) continue;
      const bool code = symbol.place == SymbolPlace::Code;
      const uint32_t base = code ? placed.code_base : placed.data_base;
      bounds.push_back(
          {base + symbol.value, base + (code ? placed.object.code.size : placed.object.data.size)});
    }
  }
  std::sort(bounds.begin(), bounds.end(),
            [](const Bound& a, const Bound& b) { return a.address < b.address; });
  // The upper bound skips symbols at the same address, so two names for one place get the same
  // size. With symbols at 101000h, 101000h and 101010h in an area that ends at 101018h, the sizes
  // are 10h, 10h and 8. A symbol at the area's very end gets 0.
  const auto size_at = [&](uint32_t address, uint32_t end) {
    auto next = std::upper_bound(bounds.begin(), bounds.end(), address,
                                 [](uint32_t value, const Bound& bound) { return value < bound.address; });
    const uint32_t stop = next != bounds.end() && next->address < end ? next->address : end;
    return stop - address;
  };
  for (const Placed& placed : placed_) {
    for (const Symbol& symbol : placed.object.symbols) {
      if (symbol.place == SymbolPlace::Undefined) continue;
      object::DebugSymbol entry{symbol.name, symbol.place,  symbol_address(placed, symbol).value_or(0),
                                0,           symbol.global, placed.name};
      // An absolute symbol lies in no area and keeps the size 0.
      if (symbol.place != SymbolPlace::Absolute) {
        const bool code = symbol.place == SymbolPlace::Code;
        const uint32_t base = code ? placed.code_base : placed.data_base;
        entry.size =
            size_at(entry.address, base + (code ? placed.object.code.size : placed.object.data.size));
      }
      info.symbols.push_back(std::move(entry));
    }
  }
}

// The members pulled from libraries: the run-time routines.
void Linker::add_debug_routines(object::DebugInfo& info) const {
  for (const Placed& placed : placed_) {
    if (placed.object.member_name.empty() || placed.object.code.size == 0) continue;
    std::string name = placed.object.member_name;
    for (const Symbol& symbol : placed.object.symbols) {
      // The first global code symbol in the object's own order names the routine, which need not
      // be the one at the lowest address; a member without one goes by its member name.
      if (symbol.global && symbol.place == SymbolPlace::Code) {
        name = symbol.name;
        break;
      }
    }
    info.routines.push_back({name, placed.code_base, placed.object.code.size, placed.name});
  }
}

void Linker::error(const std::string& message) { errors_.push_back("link88: " + message); }

// Gives the source place if the line is known, as in "main.c(12): undefined symbol 'f' (in
// main.o)". A line of 0 or less means there is none, and the message then starts with the object's
// name.
void Linker::error_at(const Placed& placed, int line, const std::string& message) {
  if (line <= 0) return error(placed.name + ": " + message);
  const std::string& file = placed.object.source_name.empty() ? placed.name : placed.object.source_name;
  errors_.push_back(file + "(" + std::to_string(line) + "): " + message + " (in " + placed.name + ")");
}

}  // namespace kit::link88
