// Delay chains: the table of delay-chain settings, the delay-chain utility of the Dravon generation
// (settings, corners, maxima and defaults), the cascade odometer, and delay-chain atoms.
#include <algorithm>
#include <iterator>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_atom_util.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

// Per setting id: assignment variable, attribute flag, device flag, device maximum, timing model.
struct DELAY_CHAIN_ROW {
  // The columns are plain ints so that one row can hold numbers of several enums; the getters
  // below cast their own column to the enum they return.
  int setting, acf, cga_bool, dev_bool, dev_max, dtm;
};

// Rows are found by their first number, so a setting may appear once only: a second row with the
// same id would not be reached. Other columns may repeat, as 294 and 296 share device flag 29 and
// device maximum 26 with setting 15. The ids are not in ascending order (16 stands before 14), so
// the table cannot be searched by halving.
constexpr DELAY_CHAIN_ROW k_delay_chains[] = {
    {15, 1036, 107, 29, 26, 277},   {12, 1031, 104, 28, 25, 276},   {13, 1031, 105, 28, 25, 276},
    {16, 1039, 108, 35, 28, 279},   {14, 1038, 106, 34, 27, 275},   {17, 1049, 109, 37, 29, 285},
    {18, 1050, 110, 38, 30, 286},   {19, 1047, 111, 39, 31, 287},   {144, 1132, 264, 80, 58, 824},
    {145, 1134, 263, 81, 59, 825},  {146, 1135, 261, 82, 60, 826},  {147, 1135, 262, 82, 60, 826},
    {148, 1136, 265, 83, 61, 827},  {149, 1137, 266, 84, 62, 830},  {150, 1139, 267, 85, 63, 831},
    {151, 1140, 268, 86, 63, 831},  {152, 1141, 269, 87, 64, 832},  {153, 1143, 270, 88, 65, 833},
    {154, 1145, 271, 89, 64, 832},  {155, 1146, 272, 90, 65, 833},  {156, 1150, 273, 91, 66, 834},
    {157, 1151, 274, 92, 67, 834},  {158, 1152, 275, 93, 68, 834},  {294, 1036, 436, 29, 26, 277},
    {296, 1037, 437, 29, 26, 277},  {295, 1048, 435, 120, 77, 287}, {298, 1147, 450, 131, 78, 832},
    {299, 1148, 451, 132, 79, 833}, {300, 1133, 445, 133, 80, 1041}, {301, 1144, 448, 136, 83, 1044},
    {302, 1153, 452, 138, 85, 1045}, {303, 1149, 446, 137, 84, 1044}, {304, 1138, 444, 134, 81, 1042},
    {305, 1142, 449, 135, 82, 1043}, {446, 1224, 27, 158, 87, 0},    {447, 1224, 28, 158, 87, 0},
    {430, 1225, 29, 159, 88, 0},    {431, 1226, 30, 160, 89, 0},    {448, 1227, 31, 161, 91, 0},
    {449, 1228, 32, 162, 92, 0},
};
// The answer for a setting without a row. The attribute and device columns hold -1 because 0 could
// be taken for an id; get_max_delay_chain_setting relies on the negative dev_max to stop before it
// asks the device.
constexpr DELAY_CHAIN_ROW k_no_delay_chain = {-1, 0, -1, -1, -1, 0};

// Gives a reference into constant data, valid for the whole run. An unlisted setting is no error:
// it yields k_no_delay_chain, so the getters built on this function need no test of their own.
const DELAY_CHAIN_ROW& row_of(CGA_UINT_DATA_ENUM setting) {
  for (const DELAY_CHAIN_ROW& row : k_delay_chains) {
    if (row.setting == static_cast<int>(setting)) return row;
  }
  return k_no_delay_chain;
}

}  // namespace

