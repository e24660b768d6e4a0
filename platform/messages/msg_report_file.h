// Message files: the messages of one program run saved on disk (<revision>.<program>.kmsg), read
// back to be replayed or counted, and the recorder that collects a run's messages for them.
#pragma once

// Overview
//   A message file holds top-level messages in posting order, each with its sub-messages, its id,
//   type, help id (the id name), text, severity level, hierarchy path, tags and locations. The text
//   format is versioned and described in docs/formats.md.
//       MSG_REPORT_FILE file("");
//       file.set_file_name("top.netshell.kmsg");
//       if (!file.read_messages(nullptr)) report(file.get_last_error());   // "file:line:column: what"
//       for (auto it = file.begin_messages(); it != file.end_messages(); ++it) (*it)->post();
//   Writing: add messages (add_message, or a MSG_FILE_RECORDER that listens to a run), then
//   write_messages(), which replaces the file atomically.
//
// Invariants
//   - Reading checks everything (format version, record words, types, ids, nesting, the closing
//     count) and changes nothing on failure: the file's earlier messages stay.
//   - Every message a writer accepts reads back equal; texts may hold any bytes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/msg_post.h"

namespace platform {
struct MSG_RECORD;
}

inline constexpr int k_kmsg_format_version = 1;

// A message read from (or bound for) a message file. Its real type may be any of the five types of
// the message system, including extra info and critical warning.
class MSG_FILE_MSG : public MSG_POST {
 public:
  MSG_FILE_MSG(MSG_POST_TYPE type, unsigned id, const std::string& help_id, const std::string& text);

  MSG_POST_TYPE get_type() const override { return m_type; }
  const char* get_type_string() const override { return msg_type_string(m_type); }
  MSG_POST_TYPE get_real_type() const { return m_type; }
  // The help id is the id name ("EKATM_NO_MIFS_PROCESSED"); empty when the message had none.
  const std::string& get_help_id() const { return get_id_name(); }
  // The text schema (file, line, column) of the location at `index`, when it has one.
  const MSG_TEXT_LOCATION_SCHEMA* text_schema(size_t index) const;

 private:
  MSG_POST_TYPE m_type;
};

class MSG_REPORT_FILE {
 public:
  using message_iterator = std::vector<std::unique_ptr<MSG_FILE_MSG>>::const_iterator;

  explicit MSG_REPORT_FILE(const std::string& file_name) : m_file_name(file_name) {}

  void set_file_name(const std::string& file_name) { m_file_name = file_name; }
  const std::string& get_file_name() const { return m_file_name; }

  // Reads the file named by set_file_name, replacing the messages held. The report is where the
  // messages will be posted (null: the process's own). False with get_last_error() on any fault.
  bool read_messages(MSG_REPORT* report);
  // Reads messages from text; `file_name` only names the text in errors.
  bool parse_messages(std::string_view text, const std::string& file_name);
  // Writes the messages held to the file, atomically. False with get_last_error().
  bool write_messages();
  // The file's text.
  std::string to_text() const;

  // Adopts a top-level message.
  void add_message(std::unique_ptr<MSG_FILE_MSG> message) { m_messages.push_back(std::move(message)); }
  void clear() { m_messages.clear(); }

  message_iterator begin_messages() const { return m_messages.begin(); }
  message_iterator end_messages() const { return m_messages.end(); }
  size_t size() const { return m_messages.size(); }
  const std::string& get_last_error() const { return m_last_error; }

 private:
  std::string m_file_name;
  std::vector<std::unique_ptr<MSG_FILE_MSG>> m_messages;
  std::string m_last_error;
};

namespace platform {

// The type's word in message files: "error", "info", "warning", "extra_info", "critical_warning";
// null for a value that is none of the five.
const char* msg_type_file_word(MSG_POST_TYPE type);

class DIR_HANDLE;

// While alive, copies every message posted in the process into a message file's list, sub-messages
// under their parent.
class MSG_FILE_RECORDER {
 public:
  MSG_FILE_RECORDER();
  ~MSG_FILE_RECORDER();
  MSG_FILE_RECORDER(const MSG_FILE_RECORDER&) = delete;
  MSG_FILE_RECORDER& operator=(const MSG_FILE_RECORDER&) = delete;

  // Stops recording and writes what was recorded to `path` (atomically). False with *error.
  bool write(const std::string& path, std::string* error);
  // The same for the file `name` in the directory `dir` (dir_handle.h), written relative to it.
  bool write(const DIR_HANDLE& dir, const std::string& name, std::string* error);
  // The same, replacing a file there only while `may_replace` says so, asked just before the new
  // file would go in place; else the file is written only where none is, and a file there stays
  // (false with *kept set). For a run that may have lost its lock meanwhile.
  bool write(const DIR_HANDLE& dir, const std::string& name, const std::function<bool()>& may_replace, bool* kept,
             std::string* error);
  const MSG_REPORT_FILE& file() const { return m_file; }

 private:
  void record(const MSG_RECORD& record);
  void stop();

  MSG_REPORT_FILE m_file{""};
  std::vector<MSG_FILE_MSG*> m_open;  // the last message recorded at each depth
  int m_sink = -1;
};

}  // namespace platform
