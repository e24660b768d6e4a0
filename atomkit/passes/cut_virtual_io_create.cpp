// The virtual IO creation pass: virtual-pin assignments matched to atoms, the pin checks with their
// queued refusals, and the insertion of the cells that replace the accepted pins.
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "atomkit/io/cut_atom_io_internal.h"
#include "atomkit/passes/cut_pin_direction.h"
#include "atomkit/passes/cut_virtual_io_internal.h"
#include "cut_atom_legality.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_factory.h"

using namespace platform::cut_vio;
using platform::cut_passes::PIN_DIRECTION;
using platform::cut_passes::pin_direction;

namespace {

// One target or member of the virtual-pin assignments: whether an atom matched it, and the target
// it was reached from (null for a target).
struct VIO_ENTRY {
  // Set as soon as an atom matches, even if the checks then refuse that atom. A refused pin thus
  // gets its own refusal and not also the warning about an assignment without a match.
  bool used = false;
  HDB_INSTANCE_NAME* target = nullptr;
};

// Targets and the names reached from them are kept apart because a lookup prefers a direct target
// to a member. The maps are keyed by name pointer and have no dependable order, which is why the
// targets are also listed in a vector.
struct VIO_TABLES {
  std::unordered_map<HDB_INSTANCE_NAME*, VIO_ENTRY> targets{61};
  std::unordered_map<HDB_INSTANCE_NAME*, VIO_ENTRY> members{61};
  std::unordered_map<HDB_INSTANCE_NAME*, HDB_ASSIGNMENT*> assignment_of{61};
  // Targets in the order they were first read.
  std::vector<HDB_INSTANCE_NAME*> target_order;
};

// A null name gives an empty text, so messages can be built for atoms without a name object.
std::string short_path(const HDB_INSTANCE_NAME* name) {
  return name != nullptr ? name->get_short_hpath(HDB_HPATH_SHORT) : std::string();
}
std::string full_path(const HDB_INSTANCE_NAME* name) {
  return name != nullptr ? name->get_short_hpath(HDB_HPATH_FULL) : std::string();
}

bool is_registered(const CDB_ATOM_NODE* atom) {
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (oterm->is_registered()) return true;
  }
  return false;
}

// An output buffer's open-drain setting; one that a netlist of another tool leaves out is off, as
// for a buffer whose parameters carry no setting.
bool open_drain(const CDB_ATOM_NODE* atom) {
  return CUT_ATOM_IO::get_missing_attribute(atom, {CUT_ATOM_IO::ATTRIBUTE::OPEN_DRAIN}).empty() &&
         CUT_ATOM_IO::get_open_drain(atom);
}

// Used only to warn when a pin that becomes virtual feeds a clock input; the answer does not
// change the wiring.
bool is_clock_port(DB_INPUT_PORT_TYPE port) {
  switch (static_cast<int>(port)) {
    case DB_CLOCK: case DB_CLOCK0: case DB_CLOCK1: case DB_CLOCK_PORT_67: case DB_CLOCK_PORT_68:
    case DB_IN_CLK: case DB_CLOCK_PORT_84: case DB_CLOCK_PORT_85: case DB_CLOCK_PORT_96: case DB_CLOCK_PORT_97:
      return true;
    default:
      return false;
  }
}

// Every name reached from `current` through group membership, or through its pattern when it is a
// wildcard name without members, enters the member table linked to `target`; each name once, to any
// depth. The text of a name of the tree is its own: a star in it ("d\*" names the pin "d*") matches
// nothing else.
void expand(VIO_TABLES& tables, HDB_INSTANCE_NAME* target, HDB_INSTANCE_NAME* current, HDB_INSTANCE_NAME* root) {
  // An explicit stack takes the place of recursion, so deeply nested groups do not deepen the call
  // stack.
  std::vector<HDB_INSTANCE_NAME*> pending{current};
  while (!pending.empty()) {
    HDB_INSTANCE_NAME* at = pending.back();
    pending.pop_back();
    std::vector<HDB_INSTANCE_NAME*> members = at->get_group_members();
    const std::string text = short_path(at);
    // The search by pattern starts at the root of the tree, not at the wildcard name. A name with
    // members is expanded through them, and its pattern is then ignored.
    if (members.empty() && at->is_wildcard() && text.find('*') != std::string::npos) {
      members = root->find_all_in_descendants(text, HDB_SCOPE_DESCENDANTS);
    }
    // Depth first in member order: the last pushed is expanded first.
    std::vector<HDB_INSTANCE_NAME*> added;
    for (HDB_INSTANCE_NAME* member : members) {
      CUT_VIO_CHECK_TEXT(member != nullptr, "member_iname");
      // The table doubles as the visited set, so groups that contain each other come to an end.
      // The first target to reach a name keeps it: if groups A and B both hold pin p and A is read
      // first, p is linked to A, and a match on p marks only A as used.
      if (member == at || member == target || tables.members.count(member) != 0) continue;
      tables.members.emplace(member, VIO_ENTRY{false, target});
      added.push_back(member);
    }
    pending.insert(pending.end(), added.rbegin(), added.rend());
  }
}

