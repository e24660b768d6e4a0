// Virtual IO: the creation pass on assignment sets, the round trip create -> remove -> add back, the
// clock search and the object's ownership.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cut_lcell_util.h"
#include "cut_msg_factories.h"
#include "cut_virtual_io_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/atomkit/passes/passes_fixture.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

using passes_test::iport;
using passes_test::oport;

// Every atom of the walk with its kind, marks, mask and the sources of its inputs, as sorted lines:
// two netlists with equal lines hold the same atoms with the same connections.
std::vector<std::string> signature(CDB_ATOM_NETLIST& netlist) {
  std::vector<std::string> lines;
  auto name_of = [](const CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    return name != nullptr ? name->get_short_hpath() : atom->get_name().str();
  };
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    std::string line = name_of(atom) + " " + cdb_atom_type_name(atom->get_atom_type()) + " bits " +
                       std::to_string(atom->get_bits());
    if (atom->is_lcell_comb()) line += " mask " + std::to_string(CUT_LCELL_UTIL::get_lutmask(atom));
    lines.push_back(line);
    for (const CDB_ATOM_ITERM* iterm : iterms(atom)) {
      std::string in = "  " + name_of(atom) + " in " + std::to_string(iterm->get_port_type()) + "." +
                       std::to_string(iterm->get_index()) + (iterm->is_inverted() ? " inv" : "");
      if (const CDB_ATOM_OTERM* source = iterm->get_source()) {
        in += " <- " + name_of(source->get_my_node()) + " out " + std::to_string(source->get_port_type());
      } else if (iterm->is_constant()) {
        in += iterm->is_vcc() ? " vcc" : " gnd";
      }
      lines.push_back(in);
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The output terms whose name a saved netlist would lose: a name object without the same path as
// the term's text, which is what the netlist file keeps.
std::vector<std::string> unsaved_term_names(CDB_ATOM_NETLIST& netlist) {
  std::vector<std::string> lost;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    for (const CDB_ATOM_OTERM* term : oterms(atom)) {
      const HDB_INSTANCE_NAME* name = term->get_instance_name();
      if (name == nullptr) continue;
      const std::string text =
          term->get_name_index() != CDB_ATOM_OTERM::kNoName ? term->get_name().str() : "-";
      if (text != name->get_short_hpath()) lost.push_back(name->get_short_hpath() + " as '" + text + "'");
    }
  }
  return lost;
}

bool consistent(CDB_ATOM_NETLIST& netlist) {
  std::string problem;
  const bool ok = netlist.verify(&problem);
  EXPECT_TRUE(ok) << problem;
  return ok;
}

// A design of IO cells in a name space: pads with their buffers, logic around them, assignments.
struct VIO_DESIGN : passes_test::NAMED_NETLIST {
  VIO_DESIGN() { platform::cfg_clear_overrides(); }
  ~VIO_DESIGN() { platform::cfg_clear_overrides(); }

  CDB_ATOM_NODE* pad(const std::string& name, CDB_ATOM_BITS_ENUM direction) {
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{iport(25), 0}}, {{oport(116), 0}});
    atom->set_bit(direction);
    return atom;
  }
  // An input pad feeding an input buffer; returns the buffer.
  CDB_ATOM_NODE* input_pin(const std::string& name) {
    CDB_ATOM_NODE* p = pad(name, CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* buf = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, name + "_buf", {{iport(10), 0}, {iport(11), 0}},
                                {{oport(114), 0}});
    b.wire(p, oport(116), buf, iport(10));
    return buf;
  }
  // An output buffer feeding an output pad; returns the buffer.
  CDB_ATOM_NODE* output_pin(const std::string& name) {
    CDB_ATOM_NODE* p = pad(name, CDB_ATOM_BITS_OUTPUT);
    CDB_ATOM_NODE* buf = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name + "_buf",
                                {{iport(9), 0}, {iport(22), 0}, {iport(577), 0}}, {{oport(114), 0}, {oport(115), 0}});
    b.wire(buf, oport(114), p, iport(25));
    EXPECT_TRUE(cga.get()->set_bool_data(buf, CGA_BOOL_OPEN_DRAIN, false));
    return buf;
  }
  void name_design() { b.netlist().set_namespace(ns); }
  HDB_ASSIGNMENT* assign(const std::string& target, const std::string& value = "ON",
                         ACF_VARIABLE_TYPE_ENUM variable = ACF_VAR_VIRTUAL_PIN) {
    return passes_test::assign_virtual_pin(ns, target, value, variable);
  }
  CDB_ATOM_NODE* find(const std::string& path) { return b.netlist().find_atom_by_path(path); }
};

class VIO_TEST : public testing::Test, public VIO_DESIGN {};

// in1 -> ibuf -> l1 (dataa); l2 -> obuf -> out1.
class VIO_ROUND_TRIP : public VIO_TEST {
 protected:
  void build() {
    CDB_ATOM_NODE* ibuf = input_pin("in1");
    CDB_ATOM_NODE* l1 = b.lut("l1", 2);
    b.wire(ibuf, oport(114), l1, DB_DATA_A);
    CDB_ATOM_NODE* l2 = b.lut("l2", 1);
    b.wire(l1, DB_COMB_OUT, l2, DB_DATA_A);
    CDB_ATOM_NODE* obuf = output_pin("out1");
    b.wire(l2, DB_COMB_OUT, obuf, iport(9));
    name_design();
  }
  // The design built and out1 made virtual by `vio` (of the Pelgar family): out1's cell.
  CDB_ATOM_NODE* out1_cell(CUT_VIRTUAL_IO_UTIL& vio) {
    build();
    assign("out1");
    EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr), 1);
    return find("out1");
  }
};

