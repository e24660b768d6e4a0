// CUT_COMPARE_ATOMS: construction from switches, the default hooks, the driver that runs the checks
// in their fixed order with early stop, the parameter walk, the difference messages and the value
// texts and trace lines they use.

#include "cut_compare_atoms.h"

#include <atomic>
#include <optional>

#include "atomkit/compare/cut_compare_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_store.h"

namespace {

// A null name counts as off without asking the configuration; it must be tested first because a
// std::string cannot be built from a null pointer.
bool switch_on(const char* name) { return name != nullptr && static_cast<bool>(cfg_is_on(std::string(name))); }

// Formats the line first and then hands it on as the argument of a plain "%s", so a percent sign
// inside a path or a parameter value is printed as it stands and not read as a conversion.
template <typename... Args>
bool print_trace(const char* format, const Args&... args) {
  const std::string line = cut_safe_printf_text(format, args...);
  return cut_debug_printf(2, "%s", line.c_str());
}

}  // namespace

// The switches are looked up here, and the checks then read the stored flags, so a comparison does
// not ask the configuration again. Each name may be null, which leaves that feature off or at its
// initial state.
CUT_COMPARE_ATOMS::CUT_COMPARE_ATOMS(const char* debug_switch_name, const char* csv_switch_name,
                                     const char* profiler_switch_name, const char* profiler_module,
                                     const char* profiler_name, const char* strict_check_switch_name) {
  m_debug_msg = switch_on(debug_switch_name);
  m_enable_output_csv = switch_on(csv_switch_name);
  // Without a profiler switch name, the profiler flag and both profiler texts keep the values they
  // had before this body ran; module and name are then ignored even if given.
  if (profiler_switch_name != nullptr) {
    m_enable_profiler = switch_on(profiler_switch_name);
    m_profiler_module = profiler_module != nullptr ? profiler_module : "CUT";
    m_profiler_name = profiler_name != nullptr ? profiler_name : "CUT_COMPARE_ATOMS::are_atoms_equivalent()";
  }
  m_strict_atom_check = switch_on(strict_check_switch_name);
  // The manager may be null: the partition lookup in khd_boundry_error_msg tests for that and uses
  // an empty name.
  m_atom_mod_manager = CUT_UTIL::get_atom_mod_manager();
}

CUT_COMPARE_ATOMS::~CUT_COMPARE_ATOMS() = default;

// ---- hooks ---------------------------------------------------------------------------------------

bool CUT_COMPARE_ATOMS::is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short,
                                             CUT_COMPARE_CHECK_TYPE) const {
  // By default every input port bit takes part in every source check, whatever the atom type.
  return true;
}

// Each expansion defines one overload for one data enum. The id's enum type alone selects the
// hook, so a caller holding a plain int must cast it to the enum of its kind first, as the kind
// comparisons and the CSV rows do.
#define CUT_COMPARE_HOOK(E, answer) \
  bool CUT_COMPARE_ATOMS::is_valid_for_compare(CDB_ATOM_TYPE, E) const { return answer; }
// The kinds answered with false are the ones the comparison cannot look into: object pointers,
// terminal vectors and object vectors. An admitted parameter of such a kind counts as a
// difference, so answering true here would make two atoms that both hold one unequal whatever the
// values.
CUT_COMPARE_HOOK(CGA_TIME_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_UINT_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_STRING_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJECT_OBJPTR_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJECT_INT_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_INT_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_HDBID_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_FLOAT_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_ENUM_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_ENUM_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OBJECT_BOOL_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_UINT_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_UINT_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_STRING_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_STRING_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_QWORD_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_POINTER_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_OTERM_VEC_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJPTR_VEC_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJPTR_2D_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJPTR_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJECT_VEC_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_OBJECT_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_LUTMASK_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_ITERM_VEC_DATA_ENUM, false)
CUT_COMPARE_HOOK(CGA_INT_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_INT_2D_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_INT_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_HDBID_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_FLAG_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_FLAG_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_ENUM_VEC_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_ENUM_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_BOOL_DATA_ENUM, true)
CUT_COMPARE_HOOK(CGA_BITVEC_DATA_ENUM, true)
#undef CUT_COMPARE_HOOK

