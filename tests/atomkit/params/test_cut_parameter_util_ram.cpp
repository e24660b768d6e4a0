// The M20K and MLAB lists: modes, ports, clock enables and family entries derived from the RAM
// flags and attributes; the MLAB rewrite, the forced feed-through and the contents dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../../atomkit/params/cut_parameter_util_impl.h"
#include "cut_parameter_util.h"
#include "cut_ram_util.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;
using P = CUT_ATOM_PARAMETER;

// Checks the parameter lists made for RAM block and MLAB atoms, entry by entry and in places by
// order. A fixture test builds an atom in the netlist, fills in its geometry or attributes, sets
// its RAM flags and then asks list() for the entries, which it looks up by name or position or
// compares as text. Flags and attributes must be in place before list() is called, since it
// describes the atom as it stands at that moment. Settings that cannot be listed are checked
// through a message capture opened before the call. The MLAB fixture adds a name space and a
// different way of writing flags, and the last test calls the contents text function directly.
struct RAM_LISTS : ::testing::Test {
  // Members are constructed in this order and destroyed in reverse, so the family scope is in
  // force before the utilities and the netlist builder exist and ends after them. The parameter
  // utility receives a pointer to cut_util, which must therefore stay declared ahead of it.
  platform::CGA_SCOPED_FAMILY family{52};
  CUT_UTIL cut_util{0, nullptr};
  CUT_PARAMETER_UTIL params{&cut_util};
  NETLIST_BUILDER b{"top"};

  // The write enable is created but left unconnected, which the extended Dravon lists depend on.
  // Tests that build several atoms append a counter to the name so that each atom in the one
  // netlist has its own.
  CDB_ATOM_NODE* ram(CDB_ATOM_TYPE type, const std::string& name) {
    return b.atom(type, name, {{DB_PORT_A_WRITE_ENABLE, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
  }
  // Geometry of both ports: depth 64, width 40, byte enables of 4 on port A.
  static void geometry(CDB_ATOM_NODE* atom) {
    // The numbers have to agree with each other: addresses 0 to 63 are 64 words, which is the
    // depth, and 6 address bits reach 2^6 = 64 words. A test that changes one of them for a
    // special case does so after this call.
    for (CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_logical_depth(atom, port, 64);
      CUT_RAM_UTIL::set_logical_width(atom, port, 40);
      CUT_RAM_UTIL::set_first_address(atom, port, 0);
      CUT_RAM_UTIL::set_last_address(atom, port, 63);
      CUT_RAM_UTIL::set_first_bit_number(atom, port, 0);
      CUT_RAM_UTIL::set_data_width(atom, port, 40);
      CUT_RAM_UTIL::set_address_width(atom, port, 6);
    }
    // The mask width of 4 over a data width of 40 gives the byte size of 10 that the lists are
    // expected to show.
    CUT_RAM_UTIL::set_byte_enable_mask_width(atom, CDB_RAM_PORT_A, 4);
    // Atoms with a layout per port keep port B's mask apart (and it must exist).
    if (cdb_ram_type_has_per_port_layout(atom->get_atom_type()) || atom->get_atom_type() == CDB_ATOM_EC_88_ENUM) {
      // Other types show port A's mask for both ports: the Pelgar list expects
      // port_b_byte_enable_mask_width=4 although only port A was given a mask.
      CUT_RAM_UTIL::set_byte_enable_mask_width(atom, CDB_RAM_PORT_B, 0);
    }
  }
  // Each call builds a new vector, so a list taken earlier does not follow later changes to the
  // atom; tests call this again after changing a flag. The extended settings are off unless asked
  // for.
  std::vector<P> list(CDB_ATOM_NODE* atom, bool extended = false) {
    std::vector<P> out;
    params.get_parameter_list(atom, &out, true, extended);
    return out;
  }
  // Gives one "name=value" line per entry in list order, for example "port_a_byte_size=10", so one
  // string comparison covers names, values and order. Integer entries have to be read through
  // get_value_text(); entries of other types, bit vectors included, come from get_string_value().
  static std::string dump(const std::vector<P>& l) {
    std::string out;
    for (const P& p : l) {
      out += p.get_name() + "=";
      out += p.get_type() == P::INTEGER ? p.get_value_text() : p.get_string_value();
      out += "\n";
    }
    return out;
  }
};

TEST_F(RAM_LISTS, PelgarSimpleDualPort) {
  // The two ports differ on purpose. Port A registers its output on clock 1 with enable 1, which
  // gives port_a_data_out_clock=clock1 and clk1_output_clock_enable=ena1. Port B has no output
  // register but a synchronous clear, which gives clock none and clear sclr. Port B's new-data
  // flag decides the feed-through mode, new_a_old_b.
  CDB_ATOM_NODE* m = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "m");
  geometry(m);
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT, CDB_RAM_REG_DATA_OUT,
                                                                   CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_ENA1});
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_NEW_DATA_NO_NBE_READ, CDB_RAM_SCLEAR_DATA_OUT});
  // The attribute holds an enumerator and not a truth value: 1 is expected to be listed as
  // "false". It has to be set before the list is taken, because a Pelgar block without it stops
  // with an error.
  cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 1);
  // The whole list is compared, so adding, dropping or moving an entry for this family fails here.
  // Attributes that were not set, such as logical_ram_name and enable_coherent_read, are still
  // listed, with an empty value.
  EXPECT_EQ(dump(list(m)),
            "operation_mode=dual_port\n"
            "ram_block_type=auto\n"
            "mixed_port_feed_through_mode=new_a_old_b\n"
            "logical_ram_name=\n"
            "data_interleave_width_in_bits=0\n"
            "data_interleave_offset_in_bits=0\n"
            "port_a_logical_ram_depth=64\n"
            "port_a_logical_ram_width=40\n"
            "port_a_data_out_clock=clock1\n"
            "port_a_data_out_clear=none\n"
            "port_a_first_address=0\n"
            "port_a_last_address=63\n"
            "port_a_first_bit_number=0\n"
            "port_a_data_width=40\n"
            "port_a_address_width=6\n"
            "port_a_byte_enable_mask_width=4\n"
            "port_a_byte_size=10\n"
            "port_b_logical_ram_depth=64\n"
            "port_b_logical_ram_width=40\n"
            "port_b_data_out_clock=none\n"
            "port_b_data_out_clear=sclr\n"
            "port_b_first_address=0\n"
            "port_b_last_address=63\n"
            "port_b_first_bit_number=0\n"
            "port_b_data_width=40\n"
            "port_b_address_width=6\n"
            "port_b_byte_enable_mask_width=4\n"
            "port_b_byte_size=10\n"
            "clk0_input_clock_enable=none\n"
            "clk0_output_clock_enable=none\n"
            "clk1_input_clock_enable=none\n"
            "clk1_output_clock_enable=ena1\n"
            "ecc_pipeline_stage_enabled=false\n"
            "enable_ecc_encoder_bypass=\n"
            "enable_force_to_zero=\n"
            "enable_coherent_read=\n");
}


