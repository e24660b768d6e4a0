// Parameter lists: the values, the facade, the readers, the generic listing, the table-driven lists
// and the core lists, on small fixture atoms.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../../atomkit/params/cut_parameter_util_impl.h"
#include "cut_lcell_util.h"
#include "cut_parameter_util.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "platform/symbols/ktl_enum.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::internal_error_of;
using platform::test::NETLIST_BUILDER;
using P = CUT_ATOM_PARAMETER;

// Shared by the list tests: an atom is built, given values by fill() or by hand, read by list()
// and often reduced to its names. The order of the members matters, since params takes the address
// of cut_util and so must be built after it and destroyed before it.
struct PARAMS : ::testing::Test {
  platform::CGA_SCOPED_FAMILY family{52};
  CUT_UTIL cut_util{0, nullptr};
  CUT_PARAMETER_UTIL params{&cut_util};
  NETLIST_BUILDER b{"top"};

  // Starts from a new vector on each call because the facade refuses a list that already has
  // entries. The result is a copy, so a test can change the atom and list it again while it still
  // holds the earlier entries.
  std::vector<P> list(CDB_ATOM_NODE* atom, bool extended = false) {
    std::vector<P> out;
    params.get_parameter_list(atom, &out, true, extended);
    return out;
  }
  // Makes an atom without ports. Tests whose lists depend on connections, such as those for logic
  // cells and input buffers, call b.atom themselves and give the ports.
  CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, const std::string& name = "a") { return b.atom(type, name, {}, {}); }
  // Gives every attribute a table-driven list reads a value, so the checked readers succeed.
  void fill(CDB_ATOM_NODE* a, CUT_PARAM_LIST_ID id) {
    CGA_INTERFACE* cga = cga_current_interface();
    // Walks the same table that drives the list under test, so an entry added to a table gets its
    // value here without a change to the tests.
    for (const CUT_PARAM_TABLE_ENTRY& e : cut_param_table(id)) {
      // An id has a meaning only within its kind, so the kind picks both the setter and the enum
      // the number is cast to.
      switch (e.kind) {
        case platform::CGA_KIND_BITVEC: cga->set_bitvec_data(a, CGA_BITVEC_DATA_ENUM(e.id), {true, false}); break;
        case platform::CGA_KIND_BOOL: cga->set_bool_data(a, CGA_BOOL_DATA_ENUM(e.id), true); break;
        case platform::CGA_KIND_ENUM: cga->set_enum_data(a, CGA_ENUM_DATA_ENUM(e.id), 3); break;
        case platform::CGA_KIND_INT: cga->set_int_data(a, CGA_INT_DATA_ENUM(e.id), -4); break;
        case platform::CGA_KIND_STRING: cga->set_string_data(a, CGA_STRING_DATA_ENUM(e.id), "s"); break;
        case platform::CGA_KIND_TIME: cga->set_time_data(a, CGA_TIME_DATA_ENUM(e.id), BIG_TIME("10 ns")); break;
        // Must not be zero: the DSP lists drop widths of zero, and their full counts, such as 65,
        // rely on this 9.
        case platform::CGA_KIND_UINT: cga->set_uint_data(a, CGA_UINT_DATA_ENUM(e.id), 9); break;
        // FAIL() returns from fill() only; the calling test is marked as failed but goes on with a
        // partly filled atom.
        default: FAIL();
      }
    }
  }
  static std::vector<std::string> names(const std::vector<P>& l) {
    std::vector<std::string> out;
    for (const P& p : l) out.push_back(p.get_name());
    return out;
  }
};

// Values ----------------------------------------------------------------------------------------

TEST(CutAtomParameter, ConstructionsAndGetters) {
  // A boolean is given as an integer and any non-zero number should read as true, which is why 7
  // is used and not 1.
  const P b7("b", 7, P::BOOLEAN);
  EXPECT_EQ(b7.get_type(), P::BOOLEAN);
  EXPECT_TRUE(b7.get_bool_value());
  // A number together with a text makes an ENUM entry, which keeps both: the integer getter gives
  // 4 and the string getter "four".
  const P e("e", 4, std::string("four"));
  EXPECT_EQ(e.get_int_value(), 4);
  EXPECT_EQ(e.get_string_value(), "four");
  const P i("i", -3, P::INTEGER);
  EXPECT_EQ(i.get_int_value(), -3);
  EXPECT_EQ(i.get_value_text(), "-3");
  const P s("s", std::string("v"));
  EXPECT_EQ(s.get_type(), P::STRING);
  const P h("h", "ff", P::HEX_STRING);
  EXPECT_EQ(h.get_string_value(), "ff");

  // An integer value cannot be given the STRING type; the constructor stops with a message of its
  // own, while the getters below report the condition that failed.
  EXPECT_EQ(internal_error_of([] { P("x", 7, P::STRING); })->text(), "Invalid construction of atom parameter");
  EXPECT_EQ(internal_error_of([&] { (void)i.get_bool_value(); })->text(), "m_type == BOOLEAN");
  // The integer getter serves two types, INTEGER and ENUM, so a string entry is the one to be
  // refused here.
  EXPECT_EQ(internal_error_of([&] { (void)s.get_int_value(); })->text(), "m_type == INTEGER || m_type == ENUM");
}

TEST(CutAtomParameter, UnsetRefusesEveryValueGetter) {
  const P unset;
  // The getters are tried on a copy, so the test also shows that copying an entry without a value
  // is allowed and leaves it UNSET.
  const P copy(unset);
  EXPECT_EQ(copy.get_type(), P::UNSET);
  EXPECT_TRUE(internal_error_of([&] { (void)copy.get_bool_value(); }));
  EXPECT_TRUE(internal_error_of([&] { (void)copy.get_int_value(); }));
  EXPECT_TRUE(internal_error_of([&] { (void)copy.get_string_value(); }));
}

TEST(CutAtomParameter, AssignmentCopiesTheSourceWhole) {
  // The target starts with another name, type and number and with no text, so a member that the
  // assignment forgot would show in one of the four checks below.
  P target("t", 5, P::INTEGER);
  const P source("e", 2, std::string("two"));
  target = source;
  EXPECT_EQ(target.get_name(), "e");
  EXPECT_EQ(target.get_type(), P::ENUM);
  EXPECT_EQ(target.get_int_value(), 2);
  EXPECT_EQ(target.get_string_value(), "two");
  const P& same = target;  // assigned to itself, through a reference the compiler does not flag
  target = same;
  // An assignment that cleared its own text before copying from the source would lose "two" here.
  EXPECT_EQ(target.get_string_value(), "two");
}

// The 32 bits stay as they are, but the entry knows the value was unsigned and prints it so.
TEST(CutAtomParameter, UnsignedValuesKeepTheirValue) {
  // The middle two values lie on both sides of the signed limit: 2147483647 is the largest int,
  // and 2147483648 is the first value whose bits read as a negative int.
  const struct {
    unsigned value;
    const char* text;
  } cases[] = {{0u, "0"}, {2147483647u, "2147483647"}, {2147483648u, "2147483648"}, {4294967295u, "4294967295"}};
  for (const auto& c : cases) {
    // The checks run on a copy, so the mark that the value is unsigned has to survive copying as
    // well as the bits.
    const P copy(P::make_unsigned("u", c.value));
    EXPECT_TRUE(copy.is_unsigned());
    EXPECT_EQ(copy.get_uint_value(), c.value);
    EXPECT_EQ(copy.get_value_text(), c.text);
    // The integer getter gives the same 32 bits as a signed number: 4294967295 comes back as -1,
    // and the cast turns it into 4294967295 again.
    EXPECT_EQ(static_cast<unsigned>(copy.get_int_value()), c.value);
  }
}

// Facade ----------------------------------------------------------------------------------------

