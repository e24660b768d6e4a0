// DSP blocks as a netlist file may hold them: attribute values outside the known ones and attributes
// the block lacks, loaded from netlist text. The checks report such a block and go on; the queries
// answer without an internal error.
#include <functional>
#include <memory>
#include <string>

#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace dsp_test {
namespace {

class CutMacLoadedDesigns : public DSP_TEST {
 protected:
  // A block that passes every check of the facade: operand sources "input", every flag the checks
  // read set, the inputs of its multipliers driven (AX and AY; BX and BY too in a mode with two).
  // Its registers are unused.
  CDB_ATOM_NODE* block(NETLIST_BUILDER& nb, CDB_ATOM_TYPE type, int mode = CDB_MAC_MODE_M18X18_FULL) {
    std::vector<CDB_IPORT_SLOT> in;
    const std::vector<PORT_BITS> in_ports = {{DB_AX, 18}, {DB_AY, 18},   {DB_AZ, 18}, {DB_BX, 18},
                                             {DB_BY, 18}, {DB_CLOCK, 3}, {DB_ENA, 3}, {DB_CLEAR, 2}};
    for (const PORT_BITS& p : in_ports) {
      for (unsigned i = 0; i < p.bits; ++i) {
        in.push_back({static_cast<DB_INPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
      }
    }
    std::vector<CDB_OPORT_SLOT> out;
    for (unsigned short i = 0; i < 4; ++i) out.push_back({DB_RESULTA, i});
    CDB_ATOM_NODE* atom = nb.atom(type, "dsp", in, out);
    set_enum(atom, CGA_ENUM_OPERATION_MODE, mode);
    set_checked_attributes(atom);
    std::vector<DB_INPUT_PORT_TYPE> driven = {DB_AX, DB_AY};
    if (mode == CDB_MAC_MODE_M18X18_SUMOF2) {
      set_uint(atom, CGA_UINT_BX_WIDTH, 18);
      set_uint(atom, CGA_UINT_BY_WIDTH, 18);
      driven.insert(driven.end(), {DB_BX, DB_BY});
    }
    CDB_ATOM_NODE* source = nb.lut("src", 1);
    for (DB_INPUT_PORT_TYPE port : driven) {
      for (unsigned short i = 0; i < 18; ++i) nb.wire(source, DB_COMB_OUT, atom, port, 0, i);
    }
    return atom;
  }
};

// The DSP block of a netlist read back.
CDB_ATOM_NODE* dsp_of(const CDB_ATOM_NETLIST& netlist) {
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_mac()) return const_cast<CDB_ATOM_NODE*>(atom);
  }
  return nullptr;
}

// Sets the value of an enum attribute as the text holds it.
std::function<void(std::string&)> enum_value(const std::string& name, const std::string& value) {
  return [name, value](std::string& text) {
    const std::string key = "\"" + name + "\":";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << name;
    const size_t from = at + key.size();
    const size_t to = text.find_first_of(",}", from);
    text.replace(from, to - from, value);
  };
}

struct FAMILY {
  int family;
  CDB_ATOM_TYPE type;
};
constexpr FAMILY k_pelgar{52, CDB_ATOM_MAC_52_ENUM};
constexpr FAMILY k_dravon{15, CDB_ATOM_DRAVON_MAC_ENUM};
constexpr FAMILY k_halvrin{29, CDB_ATOM_HALVRIN_MAC_ENUM};

// A clock (in Halvrin blocks, clock-enable) selection no register has, on an input, pipeline or
// output register: the register check reports it (the selection and its value) and the later
// checks, which read the selections as clocks, do not run.
TEST_F(CutMacLoadedDesigns, ClockSelectionsOutsideTheKnownOnesAreFindings) {
  struct CASE {
    FAMILY f;
    const char* attribute;
    const char* value;
  };
  const CASE cases[] = {
      {k_pelgar, "CGA_ENUM_AY_SCAN_IN_CLOCK", "6"},
      {k_pelgar, "CGA_ENUM_AZ_CLOCK", "9"},
      {k_pelgar, "CGA_ENUM_INPUT_PIPELINE_CLOCK", "6"},
      {k_pelgar, "CGA_ENUM_SECOND_PIPELINE_CLOCK", "4294967295"},
      {k_pelgar, "CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK", "100"},
      {k_pelgar, "CGA_ENUM_OUTPUT_CLOCK", "7"},
      {k_dravon, "CGA_ENUM_AY_SCAN_IN_CLOCK", "4294967295"},
      {k_dravon, "CGA_ENUM_AZ_CLOCK", "6"},
      {k_dravon, "CGA_ENUM_INPUT_PIPELINE_CLOCK", "9"},
      {k_dravon, "CGA_ENUM_SUB_PIPELINE_CLOCK", "6"},
      {k_halvrin, "CGA_ENUM_AX_CLKEN", "4294967295"},
      {k_halvrin, "CGA_ENUM_INPUT_PIPELINE_CLKEN", "5"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " = " + c.value);
    platform::CGA_SCOPED_FAMILY family(c.f.family);
    NETLIST_BUILDER nb("top");
    CDB_ATOM_NODE* written = block(nb, c.f.type);
    const int id = platform::cga_id_from_name(platform::CGA_KIND_ENUM, c.attribute);
    set_enum(written, static_cast<CGA_ENUM_DATA_ENUM>(id), 0);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = reload(nb.netlist(), enum_value(c.attribute, c.value));
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp_of(*read);
    ASSERT_NE(atom, nullptr);
    CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(c.f.family));
    clear_messages();
    EXPECT_FALSE(facade.is_legal(atom));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM});
    const std::string value = std::to_string(static_cast<int>(std::stoll(c.value)));
    ASSERT_EQ(posted_texts().size(), 1u);
    EXPECT_NE(posted_texts()[0].find(value), std::string::npos) << posted_texts()[0];
  }
}

