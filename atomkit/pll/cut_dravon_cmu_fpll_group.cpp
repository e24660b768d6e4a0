// CUT_DRAVON_CMU_FPLL_GROUP: a Dravon CMU fractional PLL atom and its reference-clock select atom
// for the generic PLL atoms of a feedback loop, and their parameters from the legal-value tables.
#include <array>

#include "atomkit/pll/cut_generic_pll_group.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_legal_value_tables.h"

// Replaces a loop's generic PLL atoms with an FPLL atom that takes its reference clock through a
// separate select atom. The constructor gathers the output atoms and locked terminals, and the
// position of an atom in output_generic_pll_atoms decides its counter number in the parameter
// moves and its outclk index in the port moves. check_conversion tries the request on the solver
// and gives a reason for a refusal. create_nodes has to run before the move, connect and set
// methods, which fetch the new atoms through fpll_atom and refclk_select_atom.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// A larger count needs more entries in each table below: std::array accepts a short initializer
// and fills the rest with zero values, so the compiler would not complain.
constexpr size_t k_counters = 4;

// Indexed by output position: the third output atom (i = 2) has its output clock frequency moved
// to CGA_TIME_IOPLL_T1_2.
constexpr std::array<CGA_TIME_DATA_ENUM, k_counters> k_t1 = {CGA_TIME_IOPLL_T1_0, CGA_TIME_IOPLL_T1_1,
                                                             CGA_TIME_IOPLL_T1_2, CGA_TIME_IOPLL_T1_3};
constexpr std::array<CGA_TIME_DATA_ENUM, k_counters> k_t2 = {CGA_TIME_IOPLL_T2_0, CGA_TIME_IOPLL_T2_1,
                                                             CGA_TIME_IOPLL_T2_2, CGA_TIME_IOPLL_T2_3};
// Must keep the same order as the two tables above, so that the three values of one output land on
// one counter.
constexpr std::array<CGA_INT_DATA_ENUM, k_counters> k_n = {CGA_INT_IOPLL_N_0, CGA_INT_IOPLL_N_1, CGA_INT_IOPLL_N_2,
                                                           CGA_INT_IOPLL_N_3};

}  // namespace

CUT_DRAVON_CMU_FPLL_GROUP::CUT_DRAVON_CMU_FPLL_GROUP(CDB_ATOM_NODE* generic_pll_atom_node)
    : CUT_GENERIC_PLL_GROUP(generic_pll_atom_node) {
  debug("CUT_DRAVON_CMU_FPLL_GROUP::CUT_DRAVON_CMU_FPLL_GROUP()...");
  // With no master there is no loop to walk. Both lists stay empty, and check_conversion and
  // create_nodes test for the same null.
  if (master_generic_pll_atom_node == nullptr) return;
  // Atoms are kept in the order the walk reports them, without a test for repeats. The clock
  // terminal is not needed here, as the outputs are not sorted by path.
  walk_feedback_fanout(&locked_oterms,
                       [this](CDB_ATOM_NODE* atom, CDB_ATOM_OTERM*) { output_generic_pll_atoms.push_back(atom); });
  // Without a connected clock output the PLL still stands for the master.
  if (output_generic_pll_atoms.empty()) output_generic_pll_atoms.push_back(master_generic_pll_atom_node);
}

// Empties the lists only; the output atoms are held as plain pointers and are not deleted here.
CUT_DRAVON_CMU_FPLL_GROUP::~CUT_DRAVON_CMU_FPLL_GROUP() {
  locked_oterms.clear();
  output_generic_pll_atoms.clear();
}

// Collects the reference and output frequencies into a request and lets the solver decide. The
// solution is local and dropped, so the caller gets only the yes or no and, if why is not null,
// the reason.
bool CUT_DRAVON_CMU_FPLL_GROUP::check_conversion(std::string* why) {
  auto refuse = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (master_generic_pll_atom_node == nullptr) return refuse("the generic PLL has no feedback master");
  if (!check_master_name(master_generic_pll_atom_node, why)) return false;
  // Four outputs pass and a fifth is refused. move_parameters would stop after the fourth, and
  // set_vco_frequency asserts on the same limit.
  if (output_generic_pll_atoms.size() > k_counters) return refuse("The API only support 4 PLL output counters");
  CDB_ATOM_NODE* generic = master_generic_pll_atom_node;
  // The order matters: || stops at the first failure, so the frequency is examined only once it is
  // known to be readable. The unchecked get_time_data below relies on this.
  if (!check_readable(generic, {CGA_TIME_REFCLK_FREQUENCY}, {}, {}, {}, why) ||
      !check_frequency(generic, CGA_TIME_REFCLK_FREQUENCY, why)) {
    return false;
  }
  PLL_GENERIC_REQUEST request;
  // The IOPLL group sends 0 in this field.
  request.pll_type = 1;
  cga_current_interface()->get_time_data(generic, CGA_TIME_REFCLK_FREQUENCY, &request.reference);
  // Tests all three values that move_parameters will take from an output, though only the
  // frequency enters the request.
  for (const CDB_ATOM_NODE* atom : output_generic_pll_atoms) {
    if (!check_readable(atom, {CGA_TIME_OUTPUT_CLOCK_FREQUENCY, CGA_TIME_GPLL_OUTPUT_TIME}, {CGA_INT_GPLL_OUTPUT_INT},
                        {}, {}, why) ||
        !check_frequency(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, why)) {
      return false;
    }
    BIG_TIME frequency;
    cga_current_interface()->get_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, &frequency);
    request.outputs.push_back(frequency);
  }
  // back() needs a non-empty list, which the constructor ensures by adding the master when the
  // walk finds no output. With at most four outputs this is also the atom move_parameters ends up
  // using as its source.
  CDB_ATOM_NODE* source = output_generic_pll_atoms.back();
  assignment_values(source, ACF_VAR_PLL_COMPENSATION_MODE);  // refuses a variable it cannot move
  assignment_values(source, ACF_VAR_PLL_GENERIC_SETTING_746);
  PLL_GENERIC_SOLUTION solution;
  return pll_solve_for_current_device(request, &solution, why);
}

