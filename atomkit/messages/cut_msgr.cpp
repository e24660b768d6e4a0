// The message collector CUT_MSGR, the single-message poster and the debug printer of message trees.
#include "cut_msgr.h"

#include <utility>

#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

// Takes ownership of messages and either keeps them in a queue or posts each one as it arrives,
// depending on m_use_queue. The add overloads attach any locations first and then meet in
// add_owned, the one place where the two modes part. Queued messages leave through post(), clear()
// or transfer_to(); in immediate mode the queue is empty, because leaving queue mode posts what it
// holds. The longer member names further down forward to these. The free functions post one
// message, print a message tree, or report an unsupported atom, whose reason a per-thread scope
// can collect instead of letting it be posted.
CUT_MSGR::CUT_MSGR(MODE mode) : m_use_queue(mode == QUEUE) {}

CUT_MSGR::~CUT_MSGR() = default;  // the queue's owners delete the unposted messages

// A moved-from optional still holds a value, so exchange is used to switch debug mode off in
// other. The queue is cleared explicitly because the standard leaves a moved-from container's
// contents unspecified. other keeps its mode and can go on collecting.
CUT_MSGR::CUT_MSGR(CUT_MSGR&& other) noexcept
    : m_queue(std::move(other.m_queue)),
      m_debug_mode(std::exchange(other.m_debug_mode, std::nullopt)),
      m_use_queue(other.m_use_queue) {
  other.m_queue.clear();
}

CUT_MSGR& CUT_MSGR::operator=(CUT_MSGR&& other) noexcept {
  if (this != &other) {
    // Messages this collector still held are deleted here without being posted.
    m_queue = std::move(other.m_queue);
    other.m_queue.clear();
    m_debug_mode = std::exchange(other.m_debug_mode, std::nullopt);
    m_use_queue = other.m_use_queue;
  }
  return *this;
}

void CUT_MSGR::set_immediate() {
  set_queue_msgs(false);
}

void CUT_MSGR::set_queue_msgs(bool on) {
  // Messages queued before the switch would otherwise sit in a queue that immediate mode never
  // works: post them now, as immediate mode would have done.
  if (!on && m_use_queue) post();
  // The flag changes last because post() asserts queue mode. If a posting throws, the collector
  // stays in queue mode with the remaining messages still queued.
  m_use_queue = on;
}

// Only null turns debug mode off. An empty string leaves it on, and the printed lines then start
// with a bare colon.
void CUT_MSGR::set_debug_mode(const char* mode) {
  if (mode == nullptr) {
    m_debug_mode.reset();
  } else {
    m_debug_mode = mode;
  }
}

// Ownership passes with the call. In immediate mode the message is already deleted on return, so
// the caller must not touch it afterwards.
void CUT_MSGR::add(MSG_POST* msg) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  add_owned(std::unique_ptr<MSG_POST>(msg));
}

void CUT_MSGR::add_owned(std::unique_ptr<MSG_POST> msg) {
  if (m_use_queue) {
    m_queue.push_back(std::move(msg));
  } else {
    post(std::move(msg));
  }
}

void CUT_MSGR::add(MSG_POST* msg, const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  // Owned before the locations are added, so an exception in between still deletes the message.
  // The raw pointer stays valid until the move below.
  std::unique_ptr<MSG_POST> owned(msg);
  add_locations(msg, atom);
  add_owned(std::move(owned));
}

void CUT_MSGR::add(MSG_POST* msg, const CDB_ATOM_OTERM* oterm) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  std::unique_ptr<MSG_POST> owned(msg);
  add_locations(msg, oterm);
  add_owned(std::move(owned));
}

// Locations are added in vector order. An empty vector gives a message without locations, and a
// null element fails the assertion in add_locations.
void CUT_MSGR::add(MSG_POST* msg, const std::vector<CDB_ATOM_NODE*>& atoms) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  std::unique_ptr<MSG_POST> owned(msg);
  for (const CDB_ATOM_NODE* atom : atoms) add_locations(msg, atom);
  add_owned(std::move(owned));
}