// Fills the three maps from the assignments of the individual-nodes section. If that section is
// absent they stay empty, and the atom walk is then skipped unless all pins are to be virtual.
void vio_assignment_maps(HDB_NAMESPACE* names, VIO_TABLES& tables) {
  GEN_PROFILER profile("CUT", "VIO_PROCESSING...VIO_ASSIGN_MAPS", nullptr);
  HDB_INSTANCE_NAME* root = names->get_rooted_at();
  CUT_VIO_CHECK_TEXT(root != nullptr, "ap_root");
  const HDB_SECTION* section = names->find_section(ACF_SECTION_INDIVIDUAL_NODES, "");
  if (section != nullptr) {
    std::string value;
    for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
      HDB_ASSIGNMENT* assignment = *it;
      const ACF_VARIABLE_TYPE_ENUM type = assignment->get_acf_type();
      if (type != ACF_VAR_VIRTUAL_PIN && type != ACF_VAR_LOGIC_ANALYZER_VIRTUAL_PIN) continue;
      assignment->get_value_str(&value, names);
      // The value is compared without regard to case, so "ON" and "On" both count. The parameter
      // is unsigned char because tolower is undefined for negative values, which a plain char can
      // hold.
      std::transform(value.begin(), value.end(), value.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (value != "on") continue;
      for (const std::unique_ptr<HDB_OPTION>& option : assignment->get_options()) {
        const HDB_OPTION_INTERFACE* target_object = option->get_target();
        // An option without a target, or one aimed at the whole namespace, names no pin that could
        // be matched.
        if (target_object == nullptr || target_object->is_namespace()) continue;
        auto* target = const_cast<HDB_INSTANCE_NAME*>(static_cast<const HDB_INSTANCE_NAME*>(target_object));
        // The insertion succeeds only for a name seen for the first time. A target with two
        // assignments keeps the first, and that is the one later flagged as used.
        if (tables.targets.emplace(target, VIO_ENTRY{}).second) {
          tables.assignment_of.emplace(target, assignment);
          tables.target_order.push_back(target);
        }
        // Runs for a repeated target as well, but names already in the member table are passed
        // over, so the repeat adds no second entry.
        expand(tables, target, target, root);
      }
    }
  }
  debug("There are %d valid %s Assignments", static_cast<int>(tables.targets.size()),
        acf_variable_type_to_string(ACF_VAR_VIRTUAL_PIN));
}

// Either switch is enough. The cached switch objects are static, so they are constructed once and
// serve later passes as well.
bool all_pins_are_virtual() {
  static platform::CFG_CACHED_BOOL s_scl("scl_all_pins_are_virtual", false);
  static platform::CFG_CACHED_BOOL s_kid("kid_all_pins_are_virtual", false);
  return s_scl.get() || s_kid.get();
}

// The pass's state while it runs.
struct VIO_PASS {
  CUT_VIRTUAL_IO_UTIL_IMPL& self;
  CDB_ATOM_NETLIST* netlist;
  // The direction of every accepted pin, as the checks found it (a pad may carry no mark).
  std::unordered_map<const CDB_ATOM_NODE*, bool> is_input{61};
  // A pin the checks could not judge was reported; the pass then changes nothing.
  bool refused = false;

  // Reports at once, unlike refuse(), which queues. The walk goes on so that further pins of this
  // sort are reported in the same run, but the flag makes the caller drop every pin accepted so
  // far.
  void cannot_judge(const CDB_ATOM_NODE* atom, const std::string& why) {
    cut_post_atom_not_supported(atom, why);
    refused = true;
  }

  template <typename FACTORY>
  void refuse(const char* line, const HDB_INSTANCE_NAME* name, FACTORY make) {
    // The line is a format with one %s for the full path, while the queued message carries the
    // short path. The queue belongs to the utility object and is posted at the end of
    // create_virtual_ios.
    debug(line, full_path(name).c_str());
    self.m_ignored_warnings.emplace_back(make(short_path(name)));
  }

  // The pin is marked only once every pin was checked (mark_accepted).
  void accept(CDB_ATOM_NODE* atom, const HDB_INSTANCE_NAME* name, bool new_style, bool input) {
    if (new_style) debug("* %s VIRTUAL_PIN option ON", full_path(name).c_str());
    // The list decides which pins are replaced, and the map remembers their direction. Both are
    // filled here together, and the insertion checks that a listed pin has a direction.
    self.m_vio_list.push_back(atom);
    is_input.emplace(atom, input);
  }