bool CUT_COMPARE_ATOMS::are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>&, CUT_MSGR*) const {
  // True is the neutral answer, since the driver combines it with the result so far by a logical
  // and.
  return true;
}

// ---- the driver ----------------------------------------------------------------------------------

bool CUT_COMPARE_ATOMS::are_atoms_valid(const std::vector<CDB_ATOM_NODE*>& atoms) const {
  // Only a null atom makes the list invalid. A list of none or one stays valid here, and the
  // driver answers it separately.
  bool result = true;
  for (const CDB_ATOM_NODE* atom : atoms) {
    if (atom == nullptr) {
      result = false;
      break;
    }
  }
  // In strict mode a null atom or a list shorter than two is also raised as an internal error;
  // otherwise the caller just gets the returned answer.
  if (m_strict_atom_check) {
    CUT_COMPARE_CHECK(result, "result");
    CUT_COMPARE_CHECK(atoms.size() > 1, "atom_node_vec.size() > 1");
  }
  return result;
}

// Returns true when no requested check finds a difference. The first atom is the reference that
// the others are compared with in the parameter checks, so the order of the list matters. Except
// for the full check, a check type runs just its own step.
bool CUT_COMPARE_ATOMS::are_atoms_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check,
                                             CUT_MSGR* msgr) const {
  const bool valid = are_atoms_valid(atoms);
  // Held in an optional at function scope, so a profiler that was started covers all the checks
  // below and ends on whichever return is taken.
  std::optional<GEN_PROFILER> profiler;
  if (m_enable_profiler) profiler.emplace(m_profiler_module, m_profiler_name, nullptr);
  // Queueing is switched on before the early returns, so a messenger is left in queue mode even
  // when the list is invalid or too short to compare.
  if (msgr != nullptr) msgr->set_queue_msgs(true);
  if (!valid) return false;
  // None or one atom has nothing to differ from, so it counts as equivalent.
  if (atoms.size() < 2) return true;

  const bool all = check == CUT_COMPARE_CHECK_ALL;
  bool result = true;
  // Without a messenger the first difference settles the answer and the later steps are skipped.
  // With one, every requested step still runs so that all differences are reported. That is why
  // the steps below stand to the left of "&& result": the other way round, a false result would
  // short-circuit the call.
  auto go_on = [&] { return result || msgr != nullptr; };
  if ((all || check == CUT_COMPARE_CHECK_PARAMETERS) && go_on())
    result = are_params_equivalent(atoms, check, msgr) && result;
  // The single walk replaces all three source checks at once, so it is valid only for the full
  // check; a request for one source check has to go through the branch below.
  if (all && msgr == nullptr && !m_debug_msg) {
    // Nothing is reported, so the order of the source checks cannot be seen: one walk does them.
    if (result) result = are_sources_equivalent_quietly(atoms);
  } else {
    // The specific check is passed on, not the caller's value, because the caller's may be the
    // full check, which names no single source rule.
    if ((all || check == CUT_COMPARE_CHECK_SAME_SOURCE) && go_on())
      result = are_ports_equivalent(atoms, CUT_COMPARE_CHECK_SAME_SOURCE, msgr) && result;
    if ((all || check == CUT_COMPARE_CHECK_CONSISTENT_SOURCE) && go_on())
      result = are_ports_equivalent(atoms, CUT_COMPARE_CHECK_CONSISTENT_SOURCE, msgr) && result;
    if ((all || check == CUT_COMPARE_CHECK_PARTITION_SOURCE) && go_on())
      result = are_ports_equivalent(atoms, CUT_COMPARE_CHECK_PARTITION_SOURCE, msgr) && result;
  }
  if ((all || check == CUT_COMPARE_CHECK_PARTITION_BOUNDARY) && go_on())
    result = are_kic_boundries_equivalent(atoms, msgr) && result;
  // The custom hook comes last and is skipped when an earlier step failed and there is no
  // messenger, so an override cannot count on being called.
  if ((all || check == CUT_COMPARE_CHECK_CUSTOM) && go_on()) {
    // Kept apart from the accumulated result so that the trace shows the hook's own answer, even
    // when an earlier check had already failed.
    const bool custom = are_atoms_equivalent_custom(atoms, msgr);
    result = custom && result;
    if (m_debug_msg) print_trace("are_atoms_equivalent_custom: %s", custom ? m_true_string : m_false_string);
  }
  return result;
}

