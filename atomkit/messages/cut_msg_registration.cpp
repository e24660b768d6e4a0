// Builds the registration tables at compile time from the catalogue rows and the ranges of ids
// that are registered without a factory, so that an id and its type never disagree.
#include "cut_msg_registration.h"

#include <array>

namespace {

// Both ends are inclusive; a catalogue row becomes a range whose first and last are the same id.
struct ID_RANGE {
  CUT_MSG_REGISTRAR_KIND registrar;
  unsigned first;
  unsigned last;
  MSG_POST_TYPE type;
};

// The suffixes of these constants match the type and registrar columns of the rows, which are
// pasted onto the prefixes; an unknown column value fails to compile.
constexpr MSG_POST_TYPE CUT_TYPE_E = MSG_TYPE_ERROR;
constexpr MSG_POST_TYPE CUT_TYPE_W = MSG_TYPE_WARNING;
constexpr MSG_POST_TYPE CUT_TYPE_I = MSG_TYPE_INFO;
constexpr CUT_MSG_REGISTRAR_KIND CUT_REG_MAIN = CUT_MSG_REGISTRAR_MAIN;
constexpr CUT_MSG_REGISTRAR_KIND CUT_REG_RULE = CUT_MSG_REGISTRAR_RULE;
constexpr CUT_MSG_REGISTRAR_KIND CUT_REG_AUX = CUT_MSG_REGISTRAR_AUX;

// Catalogue rows come first, then the id ranges, and the tables keep this order without sorting or
// merging.
constexpr ID_RANGE k_ranges[] = {
#define CUT_MSG(reg, name, id, type, level, instance, sig, text) {CUT_REG_##reg, id, id, CUT_TYPE_##type},
#include "atomkit/messages/cut_messages.def"
#undef CUT_MSG
#define CUT_MSG_IDS(reg, type, first, last) {CUT_REG_##reg, first, last, CUT_TYPE_##type},
#include "atomkit/messages/cut_registered_ids.def"
#undef CUT_MSG_IDS
};

constexpr size_t count_of(CUT_MSG_REGISTRAR_KIND registrar) {
  size_t n = 0;
  for (const auto& range : k_ranges) {
    // The range 10 to 12 adds 12 - 10 + 1 = 3 ids, a single row adds 1.
    if (range.registrar == registrar) n += range.last - range.first + 1;
  }
  return n;
}

template <CUT_MSG_REGISTRAR_KIND R>
struct TABLE {
  // Counted with the same filter that make_table applies, so the fill ends exactly at size;
  // writing past it would stop the compilation.
  static constexpr size_t size = count_of(R);
  std::array<unsigned, size> ids{};
  std::array<MSG_POST_TYPE, size> types{};
};

template <CUT_MSG_REGISTRAR_KIND R>
constexpr TABLE<R> make_table() {
  TABLE<R> table;
  size_t n = 0;
  for (const auto& range : k_ranges) {
    if (range.registrar != R) continue;
    for (unsigned id = range.first; id <= range.last; ++id) {
      // One index serves both arrays: types[n] belongs to ids[n].
      table.ids[n] = id;
      table.types[n] = range.type;
      ++n;
    }
  }
  return table;
}

constexpr auto k_main = make_table<CUT_MSG_REGISTRAR_MAIN>();
constexpr auto k_rule = make_table<CUT_MSG_REGISTRAR_RULE>();
constexpr auto k_aux = make_table<CUT_MSG_REGISTRAR_AUX>();

template <typename T>
constexpr CUT_MSG_ID_TABLE view(const T& table) {
  // The view points into the table without copying it, so it must be given an object that outlives
  // the result, as the namespace-scope tables do.
  return {table.ids.data(), table.types.data(), table.size};
}

}  // namespace

CUT_MSG_ID_TABLE cut_msg_id_table(CUT_MSG_REGISTRAR_KIND kind) {
  switch (kind) {
    case CUT_MSG_REGISTRAR_MAIN: return view(k_main);
    case CUT_MSG_REGISTRAR_RULE: return view(k_rule);
    case CUT_MSG_REGISTRAR_AUX: return view(k_aux);
  }
  // A kind outside the three cases yields an empty table, whose size must be checked before its
  // null pointers are read.
  return {nullptr, nullptr, 0};
}