TEST_F(RAM_LISTS, OutputClockFollowsTheRamUtilitysClockFlag) {
  // The output register's clock is the flag the RAM utility decodes; the read-data clock flag of the
  // numbered set is another flag and moves neither the clock nor its enable.
  struct CASE {
    // These flags are added to CDB_RAM_DUAL_PORT on port A, while port B gets the same flag in all
    // the cases. Port B has no output register, so both output enables come from port A alone.
    std::vector<CDB_RAM_FLAG_ENUM> port_a;
    const char* clock;
    const char* clk0_enable;
    const char* clk1_enable;
  };
  // An output enable is listed only under the clock the register uses and only when its number
  // fits that clock. Clock 1 with enable 1 gives ena1 for clock 1, but clock 1 with enable 0 gives
  // none for both clocks. The last case has clock and enable flags without CDB_RAM_REG_DATA_OUT,
  // and so no clock and no enable at all.
  const CASE cases[] = {
      {{CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_ENA1}, "clock1", "none", "ena1"},
      {{CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_ENA0}, "clock0", "ena0", "none"},
      {{CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_ENA0}, "clock1", "none", "none"},
      {{CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK1, CDB_RAM_OUTPUT_ENA0}, "clock0", "ena0", "none"},
      {{CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK1, CDB_RAM_OUTPUT_ENA1}, "clock0", "none", "none"},
      {{CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_ENA1}, "none", "none", "none"},
  };
  int n = 0;
  for (const CASE& c : cases) {
    const std::string name = "oc" + std::to_string(n++);
    CDB_ATOM_NODE* m = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name);
    geometry(m);
    CDB_RAM_FLAG_SET a{CDB_RAM_DUAL_PORT};
    for (CDB_RAM_FLAG_ENUM f : c.port_a) a.set(f);
    CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, a);
    CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_NEW_DATA_NO_NBE_READ});
    cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
    // Order does not matter here, so the entries go into a map. Looking up a missing name yields
    // an empty string, which matches none of the expected texts, so an absent entry fails the
    // comparison.
    std::map<std::string, std::string> values;
    for (const P& p : list(m)) values[p.get_name()] = p.get_type() == P::INTEGER ? p.get_value_text() : p.get_string_value();
    EXPECT_EQ(values["port_a_data_out_clock"], c.clock) << name;
    EXPECT_EQ(values["clk0_output_clock_enable"], c.clk0_enable) << name;
    EXPECT_EQ(values["clk1_output_clock_enable"], c.clk1_enable) << name;
  }
}

TEST_F(RAM_LISTS, RomHasNoPortBSectionUnlessExtended) {
  struct CASE {
    CDB_ATOM_TYPE type;
    // The names must match in this order; the two families differ in that only the Pelgar block
    // has a second address width for port B.
    std::vector<std::string> port_b_extended;
  };
  const CASE cases[] = {
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, {"port_b_address_width", "port_b_address2_width", "port_b_data_width"}},
      {CDB_ATOM_EC_88_ENUM, {"port_b_address_width", "port_b_data_width"}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    CDB_ATOM_NODE* m = ram(c.type, "rom" + std::to_string(n++));
    geometry(m);
    // Only port B carries the ROM flag while port A asks for dual port, so the expected mode also
    // shows that the ROM flag on port B decides over port A's mode.
    CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_ROM});
    CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT});
    cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
    // The operation mode is the first entry, hence index 0. The feed-through mode is searched for
    // together with the port B entries below, since it describes two ports and a ROM list must not
    // hold it.
    const std::vector<P> plain = list(m);
    EXPECT_EQ(plain[0].get_string_value(), WYS_DV_EC_MODE_VALUE_ROM);
    std::vector<std::string> port_b;
    for (const P& p : plain) {
      // This n is the entry's name and hides the counter n outside the loop, which has already
      // served to name the atom.
      const std::string& n = p.name();
      // Clear entries are skipped, so this check makes no statement about port B clears in a ROM
      // list.
      if ((n.rfind("port_b_", 0) == 0 && n.find("_clear") == std::string::npos) ||
          n == WYS_VRN_EC_MIXED_PORT_FEED_THROUGH_MODE) {
        port_b.push_back(n);
      }
    }
    EXPECT_TRUE(port_b.empty()) << dump(plain);
    port_b.clear();
    // The loop runs over the returned temporary, which the range-for keeps alive until the loop
    // ends, so the reference to the entry's name stays valid inside the body.
    for (const P& p : list(m, true)) {
      const std::string& n = p.name();
      if (n.rfind("port_b_", 0) == 0 && n.find("_clear") == std::string::npos) port_b.push_back(n);
    }
    EXPECT_EQ(port_b, c.port_b_extended);
  }
}

// Settings a RAM block may hold (a netlist file keeps whatever was set) but its list cannot describe
// stop the list with an error message naming the atom and the reason.
TEST_F(RAM_LISTS, ModeAndBlockTypeErrors) {
  CDB_ATOM_NODE* m = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "m");
  geometry(m);
  // The capture lives only for one call, so each call sees its own messages and none from the step
  // before. Exactly one error is expected; with none, an empty string is returned instead of
  // calling back() on an empty vector.
  const auto error_of_list = [&] {
    platform::MSG_CAPTURE capture;
    list(m);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    EXPECT_EQ(errors.size(), 1u);
    return errors.empty() ? std::string() : errors.back();
  };
  const std::string atom = "Atom \"m\" of type \"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM\" cannot be handled: ";
  // The steps share one atom and build on each other: each corrects the setting that stopped the
  // list before, so that the next obstacle is reached. Reordering them changes which error comes
  // out.
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_OLD_DATA});
  // Pelgar has no single-port mode, so this flag on port A leaves the block without an operation
  // mode.
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(error_of_list(), atom + "its RAM settings cannot be listed (Unknown Pelgar RAM operation mode.)");
  // The ROM flag gives the block a mode it can list, so the list now gets as far as the block
  // type, where "small" is refused.
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_ROM});
  CUT_RAM_UTIL::set_block_type(m, CDB_RAM_BLOCK_TYPE_SMALL);
  EXPECT_EQ(error_of_list(), atom + "its RAM settings cannot be listed (No small RAM blocks in Pelgar)");
  // "Medium" is accepted, so what stops the list now is the ECC pipeline stage attribute, which
  // has not been set on this atom yet. The reason in the message is the text of the call that
  // failed.
  CUT_RAM_UTIL::set_block_type(m, CDB_RAM_BLOCK_TYPE_MEDIUM);
  EXPECT_EQ(error_of_list(), atom +
                                 "its RAM settings cannot be listed "
                                 "(::cga_current_interface()->get_enum_data(atom, "
                                 "CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, &enum_value))");
  // With the last missing attribute set the list succeeds, and index 1 holds the block type that
  // was refused above.
  cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
  EXPECT_EQ(list(m)[1].get_string_value(), WYS_PELGAR_RAM_BLOCK);
}

