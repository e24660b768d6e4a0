// The legality rule framework: rules that a legality plug-in builds for one condition of one atom,
// configures, and processes. A failing rule posts one message describing the violation (with
// sub-messages naming the offending bits and connections) and, for an error, marks the check failed.
#pragma once
// Overview
//   CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE rule(DB_IBUF_IN, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OUT, 0, 0);
//   rule.process(legality, atom);        // evaluates once; posts and clears the legal flag on failure
//
//   A rule is processed with exactly one atom; configuration is allowed only before processing, and
//   a rule that was never processed must not be destroyed (unless it is a child of a composite or its
//   processing requirement was removed). Misuse is an internal error.
//
// Ownership: a rule owns its message (also after posting) and its queued display sub-messages; a
// composite owns its children.
#include <bitset>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_post.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/symbols/ksym.h"

class CUT_ATOM_LEGALITY;
class CUT_ATOM_LEGALITY_IMPL;

using CUT_LITERAL_INDEX_RANGE = std::pair<unsigned short, unsigned short>;
inline constexpr CUT_LITERAL_INDEX_RANGE CUT_ALL_LITERAL_INDICES{0, 65535};

class CUT_ATOM_LEGALITY_RULE {
 public:
  // Destroying a rule that was never processed is an internal error, which a test handler may throw.
  virtual ~CUT_ATOM_LEGALITY_RULE() noexcept(false);
  CUT_ATOM_LEGALITY_RULE(const CUT_ATOM_LEGALITY_RULE&) = delete;
  CUT_ATOM_LEGALITY_RULE& operator=(const CUT_ATOM_LEGALITY_RULE&) = delete;

  // True when the atom satisfies the rule.
  virtual bool evaluate(CDB_ATOM_NODE* atom) const = 0;

  void process(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom);
  void process(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom);
  // A message of this type is not posted on failure; MSG_TYPE_ANY (6) disables every type.
  void disable_msg_posting(MSG_POST_TYPE type);
  // Posts `msg` instead of the rule's own message; the rule takes ownership.
  void set_override_msg(MSG_POST* msg);
  // Queues a sub-message for the posted message; the rule owns it until it is attached.
  void add_sub_msg_for_display_if_necessary(MSG_POST* msg);
  bool is_child() const { return m_is_child; }
  void set_is_child();
  bool is_processed() const { return m_atom_processed != nullptr; }
  CDB_ATOM_NODE* get_atom_processed() { return m_atom_processed; }
  const CDB_ATOM_NODE* get_atom_processed() const { return m_atom_processed; }
  void remove_processing_requirement() { m_processing_required = false; }

 protected:
  CUT_ATOM_LEGALITY_RULE() = default;
  // Internal error "!is_processed()" once an atom was processed.
  void require_unprocessed() const;
  // A setting changes only before the rule processes an atom.
  template <typename T>
  void set_unprocessed(T& member, const T& value) {
    require_unprocessed();
    member = value;
  }

 private:
  virtual MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const = 0;

  bool m_processing_required = true;
  std::bitset<6> m_disabled_msg_types;
  bool m_is_child = false;
  CDB_ATOM_NODE* m_atom_processed = nullptr;
  MSG_POST* m_msg = nullptr;
  std::list<MSG_POST*> m_sub_msgs_for_display;
};

// ---------------------------------------------------------------------------------------------------
// Port rules

// What the input-port and output-port rules share: the port, the flags, the type of the message and
// the bits examined, each set only before the rule processes an atom.
template <typename PORT>
class CUT_ATOM_PORT_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  PORT get_port_type() const { return m_port_type; }
  void set_flags(unsigned flags) { set_unprocessed(m_flags, flags); }
  void add_flags(unsigned flags) { set_unprocessed(m_flags, m_flags | flags); }
  void set_msg_type(MSG_POST_TYPE type) { set_unprocessed(m_msg_type, type); }
  void set_literal_index_range(CUT_LITERAL_INDEX_RANGE range) { set_unprocessed(m_literal_index_range, range); }

 protected:
  explicit CUT_ATOM_PORT_LEGALITY_RULE(PORT port_type) : m_port_type(port_type) {}
  // The settings most rules fix when they are made.
  void configure(unsigned flags, MSG_POST_TYPE type, CUT_LITERAL_INDEX_RANGE range) {
    set_flags(flags);
    set_msg_type(type);
    set_literal_index_range(range);
  }
  // The bits of the range the atom's port has.
  CUT_LITERAL_INDEX_RANGE get_port_range_to_process(const CDB_ATOM_NODE* atom) const;

  PORT m_port_type;
  unsigned m_flags = 0;
  MSG_POST_TYPE m_msg_type = MSG_TYPE_ERROR;
  CUT_LITERAL_INDEX_RANGE m_literal_index_range = CUT_ALL_LITERAL_INDICES;
};
extern template class CUT_ATOM_PORT_LEGALITY_RULE<DB_INPUT_PORT_TYPE>;
extern template class CUT_ATOM_PORT_LEGALITY_RULE<DB_OUTPUT_PORT_TYPE>;