namespace {

// The text and the key below are the two callbacks for report_atom_difference: the key decides
// whether two atoms differ, the text is only shown.
std::string atom_type_text(const CDB_ATOM_NODE* atom) { return cut_compare::atom_type_user_name(atom->get_atom_type()); }
int atom_type_key(const CDB_ATOM_NODE* atom) { return atom->get_atom_type(); }

}  // namespace

bool CUT_COMPARE_ATOMS::are_params_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE,
                                              CUT_MSGR* msgr) const {
  // Guards the reads of the front atom below.
  if (atoms.empty()) return true;
  bool result = true;
  auto go_on = [&] { return result || msgr != nullptr; };
  // Atoms of different types hold parameters of different meaning: the difference itself is the
  // finding, and the parameters are still compared id by id, which is well defined for any types.
  result = report_atom_difference(atoms, "atom type", &atom_type_key, &atom_type_text, msgr);
  using STEP = bool (CUT_COMPARE_ATOMS::*)(std::vector<CDB_ATOM_NODE*>&, CUT_MSGR*) const;
  // Pairs a data kind with the member that compares it, so that the walk can skip a kind before
  // calling its step.
  struct KIND_STEP {
    platform::CGA_KIND kind;
    STEP step;
  };
  // The row order is the order in which differences are traced and reported, and the CSV output
  // lists its parameter rows in the same order. A new kind needs a row here to be compared at all,
  // and one there to be listed.
  static constexpr KIND_STEP k_steps[] = {
      {platform::CGA_KIND_BITVEC, &CUT_COMPARE_ATOMS::are_bitvecs_equivalent},
      {platform::CGA_KIND_BOOL, &CUT_COMPARE_ATOMS::are_bools_equivalent},
      {platform::CGA_KIND_ENUM, &CUT_COMPARE_ATOMS::are_enums_equivalent},
      {platform::CGA_KIND_ENUM_VEC, &CUT_COMPARE_ATOMS::are_enum_vecs_equivalent},
      {platform::CGA_KIND_FLAG, &CUT_COMPARE_ATOMS::are_flags_equivalent},
      {platform::CGA_KIND_FLAG_VEC, &CUT_COMPARE_ATOMS::are_flag_vecs_equivalent},
      {platform::CGA_KIND_HDBID, &CUT_COMPARE_ATOMS::are_hdbids_equivalent},
      {platform::CGA_KIND_INT, &CUT_COMPARE_ATOMS::are_ints_equivalent},
      {platform::CGA_KIND_INT_2D, &CUT_COMPARE_ATOMS::are_int_2ds_equivalent},
      {platform::CGA_KIND_INT_VEC, &CUT_COMPARE_ATOMS::are_int_vecs_equivalent},
      {platform::CGA_KIND_ITERM_VEC, &CUT_COMPARE_ATOMS::are_iterm_vecs_equivalent},
      {platform::CGA_KIND_LUTMASK, &CUT_COMPARE_ATOMS::are_lutmasks_equivalent},
      {platform::CGA_KIND_OBJECT, &CUT_COMPARE_ATOMS::are_objects_equivalent},
      {platform::CGA_KIND_OBJECT_VEC, &CUT_COMPARE_ATOMS::are_object_vecs_equivalent},
      {platform::CGA_KIND_OBJPTR, &CUT_COMPARE_ATOMS::are_objptrs_equivalent},
      {platform::CGA_KIND_OBJPTR_2D, &CUT_COMPARE_ATOMS::are_objptr_2ds_equivalent},
      {platform::CGA_KIND_OBJPTR_VEC, &CUT_COMPARE_ATOMS::are_objptr_vecs_equivalent},
      {platform::CGA_KIND_OTERM_VEC, &CUT_COMPARE_ATOMS::are_oterm_vecs_equivalent},
      {platform::CGA_KIND_POINTER, &CUT_COMPARE_ATOMS::are_pointers_equivalent},
      {platform::CGA_KIND_QWORD, &CUT_COMPARE_ATOMS::are_qwords_equivalent},
      {platform::CGA_KIND_STRING, &CUT_COMPARE_ATOMS::are_strings_equivalent},
      {platform::CGA_KIND_STRING_VEC, &CUT_COMPARE_ATOMS::are_string_vecs_equivalent},
      {platform::CGA_KIND_UINT, &CUT_COMPARE_ATOMS::are_uints_equivalent},
      {platform::CGA_KIND_UINT_VEC, &CUT_COMPARE_ATOMS::are_uint_vecs_equivalent},
      {platform::CGA_KIND_TIME, &CUT_COMPARE_ATOMS::are_times_equivalent},
  };
  // Only the parameters the reference atom holds are compared: a kind it holds none of has nothing
  // to compare.
  const platform::CGA_ATOM_ATTRS* ref_attrs = atoms.front()->get_attrs();
  for (const KIND_STEP& s : k_steps) {
    if (!go_on()) break;
    // The search starts after -1, so any id from 0 up counts as held. A reference without an
    // attribute store skips every kind, which leaves the atom type as the only thing compared.
    if (ref_attrs != nullptr && ref_attrs->next_id(s.kind, -1) >= 0) result = (this->*s.step)(atoms, msgr) && result;
  }
  return result;
}

