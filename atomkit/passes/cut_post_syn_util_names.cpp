// The atom-name sanity check after synthesis, and the maker of unique synthesized names that it and
// the wire-cell insertion share.
#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_debug.h"
#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// The next number to try per base name (its short path). Shared by every caller of the maker in the
// process, across netlists; calls must not overlap.
std::map<std::string, int>& suffix_counters() {
  static std::map<std::string, int> counters;
  return counters;
}

bool is_reusable(const HDB_INSTANCE_NAME* name) {
  return name->test_flag(HDB_INAME_REGISTERED);
}

// The synthesized name of `base` with extension `ext` sits beside it: base's leaf followed by `ext`
// ("a|q" and "d": "a|qd"), as the IO cells' names are made. A name made some other way counts too,
// so that the maker never hands out a name it did not make unless it is marked reusable.
HDB_INSTANCE_NAME* find_synthesized(const HDB_INSTANCE_NAME* base, const std::string& ext) {
  const HDB_INSTANCE_NAME* parent = base->get_parent();
  return parent != nullptr ? parent->get_child(base->get_name() + ext) : nullptr;
}

// Makes the synthesized name of `base` with extension `ext`, marked registered.
HDB_INSTANCE_NAME* create_synthesized(HDB_INSTANCE_NAME* base, const std::string& ext) {
  HDB_INSTANCE_NAME* made = base->get_parent() == nullptr
                                ? nullptr
                                : HDB_INSTANCE_NAME::create_synthesized_name(
                                      base->get_parent(), base->get_name() + ext, false, true, nullptr);
  KORVAN_ASSERT_MODULE_TEXT(made != nullptr, "CUT", "the name hierarchy takes the synthesized name");
  return made;
}

// Who claimed which name during one check, by name id (ids are dense in the name manager): a lookup
// is an index, names are never compared as texts.
class NAME_CLAIMS {
 public:
  // The atom that claimed the name, or null; the name counts as looked up from now on.
  CDB_ATOM_NODE*& operator[](unsigned id) {
    if (id >= m_owner.size()) {
      m_owner.resize(std::max<size_t>(id + 1, m_owner.size() * 2), nullptr);
      m_seen.resize(m_owner.size(), false);
    }
    if (!m_seen[id]) {
      m_seen[id] = true;
      ++m_size;
    }
    return m_owner[id];
  }
  // How many names were looked up.
  size_t size() const { return m_size; }

 private:
  std::vector<CDB_ATOM_NODE*> m_owner;
  std::vector<bool> m_seen;
  size_t m_size = 0;
};

// The part of the name tree a netlist's atoms are named in: below its blackbox's name, or the name
// space's root for the top netlist; null when no name space names the netlist.
HDB_INSTANCE_NAME* tree_base(const CDB_ATOM_NETLIST* netlist) {
  HDB_NAMESPACE* ns = netlist->get_namespace();
  if (ns == nullptr) return nullptr;
  const CDB_ATOM_BLACKBOX* box = netlist->get_parent_box();
  return box != nullptr ? box->get_instance_name() : ns->get_rooted_at();
}

