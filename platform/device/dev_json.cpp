// Parsing a device data file with Boost.JSON and mapping its values back to places in the text.
#include "platform/device/dev_json.h"

#include <algorithm>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/stream_parser.hpp>

#include "platform/netlist/json_parse_error.h"

namespace platform {
namespace {

constexpr unsigned k_max_depth = 64;

// Walks a text that Boost.JSON accepted and records, in document order, where each value and each
// object key starts, and how many keys each object has. The tree and this walk visit values in the
// same order as long as no object repeats a key, which the walk checks itself.
class OFFSET_SCAN {
 public:
  explicit OFFSET_SCAN(std::string_view text) : m_t(text) {}

  // False with the offset and text of a repeated key.
  bool run() { return value(); }

  std::vector<uint64_t> values;
  std::vector<uint64_t> keys;
  std::vector<size_t> key_counts;  // per object, in document order
  uint64_t duplicate_at = 0;
  std::string duplicate_key;

 private:
  void ws() {
    while (m_p < m_t.size() && (m_t[m_p] == ' ' || m_t[m_p] == '\t' || m_t[m_p] == '\n' || m_t[m_p] == '\r'))
      ++m_p;
  }
  std::string_view string() {
    const size_t start = m_p++;
    while (m_p < m_t.size() && m_t[m_p] != '"') m_p += m_t[m_p] == '\\' ? 2 : 1;
    ++m_p;
    return m_t.substr(start, m_p - start);
  }
  bool value() {
    ws();
    values.push_back(m_p);
    if (m_p >= m_t.size()) return true;
    const char c = m_t[m_p];
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') {
      string();
      return true;
    }
    while (m_p < m_t.size() && std::string_view(",]} \t\r\n").find(m_t[m_p]) == std::string_view::npos) ++m_p;
    return true;
  }
  bool object() {
    ++m_p;
    const size_t slot = key_counts.size();
    key_counts.push_back(0);
    std::vector<std::pair<std::string_view, uint64_t>> seen;
    ws();
    if (m_p < m_t.size() && m_t[m_p] == '}') {
      ++m_p;
      return true;
    }
    while (m_p < m_t.size()) {
      ws();
      const uint64_t at = m_p;
      keys.push_back(at);
      seen.emplace_back(string(), at);
      ++key_counts[slot];
      ws();
      ++m_p;  // ':'
      if (!value()) return false;
      ws();
      if (m_p < m_t.size() && m_t[m_p] == ',') {
        ++m_p;
        continue;
      }
      ++m_p;  // '}'
      break;
    }
    // The first repeat in text order is the one to report.
    std::vector<std::pair<std::string_view, uint64_t>> sorted = seen;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    uint64_t first_repeat = ~uint64_t{0};
    std::string_view repeated;
    for (size_t i = 1; i < sorted.size(); ++i) {
      if (sorted[i].first == sorted[i - 1].first && sorted[i].second < first_repeat) {
        first_repeat = sorted[i].second;
        repeated = sorted[i].first;
      }
    }
    if (first_repeat != ~uint64_t{0}) {
      duplicate_at = first_repeat;
      duplicate_key.assign(repeated.substr(1, repeated.size() - 2));
      return false;
    }
    return true;
  }
  bool array() {
    ++m_p;
    ws();
    if (m_p < m_t.size() && m_t[m_p] == ']') {
      ++m_p;
      return true;
    }
    while (m_p < m_t.size()) {
      if (!value()) return false;
      ws();
      if (m_p < m_t.size() && m_t[m_p] == ',') {
        ++m_p;
        continue;
      }
      ++m_p;  // ']'
      break;
    }
    return true;
  }

  std::string_view m_t;
  size_t m_p = 0;
};

// Pairs the tree with the scan, value by value in document order.
class OFFSET_MAP {
 public:
  OFFSET_MAP(const OFFSET_SCAN& scan, std::unordered_map<const boost::json::value*, uint64_t>* values,
             std::unordered_map<const boost::json::key_value_pair*, uint64_t>* keys)
      : m_scan(scan), m_values(values), m_keys(keys) {}

  bool map(const boost::json::value& v) {
    if (m_value >= m_scan.values.size()) return false;
    (*m_values)[&v] = m_scan.values[m_value++];
    if (const boost::json::object* o = v.if_object()) {
      if (m_object >= m_scan.key_counts.size() || m_scan.key_counts[m_object++] != o->size()) return false;
      for (const boost::json::key_value_pair& member : *o) {
        if (m_key >= m_scan.keys.size()) return false;
        (*m_keys)[&member] = m_scan.keys[m_key++];
        if (!map(member.value())) return false;
      }
    } else if (const boost::json::array* a = v.if_array()) {
      for (const boost::json::value& item : *a) {
        if (!map(item)) return false;
      }
    }
    return true;
  }

