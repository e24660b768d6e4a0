// PLL merge legality: the hooks that leave out what merging PLLs need not agree on, and the custom
// check with its rules for IO PLLs, reference-clock PLLs and clock buffers.

#include "cut_velmorav_pll_merge_legality.h"

#include <algorithm>
#include <set>

#include "atomkit/compare/cut_compare_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// The roles the rules name, bound to this catalogue's values.
constexpr DB_INPUT_PORT_TYPE k_inclk = DB_IN_CLK;                 // a clock buffer's input clock
// The same value as k_third_kind_input, used under two names because the rules differ: IO PLLs may
// have equivalent drivers here, the third kind needs an identical source.
constexpr DB_INPUT_PORT_TYPE k_shared_refclk = DB_PLL_REFCLK;     // also the generic PLL's reference
constexpr DB_INPUT_PORT_TYPE k_iopll_refclk = DB_IOPLL_REFCLK;    // the IO PLL's own reference clock
// Left out of the same-source check by the port hook and compared in are_iopll_atoms_equivalent
// instead.
constexpr DB_INPUT_PORT_TYPE k_reset = DB_IOPLL_RESET;
// The port hook takes these out of the same-source and partition checks only; the
// consistent-source check still covers them.
constexpr DB_INPUT_PORT_TYPE k_further_inputs[] = {DB_IPORT_FBCLK, DB_IOPLL_FBCLK, DB_IOPLL_FBCLK_ACF,
                                                   DB_IOPLL_FBCLK_OBUF};
constexpr DB_INPUT_PORT_TYPE k_third_kind_input = DB_PLL_REFCLK;  // the reference of a transceiver PLL
constexpr DB_OUTPUT_PORT_TYPE k_output_counter = DB_PLL_OUTCLK;
constexpr DB_OUTPUT_PORT_TYPE k_lvds_clock_out = DB_IOPLL_LOADEN_OUT;
constexpr DB_INPUT_PORT_TYPE k_lvds_clock_in = DB_IN_CLK;
constexpr CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM k_side_clock_global = CDB_ATOM_ITERM_GLOBAL_TYPE_4;
// An IO PLL in this mode skips the strict comparison in are_atoms_equivalent_custom. The mode is
// read from the first atom alone.
constexpr CDB_PLL_COMPENSATION_MODE_ENUM k_exempt_compensation = CDB_PLL_COMPENSATION_MODE_LVDS;

// Parameters merging PLLs need not agree on: per-atom bookkeeping rather than configuration.
constexpr CGA_HDBID_DATA_ENUM k_excluded_hdbid = CGA_HDBID_LOGICAL_RAM_NAME;
constexpr int k_excluded_ints[] = {CGA_INT_GLOCKED_COUNTER, CGA_INT_SWITCH_OVER_COUNTER, CGA_INT_PLL_CLOCK_OFFSET,
                                   CGA_INT_NUM_SCLKOUT};
// Raw ids: 0 to 3 are left out, 4 and above are compared.
constexpr int k_excluded_pointers[] = {0, 1, 2, 3};
constexpr int k_excluded_uints[] = {0, 1, 2, 3};
// Left out for all atom types, yet still read by the custom check to choose how strictly IO PLLs
// are compared.
constexpr CGA_ENUM_DATA_ENUM k_excluded_enum = CGA_ENUM_COMPENSATION_MODE;

// The ids are plain ints so that one helper serves the int, uint and pointer enums, which convert
// implicitly.
template <size_t N>
bool listed(const int (&ids)[N], int id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

enum class PLL_KIND { IOPLL, THIRD, CLKBUF, OTHER };

// The first match wins, so the order matters: an atom that is an IO PLL is never asked whether it
// is a clock buffer.
PLL_KIND kind_of(const CDB_ATOM_NODE* atom) {
  if (atom->has_kind(CDB_KIND_IOPLL)) return PLL_KIND::IOPLL;
  if (atom->has_kind(CDB_KIND_CMU_FPLL)) return PLL_KIND::THIRD;
  if (atom->is_clkbuf()) return PLL_KIND::CLKBUF;
  return PLL_KIND::OTHER;
}

// May return null when the atom has no such terminal. is_connected and driver_of accept that, so
// callers must go through them before they dereference the result.
const CDB_ATOM_ITERM* input_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
  return atom->get_input_term_by_type(port, index);
}

