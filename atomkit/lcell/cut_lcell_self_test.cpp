// The logic-cell utilities' self test on a prepared design: switches choose the test (logic types,
// cell creation, inversion absorption, input rotation), atom names choose the case. Results are
// debug lines; the creation, inversion and rotation tests edit the netlist.
//
// Each numbered case runs once per process (the legality check calls the test for every atom), so
// the case flags and the sources saved by the creation cases live as long as the process. The test
// assumes one caller at a time, as the legality check does.
#include <bitset>
#include <cctype>
#include <optional>

#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_lcell_self_test.h"
#include "cut_lcell_truth_table.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"

using namespace platform::cut_lc;

namespace {

constexpr unsigned k_case_flags = 100;

struct SELF_TEST_STATE {
  std::bitset<k_case_flags> done;
  std::vector<CDB_ATOM_OTERM*> saved_sources;
};

SELF_TEST_STATE& state() {
  static SELF_TEST_STATE s_state;
  return s_state;
}

// The last "|" component of a path.
std::string leaf_of(const std::string& path) {
  const size_t bar = path.rfind('|');
  return bar == std::string::npos ? path : path.substr(bar + 1);
}

// The name the cases are read from: the leaf of the atom's instance name (of its own name without one).
std::string unit_name(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  return name != nullptr ? name->get_name() : leaf_of(atom->get_name());
}

const char* logic_type_name(CUT_LCELL_UTIL::COMB_LOGIC_TYPE type) {
  static constexpr const char* k_names[] = {"CONSTANT", "WIRE", "INVERTER", "AND",
                                            "OR",       "NAND", "NOR",      "COMPLEX"};
  return k_names[static_cast<int>(type)];
}

// Whether a mask of the cell drives the output: a design read from a file may give a logic cell
// outputs of other kinds, which have no logic type.
bool mask_drives(const CDB_ATOM_OTERM* oterm) {
  return used_as(oterm, DB_COMB_OUT) || used_as(oterm, DB_SUM_OUT) || used_as(oterm, DB_CARRY_OUT) ||
         used_as(oterm, DB_SHARE_OUT);
}

void logic_type_test(CDB_ATOM_NODE* atom) {
  const std::string name = unit_name(atom);
  // A logic cell of a primitive without a LUT has no logic type either.
  if (!readable_cell(atom)) {
    cut_debug_line("CUT_LCELL_UTIL Test: Atom %s not eligible for logic type test.", name);
    return;
  }
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (!has_fanout(oterm) || !mask_drives(oterm)) continue;
    cut_debug_line("CUT_LCELL_UTIL Test:  %15s (%20s)  type= %s", name, leaf_of(oterm->get_name()),
                   logic_type_name(CUT_LCELL_UTIL::get_logic_type_at_oterm(oterm)));
  }
}

// ---- creation cases

enum class MADE { GND, VCC, WIRE, INVERTER, SPECIFIED };

struct CREATION_CASE {
  const char* prefix;
  MADE made;
  unsigned inputs;
  uint64_t table;
  const char* line;
};

constexpr CREATION_CASE k_creation_cases[] = {
    {"buf0", MADE::GND, 0, 0, "CUT_LCELL_UTIL Test: Inserted GND lcell before buf0."},
    {"buf1", MADE::VCC, 0, 0, "CUT_LCELL_UTIL Test: Inserted VCC lcell before buf1."},
    {"buf2", MADE::WIRE, 0, 0, "CUT_LCELL_UTIL Test: Inserted wire lcell before buf2."},
    {"buf3", MADE::INVERTER, 0, 0, "CUT_LCELL_UTIL Test: Inserted inverter lcell before buf3."},
    {"buf4", MADE::SPECIFIED, 0, 0xF0, "CUT_LCELL_UTIL Test: Inserted specified 0-input lcell before buf4."},
    {"buf5", MADE::SPECIFIED, 1, 0xF5, "CUT_LCELL_UTIL Test: Inserted specified 1-input lcell before buf5."},
    {"buf6", MADE::SPECIFIED, 2, 0xF2, "CUT_LCELL_UTIL Test: Inserted specified 2-input lcell before buf6."},
    {"buf7", MADE::SPECIFIED, 3, 0xFAE, "CUT_LCELL_UTIL Test: Inserted specified 3-input lcell before buf7."},
    {"buf8", MADE::SPECIFIED, 4, 0xF0CAE,
     "CUT_LCELL_UTIL Test: Inserted specified 4-input lcell before buf8."},
    {"buf9", MADE::SPECIFIED, 5, 0xFAAAA0CAE,
     "CUT_LCELL_UTIL Test: Inserted specified 5-input lcell before buf9."},
    {"bufa", MADE::SPECIFIED, 6, 0x1, "CUT_LCELL_UTIL Test: Inserted specified 6-input lcell before bufa."},
};