// Compares one integer property of each atom with that of the first and gathers all differences
// under a single error. With keys 4, 5, 4, 5 the second and fourth atoms are reported, the third
// is not. The list must not be empty.
bool CUT_COMPARE_ATOMS::report_atom_difference(std::vector<CDB_ATOM_NODE*>& atoms, const char* what,
                                               int (*key_of)(const CDB_ATOM_NODE*),
                                               std::string (*text_of)(const CDB_ATOM_NODE*), CUT_MSGR* msgr) const {
  bool result = true;
  const int reference = key_of(atoms.front());
  MSG_POST* error = nullptr;
  MSG_I* info = nullptr;
  for (size_t i = 1; i < atoms.size(); ++i) {
    if (!result && msgr == nullptr) break;
    if (key_of(atoms[i]) == reference) continue;
    result = false;
    // Nobody would see the texts, so they are not built; the test at the top of the loop then ends
    // it on the next round.
    if (!m_debug_msg && msgr == nullptr) continue;
    const std::string text_a = text_of(atoms.front());
    const std::string text_b = text_of(atoms[i]);
    if (m_debug_msg) {
      print_trace("DIFFERENCE FOUND a=%u b=%u %s, av=%s bv=%s", atoms.front()->get_id(), atoms[i]->get_id(), what,
                  text_a.c_str(), text_b.c_str());
    }
    // The error and the reference's info are passed by reference: the first difference creates
    // them, and later ones add only the info of their own atom.
    param_error_msg(atoms.front(), atoms[i], what, text_a.c_str(), text_b.c_str(), error, info, msgr);
  }
  // Added once, after the loop, when the error has gathered the infos of all differing atoms.
  if (msgr != nullptr && error != nullptr) msgr->add(error);
  return result;
}

// ---- messages ------------------------------------------------------------------------------------

