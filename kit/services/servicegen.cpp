// servicegen: turns the device services' data file into the assembler's
// api.inc and the simulator's C++ tables, so the services, the key mode bits
// and the system's fixed addresses exist in one place.
//
//   servicegen services.tsv service_list.h service_table.cpp api.inc
//
// The data file's format is described at its top.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/base/file_io.h"

namespace {

// The system's service vectors: FCh is its trap and FEh the return word.
constexpr unsigned kFirstVector = 0x40;
constexpr unsigned kLastVector = 0xFA;

struct ServiceRow {
  std::string name;
  unsigned vector = 0;
  std::vector<std::string> takes;
  std::vector<std::string> returns;
  std::string description;
};

struct NamedValue {  // a key bit or an address
  std::string name;
  unsigned value = 0;
  std::string description;
};

struct KeyModeRow {
  int selector = 0;
  std::string expression;
  unsigned bits = 0;
  std::string description;
};

struct ServiceData {
  std::vector<ServiceRow> services;
  std::vector<NamedValue> key_bits;
  std::vector<KeyModeRow> key_modes;
  std::vector<NamedValue> addresses;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    parts.push_back(part);
  }
  if (!text.empty() && text.back() == separator) {
    parts.emplace_back();
  }
  return parts;
}

bool is_name(const std::string& text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
    return false;
  }
  for (char c : text) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
      return false;
    }
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The register names a row may list, with the C++ bits they stand for.
const std::map<std::string, std::string>& register_bits() {
  static const std::map<std::string, std::string> bits = {
      {"a", "reg::kA"},   {"b", "reg::kB"},   {"l", "reg::kL"},   {"h", "reg::kH"},
      {"ba", "reg::kBa"}, {"hl", "reg::kHl"}, {"ix", "reg::kIx"}, {"iy", "reg::kIy"}};
  return bits;
}

class DataReader {
 public:
  explicit DataReader(std::string path) : path_(std::move(path)) {}

  bool read(ServiceData& data) {
    std::ifstream in(path_);
    if (!in) {
      return fail("cannot open the data file");
    }
    std::string line;
    while (std::getline(in, line)) {
      ++line_number_;
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      if (line.empty() || line[0] == '#') {
        continue;
      }
      if (!read_row(split(line, '\t'), data)) {
        return false;
      }
    }
    line_number_ = 0;
    if (data.services.empty()) {
      return fail("the data file has no service");
    }
    return resolve_key_modes(data);
  }

 private:
  bool read_row(const std::vector<std::string>& fields, ServiceData& data) {
    const std::string& kind = fields[0];
    if (kind == "service") {
      return read_service(fields, data);
    }
    if (kind == "keybit") {
      return read_key_bit(fields, data);
    }
    if (kind == "keymode") {
      return read_key_mode(fields, data);
    }
    if (kind == "address") {
      return read_address(fields, data);
    }
    return fail("a row is a service, keybit, keymode or address, not \"" + kind + "\"");
  }

  bool read_service(const std::vector<std::string>& fields, ServiceData& data) {
    if (fields.size() != 6) {
      return fail("a service row has 6 fields: service, name, vector, takes, returns, description");
    }
    ServiceRow row;
    row.name = fields[1];
    row.description = fields[5];
    if (!new_name(row.name) || !number(fields[2], row.vector) || !registers(fields[3], row.takes) ||
        !registers(fields[4], row.returns) || !has_description(row.description)) {
      return false;
    }
    if (row.vector < kFirstVector || row.vector > kLastVector || row.vector % 2 != 0) {
      return fail("a service's vector is even and lies in 40h-0FAh");
    }
    if (!data.services.empty() && row.vector <= data.services.back().vector) {
      return fail("the services are listed in the order of their vectors, each its own");
    }
    data.services.push_back(row);
    return true;
  }

  bool read_key_bit(const std::vector<std::string>& fields, ServiceData& data) {
    if (fields.size() != 4) {
      return fail("a keybit row has 4 fields: keybit, name, value, description");
    }
    NamedValue row{fields[1], 0, fields[3]};
    if (!new_name(row.name) || !number(fields[2], row.value) || !has_description(row.description)) {
      return false;
    }
    if (row.value == 0 || row.value > 0x80 || (row.value & (row.value - 1)) != 0) {
      return fail("a key bit's value is one bit of a byte");
    }
    for (const NamedValue& other : data.key_bits) {
      if (other.value == row.value) {
        return fail("the key bits " + other.name + " and " + row.name + " are the same bit");
      }
    }
    data.key_bits.push_back(row);
    return true;
  }