// A mode no block of the family has (none, a floating-point one, one past the names, a negative
// one): the block has no multipliers and no recoverable share, and the check reports the mode.
TEST_F(CutMacLoadedDesigns, ModesOutsideTheKnownOnes) {
  struct CASE {
    FAMILY f;
    const char* mode;  // null: the block holds none
  };
  const CASE cases[] = {
      {k_pelgar, nullptr},      {k_pelgar, "3"},     {k_pelgar, "16"},  {k_pelgar, "99"},
      {k_pelgar, "4294967295"}, {k_dravon, nullptr}, {k_dravon, "35"},  {k_dravon, "1000"},
      {k_halvrin, nullptr},     {k_halvrin, "3"},    {k_halvrin, "16"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.mode != nullptr ? c.mode : "none");
    platform::CGA_SCOPED_FAMILY family(c.f.family);
    NETLIST_BUILDER nb("top");
    block(nb, c.f.type);
    const std::unique_ptr<CDB_ATOM_NETLIST> read =
        reload(nb.netlist(), c.mode != nullptr ? enum_value("CGA_ENUM_OPERATION_MODE", c.mode)
                                               : without("CGA_ENUM_OPERATION_MODE"));
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp_of(*read);
    ASSERT_NE(atom, nullptr);
    CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(c.f.family));
    EXPECT_EQ(facade.get_num_of_mult_elements(atom), 0u);
    EXPECT_EQ(facade.get_usage_estimation(atom), 1.0);
    clear_messages();
    EXPECT_FALSE(facade.is_legal(atom));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE});
  }
}

