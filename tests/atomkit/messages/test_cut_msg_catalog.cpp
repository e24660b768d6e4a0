// The message catalogue: every documented message holds its documented id, type, level and text;
// every factory builds its own row (the library's own messages too), every id is registered with
// its type, and suppression behaves per type.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cut_msg_factories.h"
#include "cut_msg_registration.h"
#include "platform/messages/msg_registry.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/messages/cut_msg_stated_rows.h"

namespace {

using ARGS = std::vector<std::string>;

// Plain constant data, so the table of several hundred rows is laid out by the compiler instead of
// being built by one enormous initialisation function.
struct ROW {
  const char* registrar;
  const char* name;
  unsigned id;
  char type;
  int level;
  bool instance;
  const char* kinds;  // one letter per argument, S or D
  const char* text;
  MSG_POST* (*make)(const ARGS&);
};

#define CUT_T_KIND_S(n) "S"
#define CUT_T_KIND_D(n) "D"
#define CUT_T_CALL_S(n) args.at(n - 1)
#define CUT_T_CALL_D(n) std::stoi(args.at(n - 1))
#define CUT_T_MAKE_0(name, sig) [](const ARGS& args) -> MSG_POST* { \
    (void)args;                                                       \
    return make_##name(CUT_MSG_MAP(CUT_T_CALL_, sig));                \
  }
#define CUT_T_MAKE_1(name, sig) [](const ARGS& args) -> MSG_POST* {     \
    (void)args;                                                           \
    return make_##name(HUT_NAME_ARG() CUT_MSG_MAP_MORE(CUT_T_CALL_, sig)); \
  }

// The argument kinds of a row as one string: CUT_MSG_MAP gives "S", "D", ... and the concatenation
// below joins them ("" + "S" "D" -> "SD").
#define CUT_T_KINDS(sig) CUT_T_JOIN(CUT_MSG_MAP(CUT_T_KIND_, sig))
#define CUT_T_JOIN(...) CUT_T_JOIN_I(__VA_ARGS__)
#define CUT_T_JOIN_I(...) CUT_T_JOIN_N(__VA_OPT__(__VA_ARGS__, ) "", "", "", "", "", "", "")
#define CUT_T_JOIN_N(a, b, c, d, e, f, ...) "" a b c d e f

const ROW k_rows[] = {
#define CUT_MSG(reg, name, id, type, level, instance, sig, text) \
  {#reg, #name, id, #type[0], level, instance == 1, CUT_T_KINDS(sig), text, +CUT_T_MAKE_##instance(name, sig)},
#include "atomkit/messages/cut_messages.def"
#undef CUT_MSG
};

struct ROWS {
  const ROW* begin() const { return std::begin(k_rows); }
  const ROW* end() const { return std::end(k_rows); }
};
ROWS catalogue() { return {}; }

// Sample arguments: texts "<k>th" and integers 100 + k.
ARGS sample_args(const ROW& row) {
  ARGS args;
  for (size_t k = 0; row.kinds[k] != '\0'; ++k) {
    args.push_back(row.kinds[k] == 'S' ? "arg" + std::to_string(k + 1) : std::to_string(101 + k));
  }
  return args;
}

// The expected text, computed independently of the library's filler.
std::string expected_text(const std::string& text, const ARGS& args) {
  static const std::regex placeholder("%([1-9])!([sd])!");
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), placeholder);
  size_t copied = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += text.substr(copied, it->position() - copied);
    out += args.at(std::stoi((*it)[1]) - 1);
    copied = it->position() + it->length();
  }
  return out + text.substr(copied);
}

MSG_POST_TYPE type_of(char letter) {
  return letter == 'E' ? MSG_TYPE_ERROR : letter == 'W' ? MSG_TYPE_WARNING : MSG_TYPE_INFO;
}