  bool read_key_mode(const std::vector<std::string>& fields, ServiceData& data) {
    if (fields.size() != 4) {
      return fail("a keymode row has 4 fields: keymode, selector, bits, description");
    }
    KeyModeRow row;
    row.expression = fields[2];
    row.description = fields[3];
    if (fields[1] != std::to_string(data.key_modes.size())) {
      return fail("the key mode selectors count from 0, so this one is " +
                  std::to_string(data.key_modes.size()));
    }
    row.selector = static_cast<int>(data.key_modes.size());
    if (!has_description(row.description)) {
      return false;
    }
    data.key_modes.push_back(row);
    key_mode_lines_.push_back(line_number_);
    return true;
  }

  bool read_address(const std::vector<std::string>& fields, ServiceData& data) {
    if (fields.size() != 4) {
      return fail("an address row has 4 fields: address, name, value, description");
    }
    NamedValue row{fields[1], 0, fields[3]};
    if (!new_name(row.name) || !number(fields[2], row.value) || !has_description(row.description)) {
      return false;
    }
    if (row.value > 0xFFFF) {
      return fail("an address of the system area lies in 0-0FFFFh");
    }
    data.addresses.push_back(row);
    return true;
  }

  // A key mode's bits name key bits, which may be listed after it.
  bool resolve_key_modes(ServiceData& data) {
    for (size_t i = 0; i < data.key_modes.size(); ++i) {
      KeyModeRow& mode = data.key_modes[i];
      line_number_ = key_mode_lines_[i];
      for (const std::string& name : split(mode.expression, '|')) {
        const NamedValue* bit = nullptr;
        for (const NamedValue& candidate : data.key_bits) {
          if (candidate.name == name) {
            bit = &candidate;
          }
        }
        if (!bit) {
          return fail("\"" + name + "\" is no key bit");
        }
        if (mode.bits & bit->value) {
          return fail("the key bit " + name + " is named twice");
        }
        mode.bits |= bit->value;
      }
    }
    return true;
  }

  // Names share the assembler's one name space.
  bool new_name(const std::string& name) {
    if (!is_name(name)) {
      return fail("\"" + name + "\" is no assembler name");
    }
    if (!names_.insert(name).second) {
      return fail("the name " + name + " is listed twice");
    }
    return true;
  }

  // Hexadecimal as the assembler writes it: a digit first, "h" last.
  bool number(const std::string& text, unsigned& value) {
    bool shaped = text.size() >= 2 && text.size() <= 7 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                  (text.back() == 'h' || text.back() == 'H');
    value = 0;
    for (size_t i = 0; shaped && i + 1 < text.size(); ++i) {
      const int digit = hex_digit(text[i]);
      shaped = digit >= 0;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    if (shaped) {
      return true;
    }
    return fail("\"" + text + "\" is no hexadecimal number like 40h or 0F005h");
  }

  bool registers(const std::string& text, std::vector<std::string>& list) {
    if (text == "-") {
      return true;
    }
    for (const std::string& name : split(text, ',')) {
      if (!register_bits().count(name)) {
        return fail("\"" + name + "\" is no register (a b l h ba hl ix iy)");
      }
      list.push_back(name);
    }
    return true;
  }

  bool has_description(const std::string& text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') {
      return fail("the description is missing or has blanks at its ends");
    }
    return true;
  }

  bool fail(const std::string& message) {
    std::cerr << path_;
    if (line_number_ > 0) {
      std::cerr << '(' << line_number_ << ')';
    }
    std::cerr << ": " << message << '\n';
    return false;
  }

  std::string path_;
  int line_number_ = 0;
  std::set<std::string> names_;
  std::vector<int> key_mode_lines_;
};

// --- api.inc ---

// 40h, 01h, 0FEh, 0F005h: two or four digits, a 0 before a letter.
std::string assembler_hex(unsigned value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%0*X", value > 0xFF ? 4 : 2, value);
  return (std::isalpha(static_cast<unsigned char>(digits[0])) ? "0" : "") + std::string(digits) + "h";
}

// Tabs (at least one) up to `column`, with tab stops every 8 columns.
void tab_to(std::string& line, size_t column) {
  size_t at = 0;
  for (char c : line) {
    at = c == '\t' ? (at / 8 + 1) * 8 : at + 1;
  }
  do {
    line += '\t';
    at = (at / 8 + 1) * 8;
  } while (at < column);
}

std::string equ_line(const std::string& name, unsigned value, const std::string& comment = "") {
  std::string line = name;
  tab_to(line, 16);
  line += "equ\t" + assembler_hex(value);
  if (!comment.empty()) {
    tab_to(line, 40);
    line += "; " + comment;
  }
  return line + '\n';
}

