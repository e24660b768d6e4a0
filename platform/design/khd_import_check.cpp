// The netlist checks of an import (khd_import_check.h).
#include "platform/design/khd_import_check.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/text_words.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace platform {
namespace {

// Ids of a group of atoms named in one problem; the rest are counted.
constexpr size_t k_ids_named = 5;

struct FOUND {
  KHD_IMPORT_CHECK* check;
  void problem(std::string text) {
    if (check->problems.size() < k_khd_import_check_kept) check->problems.push_back(std::move(text));
    ++check->problem_count;
  }
};

// A name as a problem shows it: a control character in it is written as \xNN.
std::string shown(const CDB_ATOM_NODE* atom) {
  return control_characters_escaped(atom->get_name().str());
}

std::string atom_label(const CDB_ATOM_NODE* atom) {
  return atom->get_name().size() == 0 ? "atom #" + std::to_string(atom->get_id())
                                      : "atom \"" + shown(atom) + "\" (#" + std::to_string(atom->get_id()) + ")";
}

// The byte at `i` of a name kept as pieces.
char char_at(const CDB_NAME_PIECES& name, size_t i) {
  if (i < name.prefix.size()) return name.prefix[i];
  i -= name.prefix.size();
  if (name.has_prefix) {
    if (i == 0) return '|';
    --i;
  }
  return name.leaf[i];
}

// FNV-1a over the name's bytes, whatever pieces hold them.
uint64_t name_hash(const CDB_NAME_PIECES& name) {
  uint64_t hash = 14695981039346656037ull;
  const auto add = [&](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  };
  add(name.prefix);
  if (name.has_prefix) add("|");
  add(name.leaf);
  return hash;
}

// The levels of a name kept as pieces: its bars and one.
size_t levels_of(const CDB_NAME_PIECES& name) {
  return static_cast<size_t>(std::count(name.prefix.begin(), name.prefix.end(), '|') + (name.has_prefix ? 1 : 0) +
                             std::count(name.leaf.begin(), name.leaf.end(), '|')) +
         1;
}

// How deep the names of a netlist's atoms start: the levels of the names of the blackboxes above
// it. Each netlist is measured once, walking up to the first one known.
class DEPTHS {
 public:
  size_t above(const CDB_ATOM_NETLIST* netlist) {
    std::vector<const CDB_ATOM_NETLIST*> chain;
    size_t depth = 0;
    for (const CDB_ATOM_NETLIST* at = netlist;; at = at->get_parent_box()->get_parent_netlist()) {
      if (const auto known = m_known.find(at); known != m_known.end()) {
        depth = known->second;
        break;
      }
      if (at->get_parent_box() == nullptr) {
        m_known.emplace(at, 0);
        break;
      }
      chain.push_back(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      depth += levels_of((*it)->get_parent_box()->get_name_pieces());
      m_known.emplace(*it, depth);
    }
    return depth;
  }

 private:
  std::unordered_map<const CDB_ATOM_NETLIST*, size_t> m_known;
};

int compare_names(const CDB_NAME_PIECES& a, const CDB_NAME_PIECES& b) {
  const size_t size_a = a.size();
  const size_t size_b = b.size();
  for (size_t i = 0; i < size_a && i < size_b; ++i) {
    const unsigned char ca = static_cast<unsigned char>(char_at(a, i));
    const unsigned char cb = static_cast<unsigned char>(char_at(b, i));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return size_a == size_b ? 0 : (size_a < size_b ? -1 : 1);
}

// One named atom, for finding the names its netlist holds twice.
// 24 bytes an atom: the name's pieces are the atom's to give again, at no cost.
struct NAMED {
  uint64_t hash;
  const CDB_ATOM_NODE* atom;
  uint32_t netlist;  // the netlist's number in walk order
  uint32_t walk;     // the atom's place in the walk
};

std::string shared_name_problem(const std::vector<const NAMED*>& group) {
  std::string ids;
  const size_t named = std::min(group.size(), k_ids_named);
  for (size_t i = 0; i < named; ++i) {
    if (i > 0) ids += i + 1 == group.size() ? " and " : ", ";
    ids += "#" + std::to_string(group[i]->atom->get_id());
  }
  if (group.size() > named) ids += " and " + std::to_string(group.size() - named) + " more";
  const CDB_ATOM_NODE* first = group.front()->atom;
  return "atoms " + ids + " share the name \"" + shown(first) + "\" in netlist \"" +
         first->get_parent_netlist()->get_name() + "\"";
}

// The groups of atoms that share a name within one netlist, each reported once, in the order their
// first atom is walked. Sorting by hash first keeps the text comparisons to equal hashes.
void find_shared_names(std::vector<NAMED>& named, FOUND* found) {
  std::sort(named.begin(), named.end(), [](const NAMED& a, const NAMED& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.netlist != b.netlist) return a.netlist < b.netlist;
    if (const int order = compare_names(a.atom->get_name_pieces(), b.atom->get_name_pieces()); order != 0)
      return order < 0;
    return a.walk < b.walk;
  });
  std::vector<std::vector<const NAMED*>> groups;
  for (size_t i = 0; i < named.size();) {
    size_t end = i + 1;
    while (end < named.size() && named[end].hash == named[i].hash && named[end].netlist == named[i].netlist &&
           compare_names(named[end].atom->get_name_pieces(), named[i].atom->get_name_pieces()) == 0)
      ++end;
    if (end - i > 1) {
      std::vector<const NAMED*>& group = groups.emplace_back();
      for (size_t j = i; j < end; ++j) group.push_back(&named[j]);
    }
    i = end;
  }
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.front()->walk < b.front()->walk; });
  for (const auto& group : groups) found->problem(shared_name_problem(group));
}

}  // namespace