void CUT_MSGR::add(MSG_POST* msg, const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* second) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  std::unique_ptr<MSG_POST> owned(msg);
  add_locations(msg, first);
  add_locations(msg, second);
  add_owned(std::move(owned));
}

// Only decorates the message and takes no ownership. An atom's location is passed on as its
// location name, whereas the overload for output terminals passes the terminal itself.
void CUT_MSGR::add_locations(MSG_POST* msg, const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  KORVAN_ASSERT_MODULE(atom != 0, "CUT");
  platform::hdb_add_msg_location(msg, platform::hdb_msg_location_name(atom));
}

void CUT_MSGR::add_locations(MSG_POST* msg, const CDB_ATOM_OTERM* oterm) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  KORVAN_ASSERT_MODULE(oterm != 0, "CUT");
  platform::hdb_add_msg_location(msg, oterm);
}

void CUT_MSGR::post() {
  KORVAN_ASSERT_MODULE(m_use_queue, "CUT");
  // Each message leaves the queue before it is posted, so a posting that fails deletes only its own.
  while (!m_queue.empty()) {
    // Messages are posted in the order they were queued. One that is queued while this loop runs
    // joins the end and is posted by the same loop.
    std::unique_ptr<MSG_POST> msg = std::move(m_queue.front());
    m_queue.pop_front();
    post(std::move(msg));
  }
}

// The parameter owns the message, so it is deleted on return in both branches. In debug mode it is
// printed with its submessages and not posted.
void CUT_MSGR::post(std::unique_ptr<MSG_POST> msg) const {
  if (m_debug_mode) {
    cut_msgr_debug_print(msg.get(), m_debug_mode->c_str(), 0);
  } else {
    msg->post();  // a message that fails to post is deleted all the same
  }
}

void CUT_MSGR::clear() {
  KORVAN_ASSERT_MODULE(m_use_queue, "CUT");
  m_queue.clear();
}

// The caller becomes owner of every pointer in target. Pointers already in the list are dropped,
// not deleted.
void CUT_MSGR::transfer_to(std::list<MSG_POST*>& target) {
  KORVAN_ASSERT_MODULE(m_use_queue, "CUT");
  target.clear();
  for (auto& msg : m_queue) target.push_back(msg.release());
  m_queue.clear();
}

void CUT_MSGR::transfer_to(MSG_POST* parent) {
  KORVAN_ASSERT_MODULE(parent != 0, "CUT");
  // A queued parent would end up owning itself.
  bool parent_is_not_queued = true;
  // The whole queue is checked before anything moves, so a failed assertion finds it intact.
  for (const auto& msg : m_queue) parent_is_not_queued = parent_is_not_queued && msg.get() != parent;
  KORVAN_ASSERT_MODULE(parent_is_not_queued, "CUT");
  while (!m_queue.empty()) {
    std::unique_ptr<MSG_POST> msg = std::move(m_queue.front());
    m_queue.pop_front();
    // A parent that refuses a message does not own it; it is dropped rather than leaked.
    if (parent->add_msg(msg.get())) msg.release();
  }
}

// Counts queued messages and their submessages at every depth, each tested by itself, whatever its
// parent's type. MSG_TYPE_ANY and level -1 switch off their test: with both, one queued message
// with two plain submessages gives 3.
int CUT_MSGR::count(MSG_POST_TYPE type, int level) const {
  const auto matches = [type, level](const MSG_POST& m) {
    return (type == MSG_TYPE_ANY || m.get_type() == type) && (level == -1 || m.get_severity_level() == level);
  };
  int total = 0;
  std::vector<const MSG_POST*> pending;  // a work list, so deep trees cannot exhaust the stack
  for (const auto& queued : m_queue) {
    pending.push_back(queued.get());
    while (!pending.empty()) {
      const MSG_POST* m = pending.back();
      pending.pop_back();
      if (matches(*m)) ++total;
      for (auto it = m->begin_submsg(); it != m->end_submsg(); ++it) pending.push_back(it->get());
    }
  }
  return total;
}