// Returns the FPLL alone; the select atom is reached later through refclk_select_atom. Gives null,
// and creates nothing, without a master.
CDB_ATOM_NODE* CUT_DRAVON_CMU_FPLL_GROUP::create_nodes() {
  debug("CUT_DRAVON_CMU_FPLL_GROUP::create_nodes()...");
  if (master_generic_pll_atom_node == nullptr) return nullptr;
  CDB_ATOM_NODE* fpll = create_node(master_generic_pll_atom_node, CDB_ATOM_DRAVON_CMU_FPLL_ENUM);
  create_node(master_generic_pll_atom_node, CDB_ATOM_DRAVON_CMU_FPLL_REFCLK_SELECT_ENUM);
  return fpll;
}

void CUT_DRAVON_CMU_FPLL_GROUP::move_parameters() {
  debug("CUT_DRAVON_CMU_FPLL_GROUP::move_parameters()...");
  CDB_ATOM_NODE* fpll = fpll_atom();
  CDB_ATOM_NODE* generic = get_generic_atom(fpll, 0);
  move_time_parameter(generic, fpll, CGA_TIME_REFCLK_FREQUENCY);
  // Follows the loop below, so the assignments come from the last output moved: with three
  // outputs, the atom at index 2. It stays the generic atom if the list is empty.
  CDB_ATOM_NODE* source = generic;
  size_t i = 0;
  // The bound on i keeps the table lookups inside their four entries.
  for (auto it = output_generic_pll_atoms.begin(); it != output_generic_pll_atoms.end() && i < k_counters; ++it, ++i) {
    CDB_ATOM_NODE* atom = *it;
    CUT_ASSERT_TEXT(atom != nullptr, "generic_pll_atom_node != NULL");
    move_time_parameter(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, fpll, k_t1[i]);
    move_time_parameter(atom, CGA_TIME_GPLL_OUTPUT_TIME, fpll, k_t2[i]);
    move_int_parameter(atom, CGA_INT_GPLL_OUTPUT_INT, fpll, k_n[i]);
    source = atom;
  }
  move_assignments(source, fpll, ACF_VAR_PLL_COMPENSATION_MODE);
  move_assignments(source, fpll, ACF_VAR_PLL_GENERIC_SETTING_746);
}

// Splits the generic ports over two atoms: the reference clock goes to the select atom, the reset,
// feedback, output clocks and locked ports to the FPLL. The FPLL's own reference input is left for
// connect_ports.
void CUT_DRAVON_CMU_FPLL_GROUP::move_ports() {
  debug("CUT_DRAVON_CMU_FPLL_GROUP::move_ports()...");
  CDB_ATOM_NODE* fpll = fpll_atom();
  CDB_ATOM_NODE* generic = get_generic_atom(fpll, 0);
  CDB_ATOM_NODE* select = refclk_select_atom();
  move_port(generic, k_generic_refclk, 0, select, DB_PLL_REFCLK, 0);
  move_port(generic, k_generic_reset, 0, fpll, DB_IOPLL_RESET, 0);
  move_port(generic, k_generic_fbclk, 0, fpll, DB_IOPLL_FBCLK, 0);
  move_port(generic, k_generic_fboutclk, 0, fpll, DB_IOPLL_FBOUT, 0);
  unsigned short k = 0;
  // k runs in step with i in move_parameters, so the atom on outclk 2 is the one whose values sit
  // in the third table entries.
  for (CDB_ATOM_NODE* atom : output_generic_pll_atoms) move_port(atom, k_generic_outclk, 0, fpll, DB_PLL_OUTCLK, k++);
  move_locked_ports(generic, locked_oterms, fpll);
}

// Closes the reference path that move_ports left open: the select atom's output 0 drives the
// FPLL's reference input.
void CUT_DRAVON_CMU_FPLL_GROUP::connect_ports() {
  debug("CUT_DRAVON_CMU_FPLL_GROUP::connect_ports()...");
  CDB_ATOM_NODE* fpll = fpll_atom();
  CDB_ATOM_NODE* select = refclk_select_atom();
  connect_port(select, DB_PLL_OUTCLK, 0, fpll, DB_PLL_REFCLK, 0);
}

