// CUT_MAC_PREADDER_UTIL: operand sources, pre-adder and coefficient use and subtraction of one
// multiplier element of a fixed-point DSP node, and the pre-adder dump file.
#include "cut_mac_preadder_util.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"

using namespace cut_mac;

// Takes the basic utility and the dump switch from the generator, then fetches the parameter
// writer from that utility, so the null check has to come before the fetch. The parameter tables
// are still empty here: until fill_tables() has run, cga_row() and wys_row() fail their range
// check for every element.
CUT_MAC_PREADDER_UTIL::CUT_MAC_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen)
    : m_basic_util(gen.get_basic_util_obj()), m_debug_dump(gen.get_debug_dump()) {
  // Families without a basic utility cannot be served: every operation reaches the atom through it.
  CUT_MAC_ASSERT_TEXT(m_basic_util != nullptr, "m_basic_util != nullptr");
  m_atom_param_mod = m_basic_util->get_atom_param_mod();
}

CUT_MAC_PREADDER_UTIL::~CUT_MAC_PREADDER_UTIL() = default;

// Rebuilds both tables by expanding the .def list, each entry becoming its own test of the family.
// An element's index is the position of its entry among those of the family; the expansion does
// not use the elem argument. References from cga_row() or wys_row() do not survive a call, because
// both vectors are cleared first.
void CUT_MAC_PREADDER_UTIL::fill_tables(TABLE_FAMILY family) {
  m_cga_param_tbl.clear();
  m_wys_param_tbl.clear();
  // The .def entries name their family by these short constants, so they must be in scope at the
  // #include.
  constexpr TABLE_FAMILY OD = TABLE_FAMILY::OD;
  constexpr TABLE_FAMILY HV = TABLE_FAMILY::HV;
// The prefixes are pasted on here, so each ysrc, xsrc and sub stem must exist under both its CGA
// and its WYS_PARAM name. Skipped gate rows move later ones down: if entry 1 of 0, 1, 2 had no
// gate sign parameter, entry 2 would become gate row 1. The two tables share indexes only where
// skipped entries come last.
#define MAC_PREADDER(fam, elem, ysrc, xsrc, ysig, xsig, sub, wys_ysig, wys_xsig)                              \
  if (family == fam) {                                                                                      \
    m_cga_param_tbl.push_back({CGA_ENUM_##ysrc, CGA_ENUM_##xsrc, CGA_BOOL_##ysig, CGA_BOOL_##xsig, CGA_BOOL_##sub}); \
    if (WYS_PARAM_##wys_ysig != WYS_PARAM_MAC_NONE) {                                                       \
      m_wys_param_tbl.push_back({WYS_PARAM_##ysrc, WYS_PARAM_##xsrc, WYS_PARAM_##wys_ysig, WYS_PARAM_##wys_xsig, \
                                 WYS_PARAM_##sub});                                                         \
    }                                                                                                       \
  }
#include "atomkit/dsp/cut_mac_preadder_tables.def"
#undef MAC_PREADDER
  (void)OD;
  (void)HV;
}

// With two rows, elements 0 and 1 pass and 2 fails. Callers cast the fields back to an enum type,
// since one row type serves atoms and gates alike.
const CUT_MAC_PREADDER_PARAM_ELEMENT& CUT_MAC_PREADDER_UTIL::cga_row(unsigned mul_elem) const {
  CUT_MAC_ASSERT_TEXT(mul_elem < m_cga_param_tbl.size(), "mul_elem < m_cga_param_tbl.size()");
  return m_cga_param_tbl[mul_elem];
}

const CUT_MAC_PREADDER_PARAM_ELEMENT& CUT_MAC_PREADDER_UTIL::wys_row(unsigned mul_elem) const {
  CUT_MAC_ASSERT_TEXT(mul_elem < m_wys_param_tbl.size(), "mul_elem < m_wys_param_tbl.size()");
  return m_wys_param_tbl[mul_elem];
}

// The pre-adder counts as used when the element's y operand comes from it; the x source plays no
// part. A gate is asked through its WYS parameter, an atom through its CGA attribute.
bool CUT_MAC_PREADDER_UTIL::is_preadder_used(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                             unsigned mul_elem) const {
  check_nodes_alt(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    return wys(sgate_mac)->get_param_int(static_cast<WYS_PARAM_TYPE>(wys_row(mul_elem).y_source_param)) ==
           CDB_MAC_OP_SRC_PREADDER;
  }
  return get_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(cga_row(mul_elem).y_source_param)) == CDB_MAC_OP_SRC_PREADDER;
}

// Counterpart of is_preadder_used() for the other operand: here only the x source decides.
bool CUT_MAC_PREADDER_UTIL::is_coefficient_used(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                unsigned mul_elem) const {
  check_nodes_alt(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    return wys(sgate_mac)->get_param_int(static_cast<WYS_PARAM_TYPE>(wys_row(mul_elem).x_source_param)) ==
           CDB_MAC_OP_SRC_COEF;
  }
  return get_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(cga_row(mul_elem).x_source_param)) == CDB_MAC_OP_SRC_COEF;
}

// Reads the stored flag alone. It can be true while y does not come from the pre-adder, so a
// caller interested in an active subtraction must ask is_preadder_used() too.
bool CUT_MAC_PREADDER_UTIL::is_preadder_subtract(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                 unsigned mul_elem) const {
  check_nodes_alt(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    return wys(sgate_mac)->get_param_bool(static_cast<WYS_PARAM_TYPE>(wys_row(mul_elem).subtract_param));
  }
  return get_bool(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(cga_row(mul_elem).subtract_param));
}

// Writes both outputs without a null test, and only after the checks have passed. signed_context()
// builds on this pair, because the sign parameter of some ports depends on where x and y come
// from.
void CUT_MAC_PREADDER_UTIL::get_operand_sources(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                unsigned mul_elem, CDB_MAC_OP_SRC_ENUM* x_source,
                                                CDB_MAC_OP_SRC_ENUM* y_source) const {
  check_nodes_alt(atom_mac, sgate_mac);
  const bool dumping = m_basic_util->is_dumping();
  if (dumping) m_basic_util->dump_debug_file("\n\n--- get_operand_sources() ---");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  CUT_MAC_ASSERT_TEXT(atom_mac->is_mac(), "atom_mac->is_mac()");
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_MAC_ASSERT_TEXT(cga != nullptr, "cga != 0");
  CUT_MAC_ASSERT_TEXT(mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac, nullptr),
                      "mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac,0)");
  const CUT_MAC_PREADDER_PARAM_ELEMENT& row = cga_row(mul_elem);
  // A source the atom does not hold reads as 0, as the other questions of this utility read it.
  const int x = get_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(row.x_source_param));
  const int y = get_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(row.y_source_param));
  if (dumping) {
    m_basic_util->dump_debug_file("ATOM: %s ", cdb_atom_type_name(atom_mac->get_atom_type()));
    m_basic_util->dump_debug_file("Mult element-> %u| %s-> %d| %s-> %d ", mul_elem,
                                  enum_param_name(static_cast<CGA_ENUM_DATA_ENUM>(row.y_source_param)).c_str(), y,
                                  enum_param_name(static_cast<CGA_ENUM_DATA_ENUM>(row.x_source_param)).c_str(), x);
  }
  *x_source = static_cast<CDB_MAC_OP_SRC_ENUM>(x);
  *y_source = static_cast<CDB_MAC_OP_SRC_ENUM>(y);
}