KHD_IMPORT_CHECK khd_check_netlist_for_import(const CDB_ATOM_NETLIST* netlist) {
  KHD_IMPORT_CHECK check;
  FOUND found{&check};
  if (netlist == nullptr) {
    found.problem("the design holds no netlist");
    return check;
  }
  size_t sourced_iterms = 0;
  size_t fanout_entries = 0;
  std::vector<NAMED> named;
  std::unordered_map<const CDB_ATOM_NETLIST*, uint32_t> netlist_number;
  DEPTHS depths;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, true)) {
    const auto walk = static_cast<uint32_t>(check.atoms++);
    const CDB_NAME_PIECES name = atom->get_name_pieces();
    if (name.empty()) {
      found.problem(atom_label(atom) + " has no name");
    } else {
      // Every text file of the project names atoms on lines of their own: a name with a NUL byte, a
      // line end or another control character would break them (and no instance name holds one).
      if (!is_clean_text(name.prefix) || !is_clean_text(name.leaf)) {
        found.problem(atom_label(atom) + " has a name holding a control character");
      } else {
        // The name tree takes no such name ("a||b", "|a", "a|", or one too deep with the names of
        // the blackboxes above it): the atom would have none, and neither would a blackbox's atoms
        // below it, which are not named again.
        const size_t above = depths.above(atom->get_parent_netlist());
        const HDB_NAME_PATH_FAULT fault =
            hdb_name_path_fault({name.prefix, name.has_prefix ? "|" : "", name.leaf}, above);
        if (fault == HDB_NAME_PATH_FAULT::TOO_DEEP && above <= k_hdb_max_name_depth) {
          found.problem(atom_label(atom) + " has a name that " + hdb_name_path_fault_text(fault) +
                        (above != 0 ? " with its blackboxes' names" : ""));
        } else if (fault != HDB_NAME_PATH_FAULT::NONE && fault != HDB_NAME_PATH_FAULT::TOO_DEEP) {
          found.problem(atom_label(atom) + " has a name with an empty level");
        }
      }
      const auto number = netlist_number.try_emplace(atom->get_parent_netlist(),
                                                     static_cast<uint32_t>(netlist_number.size()));
      named.push_back({name_hash(name), atom, number.first->second, walk});
    }
    for (const CDB_ATOM_ITERM* iterm : iterms(atom)) {
      const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
      if (source == nullptr) continue;
      ++sourced_iterms;
      if (iterm->is_constant())
        found.problem(atom_label(atom) + " has an input tied to a constant and driven");
      if (source->get_my_node() == nullptr)
        found.problem(atom_label(atom) + " has an input driven by no atom");
    }
    for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
      unsigned length = 0;
      bool foreign = false;  // the walk stopped at an entry of another output: its length says nothing
      for (const CDB_ATOM_ITERM* sink = oterm->begin_raw_iterm_fanout(); sink != nullptr;
           sink = sink->get_next_fanout(CDB_TRAVERSE::RAW)) {
        ++length;
        if (sink->get_source(CDB_TRAVERSE::RAW) != oterm) {
          found.problem(atom_label(atom) + " lists a fan-out whose source is another output");
          foreign = true;
          break;
        }
        if (length > oterm->fanout_count()) break;  // a ring in the list: the count check reports it
      }
      if (!foreign && length != oterm->fanout_count()) {
        found.problem(atom_label(atom) +
                      " has an output whose fan-out count disagrees with its fan-out list");
      }
      fanout_entries += oterm->fanout_count();
    }
  }
  find_shared_names(named, &found);
  if (sourced_iterms != fanout_entries) {
    found.problem("the netlist's inputs name " + std::to_string(sourced_iterms) +
                  " sources but its outputs list " + std::to_string(fanout_entries) + " fan-outs");
  }
  return check;
}

std::string khd_import_check_text(const KHD_IMPORT_CHECK& check) {
  std::string text;
  for (const std::string& problem : check.problems) text += (text.empty() ? "" : "; ") + problem;
  if (check.problem_count > check.problems.size()) {
    text += "; and " + std::to_string(check.problem_count - check.problems.size()) + " more problems";
  }
  return text;
}

std::string khd_control_character_name_text(const CDB_ATOM_NODE& atom) {
  return "atom " + std::to_string(atom.get_id()) + " (\"" + control_characters_escaped(atom.get_string_hpath()) +
         "\") has a name holding a control character";
}

}  // namespace platform
