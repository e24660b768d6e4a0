// CUT_ATOM_LEGALITY_IMPL: the state of one legality checking run and the built-in atom visitor. Every
// family check is a member; each leaves its verdict in m_legal and posts through the two posting
// operations. Plug-ins and rules reach it through CUT_ATOM_LEGALITY::get_impl.
#pragma once
// Overview
//   The built-in path (check_atom): generic-atom guard, device/IP compatibility, bus widths, the
//   visit with its per-type dispatch, then the outside service cal_is_atom_legal.
//   Posting: post_error_msg posts an error or, in quiet mode, prints it on the debug channel;
//   post_msg_once_per_atom posts a message at most once per (message id, netlist, atom) in this run,
//   for at most `limit` atoms per id, and records only what was really shown.
//
// Ownership: the caller of a posting operation keeps the message and deletes it afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cut_atom_legality.h"
#include "platform/catalog/db_port_types.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/messages/msg_post.h"
#include "platform/netlist/cdb_atom_node.h"

class CUT_ATOM_LEGALITY_IMPL : public CDB_ATOM_VISITOR {
 public:
  CUT_ATOM_LEGALITY_IMPL(DEV_FAMILY_ENUM family, std::optional<int> message_limit);
  ~CUT_ATOM_LEGALITY_IMPL() override;

  // ---- the built-in path ----
  bool check_atom(CDB_ATOM_NODE* atom, KVTGEN_FLOW_TYPE_ENUM flow_type);
  // False when a bus port has a terminal at or beyond its width; one error per such port.
  bool check_bus_widths(CDB_ATOM_NODE* atom);

  // ---- port-connection checks shared by the family checks ----
  void check_iport_not_connected(CDB_ATOM_NODE* atom, const char* reason, DB_INPUT_PORT_TYPE port,
                                 unsigned short index, bool per_index, bool is_error, bool name_by_output,
                                 bool ignore_default_constant);
  void check_iports_not_connected(CDB_ATOM_NODE* atom, const char* reason, DB_INPUT_PORT_TYPE port,
                                  unsigned short count, unsigned short first, bool per_index, bool is_error,
                                  bool name_by_output);
  void check_oports_not_connected(CDB_ATOM_NODE* atom, const char* reason, DB_OUTPUT_PORT_TYPE port,
                                  unsigned short count, unsigned short first);
  // Posts an error for every output with fan-out that the atom declares buried.
  void check_buried_output_ports(CDB_ATOM_NODE* atom);

  // ---- posting ----
  // True when the message was shown or handed to post_error_msg; false when suppressed by this run.
  bool post_msg_once_per_atom(MSG_POST* msg, const CDB_ATOM_NODE* atom, int limit);
  // Posts the message, or prints it on the debug channel in quiet mode; true when it was posted.
  bool post_error_msg(MSG_POST* msg);