TEST_F(VIO_ROUND_TRIP, CreateRemoveAddBackGivesTheNetlistAfterCreate) {
  build();
  assign("in1");
  assign("out1");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr), 2);
  ASSERT_TRUE(consistent(b.netlist()));
  EXPECT_TRUE(vio.last_legality_check_passed());
  // The pins and buffers are gone; each cell bears the pin's name and carries its connections.
  EXPECT_EQ(find("in1_buf"), nullptr);
  EXPECT_EQ(find("out1_buf"), nullptr);
  CDB_ATOM_NODE* in_cell = find("in1");
  CDB_ATOM_NODE* out_cell = find("out1");
  ASSERT_NE(in_cell, nullptr);
  ASSERT_NE(out_cell, nullptr);
  EXPECT_EQ(in_cell->get_atom_type(), CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
  EXPECT_TRUE(in_cell->test_bit(CDB_ATOM_BITS_VIRTUAL_IO));
  EXPECT_EQ(find("l1")->get_input_term_by_type(DB_DATA_A)->get_source()->get_my_node(), in_cell);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(in_cell), CDB_LUTMASK::get_gnd_mask(6).get_value());
  ASSERT_NE(out_cell->get_input_term_by_type(DB_DATA_C), nullptr);
  EXPECT_EQ(out_cell->get_input_term_by_type(DB_DATA_C)->get_source()->get_my_node(), find("l2"));
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(out_cell), CDB_LUTMASK::imask(6, 2).get_value());
  // The info lists the two pins in acceptance order, once.
  const std::vector<std::string> ids = posted_ids();
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[0], "15717");
  EXPECT_EQ(ids[1], "-15718");
  EXPECT_EQ(ids[2], "-15719");
  EXPECT_EQ(unsaved_term_names(b.netlist()), std::vector<std::string>{});
  const std::vector<std::string> after_create = signature(b.netlist());

  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  ASSERT_TRUE(consistent(b.netlist()));
  for (CDB_ATOM_NODE* atom : b.netlist().nodes(CDB_TRAVERSE::FLATTEN)) {
    EXPECT_FALSE(atom->is_lcell_comb() && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) << atom->get_name().str();
  }
  const CDB_ATOM_NODE* real_in = find("l1")->get_input_term_by_type(DB_DATA_A)->get_source()->get_my_node();
  EXPECT_TRUE(real_in->is_io_ibuf());
  EXPECT_EQ(vio.get_real_io(in_cell), real_in);
  CDB_ATOM_NODE* real_out = vio.get_real_io(out_cell);
  ASSERT_NE(real_out, nullptr);
  EXPECT_TRUE(real_out->is_io_obuf());
  EXPECT_EQ(real_out->get_input_term_by_type(DB_OBUF_IN)->get_source()->get_my_node(), find("l2"));
  // The pin drove l2 as it is; the cell holds its complement (imask of data input 2), and the real
  // output drives l2 as the pin did, without inversion.
  EXPECT_FALSE(real_out->get_input_term_by_type(DB_OBUF_IN)->is_inverted());
  EXPECT_EQ(unsaved_term_names(b.netlist()), std::vector<std::string>{});

  vio.add_back_virtual_ios(&b.netlist());
  ASSERT_TRUE(consistent(b.netlist()));
  EXPECT_EQ(signature(b.netlist()), after_create);
  // Twice over: the object is back in its first state.
  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  vio.add_back_virtual_ios(&b.netlist());
  EXPECT_EQ(signature(b.netlist()), after_create);
}

// The real input buffer's output takes a unique name below the cell's name, or below its "comb" child
// with scl_fix_pin_names.
TEST_F(VIO_ROUND_TRIP, FixPinNamesSwitchPutsTheRealInputBelowComb) {
  for (const auto& [on, parent] : {std::pair{"off", "in1"}, std::pair{"on", "in1|comb"}}) {
    SCOPED_TRACE(on);
    VIO_DESIGN d;
    CDB_ATOM_NODE* ibuf = d.input_pin("in1");
    CDB_ATOM_NODE* l1 = d.b.lut("l1", 1);
    d.b.wire(ibuf, oport(114), l1, DB_DATA_A);
    d.name_design();
    d.assign("in1");
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
    ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &d.b.netlist(), d.ns, nullptr, nullptr), 1);
    platform::cfg_set_override("scl_fix_pin_names", on);
    ASSERT_TRUE(vio.remove_virtual_ios(&d.b.netlist()));
    const CDB_ATOM_OTERM* real_out = d.find("l1")->get_input_term_by_type(DB_DATA_A)->get_source();
    ASSERT_NE(real_out, nullptr);
    ASSERT_NE(real_out->get_instance_name(), nullptr);
    // The leaf is "input", made unique where the name is taken ("input~1").
    const std::string name = real_out->get_instance_name()->get_short_hpath(HDB_HPATH_SHORT);
    EXPECT_EQ(name.substr(0, name.rfind('|')), parent) << name;
    EXPECT_EQ(name.substr(name.rfind('|') + 1, 5), "input") << name;
    platform::cfg_clear_override("scl_fix_pin_names");
  }
}

// A cell whose data reaches it on an input its mask does not read is taken as reading it on the
// last input the mask reads: the real output drives what the pin drove, without inversion.
TEST_F(VIO_ROUND_TRIP, DataOnAnInputTheMaskDoesNotReadKeepsItsPolarity) {
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  CDB_ATOM_NODE* cell = out1_cell(vio);
  ASSERT_NE(cell, nullptr);
  CDB_ATOM_ITERM* on_c = cell->get_input_term_by_type(DB_DATA_C);
  ASSERT_NE(on_c, nullptr);
  CDB_ATOM_OTERM* data = on_c->get_source();
  b.netlist().disconnect(on_c);
  b.wire(data, cell->set_input_term_by_type(DB_DATA_A));
  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  const CDB_ATOM_ITERM* real_in = vio.get_real_io(cell)->get_input_term_by_type(DB_OBUF_IN);
  EXPECT_EQ(real_in->get_source(), data);
  EXPECT_FALSE(real_in->is_inverted());
}

// The real input takes the cell's first connected data input; an open one before it is passed over.
TEST_F(VIO_ROUND_TRIP, AnOpenDataInputBeforeTheConnectedOneIsPassedOver) {
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  CDB_ATOM_NODE* cell = out1_cell(vio);
  ASSERT_NE(cell, nullptr);
  CDB_ATOM_OTERM* data = cell->get_input_term_by_type(DB_DATA_C)->get_source();
  ASSERT_NE(data, nullptr);
  cell->set_input_term_by_type(DB_DATA_A);
  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  EXPECT_EQ(vio.get_real_io(cell)->get_input_term_by_type(DB_OBUF_IN)->get_source(), data);
  vio.add_back_virtual_ios(&b.netlist());
  EXPECT_EQ(cell->get_input_term_by_type(DB_DATA_C)->get_source(), data);
  EXPECT_TRUE(consistent(b.netlist()));
}

