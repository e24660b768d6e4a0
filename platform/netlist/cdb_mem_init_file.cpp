// Memory-initialization file readers: a hand-written scanner for MIF text and one for ':'-record HEX
// text, both writing straight into the packed bits of CDB_MEM_CONTENTS.
#include "platform/netlist/cdb_mem_init_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/file_error.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/messages/msg_internal_error.h"

namespace platform {

// ---- CDB_MEM_CONTENTS ----

bool CDB_MEM_CONTENTS::get_bit(uint64_t i) const {
  // Bits are numbered straight through the memory: bit i sits in words[i / 64] at position i % 64,
  // so bit 70 is bit 6 of words[1]. The size is multiplied in 64 bits because width * depth can
  // exceed the range of unsigned.
  KORVAN_ASSERT_MODULE(i < uint64_t{width} * depth, "CDB");
  return ((words[i >> 6] >> (i & 63)) & 1u) != 0;
}

// Uses the same bit numbering as get_bit; the other 63 bits of the touched word keep their values.
void CDB_MEM_CONTENTS::set_bit(uint64_t i, bool on) {
  KORVAN_ASSERT_MODULE(i < uint64_t{width} * depth, "CDB");
  const uint64_t mask = uint64_t{1} << (i & 63);
  if (on) {
    words[i >> 6] |= mask;
  } else {
    words[i >> 6] &= ~mask;
  }
}

void CDB_MEM_CONTENTS::append_word(unsigned address, std::vector<bool>* out) const {
  KORVAN_ASSERT_MODULE(address < depth, "CDB");
  // Words are packed without padding, so address 3 of a 10-bit memory occupies bits 30 to 39. The
  // word is added least significant bit first, after whatever *out already holds.
  const uint64_t first = uint64_t{address} * width;
  out->reserve(out->size() + width);
  for (unsigned b = 0; b < width; ++b) out->push_back(get_bit(first + b));
}

namespace {

// ---- Shared pieces ----

constexpr uint8_t k_not_digit = 0xFF;

// Digit values of '0'-'9', 'a'-'z', 'A'-'Z' (0-35); k_not_digit for every other byte.
struct DIGIT_TABLE {
  uint8_t value[256];
  // Every entry gets the marker first and the three digit ranges then overwrite theirs, so '_',
  // blanks, punctuation and bytes from 0x80 up stay k_not_digit.
  constexpr DIGIT_TABLE() : value{} {
    for (unsigned c = 0; c < 256; ++c) value[c] = k_not_digit;
    for (unsigned c = '0'; c <= '9'; ++c) value[c] = static_cast<uint8_t>(c - '0');
    for (unsigned c = 'a'; c <= 'z'; ++c) value[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (unsigned c = 'A'; c <= 'Z'; ++c) value[c] = static_cast<uint8_t>(c - 'A' + 10);
  }
};
constexpr DIGIT_TABLE k_digits;

// The cast matters where char is signed: a byte such as 0xE9 would otherwise be a negative index
// in front of the table.
inline unsigned digit_of(char c) {
  return k_digits.value[static_cast<unsigned char>(c)];
}

// '_' belongs to words so that ADDRESS_RADIX reads as one token. It has no digit value, which is
// why the number scanners test for it separately and reject it.
inline bool is_word_char(char c) {
  return digit_of(c) != k_not_digit || c == '_';
}

inline char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Case-insensitive compare with an upper-case keyword.
bool is_keyword(std::string_view word, std::string_view keyword) {
  // Just the word is folded to upper case; a keyword passed with a lower-case letter could not
  // match.
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (to_upper(word[i]) != keyword[i]) return false;
  }
  return true;
}

// A byte as it should appear in a message: the character when printable, else its code.
std::string show_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  // The range leaves out the space (0x20), which would be hard to see between quotes, as well as
  // control bytes and bytes from 0x7F up.
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
  return buf;
}

// A token for a message, shortened when long (a value may have a thousand digits).
std::string show_token(std::string_view token) {
  constexpr size_t k_max = 40;
  if (token.size() <= k_max) return std::string(token);
  return std::string(token.substr(0, k_max)) + "...";
}

std::string hex_byte(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
  return buf;
}

// Lines and columns count from 1 once a parser fills them in; a column is a byte offset, so a tab
// advances it by one.
struct PLACE {
  uint64_t line = 0;
  uint64_t column = 0;
};

std::string place_text(const std::string& file, PLACE place, const std::string& what) {
  return file_error_text(file, place.line, place.column, what);
}

// The size checks both formats share; empty when the shape is acceptable.
std::string shape_problem(uint64_t width, uint64_t depth) {
  // The order of the tests decides which message a shape with several problems gets. The product
  // below cannot wrap, because the callers pass values of at most 32 bits.
  if (width == 0) return "memory width must be at least 1 bit";
  if (width > k_cdb_mem_max_width) {
    return "memory width " + std::to_string(width) + " is above the limit of " +
           std::to_string(k_cdb_mem_max_width) + " bits";
  }
  if (depth == 0) return "memory depth must be at least 1 word";
  if (width * depth > k_cdb_mem_max_bits) {
    return "memory of " + std::to_string(width) + " x " + std::to_string(depth) +
           " bits is above the limit of " + std::to_string(k_cdb_mem_max_bits) + " bits";
  }
  return {};
}

// Packed-bit writer with the word layout of CDB_MEM_CONTENTS; a word is given as limbs of 64 bits
// (limb 0 least significant) with no bits set above the width.
class MEM_WRITER {
 public:
  // The limb count rounds up: width 64 needs one limb, width 65 two. The memory must already be
  // shaped, since the width is read here and the writes go into its existing words, and it must
  // outlive the writer.
  explicit MEM_WRITER(CDB_MEM_CONTENTS* mem) : m_mem(mem), m_limbs((mem->width + 63) / 64) {}

  unsigned limbs() const { return m_limbs; }

