// The programmable-invert fix-up after synthesis: inputs whose inversion or constant tie their port
// cannot realise read the same value from a new wire, inverter or constant cell; and the maker of
// such a cell.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "atomkit/passes/cut_post_syn_util_internal.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/design/cmp_facade.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_iterm_ports.h"
#include "platform/netlist/cdb_lutmask.h"

namespace cut_post_syn {

// Moves inputs whose inversion or constant tie their port cannot take onto new wire, inverter or
// constant cells. INVERT_FIXUP runs the phases in turn: each scans the flattened netlist, collects
// inputs in a SOURCE_MAP, has insert_wire_lcells make one cell per group through
// cut_make_wire_lcell, and clears the map. The map is the state the phases share, so it must be
// empty when the next one starts. Groups are handled in the order source_key_less gives, so that
// cells are made and named in a repeatable sequence rather than by pointer value.
bool source_key_less(const SOURCE_KEY& a, const SOURCE_KEY& b) {
  if (a.named != b.named) return !a.named;
  if (a.named) {
    // Different sources can have equal paths, for example two outputs without names of their own
    // that both fall back to their atom's name; the last line then separates them.
    const int order = a.path.compare(b.path);
    if (order != 0) return order < 0;
  }
  // No two keys of a map share this number, so the sort never meets a tie and its result does not
  // depend on how std::sort treats equal elements.
  return a.first_seen < b.first_seen;
}

HDB_INSTANCE_NAME* oterm_instance_name(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return nullptr;
  if (HDB_INSTANCE_NAME* own = oterm->get_instance_name()) return own;
  // The term must belong to an atom, since the node is used without a test; the result is null
  // when that atom has no name.
  return oterm->get_my_node()->get_instance_name();
}

// Keeps m_keys and m_sinks in step: a new group is appended to both at once, so one index serves
// both. Callers add connected inputs only, because an input with neither a source nor a logical
// VCC lands in the GND group.
void SOURCE_MAP::add(CDB_ATOM_ITERM* sink) {
  CDB_ATOM_OTERM* source = sink->get_source(CDB_TRAVERSE::FLATTEN);
  unsigned index;
  if (source == nullptr) {
    // The value after inversion picks the group: an inverted input tied to VCC saw 0 and joins the
    // GND group at m_constant[0].
    const bool vcc = sink->is_logical_vcc();
    // A reference, so that the index assigned below is remembered for the next input of the same
    // value; -1 means the group does not exist yet.
    int& slot = m_constant[vcc ? 1 : 0];
    if (slot < 0) {
      slot = static_cast<int>(m_keys.size());
      SOURCE_KEY key;
      key.logical_vcc = vcc;
      key.first_seen = static_cast<unsigned>(m_keys.size());
      m_keys.push_back(std::move(key));
      m_sinks.emplace_back();
    }
    index = static_cast<unsigned>(slot);
  } else {
    // The current key count is the index a new group is about to get. With three keys present a
    // new source is stored as 3 and its key then becomes m_keys[3]; for a known source the map
    // keeps the old index.
    auto [it, made] = m_by_source.try_emplace(source, static_cast<unsigned>(m_keys.size()));
    if (made) {
      SOURCE_KEY key;
      key.source = source;
      key.first_seen = static_cast<unsigned>(m_keys.size());
      // The path is copied into the key once, when the source is first met, so sorting needs no
      // further look at the name tree.
      if (const HDB_INSTANCE_NAME* name = oterm_instance_name(source)) {
        key.named = true;
        key.path = name->get_short_hpath(HDB_HPATH_SHORT);
      }
      m_keys.push_back(std::move(key));
      m_sinks.emplace_back();
    }
    index = it->second;
  }
  // Runs for new and known groups alike, so no group is ever left without an input.
  m_sinks[index].push_back(sink);
  ++m_entries;
}

// The result points into the map's own vectors, so a later add or clear makes it invalid. It must
// be used up before the map changes.
std::vector<SOURCE_MAP::GROUP> SOURCE_MAP::groups() const {
  std::vector<GROUP> out;
  out.reserve(m_keys.size());
  for (size_t i = 0; i < m_keys.size(); ++i) out.push_back({&m_keys[i], &m_sinks[i]});
  std::sort(out.begin(), out.end(),
            [](const GROUP& a, const GROUP& b) { return source_key_less(*a.key, *b.key); });
  return out;
}

void SOURCE_MAP::clear() {
  m_keys.clear();
  m_sinks.clear();
  m_by_source.clear();
  // Without this reset the next constant input would use an index into vectors that are now empty.
  m_constant[0] = m_constant[1] = -1;
  m_entries = 0;
}

}  // namespace cut_post_syn

