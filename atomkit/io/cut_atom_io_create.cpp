// Making IO atoms: pads, input and output buffers and IO cells of a family, with the pad's
// direction. The atom types per family are the atom factory's (cdb_family_atom_types.def).
#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// The atom type of the family's primitive of the basic type (cdb_family_atom_types.def).
bool type_of(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic, CDB_ATOM_TYPE* type) {
  return CDB_ATOM_FACTORY::atom_type_of(family, basic, type);
}

// The direction bit of an IO type (0 input, 1 output, 2 bidirectional).
CDB_ATOM_BITS_ENUM direction_bit(int io_type) {
  // Values other than 0 and 1 fall through to bidirectional without complaint, so a caller has to
  // check the range first. create_pad_atom and create_io_atom do that with their mode asserts
  // before the value gets here.
  return io_type == 0 ? CDB_ATOM_BITS_INPUT : io_type == 1 ? CDB_ATOM_BITS_OUTPUT : CDB_ATOM_BITS_BIDIR;
}

// A null netlist is a legal argument throughout the create functions: the atom then goes to the
// shared detached netlist, so the code after this call can work on a reference and needs no null
// test.
CDB_ATOM_NETLIST& home_of(CDB_ATOM_NETLIST* netlist) {
  return netlist != nullptr ? *netlist : cut_io_detached_atoms();
}

std::string family_text(DEV_FAMILY_ENUM family) { return dstr_get_user_string(family); }

// A factory atom with its terms, listed in the netlist.
CDB_ATOM_NODE* make(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE in, DB_OUTPUT_PORT_TYPE out,
                    CDB_ATOM_NETLIST* netlist) {
  CDB_ATOM_NETLIST& home = home_of(netlist);
  // The factory call takes the netlist but listing is a separate step, add_node, done here once
  // the terms exist. Atoms made through this helper are therefore already listed when settle()
  // sees them, unlike those that come straight from the factory.
  CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(home, type, false);
  atom->set_input_term_by_type(in);
  atom->set_output_term_by_type(out);
  home.add_node(atom);
  return atom;
}

CDB_ATOM_NODE* make_pad(CDB_ATOM_TYPE type, int io_type, CDB_ATOM_NETLIST* netlist) {
  // Both terms are made whatever the direction, so an input pad (io_type 0) also has a
  // DB_PAD_OBUF_IN term. The direction is told by the bit set below, not by which terms are
  // present.
  CDB_ATOM_NODE* pad = make(type, DB_PAD_OBUF_IN, DB_PAD_OUT, netlist);
  pad->set_bit(direction_bit(io_type));
  return pad;
}

}  // namespace

CDB_ATOM_NETLIST& cut_io_detached_atoms() {
  // Built on the first call and shared by every caller in the process. Atoms made without a
  // netlist collect here, and nothing in these functions takes them out again.
  static CDB_ATOM_NETLIST s_netlist("cut_io_detached_atoms");
  return s_netlist;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_pad_atom(MEM_SEGMENT*, IO_MODE_ENUM, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST*) {
  // The condition is the constant false, so reaching this base version is itself the failure. The
  // version in CUT_ATOM_NEW_STYLE_IO is the one that makes a pad.
  CUT_IO_ASSERT_TEXT(false, "PAD atom can be created only on " + family_text(family) + " or later families");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_ibuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false, "IBUF atom can be created only on " + family_text(family) + " or later families");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_obuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false, "OBUF atom can be created only on " + family_text(family) + " or later families");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_io_atom(MEM_SEGMENT*, IO_MODE_ENUM, DEV_FAMILY_ENUM, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false,
                     "create_io_atom on CUT_ATOM_NEW_STYLE_IO should not be used. You should use create_io_atom on "
                     "the derived class");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_pad_atom(MEM_SEGMENT*, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                                      CDB_ATOM_NETLIST* netlist) {
  // The mode is handed to make_pad as the io_type, which relies on input, output and bidirectional
  // being numbered 0, 1 and 2 in that order. A mode outside that range would otherwise end up as
  // bidirectional.
  CUT_IO_ASSERT_TEXT(mode >= IO_MODE_INPUT && mode <= IO_MODE_BIDIR, "Invalid cut IO mode");
  CDB_ATOM_TYPE type{};
  // The lookup runs inside the assert's condition and fills `type` as a side effect, so the
  // condition has to be evaluated in every build. Were it skipped, the value-initialized type
  // would be passed on.
  CUT_IO_ASSERT_TEXT(type_of(family, CDB_ATOM_IO_PAD_ENUM, &type),
                     "No pad atom type for the family " + family_text(family));
  return make_pad(type, mode, netlist);
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_ibuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family,
                                                       CDB_ATOM_NETLIST* netlist) {
  CDB_ATOM_TYPE type{};
  CUT_IO_ASSERT_TEXT(type_of(family, CDB_ATOM_IO_IBUF_ENUM, &type),
                     "No input buffer atom type for the family " + family_text(family));
  return make(type, DB_IBUF_IN, DB_BUFFER_OUT, netlist);
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_obuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family,
                                                       CDB_ATOM_NETLIST* netlist) {
  CDB_ATOM_TYPE type{};
  CUT_IO_ASSERT_TEXT(type_of(family, CDB_ATOM_IO_OBUF_ENUM, &type),
                     "No output buffer atom type for the family " + family_text(family));
  return make(type, DB_OBUF_IN, DB_BUFFER_OUT, netlist);
}