bool is_connected(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_connected(true); }

// The node behind the flattened source, or null when there is no terminal or no source. A non-null
// result therefore proves that both the terminal and its source exist, and callers rely on this.
CDB_ATOM_NODE* driver_of(const CDB_ATOM_ITERM* term) {
  if (term == nullptr) return nullptr;
  const CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::FLATTEN);
  return source != nullptr ? source->get_my_node() : nullptr;
}

// The atom lists under comparison on this thread, to end a walk up a ring of PLL cascades.
class SCOPED_VISIT {
 public:
  // Sorting and removing duplicates makes the key a set: {B, A, A} and {A, B} give the same key. A
  // ring that comes back with its atoms in another order is still recognised.
  explicit SCOPED_VISIT(const std::vector<CDB_ATOM_NODE*>& atoms) : m_key(atoms.begin(), atoms.end()) {
    std::sort(m_key.begin(), m_key.end());
    m_key.erase(std::unique(m_key.begin(), m_key.end()), m_key.end());
    m_fresh = s_visiting.insert(m_key).second;
  }
  // Only the guard that inserted the key removes it. If an inner, non-fresh guard erased it too,
  // the outer comparison would lose its mark and a ring could be entered again.
  ~SCOPED_VISIT() {
    if (m_fresh) s_visiting.erase(m_key);
  }
  // A copy would erase the key a second time, possibly while the original comparison is still
  // running.
  SCOPED_VISIT(const SCOPED_VISIT&) = delete;
  SCOPED_VISIT& operator=(const SCOPED_VISIT&) = delete;
  // False when the same atoms are already being compared further down the stack.
  bool fresh() const { return m_fresh; }

 private:
  // One set per thread, so comparisons of the same atoms on two threads do not take each other for
  // a ring.
  static thread_local std::set<std::vector<const CDB_ATOM_NODE*>> s_visiting;
  std::vector<const CDB_ATOM_NODE*> m_key;
  bool m_fresh;
};
thread_local std::set<std::vector<const CDB_ATOM_NODE*>> SCOPED_VISIT::s_visiting;

// Every atom's input at (port, index) sees the first atom's: both unconnected, or the same source
// (none for two like ties) with the same inversion.
bool are_iterm_sources_identical(const std::vector<CDB_ATOM_NODE*>& atoms, DB_INPUT_PORT_TYPE port,
                                 unsigned short index) {
  // The list must not be empty, since the first atom is the reference. The loop also visits that
  // atom, which agrees with itself, so a list of one passes.
  CUT_COMPARE_CHECK(!atoms.empty(), "!atom_node_vec.empty()");
  const CDB_ATOM_ITERM* ref = input_of(atoms.front(), port, index);
  for (const CDB_ATOM_NODE* atom : atoms) {
    CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
    const CDB_ATOM_ITERM* term = input_of(atom, port, index);
    // An open reference demands that all the others are open too; a tie does not count as open
    // here.
    if (!is_connected(ref)) {
      if (is_connected(term)) return false;
      continue;
    }
    if (!is_connected(term)) return false;
    if (term->get_source(CDB_TRAVERSE::FLATTEN) != ref->get_source(CDB_TRAVERSE::FLATTEN)) return false;
    // Ground and VCC ties may both show no source and so pass the line above; the polarity is what
    // tells them apart.
    if (term->is_constant() && (term->is_vcc() != ref->is_vcc())) return false;
    if (term->is_inverted() != ref->is_inverted()) return false;
  }
  return true;
}

