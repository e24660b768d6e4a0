// Carry and share chains of logic cells and logic modules: collecting a chain, chain membership,
// the legality of its links and of its arithmetic cells, and the propagate properties of logic
// modules.
#include <unordered_map>

#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_lcell_internal.h"
#include "cut_logic_module_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cga_interface.h"

using namespace platform::cut_lc;

namespace {

// The atom type of the register that may stand inside a chain, and its output that may drive cin.
constexpr CDB_ATOM_BASIC_TYPE k_pass_through_basic = CDB_ATOM_FF_ENUM;  // basic type 31
constexpr DB_OUTPUT_PORT_TYPE k_pass_through_out = DB_REG_OUT;          // output port 10

// The instance-name flag that marks a name the user's design brought (bit 4 of the flags).
constexpr unsigned k_user_name_flag = 1u << 4;

bool chain_member(const CDB_ATOM_NODE* atom) {
  return atom != nullptr && (atom->is_lcell_comb() || is_logic_module(atom));
}

bool is_pass_through(const CDB_ATOM_NODE* atom) {
  return atom != nullptr && atom->get_basic_type() == k_pass_through_basic;
}

// Where an atom of the chain was met: by which walk, so that a walk that meets its own atom again
// (or the start atom) knows it went round a loop, while the second walk of a direction may meet the
// atoms of the first one (a neighbour joined by both share and carry links).
enum WALK : int { START, BACK_SHARE, BACK_CARRY, FORWARD_CARRY, FORWARD_SHARE };

struct CHAIN_WALKER {
  const CDB_ATOM_NODE* start;
  std::unordered_map<const CDB_ATOM_NODE*, WALK> seen;

  // Records `atom` met by `walk`: 1 new, 0 met by the partner walk of the same direction (go on,
  // do not add), -1 a loop.
  int meet(const CDB_ATOM_NODE* atom, WALK walk) {
    auto [it, added] = seen.emplace(atom, walk);
    if (added) return 1;
    const WALK first = it->second;
    const bool partner = (walk == BACK_CARRY && first == BACK_SHARE) || (walk == FORWARD_SHARE && first == FORWARD_CARRY);
    return partner ? 0 : -1;
  }
};

// Walks back from `start` over `port`, appending new atoms (nearest first); false on a loop.
bool walk_back(CHAIN_WALKER& walker, CDB_ATOM_NODE* start, DB_INPUT_PORT_TYPE port, WALK walk,
               std::vector<CDB_ATOM_NODE*>& found) {
  CDB_ATOM_NODE* current = start;
  while (has_iport(current, port)) {
    const CDB_ATOM_ITERM* term = iterm_of(current, port);
    if (term == nullptr) break;
    const CDB_ATOM_OTERM* source = term->get_source(k_flat);
    if (source == nullptr) break;
    CDB_ATOM_NODE* next = source->get_my_node();
    if (!chain_member(next)) break;
    const int met = walker.meet(next, walk);
    if (met < 0) return false;
    if (met > 0) found.push_back(next);
    current = next;
  }
  return true;
}

bool walk_forward(CHAIN_WALKER& walker, CDB_ATOM_NODE* start, DB_OUTPUT_PORT_TYPE port, WALK walk,
                  std::vector<CDB_ATOM_NODE*>& chain) {
  CDB_ATOM_NODE* current = start;
  while (has_oport(current, port)) {
    const CDB_ATOM_OTERM* term = oterm_of(current, port);
    if (term == nullptr || !term->has_fanout_exactly(1, k_flat)) break;
    const CDB_ATOM_ITERM* dest = term->get_first_fanout(k_flat);
    CDB_ATOM_NODE* next = dest != nullptr ? dest->get_my_node() : nullptr;
    if (!chain_member(next)) break;
    const int met = walker.meet(next, walk);
    if (met < 0) return false;
    if (met > 0) chain.push_back(next);
    current = next;
  }
  return true;
}

std::string port_name(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return CUT_ATOM_UTIL::get_port_name(atom->get_wysiwyg_type(), port, 0);
}
std::string port_name(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return CUT_ATOM_UTIL::get_port_name(atom->get_wysiwyg_type(), port, 0);
}
std::string primitive_name(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  const char* name = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family);
  return name != nullptr ? name : "";
}