CDB_ATOM_NODE* CUT_ATOM_CORIEL_IO::create_io_atom(MEM_SEGMENT*, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                                  CDB_ATOM_NETLIST* netlist) {
  // The range is one wider than in create_pad_atom because IO_MODE_OUTPUT_CELL is accepted here
  // too.
  CUT_IO_ASSERT_TEXT(mode >= IO_MODE_INPUT && mode <= IO_MODE_OUTPUT_CELL, "Invalid cut IO cell mode");
  // An output cell has the direction of a plain output, so it is folded to 1 before direction_bit
  // sees it. Input, output and bidirectional keep their numbers 0, 1 and 2.
  const int io_type = mode == IO_MODE_OUTPUT_CELL ? 1 : static_cast<int>(mode);
  CDB_ATOM_TYPE type{};
  CUT_IO_ASSERT_TEXT(type_of(family, CDB_ATOM_IO_PAD_ENUM, &type),
                     "Encountered unknown family in create_io_atom.");
  // For this class the IO atom is the family's pad atom alone; no buffer is made with it. That is
  // why create_complement_pad asks the new atom whether it is a pad before choosing its terms.
  return make_pad(type, io_type, netlist);
}

// ---- the atoms of a differential pair ----

namespace {

HDB_INSTANCE_NAME_FLAG tool_added() {
  return HDB_INSTANCE_NAME_FLAG(HDB_INAME_TOOL_ADDED);
}

void add_flags(HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME_FLAG& flags) {
  // Turns the given bits on and passes no request to clear others, so a name that already exists
  // keeps the flags it had.
  name->get_flag().set_flag(flags.get_bits(), true);
}

// The last "|"-separated part of a path.
std::string leaf_of(const std::string& path) {
  // For example "top|sub|tx" gives "tx", while "tx" has no bar and comes back whole.
  const size_t bar = path.rfind('|');
  return bar == std::string::npos ? path : path.substr(bar + 1);
}

// A name the tool makes beside `base`: base's leaf and the suffix, unique when asked.
HDB_INSTANCE_NAME* synthesized_beside(const HDB_INSTANCE_NAME* base, const std::string& suffix,
                                      bool make_unique) {
  // A base without a parent has no place for a sibling, so the result is null. The creators in
  // this file assert on that, and callers of unique_name_beside have to test for it themselves.
  if (base == nullptr || base->get_parent() == nullptr) return nullptr;
  return HDB_INSTANCE_NAME::create_synthesized_name(base->get_parent(), base->get_name() + suffix,
                                                    make_unique, true, nullptr);
}

}  // namespace

// The name on the preferred output term wins over the name on the node, because a pin's name may
// be held by its term. The result is null when neither has one.
HDB_INSTANCE_NAME* platform::cut_io::name_of(const CDB_ATOM_NODE* atom) {
  if (const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm()) {
    if (HDB_INSTANCE_NAME* name = oterm->get_instance_name()) return name;
  }
  return atom->get_instance_name();
}

HDB_INSTANCE_NAME* platform::cut_io::unique_name_beside(const HDB_INSTANCE_NAME* base,
                                                        const std::string& suffix) {
  return synthesized_beside(base, suffix, true);
}