TEST_F(RAM_LISTS, DravonListsOnlyTheClockEnablesItUses) {
  CDB_ATOM_NODE* m = ram(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "d");
  geometry(m);
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT, CDB_RAM_OLD_DATA});
  // Flags from both calls count for the one block: the old-data read mode comes from the port A
  // call, the feed-through mode and the read-enable clock from this one.
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_MIXED_PORT_DONT_CARE, CDB_RAM_REG_READ_ENABLE,
                                                                   CDB_RAM_READ_ENABLE_CLOCK1});
  cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
  std::vector<P> l = list(m);
  // The list is captured by reference, so after l is assigned again the same lambda searches the
  // new list. A name that is not found gives "(absent)", which keeps a missing entry apart from
  // one listed as "none".
  const auto value_of = [&l](const std::string& name) {
    for (const P& p : l) {
      if (p.get_name() == name) return p.get_type() == P::INTEGER ? p.get_value_text() : p.get_string_value();
    }
    return std::string("(absent)");
  };
  // No enable flag is set on this block, so no clock-enable entry may appear. This differs from
  // Pelgar, whose list names the enables with the value "none".
  for (const P& p : l) EXPECT_EQ(p.get_name().find("clock_enable"), std::string::npos) << p.get_name();
  EXPECT_EQ(value_of(WYS_VRN_EC_MIXED_PORT_FEED_THROUGH_MODE), WYS_VRN_EC_MIXED_PORT_FEED_DONT_CARE);
  EXPECT_EQ(value_of("port_a_read_during_write_mode"), WYS_CORIEL_EC_RDW_OLD_DATA);
  // The Dravon block keeps one flag set for both ports.
  EXPECT_EQ(value_of("port_b_read_during_write_mode"), WYS_CORIEL_EC_RDW_OLD_DATA);
  EXPECT_EQ(value_of("port_b_read_enable_clock"), WYS_DV_CLOCK1);
  EXPECT_EQ(value_of("port_a_address_clear"), WYS_DV_NONE);
  EXPECT_EQ(value_of("port_a_data_in_clock"), "(absent)");
  // Extended settings name the port A inputs the atom lacks: here only its unconnected write enable.
  l = list(m, true);
  EXPECT_EQ(value_of("port_a_write_enable_clock"), WYS_DV_NONE);
  EXPECT_EQ(value_of("port_a_data_in_clock"), "(absent)");

  // Setting one input enable flag brings the clock 0 entry into the list, the counterpart of the
  // absence checked above. The list has to be taken again for it to show.
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT, CDB_RAM_INPUT_ENA2});
  l = list(m);
  EXPECT_EQ(value_of("clk0_input_clock_enable"), WYS_CORIEL_EC_ENA2);
}

TEST_F(RAM_LISTS, YuldrinPortBClocksAndEnables) {
  CDB_ATOM_NODE* m = ram(CDB_ATOM_EC_88_ENUM, "y");
  geometry(m);
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT});
  // Enables 1 and 3 are both set and the clock 1 input enable is expected to be ena1, so the lower
  // number wins. The address registered on clock 1 goes with that enable, as the rows of
  // EntriesByFamilyAndFlags also show.
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_REG_ADDRESS, CDB_RAM_ADDRESS_CLOCK1,
                                                                   CDB_RAM_INPUT_ENA1, CDB_RAM_INPUT_ENA3,
                                                                   CDB_RAM_DATA_OUT_SCLR1});
  cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
  const std::vector<P> l = list(m);
  const auto value_of = [&l](const std::string& name) {
    for (const P& p : l) {
      if (p.get_name() == name) return p.get_type() == P::INTEGER ? p.get_value_text() : p.get_string_value();
    }
    return std::string("(absent)");
  };
  // A bidirectional block takes this mode from the feed-through attribute and not from port B's
  // flags. Neither was set here, and the expected value is then "don't care".
  EXPECT_EQ(value_of(WYS_VRN_EC_MIXED_PORT_FEED_THROUGH_MODE), WYS_VRN_EC_MIXED_PORT_FEED_DONT_CARE);
  // No read-enable flag is set on port B, yet a clock is expected: clock 1, the same as for port
  // B's address.
  EXPECT_EQ(value_of(WYS_CORIEL_EC_PORT_B_READ_ENABLE_CLOCK), WYS_DV_CLOCK1);
  EXPECT_EQ(value_of(WYS_VRN_EC_PORT_B_ADDRESS_CLOCK), WYS_DV_CLOCK1);
  EXPECT_EQ(value_of(WYS_CORIEL_EC_CLK1_INPUT_CLOCK_ENABLE), WYS_CORIEL_EC_ENA1);
  // Yuldrin keeps flags per port, so the synchronous clear 1 set on port B shows for port B only
  // and port A stays at none.
  EXPECT_EQ(value_of(WYS_FENWYN_EC_PORT_B_DATA_OUT_CLEAR), WYS_DV_SCLR1);
  EXPECT_EQ(value_of(WYS_FENWYN_EC_PORT_A_DATA_OUT_CLEAR), WYS_DV_NONE);
  EXPECT_EQ(value_of("port_a_read_during_write_mode"), WYS_CORIEL_EC_RDW_DONT_CARE);
  // The list of this family ends with the clock 1 core enable; an entry appended after it fails
  // here.
  EXPECT_EQ(l.back().get_name(), "clk1_core_clock_enable");
}

// The clock-0 input enable of the Yuldrin list: enable 0 before enable 2, none without either.
TEST_F(RAM_LISTS, YuldrinClock0InputEnable) {
  // The initializer lists refer to arrays that live as long as the table because the rows are
  // initialized in place. Filling a row from a list returned by a function would leave it pointing
  // at an array that is gone.
  const struct {
    std::initializer_list<CDB_RAM_FLAG_ENUM> enables;
    const char* value;
  } table[] = {{{}, WYS_DV_NONE}, {{CDB_RAM_INPUT_ENA2}, WYS_CORIEL_EC_ENA2},
               {{CDB_RAM_INPUT_ENA0, CDB_RAM_INPUT_ENA2}, WYS_CORIEL_EC_ENA0}};
  int n = 0;
  for (const auto& row : table) {
    CDB_ATOM_NODE* m = ram(CDB_ATOM_EC_88_ENUM, "y" + std::to_string(n++));
    geometry(m);
    CDB_RAM_FLAG_SET flags{CDB_RAM_BIDIR_DUAL_PORT};
    for (const CDB_RAM_FLAG_ENUM f : row.enables) flags.set(f);
    CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, flags);
    cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
    // The first row expects the entry to be present with the value none, so the starting value
    // must differ from "none" or a missing entry would pass.
    std::string value = "(absent)";
    for (const P& p : list(m))
      if (p.get_name() == WYS_CORIEL_EC_CLK0_INPUT_CLOCK_ENABLE) value = p.get_string_value();
    // The number of enables, 0, 1 or 2, is different for each row and so identifies the one that
    // failed.
    EXPECT_EQ(value, row.value) << row.enables.size() << " enables";
  }
}

TEST_F(RAM_LISTS, HalvrinEndsWithTheNetworkOnChip) {
  CDB_ATOM_NODE* m = ram(CDB_ATOM_HALVRIN_M20K_ENUM, "h");
  geometry(m);
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_SIMPLE_QUAD_PORT});
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_OLD_DATA});
  CUT_RAM_UTIL::set_address2_width(m, CDB_RAM_PORT_A, 5);
  CUT_RAM_UTIL::set_address2_width(m, CDB_RAM_PORT_B, 4);
  // A quad-port block reads the feed-through mode from this attribute; the third entry, l[2], is
  // expected to show it as old data.
  CUT_RAM_UTIL::set_mixed_port_feed_through_mode(m, CDB_RAM_FEED_THROUGH_OLD_DATA);
  CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(m, CDB_ECC_PIPELINE_STAGE_ENABLED_ENUM(0));
  CUT_RAM_UTIL::set_unoc_group_id(m, 3);
  CUT_RAM_UTIL::set_unoc_data_latency(m, 2);
  CUT_RAM_UTIL::set_unoc_mcg_subgroup_id(m, 1);
  CUT_RAM_UTIL::set_unoc_index_within_group(m, 7);
  // The bits are listed with the first one rightmost: {true, true, false} becomes "011". Three
  // bits that read the same in both directions would not show a reversal.
  CUT_RAM_UTIL::set_unoc_beats_value(m, {true, true, false});
  const std::vector<P> l = list(m);
  ASSERT_GE(l.size(), 2u);
  // The positions are counted from the end because the entries before them vary with mode and
  // flags. The beats value comes just ahead of the index within the group.
  EXPECT_EQ(l[l.size() - 2].get_name(), WYS_VRN_EC_UNOC_BEATS_VALUE);
  EXPECT_EQ(l[l.size() - 2].get_type(), P::BIT_VECTOR);
  EXPECT_EQ(l[l.size() - 2].get_string_value(), "011");
  EXPECT_EQ(l.back().get_name(), WYS_VRN_EC_UNOC_INDEX_WITHIN_GROUP);
  EXPECT_EQ(l.back().get_int_value(), 7);
  EXPECT_EQ(l[2].get_string_value(), WYS_VRN_EC_MIXED_PORT_FEED_OLD);
  // The nine family entries follow the ECC pipeline stage, then the five network-on-chip entries.
  const std::vector<std::string> tail = {"ecc_pipeline_stage_enabled", "enable_ecc_encoder_bypass",
                                         "enable_force_to_zero",      "enable_coherent_read",
                                         "port_a_rdaddress_clear",    "port_b_rdaddress_clear",
                                         "optimization_option",       "enable_unoc",
                                         "enable_unoc_place_contiguous", "unoc_clock_switchover_mode"};
  // The window below is computed with unsigned subtraction, so a list shorter than 10 + 5 = 15
  // entries would wrap around to a huge index. The assertion ends the test before that.
  ASSERT_GE(l.size(), tail.size() + 5);
  std::vector<std::string> held;
  // Copies the ten names that end five entries before the end of the list, so for a list of 60
  // entries the indexes 45 to 54.
  for (size_t i = l.size() - tail.size() - 5; i < l.size() - 5; ++i) held.push_back(l[i].get_name());
  EXPECT_EQ(held, tail);
}

