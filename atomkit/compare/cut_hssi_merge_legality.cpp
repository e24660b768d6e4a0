// Transceiver merge legality of the base class and of the Dravon and Pelgar generations: which
// parameters and ports the framework compares, and the pairwise constant check of the others.

#include "cut_hssi_merge_legality.h"

#include <algorithm>

#include "atomkit/compare/cut_compare_internal.h"
#include "cut_msgr.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Ports of a transceiver interface that the framework leaves to the pairwise check, its user
// inputs, and its ignore input.
constexpr DB_INPUT_PORT_TYPE k_uncompared[] = {DB_XCVR_UNCOMPARED_IN_3358, DB_XCVR_UNCOMPARED_IN_3361,
                                               DB_XCVR_IGNORE_IN};
// None of these ports is named in k_uncompared, so the framework still compares them and the
// pairwise check passes over them.
constexpr DB_INPUT_PORT_TYPE k_user_inputs[] = {DB_XCVR_USER_IN_3359, DB_XCVR_USER_IN_3362, DB_XCVR_USER_IN_3368,
                                                DB_XCVR_USER_IN_3369, DB_XCVR_USER_IN_3370};

// Takes the array by reference so that its length is deduced; a port added to a list is then found
// without a count to keep in step.
template <size_t N>
bool listed(const DB_INPUT_PORT_TYPE (&ports)[N], DB_INPUT_PORT_TYPE port) {
  return std::find(std::begin(ports), std::end(ports), port) != std::end(ports);
}

bool is_dravon_xcvr(CDB_ATOM_TYPE type) { return type == CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM; }
bool is_pelgar_xcvr(CDB_ATOM_TYPE type) {
  return type == CDB_ATOM_PELGAR_HSSI_ZOXN1_IF_ENUM || type == CDB_ATOM_PELGAR_HSSI_ZOXN2_IF_ENUM;
}

// The text for the type-mismatch report. A catalogue name of the form CDB_ATOM_X_ENUM reads as
// "x", since atom_type_user_name strips both affixes and lowers the case.
std::string atom_type_text(const CDB_ATOM_NODE* atom) {
  return cut_compare::atom_type_user_name(atom->get_atom_type());
}
int atom_type_key(const CDB_ATOM_NODE* atom) { return atom->get_atom_type(); }

}  // namespace

CUT_HSSI_MERGE_LEGALITY::CUT_HSSI_MERGE_LEGALITY()
    : CUT_COMPARE_ATOMS("bexl_hssi_merge_legality_debug_msg", "bexl_hssi_merge_legality_enable_output_csv",
                        "bexl_hssi_merge_legality_enable_ktl_profiler", "BEXL", "bexl_hssi_merge_legality",
                        nullptr) {}

CUT_HSSI_MERGE_LEGALITY::~CUT_HSSI_MERGE_LEGALITY() = default;

bool CUT_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short,
                                                   CUT_COMPARE_CHECK_TYPE) const {
  // With every port admitted here, are_two_atoms_ports_equivalent skips each input port and only
  // the type test remains. A subclass brings the pairwise check to life by refusing ports.
  return true;
}
bool CUT_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM) const { return false; }
bool CUT_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_POINTER_DATA_ENUM) const { return false; }
bool CUT_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_HDBID_DATA_ENUM) const { return false; }
bool CUT_HSSI_MERGE_LEGALITY::is_user_input_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE) const { return false; }
bool CUT_HSSI_MERGE_LEGALITY::is_ignore_input_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE) const {
  return false;
}
bool CUT_HSSI_MERGE_LEGALITY::takes_constant_test(CDB_ATOM_TYPE type) const { return is_dravon_xcvr(type); }

// Goes from the general to the special: first the framework's comparison, then equality of types,
// then the pairwise check of the ports the framework left out. The first stage to fail ends the
// call, so the messenger gets nothing from the later ones.
bool CUT_HSSI_MERGE_LEGALITY::are_two_atoms_equivalent(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2,
                                                       CUT_COMPARE_CHECK_TYPE check, CUT_MSGR* msgr) const {
  CUT_COMPARE_CHECK(atom1 != nullptr, "atom1");
  CUT_COMPARE_CHECK(atom2 != nullptr, "atom2");
  std::vector<CDB_ATOM_NODE*> atoms = {atom1, atom2};
  if (!are_atoms_equivalent(atoms, check, msgr)) return false;
  // Two types cannot be merged; the parameter walk reports it, other checks do not look at types.
  if (atom1->get_atom_type() != atom2->get_atom_type()) {
    // Needed here because the pairwise check below also refuses two types, but without a message.
    report_atom_difference(atoms, "atom type", &atom_type_key, &atom_type_text, msgr);
    return false;
  }
  return are_two_atoms_ports_equivalent(atom1, atom2, check, msgr);
}

