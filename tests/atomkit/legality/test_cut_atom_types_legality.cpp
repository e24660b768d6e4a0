// Atom legality and whole-netlist legality on one atom of every atom type of the catalogue, as a
// netlist file gives it: bare, and with the attributes the tools read (the seeds tools/gen_atom_seeds
// writes for the netlist_stages fuzz target), under every family with its typical device current.
// Every check answers; the types whose verdict no family changes give it with their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cut_msg_factories.h"
#include "cut_post_syn_util.h"
#include "legality_fixture.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/test_files.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

constexpr DEV_FAMILY_ENUM k_families[] = {
#define DEV_FAMILY_ROW(symbol, number, display, base) DEV_FAMILY_##symbol,
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
};

// The family's typical device current for a scope (none when the family has no part).
std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> typical_device(DEV_FAMILY_ENUM family) {
  const int part = DEV_PART_MANAGER().get_typical_part_of(family);
  return part != DEV_PART_INVALID ? std::make_unique<platform::SCOPED_CURRENT_DEVICE>(part)
                                  : std::make_unique<platform::SCOPED_CURRENT_DEVICE>();
}

struct SEED {
  std::string file;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  CDB_ATOM_NODE* atom = nullptr;  // the one atom (the blackbox of the blackbox seeds)
};

// The seeds of every atom type, loaded in a name space of their own as a design's atoms are.
class AtomTypesLegality : public LEGALITY_TEST {
 protected:
  void SetUp() override {
    const std::filesystem::path dir =
        std::filesystem::path(platform::test::source_root()) / "fuzz/corpus/netlist_stages";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // (The "any port" seeds are texts the reader refuses: the generator checks that they are.)
      if (name.starts_with("atom_") && name.ends_with(".json") && !name.ends_with("_any_port.json"))
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      SEED seed;
      seed.file = std::filesystem::path(file).filename().string();
      std::string text;
      std::string error;
      ASSERT_TRUE(platform::read_file_text(file, &text)) << file;
      ASSERT_TRUE(platform::cdb_netlist_from_json(text, seed.file, &seed.netlist, &error)) << error;
      seed.netlist->set_namespace(m_names.create_namespace(seed.file));
      for (CDB_ATOM_NODE* atom : seed.netlist->nodes(CDB_TRAVERSE::LOCAL)) {
        if (seed.atom == nullptr || atom->is_box()) seed.atom = atom;
      }
      ASSERT_NE(seed.atom, nullptr) << file;
      m_seeds.push_back(std::move(seed));
    }
  }
  void TearDown() override {
    for (SEED& seed : m_seeds) seed.netlist->set_namespace(nullptr);
  }

  HDB_NAME_MGR m_names;
  std::vector<SEED> m_seeds;
};

// Every atom type, bare and attributed, under every family: the checker on the atom as a stage and
// in post-fit mode, and the whole-netlist check, answer without an internal error; the answers of
// the checker and of is_legal agree.
TEST_F(AtomTypesLegality, EveryTypeUnderEveryFamilyAnswers) {
  // Every atom type of the catalogue has its seed.
  std::map<std::string, const SEED*> by_file;
  for (const SEED& seed : m_seeds) by_file[seed.file] = &seed;
  const CDB_ATOM_DEFINITIONS* catalogue = CDB_ATOM_DEFINITIONS::get_instance();
  for (unsigned value = 0; value < catalogue->static_size(); ++value) {
    const CDB_ATOM_DEFINITION* def = catalogue->get_definition(static_cast<CDB_ATOM_TYPE>(value));
    if (def == nullptr) continue;
    std::string name = std::string("atom_") + def->get_debug_name() + ".json";
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(by_file.count(name), 1u) << name;
  }
  for (const DEV_FAMILY_ENUM family : k_families) {
    SCOPED_TRACE(dstr_get_user_string(family));
    const auto device = typical_device(family);
    platform::CGA_SCOPED_FAMILY cga(family);
    for (SEED& seed : m_seeds) {
      // Each seed on its own: one that stops names itself, and the others still run.
      try {
        CUT_ATOM_LEGALITY checker(family);
        checker.set_dont_post_error_messages(true);
        const bool legal = checker.check_atom(seed.atom, KVTGEN_FLOW_TYPE_MAPPER);
        EXPECT_EQ(checker.is_legal(), legal) << seed.file;
        checker.set_post_fit_mode(true);
        (void)checker.check_atom(seed.atom, KVTGEN_FLOW_TYPE_ASSEMBLER);
        bool non_wysiwyg_failure = false;
        (void)cut_legality_check_atom_netlist(family, boost::none, seed.netlist.get(), &non_wysiwyg_failure,
                                              false, true, {});
      } catch (const platform::internal_error& e) {
        ADD_FAILURE() << seed.file << ": " << e.text();
      }
    }
  }
}