TEST_F(PARAMS, FacadeRefusesMissingOrFilledLists) {
  CDB_ATOM_NODE* a = atom(CDB_ATOM_PELGAR_SINGLE_MODE_ENUM);
  std::vector<P> one{P("x", std::string("y"))};
  // A filled list and a null one break the same condition and so give the same text. The atom is
  // valid in both calls, which leaves the list as the sole reason for the refusal.
  EXPECT_EQ(internal_error_of([&] { params.get_parameter_list(a, &one, true, false); })->text(),
            "param_list != 0 && param_list->empty()");
  EXPECT_EQ(internal_error_of([&] { params.get_parameter_list(a, nullptr, true, false); })->text(),
            "param_list != 0 && param_list->empty()");
  std::vector<P> empty;
  // The list is valid and empty here, so the error can come only from the null atom.
  EXPECT_EQ(internal_error_of([&] { params.get_parameter_list(nullptr, &empty, true, false); })->text(), "atom != 0");
  EXPECT_EQ(internal_error_of([] { CUT_PARAMETER_UTIL none(nullptr); })->text(), "cut_util != 0");
}

TEST_F(PARAMS, BlackboxesHaveNoParametersAndCallsRepeat) {
  CDB_ATOM_BLACKBOX* box = b.box("box", {}, {});
  EXPECT_TRUE(list(box).empty());
  CDB_ATOM_NODE* a = atom(CDB_ATOM_PELGAR_CLOCK_ENABLE_ENUM);
  // Two listings of one atom must agree, so nothing kept by the facade from the first call may
  // change the second.
  EXPECT_EQ(names(list(a)), names(list(a)));
  // No value was set on this atom, yet both names are listed: its entries are enumerations, and an
  // enumeration that cannot be read keeps its entry.
  EXPECT_EQ(list(a).size(), 2u);
}

// Readers ---------------------------------------------------------------------------------------

TEST_F(PARAMS, ReadersTurnEachKindIntoItsEntry) {
  CDB_ATOM_NODE* a = atom(CDB_ATOM_PELGAR_SINGLE_MODE_ENUM);
  CGA_INTERFACE* cga = cga_current_interface();
  std::vector<P> out;
  CUT_PARAMETER_UTIL_IMPL impl(&cut_util);
  // The member readers append to the list bound here until end() lets go of it. A reader called
  // after end() stops with an internal error, as CheckedReadersStopOnMissingData shows.
  impl.begin(&out, true, false);
  const auto bv = static_cast<CGA_BITVEC_DATA_ENUM>(20);
  cga->set_bitvec_data(a, bv, {true, false, false, true});
  impl.add_bitvec_parameter(a, bv, "b1001");
  // The first vector reads the same from both ends and cannot show the bit order; this one can.
  // Only element 1 is set, and "0010" puts it second from the right, so the highest-numbered bit
  // comes first.
  cga->set_bitvec_data(a, bv, {false, true, false, false});
  impl.add_bitvec_parameter(a, bv, "b0010");
  cga->set_bool_data(a, CGA_BOOL_BUS_HOLD, true);
  impl.add_bool_parameter(a, CGA_BOOL_BUS_HOLD, "bool");
  cga->set_uint_data(a, CGA_UINT_BYTE_SIZE, 0xFFFFFFFFu);
  impl.add_uint_parameter(a, CGA_UINT_BYTE_SIZE, "uint");
  cga->set_time_data(a, static_cast<CGA_TIME_DATA_ENUM>(3), BIG_TIME("1.5 ns"));
  impl.add_time_parameter(a, static_cast<CGA_TIME_DATA_ENUM>(3), "time");
  // This attribute was never set. The reader for a single enumeration does not stop on that,
  // unlike the integer and string readers.
  impl.add_enum_parameter(a, CGA_ENUM_SIM_Z_AS, "missing_enum");
  impl.end();

  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].get_type(), P::BIT_VECTOR);
  EXPECT_EQ(out[0].get_string_value(), "1001");
  EXPECT_EQ(out[1].get_string_value(), "0010");
  // The attribute is a boolean but the entry is a STRING holding WYS_TRUE, so the boolean getter
  // would refuse it.
  EXPECT_EQ(out[2].get_type(), P::STRING);
  EXPECT_EQ(out[2].get_string_value(), WYS_TRUE);
  // The same unsigned value seen in two ways: the signed getter gives -1 for 0xFFFFFFFF, while the
  // text stays 4294967295.
  EXPECT_EQ(out[3].get_int_value(), -1);
  EXPECT_EQ(out[3].get_value_text(), "4294967295");
  EXPECT_EQ(out[4].get_string_value(), "1.500000 ns");
  // A failed enumeration read keeps the entry with an empty value.
  EXPECT_EQ(out[5].get_name(), "missing_enum");
  EXPECT_EQ(out[5].get_string_value(), "");
}

TEST_F(PARAMS, CheckedReadersStopOnMissingData) {
  CDB_ATOM_NODE* a = atom(CDB_ATOM_PELGAR_SINGLE_MODE_ENUM);
  std::vector<P> out;
  CUT_PARAMETER_UTIL_IMPL impl(&cut_util);
  impl.begin(&out, true, false);
  // Nothing was stored under this id, so the read fails and the reader stops. The error text is
  // the read call itself, so renaming a variable in that call changes the expected text.
  EXPECT_EQ(internal_error_of([&] { impl.add_int_parameter(a, static_cast<CGA_INT_DATA_ENUM>(5), "i"); })->text(),
            "::cga_current_interface()->get_int_data(atom, int_enum, &int_value)");
  EXPECT_EQ(internal_error_of([&] { impl.add_string_parameter(a, static_cast<CGA_STRING_DATA_ENUM>(5), "s"); })->text(),
            "::cga_current_interface()->get_string_data(atom, cga_enum_name, &str_value)");
  impl.end();
  // The attribute is unset as well, but the list is checked first: after end() none is bound, and
  // that is the error reported.
  EXPECT_EQ(internal_error_of([&] { impl.add_bool_parameter(a, CGA_BOOL_BUS_HOLD, "b"); })->text(),
            "this->m_param_list != NULL");
}

TEST_F(PARAMS, TableReaders) {
  CDB_ATOM_NODE* a = b.atom(CDB_ATOM_IO_OBUF_44_ENUM, "o", {}, {});
  a->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_44);
  CGA_INTERFACE* cga = cga_current_interface();
  cga->set_bool_data(a, CGA_BOOL_BUS_HOLD, true);
  std::vector<P> out;
  const WYS_PARAM_TYPE params[] = {WYS_PARAM_BUS_HOLD};
  const CGA_BOOL_DATA_ENUM data[] = {CGA_BOOL_BUS_HOLD};
  // One pair of texts for each parameter, indexed by the boolean: false picks "no" and true picks
  // "yes". The reader writes these texts instead of WYS_TRUE and WYS_FALSE.
  const char* const texts[][2] = {{"no", "yes"}};
  // This reader is static and appends straight to the list it is given, without begin() or end().
  // The count says how many places of the parallel arrays it walks, so params, data and texts must
  // each hold at least that many.
  CUT_PARAMETER_UTIL_IMPL::add_bool_parameters_by_param_type(a, 1, &out, params, data, texts);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].get_name(), "bus_hold");
  EXPECT_EQ(out[0].get_string_value(), "yes");

  // Of three enumerations only the one the atom has is listed.
  cga->set_enum_data(a, CGA_ENUM_PROPAGATE_INVERT, 1);
  // Position i of this array, of edata and of holders describes one parameter. Only the middle
  // attribute has a value, so a result taken from the wrong position would show in the name.
  const WYS_PARAM_TYPE eparams[] = {WYS_PARAM_PROPAGATE_TIE_OFF, WYS_PARAM_PROPAGATE_INVERT, WYS_PARAM_CARRY_SELECT};
  const CGA_ENUM_DATA_ENUM edata[] = {CGA_ENUM_PROPAGATE_TIE_OFF, CGA_ENUM_PROPAGATE_INVERT, CGA_ENUM_PL_CARRY_SELECT};
  KTL_ENUM_BASE h[3];
  KTL_ENUM_BASE* holders[] = {&h[0], &h[1], &h[2]};
  out.clear();
  // Differs from add_enum_parameter, which keeps an entry with an empty text when the atom lacks
  // the attribute: here the entry is left out, so one of three remains.
  CUT_PARAMETER_UTIL_IMPL::add_enum_parameters_by_param_type(a, 3, &out, eparams, edata, holders);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].get_name(), "propagate_invert");
  EXPECT_EQ(out[0].get_string_value(), "1");
}