// Setting 14, for example, finds the row {14, 1038, 106, 34, 27, 275} and gives 1038; a setting
// without a row gives 0.
ACF_VARIABLE_TYPE_ENUM CUT_ATOM_IO::get_delay_chain_acf_variable(CGA_UINT_DATA_ENUM setting) {
  return static_cast<ACF_VARIABLE_TYPE_ENUM>(row_of(setting).acf);
}

// The same question asked by chain type instead of setting. The variables do not follow the order
// of the types (4 gives 966, 5 gives 959), so pairs are listed rather than an offset added. A type
// outside 2 to 9 gives 0, as an unlisted setting does in the overload above.
ACF_VARIABLE_TYPE_ENUM CUT_ATOM_IO::get_delay_chain_acf_variable(DB_DELAY_CHAIN_TYPE type) {
  static constexpr std::pair<int, int> k_kinds[] = {{2, 964}, {3, 965}, {4, 966}, {5, 959},
                                                    {6, 962}, {7, 963}, {8, 953}, {9, 960}};
  for (const auto& [kind, variable] : k_kinds) {
    if (kind == static_cast<int>(type)) return static_cast<ACF_VARIABLE_TYPE_ENUM>(variable);
  }
  return static_cast<ACF_VARIABLE_TYPE_ENUM>(0);
}

// Gives -1 for a setting without a row; a caller that may pass such a setting has to test for it
// before reading an attribute with the result.
CGA_BOOL_DATA_ENUM CUT_ATOM_IO::get_delay_chain_cga_bool_enum(CGA_UINT_DATA_ENUM setting) {
  return static_cast<CGA_BOOL_DATA_ENUM>(row_of(setting).cga_bool);
}

// Settings may share a device flag: 446 and 447 both give 158. A setting without a row gives -1.
DEV_BASIC_INFO_BOOL_DATA_ENUM CUT_ATOM_IO::get_delay_chain_dev_bool_enum(CGA_UINT_DATA_ENUM setting) {
  return static_cast<DEV_BASIC_INFO_BOOL_DATA_ENUM>(row_of(setting).dev_bool);
}

// The result names the device integer to read and is not the maximum itself: setting 300 gives id
// 80. A negative id means that the setting has no row.
DEV_BASIC_INFO_INT_DATA_ENUM CUT_ATOM_IO::get_delay_chain_dev_max_delay_value_enum(CGA_UINT_DATA_ENUM setting) {
  return static_cast<DEV_BASIC_INFO_INT_DATA_ENUM>(row_of(setting).dev_max);
}

// 0 does not tell an unlisted setting from a listed one without a timing model: the rows 446 to
// 449, 430 and 431 hold 0 here too.
int CUT_ATOM_IO::get_delay_chain_dtm_enum(CGA_UINT_DATA_ENUM setting) {
  return row_of(setting).dtm;
}

// The test is made on the base family, so a derived family gets the answer of the family it comes
// from.
int CUT_ATOM_IO::get_max_pad_to_core_delay_chains(DEV_FAMILY_ENUM family) {
  const DEV_FAMILY_ENUM base = DEV_FAMILY_MANAGER().get_base_family_enum(family);
  if (base != 15 && base != 54) return 0;
  // The switch is off by default, which gives one chain; turned on, it gives two.
  return cfg_is_on("ENABLE_DUAL_PAD_TO_CORE_DELAY_CHAIN", false).value() ? 2 : 1;
}

