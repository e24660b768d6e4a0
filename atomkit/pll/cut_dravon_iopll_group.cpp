// CUT_DRAVON_IOPLL_GROUP: one Dravon IOPLL atom for the generic PLL atoms of a feedback loop; its
// output records, the parameter, assignment and port moves, and the parameter setting through the
// generic PLL converter or the legal-value tables.
#include <array>

#include "atomkit/pll/cut_generic_pll_group.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_generic_converter.h"
#include "platform/pll/pll_legal_value_tables.h"

// Folds a loop's generic PLL atoms into a single IOPLL atom. The constructor stores the outputs in
// output_records, a set ordered by output path, and that order gives each output its counter
// number, its outclk index and its slot in the VCO query. check_conversion looks for a reason to
// refuse, create_nodes makes the atom, and the moves carry over parameters, assignments and ports.
// Parameters have to move before ports, because the choice of feedback port reads the compensation
// mode through the IOPLL's name. set_parameters then finishes by the route that the
// cut_use_generic_pll_converter switch selects, and check_conversion consults the same switch.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// Sizes the five tables below and the slot arrays of set_vco_frequency, and bounds the walks over
// output_records that index the tables.
constexpr size_t k_counters = 9;

// The IOPLL's per-counter parameters.
constexpr std::array<CGA_TIME_DATA_ENUM, k_counters> k_t1 = {
    CGA_TIME_IOPLL_T1_0, CGA_TIME_IOPLL_T1_1, CGA_TIME_IOPLL_T1_2, CGA_TIME_IOPLL_T1_3, CGA_TIME_IOPLL_T1_4,
    CGA_TIME_IOPLL_T1_5, CGA_TIME_IOPLL_T1_6, CGA_TIME_IOPLL_T1_7, CGA_TIME_IOPLL_T1_8};
// All five tables share one index: the record at position 3 fills T1_3, T2_3, N_3, OUTPUT_TEXT_3
// and OUTPUT_FLAG_3, so their entries must stay in the same order.
constexpr std::array<CGA_TIME_DATA_ENUM, k_counters> k_t2 = {
    CGA_TIME_IOPLL_T2_0, CGA_TIME_IOPLL_T2_1, CGA_TIME_IOPLL_T2_2, CGA_TIME_IOPLL_T2_3, CGA_TIME_IOPLL_T2_4,
    CGA_TIME_IOPLL_T2_5, CGA_TIME_IOPLL_T2_6, CGA_TIME_IOPLL_T2_7, CGA_TIME_IOPLL_T2_8};
constexpr std::array<CGA_INT_DATA_ENUM, k_counters> k_n = {
    CGA_INT_IOPLL_N_0, CGA_INT_IOPLL_N_1, CGA_INT_IOPLL_N_2, CGA_INT_IOPLL_N_3, CGA_INT_IOPLL_N_4,
    CGA_INT_IOPLL_N_5, CGA_INT_IOPLL_N_6, CGA_INT_IOPLL_N_7, CGA_INT_IOPLL_N_8};
constexpr std::array<CGA_STRING_DATA_ENUM, k_counters> k_s = {
    CGA_STRING_IOPLL_OUTPUT_TEXT_0, CGA_STRING_IOPLL_OUTPUT_TEXT_1, CGA_STRING_IOPLL_OUTPUT_TEXT_2,
    CGA_STRING_IOPLL_OUTPUT_TEXT_3, CGA_STRING_IOPLL_OUTPUT_TEXT_4, CGA_STRING_IOPLL_OUTPUT_TEXT_5,
    CGA_STRING_IOPLL_OUTPUT_TEXT_6, CGA_STRING_IOPLL_OUTPUT_TEXT_7, CGA_STRING_IOPLL_OUTPUT_TEXT_8};
constexpr std::array<CGA_BOOL_DATA_ENUM, k_counters> k_b = {
    CGA_BOOL_IOPLL_OUTPUT_FLAG_0, CGA_BOOL_IOPLL_OUTPUT_FLAG_1, CGA_BOOL_IOPLL_OUTPUT_FLAG_2,
    CGA_BOOL_IOPLL_OUTPUT_FLAG_3, CGA_BOOL_IOPLL_OUTPUT_FLAG_4, CGA_BOOL_IOPLL_OUTPUT_FLAG_5,
    CGA_BOOL_IOPLL_OUTPUT_FLAG_6, CGA_BOOL_IOPLL_OUTPUT_FLAG_7, CGA_BOOL_IOPLL_OUTPUT_FLAG_8};

