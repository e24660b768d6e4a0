// CUT_ATOM_UTIL: the compiler-generated mark of instance names, and the debug statistics of
// registers preserved from the design's source.
#include <cstdint>
#include <string>

#include "atomkit/core/cut_atom_util_internal.h"
#include "atomkit/core/cut_load.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msgr.h"
#include "cut_zelo_util.h"
#include "platform/base/gen_profile.h"

namespace {

// Marks instance names as compiler-generated and derives debug statistics on registers from that
// mark. An atom is seen through several names, its own and those of its output terminals. Marking
// sets the bit below on the names that can be found, while the test is satisfied by a single
// marked name. The statistics rest on that test: a register with no marked name counts as
// preserved.
constexpr unsigned k_cmp_generated = 0x4000;

// The lookup runs in the namespace of the netlist that holds the terminal's atom. Both users of
// the result accept null as "no name".
HDB_INSTANCE_NAME* oterm_iname(const CDB_ATOM_OTERM* oterm) {
  return platform::cut_find_oterm_path_name(
      platform::cut_namespace_of(oterm->get_my_node()->get_parent_netlist()), oterm);
}

// The atom's own name; an atom whose text the name tree refused has none, which is reported.
HDB_INSTANCE_NAME* atom_iname(const CDB_ATOM_NODE* atom) {
  HDB_INSTANCE_NAME* iname = platform::cut_find_atom_iname(atom);
  if (iname == nullptr)
    cut_post_atom_not_supported(atom, "it has no instance name, which carries no compiler-generated mark");
  return iname;
}

// Null is ignored, so a failed lookup can be passed straight in.
void mark(HDB_INSTANCE_NAME* iname) {
  if (iname == nullptr) return;
  iname->get_flag().set_flag(k_cmp_generated, true);
  // The bit is read back after being set, and a name that did not take it is reported as an
  // internal error with its hierarchy path.
  if (!iname->get_flag().test_flag(k_cmp_generated)) {
    const std::string text = cut_safe_printf_text("Expected CMP_GENERATED on %s", iname->get_hierarchy_path().c_str());
    MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_atom_util", __LINE__);
  }
}

}  // namespace

void CUT_ATOM_UTIL::set_atom_with_cmp_generated_flag(CDB_ATOM_NODE* atom) {
  CUT_AU_CHECK(atom != nullptr);
  mark(atom_iname(atom));
  // The terminals are handled even if the atom itself has no name, so the mark can still be found
  // through them.
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) mark(oterm_iname(oterm));
}

// An atom with no name at all yields false, the same answer as an atom with unmarked names.
bool CUT_ATOM_UTIL::check_cmp_generated_flag(const CDB_ATOM_NODE* atom) {
  CUT_AU_CHECK(atom != nullptr);
  const auto marked = [](const HDB_INSTANCE_NAME* iname) {
    return iname != nullptr && iname->test_flag(k_cmp_generated);
  };
  if (marked(atom_iname(atom))) return true;
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (marked(oterm_iname(oterm))) return true;
  }
  return false;
}

void CUT_ATOM_UTIL::check_preserved_ffs_from_rtl(const CDB_ATOM_NETLIST* atom_netlist, const std::string& label) {
  const CUT_ATOM_UTIL_LOAD_TIME& at_load = cut_load_time().atom_util.value;
  // Both switches must be on. This exit comes before the null check and the walk, so a normal run
  // pays for neither.
  if (!at_load.debug_enabled_at_load || !at_load.print_ff_preserve_debug.get()) return;
  GEN_PROFILER profile("CUT", "check_preserved_ffs_from_rtl", nullptr);
  CUT_AU_CHECK(atom_netlist != nullptr);
  const bool sanity = at_load.ff_preserve_sanity_check.get();
  std::uint64_t counted = 0, preserved = 0, zelo = 0, preserved_zelo = 0, named_not = 0, named_not_zelo = 0;
  for (const CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_ff() || CUT_ZELO_UTIL::is_ff_bypassed(atom)) continue;
    const bool name_says_not = sanity && atom->get_name().find('~') != std::string::npos;
    const bool is_zelo = is_zelo_marked_reg(atom);
    ++counted;
    // The bool adds 0 or 1.
    zelo += is_zelo;
    if (!check_cmp_generated_flag(atom)) {
      ++preserved;
      preserved_zelo += is_zelo;
    }
    // Counted independently of the mark, so the two views can be compared in the output.
    if (name_says_not) {
      ++named_not;
      named_not_zelo += is_zelo;
    }
  }
  // No registers: nothing is preserved, and the ratio reads 0.00 rather than "nan".
  const double ratio = counted == 0 ? 0.0 : static_cast<double>(preserved) / static_cast<double>(counted) * 100.0;
  // Variadic arguments are not converted to match the format, so the 64-bit counters are cast to
  // the type %lu expects.
  const auto u = [](std::uint64_t v) { return static_cast<unsigned long>(v); };
  if (!sanity) {
    // With 10 registers, 4 of them Zelo, and 7 preserved, 3 of them Zelo, the line reads 7 of 10,
    // 70.00 %, Zelo 3 of 4 and non-Zelo 4 of 6; the non-Zelo figures come from subtraction.
    cut_debug_line(
        "[%s] Preserved FF Count: %lu of %lu registers are preserved, preserved ratio is: %.2f %%. Zelo FFs: %lu of "
        "%lu. non-Zelo FFs: %lu of %lu",
        label.c_str(), u(preserved), u(counted), ratio, u(preserved_zelo), u(zelo), u(preserved - preserved_zelo),
        u(counted - zelo));
  } else {
    cut_debug_line(
        "[%s] Preserved FF Count: %lu of %lu registers are preserved, preserved ratio is: %.2f %%. Zelo FFs: %lu of "
        "%lu. non-Zelo FFs: %lu of %lu. Name indicated not preserved FFs: %lu. Name indicated not preserved Zelo "
        "FFs: %lu.",
        label.c_str(), u(preserved), u(counted), ratio, u(preserved_zelo), u(zelo), u(preserved - preserved_zelo),
        u(counted - zelo), u(named_not), u(named_not_zelo));
  }
}