TEST_F(PARAMS, EnumerationReadersGiveTheValueText) {
  // A value its attribute's value enum names reads as that name; an attribute the catalogue keeps
  // as a plain number reads as the number; a value the bound enum does not name has no text.
  struct CASE {
    CGA_ENUM_DATA_ENUM id;
    int value;
    const char* text;
  };
  const CASE cases[] = {
      {CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_MEDIUM, "medium"},
      {CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_AUTO, "auto"},
      {CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, CDB_RAM_FEED_THROUGH_NEW_DATA, "new_data"},
      {CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, CDB_RAM_FEED_THROUGH_OLD_DATA, "old_data"},
      {CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE, "true"},
      {CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE, "false"},
      {CGA_ENUM_BIST_ENA, 1, "true"},
      {CGA_ENUM_RAM_BLOCK_TYPE, 9, ""},
      {CGA_ENUM_BIST_ENA, -1, ""},
      {CGA_ENUM_PROPAGATE_INVERT, 3, "3"},
      {CGA_ENUM_PROPAGATE_INVERT, 0, "0"},
      {CGA_ENUM_SIM_Z_AS, 2, "2"},
  };
  CGA_INTERFACE* cga = cga_current_interface();
  int next_name = 0;
  for (const CASE& c : cases) {
    const std::string label = platform::cga_id_to_debug_name(platform::CGA_KIND_ENUM, c.id) + "=" +
                              std::to_string(c.value);
    // The text function is checked alone first; the two readers below must then give the same text
    // for the same id and value.
    EXPECT_EQ(cut_param_enum_text(c.id, c.value), c.text) << label;

    // A new atom for each case, named e0, e1 and so on, so that no attribute set by an earlier
    // case is still present.
    CDB_ATOM_NODE* a = b.atom(CDB_ATOM_IO_OBUF_44_ENUM, "e" + std::to_string(next_name++), {}, {});
    a->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_44);
    cga->set_enum_data(a, c.id, c.value);
    std::vector<P> out;
    CUT_PARAMETER_UTIL_IMPL impl(&cut_util);
    impl.begin(&out, true, false);
    impl.add_enum_parameter(a, c.id, "single");
    impl.end();
    const WYS_PARAM_TYPE params[] = {WYS_PARAM_PROPAGATE_INVERT};
    KTL_ENUM_BASE holder;
    KTL_ENUM_BASE* holders[] = {&holder};
    // Appends to the list that already holds the "single" entry. The parameter type stays the same
    // for every case while the id changes, so the entry's name says nothing about the attribute
    // and just the value is compared. The address of c.id serves as an array of one.
    CUT_PARAMETER_UTIL_IMPL::add_enum_parameters_by_param_type(a, 1, &out, params, &c.id, holders);
    // Two entries even where the text is empty, as for RAM block type 9: the atom has the
    // attribute, so the second reader keeps it although its value has no name.
    ASSERT_EQ(out.size(), 2u) << label;
    for (const P& p : out) {
      EXPECT_EQ(p.get_type(), P::STRING) << label;
      EXPECT_EQ(p.get_string_value(), c.text) << label << " " << p.get_name();
    }
  }
}

// Generic listing -------------------------------------------------------------------------------

TEST_F(PARAMS, GenericListingFollowsTheTypesParameters) {
  // A type without a schema and without dynamic parameters lists nothing.
  EXPECT_TRUE(list(atom(CDB_ATOM_PELGAR_IOPLL_ENUM)).empty());

  // A type's schema: every defined parameter once, in the definition's order across kinds (a text,
  // a boolean, an unsigned integer, then a second boolean and a second unsigned integer defined
  // later); a kind that is no parameter (a flag set) is not listed.
  CDB_ATOM_NODE* ec = atom(CDB_ATOM_EC_64_ENUM);
  // The order of these calls is what the test checks: the definitions alternate between kinds, so
  // a listing that grouped its entries by kind would put them in another order.
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_STRING, {CGA_STRING_MIF_FILENAME}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_BOOL, {CGA_BOOL_BUS_HOLD}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_FLAG, {CGA_FLAG_RAM_FLAGS}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_UINT,
                                       {CGA_UINT_BYTE_SIZE, CGA_UINT_DATA_WIDTH}));
  // CGA_BOOL_BUS_HOLD is defined for the second time. The call still succeeds, and the parameter
  // keeps its first place and is not listed again, which makes five entries and not six.
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_BOOL, {CGA_BOOL_IS_DQS, CGA_BOOL_BUS_HOLD}));
  CGA_INTERFACE* cga = cga_current_interface();
  cga->set_string_data(ec, CGA_STRING_MIF_FILENAME, "init.mif");
  cga->set_uint_data(ec, CGA_UINT_BYTE_SIZE, 8);
  cga->set_uint_data(ec, CGA_UINT_DATA_WIDTH, 16);
  cga->set_bool_data(ec, CGA_BOOL_IS_DQS, true);
  const std::vector<P> l = list(ec);
  // The schema belongs to the atom type, not to this atom, and would reach later tests. It is
  // cleared before the first ASSERT because a failed one leaves the test at once.
  platform::cga_clear_schema(CDB_ATOM_EC_64_ENUM);
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0].get_type(), P::STRING);
  EXPECT_EQ(l[0].get_string_value(), "init.mif");
  EXPECT_EQ(l[1].get_type(), P::STRING);
  // CGA_BOOL_BUS_HOLD is in the schema but got no value; it is listed as WYS_FALSE and does not
  // stop the listing.
  EXPECT_EQ(l[1].get_string_value(), WYS_FALSE);
  EXPECT_EQ(l[2].get_type(), P::INTEGER);
  EXPECT_EQ(l[2].get_int_value(), 8);
  EXPECT_EQ(l[3].get_int_value(), 16);
  EXPECT_EQ(l[4].get_string_value(), WYS_TRUE);
}

// The other kinds of the generic listing: a bit vector as its bits, highest-numbered first; an
// integer as itself, negative too; a time in its own unit; an enumeration by its value's name.
TEST_F(PARAMS, GenericListingOfBitVectorsIntegersTimesAndEnumerations) {
  CDB_ATOM_NODE* ec = atom(CDB_ATOM_EC_64_ENUM);
  const int time_id = platform::cga_id_from_name(platform::CGA_KIND_TIME, "reference_clock_frequency");
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_BITVEC, {CGA_BITVEC_UNOC_BEATS}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_INT, {CGA_INT_GLOCKED_COUNTER}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_TIME, {time_id}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_ENUM,
                                       {CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE}));
  CGA_INTERFACE* cga = cga_current_interface();
  // Elements 0 and 2 are set. Written with the highest-numbered bit first, the five elements read
  // "00101", the reverse of their order in this list.
  cga->set_bitvec_data(ec, CGA_BITVEC_UNOC_BEATS, {true, false, true, false, false});
  cga->set_int_data(ec, CGA_INT_GLOCKED_COUNTER, -3);
  cga->set_time_data(ec, CGA_TIME_DATA_ENUM(time_id), BIG_TIME("100 MHz"));
  cga->set_enum_data(ec, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, CDB_RAM_FEED_THROUGH_OLD_DATA);
  const std::vector<P> l = list(ec);
  // Cleared before the checks, so that a failed ASSERT cannot leave the schema to another test.
  platform::cga_clear_schema(CDB_ATOM_EC_64_ENUM);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].get_type(), P::BIT_VECTOR);
  EXPECT_EQ(l[0].get_string_value(), "00101");
  EXPECT_EQ(l[1].get_type(), P::INTEGER);
  EXPECT_EQ(l[1].get_int_value(), -3);
  EXPECT_EQ(l[2].get_type(), P::STRING);
  // The unit keeps its capitals in the entry; the instance file writer is what turns them into
  // "mhz" on its comment lines.
  EXPECT_EQ(l[2].get_string_value(), "100.000000 MHz");
  EXPECT_EQ(l[3].get_type(), P::STRING);
  EXPECT_EQ(l[3].get_string_value(), "old_data");
}

// Table-driven lists ----------------------------------------------------------------------------

struct TABLE_CASE {
  CDB_ATOM_TYPE type;
  CUT_PARAM_LIST_ID list;
  size_t count;
  // For this field and the next, nullptr means that the name at that end of the list is not
  // compared, as in the Dravon tile control row, where the count alone is checked.
  const char* first;
  const char* last;
};