// Inputs that take nothing from the generic atoms; move_ports ties each of them to a constant.
constexpr DB_INPUT_PORT_TYPE k_vcc_inputs[] = {DB_IOPLL_VCC_IN_14262, DB_IOPLL_VCC_IN_14263, DB_IOPLL_VCC_IN_14264,
                                               DB_IOPLL_VCC_IN_14274, DB_IOPLL_VCC_IN_761,   DB_IOPLL_VCC_IN_2231,
                                               DB_IOPLL_VCC_IN_14281};

// The compensation-mode parameter of an option value; -1 for a value without one.
int compensation_parameter(int option) {
  // Maps case by case rather than casting, so the result does not rest on the numeric values of
  // the option enum. No case gives 2 or 3. A result of -1 makes check_conversion refuse and
  // move_parameters assert.
  switch (option) {
    case ACF_ENUM_VALUE_PLL_COMP_MODE_1: return 1;
    case ACF_ENUM_VALUE_PLL_COMP_MODE_0: return 0;
    case ACF_ENUM_VALUE_PLL_COMP_MODE_6: return 6;
    case ACF_ENUM_VALUE_PLL_COMP_MODE_5: return 5;
    case ACF_ENUM_VALUE_PLL_COMP_MODE_7: return 7;
    case ACF_ENUM_VALUE_PLL_COMP_MODE_4: return 4;
    default: return -1;
  }
}

// Looks the option up by the atom's instance name, so the answer depends on which atom is asked. A
// null atom or one without a name gives null, which callers treat as no mode being set.
const HDB_ENUM_OPTION* compensation_option(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom != nullptr ? atom->get_instance_name() : nullptr;
  return name != nullptr ? HDB_ENUM_OPTION::get_single_option(name, ACF_VAR_PLL_COMPENSATION_MODE, true) : nullptr;
}


}  // namespace

CUT_DRAVON_IOPLL_GROUP::CUT_DRAVON_IOPLL_GROUP(CDB_ATOM_NODE* generic_pll_atom_node)
    : CUT_GENERIC_PLL_GROUP(generic_pll_atom_node) {
  debug("CUT_DRAVON_IOPLL_GROUP::CUT_DRAVON_IOPLL_GROUP()...");
  // The record set stays empty without a master, and check_conversion and create_nodes stop on the
  // same null.
  if (master_generic_pll_atom_node == nullptr) return;
  // The set orders the records by path, so counter numbers do not follow the order of the walk.
  walk_feedback_fanout(&locked_oterms, [this](CDB_ATOM_NODE* atom, CDB_ATOM_OTERM* clock) {
    IOPLL_OUTPUT_RECORD record{platform::cut_get_oterm_hpath(clock), atom};
    // A record that clashes with one already in the set is not added, which would leave an output
    // without a counter. The first such path is kept so that check_conversion can refuse the loop
    // and name it.
    if (!output_records.insert(record).second && !m_shared_output_path) m_shared_output_path = record.name;
  });
  // Without a connected clock output the IOPLL still stands for the master.
  if (output_records.empty()) output_records.insert({std::string(), master_generic_pll_atom_node});
}

CUT_DRAVON_IOPLL_GROUP::~CUT_DRAVON_IOPLL_GROUP() {
  locked_oterms.clear();
  output_records.clear();
}

// Gives the atom of the last record that has a counter, or the generic atom if there are no
// records. With three records it is the third one's atom, with eleven the ninth's.
// check_conversion and move_parameters both call it, so the atom tested is the atom moved from.
CDB_ATOM_NODE* CUT_DRAVON_IOPLL_GROUP::parameter_source(CDB_ATOM_NODE* generic) const {
  CDB_ATOM_NODE* last = generic;
  size_t i = 0;
  for (auto it = output_records.begin(); it != output_records.end() && i < k_counters; ++it, ++i) {
    last = it->generic_pll_atom_node;
  }
  return last;
}