// The drivers of every atom's input must be of one type, with the first atom's inversion, and
// equivalent under `comparator` (its own rules, no messages).
bool are_iterm_source_atoms_equivalent(const CUT_COMPARE_ATOMS* comparator, const std::vector<CDB_ATOM_NODE*>& atoms,
                                       DB_INPUT_PORT_TYPE port, unsigned short index) {
  // A weaker test than are_iterm_sources_identical: the drivers may be different atoms as long as
  // the comparator finds them equivalent.
  CUT_COMPARE_CHECK(comparator != nullptr, "comparator != NULL");
  CUT_COMPARE_CHECK(!atoms.empty(), "!atom_node_vec.empty()");
  const CDB_ATOM_ITERM* ref = input_of(atoms.front(), port, index);
  const CDB_ATOM_NODE* ref_driver = driver_of(ref);
  // Without a driver there is nothing to compare atom by atom, so an open or tied reference falls
  // back to the identity test.
  if (ref_driver == nullptr) return are_iterm_sources_identical(atoms, port, index);
  std::vector<CDB_ATOM_NODE*> drivers;
  for (const CDB_ATOM_NODE* atom : atoms) {
    CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
    const CDB_ATOM_ITERM* term = input_of(atom, port, index);
    CDB_ATOM_NODE* driver = driver_of(term);
    // The null test has to come first: a driver proves that term is not null, which the inversion
    // test relies on.
    if (driver == nullptr || driver->get_atom_type() != ref_driver->get_atom_type() ||
        term->is_inverted() != ref->is_inverted())
      return false;
    drivers.push_back(driver);
  }
  // Climbs one level up the clock network. If that leads back into are_atoms_equivalent_custom
  // with the same atoms, SCOPED_VISIT ends the walk. One driver feeding all the atoms appears in
  // the list once per atom.
  return comparator->are_atoms_equivalent(drivers, CUT_COMPARE_CHECK_ALL, nullptr);
}

// Compares two single inputs, which may sit on different ports. With drivers on both sides, the
// outputs must have the same usage, the inversions must match and the comparator must accept the
// two drivers.
bool are_iterm_pair_sources_equivalent(const CUT_COMPARE_ATOMS* comparator, const CDB_ATOM_NODE* atom_a,
                                       DB_INPUT_PORT_TYPE port_a, unsigned short index_a,
                                       const CDB_ATOM_NODE* atom_b, DB_INPUT_PORT_TYPE port_b,
                                       unsigned short index_b) {
  CUT_COMPARE_CHECK(comparator != nullptr, "comparator != NULL");
  const CDB_ATOM_ITERM* a = input_of(atom_a, port_a, index_a);
  const CDB_ATOM_ITERM* b = input_of(atom_b, port_b, index_b);
  CDB_ATOM_NODE* driver_a = driver_of(a);
  CDB_ATOM_NODE* driver_b = driver_of(b);
  // Both drivers are known before either source is dereferenced. A mismatch in usage or inversion
  // does not return here but falls through to the tests below, where an existing driver makes two
  // connected inputs fail.
  if (driver_a != nullptr && driver_b != nullptr &&
      a->get_source(CDB_TRAVERSE::FLATTEN)->get_any_usage_as() ==
          b->get_source(CDB_TRAVERSE::FLATTEN)->get_any_usage_as() &&
      a->is_inverted() == b->is_inverted()) {
    std::vector<CDB_ATOM_NODE*> drivers = {driver_a, driver_b};
    return comparator->are_atoms_equivalent(drivers, CUT_COMPARE_CHECK_ALL, nullptr);
  }
  const bool ca = is_connected(a);
  const bool cb = is_connected(b);
  // Two connected inputs without drivers pass only as like ties: VCC with VCC passes, VCC with
  // ground fails.
  if (ca && cb) return driver_a == nullptr && driver_b == nullptr && a->is_inverted() == b->is_inverted() &&
                       a->is_vcc() == b->is_vcc();
  // Not both are connected at this point, so this is true only when both are open.
  return ca == cb;
}

