// The WYSIWYG primitive catalogue: the static table, port maps and dynamic registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/internal_errors.h"

namespace {

// Checks the catalogue of primitives: the static table with values 0 to 387, the port maps, and
// the primitives registered at run time, which take the next values from 388 on. A registration
// also creates an atom type, so a value can be followed through wys_dynamic_atom_type to its
// definition. The registry lives as long as the process and is shared by these tests, so they read
// the counts first and compare against them instead of expecting fixed totals. A refused
// registration must leave the counts as they were.
constexpr int k_impl = DEV_PHYS_IMPL_DEFAULT;

// Makes no range check, so loops can run over plain numbers and tests can ask for values outside
// the catalogue.
CVE_DODIWYG_TYPE wys(int value) {
  return static_cast<CVE_DODIWYG_TYPE>(value);
}

TEST(WysStaticTable, OrderAndElementsOfTheStaticPrimitives) {
  EXPECT_EQ(platform::WYS_STATIC_PRIMITIVE_COUNT, 388);
  // Only a lower bound holds here, because tests that ran earlier in this process may have
  // registered further primitives.
  EXPECT_GE(dsym_get_max_cve_dodiwyg_type(), 388u);
  const DEV_ELEMENT_ENUM generic = dsym_get_generic_dev_element_enum();
  struct SPOT {
    int value;
    DEV_ELEMENT_ENUM element;
  };
  // These pairs tie numbers to elements across the whole table, so a row inserted or dropped in
  // the middle shows up as a mismatch at the later spots.
  const SPOT spots[] = {{0, DEV_ELEMENT_PHB},
                        {3, DEV_ELEMENT_PLL},
                        {5, DEV_ELEMENT_IO_PAD},
                        {9, DEV_ELEMENT_LE_COMB},
                        {19, DEV_ELEMENT_FP_MAC},
                        {37, DEV_ELEMENT_FF},
                        {41, DEV_ELEMENT_FF},
                        {45, DEV_ELEMENT_LE_COMB},
                        {52, DEV_ELEMENT_MAC},
                        {80, DEV_ELEMENT_DSP_PRAVIX},
                        {81, DEV_ELEMENT_COMB},
                        {99, DEV_ELEMENT_IO_12_LANE},
                        {101, DEV_ELEMENT_IOPLL},
                        {109, DEV_ELEMENT_AUX_MASTER},
                        {253, DEV_ELEMENT_IO_12_LANE},
                        {296, DEV_ELEMENT_UIBSSM},
                        {297, DEV_ELEMENT_CMU_FPLL},
                        {358, DEV_ELEMENT_HSSI_PMA_CDR_PLL},
                        {368, DEV_ELEMENT_HSSI_PMA_TX_BUF},
                        {380, DEV_ELEMENT_IOPLL},
                        {386, DEV_ELEMENT_TILE_CTRL},
                        {387, generic}};
  for (const SPOT& spot : spots) {
    EXPECT_EQ(platform::wys_dev_element_of(wys(spot.value)), spot.element) << spot.value;
  }
  // The loop runs upwards, so both lists come out sorted and can be compared directly with the
  // literals below.
  std::vector<int> ff, generics;
  std::set<std::string> names;
  for (int value = 0; value < platform::WYS_STATIC_PRIMITIVE_COUNT; ++value) {
    const DEV_ELEMENT_ENUM element = platform::wys_dev_element_of(wys(value));
    // Primitives without a specific element pass too, since they carry the generic element, which
    // lies above all real ones.
    EXPECT_GT(element, DEV_ELEMENT_INVALID) << value;
    if (element == DEV_ELEMENT_FF) ff.push_back(value);
    if (element == generic) generics.push_back(value);
    const char* name = WYS_INFO::get_string_name(wys(value), k_impl);
    // The test has to stop on a null name, because the next line builds a std::string from it.
    ASSERT_NE(name, nullptr) << value;
    // Unique names are what lets wys_type_by_name lead back to the same value a few lines further
    // down.
    EXPECT_TRUE(names.insert(name).second) << "repeated primitive name " << name;
    EXPECT_STREQ(WYS_INFO::get_wysiwyg_string_name(wys(value), 0), name);
    CVE_DODIWYG_TYPE back{};
    ASSERT_TRUE(platform::wys_type_by_name(name, &back)) << name;
    EXPECT_EQ(back, wys(value));
  }
  // The registers lie in three runs, 37 to 41, 46 to 51 and 73 to 78, which makes 17. A single
  // range check from 37 to 51 would wrongly take in 45, a logic cell.
  EXPECT_EQ(ff, (std::vector<int>{37, 38, 39, 40, 41, 46, 47, 48, 49, 50, 51, 73, 74, 75, 76, 77, 78}));
  EXPECT_EQ(generics, (std::vector<int>{1, 2, 11, 12, 25, 26, 53, 387}));
  EXPECT_EQ(platform::WYS_FF_37, wys(37));
  EXPECT_EQ(platform::WYS_LE_COMB_45, wys(45));
  // Two swapped names would still be unique and still resolve in both directions, so these
  // neighbours are tied to their numbers directly.
  EXPECT_STREQ(WYS_INFO::get_string_name(wys(81), k_impl), "syn_comb");
  EXPECT_STREQ(WYS_INFO::get_string_name(wys(82), k_impl), "syn_lut");
}

TEST(WysStaticTable, ValuesOutsideTheCatalogueAnswerNothing) {
  // The maximum is a count and therefore the first value outside the catalogue: 388 while nothing
  // is registered, and more after each registration. It has to be read at run time.
  const auto max = static_cast<int>(dsym_get_max_cve_dodiwyg_type());
  for (int value : {-1, max, max + 1000}) {
    EXPECT_EQ(WYS_INFO::get_string_name(wys(value), k_impl), nullptr) << value;
    EXPECT_EQ(WYS_INFO::get_port_map(wys(value), k_impl), nullptr) << value;
    EXPECT_EQ(WYS_INFO::get_port_map_size(wys(value), k_impl), 0u) << value;
    EXPECT_EQ(WYS_INFO::get_input_port_map_value(wys(value), DB_CLOCK, k_impl), nullptr) << value;
    // The answer is the invalid element and not the generic one, which stands for a primitive that
    // exists but has no specific element, such as 387.
    EXPECT_EQ(platform::wys_dev_element_of(wys(value)), DEV_ELEMENT_INVALID) << value;
  }
  CVE_DODIWYG_TYPE out{};
  EXPECT_FALSE(platform::wys_type_by_name("no_such_primitive", &out));
  EXPECT_FALSE(platform::wys_type_by_name(nullptr, &out));
}

TEST(WysPortMaps, PortsOfTheMappedPrimitives) {
  // The field port holds a number from either the input or the output port enum, and input tells
  // which. The number alone does not identify a port.
  struct PORT {
    CVE_DODIWYG_TYPE type;
    bool input;
    int port;
    const char* name;
    unsigned width;
  };
  // Name and width belong to the pair of primitive and port, not to the port kind: DB_CLOCK is
  // "clk" of width 1 on WYS_FF_78, "clk" of width 3 on WYS_MAC_8 and "inclk" of width 2 on
  // WYS_PLL.
  const PORT ports[] = {
      {platform::WYS_LE_COMB_9, true, DB_DATA_A, "dataa", 1},
      {platform::WYS_LE_COMB_45, true, DB_DATA_F, "dataf", 1},
      {platform::WYS_LE_COMB_45, true, DB_CARRY_IN, "cin", 1},
      {platform::WYS_LE_COMB_9, false, DB_COMB_OUT, "combout", 1},
      {platform::WYS_LE_COMB_9, false, DB_SUM_OUT, "sumout", 1},
      {platform::WYS_FF_37, true, DB_DATA_IN, "d", 1},
      {platform::WYS_FF_78, true, DB_CLOCK, "clk", 1},
      {platform::WYS_FF_46, true, DB_CLEAR, "aclr", 1},
      {platform::WYS_FF_46, false, DB_REG_OUT, "q", 1},
      {platform::WYS_IO_PAD_5, true, DB_PAD_OBUF_IN, "padin", 1},
      {platform::WYS_IO_PAD_72, false, DB_PAD_OUT, "padout", 1},
      {platform::WYS_IO_INPUT_BUFFER_6, true, DB_IBUF_IN, "i", 1},
      {platform::WYS_IO_INPUT_BUFFER_43, false, DB_BUFFER_OUT, "o", 1},
      {platform::WYS_IO_OUTPUT_BUFFER_7, true, DB_OUTPUT_ENABLE, "oe", 1},
      {platform::WYS_IO_OUTPUT_BUFFER_67, false, DB_BUFFER_OUTBAR, "obar", 1},
      {platform::WYS_DRAVON_RAM_BLOCK, true, DB_PORT_A_DATA_IN, "PORT_A_data_in", 40},
      {platform::WYS_PELGAR_RAM_BLOCK, true, DB_PORT_B_ADDRESS, "PORT_B_address", 14},
      {platform::WYS_PELGAR_RAM_BLOCK, false, DB_PORT_B_DATA_OUT, "PORT_B_data_out", 40},
      {platform::WYS_LUTRAM_10, false, DB_PORT_B_DATA_OUT, "PORT_B_data_out", 20},
      {platform::WYS_MAC_52, true, DB_AX, "ax", 27},
      {platform::WYS_MAC_8, true, DB_CLOCK, "clk", 3},
      {platform::WYS_MAC_65, false, DB_RESULTA, "resulta", 64},
      {platform::WYS_FP_MAC_57, true, DB_FP32_MULT_A, "fp32_mult_a", 32},
      {platform::WYS_FP_MAC_19, false, DB_FP16_ADDER_ZERO, "fp16_adder_zero", 1},
      {platform::WYS_PLL, true, DB_CLOCK, "inclk", 2},
      {platform::WYS_PLL, false, DB_CLOCK_OUT, "clk", 10},
      {platform::WYS_PLL, false, DB_SCLKOUT, "sclkout", 2},
  };
  for (const PORT& p : ports) {
    const CVE_DODIWYG_PORT_MAP* entry =
        p.input
            ? WYS_INFO::get_input_port_map_value(p.type, static_cast<DB_INPUT_PORT_TYPE>(p.port), k_impl)
            : WYS_INFO::get_output_port_map_value(p.type, static_cast<DB_OUTPUT_PORT_TYPE>(p.port), k_impl);
    // Stops the test before a null entry is dereferenced below.
    ASSERT_NE(entry, nullptr) << p.name << " of " << WYS_INFO::get_string_name(p.type, k_impl);
    EXPECT_STREQ(entry->name, p.name);
    EXPECT_EQ(entry->port_type, p.port);
    EXPECT_EQ(entry->width, p.width) << p.name;
    EXPECT_EQ(entry->direction, p.input ? CVE_DODIWYG_PORT_INPUT : CVE_DODIWYG_PORT_OUTPUT);
  }
  // Absent ports, and the other direction of the same number: input 7 is the clock, output 7 is
  // a pin's pad-io, which a DSP block does not have.
  EXPECT_EQ(WYS_INFO::get_input_port_map_value(platform::WYS_LE_COMB_9, DB_CLOCK, k_impl), nullptr);
  EXPECT_EQ(WYS_INFO::get_output_port_map_value(platform::WYS_MAC_52,
                                                static_cast<DB_OUTPUT_PORT_TYPE>(DB_CLOCK), k_impl),
            nullptr);
  // A primitive without a map answers just as a value outside the catalogue does, so a null map
  // does not tell whether the primitive exists.
  EXPECT_EQ(WYS_INFO::get_port_map(platform::WYS_LOGICAL_PLL, k_impl), nullptr);
  EXPECT_EQ(WYS_INFO::get_port_map_size(platform::WYS_LOGICAL_PLL, k_impl), 0u);
}

// Every entry of every map is what the single-port lookups find, and no map names a port twice.
TEST(WysPortMaps, WholeMapsAgreeWithPortLookups) {
  int mapped = 0;
  for (int value = 0; value < platform::WYS_STATIC_PRIMITIVE_COUNT; ++value) {
    const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(wys(value), k_impl);
    const unsigned size = WYS_INFO::get_port_map_size(wys(value), k_impl);
    // A null map and a size of zero must come together, so that callers may test either of them.
    EXPECT_EQ(map == nullptr, size == 0) << value;
    if (map == nullptr) continue;
    ++mapped;
    std::set<std::string> names;
    for (unsigned i = 0; i < size; ++i) {
      const CVE_DODIWYG_PORT_MAP& entry = map[i];
      // Inputs and outputs share one set, so a name may not recur in the other direction either.
      // The PLL shows why this matters: its clock input is "inclk" while "clk" is an output.
      EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice in " << value;
      EXPECT_GE(entry.width, 1u);
      const CVE_DODIWYG_PORT_MAP* found =
          entry.direction == CVE_DODIWYG_PORT_INPUT
              ? WYS_INFO::get_input_port_map_value(wys(value),
                                                   static_cast<DB_INPUT_PORT_TYPE>(entry.port_type), k_impl)
              : WYS_INFO::get_output_port_map_value(
                    wys(value), static_cast<DB_OUTPUT_PORT_TYPE>(entry.port_type), k_impl);
      // Addresses are compared, so the lookup must return this very entry. Two entries with the
      // same direction and port number would fail here, since the lookup can return only one of
      // them.
      EXPECT_EQ(found, &entry) << entry.name << " of " << value;
    }
  }
  // 17 registers, 1 synthesis register, 3 logic cells... at least the LUT, FF, IO, RAM and DSP maps.
  EXPECT_GE(mapped, 40);
}

TEST(WysDynamic, RegisteredPrimitiveGetsTheNextValueAndAPureDynamicAtomType) {
  // Each count is also the next number to be given out, and one registration advances both counts
  // by one.
  const unsigned wys_before = dsym_get_max_cve_dodiwyg_type();
  const unsigned atoms_before = dsym_get_max_cdb_atom_type();
  // A name of its own on every run, also under --gtest_repeat (the registry lives as long as the process).
  const std::string name = "test_dyn_iopll_" + std::to_string(wys_before);
  std::string debug_name = name;
  // The debug name of the new atom type is expected to be the primitive's name in upper case:
  // test_dyn_iopll_388 becomes TEST_DYN_IOPLL_388.
  std::transform(debug_name.begin(), debug_name.end(), debug_name.begin(), ::toupper);
  const CVE_DODIWYG_TYPE type = platform::wys_register_dynamic(name.c_str(), "iopll");
  EXPECT_EQ(static_cast<unsigned>(type), wys_before);
  EXPECT_GE(static_cast<int>(type), 388);
  EXPECT_EQ(dsym_get_max_cve_dodiwyg_type(), wys_before + 1);
  EXPECT_EQ(dsym_get_max_cdb_atom_type(), atoms_before + 1);

  EXPECT_STREQ(WYS_INFO::get_string_name(type, k_impl), name.c_str());
  EXPECT_EQ(platform::wys_dev_element_of(type), DEV_ELEMENT_IOPLL) << "the element name resolves in any case";
  CVE_DODIWYG_TYPE back{};
  ASSERT_TRUE(platform::wys_type_by_name(name.c_str(), &back));
  EXPECT_EQ(back, type);

  const DBS_TRANSLATOR translator;
  const CDB_ATOM_TYPE atom = translator.get_atom_type_by_wysiwyg_type(type);
  EXPECT_EQ(atom, platform::wys_dynamic_atom_type(type));
  // Atom types are numbered by a counter of their own, so a primitive's value must be converted
  // with wys_dynamic_atom_type and not cast.
  EXPECT_EQ(static_cast<unsigned>(atom), atoms_before);
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  EXPECT_TRUE(defs->is_pure_dynamic(atom));
  const CDB_ATOM_DEFINITION* def = defs->get_definition(atom);
  ASSERT_NE(def, nullptr);
  // The definition keeps the element name as it was passed in, in lower case, although it was
  // resolved to DEV_ELEMENT_IOPLL above.
  EXPECT_STREQ(def->get_dev_element(), "iopll");
  EXPECT_EQ(def->get_wysiwyg_type(), type);
  EXPECT_TRUE(def->has_kind(CDB_KIND_DYNAMIC));
  EXPECT_TRUE(cdb_atom_type_is_valid(atom));
  EXPECT_STREQ(cdb_atom_type_name(atom), name.c_str());
  EXPECT_STREQ(translator.get_debug_string_name(atom), debug_name.c_str());
  EXPECT_EQ(translator.get_atom_type_by_string(debug_name.c_str()), atom);
  // This short form of registration states no basic type, and the atom becomes a generic one.
  EXPECT_EQ(cdb_get_atom_basic_type(atom), CDB_ATOM_BASIC_GENERIC);
  EXPECT_TRUE(cdb_atom_bit_is_legal(atom, CDB_ATOM_BITS_DONT_MOD));
  // Having the IOPLL element does not by itself make the PLL bit legal for the atom.
  EXPECT_FALSE(cdb_atom_bit_is_legal(atom, CDB_ATOM_BITS_PLL_NO_COMPENSATION));

  // The same definition again: the same value, nothing added.
  EXPECT_EQ(platform::wys_register_dynamic(name.c_str(), "iopll"), type);
  // The primitive count must stay put, which shows that the repeated call found the existing entry
  // and did not append a second one.
  EXPECT_EQ(dsym_get_max_cve_dodiwyg_type(), wys_before + 1);
}

TEST(WysDynamic, UnknownElementIsTheGenericElement) {
  // A fixed name works here even when the test is repeated, because registering an identical
  // definition returns the value it already has.
  const CVE_DODIWYG_TYPE type = platform::wys_register_dynamic("test_dyn_unknown_element", "NO_SUCH_ELEMENT");
  EXPECT_EQ(platform::wys_dev_element_of(type), dsym_get_generic_dev_element_enum());
  // A null element name is accepted like an unknown one, in contrast to a null primitive name,
  // which is refused.
  const CVE_DODIWYG_TYPE no_element = platform::wys_register_dynamic("test_dyn_no_element", nullptr);
  EXPECT_EQ(platform::wys_dev_element_of(no_element), dsym_get_generic_dev_element_enum());
}

TEST(WysDynamic, PortsKindsAndBasicTypeOfARegisteredPrimitive) {
  platform::WYS_DYNAMIC_PRIMITIVE primitive;
  primitive.name = "test_dyn_lcell";
  primitive.element = "LE_COMB";
  primitive.basic_type = CDB_ATOM_LCELL_COMB_ENUM;
  // The kinds form a bit set in which the number of a kind is its bit position, hence the shift of
  // a one that already has the width of the set.
  primitive.kinds = CDB_ATOM_KIND_SET{1} << CDB_KIND_LCELL_COMB;
  primitive.ports = {{"a", DB_DATA_A, 1, CVE_DODIWYG_PORT_INPUT},
                     {"b", DB_DATA_B, 1, CVE_DODIWYG_PORT_INPUT},
                     {"o", DB_COMB_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
  const CVE_DODIWYG_TYPE type = platform::wys_register_dynamic(primitive);
  primitive.ports.clear();  // the catalogue keeps its own copy

  ASSERT_EQ(WYS_INFO::get_port_map_size(type, k_impl), 3u);
  const CVE_DODIWYG_PORT_MAP* b = WYS_INFO::get_input_port_map_value(type, DB_DATA_B, k_impl);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "b");
  EXPECT_STREQ(WYS_INFO::get_output_port_map_value(type, DB_COMB_OUT, k_impl)->name, "o");
  // Only the ports listed at registration exist; the LE_COMB element does not bring in further
  // inputs such as DB_DATA_C.
  EXPECT_EQ(WYS_INFO::get_input_port_map_value(type, DB_DATA_C, k_impl), nullptr);

  const CDB_ATOM_TYPE atom = platform::wys_dynamic_atom_type(type);
  EXPECT_EQ(cdb_get_atom_basic_type(atom), CDB_ATOM_LCELL_COMB_ENUM);
  EXPECT_TRUE(cdb_atom_type_has_kind(atom, CDB_KIND_LCELL_COMB));
  // The dynamic kind was not among the kinds set above: registration adds it to those the caller
  // asked for.
  EXPECT_TRUE(cdb_atom_type_has_kind(atom, CDB_KIND_DYNAMIC));
  EXPECT_TRUE(cdb_atom_bit_is_legal(atom, CDB_ATOM_BITS_PLAIN_COMB));
}

TEST(WysDynamic, BadRegistrationsAreInternalErrors) {
  // Creates the definition that the "other definition" row contradicts with another element. It
  // has to come before the count is read, or it would look like an addition made by a refused
  // call.
  platform::wys_register_dynamic("test_dyn_conflict", "FF");
  platform::WYS_DYNAMIC_PRIMITIVE bad_port;
  bad_port.name = "test_dyn_bad_port";
  // The number 999999 lies beyond both port enums, whose last values are 21651 for inputs and
  // 24807 for outputs.
  bad_port.ports = {{"x", 999999, 1, CVE_DODIWYG_PORT_INPUT}};
  platform::WYS_DYNAMIC_PRIMITIVE zero_width;
  zero_width.name = "test_dyn_zero_width";
  // The width must be at least 1, the same rule the whole-map test checks for the static
  // primitives.
  zero_width.ports = {{"x", DB_DATA_A, 0, CVE_DODIWYG_PORT_INPUT}};
  platform::WYS_DYNAMIC_PRIMITIVE output_in_input_table;
  output_in_input_table.name = "test_dyn_wrong_direction";
  // The port exists, but as an output, while the entry declares an input. A port number therefore
  // has to be valid for the direction stated with it.
  output_in_input_table.ports = {{"x", DB_CORE_CLOCK_OUT_24783, 1, CVE_DODIWYG_PORT_INPUT}};

  const unsigned before = dsym_get_max_cve_dodiwyg_type();
  struct CASE {
    const char* what;
    std::function<void()> call;
    const char* text_part;
  };
  // A new name must be free among the primitives and also among the atom types, since registration
  // creates an atom type under the same name. The last three calls capture the local primitives by
  // reference, which is valid because those outlive the loop.
  const std::vector<CASE> cases = {
      {"empty name", [] { platform::wys_register_dynamic("", "FF"); }, "without a name"},
      {"null name", [] { platform::wys_register_dynamic(nullptr, "FF"); }, "without a name"},
      {"static name", [] { platform::wys_register_dynamic("ff_37", "FF"); }, "static primitive"},
      {"atom type name", [] { platform::wys_register_dynamic("dravon_ff", "FF"); }, "atom type"},
      {"other definition", [] { platform::wys_register_dynamic("test_dyn_conflict", "MAC"); }, "different"},
      {"unknown port type", [&] { platform::wys_register_dynamic(bad_port); }, "invalid port"},
      {"zero width", [&] { platform::wys_register_dynamic(zero_width); }, "invalid port"},
      {"output port as input", [&] { platform::wys_register_dynamic(output_in_input_table); },
       "invalid port"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    if (const auto e = platform::test::internal_error_of(c.call)) {
      EXPECT_NE(e->text().find(c.text_part), std::string::npos) << e->text();
    }
  }
  EXPECT_EQ(dsym_get_max_cve_dodiwyg_type(), before) << "a refused registration adds nothing";
}

// Registrations from several threads, with readers running, give dense distinct values that all
// resolve.
TEST(WysDynamic, ConcurrentRegistrationsStayDenseAndReadable) {
  constexpr int k_threads = 4;
  constexpr int k_each = 25;
  const unsigned before = dsym_get_max_cve_dodiwyg_type();
  // Each writer appends only to its own inner list, and the outer vector has its final size before
  // the threads start, so no lock is needed.
  std::vector<std::vector<CVE_DODIWYG_TYPE>> got(k_threads);
  std::atomic<bool> done{false};
  // The reader only counts its failures, and the count is checked once all threads have been
  // joined.
  std::atomic<int> bad_reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      const unsigned max = dsym_get_max_cve_dodiwyg_type();
      // The newest value is max - 1, and it must have a name as soon as the count includes it, so
      // an entry has to be complete before the count is raised. The test against 388 skips the
      // time when the newest value is still a static primitive.
      if (max > 388 && WYS_INFO::get_string_name(wys(static_cast<int>(max) - 1), k_impl) == nullptr)
        ++bad_reads;
      // The same rule for the atom side: the definition must already be reachable when the
      // primitive's value becomes visible through the count.
      if (max > 388 && CDB_ATOM_DEFINITIONS::get_instance()->get_definition(
                           platform::wys_dynamic_atom_type(wys(max - 1))) == nullptr) {
        ++bad_reads;
      }
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < k_threads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the thread
    // runs.
    writers.emplace_back([t, before, &got] {
      for (int i = 0; i < k_each; ++i) {
        // The starting count, the thread and the step together make each name new, for example
        // test_dyn_thread_388_2_7. A repeated name would return an existing value and leave the
        // numbers short.
        const std::string name =
            "test_dyn_thread_" + std::to_string(before) + "_" + std::to_string(t) + "_" + std::to_string(i);
        got[t].push_back(platform::wys_register_dynamic(name.c_str(), "LUTRAM"));
      }
    });
  }
  // The writers are joined before the flag is set, so the reader keeps checking through all
  // registrations, and it is joined before its failure count is read.
  for (auto& writer : writers) writer.join();
  done = true;
  reader.join();

  EXPECT_EQ(bad_reads.load(), 0);
  std::vector<int> all;
  for (const auto& list : got) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<size_t>(k_threads * k_each));
  // The threads interleave, so only the sorted values are predictable: 4 times 25 registrations
  // must fill before to before + 99 exactly, and a gap or a value given out twice breaks the
  // sequence.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int>(before + i));
  EXPECT_EQ(dsym_get_max_cve_dodiwyg_type(), before + k_threads * k_each);
  for (int value : all) EXPECT_EQ(platform::wys_dev_element_of(wys(value)), DEV_ELEMENT_LUTRAM);
}

}  // namespace