// Looks for conditions that would make later steps assert or fail, then asks the converter or the
// solver whether the frequencies can be met. A null why is allowed for the refusals made here; the
// helpers receive the pointer as it is.
bool CUT_DRAVON_IOPLL_GROUP::check_conversion(std::string* why) {
  auto refuse = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (master_generic_pll_atom_node == nullptr) return refuse("the generic PLL has no feedback master");
  CDB_ATOM_NODE* generic = master_generic_pll_atom_node;
  if (!check_master_name(master_generic_pll_atom_node, why)) return false;
  if (m_shared_output_path) {
    return refuse("two clock outputs of its loop have the path \"" + *m_shared_output_path +
                  "\", and the outputs are ordered by their paths");
  }
  // Readability comes first, since || skips the frequency test after a failure. The get_time_data
  // calls further down ignore their result and depend on these tests.
  if (!check_readable(generic, {CGA_TIME_REFCLK_FREQUENCY}, {}, {}, {}, why) ||
      !check_frequency(generic, CGA_TIME_REFCLK_FREQUENCY, why)) {
    return false;
  }
  std::vector<BIG_TIME> outputs;
  size_t i = 0;
  for (auto it = output_records.begin(); it != output_records.end() && i < k_counters; ++it, ++i) {
    const CDB_ATOM_NODE* atom = it->generic_pll_atom_node;
    // Covers all five values that move_parameters takes from an output, although only the
    // frequency is used here.
    if (!check_readable(atom, {CGA_TIME_OUTPUT_CLOCK_FREQUENCY, CGA_TIME_GPLL_OUTPUT_TIME}, {CGA_INT_GPLL_OUTPUT_INT},
                        {CGA_STRING_GPLL_OUTPUT_TEXT}, {CGA_BOOL_GPLL_OUTPUT_FLAG}, why) ||
        !check_frequency(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, why)) {
      return false;
    }
    BIG_TIME frequency;
    cga_current_interface()->get_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, &frequency);
    outputs.push_back(frequency);
  }
  CDB_ATOM_NODE* source = parameter_source(generic);
  // move_parameters asserts that this flag can be read, so an unreadable one is refused in
  // advance.
  if (!check_readable(source, {}, {}, {}, {CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER}, why)) return false;
  // The compensation mode the IOPLL will read: a value moved from the generic atom, or one its name
  // inherits from above the master.
  std::vector<std::string> modes = assignment_values(source, ACF_VAR_PLL_COMPENSATION_MODE);
  assignment_values(source, ACF_VAR_PLL_GENERIC_SETTING_746);  // refuses a variable it cannot move
  // Each assigned value needs a parameter number, because a -1 would trip the assertion in
  // move_parameters.
  for (const std::string& text : modes) {
    if (compensation_parameter(acf_string_to_enum_type_enum(text)) < 0) {
      return refuse("the compensation mode " + text + " is not supported");
    }
  }
  // Reached only when the source has no value of its own to move. The lookup uses the generic
  // atom's name here, while move_parameters repeats it with the IOPLL's name.
  if (modes.empty()) {
    if (const HDB_ENUM_OPTION* option = compensation_option(generic)) {
      if (compensation_parameter(option->get_value()) < 0) {
        const char* text = platform::acf_enum_value_to_string(option->get_value());
        // The text may be null, and appending a null pointer to a std::string is undefined, hence
        // the question mark.
        return refuse(std::string("the compensation mode ") + (text != nullptr ? text : "?") + " is not supported");
      }
    }
  }
  BIG_TIME reference;
  cga_current_interface()->get_time_data(generic, CGA_TIME_REFCLK_FREQUENCY, &reference);
  // Uses the same switch and default as set_parameters, so the frequencies are judged by the route
  // that will later set them.
  if (cfg_is_on("cut_use_generic_pll_converter", true)) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* basic = device->get_basic_info();
    std::shared_ptr<PLL_GENERIC_PLL_CONVERTER> converter = PLL_GENERIC_PLL_CONVERTER::create(
        basic->get_family_enum(), CDB_ATOM_DRAVON_IOPLL_ENUM,
        DEV_PART_MANAGER().get_marketing_speed_of(basic->get_part_enum()));
    if (converter == nullptr) return refuse("the device has no PLL tables for an IOPLL");
    return converter->check(reference, outputs, why);
  }
  // outputs was cut to nine entries above, so the solver could not notice a tenth record. The
  // count has to be tested on the set itself.
  if (output_records.size() > k_counters) return refuse("The API only support 9 PLL output counters");
  PLL_GENERIC_REQUEST request;
  // The CMU FPLL group sends 1 in this field.
  request.pll_type = 0;
  request.reference = reference;
  request.outputs = outputs;
  PLL_GENERIC_SOLUTION solution;
  // Only the success and the reason are used; the solution is dropped.
  return pll_solve_for_current_device(request, &solution, why);
}