// The value in out may be used only after a true result; false means there is no current interface
// or the atom has no clock type.
bool read_clock_type(const CDB_ATOM_NODE* atom, int* out) {
  const CGA_INTERFACE* cga = cga_current_interface();
  return cga != nullptr && cga->get_enum_data(atom, CGA_ENUM_CLOCK_TYPE, out);
}

bool is_driven_by_iopll(const CDB_ATOM_ITERM* term) {
  const CDB_ATOM_NODE* driver = driver_of(term);
  return driver != nullptr && driver->has_kind(CDB_KIND_IOPLL);
}

}  // namespace

CUT_VELMORAV_PLL_MERGE_LEGALITY::CUT_VELMORAV_PLL_MERGE_LEGALITY()
    : CUT_COMPARE_ATOMS("velmorav_pll_merge_legality_debug_msg", "velmorav_pll_merge_legality_enable_output_csv",
                        "velmorav_pll_merge_legality_enable_ktl_profiler", "VELMORAV_PLL",
                        "velmorav_pll_merge_legality", nullptr) {
  // The base constructor has already run, so its switch can be asked here. Only the IO PLL and
  // clock buffer types are written out.
  if (is_output_csv_enabled()) {
    debug_output_csv(CDB_ATOM_DRAVON_IOPLL_ENUM, "merge_legality_iopll.csv");
    debug_output_csv(CDB_ATOM_DRAVON_CLKBUF_ENUM, "merge_legality_dw_clkbuf.csv");
  }
}

CUT_VELMORAV_PLL_MERGE_LEGALITY::~CUT_VELMORAV_PLL_MERGE_LEGALITY() = default;

// ---- hooks ---------------------------------------------------------------------------------------

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short, CUT_COMPARE_CHECK_TYPE check) const {
  // Answered before the assertion below, which admits just the two remaining check types. The
  // consistent-source check therefore covers all ports, including those refused further down.
  if (check == CUT_COMPARE_CHECK_CONSISTENT_SOURCE) return true;
  CUT_COMPARE_CHECK(check == CUT_COMPARE_CHECK_SAME_SOURCE || check == CUT_COMPARE_CHECK_PARTITION_SOURCE,
                    "Invalid CUT_COMPARE_CHECK_TYPE");
  // compare_clkbuf_inclk and the end of the custom check judge this clock, because two buffers may
  // hang on different but equivalent IO PLLs. A same-source test would refuse them first.
  if (type == CDB_ATOM_DRAVON_CLKBUF_ENUM && port == k_inclk) return false;
  if (type == CDB_ATOM_DRAVON_IOPLL_ENUM || type == CDB_ATOM_DRAVON_REFCLK_INPUT_ENUM) {
    // The custom check takes up these three for IO PLLs: the reset must be identical, while the
    // two reference clocks may come from equivalent drivers.
    if (port == k_reset || port == k_shared_refclk || port == k_iopll_refclk) return false;
    if (std::find(std::begin(k_further_inputs), std::end(k_further_inputs), port) != std::end(k_further_inputs))
      return false;
  }
  return true;
}

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_TIME_DATA_ENUM) const { return true; }
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM id) const {
  return !listed(k_excluded_uints, id);
}
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_POINTER_DATA_ENUM id) const {
  return !listed(k_excluded_pointers, id);
}
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_INT_DATA_ENUM id) const {
  return !listed(k_excluded_ints, id);
}
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_HDBID_DATA_ENUM id) const {
  return id != k_excluded_hdbid;
}
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_DATA_ENUM id) const {
  if (id == k_excluded_enum) return false;
  // compare_clkbuf_clock_type judges this one, as it lets an automatic clock type match a definite
  // one, which a plain comparison of values would refuse.
  return !(type == CDB_ATOM_DRAVON_CLKBUF_ENUM && id == CGA_ENUM_CLOCK_TYPE);
}
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM) const { return true; }