TEST_F(PARAMS, EveryFixedListHasItsEntriesInOrder) {
  // Two atom types may share one list, as the Pelgar and Dravon IO_AUX types do. Each type has its
  // own row, so the choice of list by type is checked as well as the list itself.
  const TABLE_CASE cases[] = {
      {CDB_ATOM_HALVRIN_HBM_CONTROLLER_ENUM, CUT_PARAM_LIST_HALVRIN_HBM_CONTROLLER, 2798,
       "hbmc_2xtop_cha_chb_inst_calib_mmr_inst0_u_a_cfg_hbmc_pc0_scr_seedsel",
       "hbmc_2xtop_chg_chh_inst_hbmc_cfgdec_cfgdecbeadbus_a_cfg_hbmc_timemod"},
      {CDB_ATOM_HALVRIN_MULTICHANNEL_MEMORY_ENUM, CUT_PARAM_LIST_HALVRIN_MULTICHANNEL_MEMORY, 537, "ch0_bank0_shutdown",
       "silicon_rev"},
      {CDB_ATOM_HALVRIN_PHASE_ALIGN_ENUM, CUT_PARAM_LIST_HALVRIN_PHASE_ALIGN, 21, "powermode_dc", "pa_phase_offset_1"},
      {CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, CUT_PARAM_LIST_HALVRIN_DSP_PRAVIX, 4, "dsp_fp32_sub_en", "dsp_mode"},
      {CDB_ATOM_HALVRIN_IO_12_LANE_ENUM, CUT_PARAM_LIST_HALVRIN_IO_12_LANE, 219, "a_al_latency", "a_pin9_octrt"},
      {CDB_ATOM_PELGAR_IO_12_LANE_ENUM, CUT_PARAM_LIST_PELGAR_IO_12_LANE, 151, "pipe_latency", "dqs_lgc_ddr4_search"},
      {CDB_ATOM_HALVRIN_TILE_CTRL_ENUM, CUT_PARAM_LIST_HALVRIN_TILE_CTRL, 298,
       "u1_0_x0_xio_phase_align_pnr_a_dprio_base_addr", "ioaux_param_table"},
      {CDB_ATOM_PELGAR_TILE_CTRL_2_ENUM, CUT_PARAM_LIST_PELGAR_TILE_CTRL_2, 301, "hmc_dbg_mode", "pa_filter_code"},
      {CDB_ATOM_PELGAR_TILE_CTRL_ENUM, CUT_PARAM_LIST_PELGAR_TILE_CTRL, 301, "hmc_dbg_mode", "pa_filter_code"},
      {CDB_ATOM_HALVRIN_IOPLL_ENUM, CUT_PARAM_LIST_HALVRIN_IOPLL, 175, "c1_out_en", "lvdsclk_1_coarse_dly"},
      {CDB_ATOM_PELGAR_MULTIPLY_DIVIDE_PLL_ENUM, CUT_PARAM_LIST_MULTIPLY_DIVIDE_PLL, 13, "use_core_refclk",
       "reference_clock_frequency"},
      {CDB_ATOM_HALVRIN_REFCLK_INPUT_ENUM, CUT_PARAM_LIST_HALVRIN_REFCLK_INPUT, 19, "a_hvio96_flipped",
       "x1_clknet_48_misc_xio_duty_state_a_rb_zox_base_address"},
      {CDB_ATOM_HALVRIN_PHY_CLOCK_ENUM, CUT_PARAM_LIST_HALVRIN_PHY_CLOCK, 19, "a_hvio96_flipped", "ufi_interface_id"},
      {CDB_ATOM_HALVRIN_LVDS_SERDES_ENUM, CUT_PARAM_LIST_HALVRIN_LVDS_SERDES, 10, "wide_lvds", "vco_div_exponent"},
      {CDB_ATOM_PELGAR_IO_SERDES_DPA_ENUM, CUT_PARAM_LIST_IO_SERDES_DPA, 16, "align_to_rising_edge_only", "vco_frequency"},
      {CDB_ATOM_DRAVON_IO_SERDES_DPA_ENUM, CUT_PARAM_LIST_IO_SERDES_DPA, 16, "align_to_rising_edge_only", "vco_frequency"},
      {CDB_ATOM_HALVRIN_HBM_CLOCK_ENUM, CUT_PARAM_LIST_HALVRIN_HBM_CLOCK, 22, "u_va_core_clock_mhz0", "a_rm_ptren"},
      {CDB_ATOM_HALVRIN_UIB_ENUM, CUT_PARAM_LIST_HALVRIN_UIB, 6, "silicon_rev", "a_uib_device"},
      {CDB_ATOM_HALVRIN_PLL_MANAGER_ENUM, CUT_PARAM_LIST_HALVRIN_PLL_MANAGER, 54, "pllm_top0_pllm_dprio_pll_wr_data",
       "fw_contents"},
      {CDB_ATOM_PELGAR_PLL_MANAGER_ENUM, CUT_PARAM_LIST_PELGAR_PLL_MANAGER, 55, "pllm_top0_pllm_dprio_pll_wr_data",
       "fw_contents"},
      {CDB_ATOM_PELGAR_MEMORY_CHANNEL_CONTROL_ENUM, CUT_PARAM_LIST_PELGAR_MEMORY_CHANNEL_CONTROL, 58, "c0_disable",
       "c7_bank_enable"},
      {CDB_ATOM_PELGAR_IO_AUX_ENUM, CUT_PARAM_LIST_IO_AUX, 19, "config_ram", "mem_contents"},
      {CDB_ATOM_DRAVON_IO_AUX_ENUM, CUT_PARAM_LIST_IO_AUX, 19, "config_ram", "mem_contents"},
      {CDB_ATOM_HALVRIN_OCT_ENUM, CUT_PARAM_LIST_HALVRIN_OCT, 8, "iooct_dig_inst_a_oct_io_std",
       "iooct_dig_inst_a_zox_base_address"},
      {CDB_ATOM_PELGAR_BURST_CONFIG_ENUM, CUT_PARAM_LIST_PELGAR_BURST_CONFIG, 9, "burst_inv", "burstconf7"},
      {CDB_ATOM_HALVRIN_CLOCK_SELECT_ENUM, CUT_PARAM_LIST_HALVRIN_CLOCK_SELECT, 5, "mode", "interface_id"},
      {CDB_ATOM_HALVRIN_FP_MAC_ENUM, CUT_PARAM_LIST_HALVRIN_FP_DSP, 23, "use_chainin", "fp16_input_width"},
      {CDB_ATOM_FP_MAC_57_ENUM, CUT_PARAM_LIST_PELGAR_FP_DSP, 17, "use_chainin", "output_clock"},
      {CDB_ATOM_DRAVON_FP_MAC_ENUM, CUT_PARAM_LIST_DRAVON_FP_DSP, 13, "use_chainin", "accum_adder_clock"},
      {CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, CUT_PARAM_LIST_PELGAR_DSP_PRAVIX, 4, "dsp_fp32_sub_en", "dsp_mode"},
      {CDB_ATOM_PELGAR_DDIO_IN_ENUM, CUT_PARAM_LIST_DDIO_IN, 3, "use_clkn", "sync_mode"},
      {CDB_ATOM_HALVRIN_DDIO_IN_ENUM, CUT_PARAM_LIST_DDIO_IN, 3, "use_clkn", "sync_mode"},
      {CDB_ATOM_DRAVON_HALF_RATE_DDIO_ENUM, CUT_PARAM_LIST_HALF_RATE_DDIO, 3, "half_rate_mode", "sync_mode"},
      {CDB_ATOM_PELGAR_CLOCK_ENABLE_ENUM, CUT_PARAM_LIST_PELGAR_CLOCK_ENABLE, 2, "ena_register_mode", "enable_type"},
      {CDB_ATOM_PELGAR_SINGLE_MODE_ENUM, CUT_PARAM_LIST_PELGAR_SINGLE_MODE, 1, "mode", "mode"},
      {CDB_ATOM_PELGAR_BIT_POSITION_3_ENUM, CUT_PARAM_LIST_PELGAR_BIT_POSITION, 2, "bitpos", "role"},
      {CDB_ATOM_PELGAR_BIT_POSITION_TIMING_ENUM, CUT_PARAM_LIST_PELGAR_BIT_POSITION_TIMING, 3, "bitpos", "timingseq"},
      {CDB_ATOM_DRAVON_IO_12_LANE_ENUM, CUT_PARAM_LIST_DRAVON_IO_12_LANE, 230, "pipe_latency", nullptr},
      {CDB_ATOM_DRAVON_TILE_CTRL_ENUM, CUT_PARAM_LIST_DRAVON_TILE_CTRL, 214, nullptr, nullptr},
      {CDB_ATOM_DRAVON_IOPLL_ENUM, CUT_PARAM_LIST_DRAVON_IOPLL, 241, "pll_dprio_broadcast_en", "user_base_address"},
      {CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM, CUT_PARAM_LIST_REFCLK_INPUT, 31, "pllin_msel", "silicon_rev"},
      {CDB_ATOM_DRAVON_REFCLK_INPUT_ENUM, CUT_PARAM_LIST_REFCLK_INPUT, 31, "pllin_msel", "silicon_rev"},
      {CDB_ATOM_DRAVON_FEEDTHROUGH_ENUM, CUT_PARAM_LIST_FEEDTHROUGH, 1, "feedthrough", "feedthrough"},
      {CDB_ATOM_PELGAR_SIM_CLKOUT_ENUM, CUT_PARAM_LIST_PELGAR_SIM_CLKOUT, 1, "sim_clkout_period_ps", "sim_clkout_period_ps"},
      {CDB_ATOM_PELGAR_CLOCK_SECTION_ENUM, CUT_PARAM_LIST_PELGAR_CLOCK_SECTION, 19, "a_csr_ctrl0",
       "xs2_prodly_f2cclk1_xclkdly_a_rsel14_0"},
      {CDB_ATOM_PELGAR_CSR_POWER_ENUM, CUT_PARAM_LIST_PELGAR_CSR_POWER, 6, "silicon_rev", "powermode_ac"},
      {CDB_ATOM_DRAVON_CLKBUF_ENUM, CUT_PARAM_LIST_DRAVON_CLOCK_CONTROL, 5, "clock_type", "test_syn"},
      {CDB_ATOM_DRAVON_TEST_CFF_ENUM, CUT_PARAM_LIST_DRAVON_TEST_CFF, 1, "test_cff", "test_cff"},
      {CDB_ATOM_DRAVON_ENABLE_SIM_ENUM, CUT_PARAM_LIST_DRAVON_ENABLE_SIM, 1, "enable_sim", "enable_sim"},
      {CDB_ATOM_DRAVON_READ_PORT_ENUM, CUT_PARAM_LIST_DRAVON_READ_PORT, 8, "loopback_mode", "user_port_name"},
      {CDB_ATOM_DRAVON_WRITE_PORT_ENUM, CUT_PARAM_LIST_DRAVON_WRITE_PORT, 10, "loopback_mode", "user_port_name"},
  };
  for (const TABLE_CASE& c : cases) {
    SCOPED_TRACE(cut_param_list_name(c.list));
    CDB_ATOM_NODE* a = atom(c.type, std::string("t") + std::to_string(c.type));
    // Has to come before the listing: a checked reader stops with an internal error at the first
    // attribute without a value.
    fill(a, c.list);
    const std::vector<P> l = list(a);
    // Stops this test on a wrong count, which also keeps front() and back() below from being
    // called on an empty list.
    ASSERT_EQ(l.size(), c.count);
    if (c.first != nullptr) {
      EXPECT_EQ(l.front().get_name(), c.first);
    }
    if (c.last != nullptr) {
      EXPECT_EQ(l.back().get_name(), c.last);
    }
    // Entries come grouped by reader: the kinds never go back in the reader order.
    const auto& table = cut_param_table(c.list);
    const platform::CGA_KIND order[] = {platform::CGA_KIND_BITVEC, platform::CGA_KIND_BOOL, platform::CGA_KIND_ENUM,
                                        platform::CGA_KIND_INT,    platform::CGA_KIND_STRING, platform::CGA_KIND_TIME,
                                        platform::CGA_KIND_UINT};
    // The rank of a kind is its place in the array above. A kind that is not there ranks 7, after
    // the rest.
    const auto rank = [&](platform::CGA_KIND k) { return std::find(std::begin(order), std::end(order), k) - order; };
    // Compares neighbours from the second entry on. Equal ranks are fine, since a kind usually has
    // several entries, and a kind may be absent; a step back, such as an integer followed by a
    // boolean, fails.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LE(rank(table[i - 1].kind), rank(table[i].kind)) << table[i].name;
  }
}