// Each write is checked on its own, x before y. The sign flags are left alone although
// signed_param() ties them to the sources: once x is switched to the coefficient, the x sign flag
// keeps its value but a port of role X reads as unsigned.
void CUT_MAC_PREADDER_UTIL::set_operand_sources(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, unsigned mul_elem,
                                                CDB_MAC_OP_SRC_ENUM x_source, CDB_MAC_OP_SRC_ENUM y_source) {
  check_nodes_alt(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  CUT_MAC_ASSERT_TEXT(atom_mac->is_mac(), "atom_mac->is_mac()");
  CUT_MAC_ASSERT_TEXT(mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac, nullptr),
                      "mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac, 0)");
  const CUT_MAC_PREADDER_PARAM_ELEMENT& row = cga_row(mul_elem);
  bool result = m_atom_param_mod->set_enum_param(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(row.x_source_param),
                                                 static_cast<unsigned>(x_source));
  CUT_MAC_ASSERT_TEXT(result, "result");
  result = m_atom_param_mod->set_enum_param(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(row.y_source_param),
                                            static_cast<unsigned>(y_source));
  CUT_MAC_ASSERT_TEXT(result, "result");
}

// Changes the subtract flag only; the operand sources stay as they are, so this does not bring the
// pre-adder into use.
void CUT_MAC_PREADDER_UTIL::set_preadder_subtract(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                                  unsigned mul_elem, bool value) {
  check_nodes_alt(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  m_atom_param_mod->set_bool_param(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(cga_row(mul_elem).subtract_param), value);
}

// Tests that the attributes are present and does not judge their values. The chain-adder flag is
// not asked for, in contrast to holds_checked_attributes().
bool CUT_MAC_PREADDER_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // The pre-adder checks read the scan-in flags, operand sources and signedness as present.
  return report_lacking(atom_mac, lacking_attribute(atom_mac, false));
}