  // Repeats the bits of [from, from + period) up to `end` (all bit positions): each copy doubles
  // what is already in place, so a range of 2^31 one-bit words costs some 2^25 word moves.
  void repeat(uint64_t from, uint64_t period, uint64_t end) {
    // The source restarts at `from` each time and n is at most `have`, so source and target never
    // overlap, and `have` stays a multiple of the period until the last copy, which keeps the
    // pattern in step. With from 0, period 3 and end 10, the copies are 3 bits, then the remaining
    // 4. Nothing happens when the first period already reaches `end`.
    uint64_t done = from + period;
    uint64_t have = period;
    while (done < end) {
      const uint64_t n = std::min(have, end - done);
      copy_bits(from, done, n);
      done += n;
      have += n;
    }
  }

  // The address is not checked here; the parsers compare it with the depth first. A later write to
  // the same address replaces the earlier bits, so the last value in a file wins.
  void write(uint64_t address, const uint64_t* value) {
    const unsigned width = m_mem->width;
    const uint64_t bit = address * width;
    if (m_limbs == 1) {
      write_bits(bit, width, value[0]);
      return;
    }
    // The last limb may be partial: a 100-bit word is written as 64 bits and then 36, which leaves
    // the neighbouring word's bits alone.
    for (unsigned i = 0; i < m_limbs; ++i) {
      const unsigned n = std::min(64u, width - 64 * i);
      write_bits(bit + uint64_t{64} * i, n, value[i]);
    }
  }

 private:
  // Replaces `n` (1..64) bits at `bit` by `v` (which has no bits above n).
  void write_bits(uint64_t bit, unsigned n, uint64_t v) {
    uint64_t* words = m_mem->words.data();
    const uint64_t w = bit >> 6;
    const unsigned s = static_cast<unsigned>(bit & 63);
    // A full 64-bit field gets its mask separately because shifting a 64-bit value by 64 is
    // undefined.
    const uint64_t mask = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    words[w] = (words[w] & ~(mask << s)) | (v << s);
    // The field runs into the next word. As n is at most 64, this implies s > 0, so `low` lies in
    // 1..63 and the shifts are defined. For 10 bits at bit 60, s is 60 and low is 4: four bits go
    // to the top of one word, six to the bottom of the next.
    if (s + n > 64) {
      const unsigned low = 64 - s;
      words[w + 1] = (words[w + 1] & ~(mask >> low)) | (v >> low);
    }
  }

  // Up to 64 bits at any bit position.
  uint64_t read_bits(uint64_t bit, unsigned n) const {
    const uint64_t* words = m_mem->words.data();
    const uint64_t w = bit >> 6;
    const unsigned s = static_cast<unsigned>(bit & 63);
    uint64_t v = words[w] >> s;
    // The following word is touched just when the field reaches into it, so reading the last bits
    // of the memory does not run past the end of `words`.
    if (s != 0 && s + n > 64) v |= words[w + 1] << (64 - s);
    return n == 64 ? v : v & ((uint64_t{1} << n) - 1);
  }
  // Copies n bits from `src` to `dst`, forwards; the ranges do not overlap (dst >= src + n).
  void copy_bits(uint64_t src, uint64_t dst, uint64_t n) {
    // Moves 64 bits at a time and a shorter remainder last; read_bits and write_bits take care of
    // source and target having different alignments.
    while (n > 0) {
      const unsigned k = static_cast<unsigned>(std::min<uint64_t>(n, 64));
      write_bits(dst, k, read_bits(src, k));
      src += k;
      dst += k;
      n -= k;
    }
  }

  CDB_MEM_CONTENTS* m_mem;
  unsigned m_limbs;
};

void shape_memory(CDB_MEM_CONTENTS* mem, unsigned width, unsigned depth) {
  mem->width = width;
  mem->depth = depth;
  // Filling with zeros makes 0 the value of each address the file does not mention. The word count
  // rounds up, so 65 bits take two words.
  mem->words.assign((uint64_t{width} * depth + 63) / 64, 0);
}

// ---- MIF ----

// The radices, one row each in the order of RADIX: the name, the base and the bits per digit (0 for
// the decimal ones, whose digits do not map to bits).
enum class RADIX { BIN, OCT, HEX, DEC, UNS };

struct RADIX_ROW {
  const char* name;
  unsigned base;
  unsigned shift;
};

// The rows must stay in the order of RADIX: the accessors below index the table by the enum value,
// and header_radix turns a row's index back into a RADIX.
constexpr RADIX_ROW k_radices[] = {{"BIN", 2, 1}, {"OCT", 8, 3}, {"HEX", 16, 4}, {"DEC", 10, 0}, {"UNS", 10, 0}};

unsigned radix_base(RADIX r) {
  return k_radices[static_cast<int>(r)].base;
}

const char* radix_name(RADIX r) {
  return k_radices[static_cast<int>(r)].name;
}

unsigned radix_shift(RADIX r) {
  return k_radices[static_cast<int>(r)].shift;
}

class MIF_PARSER {
 public:
  MIF_PARSER(std::string_view text, const std::string& file, std::string* error)
      : m_p(text.data()),
        m_end(text.data() + text.size()),
        m_line_start(text.data()),
        m_file(file),
        m_error(error) {}

  bool run(unsigned max_width, unsigned max_depth, CDB_MEM_CONTENTS* out);

 private:
  PLACE here() const { return {m_line, static_cast<uint64_t>(m_p - m_line_start) + 1}; }
  // A place on the current line.
  PLACE at(const char* p) const { return {m_line, static_cast<uint64_t>(p - m_line_start) + 1}; }

  // Returns false so that callers can write `return fail(...)`. Each caller passes that false on,
  // so parsing ends at the first error. A null error string means the caller wants no message.
  bool fail(PLACE place, const std::string& what) {
    if (m_error != nullptr) *m_error = place_text(m_file, place, what);
    return false;
  }
  // For problems that have no single place in the text, such as a missing statement; the message
  // carries the file name without line and column.
  bool fail_file(const std::string& what) {
    if (m_error != nullptr) *m_error = m_file + ": " + what;
    return false;
  }