namespace {

void add_info(MSG_POST* error, MSG_I* info, const CDB_ATOM_NODE* atom) {
  CUT_MSGR::add_locations(info, atom);
  error->add_msg(info);
}

// An empty text yields no info at all, which is why the kind comparisons replace empty or absent
// values with texts such as "(empty)" and "(no value)".
bool filled(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

// Adds one differing pair to the error of a parameter, creating the error on the first call. The
// caller keeps both pointers across the atoms of one parameter and must reset them to null for the
// next, or its infos would land under the previous parameter's error. The caller also adds the
// finished error to the messenger; here the messenger is only tested for null.
bool CUT_COMPARE_ATOMS::param_error_msg(const CDB_ATOM_NODE* atom_a, const CDB_ATOM_NODE* atom_b, const char* name,
                                        const char* text_a, const char* text_b, MSG_POST*& error, MSG_I*& info_a,
                                        CUT_MSGR* msgr) const {
  if (msgr == nullptr) return false;
  if (error == nullptr && name != nullptr) error = make_ECUT_COMPARE_ATOMS_PARAM_ERROR(name);
  if (error == nullptr) return false;
  // The reference's info is made once per error. If its text was empty on an earlier call, a later
  // call with a text can still supply it.
  if (info_a == nullptr && atom_a != nullptr && filled(text_a)) {
    info_a = make_ICUT_COMPARE_ATOMS_PARAM_INFO(atom_a->get_string_hpath(), text_a);
    add_info(error, info_a, atom_a);
  }
  bool made_b = false;
  if (atom_b != nullptr && filled(text_b)) {
    add_info(error, make_ICUT_COMPARE_ATOMS_PARAM_INFO(atom_b->get_string_hpath(), text_b), atom_b);
    made_b = true;
  }
  // True needs both sides: the reference's info, possibly from an earlier call, and an info for
  // the compared atom made by this very call.
  return info_a != nullptr && made_b;
}

// Works like param_error_msg, with the same rules for the two pointers, but the check type selects
// which error is created.
bool CUT_COMPARE_ATOMS::port_error_msg(const CDB_ATOM_NODE* atom_a, const CDB_ATOM_NODE* atom_b,
                                       const char* port_text, const char* text_a, const char* text_b,
                                       CUT_COMPARE_CHECK_TYPE check, MSG_POST*& error, MSG_I*& info_a,
                                       CUT_MSGR* msgr) const {
  if (msgr == nullptr) return false;
  if (error == nullptr && port_text != nullptr) {
    // Only the three source checks have an error of their own. Any other check type, the full
    // check included, creates none, and the call then returns false unless the caller already
    // holds an error.
    if (check == CUT_COMPARE_CHECK_CONSISTENT_SOURCE)
      error = make_ECUT_COMPARE_ATOMS_PORT_CONSISTENT_SOURCE_ERROR(port_text);
    else if (check == CUT_COMPARE_CHECK_SAME_SOURCE)
      error = make_ECUT_COMPARE_ATOMS_PORT_SAME_SOURCE_ERROR(port_text);
    else if (check == CUT_COMPARE_CHECK_PARTITION_SOURCE)
      error = make_ECUT_COMPARE_ATOMS_PORT_KIC_SOURCE_ERROR(port_text);
  }
  if (error == nullptr) return false;
  if (info_a == nullptr && atom_a != nullptr && filled(text_a)) {
    info_a = make_ICUT_COMPARE_ATOMS_PORT_SOURCE_INFO(atom_a->get_string_hpath(), text_a);
    add_info(error, info_a, atom_a);
  }
  bool made_b = false;
  if (atom_b != nullptr && filled(text_b)) {
    add_info(error, make_ICUT_COMPARE_ATOMS_PORT_SOURCE_INFO(atom_b->get_string_hpath(), text_b), atom_b);
    made_b = true;
  }
  return info_a != nullptr && made_b;
}

// Follows the same pattern for partition boundaries, but finds the shown text itself: the
// partition name of each atom. An info depends on the atom's path being non-empty, so an empty
// partition name is still reported.
bool CUT_COMPARE_ATOMS::khd_boundry_error_msg(const CDB_ATOM_NODE* atom_a, const CDB_ATOM_NODE* atom_b,
                                              MSG_POST*& error, MSG_I*& info_a, CUT_MSGR* msgr) const {
  if (msgr == nullptr) return false;
  if (error == nullptr) error = make_ECUT_COMPARE_KIC_BOUNDRY_PARTITION_ERROR();
  // Gives an empty name when there is no manager to ask.
  auto partition_of = [&](const CDB_ATOM_NODE* atom) {
    return m_atom_mod_manager != nullptr ? m_atom_mod_manager->get_partition_name(atom) : std::string();
  };
  if (info_a == nullptr && atom_a != nullptr) {
    const std::string path = atom_a->get_string_hpath();
    if (!path.empty()) {
      // Static, so all objects and calls share this flag for the life of the process, and atomic
      // because comparisons may run on several threads. The compared atom's branch below has a
      // flag of its own.
      static std::atomic<bool> s_reference_noted{false};
      cut_report_hack(&s_reference_noted, "cut_compare_atoms", __LINE__, "atomkit", "1",
                      "get partition name from KHD or netlist");
      info_a = make_ICUT_COMPARE_KIC_BOUNDRY_PARTITION_INFO(path, partition_of(atom_a));
      add_info(error, info_a, atom_a);
    }
  }
  bool made_b = false;
  if (atom_b != nullptr) {
    const std::string path = atom_b->get_string_hpath();
    if (!path.empty()) {
      static std::atomic<bool> s_compared_noted{false};
      cut_report_hack(&s_compared_noted, "cut_compare_atoms", __LINE__, "atomkit", "2",
                      "get partition name from KHD or netlist");
      add_info(error, make_ICUT_COMPARE_KIC_BOUNDRY_PARTITION_INFO(path, partition_of(atom_b)), atom_b);
      made_b = true;
    }
  }
  return info_a != nullptr && made_b;
}

// ---- traces and value texts ----------------------------------------------------------------------

bool cut_compare_print_trace(const char* format, const char* a) { return print_trace(format, a); }
// These overloads give other sources access to print_trace, which is local to this one. The
// format's conversions must match the overload's arguments in order and type, here two texts.
bool cut_compare_print_trace(const char* format, const char* a, const char* b) { return print_trace(format, a, b); }
bool cut_compare_print_trace(const char* format, const char* a, int b) { return print_trace(format, a, b); }
bool cut_compare_print_trace(const char* format, const char* a, const char* b, int c) {
  return print_trace(format, a, b, c);
}

// Returns the line without printing it. The format takes three texts and then an integer, as in
// "%s = %s = %s at index %d" for the flag traces. A null text shows as "(null)", and a null format
// gives an empty line.
std::string cut_compare_format_trace(const char* format, const char* a, const char* b, const char* c, int d) {
  auto shown = [](const char* text) { return text != nullptr ? text : "(null)"; };
  return cut_safe_printf_text(format != nullptr ? format : "", shown(a), shown(b), shown(c), d);
}

void bool_value_text(std::string* str, bool value) {
  CUT_COMPARE_CHECK(str != nullptr, "str");
  *str = value ? "true" : "false";
}

// Each bit is followed by a blank, the last one too: bits 1, 0 give "true false ". An empty vector
// gives an empty text.
void bitvec_value_text(std::string* str, const std::vector<bool>& value) {
  CUT_COMPARE_CHECK(str != nullptr, "str");
  str->clear();
  for (bool bit : value) str->append(bit ? "true " : "false ");
}

void flag_vec_value_text(std::string* str, const std::vector<std::vector<bool>>& value) {
  CUT_COMPARE_CHECK(str != nullptr, "str");
  str->clear();
  // One buffer serves all elements, since bitvec_value_text clears it before writing.
  std::string element;
  for (const auto& bits : value) {
    bitvec_value_text(&element, bits);
    // The line break comes before each element, so an empty element still shows as a line of its
    // own and the text is empty only for an empty outer vector.
    str->push_back('\n');
    str->append(element);
  }
}

// Each row starts with a line break and each number is followed by a blank: rows {1, 2} and {3}
// give a break, "1 2 ", a break and "3 ".
void int_2d_value_text(std::string* str, const std::vector<std::vector<int>>& value) {
  CUT_COMPARE_CHECK(str != nullptr, "str");
  str->clear();
  for (const auto& row : value) {
    str->push_back('\n');
    for (int v : row) {
      str->append(std::to_string(v));
      str->push_back(' ');
    }
  }
}

// The blank goes before each string, so "a" and "b" give " a b", and a vector holding one empty
// string gives a single blank, distinct from the empty text of an empty vector.
void string_vec_value_text(std::string* str, const std::vector<std::string>& value) {
  CUT_COMPARE_CHECK(str != nullptr, "str");
  str->clear();
  for (const auto& s : value) {
    str->push_back(' ');
    str->append(s);
  }
}