// ---- the custom check ----------------------------------------------------------------------------

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>& atoms,
                                                                  CUT_MSGR* msgr) const {
  static platform::CFG_CACHED_BOOL s_disable_refclk_merge("cut_disable_refclk_input_merge_with_pll", false);
  if (atoms.empty()) return true;
  // Must come before the atoms are used as a key and before the first one is classified.
  for (const CDB_ATOM_NODE* atom : atoms) CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
  // A ring of cascaded PLLs leads back to atoms under comparison: nothing shows they agree.
  SCOPED_VISIT visit(atoms);
  // The guard lives until the function returns, so nested comparisons of drivers find its key. If
  // {A, B} is fed by {B, A}, the inner call gets the same key and returns false here, which ends
  // the recursion.
  if (!visit.fresh()) return false;
  // The first atom chooses the rules; the other atoms are not classified.
  CDB_ATOM_NODE* first = atoms.front();
  switch (kind_of(first)) {
    case PLL_KIND::IOPLL: {
      // Only the first atom's assignment is consulted, while the permission is asked of every
      // atom. Both are settled before any comparison that writes messages.
      const bool do_not_merge = check_if_do_not_merge_assigned(first);
      const bool permitted = check_if_merging_is_permitted(atoms);
      if (do_not_merge || !permitted) return false;
      int mode = 0;
      const CGA_INTERFACE* cga = cga_current_interface();
      // The strict comparison runs only if the mode can be read, is not the exempt one and the
      // bootstrap switch is off. If any of these fails, gate is false and full below counts as
      // passed.
      const bool gate = cga != nullptr && cga->get_enum_data(first, CGA_ENUM_COMPENSATION_MODE, &mode) &&
                        mode != k_exempt_compensation && !cfg_is_on("cut_od10_bootstrap_compare", false);
      // Reported through the messenger whatever check type runs: with every check, the base's own
      // parameter and port checks have reported the same differences once already.
      const bool full = !gate || are_iopll_atoms_equivalent(atoms, msgr);
      const CDB_ATOM_ITERM* shared = input_of(first, k_shared_refclk, 0);
      // A driven reference input allows different drivers of equal behaviour; an open or tied one
      // must be the same on all atoms.
      const bool shared_ok = driver_of(shared) != nullptr
                                 ? are_iterm_source_atoms_equivalent(this, atoms, k_shared_refclk, 0)
                                 : are_iterm_sources_identical(atoms, k_shared_refclk, 0);
      bool refclk_ok = true;
      // With the switch on, the IO PLL reference clocks must share one source. With it off, two
      // PLLs fed by separate but equivalent reference inputs can still merge.
      if (s_disable_refclk_merge.get()) {
        refclk_ok = are_iterm_sources_identical(atoms, k_iopll_refclk, 0);
      } else {
        // Each atom is compared with the first, not with its neighbour, and the first failure
        // settles the result.
        for (const CDB_ATOM_NODE* atom : atoms) {
          if (!are_iterm_pair_sources_equivalent(this, first, k_iopll_refclk, 0, atom, k_iopll_refclk, 0)) {
            refclk_ok = false;
            break;
          }
        }
      }
      // The switch is tested first, so the fanout walk is made only when LVDS merging is disabled.
      // With the switch off this part passes.
      const bool lvds_ok =
          !(cfg_is_on("cut_disable_iopll_merging_for_lvds", false) && check_if_iopll_drives_lvds_clk_tree(atoms));
      return full && shared_ok && refclk_ok && lvds_ok;
    }
    case PLL_KIND::THIRD:
      // No allowance for equivalent drivers here: the reference must be the same source with the
      // same inversion.
      return are_iterm_sources_identical(atoms, k_third_kind_input, 0);
    case PLL_KIND::OTHER:
      // Other kinds have no rules beyond what the framework compares.
      return true;
    case PLL_KIND::CLKBUF:
      break;
  }
  // Clock buffers go on from here. The clock types come first, so buffers whose types clash give
  // no message about their input clocks.
  if (!compare_clkbuf_clock_type(atoms, msgr)) return false;
  if (!compare_clkbuf_inclk(atoms, msgr)) return false;
  // compare_clkbuf_inclk has made sure that either all buffers are driven by an IO PLL or none is,
  // so the first one can stand for all. The PLLs then have to be equivalent themselves, which
  // starts this check again one level up.
  if (is_driven_by_iopll(input_of(first, k_inclk, 0))) return are_iterm_source_atoms_equivalent(this, atoms, k_inclk, 0);
  return are_iterm_sources_identical(atoms, k_inclk, 0);
}

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::are_iopll_atoms_equivalent(std::vector<CDB_ATOM_NODE*>& atoms,
                                                                 CUT_MSGR* msgr) const {
  // In each line below the call stands before "&& result", so every check runs and can report its
  // own differences. With the operands swapped, the first failure would silence the rest.
  bool result = are_params_equivalent(atoms, CUT_COMPARE_CHECK_ALL, msgr);
  result = are_ports_equivalent(atoms, CUT_COMPARE_CHECK_SAME_SOURCE, msgr) && result;
  result = are_ports_equivalent(atoms, CUT_COMPARE_CHECK_CONSISTENT_SOURCE, msgr) && result;
  result = are_ports_equivalent(atoms, CUT_COMPARE_CHECK_PARTITION_SOURCE, msgr) && result;
  result = are_kic_boundries_equivalent(atoms, msgr) && result;
  // The port hook keeps the reset out of the same-source check above, so this line is what demands
  // a common reset. It gives no message.
  return are_iterm_sources_identical(atoms, k_reset, 0) && result;
}

