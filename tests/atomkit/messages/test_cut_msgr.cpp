// The message collector: ownership in queue and immediate mode, counts over message trees, atom
// locations, transfers, the debug-mode print and the internal errors.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "cut_msgr.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// Exercises the collector with messages that count their living instances, so that posting,
// deletion, transfer and failed calls are checked for ownership as well as output. The fixture's
// capture records what is posted, and TearDown expects the live count back at zero. The location
// tests build a small named netlist, add its atoms to messages and read the nodes back after a
// transfer or from the posted record. The internal error test shares one queue collector and one
// immediate collector between its rows, so a failed call must leave both usable.
static_assert(!std::is_copy_constructible_v<CUT_MSGR> && !std::is_copy_assignable_v<CUT_MSGR>);
// A move that cannot throw cannot stop half way and strand owned messages between two collectors.
static_assert(std::is_nothrow_move_constructible_v<CUT_MSGR> && std::is_nothrow_move_assignable_v<CUT_MSGR>);

// Messages that count how many of them are alive, so a test sees deletion and not only ASan.
int g_live = 0;

// The base class gives the message its real type, while the count goes up in the constructor and
// down in the destructor. The destructor overrides a virtual one, so a delete through MSG_POST* is
// counted too.
template <typename BASE>
class TRACKED : public BASE {
 public:
  TRACKED(const std::string& text, int level) : BASE(nullptr) {
    ++g_live;
    this->fill_args_list(text.c_str(), {});
    this->set_severity_level(level);
  }
  ~TRACKED() override { --g_live; }
};

// A type without a case of its own gives an info. The caller owns the result until it hands it to
// a collector, a parent message or a smart pointer.
MSG_POST* make_msg(MSG_POST_TYPE type, const std::string& text, int level = -1) {
  switch (type) {
    case MSG_TYPE_ERROR:
      return new TRACKED<MSG_E>(text, level);
    case MSG_TYPE_WARNING:
      return new TRACKED<MSG_W>(text, level);
    default:
      return new TRACKED<MSG_I>(text, level);
  }
}

// Indents by two spaces per depth, so a direct sub-message "one" reads "  one" and a flat list of
// strings can stand for a tree.
std::vector<std::string> texts(const platform::MSG_CAPTURE& capture) {
  std::vector<std::string> out;
  for (const auto& record : capture.messages())
    out.push_back(std::string(record.depth * 2, ' ') + record.text);
  return out;
}

class CutMsgrTest : public testing::Test {
 protected:
  // Starting from zero keeps a leak in one test from failing the tests after it.
  void SetUp() override { g_live = 0; }
  // Runs after the test body has returned, so collectors and smart pointers local to the body have
  // already deleted what they held.
  void TearDown() override {
    platform::msg_debug_reset();
    EXPECT_EQ(g_live, 0) << "a message was leaked or kept alive";
  }
  platform::MSG_CAPTURE capture;
};

// One error (level 1) holding two warnings (levels 1 and 2); the first warning holds an info (level 3).
MSG_POST* make_nested_tree() {
  // add_msg gives each child to its parent, so the returned root stands for four messages and
  // deleting it must free all four.
  MSG_POST* error = make_msg(MSG_TYPE_ERROR, "e", 1);
  MSG_POST* warning1 = make_msg(MSG_TYPE_WARNING, "w1", 1);
  warning1->add_msg(make_msg(MSG_TYPE_INFO, "i", 3));
  error->add_msg(warning1);
  error->add_msg(make_msg(MSG_TYPE_WARNING, "w2", 2));
  return error;
}

