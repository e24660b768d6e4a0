// Where posted messages and debug lines go: one line each on the console (messages on stdout, debug
// lines on stderr) and to every installed sink. Tests capture both with MSG_CAPTURE.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages/msg_post.h"

namespace platform {

// One location of a posted message, with its own copy of the schema (null when it had none).
struct MSG_RECORD_LOCATION {
  std::string source_text;
  std::string text1;
  std::string text2;
  std::shared_ptr<const MSG_LOCATION_SCHEMA> schema;
};

// One posted message as the sinks see it. Sub-messages follow their parent with depth + 1.
struct MSG_RECORD {
  MSG_POST_TYPE type = MSG_TYPE_INFO;
  unsigned id = 0;
  std::string id_name;
  std::string text;
  int depth = 0;
  int severity_level = -1;
  std::string hierarchy_path;
  std::vector<std::string> locations;  // the source text of each location, in order
  std::vector<MSG_RECORD_LOCATION> location_details;  // the same locations in full
  std::vector<std::pair<MSG_TAG_TYPE, std::string>> tags;

  // The console line: "Error (20448): text", indented four spaces per depth.
  std::string line() const;
};

// One debug line: module tag and text.
struct MSG_DEBUG_RECORD {
  std::string module;
  int level = 0;
  std::string text;
};

using msg_sink = std::function<void(const MSG_RECORD&)>;
using msg_debug_sink = std::function<void(const MSG_DEBUG_RECORD&)>;

// Sinks are called in installation order, under one lock; they must not post.
int msg_add_sink(msg_sink sink);
void msg_remove_sink(int handle);
int msg_add_debug_sink(msg_debug_sink sink);
void msg_remove_debug_sink(int handle);

// Console output of messages and debug lines is on unless turned off (tests capture instead).
bool msg_set_console(bool on);

// Counts of shown top-level messages by type since start or the last reset.
int msg_get_count(MSG_POST_TYPE type);
int msg_get_error_count();
void msg_reset_counts();

// Keeps the console and the sinks to the calling thread from now on, for the thread that ends the
// process (a run's stop): a message or debug line that another thread posts afterwards is dropped
// (neither shown nor counted nor handed to a sink), so that what the calling thread posts comes
// last, on the console and in a message file alike. A post of another thread under way when this is
// called ends first. msg_open_to_all_threads undoes it (for tests).
void msg_keep_to_this_thread();
void msg_open_to_all_threads();

// Reports a message tree to the console and the sinks (the work of MSG_POST::post).
void msg_dispatch(const MSG_POST& msg);
// Reports one debug line to the console and the debug sinks.
void msg_dispatch_debug(const char* module, int level, const std::string& text);

// While alive, records every posted message and debug line; optionally mutes the console.
class MSG_CAPTURE {
 public:
  explicit MSG_CAPTURE(bool mute_console = true);
  ~MSG_CAPTURE();
  MSG_CAPTURE(const MSG_CAPTURE&) = delete;
  MSG_CAPTURE& operator=(const MSG_CAPTURE&) = delete;

  const std::vector<MSG_RECORD>& messages() const { return m_messages; }
  const std::vector<MSG_DEBUG_RECORD>& debug_lines() const { return m_debug; }
  // The console lines of the captured messages, one per record.
  std::vector<std::string> lines() const;
  // The texts of the captured messages, in order; only those of `type` when one is given.
  std::vector<std::string> texts(std::optional<MSG_POST_TYPE> type = std::nullopt) const;
  void clear();

 private:
  std::vector<MSG_RECORD> m_messages;
  std::vector<MSG_DEBUG_RECORD> m_debug;
  int m_sink = -1;
  int m_debug_sink = -1;
  bool m_previous_console = true;
};

}  // namespace platform