// The unique-signal count of a list of input terms (see arithmetic_legal_carry_chain).
int unique_signal_count(const std::vector<const CDB_ATOM_ITERM*>& terms) {
  if (terms.size() < 2) return static_cast<int>(terms.size());
  int count = 1;
  for (size_t j = 0; j + 1 < terms.size(); ++j) {
    bool repeated = false;
    for (size_t k = j + 1; k < terms.size() && !repeated; ++k) {
      repeated = terms[j]->get_my_node() != terms[k]->get_my_node() && cut_are_signal_sources_equal(terms[j], terms[k]);
    }
    if (!repeated) ++count;
  }
  return count;
}

std::vector<const CDB_ATOM_ITERM*> connected_data_terms(const CDB_ATOM_NODE* atom) {
  std::vector<const CDB_ATOM_ITERM*> terms;
  for (unsigned i = 0; i < 8; ++i) {
    const CDB_ATOM_ITERM* term = iterm_of(atom, data_port(i));
    if (connected(term)) terms.push_back(term);
  }
  return terms;
}

constexpr unsigned k_max_single_inputs = 4;
constexpr unsigned k_max_pair_inputs = 6;

}  // namespace

bool CUT_LCELL_UTIL::get_atoms_in_chain(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& chain) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  chain.clear();
  CHAIN_WALKER walker{atom, {}};
  walker.seen.emplace(atom, START);
  std::vector<CDB_ATOM_NODE*> back;
  bool ok = walk_back(walker, atom, DB_SHARE_IN, BACK_SHARE, back) &&
            walk_back(walker, atom, DB_CARRY_IN, BACK_CARRY, back);
  chain.assign(back.rbegin(), back.rend());
  chain.push_back(atom);
  if (!ok) return false;
  return walk_forward(walker, atom, DB_CARRY_OUT, FORWARD_CARRY, chain) &&
         walk_forward(walker, atom, DB_SHARE_OUT, FORWARD_SHARE, chain);
}

bool CUT_LCELL_UTIL::is_atom_part_of_chain(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  if (!atom->is_lcell_comb()) return false;
  return connected(iterm_of(atom, DB_CARRY_IN)) || connected(iterm_of(atom, DB_SHARE_IN)) ||
         has_fanout(oterm_of(atom, DB_CARRY_OUT)) || has_fanout(oterm_of(atom, DB_SHARE_OUT));
}

bool CUT_LCELL_UTIL::carry_chain_atom_legally_connected(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, bool post) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  bool result = true;
  // Carry in: from a cout, or from the output of a register standing in the chain.
  const CDB_ATOM_ITERM* cin = iterm_of(atom, DB_CARRY_IN);
  const CDB_ATOM_OTERM* source = cin != nullptr ? cin->get_source(k_flat) : nullptr;
  if (source != nullptr && source->get_port_type() != DB_CARRY_OUT) {
    const CDB_ATOM_NODE* src_atom = source->get_my_node();
    if (source->get_port_type() == k_pass_through_out) CUT_LC_CHECK(src_atom != nullptr, "src_atom");
    if (!(source->get_port_type() == k_pass_through_out && is_pass_through(src_atom))) {
      result = false;
      if (post) {
        CUT_LC_CHECK(src_atom != nullptr, "src_atom");
        if (get_inverter_lut_iterm(src_atom) != nullptr) {
          cut_post_and_delete_msg(
              make_ECUT_CARRY_CHAIN_ILLEGAL_INVERT(short_path(atom), static_cast<int>(atom->get_id())), nullptr);
        } else {
          MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E(
              port_name(atom, DB_CARRY_IN), atom->get_string_hpath(), primitive_name(atom, family));
          msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_INCORRECT_OPORT_TYPE(
              port_name(atom, DB_CARRY_IN), port_name(src_atom, source->get_port_type()),
              src_atom->get_string_hpath(), port_name(atom, DB_CARRY_OUT)));
          cut_post_and_delete_msg(msg, nullptr);
        }
      }
    }
  }
  // Carry out: exactly one destination, a cin or the data input of a register in the chain.
  const CDB_ATOM_OTERM* cout = oterm_of(atom, DB_CARRY_OUT);
  if (!has_fanout(cout)) return result;
  if (cout->has_fanout_exactly(1, k_flat)) {
    const CDB_ATOM_ITERM* dest = cout->get_first_fanout(k_flat);
    CUT_LC_CHECK(dest != nullptr, "atom_dest");
    const CDB_ATOM_NODE* dest_atom = dest->get_my_node();
    if (dest->get_port_type() == DB_DATA_IN) CUT_LC_CHECK(dest_atom != nullptr, "dest_atom");
    if ((dest->get_port_type() == DB_DATA_IN && is_pass_through(dest_atom)) || dest->get_port_type() == DB_CARRY_IN)
      return result;
    if (post) {
      CUT_LC_CHECK(dest_atom != nullptr, "dest_atom");
      MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E(
          port_name(atom, DB_CARRY_OUT), atom->get_string_hpath(), primitive_name(atom, family));
      msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_IPORT_TYPE(
          port_name(atom, DB_CARRY_OUT), port_name(dest_atom, dest->get_port_type()), dest_atom->get_string_hpath(),
          port_name(atom, DB_CARRY_IN)));
      cut_post_and_delete_msg(msg, nullptr);
    }
    return false;
  }
  if (post) {
    MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E(
        port_name(atom, DB_CARRY_OUT), atom->get_string_hpath(), primitive_name(atom, family));
    msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_MUST_DRIVE_EXACTLY_ONE_FANOUT(port_name(atom, DB_CARRY_OUT)));
    cut_post_and_delete_msg(msg, nullptr);
  }
  return false;
}