// One entry per row of the M20K list's value rules, family by family: the operation mode, the
// output clears, read-during-write, feed-through (from port B's flags or from the getter), the
// initialization file, the port B register clocks and the clock enables. The Dravon block keeps one
// flag set for both ports, so its rows give the same flags to both. An entry "-" is absent.
TEST_F(RAM_LISTS, EntriesByFamilyAndFlags) {
  using F = std::vector<CDB_RAM_FLAG_ENUM>;
  constexpr CDB_ATOM_TYPE dravon = CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, pelgar = CDB_ATOM_PELGAR_RAM_BLOCK_ENUM,
                          halvrin = CDB_ATOM_HALVRIN_M20K_ENUM, yuldrin = CDB_ATOM_EC_88_ENUM;
  // The field is an int so that it can hold this marker beside the feed-through enumerators. Rows
  // with it leave the attribute unset, which shows that their result comes from the flags.
  constexpr int k_no_getter = -1;
  // Only the entries named in a row are compared, so a row says nothing about the rest of its
  // list. The text in "what" is printed with a failure and should state the rule the row stands
  // for.
  struct ROW {
    const char* what;
    CDB_ATOM_TYPE type;
    F a, b;
    int getter_feed;  // the mixed-port feed-through attribute, or k_no_getter
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // Where a row sets both sources of the feed-through mode, the operation mode decides between
  // them. In simple dual port the flags of port B win: the getter holds old data, yet new_a_old_b
  // is expected. In bidirectional and quad-port mode the getter wins over port B's old-data flag.
  // Among enables for the same clock the lower number wins, so core enables 1 and 3 give ena1. For
  // Yuldrin's port A the synchronous clear 0 comes before the asynchronous clear 0, and for port B
  // clear 0 comes before clear 1.
  const ROW rows[] = {
      {"Dravon clears on clear 1, address clear 0, NBE read", dravon,
       {CDB_RAM_DUAL_PORT, CDB_RAM_MIXED_PORT_OLD_DATA, CDB_RAM_CLEAR_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT_CLR1,
        CDB_RAM_CLEAR_ADDRESS, CDB_RAM_NEW_DATA_WITH_NBE_READ},
       {}, k_no_getter,
       {{"mixed_port_feed_through_mode", "old_data"}, {"port_a_data_out_clear", "clear1"},
        {"port_b_data_out_clear", "clear1"}, {"port_a_address_clear", "clear0"}, {"port_b_address_clear", "clear0"},
        {"port_a_read_during_write_mode", "new_data_with_nbe_read"},
        {"port_b_read_during_write_mode", "new_data_with_nbe_read"}}},
      {"Dravon clear 0, address clear 1, port B registers, clock 1 enables", dravon,
       {CDB_RAM_DUAL_PORT, CDB_RAM_MIXED_PORT_DONT_CARE, CDB_RAM_CLEAR_DATA_OUT, CDB_RAM_CLEAR_ADDRESS,
        CDB_RAM_CLEAR_ADDRESS_CLR1, CDB_RAM_NEW_DATA_NO_NBE_READ, CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK1,
        CDB_RAM_REG_WRITE_ENABLE, CDB_RAM_REG_BYTE_MASK, CDB_RAM_BYTE_MASK_CLOCK1, CDB_RAM_REG_ADDRESS,
        CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_INPUT_ENA3, CDB_RAM_CORE_ENA1, CDB_RAM_CORE_ENA3},
       {}, k_no_getter,
       {{"mixed_port_feed_through_mode", "dont_care"}, {"port_a_data_out_clear", "clear0"},
        {"port_a_address_clear", "clear1"}, {"port_a_read_during_write_mode", "new_data_no_nbe_read"},
        {"port_b_data_in_clock", "clock1"}, {"port_b_address_clock", "clock1"}, {"port_b_write_enable_clock", "clock0"},
        {"port_b_read_enable_clock", "-"}, {"port_b_byte_enable_clock", "clock1"},
        {"clk1_input_clock_enable", "ena3"}, {"clk1_core_clock_enable", "ena1"}, {"clk0_input_clock_enable", "-"},
        {"clk0_output_clock_enable", "-"}}},
      {"Dravon clock 1 enables need the address registered on clock 1", dravon,
       {CDB_RAM_DUAL_PORT, CDB_RAM_MIXED_PORT_OLD_DATA, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA1, CDB_RAM_CORE_ENA1,
        CDB_RAM_CORE_ENA0},
       {}, k_no_getter,
       {{"clk1_input_clock_enable", "-"}, {"clk1_core_clock_enable", "-"}, {"clk0_core_clock_enable", "ena0"},
        {"port_b_address_clock", "clock0"}}},
      {"Dravon single port wins over dual port", dravon, {CDB_RAM_DUAL_PORT, CDB_RAM_SINGLE_PORT}, {}, k_no_getter,
       {{"operation_mode", "single_port"}, {"mixed_port_feed_through_mode", "-"}, {"port_b_data_width", "-"}}},
      {"Yuldrin single port on port B only", yuldrin, {CDB_RAM_DUAL_PORT}, {CDB_RAM_SINGLE_PORT}, k_no_getter,
       {{"operation_mode", "single_port"}, {"mixed_port_feed_through_mode", "-"}}},
      {"Pelgar has no single port: a ROM flag on port B makes a ROM", pelgar, {CDB_RAM_DUAL_PORT},
       {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT}, k_no_getter, {{"operation_mode", "rom"}}},
      {"Pelgar bidirectional: feed-through from the getter, asynchronous clear", pelgar,
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_CLEAR_DATA_OUT}, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_MIXED_PORT_OLD_DATA},
       CDB_RAM_FEED_THROUGH_NEW_DATA,
       {{"operation_mode", "bidir_dual_port"}, {"mixed_port_feed_through_mode", "new_a_old_b"},
        {"port_a_data_out_clear", "aclr"}, {"port_b_data_out_clear", "none"}}},
      {"Pelgar simple dual port: new data with NBE read on port B, output enable 0 on port B", pelgar,
       {CDB_RAM_DUAL_PORT},
       {CDB_RAM_NEW_DATA_WITH_NBE_READ, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_ENA0, CDB_RAM_CLEAR_DATA_OUT,
        CDB_RAM_SCLEAR_DATA_OUT},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       {{"mixed_port_feed_through_mode", "new_a_old_b"}, {"port_b_data_out_clock", "clock0"},
        {"port_b_data_out_clear", "sclr"}, {"clk0_output_clock_enable", "ena0"},
        {"clk1_output_clock_enable", "none"}}},
      {"Pelgar output enable 1 on port B, clock 1 input enable with port B's address on clock 1", pelgar,
       {CDB_RAM_DUAL_PORT, CDB_RAM_INPUT_ENA0},
       {CDB_RAM_MIXED_PORT_OLD_DATA, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_ENA1,
        CDB_RAM_REG_ADDRESS, CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_INPUT_ENA1},
       k_no_getter,
       {{"mixed_port_feed_through_mode", "old_data"}, {"clk0_input_clock_enable", "ena0"},
        {"clk1_input_clock_enable", "ena1"}, {"clk1_output_clock_enable", "ena1"}, {"clk0_output_clock_enable", "none"},
        {"port_b_address_clock", "clock1"}}},
      {"Pelgar input enable 1 without port B's address on clock 1", pelgar, {CDB_RAM_DUAL_PORT},
       {CDB_RAM_MIXED_PORT_OLD_DATA, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA1}, k_no_getter,
       {{"clk1_input_clock_enable", "none"}}},
      {"Pelgar ECC in simple dual port", pelgar, {CDB_RAM_DUAL_PORT, CDB_RAM_ECC}, {CDB_RAM_MIXED_PORT_DONT_CARE},
       k_no_getter, {{"enable_ecc", "true"}}},
      {"Pelgar ECC flag in true dual port lists no ECC enable", pelgar, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_ECC},
       {CDB_RAM_BIDIR_DUAL_PORT}, CDB_RAM_FEED_THROUGH_OLD_DATA,
       {{"enable_ecc", "-"}, {"mixed_port_feed_through_mode", "old_data"}}},
      {"Pelgar initialization file on port B, power-up uninitialized", pelgar,
       {CDB_RAM_DUAL_PORT, CDB_RAM_INIT_FILE, CDB_RAM_POWER_UP_UNINITIALIZED}, {CDB_RAM_MIXED_PORT_DONT_CARE},
       k_no_getter,
       {{"init_file", "m.mif"}, {"init_file_layout", "port_b"}, {"power_up_uninitialized", "true"}}},
      {"Halvrin quad port: feed-through from the getter, address2 widths", halvrin, {CDB_RAM_SIMPLE_QUAD_PORT},
       {CDB_RAM_MIXED_PORT_OLD_DATA}, CDB_RAM_FEED_THROUGH_DONT_CARE,
       {{"operation_mode", "quad_port"}, {"mixed_port_feed_through_mode", "dont_care"},
        {"port_a_address2_width", "5"}, {"port_b_address2_width", "4"}}},
      {"Yuldrin simple dual port: feed-through from port B's flags, port A ignores synchronous clear 1", yuldrin,
       {CDB_RAM_DUAL_PORT, CDB_RAM_DATA_OUT_SCLR1, CDB_RAM_NEW_DATA_NO_NBE_READ},
       {CDB_RAM_MIXED_PORT_OLD_DATA, CDB_RAM_DATA_OUT_ACLR1}, CDB_RAM_FEED_THROUGH_NEW_DATA,
       {{"mixed_port_feed_through_mode", "old_data"}, {"port_a_data_out_clear", "none"},
        {"port_b_data_out_clear", "aclr1"}, {"port_a_read_during_write_mode", "new_data_no_nbe_read"},
        {"port_b_read_during_write_mode", "-"}}},
      {"Yuldrin simple dual port: new data on port B", yuldrin, {CDB_RAM_DUAL_PORT, CDB_RAM_DATA_OUT_SCLR0,
                                                                 CDB_RAM_DATA_OUT_ACLR0},
       {CDB_RAM_NEW_DATA_WITH_NBE_READ, CDB_RAM_DATA_OUT_ACLR0, CDB_RAM_DATA_OUT_ACLR1}, k_no_getter,
       {{"mixed_port_feed_through_mode", "new_a_old_b"}, {"port_a_data_out_clear", "sclr0"},
        {"port_b_data_out_clear", "aclr0"}}},
      {"Yuldrin bidirectional: getter, port B register clocks, core enables", yuldrin,
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_DATA_OUT_ACLR1, CDB_RAM_CORE_ENA2},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_REG_READ_ENABLE, CDB_RAM_READ_ENABLE_CLOCK1, CDB_RAM_CORE_ENA3,
        CDB_RAM_REG_DATA_IN, CDB_RAM_REG_WRITE_ENABLE, CDB_RAM_REG_BYTE_MASK, CDB_RAM_BYTE_MASK_CLOCK1,
        CDB_RAM_DATA_OUT_SCLR0},
       CDB_RAM_FEED_THROUGH_NEW_DATA,
       {{"mixed_port_feed_through_mode", "new_a_old_b"}, {"port_a_data_out_clear", "aclr1"},
        {"port_b_data_out_clear", "sclr0"}, {"port_b_data_in_clock", "clock0"},
        {"port_b_write_enable_clock", "clock0"}, {"port_b_read_enable_clock", "clock1"},
        {"port_b_byte_enable_clock", "clock1"}, {"clk0_core_clock_enable", "ena2"},
        {"clk1_core_clock_enable", "ena3"}}},
      {"Yuldrin core enable 1 before 3, not without the read enable on clock 1", yuldrin,
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_CORE_ENA0, CDB_RAM_CORE_ENA2},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_REG_READ_ENABLE, CDB_RAM_READ_ENABLE_CLOCK1, CDB_RAM_CORE_ENA1,
        CDB_RAM_CORE_ENA3, CDB_RAM_REG_ADDRESS, CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_INPUT_ENA3},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       {{"clk0_core_clock_enable", "ena0"}, {"clk1_core_clock_enable", "ena1"}, {"clk1_input_clock_enable", "ena3"}}},
      {"Yuldrin core enable 1 with the read enable on clock 0", yuldrin, {CDB_RAM_BIDIR_DUAL_PORT},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_REG_READ_ENABLE, CDB_RAM_CORE_ENA1}, CDB_RAM_FEED_THROUGH_OLD_DATA,
       {{"clk1_core_clock_enable", "none"}, {"port_b_read_enable_clock", "clock0"}}},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* m = ram(row.type, "ef" + std::to_string(n++));
    geometry(m);
    // The name b already belongs to the fixture's netlist builder, hence b_flags for port B.
    CDB_RAM_FLAG_SET a, b_flags;
    for (CDB_RAM_FLAG_ENUM f : row.a) a.set(f);
    for (CDB_RAM_FLAG_ENUM f : row.b) b_flags.set(f);
    // A second call for port B would act on the same flags, so only port A is set. The Dravon rows
    // leave their port B flags empty, and anything written there would be ignored.
    if (row.type == dravon) {
      CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, a);
    } else {
      CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, a);
      CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, b_flags);
    }
    CGA_INTERFACE* cga = cga_current_interface();
    // The attribute is written only when a row asks for it, so the other rows run with it unset.
    if (row.getter_feed != k_no_getter) cga->set_enum_data(m, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, row.getter_feed);
    cga->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
    // The attribute that holds the file name is looked up for the atom, so one line serves all
    // four families. The row with the initialization file is the only one that also sets
    // CDB_RAM_INIT_FILE and checks the name.
    cga->set_string_data(m, cdb_ram_init_file_attr(m), "m.mif");
    // The content view names the port whose layout the file follows; with port B the row expects
    // init_file_layout to be "port_b".
    if (a.is_set(CDB_RAM_INIT_FILE)) CUT_RAM_UTIL::set_content_view(m, CDB_RAM_PORT_B);
    // The second address widths are given only to quad-port blocks, with different values, 5 and
    // 4, so that swapped ports would be noticed.
    if (a.is_set(CDB_RAM_SIMPLE_QUAD_PORT)) {
      CUT_RAM_UTIL::set_address2_width(m, CDB_RAM_PORT_A, 5);
      CUT_RAM_UTIL::set_address2_width(m, CDB_RAM_PORT_B, 4);
    }
    const std::vector<P> l = list(m);
    for (const auto& [name, value] : row.entries) {
      // Starts as the marker the rows use for an absent entry, so an entry that must be missing is
      // compared in the same way as one with a value.
      std::string held = "-";
      for (const P& p : l) {
        // The search stops at the first entry with the name, so a second entry of the same name
        // would go unnoticed here.
        if (p.get_name() != name) continue;
        held = p.get_type() == P::INTEGER ? p.get_value_text() : p.get_string_value();
        break;
      }
      EXPECT_EQ(held, value) << name << "\n" << dump(l);
    }
  }
}