  bool skip_space();
  // Takes the longest run of letters, digits and '_' and leaves m_p behind it. The result is empty
  // when m_p is at another character or at the end; callers treat that as an error or have looked
  // at the character first. The view points into the text.
  std::string_view word() {
    const char* start = m_p;
    while (m_p < m_end && is_word_char(*m_p)) ++m_p;
    return {start, static_cast<size_t>(m_p - start)};
  }
  bool expect(char c, const char* after);
  bool end_statement(const char* name);
  bool header_number(const char* name, uint64_t* value);
  bool header_radix(const char* name, RADIX* radix);
  bool address(uint64_t* value);
  bool value(uint64_t* limbs);
  bool too_wide(PLACE place, std::string_view token) {
    return fail(place,
                "value " + show_token(token) + " does not fit in WIDTH " + std::to_string(m_width) + " bits");
  }
  bool bad_digit(const char* p, RADIX radix) {
    return fail(at(p), "digit " + show_char(*p) + " is not valid in radix " + radix_name(radix));
  }
  bool outside(PLACE place, uint64_t address) {
    return fail(place, "address " + std::to_string(address) + " is outside the memory depth " +
                           std::to_string(m_depth));
  }

  const char* m_p;
  const char* m_end;
  // Must move together with m_line, as columns are measured from it; skip_space is where both
  // change.
  const char* m_line_start;
  uint64_t m_line = 1;
  const std::string& m_file;
  std::string* m_error;

  // Width, depth and limb count stay 0 until run has accepted the header; value() and the depth
  // messages rely on them.
  unsigned m_width = 0;
  unsigned m_depth = 0;
  unsigned m_limbs = 0;
  // A header without a radix statement leaves both radices at unsigned decimal.
  RADIX m_address_radix = RADIX::UNS;
  RADIX m_data_radix = RADIX::UNS;
};

// Passes blanks, line ends and both kinds of comment, and returns false just for an unclosed '%'
// comment. At the end of the text it returns true, so callers test m_p against m_end before
// reading a character.
bool MIF_PARSER::skip_space() {
  while (m_p < m_end) {
    const char c = *m_p;
    if (c == '\n') {
      ++m_p;
      ++m_line;
      m_line_start = m_p;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++m_p;
    } else if (c == '-' && m_p + 1 < m_end && m_p[1] == '-') {
      // Stops on the newline rather than behind it, so that the first branch counts the line. A
      // lone '-' is left for value(): "-5" is a number, while "--5" is a comment to the end of the
      // line.
      const void* nl = std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p));
      m_p = nl != nullptr ? static_cast<const char*>(nl) : m_end;
    } else if (c == '%') {
      // Saved before the search so that an unclosed comment is reported where it opens, not at the
      // end of the file.
      const PLACE open = here();
      const char* close =
          static_cast<const char*>(std::memchr(m_p + 1, '%', static_cast<size_t>(m_end - m_p - 1)));
      if (close == nullptr) return fail(open, "comment opened with '%' is not closed");
      // The closing '%' is found in one search, so the newlines inside the comment are counted
      // afterwards; without this, later messages would name the wrong line and column. A second
      // '%' closes the comment, so these comments do not nest.
      for (const char* p = m_p + 1;;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(close - p)));
        if (nl == nullptr) break;
        ++m_line;
        m_line_start = p = nl + 1;
      }
      m_p = close + 1;
    } else {
      break;
    }
  }
  return true;
}

// Skips leading space and comments, then consumes c. The error points at the character found
// instead; at the end of the text the "found" part is left out.
bool MIF_PARSER::expect(char c, const char* after) {
  if (!skip_space()) return false;
  if (m_p < m_end && *m_p == c) {
    ++m_p;
    return true;
  }
  std::string what = std::string("expected '") + c + "' " + after;
  if (m_p < m_end) what += ", found " + show_char(*m_p);
  return fail(here(), what);
}

// The ';' of a header statement whose last token ends at m_p; a missing one is reported there, not
// at the next statement.
bool MIF_PARSER::end_statement(const char* name) {
  const PLACE token_end = here();
  if (!skip_space()) return false;
  if (m_p < m_end && *m_p == ';') {
    ++m_p;
    return true;
  }
  return fail(token_end, std::string("missing ';' after the ") + name + " statement");
}

// Reads "= number ;" once the keyword has been consumed. *value is set before the ';' is checked,
// so it counts as valid only when the result is true.
bool MIF_PARSER::header_number(const char* name, uint64_t* value) {
  if (!expect('=', (std::string("after ") + name).c_str())) return false;
  if (!skip_space()) return false;
  const PLACE place = here();
  const char* start = m_p;
  const std::string_view token = word();
  if (token.empty()) return fail(place, std::string("expected a number for ") + name);
  uint64_t v = 0;
  for (const char* p = start; p < m_p; ++p) {
    // Letters have digit values from 10 up and '_' has the marker, so this one test catches each
    // character of the token that is not a decimal digit.
    const unsigned d = digit_of(*p);
    if (d >= 10) return fail(at(p), "digit " + show_char(*p) + " is not valid in a decimal number");
    v = v * 10 + d;
    // Checked after every digit, so v is below 2^32 before each multiplication and the 64-bit sum
    // cannot wrap however long the token is.
    if (v > UINT32_MAX) return fail(place, std::string(name) + " " + show_token(token) + " is too large");
  }
  *value = v;
  return end_statement(name);
}