TEST_F(VIO_ROUND_TRIP, RemovalMovesClockFeederAndOtherConnectionsAndRestoresThem) {
  build();
  assign("in1");
  assign("out1");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr), 2);
  CDB_ATOM_NODE* in_cell = find("in1");
  CDB_ATOM_NODE* out_cell = find("out1");
  // A clock on the output cell, and a feeder on the input cell's DB_DATA_IN that also feeds l3.
  CDB_ATOM_NODE* clk = b.lut("clk", 1);
  b.wire(clk, DB_COMB_OUT, out_cell->set_input_term_by_type(DB_CLOCK));
  CDB_ATOM_NODE* feeder = b.lut("feeder", 1);
  CDB_ATOM_NODE* source = b.lut("source", 1);
  CDB_ATOM_NODE* l3 = b.lut("l3", 1);
  b.wire(source, DB_COMB_OUT, feeder, DB_DATA_A);
  b.wire(feeder, DB_COMB_OUT, in_cell->set_input_term_by_type(DB_DATA_IN));
  b.wire(feeder, DB_COMB_OUT, l3, DB_DATA_A);
  ASSERT_TRUE(consistent(b.netlist()));
  const std::vector<std::string> before = signature(b.netlist());

  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  ASSERT_TRUE(consistent(b.netlist()));
  // Nothing listed still reaches a set-aside atom.
  EXPECT_FALSE(clk->get_output_term_by_type(DB_COMB_OUT)->has_fanout());
  EXPECT_FALSE(source->get_output_term_by_type(DB_COMB_OUT)->has_fanout());
  EXPECT_FALSE(l3->get_input_term_by_type(DB_DATA_A)->is_connected());
  EXPECT_EQ(find("feeder"), nullptr);

  vio.add_back_virtual_ios(&b.netlist());
  ASSERT_TRUE(consistent(b.netlist()));
  EXPECT_EQ(signature(b.netlist()), before);
}

TEST_F(VIO_ROUND_TRIP, ConstantOutputCellTiesTheRealInputAndComesBackUnchanged) {
  CDB_ATOM_NODE* obuf = output_pin("out1");
  b.vcc(obuf, iport(9));
  name_design();
  assign("out1");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_DRAVON);
  ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_DRAVON, &b.netlist(), ns, nullptr, nullptr), 1);
  CDB_ATOM_NODE* cell = find("out1");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->get_atom_type(), CDB_ATOM_DRAVON_LCELL_COMB_ENUM);
  EXPECT_EQ(cell->get_input_term_by_type(DB_DATA_C), nullptr);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(cell), CDB_LUTMASK::get_vcc_mask(6).get_value());
  const std::vector<std::string> after_create = signature(b.netlist());
  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  EXPECT_TRUE(vio.get_real_io(cell)->get_input_term_by_type(DB_OBUF_IN)->is_vcc());
  vio.add_back_virtual_ios(&b.netlist());
  EXPECT_TRUE(consistent(b.netlist()));
  EXPECT_EQ(signature(b.netlist()), after_create);
}

// An output buffer's input tied to a constant, straight or through its inversion: the cell gives the
// value the pin drove, and after removal the real output drives it again.
TEST_F(VIO_ROUND_TRIP, ConstantsThroughInvertedInputsKeepTheValueThePinDrove) {
  struct ROW {
    const char* pin;
    bool vcc;       // the constant the input is tied to
    bool inverted;  // the input's inversion
    bool drives_vcc;
  };
  const ROW rows[] = {
      {"gnd", false, false, false},
      {"vcc", true, false, true},
      {"gnd_inverted", false, true, true},
      {"vcc_inverted", true, true, false},
  };
  for (const ROW& row : rows) {
    CDB_ATOM_NODE* obuf = output_pin(row.pin);
    if (row.vcc) {
      b.vcc(obuf, iport(9));
    } else {
      b.gnd(obuf, iport(9));
    }
    obuf->get_input_term_by_type(iport(9))->set_inverted(row.inverted);
  }
  name_design();
  for (const ROW& row : rows) assign(row.pin);
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_DRAVON);
  ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_DRAVON, &b.netlist(), ns, nullptr, nullptr), 4);
  std::vector<CDB_ATOM_NODE*> cells;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.pin);
    CDB_ATOM_NODE* cell = find(row.pin);
    ASSERT_NE(cell, nullptr);
    cells.push_back(cell);
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(cell),
              (row.drives_vcc ? CDB_LUTMASK::get_vcc_mask(6) : CDB_LUTMASK::get_gnd_mask(6)).get_value());
  }
  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(rows[i].pin);
    const CDB_ATOM_ITERM* real = vio.get_real_io(cells[i])->get_input_term_by_type(DB_OBUF_IN);
    ASSERT_TRUE(real->is_constant());
    EXPECT_EQ(real->is_vcc() != real->is_inverted(), rows[i].drives_vcc);
  }
  vio.add_back_virtual_ios(&b.netlist());
  EXPECT_TRUE(consistent(b.netlist()));
}

TEST_F(VIO_ROUND_TRIP, InvertedBufferInputMakesAPassThroughMask) {
  CDB_ATOM_NODE* l2 = b.lut("l2", 1);
  CDB_ATOM_NODE* obuf = output_pin("out1");
  b.wire(l2, DB_COMB_OUT, obuf, iport(9));
  obuf->get_input_term_by_type(iport(9))->set_inverted(true);
  name_design();
  assign("out1");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_HALVRIN);
  ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_HALVRIN, &b.netlist(), ns, nullptr, nullptr), 1);
  CDB_ATOM_NODE* cell = find("out1");
  CDB_LUTMASK pass = CDB_LUTMASK::imask(6, 2);
  pass.invert_input(2);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(cell), pass.get_value());
  // The pin drove l2 inverted, and so does the real output.
  ASSERT_TRUE(vio.remove_virtual_ios(&b.netlist()));
  EXPECT_TRUE(vio.get_real_io(cell)->get_input_term_by_type(DB_OBUF_IN)->is_inverted());
  vio.add_back_virtual_ios(&b.netlist());
  EXPECT_TRUE(consistent(b.netlist()));
}

TEST_F(VIO_ROUND_TRIP, UnsupportedFamilyRemovalLeavesTheNetlistUntouched) {
  build();
  assign("in1");
  CUT_VIRTUAL_IO_UTIL cells(DEV_FAMILY_PELGAR);
  ASSERT_EQ(cells.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr), 1);
  CDB_ATOM_NODE* clk = b.lut("clk", 1);
  b.wire(clk, DB_COMB_OUT, find("in1")->set_input_term_by_type(DB_CLOCK));
  const std::vector<std::string> before = signature(b.netlist());
  CUT_VIRTUAL_IO_UTIL other(DEV_FAMILY_ARDEN);
  EXPECT_FALSE(other.remove_virtual_ios(&b.netlist()));
  EXPECT_EQ(signature(b.netlist()), before);
  other.add_back_virtual_ios(&b.netlist());  // nothing to undo; the object stays removed
  EXPECT_EQ(platform::test::internal_error_text([&] { other.remove_virtual_ios(&b.netlist()); }),
            "Virtual I/O's have already been removed from the netlist");
  EXPECT_EQ(signature(b.netlist()), before);
}

TEST_F(VIO_ROUND_TRIP, RemovalAndRestorationOutOfTurnAreInternalErrors) {
  build();
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  EXPECT_EQ(platform::test::internal_error_text([&] { vio.add_back_virtual_ios(&b.netlist()); }),
            "Virtual I/O's have not yet been removed from the netlist");
  // No cells: false, and the object is in the removed state; restoring returns it.
  EXPECT_FALSE(vio.remove_virtual_ios(&b.netlist()));
  EXPECT_EQ(platform::test::internal_error_text([&] { vio.remove_virtual_ios(&b.netlist()); }),
            "Virtual I/O's have already been removed from the netlist");
  vio.add_back_virtual_ios(&b.netlist());
  EXPECT_FALSE(vio.remove_virtual_ios(&b.netlist()));
}