void creation_test(CDB_ATOM_NODE* atom) {
  SELF_TEST_STATE& s = state();
  const std::string name = unit_name(atom);
  const CREATION_CASE* found = nullptr;
  unsigned flag = 0;
  for (; flag < std::size(k_creation_cases); ++flag) {
    if (name.compare(0, 4, k_creation_cases[flag].prefix) == 0 && !s.done[flag]) {
      found = &k_creation_cases[flag];
      break;
    }
  }
  if (found == nullptr) return;
  // A specified cell reads one saved source per input; without enough of them the case cannot be built.
  if (found->made == MADE::SPECIFIED && s.saved_sources.size() + 1 < found->inputs) {
    cut_debug_line("CUT_LCELL_UTIL Test: Atom %s needs %u saved sources for its case.", name, found->inputs);
    return;
  }
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  CUT_LC_CHECK(netlist != nullptr, "netlist!=0");
  // The new cell is made for the current device's family; the legality check may run with none current.
  const DEV_FAMILY_ENUM family = current_family();
  if (family == DEV_FAMILY_INVALID) {
    cut_debug_line("CUT_LCELL_UTIL Test: Atom %s has no family to make its cell for.", name);
    return;
  }

  // The case moves the atom's dataa driver to the new cell: a design read from a file may give the
  // atom no dataa driven by an atom (a constant, nothing, or a blackbox that drives nothing inside).
  CDB_ATOM_ITERM* dataa = atom->get_input_term_by_type(DB_DATA_A, 0);
  CDB_ATOM_OTERM* src =
      cdb_iterm_is_connected(dataa, false) && !dataa->is_constant() ? dataa->get_source(k_flat) : nullptr;
  HDB_INSTANCE_NAME* iname = platform::cut_get_atom_iname(atom);
  if (src == nullptr || iname == nullptr) {
    cut_debug_line("CUT_LCELL_UTIL Test: Atom %s has no dataa driven by an atom for its case.", name);
    return;
  }
  HDB_INSTANCE_NAME* new_iname = HDB_INSTANCE_NAME::create_synthesized_name(
      iname->get_parent(), iname->get_name() + "_new", true, true, nullptr);
  CUT_LC_CHECK(new_iname != nullptr, "new_iname!=0");
  s.saved_sources.push_back(src);
  dataa->disconnect_from_source();

  CDB_ATOM_NODE* made = nullptr;
  switch (found->made) {
    case MADE::GND:
      made = CUT_LCELL_UTIL::create_gnd_lcell_atom(family, new_iname, nullptr, dataa, netlist);
      break;
    case MADE::VCC:
      made = CUT_LCELL_UTIL::create_vcc_lcell_atom(family, new_iname, nullptr, dataa, netlist);
      break;
    case MADE::WIRE:
      made = CUT_LCELL_UTIL::create_wire_lcell_atom(family, new_iname, nullptr, s.saved_sources.back(), dataa,
                                                    netlist);
      break;
    case MADE::INVERTER:
      made = CUT_LCELL_UTIL::create_inverter_lcell_atom(family, new_iname, nullptr, s.saved_sources.back(),
                                                        dataa, netlist);
      break;
    case MADE::SPECIFIED:
      made = CUT_LCELL_UTIL::create_specified_lcell_atom(family, new_iname, nullptr, found->inputs,
                                                         found->table, true, dataa, netlist);
      break;
  }
  CUT_LC_CHECK(made != nullptr, "new_atom!=0");
  cut_debug_line("%s", found->line);
  for (unsigned j = 0; found->made == MADE::SPECIFIED && j < found->inputs; ++j) {
    CDB_ATOM_ITERM* input = made->get_input_term_by_type(data_port(j), 0);
    CUT_LC_CHECK(input != nullptr, "iterm!=0");
    s.saved_sources[j]->insert_fanout(input);
  }
  s.done[flag] = true;
}

// ---- inversion and rotation cases: "quo" or "lc_" names ending in a two-digit case number

// The case number of a test atom, or nothing (the atom is skipped) when its name does not follow
// the scheme. A name with the prefix but no number is a failed case.
std::optional<unsigned> numbered_case(const CDB_ATOM_NODE* atom) {
  const std::string name = unit_name(atom);
  if (name.compare(0, 3, "quo") != 0 && name.compare(0, 3, "lc_") != 0) return std::nullopt;
  unsigned n = 0;
  if (!CUT_LCELL_UTIL::parse_test_case_number(name, &n)) {
    cut_debug_line("CUT_LCELL_UTIL Test: Atom %s has no case number (two decimal digits at its end).", name);
    return std::nullopt;
  }
  if (state().done[n]) return std::nullopt;
  return n;
}

