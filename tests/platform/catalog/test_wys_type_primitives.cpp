// Primitives the catalogue gives to fixed atom types above the static range: the first values past
// the static primitives, standing for their atom type in every lookup of the primitive catalogue.
#include <gtest/gtest.h>

#include <string>

#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/internal_errors.h"

namespace {

constexpr int k_impl = DEV_PHYS_IMPL_DEFAULT;

TEST(WysTypePrimitives, TheDravonClockBufferHasItsPrimitive) {
  ASSERT_EQ(std::size(platform::k_wys_type_primitives), 1u);
  const CVE_DODIWYG_TYPE type{platform::WYS_STATIC_PRIMITIVE_COUNT};
  EXPECT_STREQ(WYS_INFO::get_string_name(type, k_impl), "dravon_clkbuf");
  CVE_DODIWYG_TYPE by_name{};
  ASSERT_TRUE(platform::wys_type_by_name("dravon_clkbuf", &by_name));
  EXPECT_EQ(by_name, type);
  EXPECT_EQ(platform::wys_dev_element_of(type), DEV_ELEMENT_CLKBUF_GLOBAL);
  EXPECT_GE(dsym_get_max_cve_dodiwyg_type(), static_cast<unsigned>(type) + 1);

  // Both ways between the primitive and its fixed atom type, which stays what its row says.
  const CDB_ATOM_DEFINITIONS* definitions = CDB_ATOM_DEFINITIONS::get_instance();
  EXPECT_EQ(definitions->get_atom_type_by_wysiwyg_type(type), CDB_ATOM_DRAVON_CLKBUF_ENUM);
  const CDB_ATOM_DEFINITION* def = definitions->get_definition(CDB_ATOM_DRAVON_CLKBUF_ENUM);
  ASSERT_NE(def, nullptr);
  ASSERT_TRUE(def->has_wysiwyg_type());
  EXPECT_EQ(def->get_wysiwyg_type(), type);
  EXPECT_FALSE(def->is_pure_dynamic());
  EXPECT_FALSE(cdb_atom_type_has_kind(CDB_ATOM_DRAVON_CLKBUF_ENUM, CDB_KIND_DYNAMIC));

  // Its ports.
  ASSERT_EQ(WYS_INFO::get_port_map_size(type, k_impl), 3u);
  const CVE_DODIWYG_PORT_MAP* inclk = WYS_INFO::get_input_port_map_value(type, DB_IN_CLK, k_impl);
  ASSERT_NE(inclk, nullptr);
  EXPECT_STREQ(inclk->name, "inclk");
  EXPECT_EQ(inclk->width, 1u);
  ASSERT_NE(WYS_INFO::get_input_port_map_value(type, DB_ENA, k_impl), nullptr);
  const CVE_DODIWYG_PORT_MAP* outclk = WYS_INFO::get_output_port_map_value(type, DB_CLOCK_OUT, k_impl);
  ASSERT_NE(outclk, nullptr);
  EXPECT_STREQ(outclk->name, "outclk");
}

TEST(WysTypePrimitives, ItsNameIsNotFreeForAnotherPrimitive) {
  if (const auto e = platform::test::internal_error_of(
          [&] { platform::wys_register_dynamic("dravon_clkbuf", "CLKBUF_GLOBAL"); })) {
    EXPECT_EQ(e->text(), "Dynamic primitive dravon_clkbuf registered again with a different definition");
  }
  // A primitive registered at run time comes after it, with an atom type of its own.
  const std::string name = "test_after_type_primitives_" + std::to_string(dsym_get_max_cve_dodiwyg_type());
  const CVE_DODIWYG_TYPE later = platform::wys_register_dynamic(name.c_str(), "CLKBUF_GLOBAL");
  EXPECT_GT(static_cast<int>(later), platform::WYS_STATIC_PRIMITIVE_COUNT);
  EXPECT_NE(platform::wys_dynamic_atom_type(later), CDB_ATOM_DRAVON_CLKBUF_ENUM);
}

}  // namespace
