// Parsing a device data file with Boost.JSON and mapping its values back to places in the text.
#include "platform/device/dev_json.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>

#include "platform/base/file_error.h"
#include "platform/base/ostrel_fstream.h"

#include "platform/base/json_parse_error.h"

namespace platform {
namespace {

// Boost.JSON's event parser drives this handler. It builds the tree with a value_stack, as the
// library's own parser does, and records where each value and key starts: a cursor follows the
// parser through the text, stepping over the separators between tokens and over each token as its
// event arrives, so the text is walked once. A key repeated in an object stops the parse at the
// repeat; keys are compared as decoded, so "a" and "\u0061" are one key.
class DEV_JSON_HANDLER {
 public:
  static constexpr size_t max_object_size = boost::json::object::max_size();
  static constexpr size_t max_array_size = boost::json::array::max_size();
  static constexpr size_t max_key_size = boost::json::string::max_size();
  static constexpr size_t max_string_size = boost::json::string::max_size();

  // The handler keeps only a view, so the text must stay unchanged while the parser runs. The
  // value stack has to be reset before the first push.
  explicit DEV_JSON_HANDLER(std::string_view text) : m_t(text) { m_stack.reset(); }

  std::vector<uint64_t> values;  // value starts in document order
  std::vector<uint64_t> keys;    // key starts in document order
  // Byte offset of the repeated key's opening quote; it means something only once the duplicate
  // flag is set.
  uint64_t duplicate_at = 0;
  std::string duplicate_key;
  bool duplicate = false;

  boost::json::value release() { return m_stack.release(); }

  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }
  bool on_object_begin(boost::json::error_code&) {
    begin_value();
    ++m_pos;
    // The set at this depth may still hold the keys of an earlier sibling. Without the clear,
    // [{"a":1},{"a":2}] would be refused as a repeat.
    if (m_depth >= m_keys.size()) m_keys.emplace_back();
    m_keys[m_depth++].clear();
    return true;
  }
  bool on_object_end(size_t n, boost::json::error_code&) {
    close();
    --m_depth;
    // The stack takes the last n key and value pairs and replaces them with one object, so the
    // members must have been pushed before it.
    m_stack.push_object(n);
    return true;
  }
  bool on_array_begin(boost::json::error_code&) {
    begin_value();
    ++m_pos;
    return true;
  }
  bool on_array_end(size_t n, boost::json::error_code&) {
    close();
    m_stack.push_array(n);
    return true;
  }
  // A key may arrive in pieces. The stack gathers its own copy, while key_part gathers the decoded
  // text that the repeat test in on_key needs whole.
  bool on_key_part(boost::json::string_view s, size_t, boost::json::error_code&) {
    key_part(s);
    m_stack.push_chars(s);
    return true;
  }
  bool on_key(boost::json::string_view s, size_t, boost::json::error_code& ec) {
    key_part(s);
    m_in_key = false;
    if (!m_keys[m_depth - 1].insert(m_key).second) {
      duplicate = true;
      duplicate_at = keys.back();
      duplicate_key = m_key;
      // Returning false must come with an error code. This one only halts the parser: parse()
      // looks at the duplicate flag first and reports the repeated key instead.
      ec = boost::json::error::syntax;
      return false;
    }
    m_stack.push_key(s);
    return true;
  }
  bool on_string_part(boost::json::string_view s, size_t, boost::json::error_code&) {
    string_start();
    m_stack.push_chars(s);
    return true;
  }
  bool on_string(boost::json::string_view s, size_t, boost::json::error_code&) {
    string_start();
    m_in_string = false;
    m_stack.push_string(s);
    return true;
  }
  bool on_number_part(boost::json::string_view, boost::json::error_code&) {
    number_start();
    return true;
  }
  // The three number events share one pattern: number_end records the start if no part event did
  // so already, then the converted value is pushed.
  bool on_int64(int64_t i, boost::json::string_view, boost::json::error_code&) {
    number_end();
    m_stack.push_int64(i);
    return true;
  }
  bool on_uint64(uint64_t u, boost::json::string_view, boost::json::error_code&) {
    number_end();
    m_stack.push_uint64(u);
    return true;
  }
  bool on_double(double d, boost::json::string_view, boost::json::error_code&) {
    number_end();
    m_stack.push_double(d);
    return true;
  }
  bool on_bool(bool b, boost::json::error_code&) {
    begin_value();
    // The length of "true" or "false".
    m_pos += b ? 4 : 5;
    m_stack.push_bool(b);
    return true;
  }
  bool on_null(boost::json::error_code&) {
    begin_value();
    m_pos += 4;
    m_stack.push_null();
    return true;
  }
  // The parse options leave comments off, so these two events do not arrive. Turning comments on
  // would also require the cursor to step over them, or the recorded starts would drift.
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