// Input-port rules

class CUT_ATOM_IPORT_LEGALITY_RULE : public CUT_ATOM_PORT_LEGALITY_RULE<DB_INPUT_PORT_TYPE> {
 public:
  enum IPORT_FLAGS : unsigned {
    IPORT_MUST_BE_CONNECTED = 0x1,
    IPORT_MUST_NOT_BE_DRIVEN = 0x2,
    IPORT_MUST_NOT_BE_CONSTANT = 0x4,
    IPORT_ANY_SOURCE_INDEX = 0x8,
    IPORT_ALLOW_DIFFERENT_SOURCES = 0x10,
    IPORT_SOURCE_OPTIONAL = 0x20,
  };
  enum COMPUTE_SRC_FLAGS : unsigned { COMPUTE_SRC_LOOK_THROUGH = 0x1 };

  void set_required_src_atom_type(CDB_ATOM_BASIC_TYPE type);
  void set_required_src_port_type(DB_OUTPUT_PORT_TYPE type);
  void set_compute_src_flags(unsigned flags);

  bool evaluate(CDB_ATOM_NODE* atom) const override;

 protected:
  explicit CUT_ATOM_IPORT_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type);
  CUT_LITERAL_INDEX_RANGE get_range_to_process(const CDB_ATOM_NODE* atom) const {
    return get_port_range_to_process(atom);
  }
  // The output that drives the input, looking through pass-through atoms when asked; a ring of
  // pass-through atoms ends at the atom met a second time.
  CDB_ATOM_OTERM* get_source(const CDB_ATOM_ITERM* iterm) const;
  void add_sub_msgs(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom, MSG_POST* msg) const;

  CDB_ATOM_BASIC_TYPE m_req_src_atom_type;
  DB_OUTPUT_PORT_TYPE m_req_src_port_type;
  unsigned m_compute_src_flags = 0;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
};

class CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE : public CUT_ATOM_IPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type = MSG_TYPE_ERROR,
                                              CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE : public CUT_ATOM_IPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type,
                                                     MSG_POST_TYPE msg_type = MSG_TYPE_ERROR,
                                                     CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE : public CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type = MSG_TYPE_ERROR,
                                             CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
};

class CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE : public CUT_ATOM_IPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type,
                                                  MSG_POST_TYPE msg_type = MSG_TYPE_ERROR,
                                                  CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE : public CUT_ATOM_IPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE src_atom_type,
                                                DB_OUTPUT_PORT_TYPE src_port_type, unsigned compute_src_flags,
                                                unsigned flags,
                                                CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE : public CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE src_atom_type,
                                                 DB_OUTPUT_PORT_TYPE src_port_type, unsigned compute_src_flags,
                                                 unsigned flags,
                                                 CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_INVERSION_LEGALITY_RULE : public CUT_ATOM_IPORT_LEGALITY_RULE {
 public:
  enum CONDITIONS : int {
    NO_CONDITIONS = 0,
    SRC_MUST_NOT_BE_INVERTED = 1,
    DST_MUST_NOT_BE_INVERTED = 2,
    SRC_MUST_BE_INVERTED = 3,
    DST_MUST_BE_INVERTED = 4,
    NEITHER_CAN_BE_INVERTED = 5,
    INVERSION_MUST_MATCH = 6,
    INVERSION_MUST_BE_OPPOSITE = 7,
  };
  CUT_ATOM_INVERSION_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, CONDITIONS conditions, unsigned compute_src_flags,
                                   CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  CONDITIONS m_conditions;
};

class CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE : public CUT_ATOM_IPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, unsigned compute_src_flags);
  CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, DEV_ELEMENT_ENUM element,
                                                unsigned compute_src_flags);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  DEV_ELEMENT_ENUM get_required_hierarchy_element(const CDB_ATOM_NODE* atom) const;
  DEV_ELEMENT_ENUM m_user_specified_hierarchy_element;
};

// ---------------------------------------------------------------------------------------------------
// Atom-level and parameter rules

class CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  explicit CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE(
      CDB_ATOM_BASIC_TYPE required_src_type = static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type()));
  void add_atom_and_port_type_to_check(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type, bool skip_gnd);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  CDB_ATOM_BASIC_TYPE m_required_src_type;
  std::vector<CDB_ATOM_NODE*> m_atoms;
  std::vector<DB_INPUT_PORT_TYPE> m_port_types;
  std::vector<bool> m_skip_gnd;
};

class CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE() = default;
  void add_port_type_to_check(DB_INPUT_PORT_TYPE port_type, bool skip_gnd);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  std::vector<DB_INPUT_PORT_TYPE> m_port_types;
  std::vector<bool> m_skip_gnd;
};

class CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE() = default;
  void add_iport_type_to_check(DB_INPUT_PORT_TYPE port_type, bool skip_gnd);
  void add_oport_type_to_check(DB_OUTPUT_PORT_TYPE port_type);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  std::unordered_map<int, bool> m_iports;
  std::unordered_set<int> m_oports;
};

class CUT_ATOM_MUST_HAVE_FANOUT_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  explicit CUT_ATOM_MUST_HAVE_FANOUT_LEGALITY_RULE(MSG_POST_TYPE msg_type = MSG_TYPE_ERROR) : m_msg_type(msg_type) {}
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  MSG_POST_TYPE m_msg_type;
};

class CUT_ATOM_NOT_SUPPORTED_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  CUT_ATOM_NOT_SUPPORTED_LEGALITY_RULE() = default;
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
};

class CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  explicit CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE(CGA_ENUM_DATA_ENUM data_enum);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  // The reset mode the atom holds; none when it holds no such attribute (the rule then fails).
  std::optional<int> read_mode(const CDB_ATOM_NODE* atom) const;
  CGA_ENUM_DATA_ENUM m_data_enum;
};

class CUT_ATOM_ENUM_DATA_PARAM_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  // A dynamic atom's enum parameter must hold the required value; an atom without the parameter
  // (an atom of a static primitive holds none) fails. The message type is not used: a violation is an error.
  CUT_ATOM_ENUM_DATA_PARAM_RULE(CGA_PARAM_SYMBOL parameter, CGA_ENUM_VALUE_SYMBOL value,
                                MSG_POST_TYPE msg_type = MSG_TYPE_ERROR);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  CGA_ENUM_VALUE_SYMBOL current_value(const CDB_ATOM_NODE* atom) const;
  CGA_PARAM_SYMBOL m_parameter;
  CGA_ENUM_VALUE_SYMBOL m_value;
};

class CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_LEGALITY_RULE(CGA_BOOL_DATA_ENUM parameter, bool unsupported_value)
      : m_parameter(parameter), m_unsupported_value(unsupported_value) {}
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  CGA_BOOL_DATA_ENUM m_parameter;
  bool m_unsupported_value;
};

class CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE(CGA_TIME_DATA_ENUM parameter, BIG_TIME::TIME_UNIT unit, BIG_TIME range_min,
                                          BIG_TIME range_max);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  // The value the atom holds; none when it holds no such parameter (the rule then fails).
  std::optional<BIG_TIME> read_value(const CDB_ATOM_NODE* atom) const;
  CGA_TIME_DATA_ENUM m_parameter;
  BIG_TIME::TIME_UNIT m_unit;
  BIG_TIME m_min;
  BIG_TIME m_max;
};

// ---------------------------------------------------------------------------------------------------
// Output-port rules