// ---- assignment sets ----

struct ASSIGNMENT_ROW {
  const char* what;
  std::vector<std::pair<std::string, std::string>> assignments;  // target, value
  std::vector<std::string> accepted;                              // pins replaced by cells, sorted
  std::vector<std::string> messages;                              // posted ids, "-" per depth
  ACF_VARIABLE_TYPE_ENUM variable = ACF_VAR_VIRTUAL_PIN;
};

struct VIO_ASSIGNMENT_DESIGN : VIO_DESIGN {
  // Pins: a, pa, pb (inputs), o (output), bi (bidirectional), r (registered input), dn (a
  // differential input whose inverted side is tied), oe (output with an enable, a differential
  // output and termination control), od (open-drain output), oe_gnd, oe_vcc_inv, oe_vcc and
  // oe_gnd_inv (outputs whose enable is tied: GND or VCC, inverted or not), tc392 and tc578
  // (termination control at those ports); l (a LUT); groups grp = {a}, outer = {grp} and
  // outermost = {outer}.
  void build() {
    for (const char* name : {"a", "pa", "pb", "r", "dn"}) {
      CDB_ATOM_NODE* buf = input_pin(name);
      CDB_ATOM_NODE* use = b.lut(std::string("use_") + name, 1);
      b.wire(buf, oport(114), use, DB_DATA_A);
    }
    find("r_buf")->get_output_term_by_type(oport(114))->set_registered(true);
    b.vcc(find("dn_buf"), DB_NDATA);
    CDB_ATOM_NODE* drv = b.lut("l", 1);
    b.wire(drv, DB_COMB_OUT, output_pin("o"), iport(9));
    CDB_ATOM_NODE* oe = output_pin("oe");
    b.wire(drv, DB_COMB_OUT, oe, iport(9));
    b.wire(drv, DB_COMB_OUT, oe, iport(22));
    b.wire(drv, DB_COMB_OUT, oe, iport(577));
    CDB_ATOM_NODE* od = output_pin("od");
    b.wire(drv, DB_COMB_OUT, od, iport(9));
    EXPECT_TRUE(cga.get()->set_bool_data(od, CGA_BOOL_OPEN_DRAIN, true));
    CDB_ATOM_NODE* sink = b.lut("oe_bar_sink", 1);
    b.wire(oe, oport(115), sink, DB_DATA_A);
    for (const char* name : {"oe_gnd", "oe_vcc_inv", "oe_vcc", "oe_gnd_inv"}) {
      CDB_ATOM_NODE* buf = output_pin(name);
      b.wire(drv, DB_COMB_OUT, buf, iport(9));
      const std::string text = name;
      if (text.find("gnd") != std::string::npos) {
        b.gnd(buf, iport(22));
      } else {
        b.vcc(buf, iport(22));
      }
      NETLIST_BUILDER::in(buf, iport(22))->set_inverted(text.ends_with("_inv"));
    }
    for (int port : {392, 578}) {
      const std::string name = "tc" + std::to_string(port);
      CDB_ATOM_NODE* p = pad(name, CDB_ATOM_BITS_OUTPUT);
      CDB_ATOM_NODE* buf = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name + "_buf", {{iport(9), 0}, {iport(port), 0}},
                                  {{oport(114), 0}});
      b.wire(buf, oport(114), p, iport(25));
      EXPECT_TRUE(cga.get()->set_bool_data(buf, CGA_BOOL_OPEN_DRAIN, false));
      b.wire(drv, DB_COMB_OUT, buf, iport(9));
      b.wire(drv, DB_COMB_OUT, buf, iport(port));
    }
    CDB_ATOM_NODE* bidir = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "bi", {{iport(25), 0}}, {{oport(116), 0}});
    bidir->set_bit(CDB_ATOM_BITS_BIDIR);
    name_design();
    platform::test::make_name(ns, "grp");
    platform::test::make_name(ns, "ghost_b");
    platform::test::make_name(ns, "ghost_a");
    ns->find_name("a")->set_group(ns->find_name("grp"));
    platform::test::make_name(ns, "outer");
    ns->find_name("grp")->set_group(ns->find_name("outer"));
    platform::test::make_name(ns, "outermost");
    ns->find_name("outer")->set_group(ns->find_name("outermost"));
  }
};

class VIO_ASSIGNMENTS : public testing::Test, public VIO_ASSIGNMENT_DESIGN {};

