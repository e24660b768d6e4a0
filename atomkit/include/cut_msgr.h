// CUT_MSGR, the collector of finished messages: it posts each message at once with the location of
// the offending atom, or queues them, counts them and then posts, discards or hands them on.
// Also the single-message poster cut_post_and_delete_msg and the debug printer of a message tree.
#pragma once

// Overview
//   CUT_MSGR msgr;                               // queue mode
//   msgr.add(make_..., atom);                    // the collector owns the message from here on
//   if (msgr.count(MSG_TYPE_ERROR, -1) > 0) {    // any error of any level, sub-messages included
//     MSG_POST* summary = make_...();
//     msgr.transfer_to(summary);                 // the queued messages become its sub-messages
//     cut_post_and_delete_msg(summary, nullptr);
//   }                                            // whatever is still queued is deleted unposted
//
//   CUT_MSGR now(CUT_MSGR::IMMEDIATE);           // or set_immediate(): every add posts and deletes
//
// Ownership: every message handed to add() belongs to the collector until it is posted and deleted,
// deleted unposted (clear(), destruction), or handed on by transfer_to. A collector can be moved but
// not copied, so no two collectors ever own the same message.
//
// Debug mode: with a mode text set, messages are printed on the "CUT" debug channel (level 2, see
// cut_msgr_debug_print) instead of being posted, and deleted all the same. The text is copied.
//
// Invariants: in immediate mode the queue is empty. The queue never holds null.
//
// Locations: a message gets one generic location (type 10) whose nodes are the atoms it is about, one
// node per add; an atom is named by its preferred output term when that term has a name, else by its
// own id.

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages/msg_post.h"

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class MSG_REPORT;

class CUT_MSGR {
 public:
  // QUEUE collects; any other value posts at once.
  enum MODE : int { QUEUE = 0, IMMEDIATE = 1 };

  explicit CUT_MSGR(MODE mode = QUEUE);
  // Queued messages are deleted without being posted.
  ~CUT_MSGR();
  CUT_MSGR(const CUT_MSGR&) = delete;
  CUT_MSGR& operator=(const CUT_MSGR&) = delete;
  // The source is left empty, with debug mode off and its mode unchanged.
  CUT_MSGR(CUT_MSGR&& other) noexcept;
  // Messages queued in the target are deleted unposted first, as by its destruction.
  CUT_MSGR& operator=(CUT_MSGR&& other) noexcept;

  // Switching to immediate mode posts what is already queued, in queue order, so nothing is lost.
  void set_immediate();
  void set_queue_msgs(bool on);
  bool is_queue_mode() const { return m_use_queue; }
  // Copies the text; null switches debug mode off.
  void set_debug_mode(const char* mode);
  const char* get_debug_mode() const { return m_debug_mode ? m_debug_mode->c_str() : nullptr; }

  // Takes ownership. A null message is an internal error "msg != 0".
  void add(MSG_POST* msg);
  // The location of the atom or term, then add(msg). A null atom or term is an internal error.
  void add(MSG_POST* msg, const CDB_ATOM_NODE* atom);
  void add(MSG_POST* msg, const CDB_ATOM_OTERM* oterm);
  // The location of each atom in order, then add(msg) once.
  void add(MSG_POST* msg, const std::vector<CDB_ATOM_NODE*>& atoms);
  void add(MSG_POST* msg, const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* second);

  // Attaches the location of the atom or term to the message (which stays the caller's), as
  // cdb_add_msg_location does (platform/hierarchy/hdb_msg_location.h).
  static void add_locations(MSG_POST* msg, const CDB_ATOM_NODE* atom);
  static void add_locations(MSG_POST* msg, const CDB_ATOM_OTERM* oterm);

  // Queue mode only (internal error "m_use_queue" otherwise): posts and deletes every queued message.
  void post();
  // Queue mode only: deletes every queued message unposted.
  void clear();
  // Queue mode only: replaces the target's contents by the queued messages (the pointers it held are
  // dropped, not deleted); their owner is now whoever holds the target.
  void transfer_to(std::list<MSG_POST*>& target);
  // Either mode: the queued messages become sub-messages of `parent` (not null), in queue order.
  void transfer_to(MSG_POST* parent);
  // Queued messages and their sub-messages at any depth whose type matches (MSG_TYPE_ANY: every type)
  // and whose severity level matches (-1: every level).
  int count(MSG_POST_TYPE type, int level) const;
  size_t size() const { return m_queue.size(); }