TEST(CutMsgCatalogue, EveryFactoryBuildsItsRow) {
  std::set<unsigned> ids;
  std::set<std::string> names;
  for (const ROW& row : catalogue()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id";
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate name";
    EXPECT_EQ(row.name[0], row.type) << "the id name starts with the type letter";
    EXPECT_EQ(std::string(row.name).substr(1, 4), "CUT_");

    const ARGS args = sample_args(row);
    std::unique_ptr<MSG_POST> msg(row.make(args));
    ASSERT_NE(msg, nullptr);
    EXPECT_FALSE(msg->is_null());
    EXPECT_EQ(msg->get_type(), type_of(row.type));
    EXPECT_EQ(msg->get_id(), row.id);
    EXPECT_EQ(msg->get_id_name(), row.name);
    EXPECT_EQ(msg->get_severity_level(), row.level);
    EXPECT_EQ(msg->get_text(), expected_text(row.text, args));
    EXPECT_EQ(platform::msg_registered_type(row.id), type_of(row.type));
  }
}

// Every documented message as documented: the catalogue row of its name builds it with the id,
// type, level, arguments and text of the message tables.
TEST(CutMsgCatalogue, DocumentedRowsHold) {
  std::map<std::string, const ROW*> by_name;
  for (const ROW& row : catalogue()) by_name.emplace(row.name, &row);
  for (const cut_msg_test::STATED_ROW& stated : cut_msg_test::k_stated_rows) {
    SCOPED_TRACE(stated.name);
    const auto found = by_name.find(stated.name);
    ASSERT_NE(found, by_name.end()) << "no catalogue row";
    const ROW& row = *found->second;
    EXPECT_EQ(row.instance, stated.instance);
    EXPECT_EQ(std::strlen(row.kinds), static_cast<size_t>(stated.args));
    const ARGS args = sample_args(row);
    std::unique_ptr<MSG_POST> msg(row.make(args));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->get_id(), stated.id);
    EXPECT_EQ(msg->get_id_name(), stated.name);
    EXPECT_EQ(msg->get_type(), type_of(stated.type));
    EXPECT_EQ(platform::msg_registered_type(stated.id), type_of(stated.type));
    if (stated.level != cut_msg_test::k_level_unstated) {
      EXPECT_EQ(msg->get_severity_level(), stated.level);
    }
    const std::string text = expected_text(stated.text, args);
    if (std::string(stated.name) == "ECUT_CUT_ATOM_BUS_WIDTH_TOO_MANY_CONNECTIONS") {
      // Documented up to the sentences that point to the knowledge database.
      EXPECT_TRUE(msg->get_text().starts_with(text + " ")) << msg->get_text();
      EXPECT_GT(msg->get_text().size(), text.size() + 1);
    } else {
      EXPECT_EQ(msg->get_text(), text);
    }
  }
}