TEST(VioAssignmentSets, EachAssignmentSetGivesItsPinsAndWarnings) {
  const std::vector<ASSIGNMENT_ROW> rows = {
      {"one pin", {{"a", "ON"}}, {"a"}, {"15717", "-15718"}},
      {"letter case of on", {{"a", "On"}}, {"a"}, {"15717", "-15718"}},
      {"off", {{"a", "OFF"}}, {}, {}},
      {"output pin", {{"o", "on"}}, {"o"}, {"15717", "-15719"}},
      {"group", {{"grp", "on"}}, {"a"}, {"15717", "-15718"}},
      {"group of a group", {{"outer", "on"}}, {"a"}, {"15717", "-15718"}},
      {"group of a group of a group", {{"outermost", "on"}}, {"a"}, {"15717", "-15718"}},
      {"the logic-analyzer twin", {{"a", "on"}}, {"a"}, {"15717", "-15718"}, ACF_VAR_LOGIC_ANALYZER_VIRTUAL_PIN},
      {"wildcard", {{"p*", "on"}}, {"pa", "pb"}, {"15717", "-15718", "-15718"}},
      {"unmatched", {{"ghost_b", "on"}}, {}, {"15751"}},
      {"unmatched in name order", {{"ghost_b", "on"}, {"ghost_a", "on"}}, {}, {"15752", "-15751", "-15751"}},
      {"bidirectional", {{"bi", "on"}}, {}, {"15721"}},
      {"registered input", {{"r", "on"}}, {}, {"15727"}},
      {"differential input tied on its inverted side", {{"dn", "on"}}, {}, {"15745"}},
      {"enable, differential and termination", {{"oe", "on"}}, {}, {"15752", "-15728", "-15745", "-15750"}},
      {"open drain", {{"od", "on"}}, {}, {"15728"}},
      // An enable tied so that the buffer always drives is no enable.
      {"enable tied to GND", {{"oe_gnd", "on"}}, {"oe_gnd"}, {"15717", "-15719"}},
      {"enable tied to VCC, inverted", {{"oe_vcc_inv", "on"}}, {"oe_vcc_inv"}, {"15717", "-15719"}},
      {"enable tied to VCC", {{"oe_vcc", "on"}}, {}, {"15728"}},
      {"enable tied to GND, inverted", {{"oe_gnd_inv", "on"}}, {}, {"15728"}},
      {"termination control at port 392", {{"tc392", "on"}}, {}, {"15750"}},
      {"termination control at port 578", {{"tc578", "on"}}, {}, {"15750"}},
      {"buffer is no pin", {{"a_buf", "on"}}, {}, {}},
      {"logic is no pin", {{"l", "on"}}, {}, {"15720"}},
      {"two on one name", {{"a", "on"}, {"a", "on"}}, {"a"}, {"15717", "-15718"}},
  };
  for (const ASSIGNMENT_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    VIO_ASSIGNMENT_DESIGN t;
    t.build();
    std::vector<HDB_ASSIGNMENT*> made;
    for (const auto& [target, value] : row.assignments) made.push_back(t.assign(target, value, row.variable));
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
    const int count = vio.create_virtual_ios(DEV_FAMILY_PELGAR, &t.b.netlist(), t.ns, nullptr, nullptr);
    EXPECT_EQ(count, static_cast<int>(row.accepted.size()));
    std::vector<std::string> cells;
    for (CDB_ATOM_NODE* atom : t.b.netlist().nodes(CDB_TRAVERSE::FLATTEN)) {
      if (atom->is_lcell_comb() && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) cells.push_back(atom->get_name().str());
    }
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, row.accepted);
    EXPECT_EQ(t.posted_ids(), row.messages);
    EXPECT_TRUE(consistent(t.b.netlist()));
    // A matched assignment is marked used, refused or not; only the first of two on one name.
    if (!made.empty() && made[0] != nullptr) {
      const bool matched = std::string(row.what) != "unmatched" && std::string(row.what) != "unmatched in name order" &&
                           std::string(row.what) != "off";
      EXPECT_EQ(made[0]->test_flag(HDB_ASSIGNMENT::FLAG_USED), matched);
      if (made.size() == 2 && std::string(row.what) == "two on one name") {
        EXPECT_FALSE(made[1]->test_flag(HDB_ASSIGNMENT::FLAG_USED));
      }
    }
  }
}

// An input pin made virtual that fed a clock port (7, 35, 36, 67, 68, 71, 84, 85, 96 and 97) is
// warned about once, naming its buffer's output; a pin feeding any other port is not.
TEST(VioClockPorts, APinFeedingAClockPortIsWarnedAbout) {
  const struct {
    int port;
    bool clock;
  } rows[] = {{7, true},  {35, true}, {36, true}, {67, true}, {68, true}, {71, true},
              {84, true}, {85, true}, {96, true}, {97, true}, {8, false}, {69, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.port);
    VIO_DESIGN t;
    CDB_ATOM_NODE* buffer = t.input_pin("a");
    CDB_ATOM_NODE* sink = t.b.atom(CDB_ATOM_DRAVON_FF_ENUM, "sink", {{iport(row.port), 0}}, {});
    t.b.wire(buffer, oport(114), sink, iport(row.port));
    t.name_design();
    NETLIST_BUILDER::out(buffer, oport(114))->set_instance_name(platform::test::make_name(t.ns, "a~in"));
    t.assign("a");
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
    EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &t.b.netlist(), t.ns, nullptr, nullptr), 1);
    const std::vector<std::string> warned = t.capture.texts(MSG_TYPE_WARNING);
    const std::vector<std::string> expected =
        row.clock ? std::vector<std::string>{"clock port is fed by virtual pin \"a~in\"; timing analysis treats input "
                                             "to the clock port as a ripple clock"}
                  : std::vector<std::string>{};
    EXPECT_EQ(warned, expected);
  }
}

// The clock-port warning of a pin inside a blackbox names the buffer's output, else the buffer,
// else the pin, each by its path in the design.
TEST(VioClockPorts, TheWarningNamesTheBuffersOutputElseTheBufferElseThePin) {
  const struct {
    const char* what;
    bool output_named;
    const char* buffer_leaf;
    const char* named;
  } rows[] = {
      {"the buffer's output", true, "a_buf", "bb|a~in"},
      {"the buffer", false, "a_buf", "bb|a_buf"},
      {"the pin, the buffer's text refused", false, "a_buf\x7f", "bb|a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    VIO_DESIGN t;
    NETLIST_BUILDER inside = t.b.child(t.b.box("bb", {}, {}), "inside");
    CDB_ATOM_NODE* pad = inside.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "a", {{iport(25), 0}}, {{oport(116), 0}});
    pad->set_bit(CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* buffer =
        inside.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, row.buffer_leaf, {{iport(10), 0}, {iport(11), 0}}, {{oport(114), 0}});
    inside.wire(pad, oport(116), buffer, iport(10));
    inside.wire(buffer, oport(114), inside.atom(CDB_ATOM_DRAVON_FF_ENUM, "sink", {{iport(7), 0}}, {}), iport(7));
    t.name_design();
    if (row.output_named) {
      NETLIST_BUILDER::out(buffer, oport(114))->set_instance_name(platform::test::make_name(t.ns, "bb|a~in"));
    }
    t.assign("bb|a");
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
    EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &t.b.netlist(), t.ns, nullptr, nullptr), 1);
    EXPECT_EQ(t.capture.texts(MSG_TYPE_WARNING),
              std::vector<std::string>{std::string("clock port is fed by virtual pin \"") + row.named +
                                       "\"; timing analysis treats input to the clock port as a ripple clock"});
  }
}

// An output buffer that a file gives without its data input: every input but the output enable
// feeds the cell.
TEST(VioOutputCells, ABufferWithoutItsDataInputFeedsTheCellFromItsOtherInputs) {
  VIO_DESIGN t;
  CDB_ATOM_NODE* p = t.pad("o", CDB_ATOM_BITS_OUTPUT);
  CDB_ATOM_NODE* buf =
      t.b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "o_buf", {{iport(22), 0}, {iport(10), 0}}, {{oport(114), 0}});
  t.b.wire(buf, oport(114), p, iport(25));
  EXPECT_TRUE(t.cga.get()->set_bool_data(buf, CGA_BOOL_OPEN_DRAIN, false));
  t.b.gnd(buf, iport(22));
  CDB_ATOM_NODE* drv = t.b.lut("drv", 1);
  t.b.wire(drv, DB_COMB_OUT, buf, iport(10));
  t.name_design();
  t.assign("o");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  ASSERT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &t.b.netlist(), t.ns, nullptr, nullptr), 1);
  const CDB_ATOM_NODE* cell = t.find("o");
  ASSERT_NE(cell, nullptr);
  const CDB_ATOM_ITERM* data = cell->get_input_term_by_type(DB_DATA_C, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->get_source(), drv->get_output_term_by_type(DB_COMB_OUT));
  EXPECT_TRUE(consistent(t.b.netlist()));
}