namespace {

// The type name is turned into its enum at run time through the symbol table and then compared
// with the atom's type. A name that the table does not know trips the assertion instead of
// answering false, so a misspelt name cannot pass as "not this type".
bool has_basic_type(const CDB_ATOM_NODE* atom, const char* name) {
  CUT_IO_ASSERT(atom);
  const auto symbol = KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>::get(name);
  CUT_IO_ASSERT_TEXT(!symbol.is_null(), "this->is_initialized()");
  return atom->get_basic_type() == dsym_symbol_to_enum(symbol);
}

// Follows the signal forward from output port index 0 to the atom of its first load; further loads
// are not looked at. Null when the atom lacks the port or the port drives nothing, while an
// unknown port name trips the assertion.
CDB_ATOM_NODE* first_fanout_of_port(const CDB_ATOM_NODE* atom, const char* port_name) {
  CUT_IO_ASSERT(atom);
  const auto symbol = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>::get(port_name);
  CUT_IO_ASSERT_TEXT(!symbol.is_null(), "this->is_initialized()");
  const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(dsym_symbol_to_enum(symbol), 0);
  const CDB_ATOM_ITERM* first = o ? o->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
  return first ? first->get_my_node() : nullptr;
}

}  // namespace

bool CUT_ATOM_IO::is_io_input_delay_chain(const CDB_ATOM_NODE* atom) {
  return has_basic_type(atom, "INPUT_DELAY_CHAIN");
}
bool CUT_ATOM_IO::is_io_oe_delay_chain(const CDB_ATOM_NODE* atom) {
  return has_basic_type(atom, "OE_DELAY_CHAIN");
}
bool CUT_ATOM_IO::is_io_output_delay_chain(const CDB_ATOM_NODE* atom) {
  return has_basic_type(atom, "OUT_DELAY_CHAIN");
}
// Each test does its own symbol lookup, and the chain of tests stops at the first that holds. The
// atom must not be null, which has_basic_type asserts.
bool CUT_ATOM_IO::is_io_delay_chain(const CDB_ATOM_NODE* atom) {
  return is_io_input_delay_chain(atom) || is_io_oe_delay_chain(atom) || is_io_output_delay_chain(atom);
}

// Walks against the signal, from the chain's data input back to the atom that drives it. The
// driver is returned whatever its type, and null stands for a missing or undriven input.
CDB_ATOM_NODE* CUT_ATOM_IO::get_ibuf_from_input_delay_chain(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  const CDB_ATOM_ITERM* i = atom->get_input_term_by_type(DB_DELAY_CHAIN_IN, 0);
  const CDB_ATOM_OTERM* source = i ? i->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  return source ? source->get_my_node() : nullptr;
}

