// The list bodies that several families share: the IO input and output buffers and the
// combinational logic cell.
#include <string>

#include "cut_acf_assignment_util.h"
#include "cut_cga_util.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_parameter_util_impl.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr const char* kSource = "cut_parameter_util_coriel";
// Instance-name flag of names the compiler made up.
constexpr unsigned k_compiler_generated_flag = 0x4000;

}  // namespace

void CUT_PARAMETER_UTIL_IMPL::list_io_ibuf_parameters(CDB_ATOM_NODE* atom) {
  // end() sets the list back to null, so this catches a builder run outside begin() and end().
  if (m_param_list == nullptr) MSG_INTERNAL_ERROR::report("param_list != 0", "CUT", kSource, __LINE__);
  static constexpr WYS_PARAM_TYPE k_params[] = {WYS_PARAM_BUS_HOLD};
  static constexpr CGA_BOOL_DATA_ENUM k_data[] = {CGA_BOOL_BUS_HOLD};
  add_bool_parameters_by_param_type(atom, 1, m_param_list, k_params, k_data, nullptr);

  int sim_z_as = 0;
  // An atom without this attribute still gets the entry, with an empty text. The enumeration table
  // reader differs here: it lists nothing for a datum the atom lacks.
  const bool held = cga_current_interface()->get_enum_data(atom, CGA_ENUM_SIM_Z_AS, &sim_z_as);
  const char* name = WYS_INFO::get_string_for_param_type(atom->get_wysiwyg_type(), WYS_PARAM_SIMULATE_Z_AS,
                                                         DEV_PHYS_IMPL_DEFAULT);
  // A null name is replaced by an empty one, because building a std::string from a null pointer is
  // undefined.
  append(CUT_ATOM_PARAMETER(name != nullptr ? name : "", held ? cut_param_enum_text(CGA_ENUM_SIM_Z_AS, sim_z_as)
                                                              : std::string()));

  if (!m_extended_settings) return;
  // A buffer without the negative input (a netlist file need not give it one) is not differential.
  if (!atom->implements(DB_NDATA)) return;
  const CDB_ATOM_ITERM* ndata = atom->get_input_term_by_type(DB_NDATA, 0);
  // An input that is absent or unconnected ends up as a null source, the same as one with no
  // driver found, so the single test below covers all three cases.
  const CDB_ATOM_OTERM* source = ndata != nullptr && ndata->is_connected() ? ndata->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (source == nullptr) return;
  const HDB_INSTANCE_NAME* source_name = platform::cut_get_atom_iname(source->get_my_node());
  // Only a name that carries the flag keeps the entry out. A driver with no name at all still
  // marks the buffer as differential.
  if (source_name != nullptr && source_name->test_flag(k_compiler_generated_flag)) return;
  append(CUT_ATOM_PARAMETER(WYS_CORIEL_IO_IBUF_DIFFERENTIAL_MODE, WYS_TRUE));
}

void CUT_PARAMETER_UTIL_IMPL::list_io_obuf_parameters(CDB_ATOM_NODE* atom) {
  static constexpr WYS_PARAM_TYPE k_params[] = {WYS_PARAM_OPEN_DRAIN_OUTPUT, WYS_PARAM_BUS_HOLD};
  static constexpr CGA_BOOL_DATA_ENUM k_data[] = {CGA_BOOL_OPEN_DRAIN, CGA_BOOL_BUS_HOLD};
  add_bool_parameters_by_param_type(atom, 2, m_param_list, k_params, k_data, nullptr);
  // The third setting is listed only where the catalogue defines it for this primitive, since the
  // reader takes the entry's name from there. It comes after the other two.
  if (WYS_INFO::is_param_defined(atom->get_wysiwyg_type(), WYS_PARAM_DYNAMIC_TERMINATION_CONTROL,
                                 DEV_PHYS_IMPL_DEFAULT)) {
    static constexpr WYS_PARAM_TYPE k_further[] = {WYS_PARAM_DYNAMIC_TERMINATION_CONTROL};
    static constexpr CGA_BOOL_DATA_ENUM k_further_data[] = {CGA_BOOL_PL_DYNAMIC_TERMINATION_CONTROL};
    add_bool_parameters_by_param_type(atom, 1, m_param_list, k_further, k_further_data, nullptr);
  }
}

void CUT_PARAMETER_UTIL_IMPL::list_lcell_comb_parameters(CDB_ATOM_NODE* atom) {
  if (m_param_list == nullptr) MSG_INTERNAL_ERROR::report("param_list != 0", "CUT", kSource, __LINE__);
  // This flag and the next are listed whether on or off, so a missing entry means that the
  // caller's filter left it out, not that the bit is clear.
  if (wanted(WYS_QUOR_SHARED_ARITH)) {
    append(CUT_ATOM_PARAMETER(WYS_QUOR_SHARED_ARITH, atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH) ? WYS_DV_ON : WYS_DV_OFF));
  }
  if (wanted(WYS_QUOR_EXTENDED_LUT)) {
    append(CUT_ATOM_PARAMETER(WYS_QUOR_EXTENDED_LUT, atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT) ? WYS_DV_ON : WYS_DV_OFF));
  }
  // The two flags above are already listed at this point. Returning here keeps an atom that is no
  // logic cell away from the mask readers below.
  if (!CDB_LCELL_COMB_VIEW(atom)) {
    // A logic cell of a primitive without a LUT (possible in a netlist file) has no mask to list.
    cut_post_atom_not_supported(atom, "primitive " + std::to_string(atom->get_wysiwyg_type()) +
                                          " is not a logic-cell primitive; its LUT mask is not listed");
    return;
  }
  if (!wanted(WYS_DV_LCELL_LUT_MASK)) return;
  const auto connected = [atom](DB_OUTPUT_PORT_TYPE port) {
    return cdb_is_connected(atom->get_output_term_by_type(port, 0), CDB_TRAVERSE::FLATTEN);
  };
  uint64_t mask = 0;
  // The combinational output decides first: if it and the sum output are both connected, the
  // ordinary mask is taken. The adder mask needs a connected sum or carry output without it, and a
  // cell with none of the three connected falls back to the ordinary mask.
  if (connected(DB_COMB_OUT)) {
    mask = CUT_LCELL_UTIL::get_lutmask(atom);
  } else if (connected(DB_SUM_OUT) || connected(DB_CARRY_OUT)) {
    mask = CUT_LCELL_UTIL::get_adder_lutmask(atom, false);
  } else {
    mask = CUT_LCELL_UTIL::get_lutmask(atom);
  }
  // A mask of 0 is listed too, as sixteen zeros.
  append(CUT_ATOM_PARAMETER(WYS_DV_LCELL_LUT_MASK, cut_param_lutmask_text(mask),
                            m_extended_settings ? CUT_ATOM_PARAMETER::HEX_STRING : CUT_ATOM_PARAMETER::STRING));
}