// A pin whose own name holds a star is named by the escaped text and is no pattern: its assignment
// makes that pin virtual alone. A registered pad, or a registered buffer, or both, are refused with
// the registered-pin warning from each check; a bidirectional buffer behind an input pad with the
// bidirectional warning.
TEST(VioPinChecks, LiteralStarsRegisteredPadsAndBidirectionalBuffers) {
  const struct {
    const char* what;
    const char* target;
    std::vector<std::string> accepted;
    std::vector<std::string> messages;
  } rows[] = {
      {"the escaped name of a pin with a star", "d\\*", {"d*"}, {"15717", "-15718"}},
      {"a pattern", "d*", {"d*", "d0", "d1"}, {"15717", "-15718", "-15718", "-15718"}},
      {"registered pad", "rp", {}, {"15727"}},
      {"registered pad and buffer", "rpb", {}, {"15752", "-15727", "-15727"}},
      {"bidirectional buffer", "bb", {}, {"15721"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    VIO_DESIGN t;
    for (const char* name : {"d*", "d0", "d1", "rp", "rpb", "bb"}) {
      CDB_ATOM_NODE* buf = t.input_pin(name);
      t.b.wire(buf, oport(114), t.b.lut(std::string("use_") + name, 1), DB_DATA_A);
    }
    t.find("rp")->get_output_term_by_type(oport(116))->set_registered(true);
    t.find("rpb")->get_output_term_by_type(oport(116))->set_registered(true);
    t.find("rpb_buf")->get_output_term_by_type(oport(114))->set_registered(true);
    t.find("bb_buf")->set_bit(CDB_ATOM_BITS_BIDIR);
    t.name_design();
    t.assign(row.target);
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
    EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &t.b.netlist(), t.ns, nullptr, nullptr),
              static_cast<int>(row.accepted.size()));
    std::vector<std::string> cells;
    for (CDB_ATOM_NODE* atom : t.b.netlist().nodes(CDB_TRAVERSE::FLATTEN)) {
      if (atom->is_lcell_comb() && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) cells.push_back(atom->get_name().str());
    }
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, row.accepted);
    EXPECT_EQ(t.posted_ids(), row.messages);
  }
}

// Families without the newer IO cells judge the named atom itself: a pin is counted (and the
// family warning says nothing changes), a bidirectional pin is refused with the bidirectional
// warning, an atom that is no pin with the not-a-pin warning unless it is virtual already.
TEST(VioPinChecks, OlderFamiliesJudgeTheNamedAtomItself) {
  const struct {
    const char* what;
    const char* target;
    int accepted;
    std::vector<std::string> messages;
  } rows[] = {
      {"an input pin", "in", 1, {"15724"}},
      {"a bidirectional pin", "bi", 0, {"15721"}},
      {"a logic cell", "use_in", 0, {"15720"}},
      {"a logic cell that is virtual already", "v", 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    VIO_DESIGN t;
    t.b.wire(t.input_pin("in"), oport(114), t.b.lut("use_in", 1), DB_DATA_A);
    t.pad("bi", CDB_ATOM_BITS_BIDIR);
    t.b.lut("v", 1)->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    t.name_design();
    t.assign(row.target);
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_ARDEN);
    EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_ARDEN, &t.b.netlist(), t.ns, nullptr, nullptr), row.accepted);
    EXPECT_EQ(t.posted_ids(), row.messages);
  }
}

TEST_F(VIO_ASSIGNMENTS, UnmatchedWarningsNameTheTargetsInNameOrder) {
  build();
  assign("ghost_b");
  assign("ghost_a");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr);
  const std::vector<std::string> texts = capture.texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Ignored 2 Virtual Pin logic option assignments");
  EXPECT_EQ(texts[1], "Ignored Virtual Pin assignment to \"ghost_a\".");
  EXPECT_EQ(texts[2], "Ignored Virtual Pin assignment to \"ghost_b\".");
}

TEST_F(VIO_ASSIGNMENTS, ASecondPassPostsOnlyItsOwnRefusals) {
  build();
  assign("bi");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr);
  EXPECT_EQ(posted_ids(), std::vector<std::string>{"15721"});
  capture.clear();
  vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr);
  EXPECT_EQ(posted_ids(), std::vector<std::string>{"15721"});
}

TEST_F(VIO_ASSIGNMENTS, AFamilyWithoutCellKindMarksThePinsAndChangesNothing) {
  build();
  HDB_ASSIGNMENT* on_a = assign("a");
  const std::vector<std::string> before = signature(b.netlist());
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_ARDEN);
  EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_ARDEN, &b.netlist(), ns, nullptr, nullptr), 1);
  EXPECT_EQ(posted_ids(), std::vector<std::string>{"15724"});
  EXPECT_TRUE(find("a")->test_bit(CDB_ATOM_BITS_VIRTUAL_IO));
  find("a")->set_bit(CDB_ATOM_BITS_VIRTUAL_IO, false);
  EXPECT_EQ(signature(b.netlist()), before);
  // No accepted pin: no family warning.
  ASSERT_TRUE(ns->remove_assignment(on_a));
  capture.clear();
  CUT_VIRTUAL_IO_UTIL none(DEV_FAMILY_ARDEN);
  EXPECT_EQ(none.create_virtual_ios(DEV_FAMILY_ARDEN, &b.netlist(), ns, nullptr, nullptr), 0);
  EXPECT_TRUE(posted_ids().empty());
  // The pin itself is checked: an open-drain output counts as one with an enable.
  assign("od");
  CUT_VIRTUAL_IO_UTIL open_drain(DEV_FAMILY_ARDEN);
  EXPECT_EQ(open_drain.create_virtual_ios(DEV_FAMILY_ARDEN, &b.netlist(), ns, nullptr, nullptr), 0);
  EXPECT_EQ(posted_ids(), std::vector<std::string>{"15728"});
  EXPECT_EQ(platform::test::internal_error_text([&] {
              vio.create_virtual_ios(DEV_FAMILY_ARDEN, &b.netlist(), nullptr, nullptr, nullptr);
            }),
            "cap!=0");
}