TEST_F(PARAMS, ListPlacesThePartNames) {
  // Gives the first position of a name, or -1 when the list lacks it, so one helper serves for
  // checks of order and of absence.
  const auto index_of = [](const std::vector<P>& l, const std::string& name) {
    for (size_t i = 0; i < l.size(); ++i) {
      if (l[i].get_name() == name) return static_cast<long>(i);
    }
    return -1L;
  };
  CDB_ATOM_NODE* hbm = atom(CDB_ATOM_HALVRIN_HBM_CONTROLLER_ENUM, "hbm");
  fill(hbm, CUT_PARAM_LIST_HALVRIN_HBM_CONTROLLER);
  const std::vector<P> h = list(hbm);
  // The bit vectors repeat in equal blocks: 246 for inst0, 246 for inst1 and 11 for the cfgdec
  // part, 503 in all. So inst1 starts at 246, cfgdec at 492 and the next channel pair at 503.
  EXPECT_EQ(h[246].get_name(), "hbmc_2xtop_cha_chb_inst_calib_mmr_inst1_u_a_cfg_hbmc_pc0_scr_seedsel");
  EXPECT_EQ(h[492].get_name(), "hbmc_2xtop_cha_chb_inst_hbmc_cfgdec_cfgdecbeadbus_cfg_dec_addr0");
  EXPECT_EQ(h[503].get_name(), "hbmc_2xtop_chc_chd_inst_calib_mmr_inst0_u_a_cfg_hbmc_pc0_scr_seedsel");
  // Four channel pairs of 503 make 2012 bit vectors, so 2011 is the last of them and the next kind
  // starts at 2012 with "silicon_rev".
  EXPECT_EQ(h[2011].get_type(), P::BIT_VECTOR);
  EXPECT_EQ(h[2012].get_name(), "silicon_rev");
  EXPECT_EQ(h[2018].get_name(), "hbmc_2xtop_cha_chb_inst_calib_mmr_inst0_u_a_cfg_hbmc_pc0_scr_en");

  CDB_ATOM_NODE* mcm = atom(CDB_ATOM_HALVRIN_MULTICHANNEL_MEMORY_ENUM, "mcm");
  fill(mcm, CUT_PARAM_LIST_HALVRIN_MULTICHANNEL_MEMORY);
  const std::vector<P> m = list(mcm);
  // The names are in text order, where a digit sorts before "_": bank0_ is followed by bank10 to
  // bank19, and bank1_ comes after those ten, at 11. Eight channels of 32 banks then end at 255
  // with ch7_bank9.
  EXPECT_EQ(m[1].get_name(), "ch0_bank10_shutdown");
  EXPECT_EQ(m[11].get_name(), "ch0_bank1_shutdown");
  EXPECT_EQ(m[255].get_name(), "ch7_bank9_shutdown");
  EXPECT_EQ(m[259].get_name(), "ch0_bank0_clock_bypass");
  EXPECT_EQ(m[291].get_name(), "ch1_addr_dec_write_forward");

  CDB_ATOM_NODE* lane = atom(CDB_ATOM_HALVRIN_IO_12_LANE_ENUM, "lane");
  fill(lane, CUT_PARAM_LIST_HALVRIN_IO_12_LANE);
  const std::vector<P> hl = list(lane);
  // The same text order: "a_pin10_" stands straight after "a_pin0_" and not after pin 9.
  EXPECT_EQ(index_of(hl, "a_pin10_output_phase"), index_of(hl, "a_pin0_output_phase") + 1);
  EXPECT_EQ(index_of(hl, "a_db_zox_broadcast_en"), index_of(hl, "a_calibration") + 1);

  CDB_ATOM_NODE* tile = atom(CDB_ATOM_PELGAR_TILE_CTRL_ENUM, "tile");
  fill(tile, CUT_PARAM_LIST_PELGAR_TILE_CTRL);
  const std::vector<P> t = list(tile);
  EXPECT_EQ(index_of(t, "pa_sim_mode"), -1);
  // Neither this pair nor the next is in text order ("self" would sort before "seq", and "hps"
  // before "pa"), so sorting the whole table by name would break both checks.
  EXPECT_EQ(index_of(t, "hmc_self_rfsh_dqstrk_en"), index_of(t, "hmc_seq_scg_en") + 1);
  EXPECT_EQ(index_of(t, "hps_ctrl_en"), index_of(t, "pa_sync_control") + 1);

  CDB_ATOM_NODE* pll = atom(CDB_ATOM_HALVRIN_IOPLL_ENUM, "pll");
  fill(pll, CUT_PARAM_LIST_HALVRIN_IOPLL);
  const std::vector<P> p = list(pll);
  // No name of a c2 counter stands between those of c1 and c3.
  EXPECT_EQ(index_of(p, "c3_high"), index_of(p, "c1_ph_mux_prst") + 1);
  EXPECT_EQ(index_of(p, "m_counter_high"), index_of(p, "c4_ph_mux_prst") + 1);
  // Shows that a time set by fill() as "10 ns" is listed with six decimals and its unit.
  EXPECT_EQ(p[static_cast<size_t>(index_of(p, "vco"))].get_string_value(), "10.000000 ns");
}