namespace {

using cut_post_syn::SOURCE_MAP;

struct FIX_SWITCHES {
  bool verbose;
  bool pelgar_disable_prog_inv;
  bool vcc_cells_for_logic_module;
};

// Choices for naming, logging and protecting inserted cells, shared by all phases. With
// use_dest_name on, a source's cell is named after its destination; new_const_naming gives
// constant cells a created name that tells their value.
struct INSERT_SWITCHES {
  bool use_dest_name;
  bool dont_use_dest_hier;
  bool verbose;
  bool protect_cell;
  bool new_const_naming;
};

const INSERT_SWITCHES& insert_switches() {
  // The switches are read on the first call and kept for the whole process. They are filled by
  // position and are all bool, so a changed field order compiles without complaint and must be
  // repeated in this list.
  static const INSERT_SWITCHES switches{
      static_cast<bool>(cfg_is_on("scl_use_dest_name_when_insert_wire_lcells", false)),
      static_cast<bool>(cfg_is_on("scl_dont_use_dest_hier_when_insert_wire_lcells", false)),
      static_cast<bool>(cfg_is_on("cut_insert_wire_lcells_verbose", false)),
      static_cast<bool>(cfg_is_on("scl_protect_inserted_wire_cell", false)),
      static_cast<bool>(cfg_is_on("scl_new_const_node_naming", true)),
  };
  return switches;
}

bool is_generic(const CDB_ATOM_NODE* atom) {
  return atom->get_atom_type() == CDB_ATOM_GENERIC_ENUM;
}

// An unnamed object gives an empty text, which lets the verbose line print without testing for
// names.
std::string path_of(const HDB_INSTANCE_NAME* name) {
  return name != nullptr ? name->get_hierarchy_path() : std::string();
}

// The part of the name tree the atom's netlist is named in: the name space's root for the top
// netlist, its blackbox's name for a child (null when a netlist file gave the blackbox a name the
// tree refused, or no name space names the netlist).
HDB_INSTANCE_NAME* tree_base_of(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  HDB_NAMESPACE* ns = netlist->get_namespace();
  // Tested before the blackbox, so a netlist without a name space gives null even when its
  // blackbox is named.
  if (ns == nullptr) return nullptr;
  const CDB_ATOM_BLACKBOX* box = netlist->get_parent_box();
  return box != nullptr ? box->get_instance_name() : ns->get_rooted_at();
}

// A new plain name under the parent of the destination atom's name; for an atom without one (a
// netlist file's text the name tree refused), under its netlist's part of the tree. Null when that
// has no name either, or lies as deep as names go (a blackbox's name whose atoms' texts are too deep).
HDB_INSTANCE_NAME* created_name(const CDB_ATOM_NODE* dest, const char* leaf, const char* missing_parent) {
  const HDB_INSTANCE_NAME* dest_name = dest->get_instance_name();
  HDB_INSTANCE_NAME* parent = dest_name != nullptr ? dest_name->get_parent() : tree_base_of(dest);
  if (parent == nullptr) return nullptr;
  // A new name needs a concrete parent; missing_parent is the text of the assertion, not a name.
  KORVAN_ASSERT_MODULE_TEXT(!parent->is_wildcard(), "CUT", missing_parent);
  return HDB_INSTANCE_NAME::create_name(parent, leaf);
}

// The base of a cell named after its destination: its naming output's name, else its own; a
// generic atom's, or one's without a name, a created name beside it.
HDB_INSTANCE_NAME* destination_base(const CDB_ATOM_NODE* dest) {
  // A generic atom's own and output names are passed over even when it has them.
  if (is_generic(dest)) return created_name(dest, "~KORVAN_CREATED_WIRE", "parent_name");
  HDB_INSTANCE_NAME* name = nullptr;
  // An output term without a name already falls back to the atom's name, so the test below matters
  // mainly for atoms without a preferred output.
  if (const CDB_ATOM_OTERM* out = dest->get_preferred_oterm()) name = cut_post_syn::oterm_instance_name(out);
  if (name == nullptr) name = dest->get_instance_name();
  return name != nullptr ? name : created_name(dest, "~KORVAN_CREATED_WIRE", "parent_name");
}

std::string port_name(DB_INPUT_PORT_TYPE port) {
  return dsym_enum_text(port);
}

// Only the two families listed have a companion variant here; any other is returned unchanged even
// when `companion` is set.
DEV_FAMILY_ENUM cell_family(DEV_FAMILY_ENUM family, bool companion) {
  if (!companion) return family;
  if (family == DEV_FAMILY_DURROW) return DEV_FAMILY_DURROW_C;
  if (family == DEV_FAMILY_DURROW_II) return DEV_FAMILY_DURROW_II_C;
  return family;
}

// One cell per group of the map; every input of a group reads the cell instead. `invert` makes the
// cells of sources inverters. Returns how many cells were made.
int insert_wire_lcells(SOURCE_MAP& source_map, bool invert, DEV_FAMILY_ENUM family, bool companion,
                       CDB_ATOM_NETLIST* netlist, DEV_DK_INFO* dk_info) {
  const INSERT_SWITCHES& sw = insert_switches();
  const DEV_FAMILY_ENUM maker_family = cell_family(family, companion);
  int made = 0;
  // The loop holds pointers into source_map, so nothing in its body may add to the map or clear
  // it.
  for (const SOURCE_MAP::GROUP& group : source_map.groups()) {
    CDB_ATOM_OTERM* source = group.key->source;
    // The first input added stands for the whole group when a name or a message needs a
    // destination; a group always has one.
    CDB_ATOM_ITERM* dest = group.sinks->front();
    KORVAN_ASSERT_MODULE_TEXT(dest != nullptr, "CUT", "dest != 0");
    CDB_ATOM_NODE* dest_node = dest->get_my_node();
    KORVAN_ASSERT_MODULE_TEXT(dest_node != nullptr, "CUT", "dest_node != 0");
    // A source's cell inverts as the phase asks; a constant's cell gives the value its inputs saw.
    const bool cell_inverts = source != nullptr ? invert : !group.key->logical_vcc;

    HDB_INSTANCE_NAME* base = nullptr;
    const char* ext = "_wirecell";
    bool source_named = false;
    if (source != nullptr) {
      // Here the base stays null on purpose, so the cell is named after the destination further
      // down. A generic source takes the same way.
      if (sw.use_dest_name) {
        for (const CDB_ATOM_ITERM* sink : *group.sinks) {
          KORVAN_ASSERT_MODULE_TEXT(sink->is_connected(true), "CUT", "::cdb_is_connected(dest)");
        }
      } else if (!is_generic(source->get_my_node())) {
        base = cut_post_syn::oterm_instance_name(source);
        source_named = true;
      }
    } else if (sw.new_const_naming) {
      // The leaf shows the value the cell gives: inputs that saw 1 need no inversion and get the
      // VCC name, inputs that saw 0 the GND name.
      base = created_name(dest_node, cell_inverts ? "~KORVAN_CREATED_GND" : "~KORVAN_CREATED_VCC",
                          "parent_iname");
      ext = "I";
    }
    // A source or destination without a name (a netlist file's text the name tree refused) names no
    // cell: the cell takes the destination's, or a name beside it. Inside a blackbox whose name was
    // refused there is none to give: the inputs are left as they are, which is reported.
    if (base == nullptr) base = destination_base(dest_node);
    if (base == nullptr) {
      // Only a refused blackbox name may lead here; a netlist without any name space is an
      // internal error instead.
      KORVAN_ASSERT_MODULE_TEXT(netlist->get_namespace() != nullptr, "CUT", "a name space names the netlist");
      cut_post_atom_not_supported(dest_node,
                                  "it lies below a blackbox without an instance name, where no cell can be "
                                  "named; its " +
                                      port_name(static_cast<DB_INPUT_PORT_TYPE>(dest->get_port_type())) +
                                      " input is left as it is");
      // Leaves before any cell is made, so the group keeps its connections and inversions and is
      // not part of the returned count.
      continue;
    }
    HDB_INSTANCE_NAME* name = cut_get_unique_synthesized_name(base, ext);

    if (sw.verbose) {
      cut_debug_line("cut_insert_wire_lcells: inserting wire %s between %s->%s", path_of(name),
                     source != nullptr ? path_of(source->get_my_node()->get_instance_name()) : std::string(),
                     path_of(dest_node->get_instance_name()));
    }
    // The new cell is already connected to the source when this returns, so the inputs can leave
    // the source one by one below.
    CDB_ATOM_OTERM* new_oterm = cut_make_wire_lcell(maker_family, MEM_MANAGER::get_default_segment(), name,
                                                    source, cell_inverts, dk_info, netlist);
    KORVAN_ASSERT_MODULE_TEXT(new_oterm != nullptr, "CUT", "new_oterm != 0");
    CDB_ATOM_NODE* new_node = new_oterm->get_my_node();
    KORVAN_ASSERT_MODULE_TEXT(new_node != nullptr, "CUT", "new_node != 0");
    if (source_named && sw.dont_use_dest_hier) {
      KORVAN_ASSERT_MODULE_TEXT(source->get_my_node() != nullptr, "CUT", "source->get_my_node() != 0");
    }
    new_node->set_hierarchy(nullptr);
    ++made;

    for (CDB_ATOM_ITERM* sink : *group.sinks) {
      // The inputs were connected when they were collected; one that has lost its connection since
      // then would mean the map is out of date.
      KORVAN_ASSERT_MODULE_TEXT(sink->is_connected(true), "CUT", "::cdb_is_connected(dest)");
      sink->disconnect_from_source();
      // The cell now supplies the value the input saw. An inverted input on source s read not-s;
      // the inverter gives not-s, and a flag left set would turn it back into s.
      sink->set_inverted(false);
      new_oterm->insert_fanout(sink);
    }
    // The bit is set only on atom types that allow it; on others the switch has no effect.
    if (sw.protect_cell && new_node->bit_is_legal(CDB_ATOM_BITS_DONT_MOD)) {
      const CDB_ATOM_OTERM* out = new_node->get_preferred_oterm();
      cut_debug_line("Marking %s as DONT_MOD",
                     out != nullptr ? out->get_my_node()->get_string_hpath() : std::string());
      new_node->set_bit(CDB_ATOM_BITS_DONT_MOD);
    }
  }
  return made;
}

// True when the input plays at least one of the listed ports; an empty list gives false.
bool plays_any(const CDB_ATOM_ITERM* iterm, std::initializer_list<int> ports) {
  for (int port : ports) {
    if (cdb_iterm_plays(iterm, static_cast<DB_INPUT_PORT_TYPE>(port))) return true;
  }
  return false;
}

// Carries the netlist, family and switches through the phases. Each public method is a full phase
// that collects, inserts, reports and leaves m_map empty, and a later phase sees the netlist as
// the earlier ones changed it.
class INVERT_FIXUP {
 public:
  INVERT_FIXUP(DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* netlist, bool companion, DEV_DK_INFO* dk_info,
               const FIX_SWITCHES& sw)
      : m_family(family), m_netlist(netlist), m_companion(companion), m_dk_info(dk_info), m_sw(sw) {}