  void mark_accepted() {
    for (CDB_ATOM_NODE* atom : self.m_vio_list) {
      // The bit does not exist for every atom type, so it is set only where it is legal.
      if (atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO)) atom->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    }
  }

  // Gives at most one refusal, with the bidirectional case before the registered one. An unknown
  // direction passes here, because the caller reports it in another way.
  bool pad_check(CDB_ATOM_NODE* pad, const HDB_INSTANCE_NAME* name, PIN_DIRECTION direction) {
    if (direction == PIN_DIRECTION::BIDIR) {
      refuse("* %s is a bidir port, ignoring virtual pin assignment", name, make_WCUT_CUT_ATOM_BIDIR);
      return false;
    }
    if (is_registered(pad)) {
      refuse("* %s is registered, ignoring virtual pin assignment", name, make_WCUT_CUT_IGNORE_REG_VIRTUAL_IO);
      return false;
    }
    return true;
  }

  // Apart from the early return for a bidirectional buffer, the refusals add up. An output buffer
  // with a driven enable and a connected inverted output gets two warnings, so the user sees both
  // obstacles in one run.
  bool buffer_check(CDB_ATOM_NODE* buffer, const HDB_INSTANCE_NAME* name) {
    debug("PAD: [%s] ", full_path(name).c_str());
    if (pin_is_bidir(buffer)) {
      refuse("* %s is bidir, ignoring virtual pin assignment", name, make_WCUT_CUT_ATOM_BIDIR);
      return false;
    }
    bool ok = true;
    const bool reg = is_registered(buffer);
    if (buffer->is_io_obuf()) {
      if (const CDB_ATOM_ITERM* oe = buffer->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
          oe != nullptr && oe->is_connected(true)) {
        // The enable counts as permanently on when the level that arrives is low: GND without
        // inversion or VCC with it. VCC without inversion, GND with inversion, or a real signal
        // all lead to a refusal.
        const bool always_on = (oe->is_gnd() && !oe->is_inverted()) || (oe->is_vcc() && oe->is_inverted());
        if (!always_on) {
          refuse("* %s has an output enable, ignoring virtual pin assignment", name,
                 make_WCUT_CUT_IGNORE_OE_VIRTUAL_IO);
          ok = false;
        }
      }
      if (const CDB_ATOM_OTERM* bar = buffer->get_output_term_by_type(DB_BUFFER_OUTBAR, 0);
          bar != nullptr && cdb_is_connected(bar, CDB_TRAVERSE::FLATTEN)) {
        refuse("* %s is a differential output, ignoring virtual pin assignment", name,
               make_WCUT_CUT_IGNORE_DIFF_VIRTUAL_IO);
        ok = false;
      }
      // The ports are tried in this order and the first one the buffer has decides, connected or
      // not. A port the buffer lacks moves the test on to the next.
      for (DB_INPUT_PORT_TYPE port : {DB_OBUF_TERM_CTRL_392, DB_OBUF_TERM_CTRL_578, DB_DYNAMIC_TERMINATION_CONTROL_IN}) {
        const CDB_ATOM_ITERM* term = buffer->get_input_term_by_type(port, 0);
        if (term == nullptr) continue;
        if (term->is_connected(true)) {
          refuse("* %s has termination control, ignoring virtual pin assignment", name,
                 make_WCUT_CUT_IGNORE_TERM_CONTROL_VIRTUAL_IO);
          ok = false;
        }
        break;
      }
    } else if (const CDB_ATOM_ITERM* ndata = buffer->get_input_term_by_type(DB_NDATA, 0);
               ndata != nullptr && ndata->is_connected(true)) {
      refuse("* %s is a differential input, ignoring virtual pin assignment", name,
             make_WCUT_CUT_IGNORE_DIFF_VIRTUAL_IO);
      ok = false;
    }
    // Read before the port checks but reported after them, so this warning comes last in the queue
    // for the pin.
    if (reg) {
      refuse("* %s is registered, ignoring virtual pin assignment", name, make_WCUT_CUT_IGNORE_REG_VIRTUAL_IO);
      return false;
    }
    return ok;
  }

  // Sorts an atom into three outcomes: accepted, refused with a queued warning, or impossible to
  // judge, which cancels the whole pass. The direction has to be known before the buffer is
  // fetched, because it decides which of the two buffers is asked for.
  bool new_style_check(CDB_ATOM_NODE* atom, const HDB_INSTANCE_NAME* name) {
    if (!atom->is_pin()) {
      // An atom that is already virtual, or an I/O buffer, is passed over without a message. A
      // buffer is judged through its pad, not on its own.
      if (!bit_is_set(atom, CDB_ATOM_BITS_VIRTUAL_IO) && !atom->is_io_ibuf() && !atom->is_io_obuf()) {
        refuse("* %s is not a pin. Ignoring Virtual pin assignment", name, make_WCUT_CUT_ATOM_NOT_PIN);
      }
      return false;
    }
    // A netlist file can hold a pin of another kind, or a pad without direction or buffer: such a
    // pin is reported, and the pass leaves the netlist as it was.
    if (!atom->is_io_pad()) {
      cannot_judge(atom, "it is a pin but not an IO pad, which a virtual pin of this family replaces");
      return false;
    }
    const PIN_DIRECTION direction = pin_direction(atom);
    // The result is kept rather than returned at once, so the buffer is checked too. A registered
    // pad with a differential input buffer gets both warnings.
    const bool pad_ok = pad_check(atom, name, direction);
    // The pad check refused a bidirectional pad; it has no one buffer to check.
    if (direction == PIN_DIRECTION::BIDIR) return false;
    if (direction == PIN_DIRECTION::UNKNOWN) {
      cannot_judge(atom, platform::cut_passes::k_no_direction);
      return false;
    }
    const bool input = direction == PIN_DIRECTION::INPUT;
    CDB_ATOM_NODE* buffer =
        input ? CUT_ATOM_IO::get_input_buffer(atom, nullptr) : CUT_ATOM_IO::get_output_buffer(atom, nullptr);
    if (buffer == nullptr) {
      cannot_judge(atom, input ? "it is an input pad without an input buffer"
                               : "it is an output pad without an output buffer");
      return false;
    }
    const bool buffer_ok = buffer_check(buffer, name);
    if (!pad_ok || !buffer_ok) return false;
    // Tested only for outputs that passed the other checks. An open-drain output shares the
    // output-enable message, since it too does not drive its pin all the time.
    if (!input && open_drain(atom)) {
      refuse("* %s has an output enable, ignoring virtual pin assignment", name, make_WCUT_CUT_IGNORE_OE_VIRTUAL_IO);
      return false;
    }
    accept(atom, name, true, input);
    return true;
  }

  // Judges the pin atom by itself and looks for no buffer. The order is bidirectional, not a pin,
  // registered, output enable, and at most one refusal comes out.
  bool old_style_check(CDB_ATOM_NODE* atom, const HDB_INSTANCE_NAME* name) {
    const PIN_DIRECTION direction = atom->is_pin() ? pin_direction(atom) : PIN_DIRECTION::UNKNOWN;
    if (direction == PIN_DIRECTION::BIDIR) {
      refuse("* %s is bidir. Ignoring Virtual pin assignment", name, make_WCUT_CUT_ATOM_BIDIR);
      return false;
    }
    if (!atom->is_pin()) {
      if (!bit_is_set(atom, CDB_ATOM_BITS_VIRTUAL_IO)) {
        refuse("* %s is not a pin. Ignoring Virtual pin assignment", name, make_WCUT_CUT_ATOM_NOT_PIN);
      }
      return false;
    }
    const bool reg = is_registered(atom);
    // The mere presence of an enable term is enough here, connected or not, whereas the buffer
    // check looks at what drives it.
    const bool oe = atom->get_input_term_by_type(DB_OUTPUT_ENABLE, 0) != nullptr || open_drain(atom);
    if (!reg && !oe) {
      debug("* checking fan-ins for %s ", full_path(name).c_str());
      accept(atom, name, false, direction == PIN_DIRECTION::INPUT);
      return true;
    }
    if (reg) {
      refuse("* %s is registered, ignoring virtual pin assignment", name, make_WCUT_CUT_IGNORE_REG_VIRTUAL_IO);
    } else {
      refuse("* %s has an output enable, ignoring virtual pin assignment", name, make_WCUT_CUT_IGNORE_OE_VIRTUAL_IO);
    }
    return false;
  }

  // Returns true only for a pin that was accepted. An atom without an entry is left alone, unless
  // all pins are to be virtual and the atom has a name to report it by.
  bool apply_vio_assignment(CDB_ATOM_NODE* atom, VIO_TABLES& tables, bool all_virtual) {
    HDB_INSTANCE_NAME* name = atom->get_instance_name();
    const CDB_ATOM_OTERM* rep = atom->get_preferred_oterm();
    HDB_INSTANCE_NAME* oname = rep != nullptr ? rep->get_instance_name() : nullptr;
    VIO_ENTRY* entry = nullptr;
    // Does nothing once an entry is found, which turns the four calls below into an ordered
    // search: targets before members, and in each table the atom's own name before the name of its
    // preferred output.
    auto find_in = [&](std::unordered_map<HDB_INSTANCE_NAME*, VIO_ENTRY>& table, HDB_INSTANCE_NAME* key) {
      if (entry != nullptr || key == nullptr) return;
      if (auto it = table.find(key); it != table.end()) entry = &it->second;
    };
    find_in(tables.targets, name);
    find_in(tables.targets, oname);
    find_in(tables.members, name);
    find_in(tables.members, oname);
    if (entry == nullptr && !(all_virtual && name != nullptr)) return false;
    debug("Found assignment for %s", full_path(name).c_str());
    const bool accepted = self.m_new_style_io ? new_style_check(atom, name) : old_style_check(atom, name);
    if (entry != nullptr) {
      entry->used = true;
      // A match on a member also counts for its target, because only targets are examined for
      // unused assignments. The target was entered before its members were expanded, so this
      // lookup finds an existing entry.
      if (entry->target != nullptr) tables.targets[entry->target].used = true;
    }
    if (!accepted) debug("Ignored assignment on %s", full_path(name).c_str());
    return accepted;
  }

  // Reads the assignments, checks the atoms and then settles which assignments found a match. The
  // result is the number of accepted pins, which equals the length of the list of pins to replace.
  int collect_virtual_pins(HDB_NAMESPACE* names) {
    const bool all_virtual = all_pins_are_virtual();
    if (all_virtual) debug("%s", "*** SPECIAL PROCESSING -- All pins will be virtual");
    VIO_TABLES tables;
    vio_assignment_maps(names, tables);
    int result = 0;
    {
      GEN_PROFILER profile("CUT", "VIO_PROCESSING...VIO_CHECK_ATOMS", nullptr);
      // Nothing to match and no pin virtual on its own: the walk would find nothing.
      if (!tables.targets.empty() || all_virtual) {
        for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
          CUT_VIO_CHECK_TEXT(atom != nullptr, "atom != 0");
          // Atoms marked post-fit stay out. Where the atom type does not have that bit, the type
          // itself decides.
          const bool takes_part = atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT)
                                      ? !atom->test_bit(CDB_ATOM_BITS_POST_FIT)
                                      : atom->get_atom_type() != static_cast<CDB_ATOM_TYPE>(1);
          if (takes_part && apply_vio_assignment(atom, tables, all_virtual)) ++result;
        }
      }
    }
    GEN_PROFILER profile("CUT", "VIO_PROCESSING...VIO_UNUSED_ASSIGN", nullptr);
    // Unmatched targets in name order, so the messages come in the same order every run.
    std::vector<std::pair<std::string, HDB_INSTANCE_NAME*>> unmatched;
    for (HDB_INSTANCE_NAME* target : tables.target_order) {
      if (tables.targets[target].used) {
        auto assignment = tables.assignment_of.find(target);
        // Each target was given its assignment when it was first read, so a missing one means the
        // maps have gone out of step.
        CUT_VIO_CHECK_TEXT(assignment != tables.assignment_of.end(), "assign_iter != assign_end");
        assignment->second->set_flag(HDB_ASSIGNMENT::FLAG_USED);
      } else {
        unmatched.emplace_back(short_path(target), target);
      }
    }
    // A stable sort leaves targets with equal short paths in the order they were read.
    std::stable_sort(unmatched.begin(), unmatched.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, target] : unmatched) {
      debug("Ignoring assignment on %s", full_path(target).c_str());
      self.m_ignored_warnings.emplace_back(make_WCUT_CUT_IGNORE_NO_MATCH_VIRTUAL_IO(path));
    }
    return result;
  }

  // ---- cell insertion ----

  CDB_ATOM_OTERM* setup_vio_cell(CDB_ATOM_NODE* cell, CDB_ATOM_NODE* pin, HDB_INSTANCE_NAME* name) {
    // The new cell must be able to carry the virtual mark, because the mark is how later checks
    // recognise it, such as the one that passes over atoms already virtual.
    CUT_VIO_CHECK_TEXT(cell->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO), "lcell->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO)");
    cell->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    if (cell->bit_is_legal(CDB_ATOM_BITS_DONT_MOD)) cell->set_bit(CDB_ATOM_BITS_DONT_MOD);
    // The cell offers one of two output ports, and the choice is asked of the cell itself. The
    // term created from it is what the fan-out is later moved to.
    const DB_OUTPUT_PORT_TYPE out_port = cell->implements(DB_PAD_TO_CORE0) ? DB_PAD_TO_CORE0 : DB_COMB_OUT;
    if (name != nullptr) {
      // The cell takes over the pin's own name object, so the name in the tree now stands for the
      // cell. Without one, the pin's text is copied instead.
      cell->set_instance_name(name);
    } else {
      std::string text;
      pin->append_name_to(text);
      cell->set_name(text);
    }
    cell->set_hierarchy(nullptr);
    debug("Hierarchy for the new created lcell: %s ", full_path(name).c_str());
    CDB_ATOM_OTERM* out = cell->set_output_term_by_type(out_port, 0);
    CUT_VIO_CHECK_TEXT(out != nullptr, "lcell->implements(out_port)");
    // The term's text is what a saved netlist keeps of its name.
    if (name != nullptr) {
      platform::cut_io::name_term(out, name);
    } else if (cell->get_name_index() != CDB_ATOM_OTERM::kNoName) {
      std::string text;
      cell->append_name_to(text);
      out->set_name(text);
    }
    if (name != nullptr) {
      // The shared name object is flagged as a virtual cell and, by the recorded direction, as an
      // input or an output. The direction must come from the map, because the pad itself may carry
      // no mark.
      name->get_flag().set_flag(k_cell_name_flags, true);
      CUT_VIO_CHECK_TEXT(is_input.count(pin) != 0, "Pin is neither input nor output");
      name->get_flag().set_flag(is_input.at(pin) ? k_input_name_flag : k_output_name_flag, true);
    }
    return out;
  }

  // Puts the cell in the place of the buffer. For an input, the cell's output takes the fan-out of
  // the buffer; for an output, the cell's logic is set from what drives the buffer. The pin must
  // have been accepted, as its direction is read from the map.
  void connect_vio_cell(CDB_ATOM_NODE* pin, CDB_ATOM_NODE* buffer, CDB_ATOM_NODE* cell, CDB_ATOM_OTERM* cell_output) {
    CUT_VIO_CHECK_TEXT(cell_output != nullptr, "q_oterm!=NULL");
    CDB_ATOM_NETLIST* home = cell->get_parent_netlist();
    if (is_input.at(pin)) {
      self.set_input(self, cell);
      for (CDB_ATOM_OTERM* oterm : oterms(buffer)) {
        // The clock test has to come before the fan-out is moved, since afterwards the buffer's
        // output has no sinks left to inspect. One clock sink is enough, so there is at most one
        // warning for an output term.
        for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN), end = oterm->end_iterm_fanout(); it != end;
             ++it) {
          if (!is_clock_port((*it)->get_port_type())) continue;
          // A term of a loaded netlist holds no name object, and a buffer of a file may have no name
          // in the tree: the warning then names the pin.
          const HDB_INSTANCE_NAME* oname = oterm->get_instance_name();
          if (oname == nullptr) oname = buffer->get_instance_name();
          if (oname == nullptr) oname = pin->get_instance_name();
          std::string text = short_path(oname);
          if (oname == nullptr) pin->append_name_to(text);
          std::unique_ptr<MSG_W> warning(make_WCUT_CUT_VIRTUAL_CLK_PIN_MADE_VIRTUAL(text));
          warning->post();
          break;
        }
        // The first output that serves as one of these ports hands over its sinks and ends the
        // loop. Outputs of another kind are only examined for clock sinks on the way.
        if (platform::cut_serves_as(oterm, DB_PAD_TO_CORE0) || platform::cut_serves_as(oterm, DB_BUFFER_OUT) ||
            platform::cut_serves_as(oterm, DB_COMB_OUT)) {
          home->adopt_fanouts(cell_output, oterm);
          break;
        }
      }
      return;
    }
    // The buffer's data input alone feeds the cell: an idle termination-control input taken as
    // data would write the GND mask over the data's.
    if (CDB_ATOM_ITERM* data = buffer->get_input_term_by_type(DB_OBUF_IN, 0)) {
      self.set_output(self, cell, data, nullptr);
      return;
    }
    // Reached by a buffer without the usual data port. Each of its inputs except the output enable
    // is then offered to the cell.
    for (CDB_ATOM_ITERM* iterm : iterms(buffer)) {
      if (platform::cut_serves_as(iterm, DB_OUTPUT_ENABLE)) continue;
      self.set_output(self, cell, iterm, nullptr);
    }
  }

  // The stages depend on each other. Cells are built while pins and buffers still exist, because
  // their connections are read then; the old atoms are removed next; the cells are added to the
  // netlist after that; and the legality check sees the finished wiring. With a count of zero no
  // information message is created.
  void insert_cells(int count, CUT_ATOM_LEGALITY& legality) {
    debug("%s", " ***** Start creating virtual I/Os");
    std::unique_ptr<MSG_I> info(count > 0 ? make_ICUT_CUT_NUMBER_VIRTUAL_IO(count) : nullptr);
    std::vector<CDB_ATOM_NODE*> doomed;
    std::vector<CDB_ATOM_NODE*> cells;
    {
      GEN_PROFILER profile("CUT", "VIO_PROCESSING...VIO_CREATE", nullptr);
      for (CDB_ATOM_NODE* pin : self.m_vio_list) {
        CUT_VIO_CHECK_TEXT(pin != nullptr, "atom != 0");
        CUT_VIO_CHECK_TEXT(pin->is_io_pad(), "atom->is_io_pad()");
        HDB_INSTANCE_NAME* name = pin->get_instance_name();
        CUT_VIO_CHECK_TEXT(is_input.count(pin) != 0, "invalid pad type");
        const bool input = is_input.at(pin);
        // Fetched again rather than stored. The checks found it earlier, and nothing between the
        // checks and this point removes a buffer.
        CDB_ATOM_NODE* buffer = input ? CUT_ATOM_IO::get_input_buffer(pin, nullptr)
                                      : CUT_ATOM_IO::get_output_buffer(pin, nullptr);
        CUT_VIO_CHECK_TEXT(buffer != nullptr, "buf!=NULL");
        if (info != nullptr) {
          std::unique_ptr<MSG_I> line(input ? make_ICUT_CUT_VIRTUAL_INPUT(short_path(name))
                                            : make_ICUT_CUT_VIRTUAL_OUTPUT(short_path(name)));
          if (name != nullptr) platform::hdb_add_msg_location(line.get(), name);
          info->add_msg(line.release());
        }
        if (name != nullptr && HDB_STRING_OPTION::get_single_option(name, ACF_VAR_VIRTUAL_PIN_CLK_SOURCE, true)) {
          debug("Found %sVIRTUAL PIN CLK SOURCE", "");
        }
        // The cell is made for the netlist that holds the pin, which in a flattened walk need not
        // be the one the pass was given.
        CDB_ATOM_NODE* cell = self.create_lcell(self, false, *pin->get_parent_netlist());
        CUT_VIO_CHECK_TEXT(cell != nullptr, "new_node!=NULL");
        CDB_ATOM_OTERM* out = setup_vio_cell(cell, pin, name);
        connect_vio_cell(pin, buffer, cell, out);
        // Pins and buffers are only noted here. They are removed together after the loop, so a
        // netlist with many virtual pins is swept once and not once per pin.
        doomed.push_back(pin);
        cells.push_back(cell);
        doomed.push_back(buffer);
      }
    }
    {
      GEN_PROFILER profile("CUT", "VIO_PROCESSING...VIO_POST_MSG", nullptr);
      if (info != nullptr) info->post();
    }
    // The pins and their buffers go, one pass per netlist.
    std::unordered_map<CDB_ATOM_NETLIST*, std::unordered_set<const CDB_ATOM_NODE*>> by_home;
    // Guards the removal: a pin must have a recorded direction, and whatever is not an IO pad must
    // be one of the two buffer kinds.
    for (CDB_ATOM_NODE* atom : doomed) {
      CUT_VIO_CHECK_TEXT(atom != nullptr, "atom != 0");
      CUT_VIO_CHECK_TEXT(atom->is_pin() || atom->is_io_ibuf() || atom->is_io_obuf(),
                         "atom->is_pin() || atom->is_io_ibuf() || atom->is_io_obuf()");
      if (atom->is_io_pad()) {
        CUT_VIO_CHECK_TEXT(is_input.count(atom) != 0, "result==true");
      } else {
        CUT_VIO_CHECK_TEXT(atom->is_io_obuf() || atom->is_io_ibuf(), "atom->is_io_obuf() || atom->is_io_ibuf()");
      }
      by_home[atom->get_parent_netlist()].insert(atom);
    }
    for (auto& entry : by_home) {
      const std::unordered_set<const CDB_ATOM_NODE*>& atoms = entry.second;
      const size_t removed =
          entry.first->remove_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return atoms.count(atom) != 0; });
      // Every noted atom must have been found in the netlist it names as its parent. A lower count
      // would mean that an atom stayed behind.
      CUT_VIO_CHECK_TEXT(removed == atoms.size(), "result==true");
    }
    {
      GEN_PROFILER profile("CUT", "VIO_PROCESSING...VIO_ADD_VIO", nullptr);
      for (CDB_ATOM_NODE* cell : cells) {
        CUT_VIO_CHECK_TEXT(cell != nullptr, "atom != 0");
        HDB_INSTANCE_NAME* name = cell->get_instance_name();
        // The cell bears the name of the pin it replaces, and the pin has left the netlist by this
        // point.
        cell->get_parent_netlist()->add_node(cell);
        // Puts the name back in case adding the cell to the netlist changed it. The name was read
        // just before the call for this purpose.
        if (name != nullptr && cell->get_instance_name() != name) cell->set_instance_name(name);
      }
    }
    self.m_last_legality_passed = legality_sweep(cells, legality);
    // The list still points at pins that have been removed from their netlists, so it must not
    // outlive this step.
    self.m_vio_list.clear();
  }

  // Checks every new cell and the atoms next to it, each once. An illegal one is a finding.
  bool legality_sweep(const std::vector<CDB_ATOM_NODE*>& cells, CUT_ATOM_LEGALITY& legality) {
    if (cells.empty()) return true;
    debug("%s", "Legality Virtual Atoms in the netlist.");
    std::unordered_set<const CDB_ATOM_NODE*> seen;
    std::vector<CDB_ATOM_NODE*> order;
    // The set keeps an atom from being checked twice, while the vector keeps the order of
    // discovery, so findings come in the same order for the same input. A cell feeding ten inputs
    // of one atom adds that atom once.
    auto add = [&](CDB_ATOM_NODE* atom) {
      if (atom != nullptr && seen.insert(atom).second) order.push_back(atom);
    };
    for (CDB_ATOM_NODE* cell : cells) {
      add(cell);
      for (CDB_ATOM_ITERM* iterm : iterms(cell)) {
        // An input may have no source and then adds nothing. Sources are taken from the
        // unflattened connection, whereas the sinks below are followed through the hierarchy.
        if (CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW)) add(source->get_my_node());
      }
      for (CDB_ATOM_OTERM* oterm : oterms(cell)) {
        for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN), end = oterm->end_iterm_fanout(); it != end;
             ++it) {
          add((*it)->get_my_node());
        }
      }
    }
    static platform::CFG_CACHED_BOOL s_strict("cut_vio_strict_legality_check", false);
    bool legal = true;
    for (CDB_ATOM_NODE* atom : order) {
      // Post-fit atoms are not judged, although they can be neighbours of a new cell.
      if (bit_is_set(atom, CDB_ATOM_BITS_POST_FIT)) continue;
      if (legality.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER)) continue;
      legal = false;
      // Without the strict switch an illegal atom only turns the result false. With it, an illegal
      // atom that is not WYSIWYG is an internal error, while an illegal WYSIWYG atom remains a
      // finding.
      CUT_VIO_CHECK_TEXT(!s_strict.get() || atom->is_wysiwyg(), "Illegal Non-WYSIWYG Atom(s) found.");
    }
    // One error covers the sweep, however many atoms were illegal.
    if (!legal) {
      std::unique_ptr<MSG_E> error(make_ECUT_CUT_BAD_VIRTUAL_IO_DEST());
      error->post();
    }
    return legal;
  }
};

}  // namespace