// Walks with the signal, the opposite direction to the input chain: the buffer is the first load
// of the chain's output.
CDB_ATOM_NODE* CUT_ATOM_IO::get_obuf_from_oe_delay_chain(const CDB_ATOM_NODE* atom) {
  return first_fanout_of_port(atom, "DB_OPORT_EREG_DOUT");
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_obuf_from_output_delay_chain(const CDB_ATOM_NODE* atom) {
  return first_fanout_of_port(atom, "DB_OPORT_OREG_DOUT");
}

// The parameter takes a text and not a number: value 5 is written as DELAY_DLY5. The number goes
// into the text as given, so its range is the caller's concern.
void CUT_ATOM_IO::set_io_delay_chain_value(CDB_ATOM_NODE* atom, int value) {
  CUT_IO_ASSERT(atom);
  platform::cut_io::set_param(atom, "DELAY", ("DELAY_DLY" + std::to_string(value)).c_str());
}

// ---------------------------------------------------------------------------------------------
// The delay-chain utility.

namespace {

// The corner list is process-wide: every Dravon construction rewrites it.
int cut_dravon_num_corners_to_model = 1;
// Just the first cut_dravon_num_corners_to_model entries count. After a change from three corners
// to one, the second and third entries keep their old models.
CUT_TIMING_MODEL cut_dravon_corners_to_model[CUT_NUMBER_OF_TIMING_MODELS] = {CUT_SLOW_HOT_MODEL, CUT_SLOW_HOT_MODEL,
                                                                              CUT_SLOW_HOT_MODEL};

// The getter hands this out as a bare pointer and the array has no end mark, so whoever walks it
// must know that it holds five entries.
constexpr CGA_UINT_DATA_ENUM k_supported[] = {CGA_UINT_PAD_TO_CORE_DELAY_CHAIN_0, CGA_UINT_OUTPUT_DELAY_CHAIN,
                                              CGA_UINT_OE_DELAY_CHAIN, CGA_UINT_FURTHER_ATOM_DELAY_CHAIN_0,
                                              CGA_UINT_FURTHER_ATOM_DELAY_CHAIN_1};
// The supported list without CGA_UINT_FURTHER_ATOM_DELAY_CHAIN_1, which leaves four entries, again
// without an end mark.
constexpr CGA_UINT_DATA_ENUM k_supported_auto[] = {CGA_UINT_PAD_TO_CORE_DELAY_CHAIN_0, CGA_UINT_OUTPUT_DELAY_CHAIN,
                                                   CGA_UINT_OE_DELAY_CHAIN, CGA_UINT_FURTHER_ATOM_DELAY_CHAIN_0};

void check_corner_count() {
  // Callers use the count as the length of the corner array, so it must be at least one and must
  // not exceed the array's size.
  CUT_IO_ASSERT(cut_dravon_num_corners_to_model > 0 && cut_dravon_num_corners_to_model <= CUT_NUMBER_OF_TIMING_MODELS);
}

}  // namespace

// The steps build on each other: the device gives the basic information, that gives the family and
// part, and the family gives the base family and attribute interface. Building the object without
// a current device trips an assertion.
CUT_DELAY_CHAIN_UTIL::CUT_DELAY_CHAIN_UTIL() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  m_dev_basic_info = device ? device->get_basic_info() : nullptr;
  CUT_IO_ASSERT(m_dev_basic_info != 0);
  m_family = m_dev_basic_info->get_family_enum();
  m_base_family = DEV_FAMILY_MANAGER().get_base_family_enum(m_family);
  m_speed_grade = DEV_PART_MANAGER().get_speed_of(m_dev_basic_info->get_part_enum());
  m_cga = cga_init_for(m_family);
  if (CUT_ATOM_IO::is_available(m_base_family)) {
    m_cut_atom_io_util = CUT_ATOM_IO::create_util(nullptr, m_base_family, false);
    CUT_IO_ASSERT(m_cut_atom_io_util != NULL);
  }
  // The project's option is the default; this system has no project option interface to ask, so
  // the default is off unless the switch says otherwise.
  m_multi_corner = cfg_is_on("fsac_auto_dc_multi_corner", false).value();
}

CUT_DELAY_CHAIN_UTIL::~CUT_DELAY_CHAIN_UTIL() {
  // The utility was created for this object in the constructor and is owned by it.
  delete m_cut_atom_io_util;
}

// Both parameters are ignored: the Dravon utility is made for whatever family is asked. The caller
// receives an object made with new and has to delete it.
CUT_DELAY_CHAIN_UTIL* CUT_DELAY_CHAIN_UTIL::create_util(MEM_SEGMENT* /*segment*/, DEV_FAMILY_ENUM /*family*/) {
  return new CUT_DELAY_CHAIN_UTIL_DRAVON();
}

// Slow-hot and fast have a timing model here. Slow-cold and unknown values each trip an assertion
// with a text of its own, and the last return merely completes the function.
dat_timing_models CUT_DELAY_CHAIN_UTIL::get_dat_timing_model(CUT_TIMING_MODEL model) {
  if (model == CUT_SLOW_HOT_MODEL) return DAT_SLOW_MODEL;
  if (model == CUT_FAST_MODEL) return DAT_FAST_MODEL;
  CUT_IO_ASSERT_TEXT(model != CUT_SLOW_COLD_MODEL, "dtm != DAT_FASTEST_SLOW_MODEL");
  CUT_IO_ASSERT_TEXT(false, "dtm != DAT_INVALID_MODEL");
  return DAT_SLOW_MODEL;
}