TEST_F(PARAMS, EmptyListTypesListNothingEvenWithDynamicParameters) {
  for (CDB_ATOM_TYPE type : {CDB_ATOM_PELGAR_CORE_EMPTY_ENUM, CDB_ATOM_PELGAR_PERIPHERY_EMPTY_1_ENUM,
                             CDB_ATOM_PELGAR_PERIPHERY_EMPTY_3_ENUM}) {
    CDB_ATOM_NODE* a = atom(type, "e" + std::to_string(type));
    // Gives the atom an attribute that could be listed, so that an empty result shows the type is
    // left out on purpose and not merely that there was nothing to read.
    cga_current_interface()->set_bool_data(a, CGA_BOOL_BUS_HOLD, true);
    EXPECT_TRUE(list(a).empty());
  }
}

// Core lists ------------------------------------------------------------------------------------

TEST_F(PARAMS, RegisterLists) {
  struct CASE {
    CDB_ATOM_TYPE type;
    bool bypassed, latch, extended, x_off;
    std::vector<std::string> names;
  };
  // The first two rows have the same settings but different types: the Dravon register leaves out
  // "is_latch" although it is set. The last two rows share a type and show that "is_latch" is
  // listed when true and absent when false.
  const CASE cases[] = {
      {CDB_ATOM_FF_46_ENUM, true, true, false, false, {"power_up", "is_wysiwyg", "bypassed", "is_latch"}},
      {CDB_ATOM_DRAVON_FF_ENUM, true, true, false, false, {"power_up", "is_wysiwyg", "bypassed"}},
      {CDB_ATOM_FF_73_ENUM, false, false, false, false, {"power_up", "is_wysiwyg"}},
      {CDB_ATOM_FF_73_ENUM, false, true, false, false, {"power_up", "is_wysiwyg", "is_latch"}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    CDB_ATOM_NODE* ff = b.atom(c.type, "ff" + std::to_string(n++), {}, {{DB_REG_OUT, 0}});
    cga_current_interface()->set_bool_data(ff, CGA_BOOL_BYPASSED, c.bypassed);
    cga_current_interface()->set_bool_data(ff, CGA_BOOL_IS_LATCH, c.latch);
    ff->set_power_up_level(1);
    const std::vector<P> l = list(ff, c.extended);
    EXPECT_EQ(names(l), c.names);
    // The power-up level of 1 set above is listed as WYS_DV_HIGH, and the entry stays first
    // whatever flags follow it.
    EXPECT_EQ(l[0].get_string_value(), WYS_DV_HIGH);
  }
}

// The X-on-violation assignment on a register's output: only a false one, and only with the
// extended settings, gives the "off" entry, first in the list.
struct NAMED_PARAMS : PARAMS {
  // Declared first because the namespace and the scope below are both made from it. The scope is
  // destroyed before the manager, so the current manager is never left pointing at a dead one.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};
};

TEST_F(NAMED_PARAMS, RegisterXOnViolationNeedsAFalseAssignmentAndTheExtendedSettings) {
  struct CASE {
    const char* value;  // the assignment, or nullptr for none
    bool extended;
    bool off;
  };
  // One row for each way the entry can be missing: a false assignment without the extended
  // settings, a true assignment, and no assignment. The first row alone meets both conditions.
  const CASE cases[] = {{"OFF", true, true}, {"OFF", false, false}, {"ON", true, false}, {nullptr, true, false}};
  int n = 0;
  for (const CASE& c : cases) {
    const std::string name = "xff" + std::to_string(n++);
    CDB_ATOM_NODE* ff = b.atom(CDB_ATOM_FF_46_ENUM, name, {}, {{DB_REG_OUT, 0}});
    // The name is made in each case, also without an assignment, so the last row differs from the
    // others by the missing assignment alone.
    platform::test::make_name(ns, name);
    if (c.value != nullptr) platform::test::add_assignment(ns, ACF_VAR_X_ON_VIOLATION, c.value, name);
    const std::vector<P> l = list(ff, c.extended);
    ASSERT_FALSE(l.empty());
    const bool off = l[0].get_name() == WYS_VRN_LCELL_X_ON_VIOLATION;
    EXPECT_EQ(off, c.off) << name;
    if (off) EXPECT_EQ(l[0].get_string_value(), WYS_DV_OFF) << name;
    // When the "off" entry is there, power-up moves from place 0 to place 1; otherwise it stays
    // first. The extra entry is thus put in front and replaces nothing.
    EXPECT_EQ(l[off ? 1 : 0].get_name(), WYS_DV_IO_POWER_UP) << name;
  }
}

TEST_F(PARAMS, LogicCellMaskFollowsTheConnectedOutput) {
  // The cell has combinational, sum and carry outputs, and none is connected at first; the wire
  // added later is what changes the mask.
  const auto cell = [&](const std::string& name) {
    return b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}},
                  {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  };
  CDB_ATOM_NODE* plain = cell("plain");
  CDB_LCELL_COMB_VIEW(plain).set_lutmask(plain, CDB_LUTMASK(6, 0xFFFFFFFFFFFFFFFFull), false);
  // Turns on one of the two flags listed before the mask, so the first entry reads on and the
  // second off. With both alike, swapped flags would go unnoticed.
  plain->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
  std::vector<P> l = list(plain);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].get_string_value(), WYS_DV_ON);
  EXPECT_EQ(l[1].get_string_value(), WYS_DV_OFF);
  EXPECT_EQ(l[2].get_name(), WYS_DV_LCELL_LUT_MASK);
  EXPECT_EQ(l[2].get_type(), P::STRING);
  // If the helper gives a mask of all ones, the text must be sixteen F digits written out here,
  // which checks the formatting as well; for another mask the formatting function supplies the
  // expected text.
  EXPECT_EQ(l[2].get_string_value(), CUT_LCELL_UTIL::get_lutmask(plain) == ~0ull ? "FFFFFFFFFFFFFFFF"
                                                                                 : cut_param_lutmask_text(CUT_LCELL_UTIL::get_lutmask(plain)));
  // The extended settings change the type of the mask entry to HEX_STRING and leave its place as
  // it was.
  l = list(plain, true);
  EXPECT_EQ(l[2].get_type(), P::HEX_STRING);

  CDB_ATOM_NODE* adder = cell("adder");
  // With the carry output in use, the listed mask must be the one from get_adder_lutmask and no
  // longer the one from get_lutmask.
  b.wire(adder, DB_CARRY_OUT, b.ff("sink"), DB_DATA_IN);
  l = list(adder);
  EXPECT_EQ(l[2].get_string_value(), cut_param_lutmask_text(CUT_LCELL_UTIL::get_adder_lutmask(adder, false)));
  // Zero is written with all sixteen digits, so mask texts have one length whatever the value.
  EXPECT_EQ(cut_param_lutmask_text(0), "0000000000000000");
}