TEST_F(VIO_ASSIGNMENTS, UserAssignmentOnTheNameOrItsGroup) {
  build();
  HDB_ASSIGNMENT* on_group = assign("grp");
  EXPECT_TRUE(CUT_VIRTUAL_IO_UTIL::has_user_vio_assignment(ns->find_name("a")));
  EXPECT_TRUE(on_group->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  EXPECT_FALSE(CUT_VIRTUAL_IO_UTIL::has_user_vio_assignment(ns->find_name("pa")));
  assign("pa", "off");
  EXPECT_FALSE(CUT_VIRTUAL_IO_UTIL::has_user_vio_assignment(ns->find_name("pa")));
}

// ---- the object and per-atom operations ----

TEST_F(VIO_TEST, AMovedFromUtilityIsAnInternalErrorNotASecondOwner) {
  CUT_VIRTUAL_IO_UTIL first(DEV_FAMILY_PELGAR);
  CUT_VIRTUAL_IO_UTIL second(std::move(first));
  EXPECT_EQ(platform::test::internal_error_text([&] { first.remove_virtual_ios(&b.netlist()); }), "m_impl");
  CUT_VIRTUAL_IO_UTIL third(DEV_FAMILY_ARDEN);
  third = std::move(second);
  EXPECT_FALSE(third.remove_virtual_ios(&b.netlist()));  // the Pelgar implementation, no cells
  static_assert(!std::is_copy_constructible_v<CUT_VIRTUAL_IO_UTIL>);
  static_assert(!std::is_copy_assignable_v<CUT_VIRTUAL_IO_UTIL>);
}

TEST_F(VIO_TEST, UnattachedCellsOfTheSupportedFamilies) {
  name_design();
  CDB_ATOM_NODE* drv = b.lut("drv", 1);
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  CDB_ATOM_OTERM* in = vio.create_vio_input(platform::test::make_name(ns, "vin"), &b.netlist());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->get_port_type(), DB_COMB_OUT);
  CDB_ATOM_NODE* out = vio.create_vio_output(platform::test::make_name(ns, "vout"), drv->get_output_term_by_type(DB_COMB_OUT));
  EXPECT_EQ(out->get_input_term_by_type(DB_DATA_C)->get_source(), drv->get_output_term_by_type(DB_COMB_OUT));
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(out), CDB_LUTMASK::imask(6, 2).get_value());
  EXPECT_FALSE(b.netlist().is_listed(out));
  EXPECT_TRUE(ns->find_name("vin")->test_flag(0x4));
  EXPECT_TRUE(ns->find_name("vout")->test_flag(0x8));
  // Both cells bear the mark and their name, on the atom and on its output.
  for (const CDB_ATOM_NODE* cell : {static_cast<const CDB_ATOM_NODE*>(in->get_my_node()), static_cast<const CDB_ATOM_NODE*>(out)}) {
    EXPECT_TRUE(cell->test_bit(CDB_ATOM_BITS_VIRTUAL_IO));
    const CDB_ATOM_OTERM* cell_out = cell->get_output_term_by_type(DB_COMB_OUT, 0);
    ASSERT_NE(cell_out, nullptr);
    EXPECT_EQ(cell_out->get_instance_name(), cell->get_instance_name());
    EXPECT_EQ(cell_out->get_name().str(), cell->get_instance_name()->get_short_hpath());
  }
  EXPECT_EQ(out->get_instance_name(), ns->find_name("vout"));
  // The supported families ignore the force-register switch.
  platform::cfg_set_override("cut_virtual_pin_force_register", "on");
  CUT_VIRTUAL_IO_UTIL forced(DEV_FAMILY_PELGAR);
  EXPECT_TRUE(forced.connect_clock_to_vio(out, nullptr));
  EXPECT_EQ(out->get_input_term_by_type(DB_CLOCK), nullptr);
  EXPECT_EQ(forced.find_clock_for_vio(out), nullptr);
  CUT_VIRTUAL_IO_UTIL no_cells(DEV_FAMILY_ARDEN);
  EXPECT_EQ(platform::test::internal_error_text([&] { no_cells.create_vio_input(ns->find_name("vin"), &b.netlist()); }),
            "atom");
  b.netlist().destroy_node(out);
}

// The cell kind of each family: the Dravon families (Dravon and Tavik) make Dravon cells, Halvrin
// and Pelgar Pelgar cells.
TEST_F(VIO_TEST, EachSupportedFamilyMakesItsCellKind) {
  name_design();
  const struct {
    DEV_FAMILY_ENUM family;
    CDB_ATOM_TYPE cell;
  } rows[] = {
      {DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_LCELL_COMB_ENUM},
      {DEV_FAMILY_TAVIK10GX, CDB_ATOM_DRAVON_LCELL_COMB_ENUM},
      {DEV_FAMILY_HALVRIN, CDB_ATOM_PELGAR_LCELL_COMB_ENUM},
      {DEV_FAMILY_PELGAR, CDB_ATOM_PELGAR_LCELL_COMB_ENUM},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.family);
    CUT_VIRTUAL_IO_UTIL vio(row.family);
    CDB_ATOM_OTERM* in = vio.create_vio_input(platform::test::make_name(ns, "v" + std::to_string(n++)), &b.netlist());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->get_my_node()->get_atom_type(), row.cell);
  }
}

TEST_F(VIO_TEST, PadPortsAndInversion) {
  CDB_ATOM_NODE* ibuf = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "ibuf", {{iport(10), 0}}, {{oport(114), 0}});
  CDB_ATOM_NODE* reg_only = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "x", {{DB_DATA_C, 0}, {DB_DATA_IN, 0}}, {{oport(16), 0}});
  EXPECT_EQ(CUT_VIRTUAL_IO_UTIL::get_pad_iport_for_vio(ibuf), DB_IBUF_IN);
  EXPECT_EQ(CUT_VIRTUAL_IO_UTIL::get_pad_iport_for_vio(reg_only), DB_DATA_IN);
  EXPECT_EQ(CUT_VIRTUAL_IO_UTIL::get_pad_oport_for_vio(reg_only), DB_PAD_TO_CORE0);
  EXPECT_EQ(CUT_VIRTUAL_IO_UTIL::get_pad_oport_for_vio(ibuf), DB_COMB_OUT);
  CDB_ATOM_NODE* none = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "none", {}, {{DB_REG_OUT, 0}});
  EXPECT_EQ(CUT_VIRTUAL_IO_UTIL::get_pad_oport_for_vio(none), DB_REG_OUT);
  EXPECT_EQ(platform::test::internal_error_text([&] { CUT_VIRTUAL_IO_UTIL::get_pad_iport_for_vio(none); }),
            "None supported input_port_type found.");
}