const char* CUT_DELAY_CHAIN_UTIL::get_timing_mondel_type_string(CUT_TIMING_MODEL model) {
  // The models' texts by value.
  static constexpr const char* k_texts[] = {"Slow-Hot Model", "Slow-Cold Model", "Fast Model"};
  // The texts are picked by position, so a change in the enum's numbering stops the build here
  // rather than mislabelling a model.
  static_assert(CUT_SLOW_HOT_MODEL == 0 && CUT_SLOW_COLD_MODEL == 1 && CUT_FAST_MODEL == 2);
  // The cast turns a negative value into a very large index, so the one comparison below covers
  // both ends of the range.
  const auto index = static_cast<size_t>(model);
  return index < std::size(k_texts) ? k_texts[index] : "Unknown Model";
}

CUT_DDR_MEMORY_TYPE_ENUM CUT_DELAY_CHAIN_UTIL::get_mem_type_index(const CDB_ATOM_NODE* pin,
                                                                 const CDB_ATOM_NODE* partner) const {
  // A partner counts when it has an input buffer that leads to a pad. Such a pair is then judged
  // by its I/O standard alone, and the DDIO flag is not read for it.
  bool has_partner = false;
  if (partner != nullptr) {
    const CDB_ATOM_NODE* ibuf = CUT_ATOM_IO::get_input_buffer(partner);
    has_partner = ibuf != nullptr && CUT_ATOM_IO::get_pad_from_buffer(ibuf, false) != nullptr;
  }
  // 0 is in none of the sets below, so a pin whose standard stays 0 ends as CUT_DDR_NONE unless
  // the DDIO flag is set.
  int standard = 0;
  m_cga->get_enum_data(pin, CGA_ENUM_IO_STANDARD, &standard);
  const auto in = [standard](std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), standard) != set.end();
  };
  if (has_partner) return in({32, 33, 88, 89}) ? CUT_DDR_DIFF : CUT_DDR_NONE;
  const CDB_ATOM_NODE* ddio = CUT_ATOM_IO::get_ddio_in_from_pad(pin);
  bool ddio_flag = false;
  if (ddio != nullptr) m_cga->get_bool_data(ddio, CGA_BOOL_DDIO_INPUT_FLAG, &ddio_flag);
  // The flag goes before the standard: a single pin with standard 28 is CUT_DDR_DDIO when the flag
  // is set and CUT_DDR_SSTL when it is not.
  if (ddio_flag) return CUT_DDR_DDIO;
  if (in({28, 29, 30, 31, 86, 87})) return CUT_DDR_SSTL;
  if (in({45, 46, 49, 50, 77, 78})) return CUT_DDR_HSTL;
  return CUT_DDR_NONE;
}

bool CUT_DELAY_CHAIN_UTIL::is_dq(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != NULL);
  CGA_INTERFACE* cga = platform::cut_io::cga();
  // Either of two attributes may mark the atom as DQ. A flag counts when its read succeeds as
  // well, and it is put back to false between the reads so that nothing carries over from the
  // first.
  bool on = false;
  if (cga->get_bool_data(atom, CGA_BOOL_IS_DQ, &on) && on) return true;
  on = false;
  return cga->get_bool_data(atom, CGA_BOOL_IS_DQ_ALT, &on) && on;
}

// No atom of this system is a DQS pin (the general utility answers false for every atom), so
// neither test can hold.
bool CUT_DELAY_CHAIN_UTIL::is_dqs(const CDB_ATOM_NODE* atom) {
  return CUT_UTIL::is_dqs(const_cast<CDB_ATOM_NODE*>(atom));
}

bool CUT_DELAY_CHAIN_UTIL::is_dqsn(const CDB_ATOM_NODE* atom) {
  if (!is_dqs(atom) || atom->is_io_pad()) return false;
  const CDB_ATOM_ITERM* dqsn = atom->get_input_term_by_type(DB_DQSN, 0);
  return dqsn != nullptr && dqsn->is_connected(false);
}

