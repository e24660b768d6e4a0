// The id registry and the suppression index.
#include "platform/messages/msg_registry.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

// Keeps the process-wide table of message ids and the set of suppressed ids, and builds catalogue
// messages according to both. Registrars add and withdraw ids; the suppression index reads their
// types so that an error id is reported even when it is in the set. The factories ask the index
// before building a warning or an info and return an inert object for a suppressed id. Both tables
// sit behind one reader-writer lock: lookups share it, changes take it alone.
struct REGISTERED {
  MSG_POST_TYPE type;
  unsigned count;
};

struct REGISTRY {
  mutable std::shared_mutex mutex;
  std::unordered_map<unsigned, REGISTERED> ids;
  std::unordered_set<unsigned> suppressed;
};

// Built on first use, so a registrar running during static initialization finds it ready. It is
// complete before that registrar's constructor ends, so a static registrar is destroyed before it.
REGISTRY& registry() {
  static REGISTRY instance;
  return instance;
}

}  // namespace

MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(const unsigned* ids, const MSG_POST_TYPE* types, size_t count)
    : m_ids(ids), m_count(count) {
  auto& r = registry();
  std::unique_lock lock(r.mutex);
  for (size_t i = 0; i < count; ++i) {
    // A repeated id keeps the type of its first registration and only its count grows. Two
    // registrars naming one id leave count 2; the first to go makes it 1, the second erases the
    // entry.
    auto [it, inserted] = r.ids.try_emplace(ids[i], REGISTERED{types[i], 0});
    ++it->second.count;
  }
}

MSG_ID_REGISTRAR::~MSG_ID_REGISTRAR() {
  auto& r = registry();
  std::unique_lock lock(r.mutex);
  for (size_t i = 0; i < m_count; ++i) {
    auto it = r.ids.find(m_ids[i]);
    if (it != r.ids.end() && --it->second.count == 0) r.ids.erase(it);
  }
}

namespace platform {

std::optional<MSG_POST_TYPE> msg_registered_type(unsigned id) {
  auto& r = registry();
  std::shared_lock lock(r.mutex);
  auto it = r.ids.find(id);
  if (it == r.ids.end()) return std::nullopt;
  return it->second.type;
}

size_t msg_registered_count() {
  auto& r = registry();
  std::shared_lock lock(r.mutex);
  return r.ids.size();
}

}  // namespace platform

MSG_INDEX* MSG_INDEX::get_default_index() {
  static MSG_INDEX index;
  return &index;
}

bool MSG_INDEX::is_suppressed(unsigned id) const {
  auto& r = registry();
  std::shared_lock lock(r.mutex);
  if (!r.suppressed.count(id)) return false;
  auto it = r.ids.find(id);
  // An unregistered id may be suppressed in advance. If it is later registered as an error, this
  // test overrides its entry in the set.
  return it == r.ids.end() || it->second.type != MSG_TYPE_ERROR;
}

bool MSG_INDEX::suppress(unsigned id) {
  auto& r = registry();
  std::unique_lock lock(r.mutex);
  auto it = r.ids.find(id);
  if (it != r.ids.end() && it->second.type == MSG_TYPE_ERROR) return false;
  r.suppressed.insert(id);
  return true;
}

void MSG_INDEX::unsuppress(unsigned id) {
  auto& r = registry();
  std::unique_lock lock(r.mutex);
  r.suppressed.erase(id);
}

void MSG_INDEX::clear() {
  auto& r = registry();
  std::unique_lock lock(r.mutex);
  r.suppressed.clear();
}

namespace platform {

SCOPED_MSG_SUPPRESSION::SCOPED_MSG_SUPPRESSION(std::initializer_list<unsigned> ids) {
  auto* index = MSG_INDEX::get_default_index();
  for (unsigned id : ids) {
    // Only ids this object itself added are noted, so ids suppressed earlier stay so afterwards. A
    // duplicate in the list is noted once, a refused error id not at all.
    if (!index->is_suppressed(id) && index->suppress(id)) m_added.push_back(id);
  }
}

SCOPED_MSG_SUPPRESSION::~SCOPED_MSG_SUPPRESSION() {
  auto* index = MSG_INDEX::get_default_index();
  for (unsigned id : m_added) index->unsuppress(id);
}

}  // namespace platform

namespace platform {

namespace {

// A real message: filled, optional severity level, id.
template <typename M>
M* build_message(unsigned id, int level, const char* stored_text, std::initializer_list<MSG_ARG> args) {
  // The unique_ptr frees the message if filling it throws; release then hands it to the caller.
  auto msg = std::make_unique<M>(nullptr);
  msg->fill_args_list(stored_text, args);
  if (level >= 0) msg->set_severity_level(level);
  msg->set_id(id);
  return msg.release();
}

}  // namespace

MSG_E* msg_make_error(unsigned id, int level, const char* stored_text, std::initializer_list<MSG_ARG> args) {
  return build_message<MSG_E>(id, level, stored_text, args);
}

MSG_W* msg_make_warning(unsigned id, int level, const char* stored_text,
                        std::initializer_list<MSG_ARG> args) {
  // Tested before filling, so a suppressed message costs no formatting. The inert object is a new
  // heap object too, and the caller deletes it like a real one.
  if (MSG_INDEX::get_default_index()->is_suppressed(id)) return new MSG_W_NULL();
  return build_message<MSG_W>(id, level, stored_text, args);
}

MSG_I* msg_make_info(unsigned id, int level, const char* stored_text, std::initializer_list<MSG_ARG> args) {
  if (MSG_INDEX::get_default_index()->is_suppressed(id)) return new MSG_I_NULL();
  return build_message<MSG_I>(id, level, stored_text, args);
}

}  // namespace platform