void CUT_MSGR::add_msg(MSG_POST* msg) {
  add(msg);
}
void CUT_MSGR::add_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) {
  add(msg, atom);
}
void CUT_MSGR::add_msg(MSG_POST* msg, const CDB_ATOM_OTERM* oterm) {
  add(msg, oterm);
}

// Follows the current mode like add(), so in queue mode nothing is posted yet. The caller's
// pointer is not reset, though it no longer owns the message.
void CUT_MSGR::post_msg(MSG_POST** msg) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  add(*msg);
}

void CUT_MSGR::post_msg(MSG_POST** msg, const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  add(*msg, atom);
}

void CUT_MSGR::post_msg(MSG_POST** msg, const CDB_ATOM_OTERM* oterm) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  add(*msg, oterm);
}

void CUT_MSGR::post_msgs_in_queue() {
  post();
}
void CUT_MSGR::add_msgs_in_queue_as_sub_msg(MSG_POST* parent) {
  transfer_to(parent);
}
int CUT_MSGR::get_number_of_msg_type_in_queue(MSG_POST_TYPE type, int level) const {
  return count(type, level);
}
void CUT_MSGR::add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) {
  add_locations(msg, atom);
}
void CUT_MSGR::add_oterm_location_to_msg(MSG_POST* msg, const CDB_ATOM_OTERM* oterm) {
  add_locations(msg, oterm);
}

// The message is deleted whether or not posting succeeds; the result is that of post().
bool cut_post_and_delete_msg(MSG_POST* msg, MSG_REPORT* report) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  const std::unique_ptr<MSG_POST> owned(msg);
  owned->set_report(report);
  return owned->post();
}

void cut_msgr_debug_print(const MSG_POST* msg, const char* mode, unsigned depth) {
  KORVAN_ASSERT_MODULE(msg != 0, "CUT");
  // "<mode>:" then 2 x depth + 1 spaces, the bracketed type and the text.
  std::string line;
  if (mode != nullptr) {
    line += mode;
    line += ':';
  }
  line.append(2 * static_cast<size_t>(depth) + 1, ' ');
  line += '[';
  line += msg->get_type_string();
  line += "] ";
  line += msg->get_msg_text_c_str();
  // The text goes through "%s" so that a percent sign in a message is not read as a format.
  cut_debug_printf(2, "%s", line.c_str());
  for (auto it = msg->begin_submsg(); it != msg->end_submsg(); ++it)
    cut_msgr_debug_print(it->get(), mode, depth + 1);
}

MSG_POST* cut_make_atom_not_supported(const CDB_ATOM_NODE* atom, const std::string& why) {
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != 0");
  return make_ECUT_ATOM_CONTENT_NOT_SUPPORTED(atom->get_name().str(),
                                              cdb_atom_type_name(atom->get_atom_type()), why);
}

namespace {
// The innermost live scope of this thread, or null. Scopes form a stack linked through m_previous.
thread_local CUT_SCOPED_HELD_NOT_SUPPORTED* t_held_not_supported = nullptr;
}  // namespace

CUT_SCOPED_HELD_NOT_SUPPORTED::CUT_SCOPED_HELD_NOT_SUPPORTED() : m_previous(t_held_not_supported) {
  t_held_not_supported = this;
}

// Restores the enclosing scope, so scopes must end in reverse order of creation on the thread that
// made them. Reasons not taken by then are lost.
CUT_SCOPED_HELD_NOT_SUPPORTED::~CUT_SCOPED_HELD_NOT_SUPPORTED() { t_held_not_supported = m_previous; }

// Hands over the reasons in the order they were reported. The scope stays active and starts again
// with an empty list.
std::vector<std::string> CUT_SCOPED_HELD_NOT_SUPPORTED::take() { return std::exchange(m_held, {}); }

void cut_post_atom_not_supported(const CDB_ATOM_NODE* atom, const std::string& why) {
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != 0");
  // A held reason is kept as it is: no message is made for it.
  if (t_held_not_supported != nullptr) {
    // Only the innermost scope receives the reason; an enclosing one does not see it.
    t_held_not_supported->m_held.push_back(why);
    return;
  }
  std::unique_ptr<MSG_POST>(cut_make_atom_not_supported(atom, why))->post();
}