// Assignments are looked up on the atom's preferred output; an atom without one counts as not
// assigned.
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_do_not_merge_assigned(const CDB_ATOM_NODE* atom) const {
  CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
  if (oterm == nullptr) return false;
  std::vector<std::pair<CDB_ATOM_OTERM*, bool>> found;
  CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_PLL_DO_NOT_MERGE, true, {}, oterm, &found);
  // The first assignment found decides: one that is set to false leaves merging allowed, as does
  // finding none.
  return !found.empty() && found.front().second;
}

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_merging_is_permitted(const std::vector<CDB_ATOM_NODE*>& atoms) const {
  // Fewer than two atoms means there is nothing to merge, so no permission is needed.
  if (atoms.size() < 2) return true;
  for (const CDB_ATOM_NODE* atom : atoms) {
    if (!check_if_merging_is_permitted(atom)) return false;
  }
  return true;
}

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_merging_is_permitted(const CDB_ATOM_NODE* atom) const {
  CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
  // Only this type has to carry an explicit permission; the others pass without being asked.
  if (atom->get_atom_type() != CDB_ATOM_PELGAR_IOPLL_ENUM) return true;
  bool permitted = false;
  const CGA_INTERFACE* cga = cga_current_interface();
  // Permission must be readable and true. A missing interface or parameter refuses the merge.
  return cga != nullptr && cga->get_bool_data(atom, CGA_BOOL_MERGING_PERMITTED, &permitted) && permitted;
}