TEST(CutMsgCatalogue, ExactTexts) {
  struct CASE {
    std::string text;
    std::string expected;
  };
  auto text_of = [](MSG_POST* msg) {
    std::unique_ptr<MSG_POST> owned(msg);
    return owned->get_text();
  };
  const CASE cases[] = {
      // the third argument printed twice
      {text_of(make_ICUT_LEGALITY_RULE_CUT_ATOM_IN_EXPECTED_HIERARCHY("a", "b", "X1", "d", "e")),
       "Atom a, which is a b primitive, is placed at location X1.  Location X1 is part of a d placement hierarchy "
       "at location e."},
      // out-of-order and repeated inserts, integers
      {text_of(make_ECUT_CUT_ATOM_BUS_WIDTH_TOO_MANY_CONNECTIONS("ram", "data", "RAM", 40, 32)).substr(0, 146),
       "Port data of RAM \"ram\" has 40 connections, but the maximum bus width of port data is 32. Disconnect the "
       "extra connections from the specified port."},
      // a slash inside the text
      {text_of(make_ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E("clk", "ff", "DFF")),
       "Input port clk on atom \"ff\", which is a DFF primitive, is not legally connected and/or configured"},
      // the id name inside the text stays
      {text_of(make_ECUT_LEGALITY_RULE_CUT_ATOM_ENUM_DATA_PARAM_RULE_E("v", "p", "a", "w")),
       "Illegal value \"v\" set for parameter \"p\" on ATOM \"a\". The valid value for this parameter is \"w\" "
       "/ECUT_LEGALITY_RULE_CUT_ATOM_ENUM_DATA_PARAM_RULE_E"},
      // bare percent signs
      {text_of(make_WCUT_CUT_VRN_PLL_DOWNSPREAD_ILLEGAL("0.5", "0.4")), "Down spread value 0.5% is greater than 0.4%"},
      // no argument
      {text_of(make_ECUT_CUT_BAD_VIRTUAL_IO_DEST()), "Virtual pins cannot be assigned to ports requiring real pins"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(CutMsgRegistration, TablesCoverCatalogueAndRegisteredIds) {
  std::map<unsigned, MSG_POST_TYPE> all;
  size_t total = 0;
  for (auto kind : {CUT_MSG_REGISTRAR_MAIN, CUT_MSG_REGISTRAR_RULE, CUT_MSG_REGISTRAR_AUX}) {
    const CUT_MSG_ID_TABLE table = cut_msg_id_table(kind);
    ASSERT_GT(table.count, 0u);
    for (size_t i = 0; i < table.count; ++i) {
      EXPECT_TRUE(all.emplace(table.ids[i], table.types[i]).second) << "id " << table.ids[i] << " twice";
      EXPECT_EQ(platform::msg_registered_type(table.ids[i]), table.types[i]) << table.ids[i];
    }
    total += table.count;
  }
  // Every catalogue row sits in the table of its own registrar.
  for (const ROW& row : catalogue()) {
    const auto kind = std::string(row.registrar) == "RULE" ? CUT_MSG_REGISTRAR_RULE : CUT_MSG_REGISTRAR_MAIN;
    const CUT_MSG_ID_TABLE table = cut_msg_id_table(kind);
    EXPECT_NE(std::find(table.ids, table.ids + table.count, row.id), table.ids + table.count) << row.name;
  }
  // Spot checks of ids registered without a factory.
  EXPECT_EQ(all.at(11111), MSG_TYPE_ERROR);
  EXPECT_EQ(all.at(11107), MSG_TYPE_WARNING);
  EXPECT_EQ(all.at(21070), MSG_TYPE_INFO);
  EXPECT_EQ(all.at(129008), MSG_TYPE_INFO);
  EXPECT_EQ(all.at(130007), MSG_TYPE_WARNING);
  EXPECT_EQ(all.count(129028), 0u);
  EXPECT_EQ(all.size(), total);
}

TEST(CutMsgSuppression, SuppressedWarningsAndInfosAreInertErrorsAreNot) {
  platform::MSG_CAPTURE capture;
  platform::SCOPED_MSG_SUPPRESSION suppressed(
      {CUT_MSG_ID_WCUT_CUT_VRN_PLL_DOWNSPREAD_ILLEGAL, CUT_MSG_ID_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_CONNECTED,
       CUT_MSG_ID_ECUT_CUT_BAD_VIRTUAL_IO_DEST, CUT_MSG_ID_WCUT_CUT_UNNECESSARY_INPUT_PIN});

  std::unique_ptr<MSG_W> warning(make_WCUT_CUT_VRN_PLL_DOWNSPREAD_ILLEGAL("1", "2"));
  EXPECT_NE(dynamic_cast<MSG_W_NULL*>(warning.get()), nullptr);
  EXPECT_EQ(warning->get_id(), 0u);
  EXPECT_EQ(warning->get_severity_level(), -1);
  EXPECT_EQ(warning->get_text(), "");

  std::unique_ptr<MSG_I> info(make_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_CONNECTED("clk"));
  EXPECT_NE(dynamic_cast<MSG_I_NULL*>(info.get()), nullptr);

  std::unique_ptr<MSG_E> error(make_ECUT_CUT_BAD_VIRTUAL_IO_DEST());
  EXPECT_FALSE(error->is_null());
  EXPECT_EQ(error->get_id(), CUT_MSG_ID_ECUT_CUT_BAD_VIRTUAL_IO_DEST);

  // An inert sub-message is allowed and shows nothing; the error shows.
  error->add_msg(info.release());
  warning->post();
  error->post();
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].id, CUT_MSG_ID_ECUT_CUT_BAD_VIRTUAL_IO_DEST);

  // An instance warning without a valid name consults the index.
  std::unique_ptr<MSG_W> instance(make_WCUT_CUT_UNNECESSARY_INPUT_PIN(HUT_NAME_ARG(), "pin"));
  EXPECT_TRUE(instance->is_null());
}

// A fake name hierarchy: names are valid unless null; one message id is disabled.
const HDB_INSTANCE_NAME* const kValidName = reinterpret_cast<const HDB_INSTANCE_NAME*>(0x1000);
unsigned g_disabled_id = 0;

const platform::HUT_HOOKS kHooks = {
    [](const HUT_NAME_VARIANT& n) { return std::get<const HDB_INSTANCE_NAME*>(n) != nullptr; },
    [](const HUT_NAME_VARIANT&, unsigned id) { return id == g_disabled_id; },
    [](const HUT_NAME_VARIANT&, std::string* out) { *out = "top|sub|pin"; return true; },
    [](const HUT_NAME_VARIANT&, std::string* out) { *out = "work"; return true; },
    [](const HUT_NAME_VARIANT&) { return std::string("sub_entity"); },
    [](const HUT_NAME_VARIANT&) { return std::string("sub.v"); },
    [](const HUT_NAME_VARIANT&) { return std::string("17"); },
};

class CutInstanceMsgTest : public testing::Test {
 protected:
  void SetUp() override { m_previous = platform::hut_install_hooks(&kHooks); }
  void TearDown() override {
    platform::hut_install_hooks(m_previous);
    g_disabled_id = 0;
  }
  const platform::HUT_HOOKS* m_previous = nullptr;
};

TEST_F(CutInstanceMsgTest, ValidNameGivesPathAndTagsInOrder) {
  g_disabled_id = CUT_MSG_ID_WCUT_CUT_UNNECESSARY_INPUT_PIN;
  // A valid name is not checked against the index: the message is built even when the id is suppressed.
  platform::SCOPED_MSG_SUPPRESSION suppressed({CUT_MSG_ID_WCUT_CUT_UNNECESSARY_INPUT_PIN});
  std::unique_ptr<MSG_W> msg(make_WCUT_CUT_UNNECESSARY_INPUT_PIN(HUT_NAME_ARG(kValidName), "pin"));
  ASSERT_FALSE(msg->is_null());
  EXPECT_TRUE(msg->is_disabled());
  EXPECT_EQ(msg->get_hierarchy_path(), "top|sub|pin");
  const MSG_POST::tag_list expected = {{MSG_TAG_ENTITY, "sub_entity"},
                                       {MSG_TAG_LIBRARY, "work"},
                                       {MSG_TAG_HIERARCHY_PATH, "top|sub|pin"},
                                       {MSG_TAG_SOURCE_FILE, "sub.v"},
                                       {MSG_TAG_SOURCE_LINE, "17"}};
  EXPECT_EQ(msg->get_tags(), expected);
}

TEST_F(CutInstanceMsgTest, InvalidNameGivesPlainWarning) {
  const HDB_INSTANCE_NAME* null_name = nullptr;
  std::unique_ptr<MSG_W> msg(make_WCUT_CUT_RAM_PORT_STUCK_AT_VCC_OR_GND(HUT_NAME_ARG(null_name), "a", "b", "c"));
  ASSERT_FALSE(msg->is_null());
  EXPECT_FALSE(msg->is_disabled());
  EXPECT_TRUE(msg->get_tags().empty());
  EXPECT_EQ(msg->get_hierarchy_path(), "");
}

}  // namespace
