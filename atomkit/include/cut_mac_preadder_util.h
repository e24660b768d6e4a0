// The pre-adder utilities of the fixed-point DSP blocks: operand sources, pre-adder and coefficient
// use and subtraction per multiplier element (base), signedness and natural widths of the
// multiplier inputs and the pre-adder checks per generation (OD, PG, HV).
#pragma once

// Overview
//   Multiplier element k multiplies an x operand (its X input or a coefficient) by a y operand (its
//   Y input or the pre-adder of Y and Z). Row k of the parameter tables names element k's source,
//   signedness and subtract parameters (atomkit/dsp/cut_mac_preadder_tables.def). A utility owns
//   its own basic utility, through which it reads modes and widths and reports errors.
//   Objects are not copyable: each owns its basic utility.

#include <memory>
#include <string>
#include <vector>

#include "cut_mac_basic_util.h"

class CUT_MAC_UTIL_CLASS_GEN;

struct CUT_MAC_PREADDER_PARAM_ELEMENT {
  int y_source_param;
  int x_source_param;
  int y_signed_param;
  int x_signed_param;
  int subtract_param;
};

class CUT_MAC_PREADDER_UTIL {
 public:
  explicit CUT_MAC_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen);
  virtual ~CUT_MAC_PREADDER_UTIL();
  CUT_MAC_PREADDER_UTIL(const CUT_MAC_PREADDER_UTIL&) = delete;
  CUT_MAC_PREADDER_UTIL& operator=(const CUT_MAC_PREADDER_UTIL&) = delete;

  virtual bool is_feature_available() = 0;
  // The modes of every generation that can take a coefficient in place of the x operand.
  virtual bool can_have_preadder_coefficient(const CDB_ATOM_NODE* atom_mac,
                                             const CDB_SGATE_NODE* sgate_mac) const;
  // The signedness of a multiplier input, read and written through the generation's port table.
  virtual bool is_signed_input_port(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                    DB_INPUT_PORT_TYPE port) const;
  virtual void set_signed_input_port(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                     DB_INPUT_PORT_TYPE port, bool value);
  virtual unsigned get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                DB_INPUT_PORT_TYPE port) const = 0;
  virtual bool is_preadder_used(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, unsigned mul_elem) const;
  virtual bool is_coefficient_used(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                   unsigned mul_elem) const;
  // The x operand's source first, the y operand's second; atoms only.
  virtual void get_operand_sources(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, unsigned mul_elem,
                                   CDB_MAC_OP_SRC_ENUM* x_source, CDB_MAC_OP_SRC_ENUM* y_source) const;
  virtual void set_operand_sources(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, unsigned mul_elem,
                                   CDB_MAC_OP_SRC_ENUM x_source, CDB_MAC_OP_SRC_ENUM y_source);
  virtual bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac);
  virtual bool is_preadder_subtract(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                    unsigned mul_elem) const;
  virtual void set_preadder_subtract(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, unsigned mul_elem, bool value);

  // Whether the atom holds every attribute that the checks after the basic one read as present: the
  // chain-adder and scan-in flags, the operand sources of each multiplier element of its mode and,
  // where the family's checks read them so, the elements' signedness flags. A netlist file need not
  // hold them: for an atom that lacks one, ECUT_ATOM_CONTENT_NOT_SUPPORTED names the first it lacks
  // (a finding through the basic utility's exit) and false comes back. Run after the basic check,
  // which finds modes the family does not have. The pre-adder check (is_legal) asks the same of the
  // attributes it reads (all but the chain-adder flag) first. The questions read a scan-in flag the
  // atom lacks as off and an operand source it lacks as 0, whatever the mode.
  bool holds_checked_attributes(const CDB_ATOM_NODE* atom_mac) const;
  CUT_MAC_BASIC_UTIL* get_basic_util() const { return m_basic_util.get(); }
  CUT_MAC_ATOM_PARAM_MOD_PTR get_atom_param_mod() const { return m_atom_param_mod; }
  void set_dont_post_error_messages(bool on) { m_basic_util->set_dont_post_error_messages(on); }
  // Writes printf-style text to "mac_preadder_util.util_dump" (see CUT_MAC_BASIC_UTIL::dump_debug_file).
  void dump_debug_file(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  bool is_dumping() const;

 protected:
  // Whether the family's checks read the elements' signedness flags as present.
  virtual bool checks_read_signedness() const { return false; }
  // The first attribute the checks read as present that the atom lacks (the chain-adder flag first
  // when asked); empty when it holds them all.
  std::string lacking_attribute(const CDB_ATOM_NODE* atom_mac, bool with_chainadder) const;
  // True for none lacking; otherwise ECUT_ATOM_CONTENT_NOT_SUPPORTED naming it, and false.
  bool report_lacking(const CDB_ATOM_NODE* atom_mac, const std::string& lacking) const;
  const CUT_MAC_PREADDER_PARAM_ELEMENT& cga_row(unsigned mul_elem) const;
  const CUT_MAC_PREADDER_PARAM_ELEMENT& wys_row(unsigned mul_elem) const;
  // What the signedness query and setter of every family read first: the element of the port, its
  // operand sources, the scan-in attributes and the element's two signedness parameters.
  struct SIGNED_CONTEXT {
    unsigned element = 0;
    CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_INPUT;
    CDB_MAC_OP_SRC_ENUM y = CDB_MAC_OP_SRC_INPUT;
    bool ay_use_scan_in = false;
    bool by_use_scan_in = false;
    const CUT_MAC_PREADDER_PARAM_ELEMENT* row = nullptr;
  };
  // What a multiplier input is to its element's signedness: the X operand (signed unless a
  // coefficient takes its place), the AY or BY operand (signed unless it comes over the scan-in
  // chain), a Z operand (signed only through the pre-adder), the scan-in (signed when AY takes it),
  // or another Y operand (always its element's y signedness).
  enum class SIGNED_ROLE { X, AY, BY, Z, SCANIN, Y };
  // A row of a generation's table of the signedness ports: the port's multiplier element and its
  // role in the query and in the setter.
  struct SIGNED_PORT {
    DB_INPUT_PORT_TYPE port;
    unsigned element;
    SIGNED_ROLE query;
    SIGNED_ROLE set;
  };
  // The generation's table; a port without a row is an internal error of the caller.
  virtual const std::vector<SIGNED_PORT>& signed_ports() const = 0;
  // Traces (and checks) the element's operand configuration before the signedness is read or written.
  virtual void trace_signed_configuration(CDB_MAC_OP_SRC_ENUM /*x*/, CDB_MAC_OP_SRC_ENUM /*y*/) const {}
  // The common start of both (traces, node and port checks); false for a query whose element the
  // atom does not have.
  bool signed_context(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                      bool query, SIGNED_CONTEXT* context, SIGNED_ROLE* role) const;
  // The signedness parameter a port of `role` reads or writes in the context, -1 for none;
  // `through_a_y` when it is A's y operand, which element B follows over the scan-in chain.
  static int signed_param(const SIGNED_CONTEXT& context, SIGNED_ROLE role, bool* through_a_y);
  // Traces the element's two signedness parameters with `format` (element, y name, y, x name, x).
  void trace_signed_row(const CDB_ATOM_NODE* atom_mac, const SIGNED_CONTEXT& context, const char* format) const;
  // Writes the signedness parameter `param` (and signed_mby after signed_may when element B takes
  // its y operand over from A); "No parameter is set" for -1.
  void write_signed(CDB_ATOM_NODE* atom_mac, const SIGNED_CONTEXT& context, int param, bool through_a_y, bool value);
  enum class TABLE_FAMILY { OD, HV };
  void fill_tables(TABLE_FAMILY family);

  std::vector<CUT_MAC_PREADDER_PARAM_ELEMENT> m_cga_param_tbl;
  std::vector<CUT_MAC_PREADDER_PARAM_ELEMENT> m_wys_param_tbl;
  std::unique_ptr<CUT_MAC_BASIC_UTIL> m_basic_util;
  bool m_debug_dump;
  CUT_MAC_ATOM_PARAM_MOD_PTR m_atom_param_mod;
};