// The tree name below `base` whose path is `text` ("a|b|c"), looked up without making one.
HDB_INSTANCE_NAME* find_below(HDB_INSTANCE_NAME* base, std::string_view text) {
  HDB_INSTANCE_NAME* at = base;
  while (at != nullptr) {
    const size_t bar = text.find('|');
    at = at->get_child(text.substr(0, bar));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return at;
}

class NAME_SANITY_CHECK {
 public:
  NAME_SANITY_CHECK(CDB_ATOM_NETLIST* netlist, bool paranoid) : m_netlist(netlist), m_paranoid(paranoid) {}

  void check_atoms(CDB_ATOM_NETLIST* netlist) {
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "node != 0");
      const unsigned id = atom->get_instance_name_id();
      if (id == 0) continue;
      CDB_ATOM_NODE*& owner = m_claims[id];
      if (owner == nullptr) {
        owner = atom;
      } else if (owner != atom) {
        atom->set_instance_name(rename(atom->get_instance_name(), atom));
        // The atom's text follows, so that a saved netlist keeps the new name.
        atom->set_hierarchy(nullptr);
      }
    }
  }

  void check_oterms(CDB_ATOM_NETLIST* netlist, bool only_with_fanout) {
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "node != 0");
      bool own_name_taken = false;
      // An input pin is an atom of an input kind or one marked as an input (a pad, or a cell that
      // stands for a pin).
      const bool input = atom->is_input() || atom->test_bit(CDB_ATOM_BITS_INPUT);
      const bool look_at_all = !only_with_fanout && !input;
      for (CDB_ATOM_OTERM* oterm : oterms(atom)) {
        if (!look_at_all && !oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) continue;
        TERM_NAME term = name_of(oterm);
        if (term.id == 0 && term.text.empty()) continue;
        CDB_ATOM_NODE*& owner = term.id != 0 ? m_claims[term.id] : m_text_claims[term.text];
        if (owner == nullptr) {
          owner = atom;
          continue;
        }
        if (owner == atom && term.id != 0 && term.id == atom->get_instance_name_id() && !own_name_taken) {
          own_name_taken = true;
          continue;
        }
        HDB_INSTANCE_NAME* old_name = term.name;
        if (old_name == nullptr) {
          // A text no tree name has yet, held twice: the tree gets it so that a new one derives from it.
          // A text the tree refuses names nothing, and the term is left alone like an unnamed one.
          old_name =
              netlist->get_namespace()->make_path(term.base, term.text.substr(term.text.find('\0') + 1));
          if (old_name == nullptr) continue;
        }
        // The term's text follows, so that a saved netlist keeps the new name (also for a term that
        // held a name object and no text).
        platform::cut_io::name_term(oterm, rename(old_name, atom));
      }
    }
  }

  int changed() const { return m_changed; }
  size_t names() const { return m_claims.size() + m_text_claims.size(); }

 private:
  // A term's name: its own name object, else the tree name of its text (terms of a loaded netlist
  // hold only their text, which names them in their netlist's part of the tree); a text the tree
  // does not know is keyed by that part and the text.
  struct TERM_NAME {
    unsigned id = 0;
    HDB_INSTANCE_NAME* name = nullptr;
    HDB_INSTANCE_NAME* base = nullptr;
    std::string text;  // the key of a name the tree does not know
  };
  TERM_NAME name_of(const CDB_ATOM_OTERM* oterm) {
    TERM_NAME term;
    if ((term.id = oterm->get_hdb_name_id()) != 0) {
      term.name = oterm->get_instance_name();
      return term;
    }
    if (oterm->get_name_index() == CDB_ATOM_OTERM::kNoName) return term;
    term.base = tree_base(oterm->get_my_node()->get_parent_netlist());
    if (term.base == nullptr) return term;
    m_text.clear();
    oterm->append_name_to(m_text);
    if (m_text.empty()) return term;
    term.name = find_below(term.base, m_text);
    if (term.name != nullptr) {
      term.id = term.name->get_id();
    } else {
      term.text = std::to_string(term.base->get_id()) + '\0' + m_text;
    }
    return term;
  }

  // A new name for a holder of `old_name`, claimed by `atom`.
  HDB_INSTANCE_NAME* rename(HDB_INSTANCE_NAME* old_name, CDB_ATOM_NODE* atom) {
    // The maker hands out a registered name again when no process counted its base yet (a reloaded
    // netlist keeps the flag); one that an atom or term of this netlist holds is passed over, and the
    // maker goes on with the next.
    HDB_INSTANCE_NAME* new_name = cut_get_unique_synthesized_name(old_name, "d");
    while (m_claims[new_name->get_id()] != nullptr ||
           m_netlist->count_instance_name_holders(new_name->get_id()) != 0) {
      new_name = cut_get_unique_synthesized_name(old_name, "d");
    }
    m_claims[new_name->get_id()] = atom;
    if (m_paranoid) {
      cut_debug_line("WARNING : the name %s is used on multiple atoms.  Created %s",
                     old_name->get_short_hpath(), new_name->get_short_hpath());
    }
    ++m_changed;
    return new_name;
  }

  CDB_ATOM_NETLIST* const m_netlist;
  const bool m_paranoid;
  NAME_CLAIMS m_claims;
  std::unordered_map<std::string, CDB_ATOM_NODE*> m_text_claims;
  std::string m_text;
  int m_changed = 0;
};

}  // namespace

