// Basic-type, kind and atom-bit tables, and the atom-type queries (answered by the atom-type
// catalogue of cdb_atom_definitions.cpp, which also knows the dynamic atom types).
#include "platform/catalog/cdb_atom_types.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/catalog/cat_tables.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/messages/msg_internal_error.h"

namespace {

using platform::CAT_NAME_TABLE;

using platform::detail::cdb_kind_set;
#define CDB_KINDS(...) cdb_kind_set({__VA_ARGS__})

// Shared by the table and the namespace tag, so that both always give the same name.
constexpr const char* k_basic_namespace = "CDB_ATOM_BASIC_TYPE";

// Basic types: the symbol text is the namespace's symbol, the enumerator name the second text.
const CAT_NAME_TABLE& basic_types() {
  // Built on first use, so callers do not depend on the initialisation order of other globals.
  static const CAT_NAME_TABLE table = [] {
    std::vector<CAT_NAME_TABLE::OWNED_ROW> rows;
// CDB_ATOM_FF_ENUM is stored with "FF" as its first text and the full enumerator as its second.
#define CDB_BASIC_TYPE(name, value) \
  rows.push_back(                   \
      {value, platform::cat_strip_affixes(#name, {"CDB_ATOM_BASIC_", "CDB_ATOM_"}, "_ENUM"), #name});
#include "platform/catalog/cdb_atom_basic_types.def"
#undef CDB_BASIC_TYPE
    return CAT_NAME_TABLE(std::move(rows), k_basic_namespace);
  }();
  return table;
}

const CAT_NAME_TABLE& bits() {
  static const CAT_NAME_TABLE table = [] {
    std::vector<CAT_NAME_TABLE::OWNED_ROW> rows;
// The texts stand the other way round from the basic types: the enumerator comes first and the
// stripped name second. So name_of() yields "CDB_ATOM_BITS_INPUT" here, but "FF" for a basic type.
#define CDB_ATOM_BIT(name, value) \
  rows.push_back({value, #name, platform::cat_strip_affixes(#name, {"CDB_ATOM_BITS_"}, "")});
#include "platform/catalog/cdb_atom_bits.def"
#undef CDB_ATOM_BIT
    return CAT_NAME_TABLE(std::move(rows), nullptr);
  }();
  return table;
}

struct BIT_LEGALITY {
  CDB_ATOM_BITS_ENUM bit;
  CDB_ATOM_KIND_SET kinds;
};
constexpr BIT_LEGALITY k_bit_legality[] = {
#define CDB_ATOM_BIT_LEGAL(bit, kinds) {bit, kinds},
#include "platform/catalog/cdb_atom_bit_legality.def"
#undef CDB_ATOM_BIT_LEGAL
};
// The kinds each bit is restricted to, by bit; 0 for a bit that applies to every atom type.
constexpr std::array<CDB_ATOM_KIND_SET, CDB_ATOM_BITS_COUNT> k_legal_kinds = [] {
  // Starts at zero, so a bit without a row keeps 0 and counts as unrestricted.
  std::array<CDB_ATOM_KIND_SET, CDB_ATOM_BITS_COUNT> kinds{};
  // Several rows for one bit add up: masks 1 and 4 give 5, and either kind is then enough. A bit
  // outside the array would stop compilation, as this runs at compile time.
  for (const BIT_LEGALITY& row : k_bit_legality) kinds[row.bit] |= row.kinds;
  return kinds;
}();

constexpr const char* k_kind_names[] = {
#define CDB_KIND(name) #name,
#include "platform/catalog/cdb_atom_kinds.def"
#undef CDB_KIND
};

// Both ends are tested because the enum is based on int and a cast can put any int in it.
bool bit_in_range(CDB_ATOM_BITS_ENUM bit) {
  return bit >= 0 && bit < CDB_ATOM_BITS_COUNT;
}

}  // namespace

// Enumerators and names come from the same list in the same order, so a kind's value is the index
// of its name.
static_assert(sizeof(k_kind_names) / sizeof(k_kind_names[0]) == CDB_KIND_COUNT);

const char* CDB_ATOM_BASIC_TYPE_NAMESPACE::name() {
  // Called only for its effect: building the table fills the namespace before anyone gets its name
  // to look up symbols.
  basic_types();
  return k_basic_namespace;
}

unsigned dsym_get_max_cdb_atom_type() {
  return CDB_ATOM_DEFINITIONS::get_instance()->size();
}
unsigned dsym_get_max_cdb_atom_basic_type() {
  // The basic types are a fixed table, so this maximum stays constant, unlike the atom-type
  // maximum.
  return basic_types().size();
}

bool cdb_atom_type_is_valid(CDB_ATOM_TYPE type) {
  return CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type) != nullptr;
}

// Answers for static types as well, through the catalogue. The inline cdb_atom_type_kinds() comes
// here only for values beyond its compile-time table, negative ones included.
CDB_ATOM_KIND_SET cdb_dynamic_atom_type_kinds(CDB_ATOM_TYPE type) {
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  return def ? def->get_kinds() : 0;
}

CDB_ATOM_BASIC_TYPE cdb_get_atom_basic_type(CDB_ATOM_TYPE type) {
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  return def ? def->get_basic_type() : static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type());
}

const char* cdb_atom_type_name(CDB_ATOM_TYPE type) {
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  return def ? def->get_name() : nullptr;
}

bool cdb_atom_type_from_name(const char* name, CDB_ATOM_TYPE* out) {
  // Must come before the lookup: building a string_view from a null pointer is undefined. On
  // failure the output is left untouched.
  if (name == nullptr) return false;
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->find_definition(name);
  if (def == nullptr) return false;
  *out = def->get_atom_type();
  return true;
}

const char* cdb_atom_basic_type_name(CDB_ATOM_BASIC_TYPE basic) {
  // The enumerator is the second text of a basic type, so it is read with text_of(); the symbol
  // text is the first and comes from name_of().
  return basic_types().text_of(basic);
}
const char* cdb_atom_basic_type_text(CDB_ATOM_BASIC_TYPE basic) {
  return basic_types().name_of(basic);
}

bool cdb_atom_basic_type_from_name(const char* name, CDB_ATOM_BASIC_TYPE* out) {
  int value = 0;
  if (name == nullptr || !basic_types().value_of(name, &value)) return false;
  *out = static_cast<CDB_ATOM_BASIC_TYPE>(value);
  return true;
}

KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> dsym_enum_to_symbol(CDB_ATOM_BASIC_TYPE basic) {
  using SCOPED = KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>;
  // A value outside the table gives a default-constructed symbol, the null one.
  return SCOPED::from_symbol(basic_types().symbol_of(basic)).value_or(SCOPED());
}

CDB_ATOM_BASIC_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> symbol) {
  int value = 0;
  if (!basic_types().value_of(symbol.symbol(), &value)) {
    MSG_INTERNAL_ERROR::report("this->is_initialized()", "CAT", "cdb_atom_types", __LINE__);
  }
  return static_cast<CDB_ATOM_BASIC_TYPE>(value);
}

const char* cdb_atom_bit_name(CDB_ATOM_BITS_ENUM bit) {
  return bits().name_of(bit);
}
const char* cdb_atom_bit_text(CDB_ATOM_BITS_ENUM bit) {
  return bits().text_of(bit);
}

bool cdb_atom_bit_from_name(const char* name, CDB_ATOM_BITS_ENUM* out) {
  int value = 0;
  if (name == nullptr || !bits().value_of(name, &value)) return false;
  *out = static_cast<CDB_ATOM_BITS_ENUM>(value);
  return true;
}

CDB_ATOM_KIND_SET cdb_atom_bit_legal_kinds(CDB_ATOM_BITS_ENUM bit) {
  // Zero has two meanings here: an unrestricted bit and a bit out of range. A caller that must
  // tell them apart has to check the range itself.
  return bit_in_range(bit) ? k_legal_kinds[bit] : 0;
}

bool cdb_atom_bit_is_legal(CDB_ATOM_TYPE type, CDB_ATOM_BITS_ENUM bit) {
  // Tested first because the kinds lookup would give 0 for a bit out of range, which below reads
  // as legal for every type.
  if (!bit_in_range(bit)) return false;
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  if (def == nullptr) return false;
  const CDB_ATOM_KIND_SET restricted_to = cdb_atom_bit_legal_kinds(bit);
  // One shared kind is enough. With a restriction of 6, a type with kinds 4 passes (4 & 6 = 4),
  // and one with kinds 8 does not (8 & 6 = 0).
  return restricted_to == 0 || (def->get_kinds() & restricted_to) != 0;
}

const char* cdb_atom_kind_name(CDB_ATOM_KIND kind) {
  // CDB_KIND_COUNT is itself an enumerator but has no name, so the upper bound excludes it.
  if (kind < 0 || kind >= CDB_KIND_COUNT) return nullptr;
  return k_kind_names[kind];
}