 private:
  const OFFSET_SCAN& m_scan;
  std::unordered_map<const boost::json::value*, uint64_t>* m_values;
  std::unordered_map<const boost::json::key_value_pair*, uint64_t>* m_keys;
  size_t m_value = 0;
  size_t m_key = 0;
  size_t m_object = 0;
};

}  // namespace

bool DEV_JSON_DOC::parse(std::string_view text, const std::string& file_name, std::string* error) {
  m_file = file_name;
  m_text.assign(text);
  m_value_offsets.clear();
  m_key_offsets.clear();
  m_root = nullptr;

  boost::json::parse_options options;
  options.max_depth = k_max_depth;
  boost::json::stream_parser parser({}, options);
  boost::json::error_code ec;
  const size_t used = parser.write_some(m_text.data(), m_text.size(), ec);
  if (!ec && used < m_text.size()) ec = boost::json::error::extra_data;
  if (!ec) parser.finish(ec);
  if (ec) {
    const char* what = json_parse_error_text(ec);
    if (error) *error = place(used, what ? what : ec.message());
    return false;
  }
  m_root = parser.release();

  OFFSET_SCAN scan(m_text);
  if (!scan.run()) {
    if (error)
      *error = place(scan.duplicate_at, "key " + dev_json_quote(scan.duplicate_key) + " given twice");
    return false;
  }
  OFFSET_MAP mapper(scan, &m_value_offsets, &m_key_offsets);
  if (!mapper.map(m_root)) {
    // Keys that differ only in their escapes name the same member twice.
    if (error) *error = place(0, "a key is given twice in one object");
    return false;
  }
  return true;
}

std::string DEV_JSON_DOC::place(uint64_t offset, std::string_view what) const {
  offset = std::min<uint64_t>(offset, m_text.size());
  uint64_t line = 1;
  uint64_t line_start = 0;
  for (uint64_t i = 0; i < offset; ++i) {
    if (m_text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return m_file + ":" + std::to_string(line) + ":" + std::to_string(offset - line_start + 1) + ": " +
         std::string(what);
}

std::string DEV_JSON_DOC::at(const boost::json::value& value, std::string_view what) const {
  auto it = m_value_offsets.find(&value);
  return place(it == m_value_offsets.end() ? 0 : it->second, what);
}

std::string DEV_JSON_DOC::at_key(const boost::json::key_value_pair& member, std::string_view what) const {
  auto it = m_key_offsets.find(&member);
  return place(it == m_key_offsets.end() ? 0 : it->second, what);
}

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
  for (char c : text.substr(0, k_max)) {
    if (c == '"' || c == '\\') out += '\\';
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
  switch (value.kind()) {
    case boost::json::kind::null:
      return "null";
    case boost::json::kind::bool_:
      return "a boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
      return "an integer";
    case boost::json::kind::double_:
      return "a number";
    case boost::json::kind::string:
      return "a string";
    case boost::json::kind::array:
      return "an array";
    case boost::json::kind::object:
      return "an object";
  }
  return "a value";
}

}  // namespace platform

namespace platform {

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

bool DEV_JSON_CHECK::integer(const boost::json::value& value, std::string_view what, int64_t min, int64_t max,
                             int64_t* out) const {
  int64_t n = 0;
  bool too_big = false;
  if (const int64_t* i = value.if_int64()) {
    n = *i;
  } else if (const uint64_t* u = value.if_uint64()) {
    too_big = true;
    n = static_cast<int64_t>(*u >> 1);
  } else {
    return fail(value,
                "expected an integer for " + std::string(what) + ", found " + dev_json_kind_text(value));
  }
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
  if (!integer(value, what, INT32_MIN, INT32_MAX, &n)) return false;
  *out = static_cast<int>(n);
  return true;
}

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

const boost::json::value* DEV_JSON_CHECK::find(const boost::json::value& object_value, std::string_view key) {
  const boost::json::object* o = object_value.if_object();
  if (o == nullptr) return nullptr;
  auto it = o->find(boost::json::string_view(key.data(), key.size()));
  return it == o->end() ? nullptr : &it->value();
}

const boost::json::value* DEV_JSON_CHECK::need(const boost::json::value& object_value, std::string_view key,
                                               std::string_view what) const {
  const boost::json::value* v = find(object_value, key);
  if (v == nullptr) fail(object_value, std::string(what) + " needs " + dev_json_quote(key));
  return v;
}

}  // namespace platform