// One atom is enough here, as the reference clock enters the IOPLL directly. Without a master
// nothing is created and null is returned.
CDB_ATOM_NODE* CUT_DRAVON_IOPLL_GROUP::create_nodes() {
  debug("CUT_DRAVON_IOPLL_GROUP::create_nodes()...");
  if (master_generic_pll_atom_node == nullptr) return nullptr;
  return create_node(master_generic_pll_atom_node, CDB_ATOM_DRAVON_IOPLL_ENUM);
}

// Takes the reference frequency from the generic atom, five values from each output, and the
// assignments and the fractional flag from the atom that parameter_source picks.
void CUT_DRAVON_IOPLL_GROUP::move_parameters() {
  debug("CUT_DRAVON_IOPLL_GROUP::move_parameters()...");
  CDB_ATOM_NODE* iopll = iopll_atom();
  CDB_ATOM_NODE* generic = get_generic_atom(iopll, 0);
  move_time_parameter(generic, iopll, CGA_TIME_REFCLK_FREQUENCY);
  size_t i = 0;
  // Walks the records in path order and stops after nine, the length of the tables.
  // check_conversion and parameter_source use the same bound.
  for (auto it = output_records.begin(); it != output_records.end() && i < k_counters; ++it, ++i) {
    const CDB_ATOM_NODE* atom = it->generic_pll_atom_node;
    CUT_ASSERT_TEXT(atom != nullptr, "generic_pll_atom_node != NULL");
    move_time_parameter(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, iopll, k_t1[i]);
    move_time_parameter(atom, CGA_TIME_GPLL_OUTPUT_TIME, iopll, k_t2[i]);
    move_int_parameter(atom, CGA_INT_GPLL_OUTPUT_INT, iopll, k_n[i]);
    move_string_parameter(atom, CGA_STRING_GPLL_OUTPUT_TEXT, iopll, k_s[i]);
    move_bool_parameter(atom, CGA_BOOL_GPLL_OUTPUT_FLAG, iopll, k_b[i]);
  }
  CDB_ATOM_NODE* source = parameter_source(generic);
  // Both moves come before the compensation lookup below, which goes by the IOPLL's name and would
  // otherwise miss a mode assigned to the source.
  move_assignments(source, iopll, ACF_VAR_PLL_GENERIC_SETTING_746);
  move_assignments(source, iopll, ACF_VAR_PLL_COMPENSATION_MODE);
  // If no option is found, CGA_ENUM_COMPENSATION_MODE is not written here. An option of
  // PLL_COMP_MODE_6 writes 6.
  if (const HDB_ENUM_OPTION* option = compensation_option(iopll)) {
    const int mode = compensation_parameter(option->get_value());
    CUT_ASSERT_TEXT(mode >= 0, "Unsupported PLL compensation mode.");
    cga_current_interface()->set_enum_data(iopll, CGA_ENUM_COMPENSATION_MODE, mode);
  }
  bool fractional = false;
  // The read is the asserted condition itself, so it has to stay even if the check is reworded.
  CUT_ASSERT_TEXT(cga_current_interface()->get_bool_data(source, CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER, &fractional),
                  "cga_current_interface()->get_bool_data(generic_pll_atom_node, CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER, "
                  "&is_fractional)");
  // The flag only leads to a message naming the generic atom and the device family; it is not
  // written to the IOPLL here.
  if (fractional) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    MSG_POST* msg = make_ECUT_CUT_GENERIC_PLL_DW_FRACTIONAL_MODE(
        generic->get_string_hpath(), dstr_get_user_string(device->get_basic_info()->get_family_enum()));
    msg->post();
    // The message is a plain pointer owned by this block, so it is deleted once posted.
    delete msg;
  }
}

