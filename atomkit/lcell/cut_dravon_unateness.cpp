// Unateness of a Dravon logic cell's outputs in its LUT-side inputs, from the cell's LUT, adder and
// share masks, its extended-LUT and shared-arithmetic modes and the state of its carry and share
// inputs.
#include <string>

#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_unateness_internal.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// A carry or share input as the adder sees it: a signal, or a constant (an open input reads 0).
enum class FEED { SIGNAL, ZERO, ONE };

FEED feed_of(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr) return FEED::ZERO;
  if (iterm->is_connected(false)) return FEED::SIGNAL;
  return iterm->is_logical_vcc() ? FEED::ONE : FEED::ZERO;
}

bool tied_to_constant(const CDB_ATOM_ITERM* iterm) {
  return iterm->is_constant() && iterm->get_source() == nullptr;
}

// The LUT position of a data input (dataa 0 .. datag 6); -1 for cin and sharein.
int position_of(DB_INPUT_PORT_TYPE port) {
  const int index = static_cast<int>(port) - static_cast<int>(DB_DATA_A);
  return index >= 0 && index <= 6 ? index : -1;
}

std::string port_name(DB_INPUT_PORT_TYPE port) {
  return dsym_enum_text(port, ENUM_STRING_REP_NAME);
}

bool is_lut_side_input(DB_INPUT_PORT_TYPE port) {
  return port == DB_SHARE_IN || port == DB_CARRY_IN || position_of(port) >= 0;
}

CDB_UNATENESS_ENUM unate_at(const CDB_LUTMASK& mask, int position) {
  return CDB_LUTMASK::get_unateness(mask, static_cast<unsigned>(position));
}

// The two halves of the adder mask over six inputs: M1 over dataa..datad (positions 0-3), M2 over
// dataa..datac and dataf (positions 0-2 and 5). Position 4 is free for the carry-in.
struct ADDER_HALVES {
  CDB_LUTMASK m1;
  CDB_LUTMASK m2;
};
ADDER_HALVES adder_halves(const CDB_LUTMASK& adder) {
  ADDER_HALVES h{adder.get_sub_lutmask_from_4luts(true, false, false, false),
                 adder.get_sub_lutmask_from_4luts(false, true, false, false)};
  h.m1.set_num_inputs(6);
  h.m2.set_num_inputs(6);
  h.m2.switch_inputs(3, 5);
  return h;
}

}  // namespace

