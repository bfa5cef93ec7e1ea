#include "core/output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zem {

long count_line_ends(std::string_view text) {
  constexpr uint64_t kLineEnds = 0x0a0a0a0a0a0a0a0aULL;
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  long count = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    uint64_t x = word ^ kLineEnds;  // a line end becomes a zero byte
    // The top bit of each byte of `zero` is set exactly where x has a zero byte.
    uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    // One bit a byte, summed into the top byte by the multiplication.
    count += static_cast<long>(((zero >> 7) * 0x0101010101010101ULL) >> 56);
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

void Output::write_other_way(std::initializer_list<std::string_view> pieces) {
  if (filter_) {
    for (std::string_view piece : pieces) filter_lines(piece);
    return;
  }
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  make_room(size);
  for (std::string_view piece : pieces) {
    char* p = next_;
    copy_piece(p, piece);
    next_ = p;
  }
}

void Output::write_verbatim(std::string_view bytes) {
  if (!filter_) {
    write(bytes);
    return;
  }
  filter_->drain(*this);
  put(bytes, source_line_);
}

void Output::release(std::string_view line, long source_line) {
  put(line, source_line);
  put("\n", source_line);
}

// Under a filter the map follows the lines as they are released, not as
// the compiler writes them.
void Output::put(std::string_view bytes, long source_line) {
  if (mapping_ && source_line != mapped_source_line_) {
    count_lines();
    line_map_.begin(lines_ + 1, source_line);
    mapped_source_line_ = source_line;
  }
  append(bytes);
}

void Output::make_room(size_t size) {
  if (file_) {
    flush_file();
    if (size <= buffer_.size()) return;
  }
  const size_t used_bytes = used();
  buffer_.resize(std::max({used_bytes + size, buffer_.size() * 2, kFlushSize}));
  next_ = buffer_.data() + used_bytes;
  end_ = buffer_.data() + buffer_.size();
  set_write_end();
}

void Output::filter_lines(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      open_line_.append(bytes);
      return;
    }
    open_line_.append(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    std::string line = std::move(open_line_);
    open_line_.clear();
    filter_->take(*this, line, source_line_);
  }
}

void Output::flush() {
  if (filter_) {
    // A last line without its end goes to the file as it is.
    if (!open_line_.empty()) {
      filter_->drain(*this);
      put(open_line_, source_line_);
      open_line_.clear();
    }
    filter_->drain(*this);
  }
  flush_file();
}

void Output::flush_file() {
  if (!file_ || used() == 0) return;
  if (mapping_) count_lines();
  if (fwrite(buffer_.data(), 1, used(), file_) != used()) failed_ = true;
  next_ = buffer_.data();
  counted_ = 0;
}

}  // namespace zem
