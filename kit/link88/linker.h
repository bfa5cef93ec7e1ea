// Places objects and the library members they need, resolves every
// relocation and checks the result, giving the absolute image.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/object/absolute_file.h"
#include "kit/object/debug_file.h"
#include "kit/object/object_file.h"

namespace kit::link88 {

class Linker {
 public:
  // Where the next object's code or data goes.
  void set_location(object::SectionKind section, uint32_t address);
  // Places the object at the current locations, which then move past it.
  void add_object(object::ObjectFile object, const std::string& name);
  // Kept for the search once every object is placed.
  void add_library(object::Library library, const std::string& name);

  // Pulls the library members that resolve undefined symbols, resolves the
  // relocations and checks the placement; nullopt after any error.
  std::optional<object::AbsoluteImage> link();

  // After a successful link: the line records at their addresses, the
  // symbols with their sizes and the library members' code ranges.
  object::DebugInfo debug_info() const;

  // "file(line): message" or "link88: message" lines, in the order found.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct Placed {
    object::ObjectFile object;
    std::string name;  // "prog.o", or "zem.lib(str.o)" for a library member
    uint32_t code_base = 0;
    uint32_t data_base = 0;
    std::vector<size_t> symbols_by_name;  // positions in object.symbols, in the order of their names
  };
  struct LibraryEntry {
    object::Library library;
    std::string name;
  };
  // A global definition: which placed object, which of its symbols.
  using Definition = std::pair<size_t, size_t>;
  // A library member by its place in the search: the libraries in the
  // order given, then the members in the order stored.
  struct MemberRef {
    size_t library;
    size_t member;
  };
  // What the link knows of a global name, found with one lookup: its
  // definition once placed, whether it is wanted (imported by a placed
  // object, defined by none), and the library members that export it, by
  // their place in the search.
  struct Name {
    std::optional<Definition> definition;
    bool wanted = false;
    std::vector<size_t> definers;
  };
  // The state of the library search.  A member is a candidate while it
  // defines a name that is still wanted; the search pulls the candidate at
  // or after its position and goes round until there is none.
  struct Search {
    std::vector<MemberRef> members;
    std::vector<int> wanted_count;  // per member: its exported names now wanted
    std::vector<bool> pulled;
    std::set<size_t> candidates;
  };

  uint32_t place_section(const object::Section& section, std::optional<uint32_t>& location,
                         const std::string& name);
  void register_globals(size_t placed_index);
  void index_library_members();
  void want_imports(const object::ObjectFile& object);
  void change_wanted(const Name& name, int change);
  const Definition* definition_of(const std::string& name) const;
  void pull_library_members();
  void report_undefined_symbols();

  uint32_t section_base(const Placed& placed, object::SectionKind section) const;
  std::optional<uint32_t> symbol_address(const Placed& placed, const std::string& name) const;
  std::optional<uint32_t> symbol_address(const Placed& placed, const object::Symbol& symbol) const;
  std::optional<uint32_t> relocation_target(const Placed& placed, const object::Relocation& reloc) const;
  std::optional<uint32_t> field_value(const Placed& placed, const object::Relocation& reloc, uint32_t target);
  void apply_relocations(Placed& placed);
  static void patch(object::Section& section, uint32_t offset, uint32_t width, uint32_t value);

  std::vector<object::PlacedArea> placed_areas() const;
  void check_overlaps(std::vector<object::PlacedArea> areas);
  void check_pages(const std::vector<object::PlacedArea>& areas);
  void check_banks(const std::vector<object::PlacedArea>& areas);

  object::AbsoluteImage build_image() const;
  void add_debug_lines(const Placed& placed, std::unordered_map<std::string, int>& file_indexes,
                       object::DebugInfo& info) const;
  void add_debug_symbols(object::DebugInfo& info) const;
  void add_debug_routines(object::DebugInfo& info) const;

  void error(const std::string& message);
  void error_at(const Placed& placed, int line, const std::string& message);

  std::vector<Placed> placed_;
  std::vector<LibraryEntry> libraries_;
  Search search_;
  std::unordered_map<std::string, Name> names_;
  std::optional<uint32_t> code_at_;
  std::optional<uint32_t> data_at_;
  std::vector<std::string> errors_;
};

}  // namespace kit::link88