class CUT_ATOM_OPORT_LEGALITY_RULE : public CUT_ATOM_PORT_LEGALITY_RULE<DB_OUTPUT_PORT_TYPE> {
 public:
  enum OPORT_FLAGS : unsigned {
    OPORT_MUST_NOT_BE_CONNECTED = 0x1,
    OPORT_MUST_HAVE_FANOUT = 0x2,
    OPORT_MATCH_ANY_FANOUT = 0x4,
    OPORT_ANY_DEST_INDEX = 0x8,
    OPORT_ALLOW_DIFFERENT_DESTS = 0x10,
  };
  enum COMPUTE_DEST_FLAGS : unsigned { COMPUTE_DEST_LOOK_THROUGH = 0x1 };
  static constexpr int k_no_fanout_limit = 2147483647;

  void set_required_dest_atom_type(CDB_ATOM_BASIC_TYPE type);
  void set_required_dest_port_type(DB_INPUT_PORT_TYPE type);
  void set_compute_dest_flags(unsigned flags);
  void set_max_total_fanout(int max_total_fanout);

  CUT_LITERAL_INDEX_RANGE get_range_to_process(const CDB_ATOM_NODE* atom) const {
    return get_port_range_to_process(atom);
  }
  // Presence and limit test of one output bit (null allowed).
  bool evaluate_oterms(const CDB_ATOM_OTERM* oterm) const;
  // Destination test of one fan-out; `first_dest` is filled with the first destination met.
  bool evaluate_fanouts(const CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* fanout, CDB_ATOM_NODE*& first_dest) const;
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 protected:
  explicit CUT_ATOM_OPORT_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type);
  // The input that stands for a fan-out: through pass-through atoms with a single onward fan-out when
  // asked; a ring of pass-through atoms ends at the atom met a second time.
  CDB_ATOM_ITERM* get_fanout_to_consider(CDB_ATOM_ITERM* candidate) const;
  void add_sub_msgs(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom, MSG_POST* msg) const;

  CDB_ATOM_BASIC_TYPE m_req_dest_atom_type;
  DB_INPUT_PORT_TYPE m_req_dest_port_type;
  unsigned m_compute_dest_flags = 0;
  int m_max_total_fanout = k_no_fanout_limit;

 private:
  friend class CUT_ATOM_COMPOSITE_LEGALITY_RULE;
  // Conditions 4 to 7 of the destination test for the considered terminal; 0 passes, else the
  // number of the failed condition.
  int failed_dest_condition(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* considered,
                            const CDB_ATOM_NODE* first_dest) const;
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
};

class CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE : public CUT_ATOM_OPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type,
                                                     MSG_POST_TYPE msg_type = MSG_TYPE_ERROR,
                                                     CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE : public CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE {
 public:
  explicit CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type,
                                                      CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
};

class CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE : public CUT_ATOM_OPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type = MSG_TYPE_ERROR,
                                                CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE : public CUT_ATOM_OPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type,
                                              DB_INPUT_PORT_TYPE dest_port_type, unsigned compute_dest_flags,
                                              CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE : public CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type,
                                               DB_INPUT_PORT_TYPE dest_port_type, unsigned compute_dest_flags,
                                               CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE : public CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type,
                                                                 CDB_ATOM_BASIC_TYPE dest_atom_type,
                                                                 DB_INPUT_PORT_TYPE dest_port_type,
                                                                 int max_total_fanout, unsigned compute_dest_flags,
                                                                 CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE
    : public CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type,
                                                      DB_INPUT_PORT_TYPE dest_port_type, unsigned compute_dest_flags,
                                                      CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE : public CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type,
                                          DB_INPUT_PORT_TYPE dest_port_type, unsigned compute_dest_flags,
                                          CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
};

class CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE : public CUT_ATOM_OPORT_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, unsigned compute_dest_flags);
  CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, DEV_ELEMENT_ENUM element,
                                                unsigned compute_dest_flags);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  DEV_ELEMENT_ENUM get_required_hierarchy_element(const CDB_ATOM_NODE* atom) const;
  DEV_ELEMENT_ENUM m_user_specified_hierarchy_element;
};

// ---------------------------------------------------------------------------------------------------
// Composite rules