bool CUT_MAC_PREADDER_UTIL::holds_checked_attributes(const CDB_ATOM_NODE* atom_mac) const {
  return report_lacking(atom_mac, lacking_attribute(atom_mac, true));
}

// Returns the debug name of the first attribute the atom lacks, or an empty string. The order of
// the need() calls decides which one gets reported: chain adder, scan-in flags, then for each
// element its sources and signs. An attribute held with the value 0 or false is not lacking.
std::string CUT_MAC_PREADDER_UTIL::lacking_attribute(const CDB_ATOM_NODE* atom_mac, bool with_chainadder) const {
  std::string lacking;
  const auto need = [&](platform::CGA_KIND kind, int id) {
    if (!lacking.empty()) return;
    int value = 0;
    bool flag = false;
    // The read functions tell whether the attribute is held, which get_enum() and get_bool() hide
    // by giving 0 or false. The values read are not used.
    const bool held = kind == platform::CGA_KIND_BOOL
                          ? read_bool(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(id), &flag)
                          : read_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(id), &value);
    if (!held) lacking = platform::cga_id_to_debug_name(kind, id);
  };
  if (with_chainadder) need(platform::CGA_KIND_BOOL, CGA_BOOL_USE_CHAINADDER);
  for (CGA_BOOL_DATA_ENUM flag : {CGA_BOOL_AY_USE_SCAN_IN, CGA_BOOL_BY_USE_SCAN_IN}) {
    need(platform::CGA_KIND_BOOL, flag);
  }
  // The smaller count wins, so an atom is not asked about elements it does not have and the table
  // is not read past its end. With two rows and one element, only row 0 is checked.
  const size_t elements =
      std::min<size_t>(m_cga_param_tbl.size(), m_basic_util->get_num_of_mult_elements(atom_mac, nullptr));
  for (size_t k = 0; k < elements; ++k) {
    const CUT_MAC_PREADDER_PARAM_ELEMENT& row = m_cga_param_tbl[k];
    need(platform::CGA_KIND_ENUM, row.x_source_param);
    need(platform::CGA_KIND_ENUM, row.y_source_param);
    if (checks_read_signedness()) {
      need(platform::CGA_KIND_BOOL, row.x_signed_param);
      need(platform::CGA_KIND_BOOL, row.y_signed_param);
    }
  }
  return lacking;
}

// An empty name means success. Any other name posts one error against the atom and gives false.
bool CUT_MAC_PREADDER_UTIL::report_lacking(const CDB_ATOM_NODE* atom_mac, const std::string& lacking) const {
  if (lacking.empty()) return true;
  m_basic_util->report_error(make_ECUT_ATOM_CONTENT_NOT_SUPPORTED(
                                 atom_mac->get_name().str(), cdb_atom_type_name(atom_mac->get_atom_type()),
                                 "it holds no " + lacking),
                             atom_mac);
  return false;
}

