// CUT_ATOM_UTIL classification: core/periphery placement rules, register marks and latches, and
// the narrow logic-cell and mode queries the walks share.
#include "cut_atom_util.h"

#include <vector>

#include "atomkit/core/cut_atom_util_internal.h"
#include "atomkit/core/cut_load.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cga_interface.h"

namespace {

// This list, basic_is_either and basic_is_hierarchical share no value, and a type found in none of
// them counts as periphery only. For example, 29 must be in the core, 31 may be in either place, 2
// may be in neither, and 50 must be in the periphery. A new core type that is not added here is
// therefore classed as periphery.
constexpr int k_core_only[] = {29, 36, 210, 212, 221, 223, 232};

bool basic_is_core_only(CDB_ATOM_BASIC_TYPE basic) {
  for (int value : k_core_only) {
    if (basic == value) return true;
  }
  return false;
}
bool basic_is_either(CDB_ATOM_BASIC_TYPE basic) {
  return basic == 31 || basic == 10009;
}
bool basic_is_hierarchical(CDB_ATOM_BASIC_TYPE basic) {
  return basic == 2 || basic == 229;
}

// The mark symbols, interned at load and compared by identity afterwards.
const CUT_ATOM_UTIL_LOAD_TIME& marks() {
  return cut_load_time().atom_util.value;
}

// Both parts must match: the basic type has to be the register symbol and the mode has to be the
// given mark. A null atom has no mark, which lets the is_..._marked_reg queries accept null.
bool has_mark(const CDB_ATOM_NODE* atom, KSYM mode) {
  if (atom == nullptr) return false;
  return KSYM(dsym_enum_to_symbol(atom->get_basic_type())) == marks().ff &&
         platform::cut_atom_mode_symbol(atom) == mode;
}

// The dynamic test comes first, so is_modal is asked only of dynamic atoms.
bool is_modal(const CDB_ATOM_NODE* atom) {
  return atom->is_dynamic() && atom->is_modal();
}

// The metadata key of co-placed registers.
KSYM ff_qfb_key() {
  return KSYM::use(KSYM::use_namespace("ATOM_METADATA"), "FF_QFB");
}

// False covers three cases that callers cannot tell apart: no current interface, an attribute that
// cannot be read, and an attribute stored as false.
bool read_bool_attr(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) {
  const CGA_INTERFACE* cga = cga_current_interface();
  bool value = false;
  return cga != nullptr && cga->get_bool_data(atom, id, &value) && value;
}

}  // namespace

// ---- placement by basic type ----

bool CUT_ATOM_UTIL::must_be_in_core(CDB_ATOM_BASIC_TYPE basic) {
  return basic_is_core_only(basic);
}
bool CUT_ATOM_UTIL::can_be_in_core(CDB_ATOM_BASIC_TYPE basic) {
  return basic_is_core_only(basic) || basic_is_either(basic);
}
bool CUT_ATOM_UTIL::can_be_in_periphery(CDB_ATOM_BASIC_TYPE basic) {
  return !basic_is_hierarchical(basic) && !basic_is_core_only(basic);
}
// Removes the types that may go in either place from the periphery set: 31 passes
// can_be_in_periphery but fails here.
bool CUT_ATOM_UTIL::must_be_in_periphery(CDB_ATOM_BASIC_TYPE basic) {
  return can_be_in_periphery(basic) && !basic_is_either(basic);
}
bool CUT_ATOM_UTIL::is_hierarchical(CDB_ATOM_BASIC_TYPE basic) {
  return basic_is_hierarchical(basic);
}

// The atom forms read the basic type without a null test, so the atom must exist.
bool CUT_ATOM_UTIL::must_be_in_core(const CDB_ATOM_NODE* atom) {
  return must_be_in_core(atom->get_basic_type());
}
bool CUT_ATOM_UTIL::can_be_in_core(const CDB_ATOM_NODE* atom) {
  return can_be_in_core(atom->get_basic_type());
}
bool CUT_ATOM_UTIL::can_be_in_periphery(const CDB_ATOM_NODE* atom) {
  return can_be_in_periphery(atom->get_basic_type());
}
bool CUT_ATOM_UTIL::must_be_in_periphery(const CDB_ATOM_NODE* atom) {
  return must_be_in_periphery(atom->get_basic_type());
}
// Unlike the other atom forms, this one asks the node whether it is a boundary port or a box and
// does not forward its basic type, so a change to basic_is_hierarchical has no effect here.
bool CUT_ATOM_UTIL::is_hierarchical(const CDB_ATOM_NODE* atom) {
  return atom->is_boundary_port() || atom->is_box();
}

// ---- registers ----

bool CUT_ATOM_UTIL::is_periphery_input_ff(const CDB_ATOM_NODE* atom) {
  // Registers that are not modal are rejected before the mode is read, so only a modal register
  // can count as a periphery one.
  if (!atom->is_ff() || !is_modal(atom)) return false;
  const int mode = platform::cut_atom_mode_value(atom);
  return mode == IO_IN_FF || mode == IO_RESYNC_FF;
}
bool CUT_ATOM_UTIL::is_periphery_output_ff(const CDB_ATOM_NODE* atom) {
  if (!atom->is_ff() || !is_modal(atom)) return false;
  const int mode = platform::cut_atom_mode_value(atom);
  return mode == IO_OUT_FF || mode == IO_OE_FF || mode == IO_OCT_FF || mode == IO_FOURTH_OUT_FF;
}
bool CUT_ATOM_UTIL::is_periphery_ff(const CDB_ATOM_NODE* atom) {
  return is_periphery_input_ff(atom) || is_periphery_output_ff(atom);
}

