// Message objects. A message is a heap object built by its creator (usually a generated factory),
// filled from its stored text ("text/IDNAME" with %1!s! and %2!d! placeholders), optionally given
// locations, tags and sub-messages, then posted and deleted by its owner.
//
// Ownership: the creator owns a message until it posts and deletes it, deletes it, or hands it to a
// parent with add_msg (the parent then owns it). The inert MSG_W_NULL and MSG_I_NULL stand for
// suppressed warnings and infos: they accept every call and produce no output.
#pragma once

#include <cstdarg>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/messages/msg_location.h"

// Message types as registered with the id registry.
enum MSG_POST_TYPE : int {
  MSG_TYPE_ERROR = 0,
  MSG_TYPE_INFO = 1,
  MSG_TYPE_WARNING = 2,
  MSG_TYPE_EXTRA_INFO = 4,        // only messages read back from message files carry the last two
  MSG_TYPE_CRITICAL_WARNING = 5,
  MSG_TYPE_ANY = 6,  // matches every type in counting queries
};

// The type as the console shows it ("Error", "Info", "Warning", "Extra Info", "Critical Warning").
const char* msg_type_string(MSG_POST_TYPE type);

// Tags attached to instance messages.
enum MSG_TAG_TYPE : int {
  MSG_TAG_HIERARCHY_PATH = 0,
  MSG_TAG_LIBRARY = 1,
  MSG_TAG_ENTITY = 2,
  MSG_TAG_SOURCE_LINE = 3,
  MSG_TAG_SOURCE_FILE = 4,
};

// Where a message is reported. Every caller in this system passes null: the process's own report.
class MSG_REPORT;

// One argument of the checked fill: a text for "!s!" placeholders, an integer for "!d!" (64-bit, so
// that a count or an unsigned value read from a file prints as it is).
struct MSG_ARG {
  MSG_ARG(const char* text) : is_text(true), text(text ? text : "") {}  // NOLINT: implicit by design
  MSG_ARG(const std::string& text) : is_text(true), text(text) {}       // NOLINT
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  MSG_ARG(T value) : is_text(false), value(static_cast<long long>(value)) {}  // NOLINT
  bool is_text;
  std::string_view text;
  long long value = 0;
};

class MSG_BASE {
 public:
  virtual ~MSG_BASE() = default;

  // Fills the message from its stored text. The variable arguments follow in placeholder-number order:
  // a zero-terminated text for a number used with "!s!", a 32-bit int for one used with "!d!".
  // A number that never occurs in the text is taken as a text. Inert messages ignore the call.
  void fill_args(const char* stored_text, ...);
  void fill_args_v(const char* stored_text, va_list args);
  // The same with checked arguments: a text given for "!d!" or an integer for "!s!" is printed as given.
  void fill_args_list(const char* stored_text, std::span<const MSG_ARG> args);
  void fill_args_list(const char* stored_text, std::initializer_list<MSG_ARG> args) {
    fill_args_list(stored_text, std::span<const MSG_ARG>(args.begin(), args.size()));
  }

  virtual bool is_null() const { return false; }

  const std::string& get_text() const { return m_text; }
  const std::string& get_id_name() const { return m_id_name; }

 protected:
  std::string m_text;     // the filled message text without the id name
  std::string m_id_name;  // what followed the last slash of the stored text
};

class MSG_POST : public MSG_BASE {
 public:
  using location_iterator = std::vector<MSG_LOCATION>::iterator;
  using submsg_iterator = std::vector<std::unique_ptr<MSG_POST>>::const_iterator;
  using tag_list = std::vector<std::pair<MSG_TAG_TYPE, std::string>>;

  explicit MSG_POST(MSG_REPORT* report) : m_report(report) {}
  ~MSG_POST() override;
  MSG_POST(const MSG_POST&) = delete;
  MSG_POST& operator=(const MSG_POST&) = delete;

  virtual void set_report(MSG_REPORT* report) { m_report = report; }
  virtual const char* get_msg_text_c_str() const { return m_text.c_str(); }
  virtual void set_id(unsigned id) { m_id = id; }
  virtual int get_severity_level() const { return m_severity_level; }
  virtual void set_severity_level(int level) { m_severity_level = level; }
  // Adds a location; the message keeps its own copy of the schema, the caller keeps the one it gave.
  virtual void add_location(const std::string& source_text, MSG_LOCATION_SCHEMA* schema, const std::string& text1,
                            const std::string& text2);
  // Adopts `msg` as the last sub-message. Returns false (and deletes nothing) for a null pointer.
  virtual bool add_msg(MSG_POST* msg);
  // Reports the message and its sub-messages to the console and the installed sinks.
  virtual bool post();
  virtual MSG_POST_TYPE get_type() const = 0;
  virtual const char* get_type_string() const = 0;
  virtual location_iterator begin_location() { return m_locations.begin(); }
  virtual location_iterator end_location() { return m_locations.end(); }

  unsigned get_id() const { return m_id; }
  MSG_REPORT* get_report() const { return m_report; }
  submsg_iterator begin_submsg() const { return m_sub_messages.begin(); }
  submsg_iterator end_submsg() const { return m_sub_messages.end(); }
  size_t location_count() const { return m_locations.size(); }
  const std::vector<MSG_LOCATION>& locations() const { return m_locations; }

  void add_tag(const MSG_TAG_TYPE& type, const std::string& value) { m_tags.emplace_back(type, value); }
  const tag_list& get_tags() const { return m_tags; }
  void set_hierarchy_path(const std::string& path) { m_hierarchy_path = path; }
  const std::string& get_hierarchy_path() const { return m_hierarchy_path; }
  // A disabled message is built as usual but not shown when posted.
  void set_disabled(bool disabled) { m_disabled = disabled; }
  bool is_disabled() const { return m_disabled; }

  // The current source id printed by callers as "%02d_"; -1 when none is set.
  static int get_s_source_id();
  static void set_s_source_id(int id);

 private:
  MSG_REPORT* m_report;
  unsigned m_id = 0;
  int m_severity_level = -1;
  bool m_disabled = false;
  std::string m_hierarchy_path;
  tag_list m_tags;
  std::vector<MSG_LOCATION> m_locations;
  std::vector<std::unique_ptr<MSG_POST>> m_sub_messages;
};

class MSG_E : public MSG_POST {
 public:
  explicit MSG_E(MSG_REPORT* report) : MSG_POST(report) {}
  MSG_POST_TYPE get_type() const override { return MSG_TYPE_ERROR; }
  const char* get_type_string() const override { return "Error"; }
};

class MSG_W : public MSG_POST {
 public:
  explicit MSG_W(MSG_REPORT* report) : MSG_POST(report) {}
  MSG_POST_TYPE get_type() const override { return MSG_TYPE_WARNING; }
  const char* get_type_string() const override { return "Warning"; }
};

class MSG_I : public MSG_POST {
 public:
  explicit MSG_I(MSG_REPORT* report) : MSG_POST(report) {}
  MSG_POST_TYPE get_type() const override { return MSG_TYPE_INFO; }
  const char* get_type_string() const override { return "Info"; }
};

// Inert warning: returned for a suppressed warning id. Posting it shows nothing.
class MSG_W_NULL : public MSG_W {
 public:
  MSG_W_NULL() : MSG_W(nullptr) {}
  bool is_null() const override { return true; }
  bool post() override { return true; }
};

// Inert info: returned for a suppressed info id. Posting it shows nothing.
class MSG_I_NULL : public MSG_I {
 public:
  MSG_I_NULL() : MSG_I(nullptr) {}
  bool is_null() const override { return true; }
  bool post() override { return true; }
};