bool CUT_LCELL_UTIL::carry_chain_connections_are_legal(const std::vector<CDB_ATOM_NODE*>& chain, bool post) {
  const DEV_FAMILY_ENUM family = current_family();
  bool result = true;
  for (const CDB_ATOM_NODE* atom : chain) {
    CUT_LC_CHECK(atom != nullptr, "atom");
    result = carry_chain_atom_legally_connected(atom, family, post) && result;
  }
  return result;
}

bool CUT_LCELL_UTIL::arithmetic_legal_carry_chain(const std::vector<CDB_ATOM_NODE*>& chain, bool post) {
  bool result = true;
  for (size_t i = 0; i < chain.size(); i += 2) {
    const CDB_ATOM_NODE* first = chain[i];
    const CDB_ATOM_NODE* second = i + 1 < chain.size() ? chain[i + 1] : nullptr;
    CUT_LC_CHECK(first != nullptr, "atom");
    const auto single = [post](const CDB_ATOM_NODE* atom, std::vector<const CDB_ATOM_ITERM*>& terms) {
      terms = connected_data_terms(atom);
      const int count = unique_signal_count(terms);
      if (count <= static_cast<int>(k_max_single_inputs)) return true;
      if (post)
        cut_post_and_delete_msg(make_ECUT_ARITHMETIC_ATOM_EXCEEDS_UNIQUE_INPUT_SINGLE(short_path(atom), count), nullptr);
      return false;
    };
    std::vector<const CDB_ATOM_ITERM*> l1, l2;
    const bool first_ok = single(first, l1);
    const bool second_ok = second == nullptr || single(second, l2);
    if (!first_ok || !second_ok) {
      result = false;
      continue;
    }
    l1.insert(l1.end(), l2.begin(), l2.end());
    const int count = unique_signal_count(l1);
    if (second != nullptr && l1.size() >= 2 && count > static_cast<int>(k_max_pair_inputs)) {
      if (post)
        cut_post_and_delete_msg(
            make_ECUT_ARITHMETIC_ATOM_EXCEEDS_UNIQUE_INPUT_PAIR(short_path(second), short_path(first), count), nullptr);
      result = false;
    }
  }
  return carry_chain_connections_are_legal(chain, post) && result;
}

bool CUT_LCELL_UTIL::physical_arith_lutmask_check(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  if (atom->get_atom_type() != CDB_ATOM_PELGAR_LCELL_COMB_ENUM || !cdb_get_pelgar_arith_physical_lutmask())
    return true;
  constexpr CDB_TRAVERSE k_local = CDB_TRAVERSE::LOCAL;
  const CDB_ATOM_ITERM* cin = iterm_of(atom, DB_CARRY_IN);
  const bool arithmetic = (cin != nullptr && cin->get_source(k_local) != nullptr) ||
                          has_fanout(oterm_of(atom, DB_CARRY_OUT), k_local) ||
                          has_fanout(oterm_of(atom, DB_SUM_OUT), k_local);
  if (!arithmetic) return true;
  const uint64_t value = CUT_LCELL_UTIL::get_lutmask(atom);
  // The two 4-input functions of the arithmetic half: F0 (bits 0-15) and F1 (bits 16-31).
  const uint64_t f0 = value & 0xFFFFull;
  const uint64_t f1 = (value >> 16) & 0xFFFFull;
  if ((f0 & f1) == 0) return true;
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  if (name != nullptr && name->test_flag(k_user_name_flag)) {
    MSG_POST* msg = make_ECUT_LCELL_COMB_ILLEGAL_ARITH_LUTMASK(atom->get_string_hpath(), static_cast<int>(atom->get_id()),
                                                             "P = F0 ^ F1, G = F0 & F1");
    CUT_MSGR::add_atom_location_to_msg(msg, atom);
    cut_post_and_delete_msg(msg, nullptr);
    return false;
  }
  // Without the user's mark the mask may have come from this tool chain's passes, or from a netlist
  // file, whose names carry no such mark: reported with the mask, the cell illegal.
  cut_post_atom_not_supported(atom,
                              cut_safe_printf_text("its arithmetic LUT mask 0x%016llx is illegal (F0 & F1 "
                                                   "must be 0); the cell is illegal",
                                                   static_cast<unsigned long long>(value)));
  return false;
}