// Answers from the mode alone: it tells what the block could hold, not what the atom uses.
bool CUT_MAC_PREADDER_UTIL::can_have_preadder_coefficient(const CDB_ATOM_NODE* atom_mac,
                                                          const CDB_SGATE_NODE* sgate_mac) const {
  const int mode = m_basic_util->get_basic_mode(atom_mac, sgate_mac);
  return mode == CDB_MAC_MODE_M18X18_FULL || mode == CDB_MAC_MODE_M18X18_SYSTOLIC ||
         mode == CDB_MAC_MODE_M18X18_SUMOF2 || mode == CDB_MAC_MODE_M27X27;
}

// The answer is false when the port's element is beyond the atom's count, when the port has no
// sign parameter under the present sources and scan-in flags, or when that parameter is off. The
// first case must return early, since the context then holds no row or sources.
bool CUT_MAC_PREADDER_UTIL::is_signed_input_port(const CDB_ATOM_NODE* atom_mac,
                                                 const CDB_SGATE_NODE* sgate_mac,
                                                 DB_INPUT_PORT_TYPE port) const {
  SIGNED_CONTEXT c;
  SIGNED_ROLE role = SIGNED_ROLE::Y;
  if (!signed_context(atom_mac, sgate_mac, port, true, &c, &role)) return false;
  bool through_a_y = false;
  const int param = signed_param(c, role, &through_a_y);
  const bool answer = param >= 0 && get_bool(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(param));
  if (is_dumping()) dump_debug_file("\nPort %s is signed -> %d", iport_name(port).c_str(), answer);
  return answer;
}

// The result of signed_context() is ignored because it returns false only for queries. The
// parameter chosen depends on the current sources and scan-in flags, so a caller changing those as
// well must set them before the sign.
void CUT_MAC_PREADDER_UTIL::set_signed_input_port(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                                  DB_INPUT_PORT_TYPE port, bool value) {
  SIGNED_CONTEXT c;
  SIGNED_ROLE role = SIGNED_ROLE::Y;
  signed_context(atom_mac, sgate_mac, port, false, &c, &role);
  bool through_a_y = false;
  const int param = signed_param(c, role, &through_a_y);
  write_signed(atom_mac, c, param, through_a_y, value);
}

// Maps a port's role to the sign parameter that governs it now, or to -1 when it has none in the
// present setup. With ay_use_scan_in on, AY gives -1 and SCANIN gives y; with it off, the reverse.
// through_a_y marks whichever of the two is live, so that write_signed() can carry the value on to
// the next element.
int CUT_MAC_PREADDER_UTIL::signed_param(const SIGNED_CONTEXT& c, SIGNED_ROLE role, bool* through_a_y) {
  *through_a_y = false;
  const int x = c.row->x_signed_param;
  const int y = c.row->y_signed_param;
  switch (role) {
    case SIGNED_ROLE::X:
      return c.x != CDB_MAC_OP_SRC_COEF ? x : -1;
    case SIGNED_ROLE::AY:
      *through_a_y = !c.ay_use_scan_in;
      return c.ay_use_scan_in ? -1 : y;
    case SIGNED_ROLE::BY:
      return c.by_use_scan_in ? -1 : y;
    case SIGNED_ROLE::Z:
      // The flag is shared with the other roles that return y for this row, so a write through one
      // of them also changes the answer for the others.
      return c.y == CDB_MAC_OP_SRC_PREADDER ? y : -1;
    case SIGNED_ROLE::SCANIN:
      *through_a_y = c.ay_use_scan_in;
      return c.ay_use_scan_in ? y : -1;
    case SIGNED_ROLE::Y:
      break;
  }
  return y;
}