// The atom types whose verdict is the same under every family, each with the message it gives.
TEST_F(AtomTypesLegality, VerdictsNoFamilyChangesTable) {
  struct ROW {
    const char* file;
    bool legal;
    std::vector<unsigned> ids;
    const char* text;  // a part of the first message, or null
  };
  const ROW rows[] = {
      {"atom_generic.json",
       false,
       {CUT_MSG_ID_ECUT_ATOM_CONTENT_NOT_SUPPORTED},
       "Atom \"generic\" of type \"CDB_ATOM_GENERIC_ENUM\" cannot be handled: a generic atom names no device "
       "primitive"},
      {"atom_velmorav_pll.json", true, {}, nullptr},
      {"atom_blackbox_attributes.json", true, {}, nullptr},
      {"atom_dravon_uib_wdrc.json",
       false,
       {CUT_MSG_ID_ECUT_CUT_UIB_NOT_SUPPORTED},
       "Instantiation of \"dravon_uib_wdrc\""},
      {"atom_dravon_uib_rdrc.json", false, {CUT_MSG_ID_ECUT_CUT_UIB_NOT_SUPPORTED}, nullptr},
      {"atom_dravon_prblock.json",
       false,
       {CUT_MSG_ID_ECUT_CUT_PORT_NOT_CONNECTED},
       "Port \"data0\" on atom \"dravon_prblock\" must be connected"},
  };
  std::map<std::string, SEED*> by_file;
  for (SEED& seed : m_seeds) by_file[seed.file] = &seed;
  // (A Pelgar part reports every atom whose element it lacks as incompatible instead, once a run.)
  for (const DEV_FAMILY_ENUM family :
       {DEV_FAMILY_DRAVON, DEV_FAMILY_HALVRIN, DEV_FAMILY_ARDEN, DEV_FAMILY_GENERIC}) {
    SCOPED_TRACE(dstr_get_user_string(family));
    const auto device = typical_device(family);
    platform::CGA_SCOPED_FAMILY cga(family);
    for (const ROW& row : rows) {
      SCOPED_TRACE(row.file);
      ASSERT_EQ(by_file.count(row.file), 1u);
      SEED& seed = *by_file[row.file];
      m_capture.clear();
      CUT_ATOM_LEGALITY checker(family);
      EXPECT_EQ(checker.check_atom(seed.atom, KVTGEN_FLOW_TYPE_MAPPER), row.legal);
      EXPECT_EQ(posted_ids(), row.ids);
      if (row.text != nullptr && !texts().empty())
        EXPECT_NE(texts()[0].find(row.text), std::string::npos) << texts()[0];
      // The whole-netlist check agrees, and counts a failing generic atom as a non-WYSIWYG failure.
      bool non_wysiwyg_failure = false;
      EXPECT_EQ(cut_legality_check_atom_netlist(family, boost::none, seed.netlist.get(), &non_wysiwyg_failure,
                                                false, true, {}),
                row.legal);
      if (seed.atom->get_atom_type() == CDB_ATOM_GENERIC_ENUM) EXPECT_TRUE(non_wysiwyg_failure);
    }
  }
}

}  // namespace

namespace {

// The whole-netlist check runs the carry-chain checks under the current device's family; with no
// device current (a family without parts) it takes the attribute interface's family and answers the
// same, where it stopped for want of a device.
TEST_F(AtomTypesLegality, WholeNetlistCarryChainsWithAndWithoutADevice) {
  const auto cell = [](NETLIST_BUILDER& b, const std::string& name) {
    return b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}, {DB_CARRY_IN, 0}},
                  {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  };
  struct ROW {
    const char* name;
    bool split;  // the first cell's cout feeds two cells: an illegal chain
    bool legal;
  };
  const ROW rows[] = {{"a chain of two cells", false, true}, {"a cout with two destinations", true, false}};
  for (const ROW& row : rows) {
    for (const bool with_device : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (with_device ? ", Dravon device" : ", no device"));
      NETLIST_BUILDER b("top");
      CDB_ATOM_NODE* first = cell(b, "c0");
      b.wire(first, DB_CARRY_OUT, cell(b, "c1"), DB_CARRY_IN);
      if (row.split) b.wire(NETLIST_BUILDER::out(first, DB_CARRY_OUT), cell(b, "c2"), DB_CARRY_IN);
      const auto device = with_device ? typical_device(DEV_FAMILY_DRAVON)
                                      : std::make_unique<platform::SCOPED_CURRENT_DEVICE>();
      platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
      m_capture.clear();
      bool non_wysiwyg_failure = false;
      EXPECT_EQ(cut_legality_check_atom_netlist(DEV_FAMILY_DRAVON, boost::none, &b.netlist(), &non_wysiwyg_failure,
                                                false, false, {}),
                row.legal);
      // The chain's finding: the output port cout that is not legally connected.
      const std::vector<unsigned> ids = posted_ids();
      EXPECT_EQ(std::count(ids.begin(), ids.end(), 129015u) > 0, !row.legal);
    }
  }
}

}  // namespace