void CUT_UNATENESS_VISITOR::visit_lcell_comb(CDB_ATOM_NODE* atom) {
  // An input the cell has no term of (a netlist file may leave any out), and a constant input, cannot
  // move the output, whichever constant it is tied to.
  if (m_iterm == nullptr || tied_to_constant(m_iterm)) {
    m_unateness = CDB_UNATENESS_NO_DEPENDENCY;
    return;
  }
  const DB_INPUT_PORT_TYPE input = m_input_type;
  if (!is_lut_side_input(input)) {
    // A netlist file may give a logic cell a term of any input port; the LUT side reads none other.
    cut_post_atom_not_supported(
        atom, "input port " + port_name(input) + " is not a LUT-side input; no output depends on it");
    m_unateness = CDB_UNATENESS_NO_DEPENDENCY;
    return;
  }
  const FEED carry = feed_of(atom->get_input_term_by_type(DB_CARRY_IN, 0));
  const FEED share = feed_of(atom->get_input_term_by_type(DB_SHARE_IN, 0));
  const bool shared = atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
  const bool extended = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  const int position = position_of(input);
  const bool data_a_to_d = position >= 0 && position <= 3;

  CDB_UNATENESS_ENUM u = CDB_UNATENESS_UNKNOWN;
  switch (m_output_type) {
    case DB_SHARE_OUT: {
      CDB_LUTMASK share_mask(4, CUT_LCELL_UTIL::get_share_lutmask(atom));
      u = data_a_to_d ? unate_at(share_mask, position) : CDB_UNATENESS_NO_DEPENDENCY;
      break;
    }
    case DB_COMB_OUT: {
      const CDB_LUTMASK lut(6, CUT_LCELL_UTIL::get_lutmask(atom));
      if (extended) {
        // datae chooses between two five-input halves; the upper one reads datag where the lower
        // one reads datac.
        CDB_LUTMASK low = lut.get_sub_lutmask_from_4luts(true, false, true, false);
        CDB_LUTMASK high = lut.get_sub_lutmask_from_4luts(false, true, false, true);
        if (position < 0) {
          u = CDB_UNATENESS_NO_DEPENDENCY;
        } else if (input == DB_DATA_C) {
          u = unate_at(low, 2);
        } else if (input == DB_DATA_G) {
          u = unate_at(high, 2);
        } else if (input == DB_DATA_E) {
          low.set_num_inputs(6);
          high.set_num_inputs(6);
          high.switch_inputs(2, 5);
          u = CDB_LUTMASK::get_unateness(high, low, CDB_LUTMASK::get_vcc_mask(6));
        } else {
          u = unate_at(lut, position);
        }
      } else if (input == DB_DATA_G) {
        // Only the extended LUT reads datag; a netlist file may connect it on any cell.
        cut_post_atom_not_supported(atom,
                                    "input port DB_DATA_G is connected outside the extended-LUT mode; "
                                    "combout does not depend on it");
        u = CDB_UNATENESS_NO_DEPENDENCY;
      } else {
        u = position >= 0 ? unate_at(lut, position) : CDB_UNATENESS_NO_DEPENDENCY;
      }
      break;
    }
    case DB_SUM_OUT: {
      if (carry == FEED::SIGNAL || (shared && share == FEED::SIGNAL)) {
        u = CDB_UNATENESS_UNKNOWN;
        break;
      }
      const ADDER_HALVES h = adder_halves(CDB_LUTMASK(5, CUT_LCELL_UTIL::get_adder_lutmask(atom, true)));
      // The sum is the halves' sum plus constant carry (and share) bits: a constant one complements it.
      bool complemented = carry == FEED::ONE;
      if (shared) {
        complemented = complemented != (share == FEED::ONE);
        u = data_a_to_d ? unate_at(h.m1, position) : CDB_UNATENESS_NO_DEPENDENCY;
      } else {
        const bool in_adder = position >= 0 && position <= 5;
        u = in_adder ? unate_at(~h.m2 ^ h.m1, position) : CDB_UNATENESS_NO_DEPENDENCY;
      }
      if (complemented) u = cut_swap_unateness(u);
      break;
    }
    case DB_CARRY_OUT: {
      const ADDER_HALVES h = adder_halves(CDB_LUTMASK(5, CUT_LCELL_UTIL::get_adder_lutmask(atom, true)));
      if (shared) {
        // The carry is the majority of the first half, the share-in and the carry-in.
        if (input == DB_SHARE_IN || input == DB_CARRY_IN) {
          u = CDB_UNATENESS_POSITIVE;
        } else if (!data_a_to_d) {
          u = CDB_UNATENESS_NO_DEPENDENCY;
        } else {
          const bool decides = carry == FEED::SIGNAL || share == FEED::SIGNAL || (carry == FEED::ONE) != (share == FEED::ONE);
          u = decides ? unate_at(h.m1, position) : CDB_UNATENESS_NO_DEPENDENCY;
        }
        break;
      }
      // The carry is the majority of M1, !M2 and the carry-in.
      if (input == DB_CARRY_IN) {
        u = CDB_UNATENESS_POSITIVE;
      } else if (input == DB_DATA_E || input == DB_DATA_G || input == DB_SHARE_IN) {
        u = CDB_UNATENESS_NO_DEPENDENCY;
      } else if (carry == FEED::SIGNAL) {
        const CDB_LUTMASK x = ~CDB_LUTMASK::imask(6, 4);
        u = unate_at((~x & ~h.m2 & h.m1) | (x & (~h.m2 | h.m1)), position);
      } else {
        u = unate_at(carry == FEED::ONE ? (~h.m2 | h.m1) : (~h.m2 & h.m1), position);
      }
      break;
    }
    default:
      cut_debug_printf(2, "%s", "Unknown output port type.  The default unateness is set to UNKNOWN.");
      break;
  }
  m_unateness = input_inverted(atom) ? cut_swap_unateness(u) : u;
}
