// Posting: console lines, sinks and counts.
#include "platform/messages/msg_sink.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

namespace {
// Delivers posted messages and debug lines to the console and to the installed sinks, and counts
// top-level messages by type. A message tree is first flattened into records, parent before
// children; then, under the one lock kept here, it is counted, printed and handed to the sinks.
// That lock also covers installing and removing sinks and choosing the only thread that may still
// post, so none of these can happen halfway through a locked delivery. A capture is a pair of
// sinks that store what they receive.
struct SINKS {
  std::mutex mutex;
  std::map<int, msg_sink> messages;        // keyed by handle: called in installation order
  std::map<int, msg_debug_sink> debug;
  // Both maps draw from this one counter, so a handle is never shared between them, and the -1 a
  // capture starts with is never a real handle.
  int next_handle = 1;
};

SINKS& sinks() {
  static SINKS instance;
  return instance;
}

std::atomic<bool> g_console{true};
// Indexed by the numeric value of the message type; a type outside the eight slots is still
// delivered but not counted.
std::array<std::atomic<int>, 8> g_counts{};
// How many message sinks are installed (set under the sinks' lock, read without it).
std::atomic<int> g_sink_count{0};
// The one thread that may still post (msg_keep_to_this_thread); no thread's id when all may. Set
// under the sinks' lock, so a post that holds the lock sees it set or not for its whole output.
std::atomic<std::thread::id> g_keeper{};

// Whether a post of this thread is dropped.
bool kept_away() {
  const std::thread::id keeper = g_keeper.load();
  // A default-constructed id belongs to no running thread, so it can stand for no restriction.
  return keeper != std::thread::id() && keeper != std::this_thread::get_id();
}

void collect(const MSG_POST& msg, int depth, std::vector<MSG_RECORD>& out) {
  // Returning here also drops the whole subtree: the children of a disabled message are not
  // visited, even if they are enabled themselves.
  if (msg.is_null() || msg.is_disabled()) return;
  MSG_RECORD record;
  record.type = msg.get_type();
  record.id = msg.get_id();
  record.id_name = msg.get_id_name();
  record.text = msg.get_text();
  record.depth = depth;
  record.severity_level = msg.get_severity_level();
  record.hierarchy_path = msg.get_hierarchy_path();
  for (const auto& location : msg.locations()) {
    record.locations.push_back(location.source_text);
    // The schema is cloned so that a record kept by a sink does not depend on the lifetime of the
    // message.
    record.location_details.push_back({location.source_text, location.text1, location.text2,
                                       location.schema ? std::shared_ptr<const MSG_LOCATION_SCHEMA>(
                                                             location.schema->clone())
                                                       : nullptr});
  }
  record.tags = msg.get_tags();
  out.push_back(std::move(record));
  for (auto it = msg.begin_submsg(); it != msg.end_submsg(); ++it) collect(**it, depth + 1, out);
}
}  // namespace

std::string MSG_RECORD::line() const {
  // Four spaces per level: a record at depth 2 starts with eight spaces.
  std::string text(static_cast<size_t>(depth) * 4, ' ');
  text += msg_type_string(type);
  text += " (" + std::to_string(id) + "): " + this->text;
  return text;
}

int msg_add_sink(msg_sink sink) {
  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  const int handle = s.next_handle++;
  s.messages.emplace(handle, std::move(sink));
  g_sink_count.store(static_cast<int>(s.messages.size()));
  return handle;
}

void msg_remove_sink(int handle) {
  auto& s = sinks();
  // Because delivery holds the same lock, no call to this sink is running or can begin once this
  // returns. A sink must not remove itself from inside its own call, since the mutex is not
  // recursive.
  std::lock_guard lock(s.mutex);
  s.messages.erase(handle);
  g_sink_count.store(static_cast<int>(s.messages.size()));
}

int msg_add_debug_sink(msg_debug_sink sink) {
  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  const int handle = s.next_handle++;
  s.debug.emplace(handle, std::move(sink));
  return handle;
}

void msg_remove_debug_sink(int handle) {
  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  s.debug.erase(handle);
}

