// Parameter values, the parameter-list facade, the atom-type dispatch, the typed readers and the
// generic listing of an atom type's parameters.
#include "cut_parameter_util.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "cut_cga_util.h"
#include "cut_debug.h"
#include "cut_parameter_util_impl.h"
#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/cga_translators.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"
#include "platform/symbols/ktl_enum.h"

namespace {

// Lists the parameters of an atom as named, typed values. The facade CUT_PARAMETER_UTIL opens a
// listing with begin(), passes the implementation to the atom's accept() and closes with end().
// dispatch() chooses by atom type between a dedicated builder, a fixed table and a generic listing
// driven by the type's schema. The add_ readers that take one attribute fetch it from the current
// CGA interface, convert it and append the entry, so they need the list given to begin(). When
// names were asked for, wanted() filters entries along the way and drop_unwanted() removes the
// rest.
constexpr const char* kModule = "CUT";
constexpr const char* kSource = "cut_parameter_util";

// The text is given apart from the condition because the reported wording may differ from it, as
// for duplicate dispatch rows.
#define CUT_PARAM_REQUIRE(cond, text) \
  do {                                \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, kModule, kSource, __LINE__); \
  } while (0)

// Looked up on every call and not kept, so a reader works with whichever interface is current at
// that moment.
CGA_INTERFACE* cga() {
  CGA_INTERFACE* cga = cga_current_interface();
  CUT_PARAM_REQUIRE(cga != nullptr, "::cga_current_interface() != NULL");
  return cga;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CUT_ATOM_PARAMETER

CUT_ATOM_PARAMETER::CUT_ATOM_PARAMETER(const std::string& name, const std::string& value)
    : m_name(name), m_type(STRING), m_string_value(value) {}

// The type is not checked against the value. Only the text is stored, so this suits the types
// whose value is text.
CUT_ATOM_PARAMETER::CUT_ATOM_PARAMETER(const std::string& name, const std::string& value, VALUE_TYPE type)
    : m_name(name), m_type(type), m_string_value(value) {}

// An enumeration value keeps both number and text, so get_int_value() and get_string_value() both
// work on it.
CUT_ATOM_PARAMETER::CUT_ATOM_PARAMETER(const std::string& name, int value, const std::string& text)
    : m_name(name), m_type(ENUM), m_string_value(text), m_value(value) {}

// Accepts INTEGER and BOOLEAN only; every other type needs a text and is reported as an internal
// error.
CUT_ATOM_PARAMETER::CUT_ATOM_PARAMETER(const std::string& name, int value, VALUE_TYPE type)
    : m_name(name), m_type(type) {
  if (type == INTEGER) {
    m_value = value;
  } else if (type == BOOLEAN) {
    // Normalised to 0 or 1, so a value of 5 is stored as 1.
    m_value = value != 0 ? 1 : 0;
  } else {
    MSG_INTERNAL_ERROR::report("Invalid construction of atom parameter", kModule, kSource, __LINE__);
  }
}

// The value is kept in the int member and marked as unsigned. 4294967295 is stored as -1, yet
// get_value_text() and get_uint_value() give back 4294967295.
CUT_ATOM_PARAMETER CUT_ATOM_PARAMETER::make_unsigned(const std::string& name, unsigned value) {
  CUT_ATOM_PARAMETER entry(name, static_cast<int>(value), INTEGER);
  entry.m_unsigned = true;
  return entry;
}

// Copy construction and assignment both come through here. The value fields are reset first and
// then only those the type uses are filled, so an object reused for another type keeps no stale
// text. A new value type needs a case below, and a new field must be copied here too.
void CUT_ATOM_PARAMETER::copy_value(const CUT_ATOM_PARAMETER& other) {
  m_name = other.m_name;
  m_type = other.m_type;
  m_string_value.clear();
  m_value = 0;
  m_unsigned = false;
  switch (m_type) {
    case UNSET:
    case BOOLEAN:
      m_value = other.m_value;
      break;
    case INTEGER:
      m_value = other.m_value;
      m_unsigned = other.m_unsigned;
      break;
    case ENUM:
      m_value = other.m_value;
      m_string_value = other.m_string_value;
      break;
    case STRING:
    case HEX_STRING:
    case BIT_VECTOR:
      m_string_value = other.m_string_value;
      break;
    default:
      MSG_INTERNAL_ERROR::report("Unsupported type", kModule, kSource, __LINE__);
  }
}

CUT_ATOM_PARAMETER::CUT_ATOM_PARAMETER(const CUT_ATOM_PARAMETER& other) { copy_value(other); }

const CUT_ATOM_PARAMETER& CUT_ATOM_PARAMETER::operator=(const CUT_ATOM_PARAMETER& other) {
  // Without this test a self-assignment would clear the text before copying it from itself.
  if (this != &other) copy_value(other);
  return *this;
}

bool CUT_ATOM_PARAMETER::get_bool_value() const {
  CUT_PARAM_REQUIRE(m_type == BOOLEAN, "m_type == BOOLEAN");
  return m_value != 0;
}

// For an entry made by make_unsigned, values above 2147483647 come out negative here;
// get_uint_value() returns them unchanged.
int CUT_ATOM_PARAMETER::get_int_value() const {
  CUT_PARAM_REQUIRE(m_type == INTEGER || m_type == ENUM, "m_type == INTEGER || m_type == ENUM");
  return m_value;
}

// Unlike get_int_value() this refuses ENUM. A negative integer wraps, so -1 reads as 4294967295.
unsigned CUT_ATOM_PARAMETER::get_uint_value() const {
  CUT_PARAM_REQUIRE(m_type == INTEGER, "m_type == INTEGER");
  return static_cast<unsigned>(m_value);
}

const std::string& CUT_ATOM_PARAMETER::get_string_value() const {
  CUT_PARAM_REQUIRE(m_type == STRING || m_type == BIT_VECTOR || m_type == HEX_STRING || m_type == ENUM,
                    "m_type == STRING || m_type == BIT_VECTOR || m_type == HEX_STRING || m_type == ENUM");
  return m_string_value;
}

// m_unsigned decides how the stored bits are read, which keeps large unsigned values from being
// printed with a minus sign.
std::string CUT_ATOM_PARAMETER::get_value_text() const {
  CUT_PARAM_REQUIRE(m_type == INTEGER, "m_type == INTEGER");
  return m_unsigned ? std::to_string(static_cast<unsigned>(m_value)) : std::to_string(m_value);
}

// ---------------------------------------------------------------------------------------------
// CUT_PARAMETER_UTIL

CUT_PARAMETER_UTIL::CUT_PARAMETER_UTIL(CUT_UTIL* cut_util) {
  CUT_PARAM_REQUIRE(cut_util != nullptr, "cut_util != 0");
  m_impl = std::make_unique<CUT_PARAMETER_UTIL_IMPL>(cut_util);
  CUT_PARAM_REQUIRE(m_impl != nullptr, "m_impl != 0");
}

// Placed in this source because deleting m_impl needs the complete implementation class, which the
// impl header supplies here.
CUT_PARAMETER_UTIL::~CUT_PARAMETER_UTIL() = default;

// The list must be empty on entry: an existing entry is reported as an error and not appended to.
void CUT_PARAMETER_UTIL::get_parameter_list(CDB_ATOM_NODE* atom, std::vector<CUT_ATOM_PARAMETER>* param_list,
                                            bool reserved_flag, bool extended_settings) {
  CUT_PARAM_REQUIRE(m_impl != nullptr, "m_impl != 0");
  CUT_PARAM_REQUIRE(atom != nullptr, "atom != 0");
  CUT_PARAM_REQUIRE(param_list != nullptr && param_list->empty(), "param_list != 0 && param_list->empty()");
  // begin() hands over the list and the flags, so it must come before accept(), during which
  // entries are appended.
  m_impl->begin(param_list, reserved_flag, extended_settings);
  atom->accept(*m_impl);
  m_impl->end();
}

// The names are only viewed, not copied, by the span and its string_views, so the caller's strings
// must live until this returns. Both listing flags are off here.
void CUT_PARAMETER_UTIL::get_named_parameters(CDB_ATOM_NODE* atom, std::vector<CUT_ATOM_PARAMETER>* param_list,
                                              std::span<const std::string_view> names) {
  CUT_PARAM_REQUIRE(m_impl != nullptr, "m_impl != 0");
  CUT_PARAM_REQUIRE(atom != nullptr, "atom != 0");
  CUT_PARAM_REQUIRE(param_list != nullptr && param_list->empty(), "param_list != 0 && param_list->empty()");
  if (names.empty()) return;  // an empty filter would take every entry
  m_impl->begin(param_list, false, false, names);
  atom->accept(*m_impl);
  // Some helpers append without asking wanted(), such as the ones that work by parameter type, so
  // the finished list is filtered once more. It reads m_param_list and therefore runs before
  // end().
  m_impl->drop_unwanted();
  m_impl->end();
}

// An empty filter accepts everything. Otherwise a name must match in full apart from letter case:
// "Enable" matches "ENABLE" but not "ENABLE_A".
bool CUT_PARAMETER_UTIL_IMPL::wanted(std::string_view name) const {
  if (m_wanted.empty()) return true;
  for (std::string_view candidate : m_wanted) {
    // Names of other lengths never match: most names are passed over without a comparison.
    if (candidate.size() != name.size()) continue;
    // Letters fold as gen_stricmp folds them: A to Z only, whatever the locale.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // std::equal takes no end for the second range, so it relies on the length test above to stay
    // within name.
    const bool same = std::equal(candidate.begin(), candidate.end(), name.begin(),
                                 [&](char a, char b) { return fold(a) == fold(b); });
    if (same) return true;
  }
  return false;
}

void CUT_PARAMETER_UTIL_IMPL::drop_unwanted() {
  if (m_wanted.empty()) return;
  // The entries that remain keep their order.
  std::erase_if(*m_param_list, [this](const CUT_ATOM_PARAMETER& entry) { return !wanted(entry.name()); });
}

// ---------------------------------------------------------------------------------------------
// Texts of values

std::string cut_param_bits_text(const std::vector<bool>& bits) {
  // Bit 0 becomes the rightmost character, as in a written binary number: {true, true, false}
  // gives "011". No bits give an empty text.
  std::string text(bits.size(), '0');
  const size_t n = bits.size();
  for (size_t i = 0; i < n; ++i) {
    if (bits[i]) text[n - 1 - i] = '1';
  }
  return text;
}

// Gives 16 upper-case digits whatever the value. Each pass writes the lowest four bits and shifts
// them out, filling from the right: 0x1F puts F at 15 and 1 at 14, with zeros in front.
std::string cut_param_lutmask_text(uint64_t mask) {
  static constexpr char k_digits[] = "0123456789ABCDEF";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<size_t>(i)] = k_digits[mask & 0xF];
    mask >>= 4;
  }
  return text;
}