// Each port's byte size is its own data width over its own mask width (a block with widths per
// port), the remainder dropped.
TEST_F(RAM_LISTS, ByteSizeOfEachPortFromItsOwnWidths) {
  CDB_ATOM_NODE* m = ram(CDB_ATOM_HALVRIN_M20K_ENUM, "bytes");
  geometry(m);
  // Port B leaves the common geometry: 18 over a mask of 4 is 4 with a remainder of 2, so a byte
  // size of 4. Port A keeps 40 over 4, which is 10. The results differ, so a list that used one
  // port's widths for both would fail.
  CUT_RAM_UTIL::set_data_width(m, CDB_RAM_PORT_B, 18);
  CUT_RAM_UTIL::set_byte_enable_mask_width(m, CDB_RAM_PORT_B, 4);
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT});
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_MIXED_PORT_OLD_DATA});
  cga_current_interface()->set_enum_data(m, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, 0);
  std::map<std::string, std::string> values;
  for (const P& p : list(m)) values[p.get_name()] = p.get_type() == P::INTEGER ? p.get_value_text() : p.get_string_value();
  EXPECT_EQ(values["port_a_byte_size"], "10");
  EXPECT_EQ(values["port_b_byte_enable_mask_width"], "4");
  EXPECT_EQ(values["port_b_byte_size"], "4");
}