bool MIF_PARSER::header_radix(const char* name, RADIX* radix) {
  if (!expect('=', (std::string("after ") + name).c_str())) return false;
  if (!skip_space()) return false;
  const PLACE place = here();
  const std::string_view token = word();
  if (token.empty()) return fail(place, std::string("expected a radix for ") + name);
  // Names are compared as whole words without regard to case, and the matching row's position in
  // the table becomes the radix.
  for (const RADIX_ROW& row : k_radices) {
    if (is_keyword(token, row.name)) {
      *radix = static_cast<RADIX>(&row - k_radices);
      return end_statement(name);
    }
  }
  return fail(place, "unknown radix " + show_token(token) + " (expected BIN, HEX, OCT, DEC or UNS)");
}

// An address in ADDRESS_RADIX at m_p; the caller checks it against the depth (an address too large
// for 64 bits is reported here).
bool MIF_PARSER::address(uint64_t* value) {
  const PLACE place = here();
  const char* start = m_p;
  const unsigned base = radix_base(m_address_radix);
  uint64_t v = 0;
  bool overflow = false;
  for (; m_p < m_end; ++m_p) {
    const unsigned d = digit_of(*m_p);
    // The marker 0xFF is above every base, so this covers two cases. A letter, '_' or a digit too
    // large for the radix is an error, such as '8' in OCT; any other character ends the address,
    // which lets "0..7" be read without blanks.
    if (d >= base) {
      if (d != k_not_digit || *m_p == '_') return bad_digit(m_p, m_address_radix);
      break;
    }
    // Once `overflow` is set the arithmetic is skipped, but the scan goes on, so a bad digit later
    // in the token is reported in preference to the size.
    overflow = overflow || __builtin_mul_overflow(v, base, &v) || __builtin_add_overflow(v, d, &v);
  }
  if (m_p == start) {
    // No digit was read. At the end of the text the likely cause is a missing END, so that is
    // reported instead of an unexpected character.
    if (m_p == m_end) return fail_file("missing END");
    return fail(place, "expected an address, found " + show_char(*m_p));
  }
  if (overflow) {
    return fail(place, "address " + show_token({start, static_cast<size_t>(m_p - start)}) +
                           " is outside the memory depth " + std::to_string(m_depth));
  }
  *value = v;
  return true;
}

