// Making logic cells: constant, wire, inverter and specified cells of the family's logic-cell
// primitive, named, connected and given their LUT mask.
//
// Every atom lives in a netlist (its terms are part of the netlist's arena), so a cell asked for
// without a netlist is made in the netlist of the term it will drive, else of its source, else in a
// netlist this library keeps for such detached cells until it unloads.
#include "cut_lcell_internal.h"
#include "cut_signal.h"
#include "platform/hierarchy/hdb_names.h"

using namespace platform::cut_lc;

namespace {

constexpr const char* k_unsupported_family =
    "CUT_LCELL_UTIL::create_***_lcell_atom(..) was called for an unsupported family";
constexpr const char* k_null_name = "CUT_LCELL_UTIL::create_***_lcell_atom(..) was passed a null instance name pointer";

CDB_ATOM_NETLIST& detached_netlist() {
  static CDB_ATOM_NETLIST s_netlist("cut_lcell_detached_cells");
  return s_netlist;
}

CDB_ATOM_NETLIST* home_of(CDB_ATOM_NETLIST* netlist, const CDB_ATOM_ITERM* fanout, const CDB_ATOM_OTERM* source) {
  if (netlist != nullptr) return netlist;
  if (fanout != nullptr) return fanout->get_my_node()->get_parent_netlist();
  if (source != nullptr) return source->get_my_node()->get_parent_netlist();
  return &detached_netlist();
}

// The atom name of an instance name: its path below the root in a root netlist (so the name space
// finds the atom by it), its leaf inside a blackbox's child netlist.
std::string atom_name_of(const HDB_INSTANCE_NAME* name, const CDB_ATOM_NETLIST& netlist) {
  if (netlist.get_parent() != nullptr || name->get_relative_path().empty()) return name->get_name();
  return name->get_relative_path();
}

// The cell with `data_inputs` LUT inputs (dataa onwards) and combout, named, connected to `fanout`
// and carrying the constant mask (VCC or GND).
CDB_ATOM_NODE* make_cell(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name, CDB_ATOM_ITERM* fanout,
                         const CDB_ATOM_OTERM* source, bool vcc, CDB_ATOM_NETLIST* netlist, unsigned data_inputs) {
  CUT_LC_CHECK(CUT_LCELL_UTIL::family_is_supported(family), k_unsupported_family);
  CUT_LC_CHECK(name != nullptr, k_null_name);
  const unsigned n = CUT_LCELL_UTIL::max_lutmask_inputs(family);
  CVE_DODIWYG_TYPE primitive{};
  CUT_LC_CHECK(platform::wys_family_lcell_primitive(family, &primitive), "Unexpected family encountered");
  CDB_ATOM_NETLIST* home = home_of(netlist, fanout, source);
  std::vector<CDB_IPORT_SLOT> inputs;
  for (unsigned i = 0; i < data_inputs; ++i) inputs.push_back({data_port(i), 0});
  const std::string atom_name = atom_name_of(name, *home);
  CDB_ATOM_NODE* atom =
      home->create_atom(static_cast<CDB_ATOM_TYPE>(static_cast<int>(primitive)), atom_name, inputs, {{DB_COMB_OUT, 0}});
  CUT_LC_CHECK(atom != nullptr, "atom!=0");
  CDB_ATOM_OTERM* oterm = oterm_of(atom, DB_COMB_OUT);
  CUT_LC_CHECK(oterm != nullptr, "oterm!=0");
  oterm->set_name(atom_name);
  if (fanout != nullptr) home->connect(oterm, fanout);
  CDB_LUTMASK mask(n, 0);
  if (vcc) mask.invert();
  CUT_LCELL_UTIL::set_sum_lutmask(atom, mask, false);
  return atom;
}

CDB_ATOM_NODE* make_wire_or_inverter(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name, CDB_ATOM_OTERM* source,
                                     CDB_ATOM_ITERM* fanout, CDB_ATOM_NETLIST* netlist, bool invert) {
  CDB_ATOM_NODE* atom = make_cell(family, name, fanout, source, false, netlist, 1);
  CDB_ATOM_ITERM* dataa = iterm_of(atom, DB_DATA_A);
  CUT_LC_CHECK(dataa != nullptr, "iterm!=0");
  CDB_LUTMASK mask = CDB_LUTMASK::imask(CDB_LCELL_COMB_VIEW::k_lut_inputs, 0);
  if (!invert) mask.invert();
  CUT_LCELL_UTIL::set_sum_lutmask(atom, mask, false);
  if (source != nullptr) atom->get_parent_netlist()->connect(source, dataa);
  return atom;
}

}  // namespace

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_gnd_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                     CDB_ATOM_HIERARCHY* /*hierarchy*/, CDB_ATOM_ITERM* fanout,
                                                     CDB_ATOM_NETLIST* netlist) {
  return make_cell(family, name, fanout, nullptr, false, netlist, 0);
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_vcc_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                     CDB_ATOM_HIERARCHY* /*hierarchy*/, CDB_ATOM_ITERM* fanout,
                                                     CDB_ATOM_NETLIST* netlist) {
  return make_cell(family, name, fanout, nullptr, true, netlist, 0);
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_wire_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                      CDB_ATOM_HIERARCHY* /*hierarchy*/, CDB_ATOM_OTERM* source,
                                                      CDB_ATOM_ITERM* fanout, CDB_ATOM_NETLIST* netlist) {
  return make_wire_or_inverter(family, name, source, fanout, netlist, false);
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_inverter_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                          CDB_ATOM_HIERARCHY* /*hierarchy*/, CDB_ATOM_OTERM* source,
                                                          CDB_ATOM_ITERM* fanout, CDB_ATOM_NETLIST* netlist) {
  return make_wire_or_inverter(family, name, source, fanout, netlist, true);
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_specified_lcell_atom(DEV_FAMILY_ENUM family, HDB_INSTANCE_NAME* name,
                                                           CDB_ATOM_HIERARCHY* /*hierarchy*/, unsigned num_inputs,
                                                           uint64_t truth_table, bool invert,
                                                           CDB_ATOM_ITERM* fanout, CDB_ATOM_NETLIST* netlist) {
  // Checked before anything is made, so a refused call leaves no half-built cell behind.
  CUT_LC_CHECK(family_is_supported(family), k_unsupported_family);
  CUT_LC_CHECK(name != nullptr, k_null_name);
  const unsigned m = max_lutmask_inputs(family);
  CUT_LC_CHECK(num_inputs <= m,
               "CUT_LCELL_UTIL::create_specified_lcell_atom(..) passed an invalid value for number of LUT inputs");
  CDB_ATOM_NODE* atom = make_cell(family, name, fanout, nullptr, false, netlist, num_inputs);
  bool invertible[CDB_LUTMASK::max_num_inputs] = {};
  for (unsigned j = 0; j < num_inputs; ++j) {
    CUT_LC_CHECK(iterm_of(atom, data_port(j)) != nullptr, "iterm!=0");
    invertible[j] = !platform::cut_port_ties_to_vcc_by_default(atom, data_port(j));
  }
  // The k-input table repeated over the whole m-input table.
  const unsigned period = 1u << num_inputs;
  uint64_t value = 0;
  for (unsigned i = 0; i < (1u << m); ++i) value |= ((truth_table >> (i % period)) & 1u) << i;
  CDB_LUTMASK mask(m, value);
  if (invert) {
    for (unsigned j = 0; j < num_inputs; ++j) {
      if (invertible[j]) mask.invert_input(j);
    }
  }
  set_sum_lutmask(atom, mask, false);
  return atom;
}