HDB_INSTANCE_NAME* cut_get_unique_synthesized_name(HDB_INSTANCE_NAME* iname, const char* ext) {
  KORVAN_ASSERT_MODULE_TEXT(iname != nullptr, "CUT", "iname!=0");
  KORVAN_ASSERT_MODULE_TEXT(ext != nullptr, "CUT", "ext!=0");
  std::map<std::string, int>& counters = suffix_counters();
  HDB_INSTANCE_NAME* base = find_synthesized(iname, ext);
  if (base == nullptr) {
    base = create_synthesized(iname, ext);
    counters[base->get_short_hpath(HDB_HPATH_SHORT)] = 1;
    return base;
  }
  const std::string key = base->get_short_hpath(HDB_HPATH_SHORT);
  auto counter = counters.find(key);
  if (counter == counters.end()) {
    if (is_reusable(base)) {
      cut_debug_line("Reusing name %s", key);
      counters[key] = 1;
      return base;
    }
    // A base made before this process's table knew it: numbering starts at 1; every candidate is
    // looked up first, so the names stay unique whatever the start.
    counter = counters.emplace(key, 1).first;
  }
  for (int n = counter->second;; ++n) {
    const std::string candidate = cut_safe_printf_text("%s_%d", ext, n);
    HDB_INSTANCE_NAME* found = find_synthesized(iname, candidate);
    if (found != nullptr && !is_reusable(found)) continue;
    if (found != nullptr) {
      cut_debug_line("Reusing name %s", found->get_short_hpath(HDB_HPATH_SHORT));
    } else {
      found = create_synthesized(iname, candidate);
    }
    counter->second = n + 1;
    return found;
  }
}

void cut_sanity_check_atom_names(CDB_ATOM_NETLIST* netlist) {
  KORVAN_ASSERT_MODULE_TEXT(netlist != nullptr, "CUT", "atom_netlist != 0");
  static const bool only_with_fanout = static_cast<bool>(cfg_is_on("scl_dont_sanity_check_all_names", false));
  const bool paranoid = static_cast<bool>(cfg_is_on("scl_paranoid", false));
  cut_debug_line("Sanity checking atom names...");
  const std::time_t start = std::time(nullptr);
  cut_debug_line("  Checking all of the node names...");
  NAME_SANITY_CHECK check(netlist, paranoid);
  check.check_atoms(netlist);
  cut_debug_line("  Checking all of the oterm names...");
  check.check_oterms(netlist, only_with_fanout);
  cut_debug_line("Changed %d names to prevent collisions", check.changed());
  if (paranoid && check.changed() > 0) {
    for (const char* line :
         {"WARNING :", "WARNING : In an ideal world there would not be duplicate",
          "WARNING : names.  Please report to synthesis group.  In ",
          "WARNING : the mean time names were changed to protect the", "WARNING : innocent.", "WARNING :"}) {
      cut_debug_line("%s", line);
    }
  }
  const std::time_t end = std::time(nullptr);
  cut_debug_line("Spent %d seconds doing name sanity check (map size = %zu)", static_cast<int>(end - start),
                 check.names());
}