// Returns the previous setting, so the caller can put it back later.
bool msg_set_console(bool on) { return g_console.exchange(on); }

void msg_keep_to_this_thread() {
  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  g_keeper.store(std::this_thread::get_id());
}

void msg_open_to_all_threads() {
  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  g_keeper.store(std::thread::id());
}

int msg_get_count(MSG_POST_TYPE type) {
  // A negative value turns into a huge index here and so fails the range test, giving 0.
  const auto index = static_cast<size_t>(type);
  return index < g_counts.size() ? g_counts[index].load() : 0;
}

int msg_get_error_count() { return msg_get_count(MSG_TYPE_ERROR); }

void msg_reset_counts() {
  for (auto& count : g_counts) count = 0;
}

void msg_dispatch(const MSG_POST& msg) {
  // Nobody to show the message to (the console off, no sink): only the count changes, so the
  // records, copies of every text, are not made.
  if (!g_console.load() && g_sink_count.load() == 0) {
    if (msg.is_null() || msg.is_disabled() || kept_away()) return;
    const auto type_index = static_cast<size_t>(msg.get_type());
    if (type_index < g_counts.size()) ++g_counts[type_index];
    return;
  }
  std::vector<MSG_RECORD> records;
  // The tree is copied before the lock is taken, which keeps that work out of the time other
  // threads must wait.
  collect(msg, 0, records);
  if (records.empty()) return;

  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  // Tested under the lock: a thread that waited here while another claimed the output is dropped
  // whole, before it is counted or printed.
  if (kept_away()) return;
  // Only the first record, the top-level message, is counted: an error with three sub-messages
  // adds one.
  const auto type_index = static_cast<size_t>(records.front().type);
  if (type_index < g_counts.size()) ++g_counts[type_index];
  if (g_console.load()) {
    for (const auto& record : records) std::fprintf(stdout, "%s\n", record.line().c_str());
    std::fflush(stdout);
  }
  // Each record goes to every sink before the next one does, so every sink sees a parent ahead of
  // its children.
  for (const auto& record : records) {
    for (auto& [handle, sink] : s.messages) sink(record);
  }
}

void msg_dispatch_debug(const char* module, int level, const std::string& text) {
  auto& s = sinks();
  std::lock_guard lock(s.mutex);
  if (kept_away()) return;
  if (g_console.load()) {
    std::fprintf(stderr, "Debug (%s): %s\n", module ? module : "", text.c_str());
    std::fflush(stderr);
  }
  // The level reaches only the sinks, so without any there is no record to build.
  if (s.debug.empty()) return;
  const MSG_DEBUG_RECORD record{module ? module : "", level, text};
  for (auto& [handle, sink] : s.debug) sink(record);
}

MSG_CAPTURE::MSG_CAPTURE(bool mute_console) {
  // The earlier console setting is remembered in both cases, because the destructor restores it
  // regardless. Nested captures therefore have to end in reverse order.
  m_previous_console = mute_console ? msg_set_console(false) : g_console.load();
  m_sink = msg_add_sink([this](const MSG_RECORD& record) { m_messages.push_back(record); });
  m_debug_sink = msg_add_debug_sink([this](const MSG_DEBUG_RECORD& record) { m_debug.push_back(record); });
}

MSG_CAPTURE::~MSG_CAPTURE() {
  // The sinks hold a pointer to this object, so they must be gone before its vectors are
  // destroyed.
  msg_remove_sink(m_sink);
  msg_remove_debug_sink(m_debug_sink);
  msg_set_console(m_previous_console);
}

std::vector<std::string> MSG_CAPTURE::lines() const {
  std::vector<std::string> out;
  out.reserve(m_messages.size());
  for (const auto& record : m_messages) out.push_back(record.line());
  return out;
}

std::vector<std::string> MSG_CAPTURE::texts(std::optional<MSG_POST_TYPE> type) const {
  std::vector<std::string> out;
  for (const auto& record : m_messages) {
    if (!type || record.type == *type) out.push_back(record.text);
  }
  return out;
}

void MSG_CAPTURE::clear() {
  m_messages.clear();
  m_debug.clear();
}

}  // namespace platform