// Looks at the load-enable outputs of all the atoms and follows their flattened fanout. One LVDS
// clock tree on one atom is enough for true.
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_iopll_drives_lvds_clk_tree(std::vector<CDB_ATOM_NODE*>& atoms) const {
  for (const CDB_ATOM_NODE* atom : atoms) {
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
      // Empty slots are skipped first, since the port type is only of interest for a real output.
      if (out->is_empty_slot() || out->get_port_type() != k_lvds_clock_out) continue;
      for (const CDB_ATOM_ITERM* in = out->get_first_fanout(CDB_TRAVERSE::FLATTEN); in != nullptr;
           in = in->get_next_fanout(CDB_TRAVERSE::FLATTEN)) {
        const CDB_ATOM_NODE* sink = in->get_my_node();
        // The sink counts if its terminal either is the clock input by type or is used as one.
        if ((in->get_port_type() == k_lvds_clock_in || in->is_used_as(k_lvds_clock_in)) && sink != nullptr &&
            sink->get_basic_type() == CDB_ATOM_LVDS_CLOCK_TREE_ENUM)
          return true;
      }
    }
  }
  return false;
}

// Compares each buffer with the first. Side clocks fit nothing, not even each other; otherwise the
// types must be equal or one of the two must be automatic.
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::compare_clkbuf_clock_type(const std::vector<CDB_ATOM_NODE*>& atoms,
                                                                CUT_MSGR* msgr) const {
  if (atoms.empty()) return true;
  int first = 0;
  // A clock buffer without a clock type cannot be shown to fit another.
  if (!read_clock_type(atoms.front(), &first)) return false;
  bool result = true;
  for (size_t i = 1; i < atoms.size() && (result || msgr != nullptr); ++i) {
    int other = 0;
    if (!read_clock_type(atoms[i], &other)) {
      result = false;
      continue;
    }
    // Examples: automatic with any type but side passes, two equal types other than side pass,
    // side with side fails and side with automatic fails.
    const bool pass = first != CDB_CLKBUF_CLOCK_TYPE_SIDE && other != CDB_CLKBUF_CLOCK_TYPE_SIDE &&
                      (first == other || first == CDB_CLKBUF_CLOCK_TYPE_AUTO || other == CDB_CLKBUF_CLOCK_TYPE_AUTO);
    if (!pass) result = false;
  }
  return result;
}

// Hands back the terminal as well as the signal, because the caller needs it for the driver test
// and the message. The out pointer may be null when only the terminal is wanted.
const CDB_ATOM_ITERM* CUT_VELMORAV_PLL_MERGE_LEGALITY::find_signal_for_clkbuf_inclk(CUT_SIGNAL* out,
                                                                                    const CDB_ATOM_NODE* atom) const {
  CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
  const CDB_ATOM_ITERM* term = input_of(atom, k_inclk, 0);
  if (out != nullptr) *out = CUT_SIGNAL(term);
  return term;
}

// Compares each buffer's input clock with the first one's. Without a messenger it stops at the
// first mismatch; with one it goes on, so that a single message names all the buffers that differ.
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::compare_clkbuf_inclk(const std::vector<CDB_ATOM_NODE*>& atoms,
                                                           CUT_MSGR* msgr) const {
  if (atoms.empty()) return true;
  CUT_COMPARE_CHECK(atoms.front() != nullptr, "atom != NULL");
  CUT_SIGNAL first_signal;
  const CDB_ATOM_ITERM* first_term = find_signal_for_clkbuf_inclk(&first_signal, atoms.front());
  const bool first_iopll = is_driven_by_iopll(first_term);
  bool result = true;
  MSG_POST* error = nullptr;
  for (size_t i = 1; i < atoms.size() && (result || msgr != nullptr); ++i) {
    CUT_COMPARE_CHECK(atoms[i] != nullptr, "atom != NULL");
    CUT_SIGNAL signal;
    const CDB_ATOM_ITERM* term = find_signal_for_clkbuf_inclk(&signal, atoms[i]);
    const bool iopll = is_driven_by_iopll(term);
    // Two buffers on IO PLLs agree here even if their signals differ, because the custom check
    // compares the PLLs afterwards. If only one is on an IO PLL they disagree, and if neither is,
    // the signals must be equal.
    const bool agree = iopll == first_iopll && (iopll || signal.is_equal_to(first_signal));
    if (agree) continue;
    result = false;
    if (msgr == nullptr) continue;
    // The message is created at the first mismatch and opens with the reference buffer, so that
    // one is listed once however many others follow.
    if (error == nullptr) {
      std::string port = CUT_ATOM_UTIL::get_port_name(atoms.front()->get_wysiwyg_type(), k_inclk, 0);
      // A buffer without a primitive is named by the port type's own name.
      if (port.empty()) port = dsym_enum_text(k_inclk, ENUM_STRING_REP_USER);
      error = make_ECUT_COMPARE_ATOMS_PORT_SAME_SOURCE_ERROR(port);
      error->add_msg(create_port_source_info_msg(atoms.front(), first_term));
    }
    error->add_msg(create_port_source_info_msg(atoms[i], term));
  }
  // Handed over only after the loop, when the lines for all the differing buffers have been added.
  if (msgr != nullptr && error != nullptr) msgr->add(error);
  return result;
}

