// Helpers shared by the IO utility's sources: internal-error checks, dynamic enum parameters by
// name, and the attribute interface of the current family.
#pragma once

#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_IO_ASSERT(cond) CUT_IO_ASSERT_TEXT(cond, #cond)
// The same with the condition as the IO utility states it (a text or a string built from data).
#define CUT_IO_ASSERT_TEXT(cond, text)                                                          \
  do {                                                                                          \
    if (!(cond)) platform::cut_io::internal_error(text, platform::source_base_name(__FILE__), __LINE__); \
  } while (0)

class CDB_ATOM_NETLIST;
// The netlist that holds IO atoms made without a netlist of their own; built when the library loads.
CDB_ATOM_NETLIST& cut_io_detached_atoms();
// Whether every UIB buffer counts as midstack (switch "cut_all_uib_buf_considered_midstack", read at
// load).
bool cut_io_all_uib_buf_midstack();
// The CPA switches "a2t_allow_ram_dsp_in_cpa_compensation" (default off) and
// "a2t_allow_cascaded_pll_in_cpa_compensation" (default on), read at load.
bool cut_io_allow_ram_dsp_in_cpa();
bool cut_io_allow_cascaded_pll_in_cpa();

namespace platform::cut_io {

[[noreturn]] inline void internal_error(const std::string& text, const char* source, int line) {
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", source, line);
}

// The value of an enum parameter of a dynamic atom; the null symbol when the atom is not dynamic
// or does not hold the parameter.
CGA_ENUM_VALUE_SYMBOL get_param(const CDB_ATOM_NODE* atom, const char* name);
// Whether the parameter holds exactly that value symbol.
bool param_is(const CDB_ATOM_NODE* atom, const char* name, const char* value);
// Writes an enum parameter of a dynamic atom (nothing for any other atom).
void set_param(CDB_ATOM_NODE* atom, const char* name, const char* value);
void set_param(CDB_ATOM_NODE* atom, const char* name, CGA_ENUM_VALUE_SYMBOL value);

// Whether a term serves as a port: its own port, or one of its usages.
inline bool serves(const CDB_ATOM_ITERM* iterm, int port) {
  const auto p = static_cast<DB_INPUT_PORT_TYPE>(port);
  return iterm->get_port_type() == p || iterm->is_used_as(p);
}
inline bool serves(const CDB_ATOM_OTERM* oterm, int port) {
  const auto p = static_cast<DB_OUTPUT_PORT_TYPE>(port);
  return oterm->get_port_type() == p || oterm->is_used_as(p);
}

// The current attribute interface; an internal error when no family is selected.
CGA_INTERFACE* cga();

// The CPA walks with their switch given (the public members pass the switch read at load).
bool collect_core_atoms_for_cpa(const std::vector<CDB_ATOM_NODE*>& seeds, KTL_HASH_SET_LITE<CDB_ATOM_NODE*>& end_points,
                                bool allow_ram_dsp);
bool collect_periphery_lane_tc_atoms_for_cpa(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms,
                                             bool allow_cascaded_pll);

// A pad attribute read that never fails the call: unreadable counts as false (pair marks a pad
// may lack).
inline bool pad_flag(const CDB_ATOM_NODE* pad, CGA_BOOL_DATA_ENUM id) {
  bool value = false;
  return cga()->get_bool_data(pad, id, &value) && value;
}

// An attribute a getter reads that a pad, buffer or PMA read from a netlist file may lack: the value
// `holder` holds, or, when it holds none, `absent`, the holder reported
// (ECUT_ATOM_CONTENT_NOT_SUPPORTED, "it holds no valid CGA_BOOL_IS_DQS: read as <answer>"). One
// call reads once and reports at most once.
bool bool_or_absent(const CDB_ATOM_NODE* holder, CGA_BOOL_DATA_ENUM id, bool absent, const char* answer);
int int_or_absent(const CDB_ATOM_NODE* holder, CGA_INT_DATA_ENUM id, int absent, const char* answer);
int enum_or_absent(const CDB_ATOM_NODE* holder, CGA_ENUM_DATA_ENUM id, int absent, const char* answer);

// A pin's directions: its atom type's kinds or its direction bits; a bidirectional pin has both.
inline bool has_input(const CDB_ATOM_NODE* atom) {
  return atom->is_input() || atom->is_bidir() || atom->test_bit(CDB_ATOM_BITS_INPUT) ||
         atom->test_bit(CDB_ATOM_BITS_BIDIR);
}
inline bool has_output(const CDB_ATOM_NODE* atom) {
  return atom->is_output() || atom->is_bidir() || atom->test_bit(CDB_ATOM_BITS_OUTPUT) ||
         atom->test_bit(CDB_ATOM_BITS_BIDIR);
}
// The name a message gives a pin: its preferred output term's name, else the atom's path.
std::string pin_name(const CDB_ATOM_NODE* pin);
// Reports (ECUT_ATOM_CONTENT_NOT_SUPPORTED) an atom whose `input` input a query follows is not
// driven as it needs: by no atom (also through a blackbox whose inside drives nothing) or by
// `driver` of another kind than `wanted` ("": any atom does); `instead` says what the query answers
// then. A netlist read from a file can hold either.
void report_input_driver(const CDB_ATOM_NODE* atom, const std::string& input, const CDB_ATOM_NODE* driver,
                         const std::string& wanted, const std::string& instead);
// Reports (ECUT_ATOM_CONTENT_NOT_SUPPORTED) an atom whose `output` output a query follows does not
// feed what it needs: no atom (`load` null) or `load` of another kind than `wanted`; `instead` says
// what the query answers then.
void report_output_load(const CDB_ATOM_NODE* atom, const std::string& output, const CDB_ATOM_NODE* load,
                        const std::string& wanted, const std::string& instead);
// The first output buffer fed at its data input by the term (flattened fan-out order); null for
// none or a null term.
CDB_ATOM_NODE* first_obuf_on(const CDB_ATOM_OTERM* oterm);
// The one pad an output buffer's output drives; null, the buffer reported
// (ECUT_ATOM_CONTENT_NOT_SUPPORTED), when the output is missing or drives anything else (a netlist
// file may branch it or drive another kind of atom).
CDB_ATOM_NODE* only_pad_on(const CDB_ATOM_NODE* obuf);
// For a node without a true output (the linked form): the output buffer driving the negbuf_in
// input of the first fan-out of its bar output; null when there is none.
CDB_ATOM_NODE* obuf_linked_to_negbuf(const CDB_ATOM_NODE* node);
// The reserved-pin type of a pin or pad (its IO_RESERVED_TYPE; 0 when it holds none).
int reserved_type(const CDB_ATOM_NODE* atom);
// Whether the pin's IO standard is differential: the descriptor of the standard on the pin's pad
// when it is placed there, else the standard's default descriptor.
bool is_differential_standard_pin(const CDB_ATOM_NODE* pin);

// Atoms the pair conversions make. The name of an atom: its preferred output term's instance name,
// else its own; null when it has none.
HDB_INSTANCE_NAME* name_of(const CDB_ATOM_NODE* atom);
// A name the tool makes beside `base` (base's leaf and the suffix), made unique; null without base.
HDB_INSTANCE_NAME* unique_name_beside(const HDB_INSTANCE_NAME* base, const std::string& suffix);
// The text of a name as the atoms of the netlist spell it (below the netlist's blackbox's name).
std::string text_in(const CDB_ATOM_NETLIST* netlist, const HDB_INSTANCE_NAME* name);
// Gives a new atom its name (when given) and lists it in the netlist of `beside`.
void settle(CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* beside, HDB_INSTANCE_NAME* name);
// Names an output term.
void name_term(CDB_ATOM_OTERM* oterm, HDB_INSTANCE_NAME* name);
// Whether the pad's IO standard is differential without a true differential output (its default
// descriptor on the current device): the standard of a pseudo-differential output pin.
bool is_pseudo_diff_output_standard(const CDB_ATOM_NODE* pad);

// The text of the old-style refusal of an operation.
std::string old_style_text(const char* operation);

}  // namespace platform::cut_io