 private:
  // Steps over blanks and the separators the parser has already checked.
  void skip_separators() {
    while (m_pos < m_t.size()) {
      const char c = m_t[m_pos];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ',' && c != ':') break;
      ++m_pos;
    }
  }
  void begin_value() {
    skip_separators();
    values.push_back(m_pos);
  }
  // Blanks may stand before the bracket, as in "[1 ]". If the bracket were not stepped over, the
  // cursor would stick there and every later start would be wrong.
  void close() {
    skip_separators();
    ++m_pos;  // the '}' or ']'
  }
  // Steps over a quoted token from its opening quote.
  void skip_string() {
    ++m_pos;
    while (m_pos < m_t.size() && m_t[m_pos] != '"') m_pos += m_t[m_pos] == '\\' ? 2 : 1;
    // The closing quote may be absent in broken text, and a final backslash can carry the cursor
    // one past the end, so the position is clamped to the text size.
    m_pos = std::min<size_t>(m_pos + 1, m_t.size());
  }
  // The first piece records the start and moves the cursor over the whole token at once; later
  // pieces only add decoded characters. on_key clears the flag, so the next key starts afresh.
  void key_part(boost::json::string_view s) {
    if (!m_in_key) {
      m_in_key = true;
      m_key.clear();
      skip_separators();
      keys.push_back(m_pos);
      skip_string();
    }
    m_key.append(s.data(), s.size());
  }
  // Called for every piece of a string, but only the first records a start; otherwise one string
  // would count as several values and shift all numbers after it.
  void string_start() {
    if (m_in_string) return;
    m_in_string = true;
    begin_value();
    skip_string();
  }
  void number_start() {
    if (m_in_number) return;
    m_in_number = true;
    // In "[12, -3.5e2]" the array starts at 0 and the numbers at 1 and 5: the scan below leaves
    // the cursor on the comma at 3, and the next begin_value skips the comma and the blank.
    begin_value();
    while (m_pos < m_t.size() && std::string_view("0123456789+-.eE").find(m_t[m_pos]) != std::string_view::npos)
      ++m_pos;
  }
  void number_end() {
    number_start();
    m_in_number = false;
  }

  std::string_view m_t;
  // Byte offset of the next token or separator. It can run ahead of the parser inside a string,
  // since the token is skipped at its first piece.
  size_t m_pos = 0;
  boost::json::value_stack m_stack;
  // The keys seen in each open object, by depth (kept for reuse).
  std::vector<std::unordered_set<std::string>> m_keys;
  // Counts open objects, not arrays, so the innermost object's keys are at m_depth - 1.
  size_t m_depth = 0;
  std::string m_key;
  bool m_in_key = false;
  bool m_in_string = false;
  bool m_in_number = false;
};

// Nesting beyond this is a parse error. The limit also bounds the recursion of
// DOCUMENT_WALK::visit.
constexpr unsigned k_max_depth = 64;

// Walks the tree in document order (the order of the recorded starts), numbering values and keys
// as it goes: `on_value(value, number)` and `on_key(member, number)` answer false to stop the walk.
class DOCUMENT_WALK {
 public:
  // A value is numbered before its children and a key before its value, the same order in which
  // the parser events record starts. For {"a":[1,2],"b":3} the object is value 0, the array 1, its
  // items 2 and 3, and the last number 4; the keys are 0 and 1. This match needs repeated keys to
  // be refused, because the tree would hold fewer members than the text.
  template <typename ON_VALUE, typename ON_KEY>
  bool visit(const boost::json::value& v, ON_VALUE& on_value, ON_KEY& on_key) {
    if (!on_value(v, m_values++)) return false;
    if (const boost::json::object* o = v.if_object()) {
      for (const boost::json::key_value_pair& member : *o) {
        if (!on_key(member, m_keys++) || !visit(member.value(), on_value, on_key)) return false;
      }
    } else if (const boost::json::array* a = v.if_array()) {
      for (const boost::json::value& item : *a) {
        if (!visit(item, on_value, on_key)) return false;
      }
    }
    return true;
  }
  size_t values() const { return m_values; }
  size_t keys() const { return m_keys; }

