// CUT_ATOM_IO: pads that connect to a UIB block, and the fast-register assignment of a register.
#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

bool tied_to_constant(const CDB_ATOM_ITERM* iterm) { return iterm->is_constant() && iterm->get_source() == nullptr; }

bool is_uib_node(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_UIB); }

bool is_uib_trans_phy(const CDB_ATOM_NODE* atom) {
  CVE_DODIWYG_TYPE phy{};
  return platform::wys_type_by_name("uib_trans_phy", &phy) && atom->get_wysiwyg_type() == phy;
}

bool drives_pad_from_uib(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_ITERM* pad_in = pad->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
  const CDB_ATOM_OTERM* obuf_out = pad_in != nullptr ? pad_in->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (obuf_out == nullptr) return false;
  const CDB_ATOM_ITERM* data = obuf_out->get_my_node()->get_input_term_by_type(DB_OBUF_IN, 0);
  if (data == nullptr || tied_to_constant(data)) return false;
  const CDB_ATOM_OTERM* source = data->get_source(CDB_TRAVERSE::FLATTEN);
  if (source == nullptr || !is_uib_node(source->get_my_node())) return false;
  return platform::cut_io::serves(source, DB_UIB_OBUF_SRC_OUT_21310) ||
         platform::cut_io::serves(source, DB_UIB_OBUF_SRC_OUT_21311) || cut_io_all_uib_buf_midstack();
}

bool feeds_uib_from_pad(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_OTERM* pad_out = pad->get_output_term_by_type(DB_PAD_OUT, 0);
  const CDB_ATOM_ITERM* first = pad_out != nullptr ? pad_out->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (first == nullptr) return false;
  const CDB_ATOM_OTERM* buffer_out = first->get_my_node()->get_output_term_by_type(DB_BUFFER_OUT, 0);
  if (buffer_out == nullptr) return false;
  const CDB_ATOM_ITERM* fanout = buffer_out->get_first_fanout(CDB_TRAVERSE::FLATTEN);
  if (fanout == nullptr || tied_to_constant(fanout)) return false;
  const CDB_ATOM_NODE* atom = fanout->get_my_node();
  if (atom == nullptr) return false;
  if (!is_uib_node(atom) && !is_uib_trans_phy(atom)) return false;
  using platform::cut_io::serves;
  return serves(fanout, DB_UIB_PAD_FANOUT_IN) || cut_io_all_uib_buf_midstack() || serves(fanout, DB_IPORT_TEMP0) ||
         serves(fanout, DB_IPORT_TEMP1) || serves(fanout, DB_IPORT_TEMP2) || serves(fanout, DB_IPORT_CATTRIP);
}

}  // namespace

bool CUT_ATOM_IO::is_uib_pad(CDB_ATOM_NODE* pad) {
  const CDB_ATOM_NODE* atom = pad;
  CUT_IO_ASSERT(atom != nullptr);
  CUT_IO_ASSERT(atom->is_io_pad());
  // A pad's direction is its atom type's kind or its direction bit.
  const bool output = atom->is_output() || atom->test_bit(CDB_ATOM_BITS_OUTPUT);
  const bool input = atom->is_input() || atom->test_bit(CDB_ATOM_BITS_INPUT);
  if (output) return drives_pad_from_uib(atom);
  CUT_IO_ASSERT_TEXT(input, "Invalid I/O buffer connectivity");
  return feeds_uib_from_pad(atom);
}

bool CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(CDB_ATOM_NODE* reg, ACF_VARIABLE_TYPE_ENUM assignment) {
  const CDB_ATOM_NODE* atom_to_check = reg;
  CUT_IO_ASSERT(atom_to_check != 0);
  const CDB_ATOM_OTERM* atom_output = reg->get_preferred_oterm();
  CUT_IO_ASSERT(atom_output != 0);
  const HDB_INSTANCE_NAME* reg_iname = platform::cut_get_atom_iname(reg);
  CUT_IO_ASSERT(reg_iname != 0);
  const HDB_INSTANCE_NAME* reg_pref_oterm_name = platform::cut_get_oterm_iname(atom_output);
  CUT_IO_ASSERT(reg_pref_oterm_name != 0);
  const HDB_BOOL_OPTION* own = HDB_BOOL_OPTION::get_single_option(reg_iname, assignment, false);
  if (own != nullptr && own->get_value()) return true;
  const HDB_BOOL_OPTION* term = HDB_BOOL_OPTION::get_single_option(reg_pref_oterm_name, assignment, false);
  return term != nullptr && term->get_value();
}