// Moves the reference, reset, feedback, output and locked ports to the IOPLL, then ties off its
// constant inputs.
void CUT_DRAVON_IOPLL_GROUP::move_ports() {
  debug("CUT_DRAVON_IOPLL_GROUP::move_ports()...");
  CDB_ATOM_NODE* iopll = iopll_atom();
  CDB_ATOM_NODE* generic = get_generic_atom(iopll, 0);
  move_port(generic, k_generic_refclk, 0, iopll, DB_PLL_REFCLK, 0);
  move_port(generic, k_generic_reset, 0, iopll, DB_IOPLL_RESET, 0);
  // Where the feedback closes: through an output buffer, or by the compensation mode.
  bool move_feedback = true;
  DB_INPUT_PORT_TYPE feedback_in = DB_IOPLL_FBCLK;
  DB_OUTPUT_PORT_TYPE feedback_out = DB_IOPLL_FBOUT;
  // Has to be examined before the feedback output is moved off the generic atom. A driven output
  // buffer takes precedence over the compensation mode: with a buffer and mode 0 the feedback
  // still moves, to the OBUF pair of ports.
  if (drives_basic_type(generic->get_output_term_by_type(k_generic_fboutclk, 0), CDB_ATOM_IO_OBUF_ENUM)) {
    feedback_in = DB_IOPLL_FBCLK_OBUF;
    feedback_out = DB_IOPLL_FBOUT_OBUF;
  } else if (const HDB_ENUM_OPTION* option = compensation_option(iopll)) {
    // Without an output buffer, mode 6 selects the ACF pair and mode 0 moves no feedback at all.
    // Other modes, or no option, keep the FBCLK and FBOUT pair.
    if (option->get_value() == ACF_ENUM_VALUE_PLL_COMP_MODE_6) {
      feedback_in = DB_IOPLL_FBCLK_ACF;
      feedback_out = DB_IOPLL_FBOUT_ACF;
    } else if (option->get_value() == ACF_ENUM_VALUE_PLL_COMP_MODE_0) {
      move_feedback = false;
    }
  }
  // Input and output are chosen and moved as a pair, so both ends of the feedback use matching
  // IOPLL ports.
  if (move_feedback) {
    move_port(generic, k_generic_fbclk, 0, iopll, feedback_in, 0);
    move_port(generic, k_generic_fboutclk, 0, iopll, feedback_out, 0);
  }
  unsigned short k = 0;
  // Follows the same order as move_parameters, so the atom on outclk[2] is the one whose values
  // went to the third entry of each table.
  for (const IOPLL_OUTPUT_RECORD& record : output_records) {
    move_port(record.generic_pll_atom_node, k_generic_outclk, 0, iopll, DB_PLL_OUTCLK, k);
    cut_debug_printf(2, "SGATE -> ATOM PLL name mapping: %s~IOPLL|outclk %s|outclk[%d]",
                     record.generic_pll_atom_node->get_string_hpath().c_str(), iopll->get_string_hpath().c_str(), k);
    ++k;
  }
  move_locked_ports(generic, locked_oterms, iopll);
  // Each terminal gets its port type as usage and is tied to constant true in the netlist that
  // owns the IOPLL.
  for (DB_INPUT_PORT_TYPE port : k_vcc_inputs) {
    CDB_ATOM_ITERM* term = iopll->set_input_term_by_type(port, 0);
    term->clear_usage();
    term->set_usage(port);
    iopll->get_parent_netlist()->tie_constant(term, true);
  }
}

// Nothing is left to join: move_ports brings the reference clock straight to the IOPLL, where the
// CMU FPLL group has a select atom in between.
void CUT_DRAVON_IOPLL_GROUP::connect_ports() { debug("CUT_DRAVON_IOPLL_GROUP::connect_ports()..."); }