// The Dravon block type "large" has no list; the initialization file's layout follows the content
// view, port A or port B.
TEST_F(RAM_LISTS, DravonLargeBlockAndFileLayout) {
  CDB_ATOM_NODE* m = ram(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "dl");
  geometry(m);
  CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_ROM, CDB_RAM_INIT_FILE});
  cga_current_interface()->set_string_data(m, cdb_ram_init_file_attr(m), "d.mif");
  // The block type is the only obstacle, since the mode and the file are already valid, so exactly
  // one error is expected.
  CUT_RAM_UTIL::set_block_type(m, CDB_RAM_BLOCK_TYPE_LARGE);
  {
    // The inner scope ends this capture before the lists further down are taken.
    platform::MSG_CAPTURE capture;
    list(m);
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR),
              std::vector<std::string>{"Atom \"dl\" of type \"CDB_ATOM_DRAVON_RAM_BLOCK_ENUM\" cannot be handled: "
                                       "its RAM settings cannot be listed (No large RAM blocks in Dravon)"});
  }
  // The type has to be changed back to one that can be listed, or each list in the loop would stop
  // at the same error.
  CUT_RAM_UTIL::set_block_type(m, CDB_RAM_BLOCK_TYPE_MEDIUM);
  for (const CDB_RAM_PORT_ENUM view : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
    CUT_RAM_UTIL::set_content_view(m, view);
    const std::vector<P> l = list(m);
    // The checks index up to l[4], so a list with fewer than five entries must end the test first.
    // The file's layout directly follows its name.
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[1].get_string_value(), WYS_DRAVON_RAM_BLOCK);
    EXPECT_EQ(l[3].get_name(), "init_file");
    EXPECT_EQ(l[3].get_string_value(), "d.mif");
    EXPECT_EQ(l[4].get_string_value(), view == CDB_RAM_PORT_A ? "port_a" : "port_b");
  }
}

// With the extended settings the Dravon list names each port A input the block lacks: the data and
// address widths of 0, the write enable unconnected, the byte-enable mask width of 0.
TEST_F(RAM_LISTS, DravonExtendedNamesAbsentPortAInputs) {
  struct CASE {
    unsigned data_width, address_width, mask_width;
    bool write_enable_connected;
    // The clock entries expected by name and in list order; an input that the block has must not
    // appear.
    std::vector<std::string> absent;
  };
  // The first case lacks all four inputs and the second lacks none. The third sets only the
  // address width to 0 and must name the address clock alone, which shows that the inputs are
  // judged separately.
  const CASE cases[] = {
      {0, 0, 0, false,
       {"port_a_data_in_clock", "port_a_address_clock", "port_a_write_enable_clock", "port_a_byte_enable_clock"}},
      {8, 3, 1, true, {}},
      {8, 0, 1, true, {"port_a_address_clock"}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    CDB_ATOM_NODE* m = ram(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "dx" + std::to_string(n++));
    geometry(m);
    // These calls replace port A's values from geometry(), which are all above 0, and so have to
    // come after it.
    CUT_RAM_UTIL::set_data_width(m, CDB_RAM_PORT_A, c.data_width);
    CUT_RAM_UTIL::set_address_width(m, CDB_RAM_PORT_A, c.address_width);
    CUT_RAM_UTIL::set_byte_enable_mask_width(m, CDB_RAM_PORT_A, c.mask_width);
    // The counter was already raised when the atom was named, so atom "dx1" is driven by "we2".
    // The names only need to be distinct within the netlist.
    if (c.write_enable_connected) b.wire(b.lut("we" + std::to_string(n), 1), DB_COMB_OUT, m, DB_PORT_A_WRITE_ENABLE);
    CUT_RAM_UTIL::set_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_ROM});
    std::vector<std::string> absent;
    for (const P& p : list(m, true)) {
      // Picks the names that start with "port_a_" and end in "_clock". The size test keeps size()
      // - 6 from wrapping below zero. The output clock is left out because it does not belong to
      // an input.
      if (p.get_name().rfind("port_a_", 0) == 0 && p.get_name().size() > 6 &&
          p.get_name().compare(p.get_name().size() - 6, 6, "_clock") == 0 && p.get_name() != "port_a_data_out_clock") {
        EXPECT_EQ(p.get_string_value(), WYS_DV_NONE) << p.get_name();
        absent.push_back(p.get_name());
      }
    }
    EXPECT_EQ(absent, c.absent) << n;
  }
}

// MLAB ------------------------------------------------------------------------------------------

struct MLAB_LISTS : RAM_LISTS {
  // Members of this derived fixture are destroyed before those of RAM_LISTS, so the name space
  // goes away while the netlist builder still exists. A test that gives the netlist this name
  // space must take it away again before it ends.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};