  void inverted_inputs() {
    for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      for (CDB_ATOM_ITERM* iterm : iterms(atom)) {
        // Inputs without inversion are left to the VCC phases.
        if (!iterm->is_connected(true) || !iterm->is_inverted()) continue;
        const DB_PORT_CAPS caps = cdb_port_caps(atom, cdb_iterm_usage_port(iterm));
        // The Pelgar switch makes a port count as unable to invert even when its capabilities say
        // it can.
        const bool pi = caps.programmable_invert && !m_sw.pelgar_disable_prog_inv;
        // An inverted GND reads as 1. It is collected only when the port takes a GND tie but no
        // VCC tie; whether the port can invert plays no part in this branch.
        if (iterm->is_gnd()) {
          if (caps.vcc_tie || !caps.gnd_tie) continue;
        } else if (pi) {
          continue;
        }
        if (m_sw.verbose) {
          if (!pi)
            cut_debug_line(
                "Adding inverter to fix prog. invert because !atom->has_programmable_invert(in_type)");
          cut_debug_line("Insert wire LCELL for prog invert on: %d %s %s", atom->get_id(), atom_path(atom),
                         port_name(iterm->get_port_type()));
        }
        // Only collects here: cells are added to the netlist after the walk, so the node list does
        // not grow while it is being read.
        m_map.add(iterm);
      }
    }
    // True asks for inverters on driven groups. Constant groups ignore it and follow the value
    // their inputs saw, so an inverted VCC tie gets a GND cell.
    const int made = insert(true);
    // The first number counts cells and the second inputs: five inputs on two sources report 2
    // cells for 5 inverts.
    cut_debug_line("Inserted %d cells to absorb %d dangerous prog inverts", made,
                   static_cast<int>(m_map.size()));
    m_map.clear();
  }