void inversion_test(CDB_ATOM_NODE* atom) {
  const std::optional<unsigned> n = numbered_case(atom);
  if (!n) return;
  for (unsigned l = 0; l < 7; ++l) {
    const DB_INPUT_PORT_TYPE port = data_port(l);
    if (!has_iport(atom, port)) continue;
    CDB_ATOM_ITERM* term = iterm_of(atom, port);
    if (!connected(term) || !CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(term)) continue;
    // The cases invert inputs that logic cells drive; a design read from a file may drive one by
    // another atom, or by none (a blackbox that drives nothing inside).
    const CDB_ATOM_OTERM* src = term->get_source(k_flat);
    if (src == nullptr || !CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(src->get_my_node())) {
      cut_debug_line("CUT_LCELL_UTIL Test: Input %i not inverted: no logic cell drives it", static_cast<int>(l));
      continue;
    }
    term->set_inverted(true);
    cut_debug_line("CUT_LCELL_UTIL Test: Input %i inverted", static_cast<int>(l));
  }
  CUT_LCELL_UTIL::process_inverted_lut_inputs(atom);
  state().done[*n] = true;
}

struct ROTATION_PAIR {
  DB_INPUT_PORT_TYPE first, second;
};

// The ports each case number exchanges (cases 0 to 31).
constexpr ROTATION_PAIR k_rotation_pairs[32] = {
    {DB_DATA_A, DB_DATA_B}, {DB_DATA_A, DB_DATA_C}, {DB_DATA_A, DB_DATA_D}, {DB_DATA_A, DB_DATA_E},
    {DB_DATA_A, DB_DATA_F}, {DB_DATA_B, DB_DATA_C}, {DB_DATA_B, DB_DATA_D}, {DB_DATA_B, DB_DATA_E},
    {DB_DATA_B, DB_DATA_F}, {DB_DATA_C, DB_DATA_D}, {DB_DATA_C, DB_DATA_E}, {DB_DATA_C, DB_DATA_F},
    {DB_DATA_D, DB_DATA_E}, {DB_DATA_D, DB_DATA_F}, {DB_DATA_E, DB_DATA_F}, {DB_DATA_A, DB_DATA_G},
    {DB_DATA_B, DB_DATA_A}, {DB_DATA_C, DB_DATA_G}, {DB_DATA_A, DB_DATA_B}, {DB_DATA_A, DB_DATA_C},
    {DB_DATA_D, DB_DATA_F}, {DB_DATA_A, DB_DATA_D}, {DB_DATA_A, DB_DATA_F}, {DB_CARRY_IN, DB_DATA_A},
    {DB_DATA_A, DB_DATA_B}, {DB_DATA_A, DB_DATA_C}, {DB_DATA_B, DB_DATA_C}, {DB_DATA_A, DB_DATA_F},
    {DB_DATA_A, DB_DATA_F}, {DB_DATA_A, DB_DATA_F}, {DB_DATA_D, DB_DATA_F}, {DB_DATA_D, DB_DATA_F},
};

void rotation_test(CDB_ATOM_NODE* atom) {
  const std::optional<unsigned> n = numbered_case(atom);
  if (!n) return;
  // A number past the table names no pair of ports: the case fails instead of asking for ports that
  // no cell has.
  const bool rotated =
      *n < std::size(k_rotation_pairs) && CUT_LCELL_UTIL::rotate_inputs_if_possible(
                                              atom, k_rotation_pairs[*n].first, k_rotation_pairs[*n].second);
  cut_debug_line(
      rotated ? "CUT_LCELL_UTIL Test: Lcell %i rotated" : "CUT_LCELL_UTIL Test: Lcell %i NOT rotated",
      static_cast<int>(*n));
  state().done[*n] = true;
}

}  // namespace

namespace platform::cut_lc {

void reset_lcell_self_test_state() {
  state() = SELF_TEST_STATE();
}

}  // namespace platform::cut_lc

bool CUT_LCELL_UTIL::parse_test_case_number(const std::string& unit_name, unsigned* number) {
  if (unit_name.size() < 2 || number == nullptr) return false;
  const unsigned char tens = static_cast<unsigned char>(unit_name[unit_name.size() - 2]);
  const unsigned char ones = static_cast<unsigned char>(unit_name.back());
  if (!std::isdigit(tens) || !std::isdigit(ones)) return false;
  *number = static_cast<unsigned>(tens - '0') * 10 + static_cast<unsigned>(ones - '0');
  return true;
}

void CUT_LCELL_UTIL::run_lcell_util_test(CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  static const platform::CFG_CACHED_BOOL s_logic_type("cut_lcell_util_test_logic_type", false);
  static const platform::CFG_CACHED_BOOL s_creation("cut_lcell_util_test_lcell_creation", false);
  static const platform::CFG_CACHED_BOOL s_inversions("cut_lcell_util_test_inversions", false);
  if (s_logic_type.get()) {
    logic_type_test(atom);
  } else if (s_creation.get()) {
    creation_test(atom);
  } else if (s_inversions.get()) {
    inversion_test(atom);
  } else {
    rotation_test(atom);
  }
}