  // Gives the atom a starting set of attributes for its list; a test then overwrites only those it
  // is about. The name is also made in the name space, where
  // ConstrainedFeedThroughIsForcedWithAWarning later puts an assignment on it.
  CDB_ATOM_NODE* mlab(CDB_ATOM_TYPE type, const std::string& name) {
    CDB_ATOM_NODE* m = b.atom(type, name, {}, {{DB_PORT_B_DATA_OUT, 0}});
    platform::test::make_name(ns, name);
    CGA_INTERFACE* cga = cga_current_interface();
    cga->set_enum_data(m, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, 1);
    cga->set_string_data(m, CGA_STRING_MIF_FILENAME, "m.mif");
    // The byte-enable mask width is among the values set to 0, and that keeps the two byte entries
    // out of the list until a test raises it. The byte size is therefore not visible at first,
    // although it is set to 8 below.
    for (CGA_UINT_DATA_ENUM id : {CGA_UINT_LOGICAL_RAM_DEPTH, CGA_UINT_LOGICAL_RAM_WIDTH, CGA_UINT_ADDRESS_WIDTH,
                                  CGA_UINT_FIRST_BIT_NUMBER, CGA_UINT_DATA_WIDTH, CGA_UINT_FIRST_ADDRESS,
                                  CGA_UINT_LAST_ADDRESS, CGA_UINT_BYTE_ENA_MASK_WIDTH}) {
      cga->set_uint_data(m, id, 0);
    }
    cga->set_uint_data(m, CGA_UINT_BYTE_SIZE, 8);
    return m;
  }
  // The MLAB lists read the RAM's common flag item.
  static void common_flags(CDB_ATOM_NODE* m, std::initializer_list<CDB_RAM_FLAG_ENUM> flags) {
    // A flag's number gives its place: flag 37 would go to word 37 / 32 = 1, bit 37 % 32 = 5.
    // Three words have room for flags 0 to 95. The words start at zero, so each call hands over a
    // complete set and a caller must repeat the flags it wants to keep.
    uint32_t words[3] = {0, 0, 0};
    for (CDB_RAM_FLAG_ENUM f : flags) words[f / 32] |= 1u << (f % 32);
    // A failed assertion leaves only this helper and the calling test goes on. Such an assertion
    // also requires the function to return void.
    ASSERT_TRUE(cga_current_interface()->set_flag_words(m, CGA_FLAG_RAM_FLAGS, words, k_cdb_ram_flag_count));
  }
  static std::vector<std::string> names(const std::vector<P>& l) {
    std::vector<std::string> out;
    for (const P& p : l) out.push_back(p.get_name());
    return out;
  }
};

TEST_F(MLAB_LISTS, ByteEnablesRegisterAndLogicalName) {
  CDB_ATOM_NODE* m = mlab(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab");
  // The register flag accounts for output_clock at index 9 and the clear flag for output_clear at
  // index 10. No clock flag is given, and the output register is still listed on clock 1.
  common_flags(m, {CDB_RAM_REG_DATA_OUT, CDB_RAM_SCLEAR_DATA_OUT});
  const std::vector<std::string> expected = {"mixed_port_feed_through_mode", "init_file", "logical_ram_depth",
                                             "logical_ram_width", "address_width", "first_bit_number", "data_width",
                                             "first_address", "last_address", "output_clock", "output_clear",
                                             "logical_ram_name"};
  std::vector<P> l = list(m);
  EXPECT_EQ(names(l), expected);
  EXPECT_EQ(l[1].get_string_value(), "m.mif");
  EXPECT_EQ(l[9].get_string_value(), WYS_DV_CLOCK1);
  EXPECT_EQ(l[10].get_string_value(), "sclear");
  EXPECT_EQ(l[11].get_string_value(), "mlab");

  // A mask width above 0 inserts two entries directly after last_address, which is at index 8.
  // They take indexes 9 and 10 and push the output clock from 9 to 11.
  cga_current_interface()->set_uint_data(m, CGA_UINT_BYTE_ENA_MASK_WIDTH, 2);
  l = list(m);
  EXPECT_EQ(l[9].get_name(), "byte_enable_mask_width");
  EXPECT_EQ(l[10].get_name(), "byte_size");
  EXPECT_EQ(l[10].get_int_value(), 8);

  // Dravon has no synchronous-clear branch; a plain clear wins everywhere.
  CDB_ATOM_NODE* d = mlab(CDB_ATOM_DRAVON_MLAB_ENUM, "dmlab");
  // Without an output register there is no output_clock entry, so once a clear is listed it stands
  // at index 9, right after last_address.
  common_flags(d, {CDB_RAM_SCLEAR_DATA_OUT});
  for (const P& p : list(d)) EXPECT_NE(p.get_name(), "output_clear");
  common_flags(d, {CDB_RAM_SCLEAR_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT});
  EXPECT_EQ(list(d).back().get_name(), "logical_ram_name");
  EXPECT_EQ(list(d)[9].get_string_value(), "clear");
}

// A netlist file may name an MLAB with a text the name tree refuses: the cell has no instance name,
// so no logical name. The list ends with an empty logical RAM name, and the error names the cell by
// its id, whether the tree was asked for the text (a netlist in no name space) or refused it when
// the netlist was named.
TEST_F(MLAB_LISTS, WithoutAnInstanceNameTheLogicalNameIsEmpty) {
  struct CASE {
    CDB_ATOM_TYPE type;
    const char* name;
    const char* logical_name;  // null: the cell's name is refused
  };
  // The refused names are the empty one, those with a control character and those with an empty
  // part beside a "|"; "core|ram" has two parts with text and is accepted. The first name is
  // written as two literals because a hex escape takes all the hex digits that follow, so "\x7fam"
  // would read the "a" as part of the number.
  const CASE cases[] = {
      {CDB_ATOM_DRAVON_MLAB_ENUM,
       "r\x7f"
       "am",
       nullptr},
      {CDB_ATOM_PELGAR_MLAB_ENUM, "", nullptr},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, "m\x01", nullptr},
      {CDB_ATOM_LUTRAM_87_ENUM, "m\t", nullptr},
      {CDB_ATOM_PELGAR_MLAB_ENUM, "a||m", nullptr},
      {CDB_ATOM_DRAVON_MLAB_ENUM, "m|", nullptr},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, "|m", nullptr},
      {CDB_ATOM_LUTRAM_87_ENUM, "core|ram", "core|ram"},
  };
  std::vector<CDB_ATOM_NODE*> atoms;
  // All atoms exist before the netlist is named, so the same cells are listed in both states and
  // naming the netlist meets the refused names.
  for (const CASE& c : cases) atoms.push_back(mlab(c.type, c.name));
  // The unnamed state has to come first, since the name space stays set on the netlist once it has
  // been given.
  for (const bool named : {false, true}) {
    if (named) b.netlist().set_namespace(ns);
    for (size_t i = 0; i < atoms.size(); ++i) {
      const CASE& c = cases[i];
      SCOPED_TRACE(testing::Message() << "atom " << i << (named ? " of a named netlist" : ""));
      // A new capture for each atom keeps the message counts separate.
      platform::MSG_CAPTURE capture;
      const std::vector<P> l = list(atoms[i]);
      ASSERT_FALSE(l.empty());
      EXPECT_EQ(l.back().get_name(), "logical_ram_name");
      EXPECT_EQ(l.back().get_string_value(), c.logical_name != nullptr ? c.logical_name : "");
      // An accepted name must produce no message of any kind, not merely no error.
      if (c.logical_name != nullptr) {
        EXPECT_TRUE(capture.messages().empty());
        continue;
      }
      // One message is required before element 0 is read. The list is still delivered in this
      // case, unlike the RAM block errors above, so both the list and the message are checked.
      ASSERT_EQ(capture.messages().size(), 1u);
      EXPECT_EQ(capture.messages()[0].id_name, "ECUT_UNNAMED_ATOM_CONTENT_NOT_SUPPORTED");
      EXPECT_EQ(capture.messages()[0].text,
                "Atom with id " + std::to_string(atoms[i]->get_id()) + " of type \"" +
                    cdb_atom_type_name(c.type) +
                    "\" cannot be handled: it has no instance name; its logical RAM name is empty");
    }
  }
  // The name space belongs to this fixture and is destroyed before the netlist, so the netlist
  // must not keep pointing at it.
  b.netlist().set_namespace(nullptr);
}