// Gives a new atom its name and its place in the netlist of `beside`, which must have a parent
// netlist. With a null name the atom is listed but its naming is left as it was.
void platform::cut_io::settle(CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* beside, HDB_INSTANCE_NAME* name) {
  CDB_ATOM_NETLIST* netlist = beside->get_parent_netlist();
  // An instance name is attached only when it comes from the netlist's own name space; otherwise
  // the atom would refer to a name its netlist cannot look up.
  if (name != nullptr && netlist->get_namespace() == name->get_namespace()) {
    atom->set_instance_name(name);
    atom->set_hierarchy(nullptr);
  } else if (name != nullptr) {
    // A netlist no name space names keeps the name as its text only.
    atom->set_name(text_in(netlist, name));
  }
  // Atoms from create_io_atom and create_obuf_atom may be listed already, whereas direct factory
  // atoms still need it. The test keeps one atom from being added twice.
  if (!netlist->is_listed(atom)) netlist->add_node(atom);
}

// Cuts the path of the enclosing blackbox off the name's path. With a box at "top|u1", "top|u1|tx"
// becomes "tx". The bar is part of the prefix, so "top|u10|tx" does not match and stays whole, as
// do all paths in a netlist without a named box.
std::string platform::cut_io::text_in(const CDB_ATOM_NETLIST* netlist, const HDB_INSTANCE_NAME* name) {
  std::string path = name->get_relative_path();
  const CDB_ATOM_BLACKBOX* box = netlist->get_parent_box();
  const HDB_INSTANCE_NAME* above = box != nullptr ? box->get_instance_name() : nullptr;
  if (above == nullptr) return path;
  const std::string prefix = above->get_relative_path() + "|";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

// The text is set in either case and the instance name only within the same name space. The term's
// node must already belong to a netlist and the name must not be null, since text_in dereferences
// both.
void platform::cut_io::name_term(CDB_ATOM_OTERM* oterm, HDB_INSTANCE_NAME* name) {
  const CDB_ATOM_NETLIST* netlist = oterm->get_my_node()->get_parent_netlist();
  oterm->set_name(text_in(netlist, name));
  if (netlist->get_namespace() == name->get_namespace()) oterm->set_instance_name(name);
}

// Finds or makes the name of the pad's second pin. The synthesized way asks for a unique name
// beside the pad's; the other wants exactly the pin's leaf plus "(n)" and decides by who holds
// that name now. Both ways then mark the result as a complement pin with the pad's directions.
HDB_INSTANCE_NAME* CUT_ATOM_IO::create_complement_pad_instance_name(CDB_ATOM_NODE* pad_atom,
                                                                    bool synthesized) {
  using namespace platform::cut_io;
  HDB_INSTANCE_NAME_FLAG flags;
  HDB_INSTANCE_NAME* base = name_of(pad_atom);
  HDB_INSTANCE_NAME* lvds_complement_io_name = nullptr;
  if (synthesized) {
    flags = tool_added();
    lvds_complement_io_name = synthesized_beside(base, "", true);
  } else {
    // For a pin "top|tx" the wanted name is "tx(n)", looked up among the children of the pad
    // name's parent.
    const std::string text = leaf_of(get_user_pin_name(pad_atom)) + "(n)";
    HDB_INSTANCE_NAME* parent = base != nullptr ? base->get_parent() : nullptr;
    CUT_IO_ASSERT_TEXT(parent != nullptr, "parent");
    HDB_INSTANCE_NAME* child = parent->get_child(text);
    if (child == nullptr) {
      flags = tool_added();
      lvds_complement_io_name = HDB_INSTANCE_NAME::create_name(parent, text, flags);
    } else if (pad_atom->get_parent_netlist()->count_instance_name_holders(child->get_id()) == 0) {
      // The name exists but no atom in this netlist holds it, so it is taken over instead of
      // making a second one, and counts as tool-added from here on.
      flags = tool_added();
      lvds_complement_io_name = child;
    } else if (!child->test_flag(HDB_INAME_TOOL_ADDED)) {
      // An atom of the user's design holds the name: the complement cannot take it.
      cut_post_and_delete_msg(make_ECUT_CUT_USR_DEFINE_COMPLEMENT_PIN(text), nullptr);
      // This null is an ordinary outcome, reported to the user, unlike the asserts around it. The
      // caller must test for it before create_complement_pad, which needs a real name.
      return nullptr;
    } else {
      CUT_IO_ASSERT_TEXT(
          false, "Negative pin already exists: " + text + ", but USER_ENTERED and CMP_DISCOVERED is not set");
    }
  }
  CUT_IO_ASSERT_TEXT(lvds_complement_io_name != NULL, "lvds_complement_io_name != NULL");
  flags.set_flag(HDB_INAME_COMPLEMENT_PIN, true);
  // The two directions are independent, so a bidirectional pad marks its complement as both input
  // and output.
  if (has_input(pad_atom)) flags.set_input_pin(true);
  if (has_output(pad_atom)) flags.set_output_pin(true);
  add_flags(lvds_complement_io_name, flags);
  return lvds_complement_io_name;
}

void CUT_ATOM_IO::copy_assignments_to_complement_pin(HDB_INSTANCE_NAME* pin_name,
                                                     HDB_INSTANCE_NAME* new_name) {
  CUT_IO_ASSERT_TEXT(pin_name != NULL, "pin_name != NULL");
  CUT_IO_ASSERT_TEXT(new_name != NULL, "new_name != NULL");
  // The name space of the source pin does the copying; the new name's own name space is not
  // checked against it.
  HDB_NAMESPACE* cap_inst = pin_name->get_namespace();
  CUT_IO_ASSERT(cap_inst != NULL);
  cap_inst->mk_options_for_duplicated_names({{pin_name, new_name}});
}

// Makes the second pad of a pair in the first pad's netlist, with the same direction and options,
// and links the two. `positive` tells the polarity of the new pad; the mark on pad_atom is not
// touched here.
CDB_ATOM_NODE* CUT_ATOM_IO::create_complement_pad(CDB_ATOM_NODE* pad_atom, MEM_SEGMENT* segment,
                                                  HDB_INSTANCE_NAME* lvds_complement_io_name, bool positive) {
  using namespace platform::cut_io;
  const bool input = has_input(pad_atom);
  const bool output = has_output(pad_atom);
  CUT_IO_ASSERT_TEXT(input || output, "Unknown pin direction");
  const IO_MODE_ENUM mode = input && output ? IO_MODE_BIDIR : input ? IO_MODE_INPUT : IO_MODE_OUTPUT;
  CDB_ATOM_NODE* atom = create_io_atom(segment, mode, m_family, pad_atom->get_parent_netlist());
  settle(atom, pad_atom, lvds_complement_io_name);
  // create_io_atom may return a bare pad or a whole IO cell, and the two carry data and pin on
  // different terms. A pad uses DB_PAD_OBUF_IN and DB_PAD_OUT, a cell DB_DATA_IN and DB_PADIO.
  if (atom->is_io_pad()) {
    if (output) CUT_IO_ASSERT_TEXT(atom->set_input_term_by_type(DB_PAD_OBUF_IN) != NULL, "iterm != NULL");
    CDB_ATOM_OTERM* oterm = atom->set_output_term_by_type(DB_PAD_OUT);
    CUT_IO_ASSERT_TEXT(oterm != NULL, "oterm != NULL");
    name_term(oterm, lvds_complement_io_name);
  } else {
    // The combinational and registered outputs are added only for a pad with an input path, and
    // only with the switch on; it is off by default. Both take the pin's name.
    if (input && cfg_is_on("fsac_lvds_create_regcomb_out", false).value()) {
      name_term(atom->set_output_term_by_type(DB_COMB_OUT), lvds_complement_io_name);
      name_term(atom->set_output_term_by_type(DB_REG_OUT), lvds_complement_io_name);
    }
    if (output) CUT_IO_ASSERT_TEXT(atom->set_input_term_by_type(DB_DATA_IN) != NULL, "iterm != NULL");
    name_term(atom->set_output_term_by_type(DB_PADIO), lvds_complement_io_name);
  }
  copy_assignments_to_complement_pin(name_of(pad_atom), lvds_complement_io_name);
  if (positive) {
    set_hssi_pos(atom, true);
  } else {
    set_hssi_neg(atom, true);
  }
  // The link is stored on both atoms so that either pad leads to the other; setting one side alone
  // would break the walk from the other.
  set_complement_io(atom, pad_atom);
  set_complement_io(pad_atom, atom);
  return atom;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_complement_obuf(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment,
                                                   HDB_INSTANCE_NAME* name) {
  using namespace platform::cut_io;
  // A name passed in is used as it stands. Without one, a buffer "buf" gets "buf(n)", and if that
  // child exists already, a unique name synthesized from the same text.
  HDB_INSTANCE_NAME* new_obuf_inst_name = name;
  if (new_obuf_inst_name == nullptr) {
    const HDB_INSTANCE_NAME* base = name_of(obuf);
    HDB_INSTANCE_NAME* parent = base != nullptr ? base->get_parent() : nullptr;
    CUT_IO_ASSERT(NULL != parent);
    const std::string text = base->get_name() + "(n)";
    new_obuf_inst_name = parent->get_child(text) != nullptr
                             ? synthesized_beside(base, "(n)", true)
                             : HDB_INSTANCE_NAME::create_name(parent, text, tool_added());
    CUT_IO_ASSERT(NULL != new_obuf_inst_name);
  }
  // Beside a pure dynamic buffer the second one is of its dynamic type, so the two can be linked
  // (posbuf_out to negbuf_in); beside any other, the family's output buffer.
  CDB_ATOM_NODE* atom = obuf->is_pure_dynamic()
                            ? CDB_ATOM_FACTORY::create_node(*obuf->get_parent_netlist(), obuf->get_atom_type(), false)
                            : create_obuf_atom(segment, m_family, obuf->get_parent_netlist());
  // In the pure dynamic case the node comes straight from the factory and is not listed yet;
  // settle does that before terms are named and connected.
  settle(atom, obuf, new_obuf_inst_name);
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  atom->set_input_term_by_type(DB_OBUF_IN);
  name_term(atom->set_output_term_by_type(DB_BUFFER_OUT), new_obuf_inst_name);
  const CDB_ATOM_ITERM* oe = obuf->get_input_term_by_type(DB_OUTPUT_ENABLE);
  if (oe != nullptr && oe->is_connected(true)) {
    CDB_ATOM_ITERM* new_oe = atom->set_input_term_by_type(DB_OUTPUT_ENABLE);
    // The inversion is copied along with the connection, so both buffers are enabled at the same
    // time. A pair with one inverted enable would fail check_oe_polarity_for_pseudo_diff_out.
    new_oe->set_inverted(oe->is_inverted());
    if (oe->is_constant()) {
      // The constant's value is carried over: an enable at ground is tied to false, another
      // constant to true.
      netlist->tie_constant(new_oe, !oe->is_gnd());
    } else {
      CDB_ATOM_OTERM* oterm_feeding_oe = oe->get_source(CDB_TRAVERSE::RAW);
      CUT_IO_ASSERT(oterm_feeding_oe != NULL);
      // The output term that drives the first enable now drives the second as well, so the pair
      // shares one enable source.
      netlist->connect(oterm_feeding_oe, new_oe);
    }
  }
  return atom;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_new_pseudo_diff_atom(CDB_ATOM_NODE* obuf, MEM_SEGMENT*) const {
  using namespace platform::cut_io;
  CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(*obuf->get_parent_netlist(), m_family,
                                                      CDB_ATOM_PSEUDO_DIFF_OUT_ENUM, false);
  CUT_IO_ASSERT_TEXT(atom != nullptr,
                     "No pseudo-differential atom type for the family " + family_text(m_family));
  // Uniqueness is not asked for here: a buffer "tx" gives "tx_pseudo_diff".
  HDB_INSTANCE_NAME* new_pseudo_diff_inst_name = synthesized_beside(name_of(obuf), "_pseudo_diff", false);
  CUT_IO_ASSERT(new_pseudo_diff_inst_name != 0);
  add_flags(new_pseudo_diff_inst_name, tool_added());
  settle(atom, obuf, new_pseudo_diff_inst_name);
  atom->set_input_term_by_type(DB_IBUF_IN);
  // Beside a pure dynamic buffer the node gets no true output. Its positive buffer is then found
  // through the link between the buffers, which is what obuf_linked_to_negbuf follows.
  if (!obuf->is_pure_dynamic())
    name_term(atom->set_output_term_by_type(DB_BUFFER_OUT), new_pseudo_diff_inst_name);
  HDB_INSTANCE_NAME* pseudo_diff_neg_oterm_inst_name =
      synthesized_beside(new_pseudo_diff_inst_name, "outn", true);
  CUT_IO_ASSERT(pseudo_diff_neg_oterm_inst_name != 0);
  name_term(atom->set_output_term_by_type(DB_BUFFER_OUTBAR), pseudo_diff_neg_oterm_inst_name);
  return atom;
}