// A block without a flag or operand source that the checks read as present: the check reports that
// the block cannot be handled and names the attribute. Those of element B count only where the mode
// has it (m18x18_sumof2); in m18x18_full with one element their absence is no such finding.
TEST_F(CutMacLoadedDesigns, AttributesTheChecksNeed) {
  const DEV_PART_MANAGER parts;
  struct CASE {
    FAMILY f;
    const char* attribute;
    int mode;
    bool reported;
  };
  constexpr int full = CDB_MAC_MODE_M18X18_FULL;
  constexpr int sum = CDB_MAC_MODE_M18X18_SUMOF2;
  const CASE cases[] = {
      {k_pelgar, "CGA_BOOL_USE_CHAINADDER", full, true},
      {k_pelgar, "CGA_BOOL_AY_USE_SCAN_IN", full, true},
      {k_pelgar, "CGA_BOOL_BY_USE_SCAN_IN", full, true},
      {k_pelgar, "CGA_BOOL_SIGNED_MAX", full, true},
      {k_pelgar, "CGA_BOOL_SIGNED_MAY", full, true},
      {k_pelgar, "CGA_ENUM_OPERAND_SOURCE_MAX", full, true},
      {k_pelgar, "CGA_ENUM_OPERAND_SOURCE_MAY", full, true},
      {k_pelgar, "CGA_BOOL_SIGNED_MBX", sum, true},
      {k_pelgar, "CGA_BOOL_SIGNED_MBY", sum, true},
      {k_pelgar, "CGA_ENUM_OPERAND_SOURCE_MBX", sum, true},
      {k_pelgar, "CGA_ENUM_OPERAND_SOURCE_MBY", sum, true},
      {k_pelgar, "CGA_BOOL_SIGNED_MBY", full, false},
      {k_pelgar, "CGA_ENUM_OPERAND_SOURCE_MBY", full, false},
      {k_dravon, "CGA_BOOL_USE_CHAINADDER", full, true},
      {k_dravon, "CGA_BOOL_AY_USE_SCAN_IN", full, true},
      {k_dravon, "CGA_BOOL_BY_USE_SCAN_IN", full, true},
      {k_dravon, "CGA_BOOL_SIGNED_MAX", full, true},
      {k_dravon, "CGA_BOOL_SIGNED_MAY", full, true},
      {k_dravon, "CGA_ENUM_OPERAND_SOURCE_MAX", full, true},
      {k_dravon, "CGA_BOOL_SIGNED_MBX", sum, true},
      {k_dravon, "CGA_ENUM_OPERAND_SOURCE_MBY", sum, true},
      {k_dravon, "CGA_BOOL_SIGNED_MBX", full, false},
      // The Halvrin checks read the signedness flags as they come (absent: unsigned).
      {k_halvrin, "CGA_BOOL_USE_CHAINADDER", full, true},
      {k_halvrin, "CGA_BOOL_BY_USE_SCAN_IN", full, true},
      {k_halvrin, "CGA_ENUM_OPERAND_SOURCE_MAY", full, true},
      {k_halvrin, "CGA_ENUM_OPERAND_SOURCE_MBX", sum, true},
      {k_halvrin, "CGA_BOOL_SIGNED_MAX", full, false},
      {k_halvrin, "CGA_BOOL_SIGNED_MBY", sum, false},
  };
  for (const FAMILY& f : {k_pelgar, k_dravon, k_halvrin}) {
    platform::CGA_SCOPED_FAMILY family(f.family);
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(static_cast<DEV_FAMILY_ENUM>(f.family)));
    for (const CASE& c : cases) {
      if (c.f.family != f.family) continue;
      SCOPED_TRACE(std::to_string(c.f.family) + " " + c.attribute + " mode " + std::to_string(c.mode));
      NETLIST_BUILDER nb("top");
      block(nb, c.f.type, c.mode);
      const std::unique_ptr<CDB_ATOM_NETLIST> read = reload(nb.netlist(), without(c.attribute));
      ASSERT_TRUE(read);
      CDB_ATOM_NODE* atom = dsp_of(*read);
      ASSERT_NE(atom, nullptr);
      CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(c.f.family));
      clear_messages();
      const bool legal = facade.is_legal(atom);
      const std::string finding = std::string("Atom \"dsp\" of type \"") + cdb_atom_type_name(c.f.type) +
                                  "\" cannot be handled: it holds no " + c.attribute;
      if (c.reported) {
        EXPECT_FALSE(legal);
        EXPECT_EQ(posted_texts(), std::vector<std::string>{finding});
      } else {
        EXPECT_EQ(posted(finding), 0);
      }
    }
  }
}