MSG_POST* CUT_VELMORAV_PLL_MERGE_LEGALITY::create_port_source_info_msg(const CDB_ATOM_NODE* atom,
                                                                       const CDB_ATOM_ITERM* term) const {
  CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
  std::string source;
  // Only the text is wanted, not the returned source. A null or open terminal is fine here and
  // gives the not-connected text, and ties give theirs.
  find_iterm_source_and_string(&source, term);
  MSG_POST* info = make_ICUT_COMPARE_ATOMS_PORT_SOURCE_INFO(atom->get_string_hpath(), source);
  CUT_MSGR::add_locations(info, atom);
  return info;
}

// ---- side-clock queries --------------------------------------------------------------------------

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_destination_is_side_clock(const CDB_ATOM_ITERM* term) const {
  CUT_COMPARE_CHECK(term != nullptr, "iterm != NULL");
  // The global type alone is enough, whatever atom the terminal belongs to. Otherwise the atom
  // must be a clock buffer whose own clock type is side.
  if (term->get_global_type() == k_side_clock_global) return true;
  const CDB_ATOM_NODE* atom = term->get_my_node();
  CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
  if (!atom->is_clkbuf()) return false;
  int type = 0;
  // A clock type that cannot be read counts as no side clock.
  return read_clock_type(atom, &type) && type == CDB_CLKBUF_CLOCK_TYPE_SIDE;
}

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_output_counter_drives_side_clock(const CDB_ATOM_NODE* atom) const {
  CUT_COMPARE_CHECK(atom != nullptr, "atom != NULL");
  const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(k_output_counter, 0);
  // An atom without this output answers true, so the query over a list also answers true as soon
  // as it contains one such atom.
  if (out == nullptr) return true;
  // Looks at the direct flattened fanout only; a side clock behind a further buffer is not
  // searched for.
  for (const CDB_ATOM_ITERM* in = out->get_first_fanout(CDB_TRAVERSE::FLATTEN); in != nullptr;
       in = in->get_next_fanout(CDB_TRAVERSE::FLATTEN)) {
    if (check_if_destination_is_side_clock(in)) return true;
  }
  return false;
}

bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_any_output_counter_drives_side_clock(
    const std::vector<CDB_ATOM_NODE*>& atoms) const {
  // Stops at the first atom that answers true; an empty list gives false.
  return std::any_of(atoms.begin(), atoms.end(),
                     [&](const CDB_ATOM_NODE* atom) { return check_if_output_counter_drives_side_clock(atom); });
}

// Tests the kind of the driving atom only, not which of its outputs drives the terminal. An open
// or tied input has no driver and gives false.
bool CUT_VELMORAV_PLL_MERGE_LEGALITY::check_if_output_counter_drives_iterm(const CDB_ATOM_ITERM* term) const {
  return term != nullptr && is_driven_by_iopll(term);
}