// Walks the input ports that is_valid_for_compare refuses, the complement of what the framework
// compares. The check type and the messenger are ignored, so a refusal here is silent.
bool CUT_HSSI_MERGE_LEGALITY::are_two_atoms_ports_equivalent(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2,
                                                             CUT_COMPARE_CHECK_TYPE, CUT_MSGR*) const {
  CUT_COMPARE_CHECK(atom1 != nullptr, "atom1");
  CUT_COMPARE_CHECK(atom2 != nullptr, "atom2");
  const CDB_ATOM_TYPE type = atom1->get_atom_type();
  if (type != atom2->get_atom_type()) return false;
  // The map of atom1's primitive serves both atoms, which is why the types must be equal before
  // this point.
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(atom1->get_wysiwyg_type(), 1);
  const unsigned size = WYS_INFO::get_port_map_size(atom1->get_wysiwyg_type(), 1);
  bool result = true;
  for (unsigned e = 0; e < size && result; ++e) {
    const CVE_DODIWYG_PORT_MAP& entry = map[e];
    if (entry.direction != CVE_DODIWYG_PORT_INPUT) continue;
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(entry.port_type);
    // Bit 0 answers for the whole port. A hook that told bits apart would need this question moved
    // into the bit loop.
    if (is_valid_for_compare(type, port, 0, CUT_COMPARE_CHECK_SAME_SOURCE)) continue;
    const bool ignore = is_ignore_input_for_compare(type, port);
    for (unsigned bit = 0; bit < entry.width && result; ++bit) {
      // Asked of both atoms before the constant test, so a port missing on either side refuses the
      // merge even for types that take no such test.
      if (!atom1->implements(port) || !atom2->implements(port)) {
        result = false;
        break;
      }
      const auto index = static_cast<unsigned short>(bit);
      const CDB_ATOM_ITERM* in1 = atom1->get_input_term_by_type(port, index);
      const CDB_ATOM_ITERM* in2 = atom2->get_input_term_by_type(port, index);
      // Without the constant test, implementing the port on both sides is enough.
      if (!takes_constant_test(type)) continue;
      // A bit without a connection on either side cannot be shown to be safe to share.
      if (!cdb_iterm_is_connected(in1, true) || !cdb_iterm_is_connected(in2, true)) {
        result = false;
        break;
      }
      // For the ignore input, a tie on atom1 must be met by the same tie on atom2: ground with
      // ground passes, ground with VCC fails.
      if (ignore) {
        if (in1->is_gnd())
          result = in2->is_gnd();
        else if (in1->is_vcc())
          result = in2->is_vcc();
      } else {
        // For the other uncompared ports at least one side must be grounded, so at most one atom
        // uses the bit. Ground with a live signal passes; two live signals fail, even from one
        // source, and so do two VCC ties.
        result = in1->is_gnd() || in2->is_gnd();
      }
    }
  }
  return result;
}

// Refuses three ports on the Dravon type and admits everything else. The check type is not looked
// at, so the ports drop out of all source checks together and are left to the pairwise check.
bool CUT_DW_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short,
                                                      CUT_COMPARE_CHECK_TYPE) const {
  return !(is_dravon_xcvr(type) && listed(k_uncompared, port));
}
bool CUT_DW_HSSI_MERGE_LEGALITY::is_user_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const {
  return is_dravon_xcvr(type) && listed(k_user_inputs, port);
}
// This port must stay in k_uncompared as well, or the pairwise check would skip it before asking
// here. The other two ports of that list take the ground rule instead.
bool CUT_DW_HSSI_MERGE_LEGALITY::is_ignore_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const {
  return is_dravon_xcvr(type) && port == DB_XCVR_IGNORE_IN;
}
// Goes with the refusals in is_valid_for_compare: if this were false, the refused ports would only
// be tested for being implemented.
bool CUT_DW_HSSI_MERGE_LEGALITY::takes_constant_test(CDB_ATOM_TYPE type) const { return is_dravon_xcvr(type); }

// The same rules for either of the two Pelgar types. They may share the rules, but one atom of
// each still fails the type test in are_two_atoms_equivalent.
bool CUT_PG_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short,
                                                      CUT_COMPARE_CHECK_TYPE) const {
  return !(is_pelgar_xcvr(type) && listed(k_uncompared, port));
}
bool CUT_PG_HSSI_MERGE_LEGALITY::is_user_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const {
  return is_pelgar_xcvr(type) && listed(k_user_inputs, port);
}
bool CUT_PG_HSSI_MERGE_LEGALITY::is_ignore_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const {
  return is_pelgar_xcvr(type) && port == DB_XCVR_IGNORE_IN;
}
bool CUT_PG_HSSI_MERGE_LEGALITY::takes_constant_test(CDB_ATOM_TYPE type) const { return is_pelgar_xcvr(type); }