// Common first half of query and set: finds the port's row, then gathers the sources, scan-in
// flags and parameter row that signed_param() needs. After a false return only the element and the
// role have been filled in.
bool CUT_MAC_PREADDER_UTIL::signed_context(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                           DB_INPUT_PORT_TYPE port, bool query, SIGNED_CONTEXT* context,
                                           SIGNED_ROLE* role) const {
  const bool dumping = is_dumping();
  dump_debug_file(query ? "\n\n--- is_signed_input_port() ---" : "\n\n--- set_signed_input_port() ---");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  dump_debug_file("\nATOM: %s ", cdb_atom_type_name(atom_mac->get_atom_type()));
  if (!query && dumping) dump_debug_file("\nSet via port %s", iport_name(port).c_str());
  cga();
  const std::vector<SIGNED_PORT>& ports = signed_ports();
  const auto row =
      std::find_if(ports.begin(), ports.end(), [port](const SIGNED_PORT& p) { return p.port == port; });
  if (row == ports.end()) CUT_MAC_FAIL("Port which is not valid for the signed query");
  context->element = row->element;
  *role = query ? row->query : row->set;
  // Only a query may name an element the atom does not have: on an atom with one element, a port
  // of element 1 reads as unsigned. The test precedes get_operand_sources(), which would go on to
  // read that element's attributes.
  if (query && context->element >= m_basic_util->get_num_of_mult_elements(atom_mac, nullptr)) {
    dump_debug_file("\nQuery for invalid mult elements. Always return false");
    return false;
  }
  get_operand_sources(atom_mac, nullptr, context->element, &context->x, &context->y);
  // A scan-in flag the atom does not hold is off.
  context->ay_use_scan_in = get_bool(atom_mac, CGA_BOOL_AY_USE_SCAN_IN);
  context->by_use_scan_in = get_bool(atom_mac, CGA_BOOL_BY_USE_SCAN_IN);
  // Points into the atom table, so the context must not be kept across a fill_tables() call.
  context->row = &cga_row(context->element);
  if (dumping) {
    dump_debug_file("\n%s-> %d| %s-> %d ", bool_param_name(CGA_BOOL_AY_USE_SCAN_IN).c_str(), context->ay_use_scan_in,
                    bool_param_name(CGA_BOOL_BY_USE_SCAN_IN).c_str(), context->by_use_scan_in);
  }
  trace_signed_row(atom_mac, *context,
                   query ? "\nMult element-> %u| %s-> %d| %s-> %d " : "\nBefore set:\n Mult element-> %u| %s-> %d| %s-> %d ");
  trace_signed_configuration(context->x, context->y);
  return true;
}

// The format has to take %u %s %d %s %d in this order: element, y name, y value, x name, x value.
void CUT_MAC_PREADDER_UTIL::trace_signed_row(const CDB_ATOM_NODE* atom_mac, const SIGNED_CONTEXT& context,
                                             const char* format) const {
  if (!is_dumping()) return;
  const auto y_param = static_cast<CGA_BOOL_DATA_ENUM>(context.row->y_signed_param);
  const auto x_param = static_cast<CGA_BOOL_DATA_ENUM>(context.row->x_signed_param);
  dump_debug_file(format, context.element, bool_param_name(y_param).c_str(), get_bool(atom_mac, y_param),
                  bool_param_name(x_param).c_str(), get_bool(atom_mac, x_param));
}

// For a port of role AY on element 0 with ay_use_scan_in off, by_use_scan_in decides how far the
// write goes: on, the y flags of rows 0 and 1 are both set; off, row 0 alone. A param of -1
// changes nothing.
void CUT_MAC_PREADDER_UTIL::write_signed(CDB_ATOM_NODE* atom_mac, const SIGNED_CONTEXT& context, int param,
                                         bool through_a_y, bool value) {
  if (param < 0) {
    dump_debug_file("No parameter is set");
    return;
  }
  m_atom_param_mod->set_bool_param(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(param), value);
  // Element B then takes its y operand from the same chain.
  if (through_a_y && context.by_use_scan_in) {
    m_atom_param_mod->set_bool_param(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(cga_row(1).y_signed_param), value);
  }
  trace_signed_row(atom_mac, context, "\nAfter set:\n Mult element-> %u| %s-> %d| %s-> %d ");
}

bool CUT_MAC_PREADDER_UTIL::is_dumping() const { return dump_enabled(m_debug_dump); }

// dump_write() uses up the argument list, so only va_end() may follow it.
void CUT_MAC_PREADDER_UTIL::dump_debug_file(const char* format, ...) const {
  if (!dump_enabled(m_debug_dump)) return;
  va_list args;
  va_start(args, format);
  dump_write(DUMP_FILE::PREADDER, format, args);
  va_end(args);
}