 private:
  size_t m_values = 0;
  size_t m_keys = 0;
};

}  // namespace

bool DEV_JSON_DOC::parse(std::string_view text, const std::string& file_name, std::string* error) {
  // The name and the text are stored before parsing because place() reads both to build messages,
  // also when the parse fails. Results of an earlier call are dropped here.
  m_file = file_name;
  m_text.assign(text);
  m_value_starts.clear();
  m_key_starts.clear();
  m_root = nullptr;

  boost::json::parse_options options;
  options.max_depth = k_max_depth;
  // The handler views the member copy, the same bytes the parser is fed, so cursor offsets stay
  // valid for m_text later.
  boost::json::basic_parser<DEV_JSON_HANDLER> parser(options, std::string_view(m_text));
  boost::json::error_code ec;
  // The false says that no more text follows, so an unfinished document is an error. The return
  // value is the number of bytes consumed, which also serves as the error position.
  const size_t used = parser.write_some(false, m_text.data(), m_text.size(), ec);
  DEV_JSON_HANDLER& events = parser.handler();
  if (events.duplicate) {
    if (error) {
      *error = place(events.duplicate_at, "key " + dev_json_quote(events.duplicate_key) + " given twice");
    }
    return false;
  }
  // The parser stops after one complete document. For "{} x" it leaves the x unread, which becomes
  // an error here.
  if (!ec && used < m_text.size()) ec = boost::json::error::extra_data;
  if (ec) {
    // Falls back to the library's own message when the helper has no text for the code.
    const char* what = json_parse_error_text(ec);
    if (error) *error = place(used, what ? what : ec.message());
    return false;
  }
  m_root = events.release();
  m_value_starts = std::move(events.values);
  m_key_starts = std::move(events.keys);
  const auto any = [](const auto&, size_t) { return true; };
  DOCUMENT_WALK walk;
  walk.visit(m_root, any, any);
  // start_of and at_each index the recorded starts by walk number without a bounds check; this one
  // full walk shows that each number has an entry.
  if (walk.values() > m_value_starts.size() || walk.keys() > m_key_starts.size()) {
    if (error) *error = place(0, "the document does not match its own text");
    return false;
  }
  return true;
}

// Callers pass either a value or a member and null for the other. Nodes are matched by address, so
// the argument must belong to this document's tree and not be a copy; with no match the result is
// offset 0. Each call walks the tree from the root, which is why at_each exists for many values.
uint64_t DEV_JSON_DOC::start_of(const boost::json::value* value, const boost::json::key_value_pair* member) const {
  uint64_t start = 0;
  const auto on_value = [&](const boost::json::value& v, size_t number) {
    if (&v != value) return true;
    start = m_value_starts[number];
    return false;
  };
  const auto on_key = [&](const boost::json::key_value_pair& m, size_t number) {
    if (&m != member) return true;
    start = m_key_starts[number];
    return false;
  };
  DOCUMENT_WALK().visit(m_root, on_value, on_key);
  return start;
}