void CUT_DRAVON_IOPLL_GROUP::set_parameters() {
  CDB_ATOM_NODE* iopll = iopll_atom();
  CDB_ATOM_NODE* generic = get_generic_atom(iopll, 0);
  debug("CUT_DRAVON_IOPLL_GROUP::set_parameters()...");
  // Done ahead of the switch so that both routes get the clock source. The storing call is the
  // asserted condition, so the two belong together.
  CUT_ASSERT_TEXT(cga_current_interface()->set_enum_data(iopll, CGA_ENUM_IOPLL_PLL_CLKIN_0_SRC,
                                                         CDB_IOPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_IOCLKIN_0),
                  "cga_current_interface()->set_enum_data(iopll_atom_node, CGA_ENUM_IOPLL_PLL_CLKIN_0_SRC, "
                  "CDB_IOPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_IOCLKIN_0)");
  // The converter takes the place of both table steps, the VCO frequency included. The return
  // applies after a failure too, so the tables are not used as a fallback.
  if (cfg_is_on("cut_use_generic_pll_converter", true)) {
    const DEV_BASIC_INFO* basic = DMGR_UTILITY::get_current_device()->get_basic_info();
    const DEV_SPEED_ENUM speed = DEV_PART_MANAGER().get_marketing_speed_of(basic->get_part_enum());
    std::shared_ptr<PLL_GENERIC_PLL_CONVERTER> converter =
        PLL_GENERIC_PLL_CONVERTER::create(basic->get_family_enum(), CDB_ATOM_DRAVON_IOPLL_ENUM, speed);
    std::string why;
    // check_conversion refuses for this same reason; here it goes to fail instead of back to the
    // caller.
    if (converter == nullptr) {
      fail("the device has no PLL tables for an IOPLL");
    } else if (!converter->convert(generic, iopll, &why)) {
      fail(why);
    }
    return;
  }
  // Comes first because the later queries are handed the IOPLL atom and can depend on its VCO
  // frequency.
  set_vco_frequency(generic, iopll);
  set_iopll_parameters(iopll);
}

void CUT_DRAVON_IOPLL_GROUP::set_vco_frequency(CDB_ATOM_NODE* generic, CDB_ATOM_NODE* iopll) {
  // Unused places stay null: with three records, slots[0] to slots[2] are set in path order and
  // the other six are null. No entry of more is filled.
  const CDB_ATOM_NODE* slots[k_counters] = {};
  const CDB_ATOM_NODE* more[k_counters] = {};
  // Guards the fill loop below, which writes one slot per record without a bound.
  CUT_ASSERT_TEXT(output_records.size() <= k_counters, "The API only support 9 PLL output counters");
  CUT_ASSERT_TEXT(generic != nullptr, "generic_pll_atom_node != NULL");
  size_t k = 0;
  for (const IOPLL_OUTPUT_RECORD& record : output_records) slots[k++] = record.generic_pll_atom_node;
  std::vector<BIG_TIME> list;
  // The query works from the generic atom and the output atoms, not from the IOPLL, so it does not
  // need the IOPLL's parameters to be set.
  cal_get_pll_output_clock_frequency_generic_pll_legal_values(k_pll_config_selector, generic, nullptr, slots, more,
                                                              &list);
  set_first_legal_value(iopll, CGA_TIME_VCO_FREQUENCY, list,
            "cga_current_interface()->set_time_data(iopll_atom_node, CGA_TIME_VCO_FREQUENCY, "
            "*pll_output_clock_frequency_legal_values.begin())");
}

void CUT_DRAVON_IOPLL_GROUP::set_iopll_parameters(CDB_ATOM_NODE* iopll) {
  // The steps below read and write IOPLL parameters, so another atom type stops here. The null
  // test comes first to keep the type query from using a null pointer.
  CUT_ASSERT_TEXT(iopll != nullptr && iopll->get_atom_type() == CDB_ATOM_DRAVON_IOPLL_ENUM,
                  "iopll_atom_node->get_atom_type() == CDB_ATOM_DRAVON_IOPLL_ENUM");
  // One step per row of the IOPLL keys, in their order: each query sees the earlier settings.
#define PLL_STEP_IOPLL(key, kind, parameter)                                                              \
  {                                                                                                       \
    PLL_LIST_OF_##kind list;                                                                              \
    cal_get_iopll_pll_##key##_dravon_pll_config_legal_values(k_pll_config_selector, iopll, &list);        \
    set_first_legal_value(iopll, parameter, list,                                                                     \
              "cga_current_interface()->set_data(iopll_atom_node, " #parameter ", *pll_" #key              \
              "_legal_values.begin())");                                                                  \
  }
#include "atomkit/pll/cut_pll_legal_steps.h"
}
