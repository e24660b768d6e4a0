// A JSON document of a device data file that remembers where each value and key stands in the
// text, so that every finding names file, line and column. Used by the device file readers.
#pragma once

// Overview
//   DEV_JSON_DOC::parse takes the whole text and parses it with Boost.JSON's event parser; its
//   handler builds the tree and records, as the events come, the byte offset of every value and
//   every object key in document order; a message's place is the start of the value (or key) that
//   a walk of the tree in the same order meets at the same number.
//       platform::DEV_JSON_DOC doc;
//       if (!doc.parse(text, "pelgar.family.json", &error)) return false;  // syntax or duplicate key
//       const boost::json::value& root = doc.root();
//       return doc.fail(root, "a family file must be an object", &error);   // "file:3:7: ..."
//   Syntax errors are placed where the parser stopped; a key that occurs twice in one object is an
//   error placed at its second occurrence.
//
// Invariants
//   - positions are 1-based; columns count bytes;
//   - the document owns its tree; references into it stay valid while the document lives.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>

namespace platform {

class DEV_JSON_DOC {
 public:
  DEV_JSON_DOC() = default;
  // Places are found by address, so a document stays where it was parsed.
  DEV_JSON_DOC(const DEV_JSON_DOC&) = delete;
  DEV_JSON_DOC& operator=(const DEV_JSON_DOC&) = delete;

  // False with "file:line:column: what" in *error on a syntax error or a duplicate key.
  bool parse(std::string_view text, const std::string& file_name, std::string* error);

  const boost::json::value& root() const { return m_root; }
  const std::string& file_name() const { return m_file; }

  // "file:line:column: what" at a value or at a key of an object member.
  std::string at(const boost::json::value& value, std::string_view what) const;
  std::string at_key(const boost::json::key_value_pair& member, std::string_view what) const;
  // Set *error (when not null) to at(...) and return false.
  bool fail(const boost::json::value& value, std::string_view what, std::string* error) const;
  bool fail_key(const boost::json::key_value_pair& member, std::string_view what, std::string* error) const;
  // at(value, what) of each pair, in one walk of the document (at() walks it once for each).
  std::vector<std::string> at_each(const std::vector<std::pair<const boost::json::value*, std::string>>& asked) const;

 private:
  std::string place(uint64_t offset, std::string_view what) const;
  // Where the value (or else the member's key) starts; 0 for one that is not in the document.
  uint64_t start_of(const boost::json::value* value, const boost::json::key_value_pair* member) const;

  std::string m_file;
  std::string m_text;
  boost::json::value m_root;
  // Where each value and each key starts in the text, in document order. A place is found when a
  // message asks for it, by walking the tree in that order to the value or key: a file is read far
  // more often than it is refused, and a table by address made at every read (a hashed map, or a
  // sorted list) cost the sanitizer build as much as the parse itself.
  std::vector<uint64_t> m_value_starts;
  std::vector<uint64_t> m_key_starts;
};

// A device data file whole into *text; false with "path: cannot be read" in *error (when not null).
bool read_device_data_file(const std::string& path, std::string* text, std::string* error);

// The text of a JSON string value for messages: the value quoted, shortened when long.
std::string dev_json_quote(std::string_view text);
// What a value is, for "expected an integer, found a string" texts.
const char* dev_json_kind_text(const boost::json::value& value);

}  // namespace platform

namespace platform {

// Typed reading of a document's values; the first finding goes to *error as "file:line:col: what".
// Every getter returns false (or null) after recording its finding.
class DEV_JSON_CHECK {
 public:
  DEV_JSON_CHECK(const DEV_JSON_DOC& doc, std::string* error) : m_doc(doc), m_error(error) {}

  const DEV_JSON_DOC& doc() const { return m_doc; }
  bool fail(const boost::json::value& value, std::string_view what) const {
    return m_doc.fail(value, what, m_error);
  }
  bool fail_key(const boost::json::key_value_pair& member, std::string_view what) const {
    return m_doc.fail_key(member, what, m_error);
  }

  // "expected an object for <what>, found a string"
  const boost::json::object* object(const boost::json::value& value, std::string_view what) const;
  const boost::json::array* array(const boost::json::value& value, std::string_view what) const;
  bool string(const boost::json::value& value, std::string_view what, std::string* out) const;
  bool boolean(const boost::json::value& value, std::string_view what, bool* out) const;
  // An integer in [min, max]; "<what> must not be negative" when min is 0 and the value is below.
  bool integer(const boost::json::value& value, std::string_view what, int64_t min, int64_t max,
               int64_t* out) const;
  bool int32(const boost::json::value& value, std::string_view what, int* out) const;

  // Every key of the object is one of `known`, else "unknown key "k" in <what>" at the key.
  bool known_keys(const boost::json::object& object, std::initializer_list<std::string_view> known,
                  std::string_view what) const;
  // The member `key`; null with "<what> needs "key"" at the object when it is missing.
  const boost::json::value* need(const boost::json::value& object_value, std::string_view key,
                                 std::string_view what) const;
  static const boost::json::value* find(const boost::json::value& object_value, std::string_view key);

 private:
  const DEV_JSON_DOC& m_doc;
  std::string* m_error;
};

}  // namespace platform