// A message counts when both its type and its level match, with MSG_TYPE_ANY and level -1 matching
// everything. In the nested tree, any type at level 1 finds e and w1, which gives 2, while an
// error at level 2 gives 0 because e has level 1.
TEST_F(CutMsgrTest, CountsMatchTypeAndLevelAtEveryDepth) {
  struct CASE {
    MSG_POST_TYPE type;
    int level;
    int expected;
  };
  const CASE cases[] = {
      {MSG_TYPE_ANY, -1, 4},  {MSG_TYPE_ERROR, -1, 1}, {MSG_TYPE_WARNING, 1, 1}, {MSG_TYPE_WARNING, -1, 2},
      {MSG_TYPE_INFO, -1, 1}, {MSG_TYPE_ANY, 1, 2},    {MSG_TYPE_ERROR, 2, 0},   {MSG_TYPE_INFO, 3, 1},
  };
  CUT_MSGR msgr;
  EXPECT_EQ(msgr.count(MSG_TYPE_ANY, -1), 0);
  msgr.add(make_nested_tree());
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.level);
    EXPECT_EQ(msgr.count(c.type, c.level), c.expected);
    // The longer name must give the same answer as count().
    EXPECT_EQ(msgr.get_number_of_msg_type_in_queue(c.type, c.level), c.expected);
  }
  // The counts of several queued trees add up.
  msgr.add(make_nested_tree());
  msgr.add(make_msg(MSG_TYPE_WARNING, "w3", 1));
  // Two trees of four and one single warning give 9. At level 1 the warnings are the w1 of each
  // tree and w3, which gives 3.
  EXPECT_EQ(msgr.count(MSG_TYPE_ANY, -1), 9);
  EXPECT_EQ(msgr.count(MSG_TYPE_WARNING, 1), 3);
}