std::string cut_param_enum_text(CGA_ENUM_DATA_ENUM id, int value) {
  // An attribute bound to a value enum gives the value's user text; one with no value enum carries
  // a plain number, whose text is the number in decimal. A value its bound enum does not name has
  // no text: the entry stays, empty, rather than showing a number no reader could map back.
  std::string text;
  astr_get_enum_data_user_string(id, value, &text);
  return text;
}

namespace {

// An invalid time has an empty text. A valid one is written in its own unit with the greatest
// precision that unit allows, so it is not converted to another unit.
std::string time_text(const BIG_TIME& time) {
  if (!time.is_valid()) return std::string();
  return time.to_string(time.get_unit(), BIG_TIME::get_max_precision_for(time.get_unit()), true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Readers

#define CUT_PARAM_READER_CHECKS()                                        \
  CUT_PARAM_REQUIRE(atom != nullptr, "atom != NULL");                    \
  CUT_PARAM_REQUIRE(m_param_list != nullptr, "this->m_param_list != NULL")

// Like the other readers that require a value, this treats a failed fetch as an internal error.
// Callers that may meet an atom without the attribute check first, as list_entry does.
void CUT_PARAMETER_UTIL_IMPL::add_bitvec_parameter(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id,
                                                   const char* name) {
  CUT_PARAM_READER_CHECKS();
  std::vector<bool> bits;
  // The fetch can sit inside the check because the macro evaluates its condition exactly once in
  // every build.
  CUT_PARAM_REQUIRE(cga()->get_bitvec_data(atom, id, &bits),
                    "::cga_current_interface()->get_bitvec_data(atom, cga_enum_name, &bitvec_value)");
  append(CUT_ATOM_PARAMETER(name, cut_param_bits_text(bits), CUT_ATOM_PARAMETER::BIT_VECTOR));
}

void CUT_PARAMETER_UTIL_IMPL::add_bool_parameter(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id,
                                                 const char* name) {
  CUT_PARAM_READER_CHECKS();
  bool value = false;
  CUT_PARAM_REQUIRE(cga()->get_bool_data(atom, id, &value),
                    "::cga_current_interface()->get_bool_data(atom, cga_enum_name, &bool_value)");
  // The entry is a STRING holding WYS_TRUE or WYS_FALSE, not a BOOLEAN, so get_bool_value() would
  // refuse it.
  append(CUT_ATOM_PARAMETER(name, value ? WYS_TRUE : WYS_FALSE));
}

// A missing value is accepted here, unlike in the readers of the other kinds, which is why
// list_entry lets enumerations through without asking has_data().
void CUT_PARAMETER_UTIL_IMPL::add_enum_parameter(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
                                                 const char* name) {
  CUT_PARAM_READER_CHECKS();
  int value = 0;
  if (cga()->get_enum_data(atom, id, &value)) {
    // Only the text is stored and the type is STRING, so the number cannot be read back with
    // get_int_value().
    append(CUT_ATOM_PARAMETER(name, cut_param_enum_text(id, value)));
    return;
  }
  // The entry keeps its place with an empty value rather than a value the atom never had.
  if (cut_debug_messages_enabled(2)) {
    cut_debug_line("Parameter %s: the atom has no value of enumeration attribute %s", name,
                   platform::cga_id_to_debug_name(platform::CGA_KIND_ENUM, id).c_str());
  }
  append(CUT_ATOM_PARAMETER(name, std::string()));
}

void CUT_PARAMETER_UTIL_IMPL::add_int_parameter(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, const char* name) {
  CUT_PARAM_READER_CHECKS();
  int value = 0;
  CUT_PARAM_REQUIRE(cga()->get_int_data(atom, id, &value),
                    "::cga_current_interface()->get_int_data(atom, int_enum, &int_value)");
  append(CUT_ATOM_PARAMETER(name, value, CUT_ATOM_PARAMETER::INTEGER));
}

void CUT_PARAMETER_UTIL_IMPL::add_string_parameter(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id,
                                                   const char* name) {
  CUT_PARAM_READER_CHECKS();
  std::string value;
  CUT_PARAM_REQUIRE(cga()->get_string_data(atom, id, &value),
                    "::cga_current_interface()->get_string_data(atom, cga_enum_name, &str_value)");
  append(CUT_ATOM_PARAMETER(name, value));
}

void CUT_PARAMETER_UTIL_IMPL::add_time_parameter(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id,
                                                 const char* name) {
  CUT_PARAM_READER_CHECKS();
  BIG_TIME time;
  CUT_PARAM_REQUIRE(cga()->get_time_data(atom, id, &time),
                    "::cga_current_interface()->get_time_data(atom, cga_enum_name, &time)");
  // Listed as a STRING, with an empty value when the time is not valid.
  append(CUT_ATOM_PARAMETER(name, time_text(time)));
}

void CUT_PARAMETER_UTIL_IMPL::add_uint_parameter(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id,
                                                 const char* name) {
  CUT_PARAM_READER_CHECKS();
  unsigned value = 0;
  CUT_PARAM_REQUIRE(cga()->get_uint_data(atom, id, &value),
                    "::cga_current_interface()->get_uint_data(atom, uint_enum, &uint_value)");
  // Going through make_unsigned keeps large values readable: 3000000000 is listed as such, not as
  // -1294967296.
  append(CUT_ATOM_PARAMETER::make_unsigned(name, value));
}

// params, data and, when given, texts run in parallel and need at least n elements. Entries go to
// the list passed in, not to m_param_list, and are not filtered by wanted().
void CUT_PARAMETER_UTIL_IMPL::add_bool_parameters_by_param_type(const CDB_ATOM_NODE* atom, int n,
                                                                std::vector<CUT_ATOM_PARAMETER>* list,
                                                                const WYS_PARAM_TYPE* params,
                                                                const CGA_BOOL_DATA_ENUM* data,
                                                                const char* const (*texts)[2]) {
  for (int i = 0; i < n; ++i) {
    // An atom without the attribute has its default, false: a netlist file keeps only what is set.
    const bool value = cut_cga_get_bool_data(atom, data[i], true);
    // In a row of texts, index 0 is the text for false and index 1 the text for true. Without
    // texts the usual WYS_FALSE and WYS_TRUE apply.
    const char* text = texts != nullptr ? texts[i][value ? 1 : 0] : (value ? WYS_TRUE : WYS_FALSE);
    const char* name = WYS_INFO::get_string_for_param_type(atom->get_wysiwyg_type(), params[i], DEV_PHYS_IMPL_DEFAULT);
    // An unknown name is listed as empty, since a std::string must not be built from a null
    // pointer.
    list->emplace_back(name != nullptr ? name : "", text);
  }
}

// The arrays run in parallel as in the boolean counterpart. Each holder is overwritten with the
// value read for its index and then asked for its name and number.
void CUT_PARAMETER_UTIL_IMPL::add_enum_parameters_by_param_type(const CDB_ATOM_NODE* atom, int n,
                                                                std::vector<CUT_ATOM_PARAMETER>* list,
                                                                const WYS_PARAM_TYPE* params,
                                                                const CGA_ENUM_DATA_ENUM* data,
                                                                KTL_ENUM_BASE* const* holders) {
  for (int i = 0; i < n; ++i) {
    // An atom without the value gets no entry here, whereas a boolean is listed with its default,
    // so the result can hold fewer than n new entries.
    if (!cga()->get_enum_data(atom, data[i], holders[i])) continue;
    const char* name = WYS_INFO::get_string_for_param_type(atom->get_wysiwyg_type(), params[i], DEV_PHYS_IMPL_DEFAULT);
    // The catalogue's value text wins; a holder of a typed enumeration names the values of an
    // attribute the catalogue keeps as plain numbers.
    const char* value_name = holders[i]->name();
    // Tells whether the attribute is bound to a value enumeration. If not, the holder's name is
    // used when it has one; in the remaining cases the text comes from cut_param_enum_text.
    const bool catalogue_names = platform::cga_value_enum_name(platform::CGA_KIND_ENUM, data[i]) != nullptr;
    list->emplace_back(name != nullptr ? name : "", !catalogue_names && value_name != nullptr
                                                        ? std::string(value_name)
                                                        : cut_param_enum_text(data[i], holders[i]->get_value()));
  }
}

// ---------------------------------------------------------------------------------------------
// Table-driven lists

void CUT_PARAMETER_UTIL_IMPL::list_table(const CDB_ATOM_NODE* atom, CUT_PARAM_LIST_ID list) {
  // Entries are visited in table order, which becomes the order of the listing.
  for (const CUT_PARAM_TABLE_ENTRY& entry : cut_param_table(list)) list_entry(atom, entry);
}

void CUT_PARAMETER_UTIL_IMPL::list_entry(const CDB_ATOM_NODE* atom, const CUT_PARAM_TABLE_ENTRY& entry) {
  CUT_PARAM_READER_CHECKS();
  // Tested before anything is fetched, so a filtered listing does not read attributes nobody asked
  // for.
  if (!wanted(entry.name)) return;
  {
    const char* name = entry.name.c_str();
    // An atom without the value (a netlist file keeps only what was set) keeps the entry with an
    // empty value, as an enumeration does, rather than stopping the list.
    if (entry.kind != platform::CGA_KIND_ENUM && !cga()->has_data(atom, entry.kind, entry.id)) {
      if (cut_debug_messages_enabled(2)) {
        cut_debug_line("Parameter %s: the atom has no value of attribute %s", name,
                       platform::cga_id_to_debug_name(entry.kind, entry.id).c_str());
      }
      append(CUT_ATOM_PARAMETER(name, std::string()));
      return;
    }
    // The id is a plain number that means something only within its kind, so each cast must match
    // the kind of its case.
    switch (entry.kind) {
      case platform::CGA_KIND_BITVEC:
        add_bitvec_parameter(atom, static_cast<CGA_BITVEC_DATA_ENUM>(entry.id), name);
        break;
      case platform::CGA_KIND_BOOL:
        add_bool_parameter(atom, static_cast<CGA_BOOL_DATA_ENUM>(entry.id), name);
        break;
      case platform::CGA_KIND_ENUM:
        add_enum_parameter(atom, static_cast<CGA_ENUM_DATA_ENUM>(entry.id), name);
        break;
      case platform::CGA_KIND_INT:
        add_int_parameter(atom, static_cast<CGA_INT_DATA_ENUM>(entry.id), name);
        break;
      case platform::CGA_KIND_STRING:
        add_string_parameter(atom, static_cast<CGA_STRING_DATA_ENUM>(entry.id), name);
        break;
      case platform::CGA_KIND_TIME:
        add_time_parameter(atom, static_cast<CGA_TIME_DATA_ENUM>(entry.id), name);
        break;
      case platform::CGA_KIND_UINT:
        add_uint_parameter(atom, static_cast<CGA_UINT_DATA_ENUM>(entry.id), name);
        break;
      // A kind newly used in a table needs its own case and reader, or its entries end up here.
      default:
        MSG_INTERNAL_ERROR::report("Unsupported param type", kModule, kSource, __LINE__);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Generic listing: a pure dynamic atom's named parameters, then every parameter its type's schema
// defines, in the definition's own order across kinds. A parameter the atom holds no value of lists
// the kind's empty value. The schema's other kinds (names, flag sets, vectors) are attributes of
// the atom, not parameters of its definition, and are not listed.

namespace {

// Every kind named here has a case in the switch of list_generic. One added here alone would reach
// the default there and be reported.
constexpr platform::CGA_KIND k_generic_kinds[] = {
    platform::CGA_KIND_BITVEC, platform::CGA_KIND_BOOL,   platform::CGA_KIND_ENUM, platform::CGA_KIND_INT,
    platform::CGA_KIND_STRING, platform::CGA_KIND_TIME, platform::CGA_KIND_UINT,
};

bool is_parameter_kind(platform::CGA_KIND kind) {
  return std::find(std::begin(k_generic_kinds), std::end(k_generic_kinds), kind) != std::end(k_generic_kinds);
}

}  // namespace

// Works without a dispatch row or table. Missing values are not an error here, in contrast to the
// single readers, so the schema can be listed in full for an atom that has few of them set.
void CUT_PARAMETER_UTIL_IMPL::list_generic(CDB_ATOM_NODE* atom) {
  if (const CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic()) {
    for (const auto& [name, value] : dynamic->get_enum_parameters()) {
      if (!wanted(name.cname())) continue;
      // A null value still gives an entry, with an empty text.
      append(CUT_ATOM_PARAMETER(name.cname(), value.is_null() ? std::string() : std::string(value.cname())));
    }
  }
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  // Without a schema the list ends with the dynamic parameters found above, if there were any.
  if (!platform::cga_has_schema(type)) return;
  // Fetched once for the whole loop, and only after the schema test, so an atom without a schema
  // needs no current interface.
  CGA_INTERFACE* iface = cga();
  for (const platform::CGA_SCHEMA_PARAM& param : platform::cga_defined_params(type)) {
    const platform::CGA_KIND kind = param.kind;
    const int id = param.id;
    if (!is_parameter_kind(kind)) continue;
    const std::string name = platform::cga_id_to_user_name(kind, id);
    if (!wanted(name)) continue;
    switch (kind) {
      case platform::CGA_KIND_BITVEC: {
        std::vector<bool> bits;
        // The result is ignored on purpose of the default: the empty vector stands when the atom
        // holds no value. The boolean, integer, string, time and unsigned cases rely on their
        // initial values in the same way.
        iface->get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(id), &bits);
        append(CUT_ATOM_PARAMETER(name, cut_param_bits_text(bits), CUT_ATOM_PARAMETER::BIT_VECTOR));
        break;
      }
      case platform::CGA_KIND_BOOL: {
        bool value = false;
        iface->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(id), &value);
        append(CUT_ATOM_PARAMETER(name, value ? WYS_TRUE : WYS_FALSE));
        break;
      }
      case platform::CGA_KIND_ENUM: {
        int value = 0;
        // Here the result matters, because 0 may be a real enumeration value. Only a value that
        // was found is turned into text; otherwise the entry stays empty.
        const bool held = iface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(id), &value);
        append(CUT_ATOM_PARAMETER(name, held ? cut_param_enum_text(static_cast<CGA_ENUM_DATA_ENUM>(id), value)
                                             : std::string()));
        break;
      }
      case platform::CGA_KIND_INT: {
        int value = 0;
        iface->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(id), &value);
        append(CUT_ATOM_PARAMETER(name, value, CUT_ATOM_PARAMETER::INTEGER));
        break;
      }
      case platform::CGA_KIND_STRING: {
        std::string value;
        iface->get_string_data(atom, static_cast<CGA_STRING_DATA_ENUM>(id), &value);
        append(CUT_ATOM_PARAMETER(name, value));
        break;
      }
      case platform::CGA_KIND_TIME: {
        BIG_TIME value;
        iface->get_time_data(atom, static_cast<CGA_TIME_DATA_ENUM>(id), &value);
        append(CUT_ATOM_PARAMETER(name, time_text(value)));
        break;
      }
      case platform::CGA_KIND_UINT: {
        unsigned value = 0;
        iface->get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(id), &value);
        append(CUT_ATOM_PARAMETER::make_unsigned(name, value));
        break;
      }
      default: {
        const std::string text = cut_safe_printf_text("Unsupported param type: %s", name.c_str());
        MSG_INTERNAL_ERROR::report(text.c_str(), kModule, kSource, __LINE__);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Dispatch

namespace {

using BUILDER = void (CUT_PARAMETER_UTIL_IMPL::*)(CDB_ATOM_NODE*);

// A row uses either its builder or its table, and the builder takes precedence when it is not
// null.
struct DISPATCH_ROW {
  CDB_ATOM_TYPE type;
  BUILDER builder;          // null for a table-driven list
  CUT_PARAM_LIST_ID table;  // the list when builder is null
};

// Builder rows carry CUT_PARAM_LIST_COUNT as their table merely to fill the field; dispatch() does
// not look at it for them. The order of rows has no effect, since lookup goes through the index
// below.
constexpr DISPATCH_ROW k_dispatch_rows[] = {
#define CUT_PARAM_BUILDER(type, member) {type, &CUT_PARAMETER_UTIL_IMPL::member, CUT_PARAM_LIST_COUNT},
#define CUT_PARAM_TABLE(type, list) {type, nullptr, CUT_PARAM_LIST_##list},
#include "cut_param_dispatch.def"
#undef CUT_PARAM_BUILDER
#undef CUT_PARAM_TABLE
};

// The dispatch row of every atom type, indexed by type: one load per atom.
struct DISPATCH_INDEX {
  std::vector<const DISPATCH_ROW*> by_type;
  DISPATCH_INDEX() {
    int largest = 0;
    for (const DISPATCH_ROW& row : k_dispatch_rows) largest = std::max(largest, static_cast<int>(row.type));
    // One slot for each number up to the largest type: if that is 40, there are 41 slots. Types
    // without a row keep null.
    by_type.assign(static_cast<size_t>(largest) + 1, nullptr);
    for (const DISPATCH_ROW& row : k_dispatch_rows) {
      // A second row for the same type is reported, as it would otherwise silently replace the
      // first.
      CUT_PARAM_REQUIRE(by_type[row.type] == nullptr, "one dispatch row per atom type");
      // The pointer stays valid because the rows are a constant array with static lifetime.
      by_type[row.type] = &row;
    }
  }
  // Returns null both for a type without a row and for one beyond the largest listed. A negative
  // number becomes a huge index in the cast and is turned away by the same test.
  const DISPATCH_ROW* find(CDB_ATOM_TYPE type) const {
    const auto index = static_cast<size_t>(type);
    return index < by_type.size() ? by_type[index] : nullptr;
  }
};

// Built on the first call and shared afterwards; the language makes this initialisation happen
// once even if several threads arrive together.
const DISPATCH_INDEX& dispatch_index() {
  static const DISPATCH_INDEX index;
  return index;
}

}  // namespace

// A type without a row falls back to the generic listing, so a new atom type is listed from its
// schema until it is given a row of its own.
void CUT_PARAMETER_UTIL_IMPL::dispatch(CDB_ATOM_NODE* atom) {
  const DISPATCH_ROW* row = dispatch_index().find(atom->get_atom_type());
  if (row == nullptr) {
    list_generic(atom);
  } else if (row->builder != nullptr) {
    (this->*(row->builder))(atom);
  } else {
    list_table(atom, row->table);
  }
}