std::string api_include(const ServiceData& data) {
  std::string text =
      "; api.inc: the device services and the key mode bits, made by servicegen\n"
      "; from kit/services/services.tsv; do not edit.\n"
      ";\n"
      "; Every service is called through its own vector, two bytes apart, with\n"
      "; \"API name\" (pccard.mac).  The registers each one takes and returns are\n"
      "; described in docs/device.md.\n\n";
  for (const ServiceRow& service : data.services) {
    text += equ_line(service.name, service.vector);
  }
  text += "\n; Key modes for KeyMode (a = a combination of these bits).\n";
  for (const NamedValue& bit : data.key_bits) {
    text += equ_line(bit.name, bit.value);
  }
  text += "\n; Fixed addresses of the system area.\n";
  for (const NamedValue& address : data.addresses) {
    text += equ_line(address.name, address.value, address.description);
  }
  return text;
}

// --- the C++ tables ---

std::string cpp_hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string cpp_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + '"';
}

std::string cpp_registers(const std::vector<std::string>& list) {
  if (list.empty()) {
    return "0";
  }
  std::string bits;
  for (const std::string& name : list) {
    bits += (bits.empty() ? "" : " | ") + register_bits().at(name);
  }
  return bits;
}

// SYSRET_VECTOR -> kSysretVector.
std::string constant_name(const std::string& name) {
  std::string constant = "k";
  bool word_start = true;
  for (char c : name) {
    if (c == '_') {
      word_start = true;
      continue;
    }
    constant += static_cast<char>(word_start ? std::toupper(static_cast<unsigned char>(c))
                                             : std::tolower(static_cast<unsigned char>(c)));
    word_start = false;
  }
  return constant;
}

constexpr const char* kGeneratedNote = "// Made by servicegen from kit/services/services.tsv; do not edit.\n";

std::string service_list(const ServiceData& data) {
  std::ostringstream out;
  out << kGeneratedNote
      << "#pragma once\n\n#include <cstdint>\n\nnamespace kit::services {\n\n"
         "// The device services; each one's value is its vector.\n"
         "enum class Service : uint8_t {\n";
  for (const ServiceRow& service : data.services) {
    out << "  " << service.name << " = " << cpp_hex(service.vector, 2) << ",\n";
  }
  out << "};\n\n// The system's fixed addresses.\nnamespace address {\n";
  for (const NamedValue& address : data.addresses) {
    out << "inline constexpr uint32_t " << constant_name(address.name) << " = " << cpp_hex(address.value, 4)
        << ";  // " << address.description << '\n';
  }
  out << "}  // namespace address\n\n}  // namespace kit::services\n";
  return out.str();
}

std::string service_table(const ServiceData& data) {
  std::ostringstream out;
  out << kGeneratedNote << "#include \"kit/services/services.h\"\n\n"
      << "namespace kit::services {\n\nnamespace {\n\nconstexpr ServiceInfo kServices[] = {\n";
  for (const ServiceRow& service : data.services) {
    out << "    {Service::" << service.name << ", " << cpp_string(service.name) << ", "
        << cpp_registers(service.takes) << ", " << cpp_registers(service.returns) << ",\n     "
        << cpp_string(service.description) << "},\n";
  }
  out << "};\n\nconstexpr KeyBit kKeyBits[] = {\n";
  for (const NamedValue& bit : data.key_bits) {
    out << "    {" << cpp_string(bit.name) << ", " << cpp_hex(bit.value, 2) << ", "
        << cpp_string(bit.description) << "},\n";
  }
  out << "};\n\nconstexpr KeyMode kKeyModes[] = {\n";
  for (const KeyModeRow& mode : data.key_modes) {
    out << "    {" << mode.selector << ", " << cpp_string(mode.expression) << ", " << cpp_hex(mode.bits, 2)
        << ", " << cpp_string(mode.description) << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const ServiceInfo> all_services() { return kServices; }\n"
         "std::span<const KeyBit> key_bits() { return kKeyBits; }\n"
         "std::span<const KeyMode> key_modes() { return kKeyModes; }\n\n"
         "}  // namespace kit::services\n";
  return out.str();
}

// Writes beside the target and renames, so a failed run leaves no half file.
bool write_file(const std::string& path, const std::string& text) {
  std::string error;
  if (kit::base::write_file_atomically(path, text, error)) return true;
  std::cerr << "servicegen: " << error << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: servicegen services.tsv service_list.h service_table.cpp api.inc\n";
    return 1;
  }
  ServiceData data;
  if (!DataReader(argv[1]).read(data)) {
    return 1;
  }
  return write_file(argv[2], service_list(data)) && write_file(argv[3], service_table(data)) &&
                 write_file(argv[4], api_include(data))
             ? 0
             : 1;
}