  // ---- the visitor ----
  void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) override;
  void visit_atom_default(CDB_ATOM_NODE* atom) override;
  // The one check of the atom's type, or the silicon-revision check.
  void check_atom_by_type(CDB_ATOM_NODE* atom);
  [[noreturn]] void report_silicon_revision_mismatch(const std::string& part_text, const std::string& atom_name);

  // ---- flags ----
  bool is_dont_post_error_messages() const { return m_dont_post_error_messages; }
  bool is_post_fit_mode() const { return m_post_fit_mode; }
  DEV_FAMILY_ENUM get_family() const { return m_family; }

  bool m_legal = true;
  DEV_FAMILY_ENUM m_family;
  bool m_post_fit_mode = false;
  bool m_always_post_warnings = false;
  bool m_dont_post_error_messages = false;
  bool m_post_clkbuf_merge_mode = false;
  bool m_check_bus_width = false;
  bool m_incompatible_device_reported = false;
  std::optional<int> m_message_limit;

 private:
  friend struct CUT_LEGALITY_DISPATCH;
  // The visit shared by plain and dynamic atoms: this netlist library makes the static primitives
  // plain atoms, so the per-type dispatch serves both classes.
  void dispatch_atom(CDB_ATOM_NODE* atom);
  void check_silicon_revision(CDB_ATOM_NODE* atom);
  void note_unchecked_type(const CDB_ATOM_NODE* atom);

  // ---- family checks of the later device generations (each answers legal until built) ----
  void check_coriel_ff(CDB_ATOM_NODE* atom);
  void check_coriel_lcell_comb(CDB_ATOM_NODE* atom);
  void check_dravon_mac(CDB_ATOM_NODE* atom);
  void check_dravon_lutram(CDB_ATOM_NODE* atom);
  void check_dravon_m20k(CDB_ATOM_NODE* atom);
  void check_dravon_uib(CDB_ATOM_NODE* atom);
  void check_dravon_fp_mac(CDB_ATOM_NODE* atom);
  void check_dravon_prblock(CDB_ATOM_NODE* atom);
  void check_dravon_vsblock(CDB_ATOM_NODE* atom);
  void check_pelgar_lcell_comb(CDB_ATOM_NODE* atom);
  void check_bypassed_ff_aclr(CDB_ATOM_NODE* atom);
  void check_pelgar_mac(CDB_ATOM_NODE* atom);
  void check_pelgar_m20k(CDB_ATOM_NODE* atom);
  void check_pelgar_lutram(CDB_ATOM_NODE* atom);
  void check_pelgar_fp_mac(CDB_ATOM_NODE* atom);
  void check_pelgar_logic_module(CDB_ATOM_NODE* atom);
  void check_pelgar_dsp_pravix(CDB_ATOM_NODE* atom);
  void check_halvrin_fp_mac(CDB_ATOM_NODE* atom);
  void check_halvrin_m20k(CDB_ATOM_NODE* atom);
  void check_halvrin_mac(CDB_ATOM_NODE* atom);
  void check_halvrin_lutram(CDB_ATOM_NODE* atom);
  void check_halvrin_dsp_pravix(CDB_ATOM_NODE* atom);
  void check_yuldrin_lutram(CDB_ATOM_NODE* atom);
  void check_yuldrin_m20k(CDB_ATOM_NODE* atom);

  // ---- LUTRAM checks: one plan for every generation, their differences in a descriptor ----
  struct LUTRAM_GENERATION;
  void check_lutram(CDB_ATOM_NODE* atom, const LUTRAM_GENERATION& generation);

 public:
  // The register that feeds a LUTRAM's clear, clock enable 1 or port-B read address from a LAB Zelo
  // site: true when the connection is legal; else *msg receives the one error (the caller posts and
  // deletes it). Neither posts nor touches m_legal.
  bool pelgar_lutram_check_zelo_legality(CDB_ATOM_NODE* lutram, std::string lutram_name, DB_INPUT_PORT_TYPE port,
                                         const CDB_ATOM_ITERM* write_clock, const CDB_ATOM_ITERM* read_clock,
                                         MSG_POST** msg);
  bool halvrin_lutram_check_zelo_legality(CDB_ATOM_NODE* lutram, std::string lutram_name, DB_INPUT_PORT_TYPE port,
                                          const CDB_ATOM_ITERM* write_clock, const CDB_ATOM_ITERM* read_clock,
                                          MSG_POST** msg);

 private:
  // Findings shown once per atom in this run: message id -> (netlist, atom id).
  std::map<unsigned, std::set<std::pair<const CDB_ATOM_NETLIST*, unsigned>>> m_reported_atoms;
  // The bus ports of each WYSIWYG type, filled on first use: (input?, port type, width).
  struct BUS_PORT {
    bool input;
    int port_type;
    unsigned width;
    const char* name;
  };
  const std::vector<BUS_PORT>& bus_ports_of(CVE_DODIWYG_TYPE type);
  std::vector<std::optional<std::vector<BUS_PORT>>> m_bus_ports;
};

// The checker the most recently constructed facade made; null when it was destroyed.
CUT_ATOM_LEGALITY_IMPL* cut_current_legality_impl();

// The short hierarchy path of an atom (below the root), as messages of the family checks name it.
std::string cut_atom_short_hpath(const CDB_ATOM_NODE* atom);

// ---- shared helpers of the family checks ----
// Whether two clock inputs are fed by the same clock with the same polarity; the reason for a false
// answer goes to the debug channel.
bool cut_have_same_clock_source(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);
// The clock-gate element with the first enable type.
bool cut_is_slclkgate(const CDB_ATOM_NODE* atom);

// Counting the connected bits of one port of an atom: a bit counts when its terminal is connected
// (driven, or tied to VCC or GND: a tie is a connection), used as the port, and not special for the
// assembler unless asked for. The M20K and LUTRAM checks of every generation count with these.
struct CUT_PORT_BIT_PREDICATE {
  DB_INPUT_PORT_TYPE port_type;
  DEV_FAMILY_ENUM family;
  bool include_special;
};
CUT_PORT_BIT_PREDICATE* cut_make_port_bit_predicate(CUT_PORT_BIT_PREDICATE* out, DB_INPUT_PORT_TYPE port,
                                                    DEV_FAMILY_ENUM family, bool include_special);
bool cut_port_bit_matches(const CUT_PORT_BIT_PREDICATE* predicate, const CDB_ATOM_ITERM* iterm);
// Counts over an atom's existing input (output) terminals. The first form counts for `count`
// predicates in one walk (out[i] for predicates[i]).
void cut_count_connected_iterms(const CDB_ATOM_NODE* atom, const CUT_PORT_BIT_PREDICATE* predicates, size_t count,
                                int64_t* out);
int64_t cut_count_connected_iterms(const CDB_ATOM_NODE* atom, const CUT_PORT_BIT_PREDICATE* predicate);
bool cut_oport_bit_matches(DB_OUTPUT_PORT_TYPE port, const CDB_ATOM_OTERM* oterm);
int64_t cut_count_connected_oterms(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

// The name of the check the per-type dispatch calls for an atom type ("check_dravon_mac", "none" for
// the register types without a check, "check_silicon_revision" for types without a check of their own).
const char* cut_legality_dispatch_target(CDB_ATOM_TYPE type);