// Finds all the places in a single walk: the requests are sorted by address, each visited node is
// looked up among them by binary search, and its start is stored under the request's original
// index. The texts therefore come back in the order asked, and a value outside the tree gets the
// place of offset 0.
std::vector<std::string> DEV_JSON_DOC::at_each(const std::vector<std::pair<const boost::json::value*, std::string>>& asked) const {
  std::vector<std::pair<const boost::json::value*, size_t>> wanted;  // by address, with the place in `asked`
  wanted.reserve(asked.size());
  for (size_t i = 0; i < asked.size(); ++i) wanted.emplace_back(asked[i].first, i);
  const auto by_address = [](const auto& a, const auto& b) {
    // std::less gives a total order even for pointers into separate allocations, which the plain <
    // operator does not promise.
    return std::less<const boost::json::value*>()(a.first, b.first);
  };
  std::sort(wanted.begin(), wanted.end(), by_address);
  std::vector<uint64_t> starts(asked.size(), 0);
  const auto on_value = [&](const boost::json::value& v, size_t number) {
    const std::pair<const boost::json::value*, size_t> key(&v, 0);
    // The loop covers a value asked about more than once: its entries are adjacent after the sort,
    // and each receives the same start.
    for (auto it = std::lower_bound(wanted.begin(), wanted.end(), key, by_address); it != wanted.end() && it->first == &v;
         ++it)
      starts[it->second] = m_value_starts[number];
    return true;
  };
  const auto on_key = [](const boost::json::key_value_pair&, size_t) { return true; };
  if (!wanted.empty()) DOCUMENT_WALK().visit(m_root, on_value, on_key);
  std::vector<std::string> texts;
  texts.reserve(asked.size());
  for (size_t i = 0; i < asked.size(); ++i) texts.push_back(place(starts[i], asked[i].second));
  return texts;
}

std::string DEV_JSON_DOC::place(uint64_t offset, std::string_view what) const {
  const TEXT_PLACE at = text_place_of(m_text, offset);
  return file_error_text(m_file, at.line, at.column, what);
}

bool read_device_data_file(const std::string& path, std::string* text, std::string* error) {
  if (read_file_text(path, text)) return true;
  if (error) *error = path + ": cannot be read";
  return false;
}

std::string DEV_JSON_DOC::at(const boost::json::value& value, std::string_view what) const {
  return place(start_of(&value, nullptr), what);
}

std::string DEV_JSON_DOC::at_key(const boost::json::key_value_pair& member, std::string_view what) const {
  return place(start_of(nullptr, &member), what);
}

// The result is false in every case, so a caller can report and leave with one return statement; a
// null error drops the text.
bool DEV_JSON_DOC::fail(const boost::json::value& value, std::string_view what, std::string* error) const {
  if (error) *error = at(value, what);
  return false;
}

bool DEV_JSON_DOC::fail_key(const boost::json::key_value_pair& member, std::string_view what,
                            std::string* error) const {
  if (error) *error = at_key(member, what);
  return false;
}

std::string dev_json_quote(std::string_view text) {
  constexpr size_t k_max = 60;
  std::string out = "\"";
  // Only the first 60 bytes are shown. A text of 61 bytes yields those 60, then "..." before the
  // closing quote.
  for (char c : text.substr(0, k_max)) {
    if (c == '"' || c == '\\') out += '\\';
    // Control bytes become '?' so that a message stays on one line. The cast matters where char is
    // signed: bytes from 0x80 up would otherwise be negative and be replaced too.
    if (static_cast<unsigned char>(c) < 0x20) {
      out += '?';
      continue;
    }
    out += c;
  }
  if (text.size() > k_max) out += "...";
  return out + "\"";
}

const char* dev_json_kind_text(const boost::json::value& value) {
  // The texts carry their article because they are placed straight after "found ". Both integer
  // kinds read the same, as the difference is only one of storage.
  static constexpr struct {
    boost::json::kind kind;
    const char* text;
  } k_texts[] = {{boost::json::kind::null, "null"},         {boost::json::kind::bool_, "a boolean"},
                 {boost::json::kind::int64, "an integer"},  {boost::json::kind::uint64, "an integer"},
                 {boost::json::kind::double_, "a number"},  {boost::json::kind::string, "a string"},
                 {boost::json::kind::array, "an array"},    {boost::json::kind::object, "an object"}};
  for (const auto& row : k_texts) {
    if (row.kind == value.kind()) return row.text;
  }
  return "a value";
}

}  // namespace platform