// Each row builds a collector in a given mode and then lets set_up change it, so the setters are
// seen to override the constructor. The value 7 shows that a mode other than QUEUE behaves as
// immediate.
TEST_F(CutMsgrTest, QueueAndImmediateModes) {
  struct CASE {
    const char* name;
    std::function<void(CUT_MSGR&)> set_up;
    CUT_MSGR::MODE mode;
    bool queues;
  };
  const CASE cases[] = {
      {"default", [](CUT_MSGR&) {}, CUT_MSGR::QUEUE, true},
      {"immediate", [](CUT_MSGR&) {}, CUT_MSGR::IMMEDIATE, false},
      {"other mode value", [](CUT_MSGR&) {}, static_cast<CUT_MSGR::MODE>(7), false},
      {"set_immediate", [](CUT_MSGR& m) { m.set_immediate(); }, CUT_MSGR::QUEUE, false},
      {"set_queue_msgs(false)", [](CUT_MSGR& m) { m.set_queue_msgs(false); }, CUT_MSGR::QUEUE, false},
      {"set_queue_msgs(true)", [](CUT_MSGR& m) { m.set_queue_msgs(true); }, CUT_MSGR::IMMEDIATE, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    CUT_MSGR msgr(c.mode);
    c.set_up(msgr);
    EXPECT_EQ(msgr.is_queue_mode(), c.queues);
    msgr.add(make_msg(MSG_TYPE_WARNING, "first"));
    MSG_POST* second = make_msg(MSG_TYPE_ERROR, "second");
    // post_msg takes the address of the pointer but takes over the message just as add does, so
    // the test must not delete second afterwards.
    msgr.post_msg(&second);
    // A queue keeps both messages alive and unposted; in immediate mode each one was posted and
    // deleted before its call returned.
    EXPECT_EQ(g_live, c.queues ? 2 : 0);
    EXPECT_EQ(msgr.size(), c.queues ? 2u : 0u);
    const std::vector<std::string> posted_at_once =
        c.queues ? std::vector<std::string>{} : std::vector<std::string>{"first", "second"};
    EXPECT_EQ(texts(capture), posted_at_once);
    if (c.queues) {
      // Posting shows the messages in the order they were added, deletes them and leaves the queue
      // empty but usable.
      msgr.post_msgs_in_queue();
      EXPECT_EQ(texts(capture), (std::vector<std::string>{"first", "second"}));
      EXPECT_EQ(msgr.size(), 0u);
      msgr.post();  // an empty queue posts nothing
      EXPECT_EQ(capture.messages().size(), 2u);
    }
    EXPECT_EQ(g_live, 0);
  }
}

TEST_F(CutMsgrTest, UnpostedQueueIsDeletedNotPosted) {
  {
    CUT_MSGR msgr;
    for (const char* text : {"a", "b", "c"}) msgr.add(make_msg(MSG_TYPE_ERROR, text));
    EXPECT_EQ(g_live, 3);
  }
  EXPECT_EQ(g_live, 0);

  CUT_MSGR msgr;
  msgr.add(make_msg(MSG_TYPE_ERROR, "a"));
  // The tree makes clear() responsible for sub-messages as well: five messages are alive here and
  // none may remain.
  msgr.add(make_nested_tree());
  msgr.clear();
  EXPECT_EQ(g_live, 0);
  EXPECT_EQ(msgr.size(), 0u);
  // The capture covers the whole test, so this also proves that the collector destroyed in the
  // inner scope posted nothing.
  EXPECT_TRUE(capture.messages().empty());
}

// The switch itself has to post the queue, because post() raises an internal error once the
// collector is immediate. It also keeps the order: what was queued comes out ahead of anything
// added later.
TEST_F(CutMsgrTest, SwitchingToImmediatePostsWhatIsQueued) {
  for (bool use_set_immediate : {true, false}) {
    SCOPED_TRACE(use_set_immediate ? "set_immediate" : "set_queue_msgs(false)");
    capture.clear();
    CUT_MSGR msgr;
    msgr.add(make_msg(MSG_TYPE_ERROR, "queued 1"));
    msgr.add(make_msg(MSG_TYPE_WARNING, "queued 2"));
    if (use_set_immediate) {
      msgr.set_immediate();
    } else {
      msgr.set_queue_msgs(false);
    }
    EXPECT_EQ(texts(capture), (std::vector<std::string>{"queued 1", "queued 2"}));
    EXPECT_EQ(msgr.size(), 0u);
    EXPECT_EQ(g_live, 0);
    msgr.add(make_msg(MSG_TYPE_INFO, "now"));
    EXPECT_EQ(texts(capture), (std::vector<std::string>{"queued 1", "queued 2", "now"}));
  }
}

// Both the queue and the debug mode text travel with a move, and the source is left empty with no
// mode text. Move assignment must first dispose of the target's own queue, or its messages would
// leak.
TEST_F(CutMsgrTest, MovingHandsOverTheQueue) {
  CUT_MSGR source;
  source.set_debug_mode("dbg");
  source.add(make_msg(MSG_TYPE_ERROR, "moved"));
  CUT_MSGR moved(std::move(source));
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_STREQ(moved.get_debug_mode(), "dbg");
  EXPECT_EQ(source.size(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_EQ(source.get_debug_mode(), nullptr);

  CUT_MSGR target;
  target.add(make_msg(MSG_TYPE_ERROR, "replaced"));
  target = std::move(moved);
  EXPECT_EQ(g_live, 1);  // the target's own queue was deleted unposted
  // A collector in debug mode prints instead of posting, so the mode text must be off for the
  // capture to record a message.
  target.set_debug_mode(nullptr);
  target.post();
  EXPECT_EQ(texts(capture), std::vector<std::string>{"moved"});
}

// A small netlist named in a name space: a LUT whose output term has an instance name of its own, a
// LUT whose output has none, and a flip-flop.
class CutMsgrLocationTest : public CutMsgrTest {
 protected:
  CutMsgrLocationTest() : builder("top") {
    named = builder.lut("named", 2);
    unnamed = builder.lut("unnamed", 1);
    ff = builder.ff("ff");
    NETLIST_BUILDER::out(named, DB_COMB_OUT)->set_name("named~out");
    builder.netlist().set_namespace(ns);
    // Only this output gets an instance name of its own. The outputs of unnamed and ff have none,
    // which makes their locations fall back on the atom's name.
    NETLIST_BUILDER::out(named, DB_COMB_OUT)->set_instance_name(platform::test::make_name(ns, "named~out"));
  }
  unsigned named_out_id() const { return NETLIST_BUILDER::out(named, DB_COMB_OUT)->get_instance_name()->get_id(); }

  // The order of these members matters: mgr must exist before the initialiser of ns calls it, and,
  // being destroyed last, it outlives the builder whose netlist refers to ns.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  NETLIST_BUILDER builder;
  CDB_ATOM_NODE* named = nullptr;
  CDB_ATOM_NODE* unnamed = nullptr;
  CDB_ATOM_NODE* ff = nullptr;
};

// The node ids of the message's single generic location.
std::vector<unsigned> generic_node_ids(MSG_POST& msg) {
  std::vector<unsigned> ids;
  int generic_locations = 0;
  for (auto it = msg.begin_location(); it != msg.end_location(); ++it) {
    // Locations of other kinds, such as a place in a source file, give null here and are skipped,
    // so a message may carry them beside the generic one.
    const MSG_GEN_LOCATION_SCHEMA* schema = it->get_schema()->cast_to_gen();
    if (schema == nullptr) continue;
    ++generic_locations;
    // The location holds its shown text apart from the schema's nodes, so adding a node has to
    // refresh both.
    EXPECT_EQ(it->source_text, schema->get_unmodified_source().get_string())
        << "the shown text lags the nodes";
    for (const auto& object : schema->objects()) {
      const auto* node = dynamic_cast<const MSG_GEN_LOC_NODE*>(object.get());
      EXPECT_NE(node, nullptr);
      EXPECT_EQ(node->get_attribute(), 0u);
      ids.push_back(node->get_id());
    }
  }
  // Atoms added by separate calls must join the same generic location; a second one would mean
  // that a call had opened its own.
  EXPECT_EQ(generic_locations, 1);
  return ids;
}

// Nodes hold instance-name ids: a preferred output's own name, else the atom's name; never the
// netlist's atom ids (which the names' ids differ from here).
TEST_F(CutMsgrLocationTest, AtomsLandAsNodesOfOneGenericLocation) {
  const unsigned named_id = named_out_id();
  const unsigned unnamed_id = unnamed->get_instance_name_id();
  const unsigned ff_id = ff->get_instance_name_id();
  ASSERT_EQ(unnamed->get_instance_name(), ns->find_name("unnamed"));
  ASSERT_EQ(ff->get_instance_name(), ns->find_name("ff"));
  // If a name's id happened to equal the atom's id, a collector that stored the wrong one would
  // still pass, so the difference is checked first.
  for (const CDB_ATOM_NODE* atom : {named, unnamed, ff}) EXPECT_NE(atom->get_instance_name_id(), atom->get_id());
  struct CASE {
    const char* name;
    std::function<void(CUT_MSGR&, MSG_POST*)> add;
    std::vector<unsigned> expected_ids;
  };
  const CASE cases[] = {
      {"named preferred output", [&](CUT_MSGR& m, MSG_POST* msg) { m.add(msg, named); }, {named_id}},
      {"unnamed output: the atom",
       [&](CUT_MSGR& m, MSG_POST* msg) { m.add(msg, unnamed); },
       {unnamed_id}},
      {"same atom twice",
       [&](CUT_MSGR& m, MSG_POST* msg) { m.add(msg, ff, ff); },
       {ff_id, ff_id}},
      {"pair in order", [&](CUT_MSGR& m, MSG_POST* msg) { m.add(msg, ff, named); }, {ff_id, named_id}},
      {"vector in order",
       [&](CUT_MSGR& m, MSG_POST* msg) {
         // The repeated atom shows that duplicates are kept and that the nodes follow the caller's
         // order, giving three nodes for two atoms.
         m.add(msg, std::vector<CDB_ATOM_NODE*>{unnamed, named, unnamed});
       },
       {unnamed_id, named_id, unnamed_id}},
      {"named output term",
       [&](CUT_MSGR& m, MSG_POST* msg) { m.add(msg, NETLIST_BUILDER::out(named, DB_COMB_OUT)); },
       {named_id}},
      {"unnamed output term: its atom",
       [&](CUT_MSGR& m, MSG_POST* msg) { m.add_msg(msg, NETLIST_BUILDER::out(ff, DB_REG_OUT)); },
       {ff_id}},
      {"static calls accumulate",
       [&](CUT_MSGR& m, MSG_POST* msg) {
         // The static calls need no collector and work on the message before it is handed over.
         // The add_msg call after them must extend the location they began, not replace it.
         CUT_MSGR::add_atom_location_to_msg(msg, ff);
         CUT_MSGR::add_oterm_location_to_msg(msg, NETLIST_BUILDER::out(named, DB_COMB_OUT));
         m.add_msg(msg, unnamed);
       },
       {ff_id, named_id, unnamed_id}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<MSG_POST*> out;
    CUT_MSGR msgr;
    c.add(msgr, make_msg(MSG_TYPE_ERROR, c.name));
    // Transferring to a list gets the message back unposted, with its locations intact for
    // inspection; ownership then passes to the smart pointer below.
    msgr.transfer_to(out);
    ASSERT_EQ(out.size(), 1u);
    const std::unique_ptr<MSG_POST> msg(out.front());
    EXPECT_EQ(msg->location_count(), 1u);
    EXPECT_EQ(generic_node_ids(*msg), c.expected_ids);
  }
}

TEST_F(CutMsgrLocationTest, OtherLocationsStayAndThePostedTextNamesEveryNode) {
  MSG_POST* msg = make_msg(MSG_TYPE_ERROR, "two atoms");
  MSG_TEXT_LOCATION_SCHEMA file("top.v", 3, 7);
  msg->add_location("top.v:3:7", &file, "", "");
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  // An immediate collector posts inside this call, so both nodes must be in the message before it
  // goes out.
  msgr.add(msg, ff, ff);
  ASSERT_EQ(capture.messages().size(), 1u);
  // Both nodes name the same atom and share one location entry. With a name id of 12, the entry
  // would read "node 12:0, node 12:0", after the untouched file location.
  const std::string node = "node " + std::to_string(ff->get_instance_name_id()) + ":0";
  EXPECT_EQ(capture.messages()[0].locations, (std::vector<std::string>{"top.v:3:7", node + ", " + node}));
}

// An instance name with a place in the design's sources adds that place as a location of its own,
// before the node; a netlist no name space names gives its atoms no name (id 0), never an atom id.
TEST_F(CutMsgrLocationTest, TheNamesOwnSourceLocationAndUnnamedAtoms) {
  ns->find_name("ff")->set_source_location("rtl/ff.v", 9);
  std::list<MSG_POST*> out;
  CUT_MSGR msgr;
  msgr.add(make_msg(MSG_TYPE_ERROR, "placed"), ff);
  // This netlist is never given a name space, so its atom has no instance name to take an id from.
  NETLIST_BUILDER loose("loose");
  CDB_ATOM_NODE* alone = loose.lut("alone", 1);
  msgr.add(make_msg(MSG_TYPE_ERROR, "unnamed"), alone);
  msgr.transfer_to(out);
  ASSERT_EQ(out.size(), 2u);
  const std::unique_ptr<MSG_POST> placed(out.front());
  const std::unique_ptr<MSG_POST> loose_msg(out.back());
  ASSERT_EQ(placed->location_count(), 2u);
  const MSG_LOCATION& first = *placed->begin_location();
  ASSERT_EQ(first.get_schema()->get_location_type(), MSG_LOCATION_TEXT);
  // The cast is unchecked and relies on the location type asserted just above.
  const auto* text = static_cast<const MSG_TEXT_LOCATION_SCHEMA*>(first.get_schema());
  EXPECT_EQ(text->file(), "rtl/ff.v");
  EXPECT_EQ(text->line(), 9);
  // The text location is skipped by the helper, so the ids seen here come from the generic
  // location alone.
  EXPECT_EQ(generic_node_ids(*placed), std::vector<unsigned>{ff->get_instance_name_id()});
  EXPECT_EQ(generic_node_ids(*loose_msg), std::vector<unsigned>{0u});
}

// The report of an atom a utility cannot handle names it by its text, or by its id when the name
// tree refused the text (a netlist file's empty text, a control character, an empty level, or any
// text below a blackbox whose name was refused): in a netlist a name space names, the atom has no
// instance name; in one it names not, its path is no path of names. Other messages name such an atom
// "atom with id <id>".
TEST_F(CutMsgrLocationTest, AnAtomWhoseNameTheTreeRefusedIsNamedByItsId) {
  NETLIST_BUILDER loose("loose");
  CDB_ATOM_BLACKBOX* box = builder.box("b\x7f", {}, {});
  // The text "r" is acceptable by itself; an atom in here is refused only because of the box above
  // it.
  NETLIST_BUILDER inside = builder.child(box, "inside");
  struct CASE {
    CDB_ATOM_NODE* atom;
    bool by_id;
  };
  // The loose rows separate two conditions: having no name space is not a refusal, so a plain "r"
  // keeps its text there, while the empty text and the control character are refused in both
  // netlists.
  const CASE cases[] = {
      {named, false},
      {builder.lut("", 1), true},
      {builder.lut("r\x7f", 1), true},
      {builder.lut("r\t", 1), true},
      {builder.lut("a||r", 1), true},
      {builder.lut("r|", 1), true},
      {inside.lut("r", 1), true},
      {loose.lut("r", 1), false},
      {loose.lut("", 1), true},
      {loose.lut("r\x01", 1), true},
      {loose.lut("|r", 1), true},
  };
  for (const CASE& c : cases) {
    const std::string id = std::to_string(c.atom->get_id());
    // PrintToString escapes control characters, which keeps the trace readable for names that
    // contain them.
    SCOPED_TRACE(testing::Message() << "atom " << id << " "
                                    << testing::PrintToString(c.atom->get_string_hpath()));
    EXPECT_EQ(cut_atom_name_is_refused(c.atom), c.by_id);
    EXPECT_EQ(cut_atom_message_name(c.atom), c.by_id ? "atom with id " + id : c.atom->get_string_hpath());
    // This capture hides the fixture's own, so each row starts with an empty record and index 0 is
    // the report just posted.
    platform::MSG_CAPTURE capture;
    cut_post_atom_not_supported(c.atom, "why");
    ASSERT_EQ(capture.messages().size(), 1u);
    const platform::MSG_RECORD& posted = capture.messages()[0];
    // The two ways of naming an atom are separate messages with their own id names, so a row
    // checks which one was chosen as well as its text.
    if (c.by_id) {
      EXPECT_EQ(posted.id_name, "ECUT_UNNAMED_ATOM_CONTENT_NOT_SUPPORTED");
      EXPECT_EQ(posted.text, "Atom with id " + id +
                                 R"( of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: why)");
    } else {
      EXPECT_EQ(posted.id_name, "ECUT_ATOM_CONTENT_NOT_SUPPORTED");
      EXPECT_EQ(posted.text, "Atom \"" + c.atom->get_string_hpath() +
                                 R"(" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: why)");
    }
  }
}

// Handing messages to a parent is allowed in both modes. An immediate collector holds none, so the
// call leaves the parent without sub-messages, whereas a transfer to a list is an internal error
// in that mode.
TEST_F(CutMsgrTest, TransferToParent) {
  for (CUT_MSGR::MODE mode : {CUT_MSGR::QUEUE, CUT_MSGR::IMMEDIATE}) {
    SCOPED_TRACE(mode);
    capture.clear();
    CUT_MSGR msgr(mode);
    std::unique_ptr<MSG_POST> parent(make_msg(MSG_TYPE_ERROR, "summary"));
    msgr.transfer_to(parent.get());
    EXPECT_EQ(parent->begin_submsg(), parent->end_submsg());
    if (mode == CUT_MSGR::QUEUE) {
      msgr.add(make_msg(MSG_TYPE_WARNING, "one"));
      msgr.add(make_msg(MSG_TYPE_INFO, "two"));
      msgr.add_msgs_in_queue_as_sub_msg(parent.get());
      EXPECT_EQ(msgr.size(), 0u);
      // Posting after the transfer must show nothing, since the messages now belong to the parent
      // and would otherwise appear twice.
      msgr.post();
      EXPECT_TRUE(capture.messages().empty());
      // The call deletes the message it posts, so the smart pointer has to release it first.
      EXPECT_TRUE(cut_post_and_delete_msg(parent.release(), nullptr));
      EXPECT_EQ(texts(capture), (std::vector<std::string>{"summary", "  one", "  two"}));
    }
  }
}

TEST_F(CutMsgrTest, TransferToListReplacesItsContents) {
  MSG_E not_owned(nullptr);  // dropped from the list, never deleted: ASan would catch a delete
  std::list<MSG_POST*> target{&not_owned};
  CUT_MSGR msgr;
  msgr.add(make_msg(MSG_TYPE_ERROR, "a"));
  msgr.add(make_msg(MSG_TYPE_WARNING, "b"));
  msgr.transfer_to(target);
  EXPECT_EQ(msgr.size(), 0u);
  std::vector<std::string> got;
  // Destroying a std::list of pointers frees its nodes and not the messages, so each one is
  // deleted here and none is deleted twice.
  for (MSG_POST* msg : target) {
    got.push_back(msg->get_text());
    delete msg;  // the list's holder owns them now
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(capture.messages().empty());
}

TEST_F(CutMsgrTest, PostAndDeleteSingleMessage) {
  EXPECT_TRUE(cut_post_and_delete_msg(make_msg(MSG_TYPE_WARNING, "alone"), nullptr));
  // The result is true for an inert message too, so it does not tell whether anything was shown.
  EXPECT_TRUE(cut_post_and_delete_msg(new MSG_W_NULL(), nullptr));  // inert: shows nothing
  EXPECT_EQ(texts(capture), std::vector<std::string>{"alone"});
}

TEST_F(CutMsgrTest, DebugModePrintsTheTreeInsteadOfPosting) {
  msg_initialize();
  // The collector prints at level 2, so a lower setting would leave the capture without lines.
  platform::msg_debug_enable("CUT", 2);
  const std::vector<std::string> expected = {
      "chk: [Error] e",
      "chk:   [Warning] w1",
      "chk:     [Info] i",
      "chk:   [Warning] w2",
  };
  for (CUT_MSGR::MODE mode : {CUT_MSGR::IMMEDIATE, CUT_MSGR::QUEUE}) {
    SCOPED_TRACE(mode);
    capture.clear();
    CUT_MSGR msgr(mode);
    {
      const std::string mode_text = "chk";  // the collector keeps its own copy
      // mode_text is destroyed at the closing brace, before anything is printed, so a collector
      // that kept only the pointer would read freed memory.
      msgr.set_debug_mode(mode_text.c_str());
    }
    msgr.add(make_nested_tree());
    // In queue mode debug printing waits for post(), as posting would; in immediate mode add() has
    // already printed the tree.
    if (mode == CUT_MSGR::QUEUE) msgr.post();
    std::vector<std::string> lines;
    for (const auto& line : capture.debug_lines()) {
      EXPECT_EQ(line.module, "CUT");
      EXPECT_EQ(line.level, 2);
      lines.push_back(line.text);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(capture.messages().empty());
    // Printing takes the place of posting but not of the deletion that follows it.
    EXPECT_EQ(g_live, 0);
  }

  // Without a mode text the line starts with the indent; switching debug mode off posts again.
  capture.clear();
  const std::unique_ptr<MSG_POST> msg(make_msg(MSG_TYPE_WARNING, "bare"));
  // Only the mode text and its colon drop out. The separating space stays and depth 1 adds two
  // more, which gives the three leading spaces expected below. The print does not take ownership,
  // so the smart pointer still deletes the message.
  cut_msgr_debug_print(msg.get(), nullptr, 1);
  ASSERT_EQ(capture.debug_lines().size(), 1u);
  EXPECT_EQ(capture.debug_lines()[0].text, "   [Warning] bare");
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  msgr.set_debug_mode("chk");
  msgr.set_debug_mode(nullptr);
  msgr.add(make_msg(MSG_TYPE_INFO, "posted"));
  EXPECT_EQ(texts(capture), std::vector<std::string>{"posted"});
}

// Each row makes one call that must fail and compares the failed condition, the module and the
// source name. A row that passes a message along with a null atom or oterm also checks that the
// message is not lost.
TEST_F(CutMsgrLocationTest, InternalErrors) {
  struct CASE {
    const char* name;
    std::function<void()> call;
    const char* text;
  };
  CUT_MSGR immediate(CUT_MSGR::IMMEDIATE);
  CUT_MSGR queue;
  std::list<MSG_POST*> target;
  // Typed null pointers select the atom or the oterm overload, which a bare nullptr could not do.
  const CDB_ATOM_NODE* no_atom = nullptr;
  const CDB_ATOM_OTERM* no_oterm = nullptr;
  const CASE cases[] = {
      {"add(null)", [&] { queue.add(nullptr); }, "msg != 0"},
      {"add(null, atom)", [&] { queue.add(nullptr, ff); }, "msg != 0"},
      {"add(null, atoms)", [&] { queue.add(nullptr, std::vector<CDB_ATOM_NODE*>{ff}); }, "msg != 0"},
      {"post_msg(null)", [&] { queue.post_msg(nullptr); }, "msg != 0"},
      {"add_locations(null, atom)", [&] { CUT_MSGR::add_locations(nullptr, ff); }, "msg != 0"},
      {"post_and_delete(null)", [&] { cut_post_and_delete_msg(nullptr, nullptr); }, "msg != 0"},
      {"debug print(null)", [&] { cut_msgr_debug_print(nullptr, "x", 0); }, "msg != 0"},
      {"add(msg, null atom)", [&] { queue.add(make_msg(MSG_TYPE_ERROR, "x"), no_atom); }, "atom != 0"},
      {"add(msg, atom, null)", [&] { queue.add(make_msg(MSG_TYPE_ERROR, "x"), ff, no_atom); }, "atom != 0"},
      {"add(msg, null oterm)", [&] { immediate.add(make_msg(MSG_TYPE_ERROR, "x"), no_oterm); }, "oterm != 0"},
      {"post() immediate", [&] { immediate.post(); }, "m_use_queue"},
      {"clear() immediate", [&] { immediate.clear(); }, "m_use_queue"},
      {"transfer_to(list) immediate", [&] { immediate.transfer_to(target); }, "m_use_queue"},
      {"transfer_to(null parent)", [&] { queue.transfer_to(static_cast<MSG_POST*>(nullptr)); },
       "parent != 0"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    if (const auto e = platform::test::internal_error_of([&] { c.call(); })) {
      EXPECT_EQ(e->text(), c.text);
      EXPECT_EQ(e->module(), "CUT");
      EXPECT_EQ(e->source(), "cut_msgr");
    }
    // The count would also stay above zero if the failed call had left its message in the queue,
    // so this rules that out as well.
    EXPECT_EQ(g_live, 0) << "the message given with the failed call was not deleted";
  }

  // A queued message cannot become its own parent.
  MSG_POST* queued = make_msg(MSG_TYPE_ERROR, "queued");
  queue.add(queued);
  // The parent has to be checked before anything is moved: the queue still holds its message
  // afterwards and can be cleared normally.
  EXPECT_THROW(queue.transfer_to(queued), platform::internal_error);
  EXPECT_EQ(queue.size(), 1u);
  queue.clear();

  // After the failed post() in immediate mode, transfer_to(parent) still works.
  const std::unique_ptr<MSG_POST> parent(make_msg(MSG_TYPE_ERROR, "parent"));
  // An immediate collector has nothing to hand over, so this succeeds and leaves the parent
  // without sub-messages.
  immediate.transfer_to(parent.get());
  EXPECT_EQ(parent->begin_submsg(), parent->end_submsg());
  EXPECT_TRUE(capture.messages().empty());
}

}  // namespace
