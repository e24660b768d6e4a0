// CUT_LCELL_UTIL: what a logic cell does (wire, inverter, constant, logic type at an output, used
// inputs, masks), making new cells, carry and share chains and their legality, LUT-RAM assembler
// masks and the report of masks that depend on unconnected inputs.
#pragma once

// Overview
//   Logic cells are the combinational LUT atoms (is_lcell_comb) whose WYSIWYG type is a logic-cell
//   primitive of the catalogue (platform/catalog/wys_lcell_kinds.def); their masks are read through
//   the cell's typed view (CDB_LCELL_COMB_VIEW). The kind questions (modes, chains, wires, inverters,
//   constants) answer for a logic cell of any other primitive, which a netlist file may hold, as for
//   a cell without a LUT: false, or null. The members that read or change its masks report such a
//   cell with ECUT_ATOM_CONTENT_NOT_SUPPORTED (naming the atom and its primitive) and answer as for
//   a cell without masks: a mask of 0 or an empty one, COMPLEX, nothing written, nothing rotated,
//   nothing absorbed. So does every other shape a netlist file can give a cell that a member cannot
//   handle (an output of another port, an inversion no mask absorbs, a LUT RAM that does not fit).
//
//       CDB_ATOM_ITERM* in = CUT_LCELL_UTIL::get_wire_lut_iterm(atom);   // null unless a wire LUT
//       auto type = CUT_LCELL_UTIL::get_logic_type_at_oterm(combout);     // AND, OR, ..., COMPLEX
//
//   Chains (for the legality check):
//       std::vector<CDB_ATOM_NODE*> chain;
//       if (!CUT_LCELL_UTIL::get_atoms_in_chain(atom, chain)) ...   // a loop: report every atom
//       bool ok = CUT_LCELL_UTIL::carry_chain_connections_are_legal(chain, true);
//
// Chain order
//   get_atoms_in_chain walks back over sharein and then cin, and forward over cout and then
//   shareout, and holds every atom once: the backward atoms farthest first, the atom itself, then
//   the forward atoms nearest first. A walk that comes back to an atom it has already met stops;
//   meeting the start atom is a loop (false).
//
// Failures
//   Wrong arguments (null atoms, atoms of the wrong kind, unsupported families, moves a pass made
//   that the cell's structure forbids) are internal errors with the texts the queries document;
//   findings about the design (illegal chains, inputs the mask depends on but that are unconnected,
//   content the member cannot handle) are error messages posted at once. Nothing here keeps
//   state: the input-port bit masks are constants.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/db_port_types.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_lutmask.h"

class CDB_ATOM_NETLIST;
class CGA_INTERFACE;
class CUT_LCELL_LATCH_INFO;
class HDB_INSTANCE_NAME;
class DEV_DK_INFO;
// The atom hierarchy a new cell is placed in: the hierarchy name it belongs to.
using CDB_ATOM_HIERARCHY = HDB_INSTANCE_NAME;

class CUT_LCELL_UTIL {
 public:
  enum COMB_LOGIC_TYPE : int {
    CONSTANT = 0,
    WIRE = 1,
    INVERTER = 2,
    AND = 3,
    OR = 4,
    NAND = 5,
    NOR = 6,
    COMPLEX = 7,
  };

  // ---- kinds and modes
  static bool atom_is_lcell_or_lcell_comb(const CDB_ATOM_NODE* atom);
  // A logic cell whose cout or sumout has fan-out.
  static bool atom_is_arithmetic_mode_lcell(const CDB_ATOM_NODE* atom);
  // A logic cell whose cout has fan-out or whose cin is connected.
  static bool atom_is_lcell_in_carry_chain(const CDB_ATOM_NODE* atom);