CUT_DELAY_CHAIN_UTIL_DRAVON::CUT_DELAY_CHAIN_UTIL_DRAVON() {
  m_optimize_for_all_corners = cfg_is_on("cut_delay_chain_optimize_for_all_corners", false).value();
  // This reads m_optimize_for_all_corners, set on the line before, and m_multi_corner, set by the
  // base constructor; it must therefore stay behind both.
  initialize_delay_chain_timing_corner_information();
}

CUT_DELAY_CHAIN_UTIL_DRAVON::~CUT_DELAY_CHAIN_UTIL_DRAVON() = default;

const CGA_UINT_DATA_ENUM* CUT_DELAY_CHAIN_UTIL_DRAVON::get_supported_delay_chain_types() const {
  return k_supported;
}
const CGA_UINT_DATA_ENUM* CUT_DELAY_CHAIN_UTIL_DRAVON::get_supported_auto_delay_chain_types() const {
  return k_supported_auto;
}

// Optimizing for all corners takes precedence over the two-corner mode. Slow-hot is entry 0 in
// each case, so the first corner does not depend on the options.
void CUT_DELAY_CHAIN_UTIL_DRAVON::initialize_delay_chain_timing_corner_information() {
  if (m_optimize_for_all_corners) {
    cut_dravon_num_corners_to_model = 3;
    cut_dravon_corners_to_model[0] = CUT_SLOW_HOT_MODEL;
    cut_dravon_corners_to_model[1] = CUT_SLOW_COLD_MODEL;
    cut_dravon_corners_to_model[2] = CUT_FAST_MODEL;
  } else if (m_multi_corner) {
    cut_dravon_num_corners_to_model = 2;
    cut_dravon_corners_to_model[0] = CUT_SLOW_HOT_MODEL;
    cut_dravon_corners_to_model[1] = CUT_FAST_MODEL;
  } else {
    cut_dravon_num_corners_to_model = 1;
    cut_dravon_corners_to_model[0] = CUT_SLOW_HOT_MODEL;
  }
}

int CUT_DELAY_CHAIN_UTIL_DRAVON::get_num_timing_corners_to_model() const {
  check_corner_count();
  return cut_dravon_num_corners_to_model;
}

// The pointer leads to the shared array and not to a copy: building another utility can change
// what an earlier caller sees through it. Read no more entries than
// get_num_timing_corners_to_model gives.
const CUT_TIMING_MODEL* CUT_DELAY_CHAIN_UTIL_DRAVON::get_timing_corners_to_model() const {
  check_corner_count();
  return cut_dravon_corners_to_model;
}

// -1 says that this generation has no such chain; get_fine_delay_chain_type below answers in the
// same way for each setting.
CGA_UINT_DATA_ENUM CUT_DELAY_CHAIN_UTIL_DRAVON::get_pin_to_core_dqs_delay_chain_type() const {
  return static_cast<CGA_UINT_DATA_ENUM>(-1);
}

CGA_UINT_DATA_ENUM CUT_DELAY_CHAIN_UTIL_DRAVON::get_fine_delay_chain_type(CGA_UINT_DATA_ENUM /*setting*/) const {
  return static_cast<CGA_UINT_DATA_ENUM>(-1);
}

unsigned CUT_DELAY_CHAIN_UTIL_DRAVON::get_max_delay_chain_setting(CGA_UINT_DATA_ENUM setting) const {
  const DEV_BASIC_INFO_INT_DATA_ENUM id = CUT_ATOM_IO::get_delay_chain_dev_max_delay_value_enum(setting);
  if (id < 0) return 0;
  // A device that does not give the chain's maximum has no settings beyond 0.
  if (!m_dev_basic_info->is_valid_int_enum(id)) return 0;
  const int max_delay = m_dev_basic_info->get_int_data(id);
  // The device gives the number of settings, and they start at 0, so 64 settings make 63 the
  // highest. The test for a positive number keeps 0 from wrapping round to a huge unsigned value.
  return max_delay > 0 ? static_cast<unsigned>(max_delay - 1) : 0;
}