namespace platform {

// The returned pointer refers into the document's tree, so it is good only while that tree is
// alive and unchanged. Null means the mismatch has already been passed to fail.
const boost::json::object* DEV_JSON_CHECK::object(const boost::json::value& value,
                                                  std::string_view what) const {
  if (const boost::json::object* o = value.if_object()) return o;
  fail(value, "expected an object for " + std::string(what) + ", found " + dev_json_kind_text(value));
  return nullptr;
}

const boost::json::array* DEV_JSON_CHECK::array(const boost::json::value& value,
                                                std::string_view what) const {
  if (const boost::json::array* a = value.if_array()) return a;
  fail(value, "expected an array for " + std::string(what) + ", found " + dev_json_kind_text(value));
  return nullptr;
}

bool DEV_JSON_CHECK::string(const boost::json::value& value, std::string_view what, std::string* out) const {
  const boost::json::string* s = value.if_string();
  if (s == nullptr)
    return fail(value, "expected a string for " + std::string(what) + ", found " + dev_json_kind_text(value));
  // Copied by length, so a decoded zero character inside the string is kept. On a mismatch the
  // output is left untouched.
  out->assign(s->data(), s->size());
  return true;
}

bool DEV_JSON_CHECK::boolean(const boost::json::value& value, std::string_view what, bool* out) const {
  const bool* b = value.if_bool();
  if (b == nullptr)
    return fail(value,
                "expected a boolean for " + std::string(what) + ", found " + dev_json_kind_text(value));
  *out = *b;
  return true;
}

// Both bounds are inclusive, and the output is written only on success. A number written with a
// fraction or exponent, such as 1.0, is held as a double and refused as not an integer.
bool DEV_JSON_CHECK::integer(const boost::json::value& value, std::string_view what, int64_t min, int64_t max,
                             int64_t* out) const {
  int64_t n = 0;
  bool too_big = false;
  if (const int64_t* i = value.if_int64()) {
    n = *i;
  } else if (const uint64_t* u = value.if_uint64()) {
    // The parser uses the unsigned kind only for integers above the int64 range, so no permitted
    // maximum can admit them. Halving gives a value that fits n and is not negative:
    // 9223372036854775808 becomes 4611686018427387904. That keeps the negative test below from
    // firing, and the message omits n because it is not the number in the file.
    too_big = true;
    n = static_cast<int64_t>(*u >> 1);
  } else {
    return fail(value,
                "expected an integer for " + std::string(what) + ", found " + dev_json_kind_text(value));
  }
  // With a minimum of 0, -1 gets this plainer message; with a minimum of 1, a 0 gets the range
  // message below.
  if (n < min && min == 0)
    return fail(value, std::string(what) + " must not be negative (found " + std::to_string(n) + ")");
  if (too_big || n < min || n > max) {
    return fail(value, std::string(what) + " must be between " + std::to_string(min) + " and " +
                           std::to_string(max) +
                           (too_big ? std::string() : " (found " + std::to_string(n) + ")"));
  }
  *out = n;
  return true;
}

bool DEV_JSON_CHECK::int32(const boost::json::value& value, std::string_view what, int* out) const {
  int64_t n = 0;
  // The bounds make the narrowing cast below lossless.
  if (!integer(value, what, INT32_MIN, INT32_MAX, &n)) return false;
  *out = static_cast<int>(n);
  return true;
}

// Stops at the first unknown key in document order and reports it at the key itself, not at its
// value.
bool DEV_JSON_CHECK::known_keys(const boost::json::object& object,
                                std::initializer_list<std::string_view> known, std::string_view what) const {
  for (const boost::json::key_value_pair& member : object) {
    const std::string_view key(member.key().data(), member.key().size());
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      return fail_key(member, "unknown key " + dev_json_quote(key) + " in " + std::string(what));
    }
  }
  return true;
}

// Null means either that the value is not an object or that the key is absent. A member whose
// value is JSON null still gives a pointer.
const boost::json::value* DEV_JSON_CHECK::find(const boost::json::value& object_value, std::string_view key) {
  const boost::json::object* o = object_value.if_object();
  if (o == nullptr) return nullptr;
  auto it = o->find(boost::json::string_view(key.data(), key.size()));
  return it == o->end() ? nullptr : &it->value();
}

const boost::json::value* DEV_JSON_CHECK::need(const boost::json::value& object_value, std::string_view key,
                                               std::string_view what) const {
  const boost::json::value* v = find(object_value, key);
  // A missing key has no place in the text, so the message points to the start of the object that
  // lacks it.
  if (v == nullptr) fail(object_value, std::string(what) + " needs " + dev_json_quote(key));
  return v;
}

}  // namespace platform