  void vcc_inputs() {
    // No atom is ruled out here; the decision lies in the test of the single input.
    add_vcc_inputs([](const CDB_ATOM_NODE*) { return true; },
                   [](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm) {
                     const DB_PORT_CAPS caps = cdb_port_caps(atom, cdb_iterm_usage_port(iterm));
                     const bool takes_a_tie = caps.vcc_tie || caps.gnd_tie;
                     // Generic atoms and boundary ports get a cell even where the port would take
                     // a tie.
                     return !takes_a_tie || is_generic(atom) ||
                            atom->get_atom_type() == CDB_ATOM_BOUNDARY_PORT_ENUM;
                   });
    // False, as a constant group takes its value from its key and needs no inversion from the
    // phase.
    const int made = insert(false);
    cut_debug_line("Inserted %d cells to absorb %d dangerous floating VCCs", made,
                   static_cast<int>(m_map.size()));
    m_map.clear();
  }

  void vcc_on_inverta() {
    if (static_cast<bool>(cfg_is_on("scl_dont_insert_vcc_lcell_for_inverta", false))) return;
    // Inputs left from an earlier phase would be moved a second time and counted in this phase's
    // message.
    KORVAN_ASSERT_MODULE_TEXT(m_map.empty(), "CUT", "source_map.size() == 0");
    // The atom test comes first so that inputs of atoms without this port are not visited at all.
    add_vcc_inputs([](const CDB_ATOM_NODE* atom) { return atom->implements(DB_IPORT_INVERTA); },
                   [](const CDB_ATOM_NODE*, const CDB_ATOM_ITERM* iterm) {
                     if (!cdb_iterm_plays(iterm, DB_IPORT_INVERTA)) return false;
                     cut_debug_line("Found VCC INVERT_A");
                     return true;
                   });
    const int made = insert_constants();
    cut_debug_line("Inserted %d cells to drive %d VCC INVERT_As", made, static_cast<int>(m_map.size()));
    m_map.clear();
  }