  // ---- wires, inverters, constants
  static bool atom_is_wire_lut(const CDB_ATOM_NODE* atom);
  static bool atom_is_inverter_lut(const CDB_ATOM_NODE* atom);
  // Bit 50 (router-created) defined and set, and a wire LUT.
  static bool atom_is_router_created_wire(const CDB_ATOM_NODE* atom);
  // A wire LUT that neither a user made nor a user inserted.
  static bool atom_is_wire_lut_used_for_routing(const CDB_ATOM_NODE* atom);
  static bool atom_is_wire_lut_used_for_routing(const CDB_ATOM_OTERM* oterm);
  // The one input a wire LUT passes on, the input an inverter LUT inverts; null otherwise.
  static CDB_ATOM_ITERM* get_wire_lut_iterm(const CDB_ATOM_NODE* atom);
  static CDB_ATOM_ITERM* get_inverter_lut_iterm(const CDB_ATOM_NODE* atom);
  // Walks back (forward) through router-created wires. A ring of such wires ends the walk at the
  // term where it would come round again.
  static CDB_ATOM_ITERM* get_iterm_from_non_router_created_wire(CDB_ATOM_ITERM* iterm);
  static CDB_ATOM_OTERM* get_oterm_from_non_router_created_wire(CDB_ATOM_OTERM* oterm);
  static bool oterm_is_comb_gnd(const CDB_ATOM_OTERM* oterm);
  static bool oterm_is_comb_vcc(const CDB_ATOM_OTERM* oterm);
  static bool node_is_comb_gnd(const CDB_ATOM_NODE* atom);
  static bool node_is_comb_vcc(const CDB_ATOM_NODE* atom);
  static bool node_is_comb_gnd_or_vcc(const CDB_ATOM_NODE* atom);