// A value in DATA_RADIX at m_p into m_limbs limbs (the caller has seen that a word or '-' starts).
bool MIF_PARSER::value(uint64_t* limbs) {
  const PLACE place = here();
  const char* start = m_p;
  const bool negative = *m_p == '-';
  if (negative) {
    if (m_data_radix != RADIX::DEC) {
      return fail(place, std::string("a negative value is not valid in radix ") + radix_name(m_data_radix) +
                             " (only DEC data may be negative)");
    }
    ++m_p;
  }
  // Start of the digits without the sign. `place` and `start` stay at the '-', so a width error
  // shows the whole token.
  const char* digits = m_p;
  const unsigned base = radix_base(m_data_radix);
  const unsigned width = m_width;
  auto token = [&] { return std::string_view(start, static_cast<size_t>(m_p - start)); };

  if (m_limbs == 1) {
    // One pass: digits are checked and accumulated together; a value found too wide is reported
    // only after the whole token has been checked for bad digits.
    uint64_t v = 0;
    bool wide = false;
    const unsigned shift = radix_shift(m_data_radix);
    if (shift != 0) {
      // A digit pushes `shift` bits out at the top, so those bits must be 0 beforehand. For HEX,
      // top is 60: the 17th significant digit sets `wide`, while leading zeros do no harm.
      const unsigned top = 64 - shift;
      for (; m_p < m_end; ++m_p) {
        const unsigned d = digit_of(*m_p);
        if (d >= base) {
          if (d != k_not_digit || *m_p == '_') return bad_digit(m_p, m_data_radix);
          break;
        }
        wide = wide || (v >> top) != 0;
        v = (v << shift) | d;
      }
    } else {
      for (; m_p < m_end; ++m_p) {
        const unsigned d = digit_of(*m_p);
        if (d >= 10) {
          if (d != k_not_digit || *m_p == '_') return bad_digit(m_p, m_data_radix);
          break;
        }
        // Decimal digits do not line up with bits, so overflow of the 64-bit accumulator is
        // detected by the builtins. The narrower limit of the actual width is tested after the
        // loop.
        wide = wide || __builtin_mul_overflow(v, uint64_t{10}, &v) || __builtin_add_overflow(v, d, &v);
      }
    }
    // Reached just after a '-', because the caller has seen a word character otherwise and that is
    // either taken as a digit or rejected above. A blank between '-' and the number also ends
    // here.
    if (digits == m_p) return fail(at(digits), "expected digits after '-'");
    if (wide) return too_wide(place, token());
    const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
    if (negative) {
      // Down to -2^(width-1): the magnitude may be at most the sign bit.
      const uint64_t sign = uint64_t{1} << (width - 1);
      // With width 8, sign is 128: -128 passes and becomes 0x80, -1 becomes 0xFF, and -129 is
      // refused. Values without '-' may use all the bits, so 255 is accepted in the same width
      // even in DEC.
      if (v > sign) return too_wide(place, token());
      v = (~v + 1) & mask;
    } else if ((v & ~mask) != 0) {
      return too_wide(place, token());
    }
    limbs[0] = v;
    return true;
  }

  // Wide words: multiply-add over the limbs for every radix, after a check of the digits.
  word();
  if (digits == m_p) return fail(at(digits), "expected digits after '-'");
  // A separate pass, so that a bad digit is reported before any width error, as in the one-limb
  // case.
  for (const char* p = digits; p < m_p; ++p) {
    if (digit_of(*p) >= base) return bad_digit(p, m_data_radix);
  }
  const unsigned n = m_limbs;
  // Bits used in the top limb, 1 to 64. A width of 100 gives two limbs and 36 top bits; a width of
  // 128 gives 64, for which the mask needs its own case.
  const unsigned top_bits = width - 64 * (n - 1);
  const uint64_t top_mask = top_bits == 64 ? ~uint64_t{0} : (uint64_t{1} << top_bits) - 1;
  std::fill(limbs, limbs + n, 0);
  // From the most significant digit on, value = value * base + digit is carried out over all
  // limbs. `carry` starts as the new digit and then takes the upper half of each 128-bit product
  // to the next limb.
  for (const char* p = digits; p < m_p; ++p) {
    uint64_t carry = digit_of(*p);
    for (unsigned i = 0; i < n; ++i) {
      const unsigned __int128 t = static_cast<unsigned __int128>(limbs[i]) * base + carry;
      limbs[i] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    // Tested after each digit because a carry out of the top limb would otherwise be lost.
    // Stopping early is right: further digits cannot make the value smaller. word() has already
    // moved m_p to the end of the token, so the message still shows all of it.
    if (carry != 0 || (limbs[n - 1] & ~top_mask) != 0) return too_wide(place, token());
  }
  if (negative) {
    // The magnitude may be at most 2^(width-1): the sign bit alone or below it.
    const unsigned sign_bit = width - 1;
    const uint64_t sign = uint64_t{1} << (sign_bit & 63);
    // With the sign bit set, the magnitude is allowed just when all lower bits are 0. For width 65
    // the sign bit is bit 0 of limbs[1], so the rest of the value is limbs[0].
    if ((limbs[sign_bit / 64] & sign) != 0) {
      bool rest = (limbs[sign_bit / 64] & (sign - 1)) != 0;
      for (unsigned i = 0; i < sign_bit / 64 && !rest; ++i) rest = limbs[i] != 0;
      if (rest) return too_wide(place, token());
    }
    // Two's complement across the limbs: invert each and add 1 at the bottom. The carry goes on
    // just while a sum wraps to 0. For -1 in 65 bits, {1, 0} becomes two limbs of all ones, and
    // the mask below cuts the upper one to 1.
    uint64_t carry = 1;
    for (unsigned i = 0; i < n; ++i) {
      const uint64_t sum = ~limbs[i] + carry;
      carry = carry != 0 && sum == 0 ? 1 : 0;
      limbs[i] = sum;
    }
    // Inverting also set the bits above the width; MEM_WRITER needs them clear, or they would
    // spill into the next address.
    limbs[n - 1] &= top_mask;
  }
  return true;
}

// Reads the header, checks the declared size, then reads entries until END. The contents are built
// in a local object and moved to *out at the very end, so a failed parse leaves *out as it was.
// max_width and max_depth are upper bounds: the file may declare a smaller memory.
bool MIF_PARSER::run(unsigned max_width, unsigned max_depth, CDB_MEM_CONTENTS* out) {
  // Separate flags tell a statement that is absent from one that gives 0, and let a repeated
  // statement be refused.
  bool have_width = false;
  bool have_depth = false;
  bool have_address_radix = false;
  bool have_data_radix = false;
  uint64_t width = 0;
  uint64_t depth = 0;
  // Kept so that size errors, found after the whole header has been read, can point back at the
  // statement that caused them.
  PLACE width_place;
  PLACE depth_place;

  // Header statements, in any order, up to CONTENT BEGIN.
  for (;;) {
    if (!skip_space()) return false;
    if (m_p == m_end) return fail_file("missing CONTENT BEGIN");
    const PLACE place = here();
    const std::string_view keyword = word();
    if (keyword.empty())
      return fail(place, "expected a header statement or CONTENT, found " + show_char(*m_p));
    // Reports at the start of the second occurrence; it must be tested before the statement is
    // read, or the new value would replace the first.
    auto twice = [&](const char* name) { return fail(place, std::string(name) + " is given twice"); };
    if (is_keyword(keyword, "CONTENT")) break;
    if (is_keyword(keyword, "WIDTH")) {
      if (have_width) return twice("WIDTH");
      width_place = place;
      if (!header_number("WIDTH", &width)) return false;
      have_width = true;
    } else if (is_keyword(keyword, "DEPTH")) {
      if (have_depth) return twice("DEPTH");
      depth_place = place;
      if (!header_number("DEPTH", &depth)) return false;
      have_depth = true;
    } else if (is_keyword(keyword, "ADDRESS_RADIX")) {
      if (have_address_radix) return twice("ADDRESS_RADIX");
      if (!header_radix("ADDRESS_RADIX", &m_address_radix)) return false;
      have_address_radix = true;
    } else if (is_keyword(keyword, "DATA_RADIX")) {
      if (have_data_radix) return twice("DATA_RADIX");
      if (!header_radix("DATA_RADIX", &m_data_radix)) return false;
      have_data_radix = true;
    } else {
      return fail(place, "unknown statement " + show_token(keyword) +
                             " (expected WIDTH, DEPTH, ADDRESS_RADIX, DATA_RADIX or CONTENT)");
    }
  }
  if (!skip_space()) return false;
  {
    const PLACE place = here();
    if (!is_keyword(word(), "BEGIN")) return fail(place, "expected BEGIN after CONTENT");
  }
  // WIDTH and DEPTH can stand anywhere in the header, so whether they are missing is known just
  // here. Both radices may be absent.
  if (!have_width) return fail_file("missing WIDTH");
  if (!have_depth) return fail_file("missing DEPTH");
  if (width == 0) return fail(width_place, "WIDTH must be at least 1");
  if (width > k_cdb_mem_max_width) {
    return fail(width_place, "WIDTH " + std::to_string(width) + " is above the limit of " +
                                 std::to_string(k_cdb_mem_max_width) + " bits");
  }
  if (depth == 0) return fail(depth_place, "DEPTH must be at least 1");
  // Zero sizes and an excessive width have been reported with their place above, so what remains
  // for this check is the total number of bits, which belongs to neither statement alone.
  if (const std::string problem = shape_problem(width, depth); !problem.empty()) return fail_file(problem);
  // The contents are made at the declared size, so the declaration is held to the memory the file
  // is for before anything is allocated.
  if (width > max_width) {
    return fail(width_place, "WIDTH " + std::to_string(width) + " is above the width " +
                                 std::to_string(max_width) + " of the memory the file initializes");
  }
  if (depth > max_depth) {
    return fail(depth_place, "DEPTH " + std::to_string(depth) + " is above the depth " +
                                 std::to_string(max_depth) + " of the memory the file initializes");
  }

  CDB_MEM_CONTENTS mem;
  shape_memory(&mem, static_cast<unsigned>(width), static_cast<unsigned>(depth));
  m_width = mem.width;
  m_depth = mem.depth;
  // Made after shape_memory, because the limb count comes from the width set there.
  MEM_WRITER writer(&mem);
  m_limbs = writer.limbs();
  // Values of the entry being read (a range keeps all of them until its end).
  std::vector<uint64_t> values(m_limbs);

  for (;;) {
    if (!skip_space()) return false;
    if (m_p == m_end) return fail_file("missing END");
    const PLACE entry = here();
    uint64_t first = 0;
    uint64_t last = 0;
    bool range = false;
    if (*m_p == '[') {
      ++m_p;
      if (!skip_space()) return false;
      const PLACE first_place = here();
      if (!address(&first)) return false;
      if (!skip_space()) return false;
      // The length is tested first so that m_p[1] is not read beyond the text.
      if (m_end - m_p < 2 || m_p[0] != '.' || m_p[1] != '.') {
        return fail(here(), "expected '..' between the addresses of a range");
      }
      m_p += 2;
      if (!skip_space()) return false;
      const PLACE last_place = here();
      if (!address(&last)) return false;
      if (!expect(']', "at the end of the address range")) return false;
      // Compared before the depth checks, so a backwards range gets its own message even when an
      // address is also too large. From here on last - first cannot wrap.
      if (first > last) {
        return fail(entry, "range [" + std::to_string(first) + ".." + std::to_string(last) +
                               "] runs backwards (its start is above its end)");
      }
      if (first >= m_depth) return outside(first_place, first);
      if (last >= m_depth) return outside(last_place, last);
      range = true;
    } else {
      const char* start = m_p;
      // In HEX an address may start with E, so the whole word is compared: "E0" is an address,
      // "END" finishes the content. The ';' after END is optional, and just space and comments may
      // follow it.
      if ((*m_p == 'E' || *m_p == 'e') && is_keyword(word(), "END")) {
        if (!skip_space()) return false;
        if (m_p < m_end && *m_p == ';') ++m_p;
        if (!skip_space()) return false;
        if (m_p != m_end) return fail(here(), "unexpected text after END");
        break;
      }
      // Goes back to the start of the word that was read to look for END, so that address() sees
      // all its digits.
      m_p = start;
      if (!address(&first)) return false;
      if (first >= m_depth) return outside(entry, first);
      last = first;
    }
    if (!expect(':', "after the address")) return false;

    // Values up to ';'. The end of each of the last two values is kept: a missing ';' shows up only
    // when the next entry's address has been read as a value.
    uint64_t count = 0;
    PLACE value_end;
    PLACE previous_end;
    // Number of addresses covered, both ends included: [0..15] gives 16. It limits how many values
    // a range may list.
    const uint64_t span = last - first + 1;
    for (;;) {
      if (!skip_space()) return false;
      if (m_p == m_end) {
        if (count == 0) return fail(here(), "expected a value after ':'");
        return fail(value_end, "missing ';' at the end of the entry");
      }
      const char c = *m_p;
      if (c == ';') {
        if (count == 0) return fail(here(), "expected a value after ':'");
        ++m_p;
        break;
      }
      // In "0 : 5 1 : 6;" the 1 has been taken for a value when the second ':' appears, so the ';'
      // is missing after the 5, which is where previous_end points. With a single value the ':' is
      // reported as an unexpected character instead.
      if (c == ':' && count >= 2) return fail(previous_end, "missing ';' at the end of the entry");
      // A '[' can only open the next entry and no value was misread before it, so the ';' is
      // missing right after the last value.
      if (c == '[' && count >= 1) return fail(value_end, "missing ';' at the end of the entry");
      if (!is_word_char(c) && c != '-') {
        if (count == 0) return fail(here(), "expected a value, found " + show_char(c));
        return fail(here(), "expected ';' at the end of the entry, found " + show_char(c));
      }
      // Looks ahead for END and puts m_p back, since a HEX value such as E7 starts with the same
      // letter.
      if (c == 'E' || c == 'e') {
        const char* start = m_p;
        const bool end_keyword = is_keyword(word(), "END");
        m_p = start;
        if (end_keyword) {
          if (count == 0) return fail(here(), "expected a value after ':'");
          return fail(value_end, "missing ';' at the end of the entry");
        }
      }
      const PLACE place = here();
      if (range) {
        // Tested before the value is stored, so `values` never grows beyond one value per address
        // of the range. Fewer values than addresses are accepted and repeated.
        if (count == span) {
          return fail(place, "more values than the " + std::to_string(span) + " addresses of the range");
        }
        // Resize comes before the pointer is taken, because growing the vector may move its
        // storage.
        values.resize((count + 1) * m_limbs);
        if (!value(values.data() + count * m_limbs)) return false;
      } else {
        // Values after a single address go to consecutive addresses: "4 : 1 2 3;" fills 4, 5 and
        // 6. Each is checked against the depth and written at once.
        const uint64_t address = first + count;
        if (address >= m_depth) return outside(place, address);
        if (!value(values.data())) return false;
        writer.write(address, values.data());
      }
      ++count;
      // Must be saved before value_end is replaced; the pair gives the ends of the last two
      // values.
      previous_end = value_end;
      value_end = here();
    }
    if (range) {
      // The values repeat in order over the range: one round of them, then copies of it in bulk.
      for (uint64_t k = 0; k < count; ++k) writer.write(first + k, values.data() + k * m_limbs);
      // For [0..7] : 1 2 3; with width 8, the pattern is 24 bits and the end is bit 64, so the
      // memory holds 1 2 3 1 2 3 1 2. When there is a value for every address, nothing is left to
      // copy.
      writer.repeat(first * m_width, count * m_width, (last + 1) * m_width);
    }
  }
  *out = std::move(mem);
  return true;
}

// ---- HEX ----

class HEX_PARSER {
 public:
  HEX_PARSER(std::string_view text, const std::string& file, std::string* error)
      : m_text(text), m_file(file), m_error(error) {}

  bool run(unsigned width, unsigned depth, CDB_MEM_CONTENTS* out);

 private:
  // p must lie on the line that m_line_start belongs to, as the column is the distance between
  // them.
  bool fail(const char* p, const std::string& what) {
    if (m_error != nullptr) {
      *m_error = place_text(m_file, {m_line, static_cast<uint64_t>(p - m_line_start) + 1}, what);
    }
    return false;
  }
  bool fail_file(const std::string& what) {
    if (m_error != nullptr) *m_error = m_file + ": " + what;
    return false;
  }
  bool record(const char* colon, const char* end, MEM_WRITER* writer, unsigned width, unsigned depth);

  std::string_view m_text;
  const std::string& m_file;
  std::string* m_error;
  // Starts at 0 because run counts a line on entering it, so the first line is 1.
  uint64_t m_line = 0;
  const char* m_line_start = nullptr;
  // Added to the offset of each data record; it stays in force until another address record
  // replaces it.
  uint64_t m_base = 0;
  bool m_ended = false;
  // Scratch space for one memory word, sized once in run and reused by the data records.
  std::vector<uint64_t> m_word;
};

// '\n' is absent because run has already cut the text there; '\r' is included so that lines ending
// in CR LF are accepted.
inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Handles the text line by line, one record to a line. Width and depth are the exact shape of the
// result here, as the format does not declare them. *out is set just when the whole text has been
// accepted.
bool HEX_PARSER::run(unsigned width, unsigned depth, CDB_MEM_CONTENTS* out) {
  if (const std::string problem = shape_problem(width, depth); !problem.empty()) return fail_file(problem);
  CDB_MEM_CONTENTS mem;
  shape_memory(&mem, width, depth);
  MEM_WRITER writer(&mem);
  m_word.assign(writer.limbs(), 0);

  const char* p = m_text.data();
  const char* const end = p + m_text.size();
  while (p < end) {
    ++m_line;
    m_line_start = p;
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (eol == nullptr) eol = end;
    const char* a = p;
    const char* b = eol;
    // Moves on to the next line before trimming, so that the `continue` for a blank line cannot
    // loop forever. The last line may lack a newline.
    p = eol == end ? end : eol + 1;
    while (a < b && is_blank(*a)) ++a;
    while (b > a && is_blank(b[-1])) --b;
    if (a == b) continue;
    // Blank lines are still allowed after the end record, since they are skipped just above.
    if (m_ended) return fail(a, "data after the end-of-file record");
    if (*a != ':') return fail(a, "expected ':' at the start of a record, found " + show_char(*a));
    if (!record(a, b, &writer, width, depth)) return false;
  }
  // Catches a file cut off at a line end, where each record present is well formed.
  if (!m_ended) return fail_file("missing end-of-file record (type 01)");
  *out = std::move(mem);
  return true;
}

// One record from its ':' to its last hex digit.
bool HEX_PARSER::record(const char* colon, const char* end, MEM_WRITER* writer, unsigned width,
                        unsigned depth) {
  const char* digits = colon + 1;
  for (const char* q = digits; q < end; ++q) {
    // All characters are checked first, because byte_at below combines digit values without
    // testing them.
    if (digit_of(*q) >= 16) return fail(q, show_char(*q) + " is not a hex digit");
  }
  const size_t n_digits = static_cast<size_t>(end - digits);
  if (n_digits % 2 != 0) return fail(end, "the record has an odd number of hex digits");
  // Five bytes is the size of a record without data: one for the count, two for the offset, one
  // for the type, one for the checksum.
  if (n_digits < 10)
    return fail(colon, "the record is too short (it needs byte count, address, type and checksum)");
  // Byte i of the record: 0 is the count, 1 and 2 the offset, 3 the type, the data starts at 4 and
  // the last byte is the checksum.
  auto byte_at = [&](size_t i) { return (digit_of(digits[2 * i]) << 4) | digit_of(digits[2 * i + 1]); };
  const unsigned count = byte_at(0);
  const size_t n_bytes = n_digits / 2;
  if (n_bytes != count + 5u) {
    return fail(digits, "byte count " + hex_byte(count) + " says " + std::to_string(count) +
                            (count == 1 ? " data byte" : " data bytes") + ", the record holds " +
                            std::to_string(n_bytes - 5));
  }
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < n_bytes; ++i) sum += byte_at(i);
  const unsigned checksum = byte_at(n_bytes - 1);
  // The checksum brings the sum of all bytes to 0 modulo 256. For :00000001FF the other bytes sum
  // to 1, so 0xFF is expected. The outer mask turns 0x100 into 0 when the sum is already a
  // multiple of 256.
  const unsigned expected = (0x100u - (sum & 0xFFu)) & 0xFFu;
  if (checksum != expected) {
    return fail(digits + 2 * (n_bytes - 1), "checksum is " + hex_byte(checksum) + ", expected " +
                                                hex_byte(expected) + " (the record's bytes sum to " +
                                                hex_byte(sum) + ")");
  }
  const unsigned offset = (byte_at(1) << 8) | byte_at(2);
  const unsigned type = byte_at(3);
  const char* data = digits + 8;
  switch (type) {
    case 0x00: {
      // Each memory word takes whole bytes: width 12 uses two, and the first of them has 4
      // meaningful bits. Records must hold whole words; a count of 0 passes and writes nothing.
      const unsigned word_bytes = (width + 7) / 8;
      if (count % word_bytes != 0) {
        return fail(digits, "byte count " + std::to_string(count) + " is not a multiple of the word size " +
                                std::to_string(word_bytes) + (word_bytes == 1 ? " byte" : " bytes"));
      }
      const unsigned top_bits = width - 8 * (word_bytes - 1);
      const unsigned limbs = writer->limbs();
      for (unsigned w = 0; w < count / word_bytes; ++w) {
        // Addresses count memory words, not bytes: with width 16, a record at offset 0x0010 with
        // four data bytes fills addresses 16 and 17. The sum is 64 bits wide, so it runs past
        // 0xFFFF without wrapping.
        const uint64_t address = m_base + offset + w;
        const size_t first = 4 + size_t{w} * word_bytes;
        // For the first word the error points at the offset field, which is at fault; for a later
        // word it points at that word's data, where the record runs over the end.
        if (address >= depth) {
          return fail(
              w == 0 ? digits + 2 : data + 2 * size_t{w} * word_bytes,
              "address " + std::to_string(address) + " is outside the memory depth " + std::to_string(depth));
        }
        // The most significant byte comes first, so the unused bits are at the top of this byte
        // and must be 0. With width 12, 0x0F passes and 0x1F is refused, because MEM_WRITER takes
        // no bits above the width.
        const unsigned top = byte_at(first);
        if (top_bits < 8 && (top >> top_bits) != 0) {
          return fail(data + 2 * size_t{w} * word_bytes, "bits above the width " + std::to_string(width) +
                                                             " are set in the word for address " +
                                                             std::to_string(address));
        }
        if (limbs == 1) {
          uint64_t v = 0;
          for (unsigned j = 0; j < word_bytes; ++j) v = (v << 8) | byte_at(first + j);
          m_word[0] = v;
        } else {
          // Cleared for every word, since the bytes are merged with |= and the previous word would
          // show through.
          std::fill(m_word.begin(), m_word.end(), 0);
          for (unsigned j = 0; j < word_bytes; ++j) {
            // Position of the byte within the word, highest first. For width 72, byte 0 lands at
            // bit 64, the bottom of limb 1, and byte 1 at bit 56 of limb 0. Positions are
            // multiples of 8, so no byte is split between limbs.
            const unsigned bit = 8 * (word_bytes - 1 - j);
            m_word[bit / 64] |= uint64_t{byte_at(first + j)} << (bit % 64);
          }
        }
        writer->write(address, m_word.data());
      }
      return true;
    }
    case 0x01:
      m_ended = true;
      return true;
    case 0x02:
    case 0x04: {
      if (count != 2) {
        return fail(digits, std::string(type == 0x02 ? "extended segment" : "extended linear") +
                                " address record must hold 2 bytes, it holds " + std::to_string(count));
      }
      const uint64_t value = (byte_at(4) << 8) | byte_at(5);
      // Replaces the base rather than adding to it. Type 02 scales by 16 and type 04 by 65536, so
      // 0x1000 in the first and 0x0001 in the second both give 0x10000.
      m_base = type == 0x02 ? value * 16 : value << 16;
      return true;
    }
    case 0x03:
    case 0x05:
      return true;  // start addresses mean nothing to a memory
    default:
      return fail(digits + 6, "unknown record type " + hex_byte(type));
  }
}

}  // namespace