class CUT_ATOM_COMPOSITE_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  enum COMPOSITE_EVAL_FN : int { COMPOSITE_OR = 0, COMPOSITE_AND = 1, COMPOSITE_XOR = 2 };
  ~CUT_ATOM_COMPOSITE_LEGALITY_RULE() override;
  // The composite owns the child from now on; the child is only ever evaluated.
  void add_child_rule(CUT_ATOM_LEGALITY_RULE* rule);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 protected:
  explicit CUT_ATOM_COMPOSITE_LEGALITY_RULE(COMPOSITE_EVAL_FN eval_fn) : m_eval_fn(eval_fn) {}

 private:
  void categorize_rules(std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*>& oport_rules,
                        std::vector<const CUT_ATOM_LEGALITY_RULE*>& other_rules) const;
  bool evaluate_other_rules(CDB_ATOM_NODE* atom, const std::vector<const CUT_ATOM_LEGALITY_RULE*>& rules) const;
  bool evaluate_oport_rules(CDB_ATOM_NODE* atom, const std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*>& rules) const;
  bool evaluate_composite_fn(unsigned passed, unsigned failed) const;
  void sanity_check_atom_port_range(const CDB_ATOM_NODE* atom,
                                    const std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*>& rules,
                                    CUT_LITERAL_INDEX_RANGE range) const;

  COMPOSITE_EVAL_FN m_eval_fn;
  std::list<CUT_ATOM_LEGALITY_RULE*> m_child_rules;
};

class CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE : public CUT_ATOM_COMPOSITE_LEGALITY_RULE {
 public:
  CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, unsigned compute_src_flags,
                                                     unsigned flags);
  void add_legal_source(CDB_ATOM_BASIC_TYPE src_atom_type, DB_OUTPUT_PORT_TYPE src_port_type,
                        CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  DB_INPUT_PORT_TYPE m_port_type;
  unsigned m_compute_src_flags;
  unsigned m_flags;
  std::vector<std::pair<CDB_ATOM_BASIC_TYPE, DB_OUTPUT_PORT_TYPE>> m_legal_sources;
  CUT_LITERAL_INDEX_RANGE m_literal_index_range = CUT_ALL_LITERAL_INDICES;
};

class CUT_ATOM_CAN_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE : public CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE {
 public:
  CUT_ATOM_CAN_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, unsigned compute_src_flags,
                                                    unsigned flags);
};

class CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE : public CUT_ATOM_COMPOSITE_LEGALITY_RULE {
 public:
  CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, unsigned compute_dest_flags,
                                                         CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
  void set_max_total_fanout(int max_total_fanout);
  void add_legal_destination(CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type);

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  DB_OUTPUT_PORT_TYPE m_port_type;
  int m_max_total_fanout = CUT_ATOM_OPORT_LEGALITY_RULE::k_no_fanout_limit;
  unsigned m_compute_dest_flags;
  CUT_LITERAL_INDEX_RANGE m_literal_index_range;
  std::vector<std::pair<CDB_ATOM_BASIC_TYPE, DB_INPUT_PORT_TYPE>> m_legal_destinations;
};

class CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE : public CUT_ATOM_LEGALITY_RULE {
 public:
  // The second argument is kept but changes nothing: unlike the must-only-drive composite, this rule
  // looks at every fan-out as it stands (no look-through of pass-through atoms, no skipping of
  // boundary ports or blackboxes, no index or fan-out count checks).
  CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type, unsigned compute_dest_flags,
                                                        CUT_LITERAL_INDEX_RANGE range = CUT_ALL_LITERAL_INDICES);
  void add_legal_destination(CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type);
  bool evaluate(CDB_ATOM_NODE* atom) const override;

 private:
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const override;
  void my_evaluate(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& illegal) const;
  DB_OUTPUT_PORT_TYPE m_port_type;
  unsigned m_compute_dest_flags;
  CUT_LITERAL_INDEX_RANGE m_literal_index_range;
  std::vector<std::pair<CDB_ATOM_BASIC_TYPE, DB_INPUT_PORT_TYPE>> m_legal_destinations;
};

// ---------------------------------------------------------------------------------------------------
// Placement-hierarchy helpers shared by the hierarchy rules

// The element kind of the placement block that directly holds the atom's location; invalid when unplaced.
DEV_ELEMENT_ENUM cut_get_parent_placement_element(const CDB_ATOM_NODE* atom);
// An info sub-message telling where the atom sits relative to the block `block_gid` (-1: none) of `element`.
MSG_POST* cut_construct_hierarchy_sub_msg(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family,
                                          DEV_ELEMENT_ENUM element, int block_gid);