// ---- logic modules

namespace {

// The logic module's ten LUT data ports and its propagate-chain ports.
constexpr DB_INPUT_PORT_TYPE k_lm_lut_ports[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E,
                                                 DB_DATA_F, DB_DATA_G, DB_DATA_H, DB_LOGIC_MODULE_IN_3687,
                                                 DB_LOGIC_MODULE_IN_3689};
constexpr DB_INPUT_PORT_TYPE k_lm_propagate_in = DB_CARRY_CHAIN_IN;
constexpr DB_OUTPUT_PORT_TYPE k_lm_propagate_out = DB_CARRY_CHAIN_OUT;

int enum_attr(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) {
  int value = 0;
  if (const CGA_INTERFACE* cga = cga_current_interface()) cga->get_enum_data(atom, id, &value);
  return value;
}

}  // namespace

bool CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  if (!is_logic_module(atom)) return false;
  return connected(iterm_of(atom, DB_CARRY_IN)) || has_fanout(oterm_of(atom, DB_CARRY_OUT));
}

bool CUT_LOGIC_MODULE_UTIL::arithmetic_legal_carry_chain(const std::vector<CDB_ATOM_NODE*>& chain) {
  const DEV_FAMILY_ENUM family = current_family();
  bool result = true;
  for (size_t i = 0; i < chain.size(); ++i) {
    const CDB_ATOM_NODE* a = chain[i];
    CUT_LC_CHECK(a != nullptr, "atom");
    result = CUT_LCELL_UTIL::carry_chain_atom_legally_connected(a, family, true) && result;
    if (!has_iport(a, k_lm_propagate_in) || !has_oport(a, k_lm_propagate_out)) continue;
    const int tie = enum_attr(a, CGA_ENUM_PROPAGATE_TIE_OFF);
    const CDB_ATOM_ITERM* p = iterm_of(a, k_lm_propagate_in);
    if (!connected(p) && !has_fanout(oterm_of(a, k_lm_propagate_out))) continue;
    const int position = static_cast<int>(i) + 1;
    const size_t phase = i % 5;
    const int wanted_tie = (phase == 1 || phase == 3) ? 1 : 0;
    if (tie != wanted_tie) {
      cut_post_and_delete_msg(make_ECUT_LM_PROPAGATE_CHAIN_TIE_OFF_MISMATCH(short_path(a), position), nullptr);
      result = false;
    }
    const int inv = enum_attr(a, CGA_ENUM_PROPAGATE_INVERT);
    const bool real_source = connected(p) && !constant_tied(p);
    const int wanted_inv = (i == 5 && real_source) ? 1 : 0;
    if (inv != wanted_inv) {
      cut_post_and_delete_msg(make_ECUT_LM_PROPAGATE_CHAIN_INVERT_MISMATCH(short_path(a), position), nullptr);
      result = false;
    }
  }
  return result;
}

int CUT_LOGIC_MODULE_UTIL::get_num_lut_inputs(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LOGIC_MODULE_UTIL::get_num_lut_inputs(..) was passed a null atom pointer");
  if (!is_logic_module(atom)) return 0;
  int count = 0;
  for (const CDB_ATOM_ITERM* term : iterms(atom)) {
    if (!term->is_connected(false)) continue;
    for (DB_INPUT_PORT_TYPE port : k_lm_lut_ports) {
      if (used_as(term, port)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// The family of the current device. A netlist may be checked while no device is current (a family
// without parts): then the family the attribute interface works for, or none (the messages then
// name primitives by their plain names).
DEV_FAMILY_ENUM platform::cut_lc::current_family() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (const DEV_BASIC_INFO* basic_info = device != nullptr ? device->get_basic_info() : nullptr)
    return basic_info->get_family_enum();
  const CGA_INTERFACE* cga = cga_current_interface();
  return cga != nullptr ? static_cast<DEV_FAMILY_ENUM>(cga->get_family()) : DEV_FAMILY_INVALID;
}