void CUT_DRAVON_CMU_FPLL_GROUP::set_parameters() {
  CDB_ATOM_NODE* fpll = fpll_atom();
  CDB_ATOM_NODE* select = refclk_select_atom();
  CDB_ATOM_NODE* generic = get_generic_atom(fpll, 0);
  debug("CUT_DRAVON_CMU_FPLL_GROUP::set_parameters()...");
  // The asserted condition is itself the call that stores the value, so removing the assertion
  // would remove the setting.
  CUT_ASSERT_TEXT(cga_current_interface()->set_enum_data(select, CGA_ENUM_CMU_FPLL_PLL_CLKIN_0_SRC,
                                                         CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL),
                  "cga_current_interface()->set_enum_data(cmu_fpll_refclk_select_atom_node, "
                  "CGA_ENUM_CMU_FPLL_PLL_CLKIN_0_SRC, CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL)");
  CUT_ASSERT_TEXT(cga_current_interface()->set_enum_data(select, CGA_ENUM_CMU_FPLL_REFCLK_SELECT0,
                                                         CDB_REFCLK_SELECT_LVPECL),
                  "cga_current_interface()->set_enum_data(cmu_fpll_refclk_select_atom_node, "
                  "CGA_ENUM_CMU_FPLL_REFCLK_SELECT0, CDB_REFCLK_SELECT_LVPECL)");
  // The VCO frequency goes in before the other FPLL parameters, because their queries are handed
  // the FPLL atom and can depend on what it already holds.
  set_vco_frequency(generic, fpll);
  set_refclk_select_parameters(select);
  set_cmu_fpll_parameters(fpll);
}

void CUT_DRAVON_CMU_FPLL_GROUP::set_vco_frequency(CDB_ATOM_NODE* generic, CDB_ATOM_NODE* fpll) {
  // Nine places, as in the IOPLL group, which calls the same table function. With two outputs,
  // slots[0] and slots[1] are filled and the other seven stay null.
  const CDB_ATOM_NODE* slots[9] = {};
  const CDB_ATOM_NODE* more[9] = {};
  // Has to precede the fill loop, which has no bound of its own.
  CUT_ASSERT_TEXT(output_generic_pll_atoms.size() <= k_counters, "The API only support 4 PLL output counters");
  CUT_ASSERT_TEXT(generic != nullptr, "generic_pll_atom_node != NULL");
  size_t k = 0;
  for (const CDB_ATOM_NODE* atom : output_generic_pll_atoms) slots[k++] = atom;
  std::vector<BIG_TIME> list;
  // The trailing 1 equals the pll_type that check_conversion requests; the IOPLL group leaves this
  // argument out.
  cal_get_pll_output_clock_frequency_generic_pll_legal_values(k_pll_config_selector, generic, nullptr, slots, more,
                                                              &list, 1);
  set_first_legal_value(fpll, CGA_TIME_VCO_FREQUENCY, list,
                        "cga_current_interface()->set_time_data(cmu_fpll_atom_node, CGA_TIME_VCO_FREQUENCY, "
                        "*pll_output_clock_frequency_legal_values.begin())");
}

void CUT_DRAVON_CMU_FPLL_GROUP::set_refclk_select_parameters(CDB_ATOM_NODE* select) {
// A row's key is pasted into the name of the table function, and the braces give each row its own
// list, so rows of different kinds can reuse the name. The query receives no atom, so earlier
// settings on the select atom are not passed to it.
#define PLL_STEP_CMU_SEL(key, kind, parameter)                                                         \
  {                                                                                                    \
    PLL_LIST_OF_##kind list;                                                                           \
    cal_get_cmu_fpll_refclk_select_##key##_dravon_pll_config_legal_values(k_pll_config_selector, &list); \
    set_first_legal_value(select, parameter, list,                                                     \
                          "cga_current_interface()->set_data(cmu_fpll_refclk_select_atom_node, " #parameter \
                          ", *" #key "_legal_values.begin())");                                       \
  }
#include "atomkit/pll/cut_pll_legal_steps.h"
}

void CUT_DRAVON_CMU_FPLL_GROUP::set_cmu_fpll_parameters(CDB_ATOM_NODE* fpll) {
// Unlike the select steps, this query is given the atom being set, so the order of the rows can
// change the result. #key and #parameter put the row's names into the failure text.
#define PLL_STEP_CMU(key, kind, parameter)                                                              \
  {                                                                                                     \
    PLL_LIST_OF_##kind list;                                                                            \
    cal_get_cmu_fpll_##key##_dravon_pll_config_legal_values(k_pll_config_selector, fpll, &list);        \
    set_first_legal_value(fpll, parameter, list,                                                        \
                          "cga_current_interface()->set_data(cmu_fpll_atom_node, " #parameter ", *" #key \
                          "_legal_values.begin())");                                                   \
  }
#include "atomkit/pll/cut_pll_legal_steps.h"
}