bool cdb_mem_init_format_of(const std::string& path, CDB_MEM_INIT_FORMAT* format) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot in front of the last '/' belongs to a directory: "lib.v2/rom" has no extension. *format
  // is left unset when the result is false.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string_view ext = std::string_view(path).substr(dot + 1);
  if (is_keyword(ext, "MIF")) {
    *format = CDB_MEM_INIT_FORMAT::MIF;
    return true;
  }
  if (is_keyword(ext, "HEX")) {
    *format = CDB_MEM_INIT_FORMAT::HEX;
    return true;
  }
  return false;
}

bool cdb_parse_mif(std::string_view text, const std::string& file_name, unsigned max_width,
                   unsigned max_depth, CDB_MEM_CONTENTS* out, std::string* error) {
  // The limits are upper bounds here, because the text declares its own WIDTH and DEPTH; *out gets
  // the declared shape, which may be smaller.
  return MIF_PARSER(text, file_name, error).run(max_width, max_depth, out);
}

bool cdb_parse_hex(std::string_view text, const std::string& file_name, unsigned width, unsigned depth,
                   CDB_MEM_CONTENTS* out, std::string* error) {
  return HEX_PARSER(text, file_name, error).run(width, depth, out);
}

namespace {

bool not_a_memory_file(const std::string& path, std::string* error) {
  if (error != nullptr) *error = path + ": not a memory-initialization file (the name must end in .mif or .hex)";
  return false;
}

}  // namespace