// One chain can have a default other than 0, and that takes an input buffer whose output reaches a
// DDIO input or an input register at its data port. A blocked register or a load that implements
// port 14525 brings the default back to 0.
unsigned CUT_DELAY_CHAIN_UTIL_DRAVON::get_default_setting(const CDB_ATOM_NODE* pad, CGA_UINT_DATA_ENUM setting) const {
  if (setting != CGA_UINT_FURTHER_ATOM_DELAY_CHAIN_0) return 0;
  const CDB_ATOM_NODE* ibuf = CUT_ATOM_IO::get_input_buffer(pad);
  const CDB_ATOM_OTERM* o = ibuf ? ibuf->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(114), 0) : nullptr;
  if (o == nullptr || !o->has_fanout(CDB_TRAVERSE::FLATTEN)) return 0;
  bool blocked = false, data_in = false, other = false;
  for (auto it = o->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != o->end_iterm_fanout(); ++it) {
    const CDB_ATOM_NODE* atom = (*it)->get_my_node();
    if (atom->is_ddio_in() || (atom->is_ff() && platform::cut_atom_mode_value(atom) == IO_IN_FF)) {
      bool flag = false;
      int value = 0;
      m_cga->get_bool_data(atom, CGA_BOOL_IO_12LANE_BLOCKED, &flag);
      m_cga->get_enum_data(atom, CGA_ENUM_IO_12LANE_BLOCKED, &value);
      blocked = flag || value == 1;
      data_in = (*it)->get_port_type() == DB_DATA_IN;
    } else if (atom->implements(static_cast<DB_INPUT_PORT_TYPE>(14525))) {
      other = true;
    }
  }
  if (!data_in || blocked || other) return 0;
  static const platform::CFG_CACHED<int> s_default("cut_default_io_12_lane_input_data_delay_chain_setting", 125);
  const int value = s_default.get();
  // A negative switch value falls back to 125, while 0 is kept as a real setting.
  return static_cast<unsigned>(value < 0 ? 125 : value);
}

// ---------------------------------------------------------------------------------------------
// The cascade odometer.

CUT_CASCADE_CHAIN_VALUE_COUNTER::CUT_CASCADE_CHAIN_VALUE_COUNTER(std::vector<unsigned> max_value)
    : m_current(max_value.size(), 0), m_max(std::move(max_value)) {
  // m_current takes its size from max_value before the vector is moved into m_max, so m_current
  // has to be declared before m_max in the class.
  CUT_IO_ASSERT(m_max.size() > 0);
  // m_current is all zeros here, so equality would mean that each limit is 0 and there is nothing
  // to count.
  CUT_IO_ASSERT(!equal(m_max.begin(), m_max.end(), m_current.begin()));
}

// Digit 0 runs fastest and the limits are exclusive. With limits {2, 3} the calls give {1,0},
// {0,1}, {1,1}, {0,2} and {1,2}; the sixth returns to {0,0} and sets the overflow mark.
const std::vector<unsigned>& CUT_CASCADE_CHAIN_VALUE_COUNTER::incr() {
  for (size_t i = 0; i < m_current.size(); ++i) {
    // A digit with limit 0 acts like one with limit 1: it goes to 1, is not below its limit,
    // returns to 0 and carries to the next digit.
    if (++m_current[i] < m_max[i]) return m_current;
    m_current[i] = 0;
  }
  // The mark stays set until reset, although further calls go on counting from zero.
  m_overflow = true;
  return m_current;
}

const std::vector<unsigned>& CUT_CASCADE_CHAIN_VALUE_COUNTER::reset() {
  m_overflow = false;
  std::fill(m_current.begin(), m_current.end(), 0u);
  return m_current;
}