// Collects and checks the pins, then replaces them only if each one could be judged. Returns the
// number of accepted pins, or zero when one could not be judged. The list and the legality result
// are reset first, so a second call does not see those of an earlier one.
int CUT_VIRTUAL_IO_UTIL_IMPL::create_virtual_ios(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* names) {
  GEN_PROFILER profile("CUT", "VIO_PROCESSING", nullptr);
  m_vio_list.clear();
  m_last_legality_passed = true;
  CUT_VIO_CHECK_TEXT(names != nullptr, "cap!=0");
  CUT_VIO_CHECK_TEXT(netlist != nullptr, "netlist");
  int result = 0;
  {
    CUT_ATOM_LEGALITY legality(m_family, cut_get_drc_detail_message_limit_from_global_namespace(names));
    debug("%s", " ********** Virtual I/O processing");
    VIO_PASS pass{*this, netlist};
    result = pass.collect_virtual_pins(names);
    if (pass.refused) {
      // Every pin was checked and the ones that could not be judged were reported: nothing changes.
      m_vio_list.clear();
      result = 0;
    } else {
      pass.mark_accepted();
    }
    // An unsupported family with accepted pins gets one warning and no cells, so the pins stay in
    // place while the result still tells how many were accepted. Without accepted pins there is no
    // warning.
    if (!m_family_supported && !m_vio_list.empty()) {
      std::unique_ptr<MSG_W> warning(make_WCUT_CUT_VIRTUAL_PIN_FAMILIES());
      warning->post();
    } else if (m_family_supported && !pass.refused) {
      pass.insert_cells(result, legality);
    }
  }
  // The refusals are posted once and the queue emptied, so a later pass starts afresh.
  std::vector<std::unique_ptr<MSG_W>> queued = std::move(m_ignored_warnings);
  // A moved-from vector is valid, but its content is unspecified in general; clearing it makes the
  // queue certainly empty.
  m_ignored_warnings.clear();
  // A single refusal is posted by itself. With two or more, a parent message states their number
  // and takes ownership of them, so the user sees one block; with none, nothing is posted.
  if (queued.size() == 1) {
    queued.front()->post();
  } else if (queued.size() > 1) {
    std::unique_ptr<MSG_W> parent(make_WCUT_CUT_IGNORE_WARNINGS(static_cast<int>(queued.size())));
    for (std::unique_ptr<MSG_W>& warning : queued) parent->add_msg(warning.release());
    parent->post();
  }
  return result;
}
