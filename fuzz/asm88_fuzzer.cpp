// asm88 on arbitrary bytes as its source, in process: every message is a
// diagnostic of a line, and a source that assembles gives an object the
// object reader takes back unchanged.  The first byte picks the report's
// listing and cross reference.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "kit/asm88/assembler.h"
#include "kit/asm88/report.h"
#include "kit/asm88/source_text.h"
#include "kit/object/object_file.h"

using namespace kit::asm88;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  SourceText source;
  Diagnostics diagnostics(source.files);
  Assembler assembler(source, diagnostics);
  if (read_source_text("fuzz.ms", text, source, diagnostics)) assembler.assemble();
  ReportOptions options;
  options.listing = (data[0] & 1) != 0;
  options.cross_reference = (data[0] & 2) != 0;
  make_report("fuzz.ms", source, diagnostics, assembler, options);
  for (const std::string& line : diagnostics.lines()) {
    if (!kit::fuzz::is_diagnostic(line, "asm88", source.files)) kit::fuzz::fail("diagnostic form", line);
  }
  if (diagnostics.failed()) return 0;
  const std::string written = kit::object::write_object(assembler.object());
  std::string error;
  const std::optional<kit::object::ObjectFile> back = kit::object::read_object(written, error);
  if (!back) kit::fuzz::fail("the object asm88 wrote does not read back", error + "\n" + written);
  if (kit::object::write_object(*back) != written) kit::fuzz::fail("the object changed on reading", written);
  return 0;
}