// The Dravon-generation classes (also for families 8, 12, 19 where a basic utility exists).
class CUT_MAC_OD_PREADDER_UTIL : public CUT_MAC_PREADDER_UTIL {
 public:
  explicit CUT_MAC_OD_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen);
  bool is_feature_available() override { return true; }
  unsigned get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                        DB_INPUT_PORT_TYPE port) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;

 protected:
  bool checks_read_signedness() const override { return true; }
  const std::vector<SIGNED_PORT>& signed_ports() const override;
  // Only the four documented configurations are read or written.
  void trace_signed_configuration(CDB_MAC_OP_SRC_ENUM x, CDB_MAC_OP_SRC_ENUM y) const override;
  // Shared with PG: the operand sources must form a documented configuration (a finding if not).
  bool check_operand_configuration(CDB_ATOM_NODE* atom_mac);
  bool check_simultaneous_clk_used(CDB_ATOM_NODE* atom_mac, DB_INPUT_PORT_TYPE a, DB_INPUT_PORT_TYPE b);
  bool is_preaader_sub_legal(CDB_ATOM_NODE* atom_mac);
  bool check_plus36_by_signedness(CDB_ATOM_NODE* atom_mac);

 private:
  bool check_same_clk_for_preadder_register(CDB_ATOM_NODE* atom_mac, unsigned mul_elem);
  bool check_input_width(CDB_ATOM_NODE* atom_mac, unsigned mul_elem);
  bool check_plus36_is_coefsel_used(CDB_ATOM_NODE* atom_mac);
};

class CUT_MAC_PG_PREADDER_UTIL : public CUT_MAC_OD_PREADDER_UTIL {
 public:
  explicit CUT_MAC_PG_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen) : CUT_MAC_OD_PREADDER_UTIL(gen) {}
  unsigned get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                        DB_INPUT_PORT_TYPE port) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;

 private:
  bool is_preadder_sub_legal(CDB_ATOM_NODE* atom_mac) { return is_preaader_sub_legal(atom_mac); }
};

class CUT_MAC_HV_PREADDER_UTIL : public CUT_MAC_PREADDER_UTIL {
 public:
  explicit CUT_MAC_HV_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen);
  bool is_feature_available() override { return true; }
  unsigned get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                        DB_INPUT_PORT_TYPE port) const override;

 protected:
  const std::vector<SIGNED_PORT>& signed_ports() const override;
};