TEST_F(PARAMS, IoBufferLists) {
  CDB_ATOM_NODE* obuf = b.atom(CDB_ATOM_IO_OBUF_44_ENUM, "obuf", {}, {});
  obuf->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_44);
  cga_current_interface()->set_bool_data(obuf, CGA_BOOL_OPEN_DRAIN, true);
  // False is set on purpose: the entry must be listed with a false value, not left out.
  cga_current_interface()->set_bool_data(obuf, CGA_BOOL_BUS_HOLD, false);
  std::vector<P> l = list(obuf);
  EXPECT_EQ(names(l), (std::vector<std::string>{"open_drain_output", "bus_hold"}));
  EXPECT_EQ(l[0].get_string_value(), WYS_TRUE);

  // The NDATA port exists but has no driver yet, so the first listing cannot show the differential
  // mode.
  CDB_ATOM_NODE* ibuf = b.atom(CDB_ATOM_IO_IBUF_43_ENUM, "ibuf", {{DB_NDATA, 0}}, {});
  ibuf->set_wysiwyg_type(platform::WYS_IO_INPUT_BUFFER_43);
  cga_current_interface()->set_bool_data(ibuf, CGA_BOOL_BUS_HOLD, true);
  l = list(ibuf);
  // "simulate_z_as" is listed although no value was set for it.
  EXPECT_EQ(names(l), (std::vector<std::string>{"bus_hold", "simulate_z_as"}));
  // Extended settings: a driven NDATA input adds the differential mode.
  b.wire(b.lut("n", 1), DB_COMB_OUT, ibuf, DB_NDATA);
  l = list(ibuf, true);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2].get_name(), WYS_CORIEL_IO_IBUF_DIFFERENTIAL_MODE);
}

TEST_F(PARAMS, DspListsDropZeroWidthsOnly) {
  CDB_ATOM_NODE* dsp = atom(CDB_ATOM_MAC_52_ENUM, "dsp");
  fill(dsp, CUT_PARAM_LIST_PELGAR_DSP);
  dsp->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_44);  // any primitive: the names are the catalogue's
  EXPECT_EQ(list(dsp).size(), 65u);
  CGA_INTERFACE* cga = cga_current_interface();
  const auto id = [](const char* name) {
    return static_cast<CGA_UINT_DATA_ENUM>(platform::cga_id_from_name(platform::CGA_KIND_UINT, name));
  };
  // Three of these four are widths and drop out, 65 - 3 = 62. "load_const_value" is no width, so a
  // zero there is a real setting and must stay, as the count_if below checks.
  for (const char* w : {"ax_width", "ay_scan_in_width", "scan_out_width", "load_const_value"}) cga->set_uint_data(dsp, id(w), 0);
  const std::vector<P> l = list(dsp);
  EXPECT_EQ(l.size(), 62u);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const P& p) { return p.get_name() == "load_const_value"; }), 1);
  // The remaining six widths go to zero too: 62 - 6 = 56, with the first three still left out.
  for (const char* w : {"az_width", "bx_width", "by_width", "bz_width", "result_a_width", "result_b_width"})
    cga->set_uint_data(dsp, id(w), 0);
  EXPECT_EQ(list(dsp).size(), 56u);
}

// Each family's DSP list with every value non-zero: its length before filtering and its unsigned
// entries in their order, widths included; a zero width then leaves only that entry out.
TEST_F(PARAMS, EachFamilysDspListHoldsItsUnsignedEntriesInOrder) {
  struct CASE {
    CDB_ATOM_TYPE type;
    CUT_PARAM_LIST_ID list;
    // The length of the list while every width is non-zero. It also names the case in the trace of
    // a failure.
    size_t count;
    std::vector<std::string> unsigned_entries;
  };
  const CASE cases[] = {
      {CDB_ATOM_DRAVON_MAC_ENUM, CUT_PARAM_LIST_DRAVON_DSP, 62,
       {"ax_width", "ay_scan_in_width", "az_width", "bx_width", "by_width", "bz_width", "mode_sub_location",
        "load_const_value", "scan_out_width", "result_a_width", "result_b_width"}},
      {CDB_ATOM_MAC_52_ENUM, CUT_PARAM_LIST_PELGAR_DSP, 65,
       {"ax_width", "ay_scan_in_width", "az_width", "bx_width", "by_width", "bz_width", "load_const_value",
        "scan_out_width", "result_a_width", "result_b_width"}},
      {CDB_ATOM_HALVRIN_MAC_ENUM, CUT_PARAM_LIST_HALVRIN_DSP, 91,
       {"ax_width", "ay_scan_in_width", "az_width", "bx_width", "by_width", "bz_width", "cx_width", "cy_width",
        "dx_width", "dy_width", "ex_width", "ey_width", "fx_width", "fy_width", "load_const_value", "scan_out_width",
        "result_a_width", "result_b_width", "chain_inout_width"}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.count);
    CDB_ATOM_NODE* dsp = atom(c.type, "dsp" + std::to_string(n++));
    fill(dsp, c.list);
    dsp->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_44);  // any primitive: the names are the catalogue's
    std::vector<P> l = list(dsp);
    EXPECT_EQ(l.size(), c.count);
    // Names are collected in the order of the list, so one comparison finds a missing entry, a
    // repeated one and one out of place.
    std::vector<std::string> held;
    for (const P& p : l) {
      if (std::find(c.unsigned_entries.begin(), c.unsigned_entries.end(), p.get_name()) != c.unsigned_entries.end())
        held.push_back(p.get_name());
    }
    EXPECT_EQ(held, c.unsigned_entries);
    // "bz_width" is in the lists of all three families, so the same step works for each case.
    cga_current_interface()->set_uint_data(
        dsp, static_cast<CGA_UINT_DATA_ENUM>(platform::cga_id_from_name(platform::CGA_KIND_UINT, "bz_width")), 0);
    l = list(dsp);
    // One entry fewer, and the loop after it makes sure that the missing one is "bz_width".
    EXPECT_EQ(l.size(), c.count - 1);
    for (const P& p : l) EXPECT_NE(p.get_name(), "bz_width");
  }
}

TEST_F(PARAMS, IoSequencerDropsFirmwareContentsByDefault) {
  CDB_ATOM_NODE* seq = atom(CDB_ATOM_PELGAR_IO_SEQUENCER_ENUM, "seq");
  fill(seq, CUT_PARAM_LIST_PELGAR_IO_SEQUENCER);
  const std::vector<P> l = list(seq);
  ASSERT_EQ(l.size(), 11u);
  // Every attribute in the table has a value from fill(), so the firmware contents are absent
  // because the list drops them and not because they could not be read.
  EXPECT_EQ(l.back().get_name(), "nimlo_fw_file");
  CDB_ATOM_NODE* hseq = atom(CDB_ATOM_HALVRIN_IO_SEQUENCER_ENUM, "hseq");
  fill(hseq, CUT_PARAM_LIST_HALVRIN_IO_SEQUENCER);
  EXPECT_EQ(list(hseq).size(), 37u);
}

TEST_F(PARAMS, LutAtomsListTheSettingsTheyHaveAndTheMaskLast) {
  CDB_ATOM_NODE* lut = atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "lut");
  lut->set_wysiwyg_type(platform::WYS_LE_COMB_45);
  std::vector<P> l = list(lut);
  // Without any setting the mask is still listed, as sixteen zeros; the enumerations this atom
  // lacks give no entry.
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].get_name(), WYS_DV_LCELL_LUT_MASK);
  EXPECT_EQ(l[0].get_string_value(), "0000000000000000");
  cga_current_interface()->set_enum_data(lut, CGA_ENUM_PL_SCLR_RESET_MODE, 2);
  // Four inputs give a 16-bit mask, 0xBEEF, but the text is still filled up with zeros to sixteen
  // digits.
  cga_current_interface()->set_lutmask_data(lut, CGA_LUTMASK_LUT_MASK, 4, 0xBEEF);
  l = list(lut, true);
  EXPECT_EQ(names(l), (std::vector<std::string>{"sclr_reset_mode", WYS_DV_LCELL_LUT_MASK}));
  EXPECT_EQ(l[1].get_type(), P::HEX_STRING);
  EXPECT_EQ(l[1].get_string_value(), "000000000000BEEF");
}