// The output-clear entry of each family's MLAB: "clear" wins; only Dravon has no "sclear".
TEST_F(MLAB_LISTS, OutputClearByFamily) {
  struct CASE {
    CDB_ATOM_TYPE type;
    std::initializer_list<CDB_RAM_FLAG_ENUM> flags;
    const char* clear;  // nullptr: no output-clear entry
  };
  // The two rows with both flags give them in opposite order and both expect "clear", so the
  // result does not depend on the order of setting. The Pelgar row without flags shows that the
  // entry is left out and not listed as "none".
  const CASE cases[] = {
      {CDB_ATOM_DRAVON_MLAB_ENUM, {CDB_RAM_SCLEAR_DATA_OUT}, nullptr},
      {CDB_ATOM_DRAVON_MLAB_ENUM, {CDB_RAM_CLEAR_DATA_OUT}, "clear"},
      {CDB_ATOM_PELGAR_MLAB_ENUM, {CDB_RAM_SCLEAR_DATA_OUT}, "sclear"},
      {CDB_ATOM_PELGAR_MLAB_ENUM, {}, nullptr},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, {CDB_RAM_SCLEAR_DATA_OUT}, "sclear"},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, {CDB_RAM_SCLEAR_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT}, "clear"},
      {CDB_ATOM_LUTRAM_87_ENUM, {CDB_RAM_SCLEAR_DATA_OUT}, "sclear"},
      {CDB_ATOM_LUTRAM_87_ENUM, {CDB_RAM_CLEAR_DATA_OUT, CDB_RAM_SCLEAR_DATA_OUT}, "clear"},
  };
  int n = 0;
  for (const CASE& c : cases) {
    const std::string name = "cmlab" + std::to_string(n++);
    CDB_ATOM_NODE* m = mlab(c.type, name);
    common_flags(m, c.flags);
    // Being found is recorded apart from the value, so an entry with an empty text still counts as
    // present when none is expected.
    const char* held = nullptr;
    std::string value;
    for (const P& p : list(m)) {
      if (p.get_name() == "output_clear") {
        held = "found";
        value = p.get_string_value();
      }
    }
    if (c.clear == nullptr) {
      EXPECT_EQ(held, nullptr) << name;
    } else {
      EXPECT_EQ(value, c.clear) << name;
    }
  }
}

TEST_F(MLAB_LISTS, ConstrainedFeedThroughIsForcedWithAWarning) {
  // The setting is always forced; only a mode other than "don't care" is worth a warning, and the
  // mode is compared by its value text.
  struct CASE {
    CDB_RAM_FEED_THROUGH_MODE_ENUM mode;
    size_t warnings;
  };
  const CASE cases[] = {{CDB_RAM_FEED_THROUGH_OLD_DATA, 1u},
                        {CDB_RAM_FEED_THROUGH_NEW_DATA, 1u},
                        {CDB_RAM_FEED_THROUGH_DONT_CARE, 0u}};
  int n = 0;
  for (const CASE& c : cases) {
    const std::string name = "fmlab" + std::to_string(n++);
    CDB_ATOM_NODE* m = mlab(CDB_ATOM_HALVRIN_MLAB_ENUM, name);
    // Replaces the feed-through value that mlab() set, so that each case runs with its own mode.
    cga_current_interface()->set_enum_data(m, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, c.mode);
    // The assignment is tied to this atom's name, and each case has a name of its own, so settings
    // from earlier cases do not apply to later atoms.
    platform::test::add_assignment(ns, ACF_VAR_CONSTRAINED_FEEDTHROUGH, "ON", name);
    // Opened after the assignment is made, so only messages from taking the list are counted.
    platform::MSG_CAPTURE capture;
    const std::vector<P> l = list(m);
    // An ordinary MLAB list starts with the feed-through mode. When the mode is forced, that entry
    // is gone from the front, which leaves init_file first, and the forced entry is the last one,
    // after the logical name.
    EXPECT_EQ(l.front().get_name(), "init_file") << name;
    EXPECT_EQ(l.back().get_name(), "mixed_port_feed_through_mode") << name;
    EXPECT_EQ(l.back().get_string_value(), WYS_VRN_EC_MIXED_PORT_FEED_CONSTRAINED_DONT_CARE) << name;
    // The exact count also covers the "don't care" case, where the mode is forced without a
    // message. It must hold before element 0 is read.
    ASSERT_EQ(capture.messages().size(), c.warnings) << name;
    if (c.warnings != 0) {
      EXPECT_EQ(capture.messages()[0].id, 21206u) << name;
    }
  }
}

// With "cut_dump_ram_mif" the list shows the contents on the debug channel, as deep as the slice's
// address range (first to last address).
TEST_F(MLAB_LISTS, ContentsDumpTakesTheSliceDepth) {
  CDB_ATOM_NODE* m = mlab(CDB_ATOM_PELGAR_MLAB_ENUM, "dump");
  CGA_INTERFACE* cga = cga_current_interface();
  // Addresses 4 to 7 make a slice 7 - 4 + 1 = 4 deep, and the 8 content bits fill two such slices.
  // Starting at 4 and not at 0 shows that the depth is a difference and not simply the last
  // address plus one.
  cga->set_uint_data(m, CGA_UINT_FIRST_ADDRESS, 4);
  cga->set_uint_data(m, CGA_UINT_LAST_ADDRESS, 7);
  ASSERT_TRUE(cga->set_bitvec_data(m, CGA_BITVEC_MEM_CONTENTS, {true, false, false, false, false, true, false, false}));
  // The override and the debug level reach beyond this test, so both are reset right after the
  // list is taken. No assertion stands in between, which means a failing check cannot leave them
  // switched on.
  platform::cfg_set_override("cut_dump_ram_mif", "on");
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  list(m);
  platform::msg_debug_enable("CUT", 0);
  platform::cfg_clear_override("cut_dump_ram_mif");
  std::vector<std::string> lines;
  for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  // The line is searched for among all captured debug lines, so other output on the channel does
  // not disturb the check; the lines are printed if it is missing.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HRAM content vec size = 8, slice size = 4"), lines.end())
      << ::testing::PrintToString(lines);
}

// The dump of a depth of 0 (the last address below the first) lists the bits without dividing.
TEST(MlabDump, ContentsTextBySliceDepth) {
  // Each line of text holds as many bits as the depth, in their given order: 8 bits at depth 4
  // make two lines, and 3 bits at depth 1 make three. A depth of 0 or below puts all the bits on
  // one line. Without bits the text is a single newline and not empty.
  const struct {
    std::vector<bool> bits;
    int depth;
    const char* text;
  } cases[] = {
      {{true, false, false, false, false, true, false, false}, 4, "1000\n0100\n"},
      {{true, false, true}, 0, "101\n"},
      {{true, false, true}, -5, "101\n"},
      {{}, 4, "\n"},
      {{true, true, true}, 1, "1\n1\n1\n"},
  };
  // The function takes plain bits and a depth, so this runs without a netlist or an atom, and
  // depths that are awkward to reach through attributes can be given directly.
  for (const auto& c : cases) EXPECT_EQ(cut_param_lutram_contents_text(c.bits, c.depth), c.text);
}

}  // namespace