// The questions a tool asks of a block answer whatever the block lacks or holds: an absent scan-in
// flag is off, an absent operand source reads as 0 (a coefficient), a mode without multipliers gives
// its inputs no natural width.
TEST_F(CutMacLoadedDesigns, QuestionsAnswerOnBlocksAsLoaded) {
  struct ROW {
    FAMILY f;
    const char* what;
    std::function<void(std::string&)> edit;
    std::function<unsigned(const CUT_MAC_UNIFIED_UTIL&, const CDB_ATOM_NODE*)> ask;
    unsigned answer;
  };
  const auto natural = [](DB_INPUT_PORT_TYPE port) {
    return [port](const CUT_MAC_UNIFIED_UTIL& mac, const CDB_ATOM_NODE* atom) {
      return mac.get_input_port_natural_width(atom, port);
    };
  };
  const auto y_source = [](const CUT_MAC_UNIFIED_UTIL& mac, const CDB_ATOM_NODE* atom) {
    CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_PREADDER;
    CDB_MAC_OP_SRC_ENUM y = CDB_MAC_OP_SRC_PREADDER;
    mac.get_operand_sources(atom, 0, &x, &y);
    return static_cast<unsigned>(y);
  };
  const auto signed_ay = [](const CUT_MAC_UNIFIED_UTIL& mac, const CDB_ATOM_NODE* atom) {
    return static_cast<unsigned>(mac.is_signed_input_port(atom, DB_AY));
  };
  const auto as_written = [](std::string&) {};
  const auto both = [](std::function<void(std::string&)> a, std::function<void(std::string&)> b) {
    return [a, b](std::string& text) {
      a(text);
      b(text);
    };
  };
  const std::function<void(std::string&)> signed_may = enum_value("CGA_BOOL_SIGNED_MAY", "1");
  const ROW rows[] = {
      {k_pelgar, "as written", as_written, natural(DB_AY), 19},
      {k_pelgar, "no AY scan-in flag", without("CGA_BOOL_AY_USE_SCAN_IN"), natural(DB_AY), 19},
      {k_pelgar, "no AY scan-in flag", without("CGA_BOOL_AY_USE_SCAN_IN"), natural(DB_SCANIN), 0},
      {k_pelgar, "no BY scan-in flag", without("CGA_BOOL_BY_USE_SCAN_IN"), natural(DB_BY), 19},
      {k_dravon, "no AY scan-in flag", without("CGA_BOOL_AY_USE_SCAN_IN"), natural(DB_AY), 19},
      {k_halvrin, "no AY scan-in flag", without("CGA_BOOL_AY_USE_SCAN_IN"), natural(DB_AY), 19},
      {k_pelgar, "no mode", without("CGA_ENUM_OPERATION_MODE"), natural(DB_AX), 0},
      {k_pelgar, "a floating-point mode", enum_value("CGA_ENUM_OPERATION_MODE", "16"), natural(DB_AY), 0},
      {k_halvrin, "no mode", without("CGA_ENUM_OPERATION_MODE"), natural(DB_AX), 0},
      // The Dravon generation's blocks without a mode take 27-bit operands.
      {k_dravon, "no mode", without("CGA_ENUM_OPERATION_MODE"), natural(DB_AX), 27},
      {k_dravon, "a 9x9 mode", enum_value("CGA_ENUM_OPERATION_MODE", "34"), natural(DB_AX), 0},
      {k_dravon, "a 9x9 mode", enum_value("CGA_ENUM_OPERATION_MODE", "34"), natural(DB_BX), 0},
      {k_pelgar, "as written", as_written, y_source, CDB_MAC_OP_SRC_INPUT},
      {k_pelgar, "no AY source", without("CGA_ENUM_OPERAND_SOURCE_MAY"), y_source, 0},
      {k_dravon, "no AY source", without("CGA_ENUM_OPERAND_SOURCE_MAY"), y_source, 0},
      // AY's signedness is its element's flag, whatever else the block lacks.
      {k_dravon, "signed AY", signed_may, signed_ay, 1},
      {k_dravon, "signed AY, no AY source", both(signed_may, without("CGA_ENUM_OPERAND_SOURCE_MAY")), signed_ay, 1},
      {k_dravon, "signed AY, no AY scan-in flag", both(signed_may, without("CGA_BOOL_AY_USE_SCAN_IN")), signed_ay, 1},
      {k_dravon, "signed AY, AY source no configuration has",
       both(signed_may, enum_value("CGA_ENUM_OPERAND_SOURCE_MAY", "7")), signed_ay, 1},
      {k_pelgar, "signed AY, no AY scan-in flag", both(signed_may, without("CGA_BOOL_AY_USE_SCAN_IN")), signed_ay, 1},
  };
  const DEV_PART_MANAGER parts;
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::to_string(r.f.family) + " " + r.what);
    platform::CGA_SCOPED_FAMILY family(r.f.family);
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(static_cast<DEV_FAMILY_ENUM>(r.f.family)));
    NETLIST_BUILDER nb("top");
    block(nb, r.f.type);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = reload(nb.netlist(), r.edit);
    ASSERT_TRUE(read);
    const CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(r.f.family));
    clear_messages();
    EXPECT_EQ(r.ask(facade, dsp_of(*read)), r.answer);
    EXPECT_EQ(posted_texts(), std::vector<std::string>{});
  }
}

// The block as written passes in both families: the rows above fail for their one change.
TEST_F(CutMacLoadedDesigns, TheBlockAsWrittenPasses) {
  const DEV_PART_MANAGER parts;
  struct CASE {
    FAMILY f;
    int mode;
    unsigned elements;
  };
  const CASE cases[] = {{k_pelgar, CDB_MAC_MODE_M18X18_FULL, 1},
                        {k_pelgar, CDB_MAC_MODE_M18X18_SUMOF2, 2},
                        {k_dravon, CDB_MAC_MODE_M18X18_FULL, 1},
                        {k_dravon, CDB_MAC_MODE_M18X18_SUMOF2, 2}};
  for (const CASE& c : cases) {
    const FAMILY& f = c.f;
    SCOPED_TRACE(std::to_string(f.family) + " mode " + std::to_string(c.mode));
    platform::CGA_SCOPED_FAMILY family(f.family);
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(static_cast<DEV_FAMILY_ENUM>(f.family)));
    NETLIST_BUILDER nb("top");
    block(nb, f.type, c.mode);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = reload(nb.netlist(), [](std::string&) {});
    ASSERT_TRUE(read);
    CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(f.family));
    clear_messages();
    EXPECT_TRUE(facade.is_legal(dsp_of(*read)));
    EXPECT_EQ(posted_texts(), std::vector<std::string>{});
    EXPECT_EQ(facade.get_num_of_mult_elements(dsp_of(*read)), c.elements);
  }
}

}  // namespace
}  // namespace dsp_test
