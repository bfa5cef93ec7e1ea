// The assembler file being written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/source_map.h"
#include "core/text.h"

namespace zem {

class Output;

// Sits between the compiler and the file (the optimizer): it is handed each
// complete line the compiler writes, may hold a few, and hands lines back to
// the file through Output::release, each with the source line it is counted
// to.
class LineFilter {
 public:
  virtual ~LineFilter() = default;
  // One complete line, without its end, written by that source line (0: none).
  virtual void take(Output& out, std::string_view line, long source_line) = 0;
  // Hands back everything held: what follows must not be rewritten with it.
  virtual void drain(Output& out) = 0;
};

// The line ends in the text, eight bytes at a time.
long count_line_ends(std::string_view text);

// The assembler output: buffered writes to a file, or kept in memory when
// no file is given.  A failed write is remembered, never ignored.

class Output {
 public:
  explicit Output(FILE* file = nullptr) : file_(file) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view bytes) {
    if (!fits(bytes.size())) [[unlikely]] {
      write_other_way({bytes});
      return;
    }
    char* p = next_;
    copy_piece(p, bytes);
    next_ = p;
  }
  // The pieces one after the other, with room made once.  Each piece is
  // copied on its own, not through a loop over them, so that a literal's
  // size is known where it is copied.
  template <typename... Pieces>
  void write(std::string_view first, std::string_view second, const Pieces&... rest) {
    const size_t size = first.size() + second.size() + (size_t{0} + ... + std::string_view(rest).size());
    if (!fits(size)) [[unlikely]] {
      write_other_way({first, second, std::string_view(rest)...});
      return;
    }
    char* p = next_;
    copy_piece(p, first);
    copy_piece(p, second);
    (copy_piece(p, std::string_view(rest)), ...);
    next_ = p;
  }
  // Bytes that must reach the file as written (inline assembler, listing
  // comments): a filter first hands back what it holds.
  void write_verbatim(std::string_view bytes);
  // From now on every complete line passes through the filter.
  void install_filter(std::unique_ptr<LineFilter> filter) {
    filter_ = std::move(filter);
    set_write_end();
  }
  // A line (without its end) a filter hands back, counted to that source line.
  void release(std::string_view line, long source_line);
  // Keeps which source line writes which lines from now on; without it
  // nothing is counted.
  void keep_line_map() { mapping_ = true; }
  // What is written from here on comes from that source line (0: none).
  void begin_source_line(long source_line) {
    source_line_ = source_line;
    if (!mapping_ || filter_) return;
    count_lines();
    line_map_.begin(lines_ + 1, source_line);
  }
  LineMap take_line_map() { return std::move(line_map_); }
  // Hands back what a filter holds and writes everything to the file.
  void flush();
  bool failed() const { return failed_; }
  // Everything written so far (memory mode only).
  std::string text() const { return std::string(buffer_.data(), used()); }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  [[gnu::always_inline]] static void copy_piece(char*& p, std::string_view piece) {
    copy_bytes(p, piece.data(), piece.size());
    p += piece.size();
  }
  void append(std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(end_ - next_)) make_room(bytes.size());
    char* p = next_;
    copy_piece(p, bytes);
    next_ = p;
  }
  // A write that does not go straight into the buffer: through the filter,
  // or after room is made.  Apart, as the last thing a write does, so that
  // the common write keeps nothing across a call.
  [[gnu::noinline]] void write_other_way(std::initializer_list<std::string_view> pieces);
  // Whether a write of that many bytes goes straight into the buffer.
  bool fits(size_t size) const { return static_cast<ptrdiff_t>(size) <= write_end_ - next_; }
  // Room for that many more bytes: a file's full buffer is written out
  // first, memory's grows.
  void make_room(size_t size);
  size_t used() const { return static_cast<size_t>(next_ - buffer_.data()); }
  // The buffer is buffer_, its bytes not yet written those before next_.
  // Under a filter no write goes straight into it: write_end_ is then its
  // start, so that every write takes the way through the filter.
  void set_write_end() { write_end_ = filter_ ? buffer_.data() : end_; }
  void filter_lines(std::string_view bytes);
  void put(std::string_view bytes, long source_line);
  void flush_file();
  FILE* file_;
  // The bytes not yet written are the first used() of buffer_, whose size
  // is the room: a file's is written out when full, not grown.
  std::string buffer_;
  char* next_ = buffer_.data();
  char* end_ = next_;        // where buffer_'s room ends
  char* write_end_ = next_;  // the same for write(): see set_write_end
  bool failed_ = false;
  // The lines are counted in the buffer in one pass when a source line
  // begins, not write by write.
  void count_lines() {
    lines_ += count_line_ends(std::string_view(buffer_.data() + counted_, used() - counted_));
    counted_ = used();
  }
  bool mapping_ = false;
  long lines_ = 0;  // complete lines in the buffer up to counted_, and before it
  size_t counted_ = 0;
  LineMap line_map_;
  long source_line_ = 0;  // the source line now writing
  std::unique_ptr<LineFilter> filter_;
  std::string open_line_;         // the filter's next line, not yet complete
  long mapped_source_line_ = -1;  // the source line of the map's last run, under a filter
};

}  // namespace zem