// Named lists ------------------------------------------------------------------------------------

// The text a reader of a list sees of an entry, whatever its kind.
std::string entry_text(const P& p) {
  // The type is put before the value so that two entries with the same text but different types do
  // not compare as equal. An ENUM entry takes the default branch, which compares its text and not
  // its number.
  switch (p.get_type()) {
    case P::INTEGER: return "int " + p.get_value_text();
    case P::BOOLEAN: return p.get_bool_value() ? "bool 1" : "bool 0";
    // Handled apart because each value getter refuses an UNSET entry.
    case P::UNSET: return "unset";
    default: return std::to_string(static_cast<int>(p.get_type())) + " " + p.get_string_value();
  }
}

TEST_F(PARAMS, NamedParametersAreTheFullListsEntriesOfThoseNames) {
  // One atom of each way a list is built: a register (entries read only on demand), a logic cell
  // (a mask read only for its entry), an IO buffer (catalogue-named entries appended directly), a
  // table-driven list, a DSP list (widths dropped), a pure dynamic atom and a schema listing.
  CDB_ATOM_NODE* ff = b.atom(CDB_ATOM_FF_46_ENUM, "ff", {}, {{DB_REG_OUT, 0}});
  // Both flags are set so that the register has "bypassed" and "is_latch" entries for the name
  // sets to find.
  cga_current_interface()->set_bool_data(ff, CGA_BOOL_BYPASSED, true);
  cga_current_interface()->set_bool_data(ff, CGA_BOOL_IS_LATCH, true);
  ff->set_power_up_level(1);
  CDB_ATOM_NODE* cell = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "cell", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  CDB_LCELL_COMB_VIEW(cell).set_lutmask(cell, CDB_LUTMASK(6, 0x1234), false);
  cell->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  CDB_ATOM_NODE* obuf = b.atom(CDB_ATOM_IO_OBUF_44_ENUM, "obuf", {}, {});
  obuf->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_44);
  cga_current_interface()->set_bool_data(obuf, CGA_BOOL_OPEN_DRAIN, true);
  CDB_ATOM_NODE* pll = atom(CDB_ATOM_HALVRIN_IOPLL_ENUM, "pll");
  fill(pll, CUT_PARAM_LIST_HALVRIN_IOPLL);
  CDB_ATOM_NODE* dsp = atom(CDB_ATOM_MAC_52_ENUM, "dsp");
  fill(dsp, CUT_PARAM_LIST_PELGAR_DSP);
  // A zero width is missing from the full list, so asking for "ax_width" by name must give
  // nothing, while "az_width" in the same set is found.
  cga_current_interface()->set_uint_data(
      dsp, static_cast<CGA_UINT_DATA_ENUM>(platform::cga_id_from_name(platform::CGA_KIND_UINT, "ax_width")), 0);
  const CDB_ATOM_TYPE dynamic_type =
      platform::wys_dynamic_atom_type(platform::wys_register_dynamic("params_test_dynamic", "iopll"));
  CDB_ATOM_DYNAMIC* dynamic = b.netlist().create_dynamic(dynamic_type, "dyn", {}, {});
  // Stored in mixed case, so the sets with "power_up" and "POWER_UP" both have to find it, and the
  // result must keep this spelling.
  dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("Power_Up"), CGA_ENUM_VALUE_SYMBOL::use("HIGH"));
  dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("mode"), CGA_ENUM_VALUE_SYMBOL::use("fast"));
  // The characters just outside the letters fold to nothing: "@" and "[" are not "`" and "{".
  dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("a`z{"), CGA_ENUM_VALUE_SYMBOL::use("on"));
  CDB_ATOM_NODE* ec = atom(CDB_ATOM_EC_64_ENUM, "ec");
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_UINT, {CGA_UINT_BYTE_SIZE, CGA_UINT_DATA_WIDTH}));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_EC_64_ENUM, platform::CGA_KIND_BOOL, {CGA_BOOL_BUS_HOLD}));
  cga_current_interface()->set_uint_data(ec, CGA_UINT_DATA_WIDTH, 16);

  const std::vector<std::vector<std::string_view>> name_sets = {
      {"power_up"},
      {"POWER_UP", "is_latch"},             // case does not matter
      {"power_u", "power_up_", "bypass"},   // one letter short or long never matches
      {"bypassed", "is_wysiwyg", "shared_arith", "extended_lut", WYS_DV_LCELL_LUT_MASK},
      {"open_drain_output", "bus_hold", "c3_high", "vco", "data_width", "byte_size", "mode"},
      {"load_const_value", "ax_width", "az_width"},
      {"A`Z{"},  // the letters at both ends of the folded range
      {"A@Z["},  // and the characters just outside it
      {"no_such_parameter"},
  };
  // The cast is needed because the atoms in a braced list must have one type and dynamic points to
  // a derived class.
  for (CDB_ATOM_NODE* a : {ff, cell, obuf, pll, dsp, static_cast<CDB_ATOM_NODE*>(dynamic), ec}) {
    std::vector<P> full;
    // The full listing is the reference: the expected result is made by filtering it here, so the
    // named listing must give the same entries and values in the same order.
    params.get_parameter_list(a, &full, false, false);
    for (const std::vector<std::string_view>& wanted : name_sets) {
      std::vector<std::string> expected;
      for (const P& p : full) {
        for (std::string_view name : wanted) {
          if (gen_stricmp(std::string(name).c_str(), p.get_name().c_str()) == 0) {
            expected.push_back(p.get_name() + "=" + entry_text(p));
            // One match is enough. Without the break, an entry that fitted two of the wanted names
            // would be expected twice.
            break;
          }
        }
      }
      std::vector<P> named;
      params.get_named_parameters(a, &named, wanted);
      std::vector<std::string> got;
      for (const P& p : named) got.push_back(p.get_name() + "=" + entry_text(p));
      EXPECT_EQ(got, expected) << a->get_atom_type() << " / " << wanted.front();
    }
    // No names: nothing.
    std::vector<P> none;
    // An empty set of names asks for nothing; it must not be taken as a request for the whole
    // list.
    params.get_named_parameters(a, &none, {});
    EXPECT_TRUE(none.empty());
  }
  // Has to wait until the loop is done, since the listing of ec reads the schema on each round.
  platform::cga_clear_schema(CDB_ATOM_EC_64_ENUM);

  // The sets above meet entries of every list: a filter that dropped them would pass the loop.
  std::vector<P> some;
  // The names are asked for in the reverse order, and the result still follows the order of the
  // register's list.
  params.get_named_parameters(ff, &some, std::vector<std::string_view>{"is_latch", "power_up"});
  EXPECT_EQ(names(some), (std::vector<std::string>{"power_up", "is_latch"}));
  some.clear();
  params.get_named_parameters(cell, &some, std::vector<std::string_view>{WYS_DV_LCELL_LUT_MASK});
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].get_string_value(), cut_param_lutmask_text(CUT_LCELL_UTIL::get_lutmask(cell)));
  some.clear();
  // A and Z are the ends of the range that is folded to lower case; the backquote and the brace
  // are compared as they are.
  params.get_named_parameters(dynamic, &some, std::vector<std::string_view>{"A`Z{"});
  EXPECT_EQ(names(some), (std::vector<std::string>{"a`z{"}));
  some.clear();
  // "@" comes just before A and "[" just after Z in ASCII, 32 below the backquote and the brace. A
  // fold that took in one character too many at either end would match the stored name here.
  params.get_named_parameters(dynamic, &some, std::vector<std::string_view>{"A@Z[", "a@z[", "A`Z["});
  EXPECT_TRUE(some.empty());
  some.clear();
  params.get_named_parameters(dynamic, &some, std::vector<std::string_view>{"power_up"});
  EXPECT_EQ(names(some), (std::vector<std::string>{"Power_Up"}));
  // A list being filled is refused as by the full listing.
  EXPECT_EQ(internal_error_of([&] {
              // The list still holds the "Power_Up" entry from the call before; unlike the earlier
              // calls, this one is made without clear().
              params.get_named_parameters(ff, &some, std::vector<std::string_view>{"x"});
            })->text(),
            "param_list != 0 && param_list->empty()");
}

}  // namespace