  // ---- masks (through the cell's typed view; a null atom or one that is no logic cell is the
  // internal error "node"; a logic cell without a LUT reads 0 and is not written, reported)
  static uint64_t get_lutmask(const CDB_ATOM_NODE* atom);
  static uint64_t get_lutmask(const CDB_ATOM_NODE* atom, CDB_LUTMASK select);
  static uint64_t get_adder_lutmask(const CDB_ATOM_NODE* atom, bool own_inputs);
  static uint64_t get_share_lutmask(const CDB_ATOM_NODE* atom);
  static void set_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place);
  static void set_sum_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place);
  static void set_carry_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place);
  // The mask that drives an output, with fan-out or not: combout 6 inputs, sumout and cout 5,
  // shareout 4. An output of any other port, or of a cell without a LUT, has an empty mask (0
  // inputs), reported.
  static CDB_LUTMASK get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm);
  // The class of the function at an output, from the function itself; COMPLEX where no mask drives
  // it (reported).
  static COMB_LOGIC_TYPE get_logic_type_at_oterm(const CDB_ATOM_OTERM* oterm);
  // Connected LUT data inputs; 0 for anything but a logic cell.
  static int get_num_lut_inputs(const CDB_ATOM_NODE* atom);
  // No output depends on an unconnected LUT data input.
  static bool all_lutmask_inputs_connected(const CDB_ATOM_NODE* atom);

  // ---- per family
  static unsigned max_lut_inputs(DEV_FAMILY_ENUM family);
  static unsigned max_lutmask_inputs(DEV_FAMILY_ENUM family);
  static bool family_is_supported(DEV_FAMILY_ENUM family);
  static bool requires_dk_id(DEV_FAMILY_ENUM family);
  static int get_dk_id_from_atom_properties(const DEV_DK_INFO* dev_dk_info, const CDB_ATOM_NODE* lcell, int unused);
  // 1 for a LUT RAM (one of another primitive than the two LUT-RAM ones is reported, and counted so).
  static int get_num_lcell_combs_needed_for_lutram(CDB_ATOM_NODE* atom);
  static int get_num_lcell_combs_needed_for_lutreg(CDB_ATOM_NODE* atom);
  static bool is_slm_atoms_pair(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta, CGA_INTERFACE* cga,
                                bool check_datae_dataf);
  static std::string debug_output(CDB_ATOM_NODE* atom);

  // The bit of an input port in the port sets of inversion and rotation: dataa 0x1, datab 0x2, ...,
  // datag 0x40, sharein 0x80, cin 0x100. Any other port is the internal error "found".
  static unsigned get_iport_bit_mask(DB_INPUT_PORT_TYPE port);

  // ---- creation (internal errors for families 45..49 and families without a logic-cell primitive)
  static CDB_ATOM_NODE* create_gnd_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                              CDB_ATOM_HIERARCHY* hierarchy, CDB_ATOM_ITERM* fanout,
                                              CDB_ATOM_NETLIST* netlist);
  static CDB_ATOM_NODE* create_vcc_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                              CDB_ATOM_HIERARCHY* hierarchy, CDB_ATOM_ITERM* fanout,
                                              CDB_ATOM_NETLIST* netlist);
  static CDB_ATOM_NODE* create_wire_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                               CDB_ATOM_HIERARCHY* hierarchy, CDB_ATOM_OTERM* source,
                                               CDB_ATOM_ITERM* fanout, CDB_ATOM_NETLIST* netlist);
  static CDB_ATOM_NODE* create_inverter_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                   CDB_ATOM_HIERARCHY* hierarchy, CDB_ATOM_OTERM* source,
                                                   CDB_ATOM_ITERM* fanout, CDB_ATOM_NETLIST* netlist);
  // A cell computing `truth_table` of its first `num_inputs` inputs (repeated over six), each input
  // inverted where `invert` and its port does not default to VCC. The cell lives in `netlist`; a
  // null netlist gives a cell the caller owns through a netlist of its own (see the source).
  static CDB_ATOM_NODE* create_specified_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                    CDB_ATOM_HIERARCHY* hierarchy, unsigned num_inputs,
                                                    uint64_t truth_table, bool invert, CDB_ATOM_ITERM* fanout,
                                                    CDB_ATOM_NETLIST* netlist = nullptr);

  // ---- chains
  // Fills `chain` (cleared first) in chain order, each atom once; false when the chain loops back to
  // `atom` (the atoms met so far are kept).
  static bool get_atoms_in_chain(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& chain);
  static bool is_atom_part_of_chain(const CDB_ATOM_NODE* atom);
  static bool carry_chain_atom_legally_connected(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, bool post);
  // Needs a current device (its family names the primitives in messages).
  static bool carry_chain_connections_are_legal(const std::vector<CDB_ATOM_NODE*>& chain, bool post);
  static bool arithmetic_legal_carry_chain(const std::vector<CDB_ATOM_NODE*>& chain, bool post);
  // The arithmetic LUT mask of an arithmetic Pelgar cell: bits 0-15 AND bits 16-31 must be 0. An
  // illegal mask of a cell whose name carries the user's mark is ECUT_LCELL_COMB_ILLEGAL_ARITH_LUTMASK;
  // of any other cell (a pass's, or one read from a file) ECUT_ATOM_CONTENT_NOT_SUPPORTED with the
  // mask. False either way.
  static bool physical_arith_lutmask_check(const CDB_ATOM_NODE* atom);

  // ---- LUT RAM: the assembler mask of one 64-deep, or one or two 32-deep LUT RAMs. A LUT RAM whose
  // contents cannot go into the mask (no contents or address width, a width above 6, contents past
  // its addresses or its half, a second that would not fit beside the first) is reported and counts
  // as not given; two that disagree on the write port are reported, the second deciding.
  static uint64_t get_lutram_assembler_lutmask(CDB_ATOM_NODE* lutram0, CDB_ATOM_NODE* lutram1);

  // ---- unconnected inputs: one error per output that depends on unconnected LUT data inputs
  static void post_lutmask_unconnected_input_error_msg(const CDB_ATOM_NODE* atom);

  // ---- inversions moved into the LUT masks (Dravon and Pelgar cells; any other logic cell is the
  // internal error "Family not supported in CUT_LCELL_UTIL")
  // Whether inverting this input as well as the inputs already inverted could be absorbed; changes
  // nothing.
  static bool iterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_ITERM* iterm);
  static bool oterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_OTERM* oterm);
  // Absorbs every inverted input and clears its flag. The new masks are found before anything is
  // written: inversions that cannot be absorbed (or a cell of another atom type) are reported, the
  // cell as it was.
  static void process_inverted_lut_inputs(CDB_ATOM_NODE* atom);
  // Absorbs an inverted combout of a cell whose other outputs are unused.
  static void process_inverted_lut_output(CDB_ATOM_NODE* atom);

  // ---- masks cleared to content-free functions
  enum CLEAR_OP : int {
    CLEAR_TO_GND = 0,
    CLEAR_TO_NAND_OF_INPUTS = 1,
    MAX_CLEAR_OP = 2,
  };
  // Other atoms than logic cells are left alone.
  static void clear_lutmask(CDB_ATOM_NODE* atom, CLEAR_OP op);
  static void clear_all_lutmasks_in_netlist(CDB_ATOM_NETLIST* netlist, CLEAR_OP op);

  // ---- LUT input rotation
  // The record of which term sat on which LUT data port (LCELL_COMB_INPUT_STATE below).
  class INPUT_STATE {
   public:
    explicit INPUT_STATE(CDB_ATOM_TYPE type) : m_state_type(static_cast<uint16_t>(type)) {}
    virtual ~INPUT_STATE() = default;
    CDB_ATOM_TYPE get_state_type() const { return static_cast<CDB_ATOM_TYPE>(m_state_type); }

   private:
    uint16_t m_state_type;
  };
  // Exchanges the terms of two ports of the LUT input port table (dataa..datag, sharein, cin) when a
  // mask exists that keeps every used output's function; false, with the cell untouched, otherwise
  // (also for a cell whose mode the truth-table model does not describe: a Pelgar cell in extended,
  // arithmetic or shared use).
  static bool rotate_inputs_if_possible(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port1, DB_INPUT_PORT_TYPE port2);
  // Records the cell's data-port terms (or the given ones, one per data port in port order) before a
  // pass moves them. Other atoms leave `state` as it was.
  static void get_input_state(const CDB_ATOM_NODE* atom, std::unique_ptr<INPUT_STATE>& state);
  static void get_input_state(const CDB_ATOM_NODE* atom, const std::vector<CDB_ATOM_ITERM*>& iterms,
                              std::unique_ptr<INPUT_STATE>& state);
  // After the pass moved the recorded terms: rewrites the cell's masks (or `mask` only) so every
  // output keeps its function. A move the cell's structure forbids is an internal error; a recorded
  // term that now sits on no LUT data port of the cell is answered false with nothing changed.
  static bool update_lutmask_after_rotation_from_state(CDB_ATOM_NODE* atom, std::unique_ptr<INPUT_STATE>& state);
  static bool update_lutmask_after_rotation_from_state(CDB_ATOM_NODE* atom, CDB_LUTMASK& mask,
                                                       std::unique_ptr<INPUT_STATE>& state);
  // Not provided: an internal error for a logic cell.
  static void update_lutmask_from_lutmask_map(CDB_ATOM_NODE* atom);

  // ---- self test on a prepared design (switches choose the test, atom names the case)
  static void run_lcell_util_test(CDB_ATOM_NODE* atom);
  // The case number a test atom's name ends in: its last two characters, both decimal digits. False
  // for anything else (a short name, a sign, a letter).
  static bool parse_test_case_number(const std::string& unit_name, unsigned* number);
  // ---- latches: true when the output's cell is a latch around a feedback of the output into one of
  // its own data inputs (a plain LUT cell: no chain, no other output in use, no extended modes);
  // `latch_info` then holds the set, reset and enable found. False leaves `latch_info` as it was,
  // except for a cell whose mask is not a latch, where it holds its init() values.
  static bool oterm_is_fed_by_latch(const CDB_ATOM_OTERM* oterm, CUT_LCELL_LATCH_INFO* latch_info);

 private:
  CUT_LCELL_UTIL() = delete;
};

// The input record of a logic cell with N LUT data ports (7 Dravon, 8 Pelgar): slot k holds the term
// that sat on data port k (null where there was none). The terms are not owned.
template <unsigned N>
class LCELL_COMB_INPUT_STATE : public CUT_LCELL_UTIL::INPUT_STATE {
 public:
  explicit LCELL_COMB_INPUT_STATE(CDB_ATOM_TYPE type) : INPUT_STATE(type) {}
  std::array<CDB_ATOM_ITERM*, N> m_iterms{};
};