bool cdb_parse_mem_init_text(std::string_view text, const std::string& path, unsigned width, unsigned depth,
                             CDB_MEM_CONTENTS* out, std::string* error) {
  CDB_MEM_INIT_FORMAT format;
  if (!cdb_mem_init_format_of(path, &format)) return not_a_memory_file(path, error);
  // The same two numbers serve differently: for MIF they are the largest shape accepted, for HEX
  // the shape of the result.
  if (format == CDB_MEM_INIT_FORMAT::MIF) return cdb_parse_mif(text, path, width, depth, out, error);
  return cdb_parse_hex(text, path, width, depth, out, error);
}

bool cdb_read_mem_init_file(const std::string& path, unsigned width, unsigned depth, CDB_MEM_CONTENTS* out,
                            std::string* error) {
  CDB_MEM_INIT_FORMAT format;
  // The name is checked before the file is opened, so a path with another extension is refused
  // without reading it. The text function derives the format again from the same path.
  if (!cdb_mem_init_format_of(path, &format)) return not_a_memory_file(path, error);
  std::string text;
  std::string reason;
  if (!read_file_text(path, &text, &reason)) {
    if (error != nullptr) *error = path + ": cannot read: " + reason;
    return false;
  }
  return cdb_parse_mem_init_text(text, path, width, depth, out, error);
}

}  // namespace platform