  // Older names of the operations above.
  void add_msg(MSG_POST* msg);
  void add_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom);
  void add_msg(MSG_POST* msg, const CDB_ATOM_OTERM* oterm);
  // The caller's pointer is left as it is, though the collector owns the message now.
  void post_msg(MSG_POST** msg);
  void post_msg(MSG_POST** msg, const CDB_ATOM_NODE* atom);
  void post_msg(MSG_POST** msg, const CDB_ATOM_OTERM* oterm);
  void post_msgs_in_queue();
  void add_msgs_in_queue_as_sub_msg(MSG_POST* parent);
  int get_number_of_msg_type_in_queue(MSG_POST_TYPE type, int level) const;
  static void add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom);
  static void add_oterm_location_to_msg(MSG_POST* msg, const CDB_ATOM_OTERM* oterm);

 private:
  // Queues the message, or posts (prints) and deletes it in immediate mode.
  void add_owned(std::unique_ptr<MSG_POST> msg);
  // Posts the message, or prints it in debug mode; it is deleted on return either way.
  void post(std::unique_ptr<MSG_POST> msg) const;

  std::list<std::unique_ptr<MSG_POST>> m_queue;
  std::optional<std::string> m_debug_mode;
  bool m_use_queue;
};

// Sets the message's report, posts it, deletes it and returns what posting returned. A null message
// is an internal error "msg != 0".
bool cut_post_and_delete_msg(MSG_POST* msg, MSG_REPORT* report);

// Posts ECUT_ATOM_CONTENT_NOT_SUPPORTED for an atom whose content (as a loaded netlist may hold it)
// a utility cannot handle; `why` says what and what the utility does instead. An atom whose name the
// name tree refused (cut_atom_name_is_refused) is named by its id instead
// (ECUT_UNNAMED_ATOM_CONTENT_NOT_SUPPORTED): its text names nothing ("", a control character).
void cut_post_atom_not_supported(const CDB_ATOM_NODE* atom, const std::string& why);
// Whether the atom's name is one the design's name tree refused: a name space names its netlist and
// the atom has no instance name (its text, or a blackbox's above it, was refused), or no name space
// does and its path text is no path the tree takes (platform hdb_is_name_path).
bool cut_atom_name_is_refused(const CDB_ATOM_NODE* atom);
// How a message names an atom: its path text, or "atom with id <id>" for a name the tree refused.
std::string cut_atom_message_name(const CDB_ATOM_NODE* atom);
// The same message, not posted, for a caller that routes it itself (the legality checker); the
// caller owns it.
MSG_POST* cut_make_atom_not_supported(const CDB_ATOM_NODE* atom, const std::string& why);

// While alive, cut_post_atom_not_supported on this thread keeps the reasons instead of posting: a
// debug dump says in its own text what it could not describe, and raises no finding against the
// design. Scopes nest; the innermost keeps.
class CUT_SCOPED_HELD_NOT_SUPPORTED {
 public:
  CUT_SCOPED_HELD_NOT_SUPPORTED();
  ~CUT_SCOPED_HELD_NOT_SUPPORTED();
  CUT_SCOPED_HELD_NOT_SUPPORTED(const CUT_SCOPED_HELD_NOT_SUPPORTED&) = delete;
  CUT_SCOPED_HELD_NOT_SUPPORTED& operator=(const CUT_SCOPED_HELD_NOT_SUPPORTED&) = delete;
  // The reasons kept since the last take, in order; the scope keeps none after.
  std::vector<std::string> take();

 private:
  friend void cut_post_atom_not_supported(const CDB_ATOM_NODE* atom, const std::string& why);
  CUT_SCOPED_HELD_NOT_SUPPORTED* m_previous;
  std::vector<std::string> m_held;
};

// Prints the message tree on the "CUT" debug channel at level 2, one line a message:
// "<mode>:" (nothing when mode is null), 2 x depth + 1 spaces, "[<type string>] <text>"; each
// sub-message follows at depth + 1. A null message is an internal error "msg != 0".
void cut_msgr_debug_print(const MSG_POST* msg, const char* mode, unsigned depth);