bool CUT_ATOM_UTIL::is_zelo_marked_reg(const CDB_ATOM_NODE* atom) {
  return has_mark(atom, marks().zelo);
}
bool CUT_ATOM_UTIL::is_hle_marked_reg(const CDB_ATOM_NODE* atom) {
  return has_mark(atom, marks().hle);
}
bool CUT_ATOM_UTIL::is_lab_marked_reg(const CDB_ATOM_NODE* atom) {
  return has_mark(atom, marks().lab);
}
bool CUT_ATOM_UTIL::is_lut_marked_reg(const CDB_ATOM_NODE* atom) {
  return has_mark(atom, marks().lut_ff);
}
bool CUT_ATOM_UTIL::is_mlab_marked_reg(const CDB_ATOM_NODE* atom) {
  return has_mark(atom, marks().mlab);
}

// The placed argument selects the wanted state: true asks for placed registers and false for
// unplaced ones. The mark test must stay first because it also rejects null before is_placed is
// called.
bool CUT_ATOM_UTIL::is_zelo_marked_reg_with_place_check(const CDB_ATOM_NODE* atom, bool placed) {
  return is_zelo_marked_reg(atom) && atom->is_placed() == placed;
}

// Null and atoms that are not registers give false, so the attribute is read only for registers.
bool CUT_ATOM_UTIL::is_latch_marked_reg(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || !atom->is_ff()) return false;
  return read_bool_attr(atom, CGA_BOOL_IS_LATCH);
}
bool CUT_ATOM_UTIL::is_latch_marked_reg_with_place_check(const CDB_ATOM_NODE* atom, bool placed) {
  return is_latch_marked_reg(atom) && atom->is_placed() == placed;
}

// Stricter than is_latch_marked_reg about null, which is reported here, but open to atoms that are
// not registers. The atom must also carry the latch-information attribute, not just the latch one.
bool CUT_ATOM_UTIL::is_a_latch(const CDB_ATOM_NODE* atom) {
  CUT_AU_CHECK(atom);
  return read_bool_attr(atom, CGA_BOOL_HAS_LATCH_INFO) && read_bool_attr(atom, CGA_BOOL_IS_LATCH);
}

// Both output pointers are optional and are filled before the register test, so they hold values
// even when the result is false. A virtual IO register is not simple.
bool CUT_ATOM_UTIL::is_simple_register(const CDB_ATOM_NODE* ff, bool* is_special,
                                       KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>* data_port) {
  CUT_AU_CHECK(ff);
  if (is_special != nullptr) *is_special = false;
  if (data_port != nullptr) {
    *data_port =
        KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>::from_symbol(dsym_enum_to_symbol(DB_DATA_IN))
            .value_or(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>());
  }
  return ff->is_ff() && !ff->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}

// Only the presence of the metadata entry counts, whatever its value is. Without an interface
// instance the register is taken as not co-placed.
bool CUT_ATOM_UTIL::is_coplaced_reg(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  const A2C_INTERFACE* a2c = A2C_INTERFACE::get_instance();
  return a2c != nullptr && a2c->get_atom_metadata(*atom, ff_qfb_key()) != KSYM::NULL_VALUE();
}

// The atom must not be null: the first test dereferences it, although the mark and co-placement
// tests below would accept null.
bool CUT_ATOM_UTIL::is_placeable_by_fitter(const CDB_ATOM_NODE* atom) {
  if (atom->is_boundary_port() || atom->is_box()) return false;
  if (is_zelo_marked_reg(atom)) return false;
  return !is_coplaced_reg(atom);
}

// ---- shared queries ----

namespace platform {

// An atom that is not dynamic has no mode and yields the null symbol, which cut_atom_mode_value
// relies on to detect that case.
KSYM cut_atom_mode_symbol(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic();
  if (dynamic == nullptr) return KSYM::NULL_VALUE();
  return dynamic->get_mode_sym().symbol();
}

// An atom without a mode gives the maximum of the enum as its marker. A mode symbol outside the
// namespace falls back to a default scoped symbol before it is converted.
int cut_atom_mode_value(const CDB_ATOM_NODE* atom) {
  const KSYM mode = cut_atom_mode_symbol(atom);
  if (mode.is_null()) return static_cast<int>(dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>());
  return dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::from_symbol(mode).value_or(
      KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>()));
}

// Static types are looked up in a table indexed by type number, and later types are resolved on
// each call. With a static size of 400, type 399 comes from the table and type 400 goes through
// resolve.
DEV_ELEMENT_ENUM cut_atom_dev_element(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  const auto resolve = [defs](CDB_ATOM_TYPE type) {
    const CDB_ATOM_DEFINITION* def = defs->get_definition(type);
    return def == nullptr ? DEV_ELEMENT_INVALID : dev_element_by_name(def->get_dev_element());
  };
  // Static atom types never change, so their elements are resolved once; the walks ask per fan-out.
  static const std::vector<DEV_ELEMENT_ENUM> s_static_elements = [&] {
    // The size is taken once, on the first call, so the definitions must already be loaded by
    // then. The language makes this initialisation run once even when threads arrive together.
    std::vector<DEV_ELEMENT_ENUM> elements(defs->static_size());
    for (unsigned type = 0; type < elements.size(); ++type)
      elements[type] = resolve(static_cast<CDB_ATOM_TYPE>(type));
    return elements;
  }();
  const auto type = static_cast<unsigned>(atom->get_atom_type());
  return type < s_static_elements.size() ? s_static_elements[type] : resolve(atom->get_atom_type());
}

}  // namespace platform