  void vcc_on_data_inputs() {
    if (static_cast<bool>(cfg_is_on("scl_dont_insert_vcc_for_quor_data", false))) return;
    KORVAN_ASSERT_MODULE_TEXT(m_map.empty(), "CUT", "source_map.size() == 0");
    // Copied to a local so that the lambda can capture the plain value instead of the object.
    const bool logic_module_inputs = m_sw.vcc_cells_for_logic_module;
    add_vcc_inputs(
        [](const CDB_ATOM_NODE* atom) {
          return atom->is_lcell_comb() || atom->has_kind(CDB_KIND_LOGIC_MODULE);
        },
        [logic_module_inputs](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm) {
          // The first list applies to every atom the filter above lets through; the second needs
          // both the switch and a logic module.
          return plays_any(iterm, {12, 13, 14, 15, 16, 17, 18, 19}) ||
                 (logic_module_inputs && atom->has_kind(CDB_KIND_LOGIC_MODULE) &&
                  plays_any(iterm, {3687, 3689, 3690, 3691, 3693, 3694, 3696, 3697}));
        });
    const int made = insert_constants();
    cut_debug_line("Inserted %d cells to drive %d VCC Quor Datas", made, static_cast<int>(m_map.size()));
    m_map.clear();
  }

 private:
  // Adds every input tied to VCC (inversion or not) of the atoms `atom_wanted` takes that
  // `term_wanted` takes.
  template <typename ATOM_PRED, typename TERM_PRED>
  void add_vcc_inputs(ATOM_PRED atom_wanted, TERM_PRED term_wanted) {
    for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom_wanted(atom)) continue;
      for (CDB_ATOM_ITERM* iterm : iterms(atom)) {
        // The order of tests matters: term_wanted comes last because a predicate may write a debug
        // line, which should appear only for inputs that are really collected.
        if (iterm->is_connected(true) && iterm->is_vcc() && term_wanted(atom, iterm)) m_map.add(iterm);
      }
    }
  }

  static std::string atom_path(const CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    // Atoms without an instance name still get a readable text in the verbose line.
    return name != nullptr ? name->get_short_hpath(HDB_HPATH_SHORT) : atom->get_string_hpath();
  }

  int insert(bool invert) {
    return insert_wire_lcells(m_map, invert, m_family, m_companion, m_netlist, m_dk_info);
  }

  // The constant phases: at most one cell for each value the inputs saw.
  int insert_constants() {
    // Inputs tied to VCC saw either 1 or, when inverted, 0, so at most two groups can exist. A
    // third cell would mean that a driven input got into the map.
    const int made = insert(false);
    KORVAN_ASSERT_MODULE_TEXT(made <= 2, "CUT", "new_lcells <= 1 per constant value");
    return made;
  }

  const DEV_FAMILY_ENUM m_family;
  CDB_ATOM_NETLIST* const m_netlist;
  const bool m_companion;
  DEV_DK_INFO* const m_dk_info;
  // Held by reference, so the switches must outlive this object.
  const FIX_SWITCHES& m_sw;
  SOURCE_MAP m_map;
};

}  // namespace