// A cell of the Dravon cell type counts as inverted when it passes its data input through; a cell of
// another type when it inverts it.
TEST_F(VIO_TEST, InversionOfACellFollowsItsType) {
  int n = 0;
  for (CDB_ATOM_TYPE type : {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, CDB_ATOM_PELGAR_LCELL_COMB_ENUM}) {
    for (bool passes : {true, false}) {
      SCOPED_TRACE(testing::Message() << cdb_atom_type_name(type) << (passes ? " passing" : " inverting"));
      const std::string name = "cell" + std::to_string(n++);
      CDB_ATOM_NODE* cell = b.atom(type, name, {{DB_DATA_C, 0}}, {{DB_COMB_OUT, 0}});
      b.wire(b.lut(name + "_src", 1), DB_COMB_OUT, cell, DB_DATA_C);
      b.wire(cell, DB_COMB_OUT, b.lut(name + "_dst", 1), DB_DATA_A);
      CUT_LCELL_UTIL::set_lutmask(cell, passes ? ~CDB_LUTMASK::imask(6, 2) : CDB_LUTMASK::imask(6, 2), false);
      EXPECT_EQ(CUT_VIRTUAL_IO_UTIL::is_inverted(cell), (type == CDB_ATOM_DRAVON_LCELL_COMB_ENUM) == passes);
    }
  }
  EXPECT_EQ(platform::test::internal_error_text([] { CUT_VIRTUAL_IO_UTIL::is_inverted(nullptr); }), "vio");
}

// ---- clock search ----

class VIO_CLOCKS : public VIO_TEST {
 protected:
  VIO_CLOCKS() { platform::cfg_set_override("cut_virtual_pin_force_register", "on"); }
  CDB_ATOM_NODE* ff(const std::string& name, CDB_ATOM_NODE* clock) {
    CDB_ATOM_NODE* f = b.ff(name);
    if (clock != nullptr) b.wire(clock, DB_COMB_OUT, f, DB_CLOCK);
    return f;
  }
};

TEST_F(VIO_CLOCKS, ForwardBeforeBackwardAndCachedAnswers) {
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_ARDEN);
  CDB_ATOM_NODE* clk_a = b.lut("clk_a", 1);
  CDB_ATOM_NODE* clk_b = b.lut("clk_b", 1);
  CDB_ATOM_NODE* cell = b.lut("cell", 1);
  CDB_ATOM_NODE* mid = b.lut("mid", 1);
  b.wire(cell, DB_COMB_OUT, mid, DB_DATA_A);
  b.wire(mid, DB_COMB_OUT, ff("fwd", clk_a), DB_DATA_IN);
  CDB_ATOM_NODE* back = ff("back", clk_b);
  b.wire(back, DB_REG_OUT, cell, DB_DATA_A);
  EXPECT_EQ(vio.find_clock_for_vio(cell), clk_a->get_output_term_by_type(DB_COMB_OUT));
  // Every visited atom keeps the answer: mid needs no walk.
  EXPECT_EQ(vio.find_clock_for_vio(mid), clk_a->get_output_term_by_type(DB_COMB_OUT));
  // Only backward: the register that drives the cell.
  CDB_ATOM_NODE* lone = b.lut("lone", 1);
  CDB_ATOM_NODE* back2 = ff("back2", clk_b);
  b.wire(back2, DB_REG_OUT, lone, DB_DATA_A);
  EXPECT_EQ(vio.find_clock_for_vio(lone), clk_b->get_output_term_by_type(DB_COMB_OUT));
}

TEST_F(VIO_CLOCKS, ACycleWithoutClockAndALongChainEndWithNull) {
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_ARDEN);
  CDB_ATOM_NODE* x = b.lut("x", 1);
  CDB_ATOM_NODE* y = b.lut("y", 1);
  b.wire(x, DB_COMB_OUT, y, DB_DATA_A);
  b.wire(y, DB_COMB_OUT, x, DB_DATA_A);
  EXPECT_EQ(vio.find_clock_for_vio(x), nullptr);
  EXPECT_EQ(vio.find_clock_for_vio(y), nullptr);
  // A chain deeper than any call stack would take: the search is a loop.
  CDB_ATOM_NODE* prev = b.lut("c0", 1);
  CDB_ATOM_NODE* head = prev;
  for (int i = 1; i < 200000; ++i) {
    CDB_ATOM_NODE* next = b.lut("c" + std::to_string(i), 1);
    b.wire(prev, DB_COMB_OUT, next, DB_DATA_A);
    prev = next;
  }
  CDB_ATOM_NODE* clk = b.lut("clk", 1);
  b.wire(prev, DB_COMB_OUT, ff("end", clk), DB_DATA_IN);
  EXPECT_EQ(vio.find_clock_for_vio(head), clk->get_output_term_by_type(DB_COMB_OUT));
}

TEST_F(VIO_CLOCKS, OtherFamiliesGiveRegisteredCellsAClock) {
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_ARDEN);
  CDB_ATOM_NODE* cell = b.lut("cell", 1);
  EXPECT_TRUE(vio.connect_clock_to_vio(cell, nullptr));
  ASSERT_NE(cell->get_input_term_by_type(DB_CLOCK), nullptr);
  EXPECT_TRUE(cell->get_input_term_by_type(DB_CLOCK)->is_gnd());
  // The new input records its use as the clock, as a saved netlist keeps it.
  EXPECT_EQ(cell->get_input_term_by_type(DB_CLOCK)->get_usages(), std::vector<DB_INPUT_PORT_TYPE>{DB_CLOCK});
  platform::cfg_set_override("cut_virtual_pin_force_register", "off");
  CUT_VIRTUAL_IO_UTIL plain(DEV_FAMILY_ARDEN);
  EXPECT_EQ(plain.find_clock_for_vio(cell), nullptr);
}

}  // namespace

namespace {

TEST_F(VIO_ROUND_TRIP, AnIllegalNeighbourIsAFindingOfTheSweep) {
  // The input pin feeds a RAM block that has nothing else: the sweep checks the cell and the RAM.
  CDB_ATOM_NODE* ibuf = input_pin("in1");
  CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {{DB_DATA_A, 0}}, {});
  b.wire(ibuf, oport(114), ram, DB_DATA_A);
  name_design();
  assign("in1");
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  EXPECT_EQ(vio.create_virtual_ios(DEV_FAMILY_PELGAR, &b.netlist(), ns, nullptr, nullptr), 1);
  EXPECT_FALSE(vio.last_legality_check_passed());
  const std::vector<std::string> ids = posted_ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "15729"), ids.end());
  EXPECT_TRUE(consistent(b.netlist()));
  // The strict switch makes an illegal non-WYSIWYG atom an internal error.
  VIO_DESIGN strict;
  platform::cfg_set_override("cut_vio_strict_legality_check", "on");
  CDB_ATOM_NODE* ibuf2 = strict.input_pin("in1");
  CDB_ATOM_NODE* ram2 = strict.b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {{DB_DATA_A, 0}}, {});
  strict.b.wire(ibuf2, oport(114), ram2, DB_DATA_A);
  strict.name_design();
  strict.assign("in1");
  CUT_VIRTUAL_IO_UTIL strict_vio(DEV_FAMILY_PELGAR);
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { strict_vio.create_virtual_ios(DEV_FAMILY_PELGAR, &strict.b.netlist(), strict.ns, nullptr, nullptr); }),
            "Illegal Non-WYSIWYG Atom(s) found.");
}

}  // namespace