// Entry point of the fix-up; it changes the netlist in place. Inverted inputs go first, then VCC
// ties the ports cannot take, then the two phases for particular ports.
void cut_fix_programmable_inverts(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist, bool companion_family,
                                  DEV_DK_INFO* dk_info) {
  KORVAN_ASSERT_MODULE_TEXT(facade != nullptr, "CUT", "facade != 0");
  const DEV_FAMILY_ENUM family = facade->get_family();
  KORVAN_ASSERT_MODULE_TEXT(netlist != nullptr, "CUT", "atom_netlist != 0");
  cut_debug_line("CUT is post checking the flat net...");
  static const FIX_SWITCHES switches{
      static_cast<bool>(cfg_is_on("cut_fix_programmable_inverts_verbose", false)),
      family == DEV_FAMILY_PELGAR && static_cast<bool>(cfg_is_on("cut_pelgar_disable_prog_inv", false)),
      static_cast<bool>(cfg_is_on("synth_insert_vcc_lcells_for_logic_module", true)),
  };
  INVERT_FIXUP fixup(family, netlist, companion_family, dk_info, switches);
  fixup.inverted_inputs();
  fixup.vcc_inputs();
  fixup.vcc_on_inverta();
  fixup.vcc_on_data_inputs();
}

// Adds one combinational cell to the netlist and returns its output term. With a source the cell
// passes that signal on, inverted if asked; without one it is a constant, 1 or, with `invert`, 0.
// The caller connects the fanout.
CDB_ATOM_OTERM* cut_make_wire_lcell(const DEV_FAMILY_ENUM& family, MEM_SEGMENT* /*segment*/,
                                    HDB_INSTANCE_NAME* name, CDB_ATOM_OTERM* source, bool invert,
                                    DEV_DK_INFO* /*dk_info*/, CDB_ATOM_NETLIST* netlist) {
  KORVAN_ASSERT_MODULE_TEXT(netlist != nullptr, "CUT", "atom_netlist != 0");
  CDB_ATOM_TYPE type;
  // Chooses the cell type by family. A family that is to get wire cells needs a case here, since
  // every other value ends in an internal error.
  switch (family) {
    case DEV_FAMILY_DRAVON:
    case DEV_FAMILY_TAVIK10GX:
      type = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
      break;
    case DEV_FAMILY_HALVRIN:
    case DEV_FAMILY_YULDRIN:
    case DEV_FAMILY_PELGAR:
      type = CDB_ATOM_PELGAR_LCELL_COMB_ENUM;
      break;
    default:
      MSG_INTERNAL_ERROR::report("Unsupported family", "CUT", "cut_post_syn_util", __LINE__);
  }
  CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(*netlist, type, false);
  netlist->add_node(atom);
  constexpr unsigned k_inputs = CDB_LUTMASK::max_num_inputs;
  // The starting mask gives 1 for every input combination, which is already the finished cell for
  // a plain VCC constant.
  CDB_LUTMASK mask = CDB_LUTMASK::get_vcc_mask(k_inputs);
  if (source != nullptr) {
    // A driven cell depends on data input A alone. Without `invert` it keeps this complement of
    // imask for input 0; with it the second complement below cancels the first and leaves imask
    // itself.
    mask = ~CDB_LUTMASK::imask(k_inputs, 0);
    CDB_ATOM_ITERM* data = atom->set_input_term_by_type(DB_DATA_A, 0);
    source->insert_fanout(data);
  }
  // For a constant cell this turns the all-ones mask into all zeros, so the output is 0.
  if (invert) mask = ~mask;
  CUT_LCELL_UTIL::set_lutmask(atom, mask, false);
  // Atoms that have the pad-to-core port use it as their output; the others use the normal
  // combinational one.
  const DB_OUTPUT_PORT_TYPE out_port = atom->implements(DB_PAD_TO_CORE0) ? DB_PAD_TO_CORE0 : DB_COMB_OUT;
  CDB_ATOM_OTERM* out = atom->set_output_term_by_type(out_port, 0);
  KORVAN_ASSERT_MODULE_TEXT(out != nullptr, "CUT", "atom->implements(comb_port)");
  // A null name is possible, which is why the output term's text below is written only when there
  // is a name.
  atom->set_instance_name(name);
  // The term's text is what a saved netlist keeps of its name.
  if (name != nullptr) platform::cut_io::name_term(out, name);
  return out;
}
