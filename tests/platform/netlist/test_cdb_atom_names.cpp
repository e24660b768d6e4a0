// Names of atoms and output terms kept as a shared head (a prefix before the last "|", or the stem
// of a synthesized name) and a leaf: every text reads back whole (through the value, the pieces and
// the writer), names share their heads, renaming keeps the old texts, and name values stay valid
// wherever they are copied or moved.
#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_name_store.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace {

constexpr CDB_ATOM_TYPE kLut = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;

CDB_ATOM_NODE* make_lut(CDB_ATOM_NETLIST& n, std::string_view name) {
  return n.create_atom(kLut, name, {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}});
}

// A view of a temporary name would dangle: it must not compile. A kept value gives views.
static_assert(!std::is_convertible_v<CDB_NAME_TEXT&&, std::string_view>);
static_assert(std::is_convertible_v<const CDB_NAME_TEXT&, std::string_view>);
static_assert(std::is_convertible_v<CDB_NAME_TEXT&&, std::string>);

// Texts of every shape a name can take. The split is at the last "|" whatever stands around it,
// as the instance-name tree splits: an escaped identifier holding "|" is split there as well. A
// name without "|" is split before its last part where a long stem stands before it, whatever the
// escapes and separators in it.
const std::vector<std::string>& name_texts() {
  static const std::vector<std::string> texts = {
      "",
      "leaf",
      "a|b",
      "a|b|c",
      "|",
      "||",
      "|leaf",
      "prefix|",
      "a||b",
      "top|\\gen_hash[5].u_hash5|WideAnd18~331",
      "top|\\esc|aped |leaf",                   // an escaped segment that holds "|"
      "top|\\back\\\\slash\\|x\\",              // backslashes next to the bars
      "top|$auto$1234~5|\\mem[3][7]",
      std::string("nul\0in|side\0", 12),
      std::string(15, 'p') + "|" + std::string(15, 'l'),  // short enough for a small string
      std::string(70000, 'p') + "|" + "x",
      "y|" + std::string(70000, 'l'),
      std::string(300000, 'z'),
      // Names of a flattened synthesized design, and stems of every shape.
      "$flat\\st10.$lut$29404$auto$netparse.cc:525:read_net$30173",
      "$flat\\st139.\\sub[15].u.$lut$30320$new_n56_",
      "$flat\\st139.\\sub[15].u.\\cnt_reg[3]",
      "$flat\\esc.aped\\ .with.dots$in.it.$7",  // separators inside an escaped part
      "$flat\\u..x...$$$$12",                     // empty segments
      "$flat\\u_alu.$auto$arith.cc:485:replace_add$1234.slice[3].carry",
      "module_name.",
      "12345678901234567890",
      std::string(70000, 's') + "." + "1",
      "s." + std::string(70000, '9'),
      "stem.of.a\\\"quoted\\\"\\\\name.\t.7",  // escapes the file writes
  };
  return texts;
}

void expect_pieces_of(const CDB_NAME_PIECES& pieces, const std::string& text) {
  const size_t bar = text.rfind('|');
  const size_t stem = bar == std::string::npos ? platform::CDB_NAME_STORE::stem_size(text) : 0;
  EXPECT_EQ(pieces.has_prefix, bar != std::string::npos);
  EXPECT_EQ(pieces.prefix, bar == std::string::npos ? std::string_view(text).substr(0, stem)
                                                     : std::string_view(text).substr(0, bar));
  EXPECT_EQ(pieces.leaf, bar == std::string::npos ? std::string_view(text).substr(stem)
                                                  : std::string_view(text).substr(bar + 1));
  EXPECT_EQ(pieces.whole(), bar == std::string::npos && stem == 0);
  EXPECT_EQ(pieces.size(), text.size());
  EXPECT_EQ(pieces.empty(), text.empty());
  EXPECT_TRUE(pieces.equals(text));
  EXPECT_FALSE(pieces.equals(text + "x"));
  EXPECT_FALSE(pieces.equals("x" + text));
  if (!text.empty()) {
    EXPECT_FALSE(pieces.equals(text.substr(0, text.size() - 1)));
  }
  if (bar != std::string::npos) {  // the same bytes with the bar moved are another name
    std::string moved = text;
    moved[bar] = '#';
    EXPECT_FALSE(pieces.equals(moved));
  }
  if (stem != 0) {  // the same bytes split elsewhere are the same name
    EXPECT_TRUE(pieces.equals(text));
    std::string changed = text;
    changed[stem - 1] ^= 1;
    EXPECT_FALSE(pieces.equals(changed));
  }
  // The leaf is stored with a NUL after it.
  EXPECT_EQ(pieces.leaf.data()[pieces.leaf.size()], '\0');
  // The part after the last "|".
  std::string last = "before:";
  pieces.last_part().append_to(last);
  EXPECT_EQ(last, "before:" + text.substr(bar == std::string::npos ? 0 : bar + 1));
}

// Where a name without "|" is split: after the last "." or "$" before its last run of digits
// (before its end when it has none), when at least k_min_stem bytes stand before it.
TEST(CdbAtomNames, StemsEndBeforeTheLastPart) {
  const struct {
    std::string_view name;
    size_t stem;
  } cases[] = {
      {"", 0},
      {"leaf", 0},
      {"gpio_in[3]", 0},                 // no separator
      {"12345678901234567890", 0},       // digits alone
      {"net.12345", 0},                  // a stem shorter than k_min_stem
      {"a.cdef.12345", 0},               // 7 bytes
      {"abc.efg.12345", 8},              // 8 bytes
      {"long_module_name.12345", 17},
      {"$flat\\st10.$lut$29404$auto$netparse.cc:525:read_net$30173", 52},
      {"$flat\\st139.\\sub[15].u.$lut$30320$new_n56_", 34},  // before "new_n56_", not inside it
      {"$flat\\st139.\\sub[15].u.\\cnt_reg[3]", 23},
      {"$flat\\u_alu.$auto$arith.cc:485:replace_add$1234.slice[3].carry", 48},
      {"abcdefgh.ijk", 9},               // no digits: the last separator
      {"abcdefgh.", 9},                  // all of it: the leaf is empty
      {"abcdefgh$", 9},
      {"top....$$$$1", 11},              // empty segments
      {"abcdefg.12.34x", 11},            // the last run of digits, then the separator before it
      {"abcdefghij12", 0},               // digits but no separator
      {"a.bcdefgh/ij0", 0},              // "/" neither, and "a." is short
      {"abcdefgh.90", 9},
      {"abcdefgh$ab:c.", 14},            // the bytes next to the digits are no digits
      {"abcdefgh$ab/c.", 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::CDB_NAME_STORE::stem_size(c.name), c.stem) << c.name;
  }
}

void expect_name(const CDB_NAME_TEXT& name, const std::string& text) {
  EXPECT_EQ(name.view(), text);
  EXPECT_EQ(name.size(), text.size());
  EXPECT_EQ(name.c_str()[name.size()], '\0');
  EXPECT_EQ(std::string(name.c_str(), name.size()), text);
}

TEST(CdbAtomNames, EveryTextReadsBackWholeAndInPieces) {
  CDB_ATOM_NETLIST top("top");
  std::vector<CDB_ATOM_NODE*> atoms;
  for (const std::string& text : name_texts()) {
    atoms.push_back(make_lut(top, text));
    atoms.back()->get_preferred_oterm()->set_name(text + "|out");
  }
  for (size_t i = 0; i < atoms.size(); ++i) {
    const std::string& text = name_texts()[i];
    SCOPED_TRACE(testing::Message() << "name " << i << " of " << text.size() << " bytes");
    expect_name(atoms[i]->get_name(), text);
    expect_pieces_of(atoms[i]->get_name_pieces(), text);
    expect_name(atoms[i]->get_preferred_oterm()->get_name(), text + "|out");
    expect_pieces_of(atoms[i]->get_preferred_oterm()->get_name_pieces(), text + "|out");
    std::string out = "before:";
    atoms[i]->append_name_to(out);
    EXPECT_EQ(out, "before:" + text);
    EXPECT_EQ(top.name_at(atoms[i]->get_name_index()), text);
    std::string last;
    top.name_last_part_at(atoms[i]->get_name_index()).append_to(last);
    EXPECT_EQ(last, text.substr(text.rfind('|') + 1));
  }
  // An unnamed term, and an index past the table, have an empty name (a text, never a null).
  CDB_ATOM_OTERM* unnamed = make_lut(top, "n")->get_preferred_oterm();
  expect_name(unnamed->get_name(), "");
  unnamed->set_instance_name_id(static_cast<unsigned>(top.raw_nodes().size() * 4));
  expect_name(unnamed->get_name(), "");
  expect_pieces_of(unnamed->get_name_pieces(), "");
  EXPECT_TRUE(unnamed->get_name_pieces().empty());
  EXPECT_FALSE(unnamed->get_name_pieces().has_prefix);
  EXPECT_TRUE(top.name_at(CDB_ATOM_OTERM::kNoName).empty());
  EXPECT_TRUE(top.name_last_part_at(CDB_ATOM_OTERM::kNoName).empty());
}

// Names of one module share one prefix text; modules met again later (after others, so not the
// one the store compared last) find theirs again, also once the prefix table has grown many times.
TEST(CdbAtomNames, NamesShareTheirPrefixes) {
  CDB_ATOM_NETLIST top("top");
  constexpr int k_modules = 3000;
  auto module = [](int m) { return "soc|core_" + std::to_string(m % 7) + "|unit_" + std::to_string(m); };
  std::vector<const char*> prefix_of(k_modules, nullptr);
  std::vector<std::pair<CDB_ATOM_NODE*, std::string>> made;
  for (int round = 0; round < 3; ++round) {
    for (int step = 0; step < k_modules; ++step) {
      const int m = round == 1 ? k_modules - 1 - step : (step * 7919) % k_modules;  // orders differ per round
      for (int cell = 0; cell < 2; ++cell) {
        const std::string text = module(m) + "|cell_" + std::to_string(round) + "_" + std::to_string(cell);
        CDB_ATOM_NODE* atom = make_lut(top, text);
        const CDB_NAME_PIECES pieces = atom->get_name_pieces();
        if (prefix_of[m] == nullptr) prefix_of[m] = pieces.prefix.data();
        EXPECT_EQ(pieces.prefix.data(), prefix_of[m]) << text;
        made.emplace_back(atom, text);
      }
    }
  }
  for (const auto& [atom, text] : made) ASSERT_EQ(atom->get_name(), text);
  // Equal prefixes of names of different lengths, and a name that is another's prefix.
  const CDB_NAME_PIECES a = make_lut(top, module(5) + "|x")->get_name_pieces();
  const CDB_NAME_PIECES b = make_lut(top, module(5) + "|a_much_longer_leaf_than_before")->get_name_pieces();
  const CDB_NAME_PIECES c = make_lut(top, module(5))->get_name_pieces();
  EXPECT_EQ(a.prefix.data(), prefix_of[5]);
  EXPECT_EQ(b.prefix.data(), prefix_of[5]);
  EXPECT_EQ(c.prefix, "soc|core_5");
}

// Renaming stores a new name; the old pieces stay readable until the netlist goes. Atoms of child
// netlists share the id space's store, and their paths are made from the pieces.
TEST(CdbAtomNames, RenamedAndChildNetlistNames) {
  CDB_ATOM_NETLIST top("top");
  CDB_ATOM_NODE* atom = make_lut(top, "a|b|c");
  const CDB_NAME_PIECES old = atom->get_name_pieces();
  atom->set_name(atom->get_name() + "|renamed");
  EXPECT_EQ(atom->get_name(), "a|b|c|renamed");
  EXPECT_TRUE(old.equals("a|b|c"));
  atom->set_name("plain");
  EXPECT_EQ(atom->get_name(), "plain");
  EXPECT_FALSE(atom->get_name_pieces().has_prefix);
  EXPECT_TRUE(old.equals("a|b|c"));
  CDB_ATOM_OTERM* out = atom->get_preferred_oterm();
  out->set_name("a|b|q");
  out->set_name("a|b|r");
  EXPECT_EQ(out->get_name(), "a|b|r");

  CDB_ATOM_BLACKBOX* box = top.create_blackbox("u_core|u_box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NETLIST* child = top.create_child_netlist(box, "child");
  CDB_ATOM_NODE* inner = make_lut(*child, "u_alu|sum~3");
  CDB_ATOM_NODE* outer = make_lut(top, "u_alu|sum~4");
  EXPECT_EQ(inner->get_name(), "u_alu|sum~3");
  EXPECT_EQ(inner->get_name_pieces().prefix.data(), outer->get_name_pieces().prefix.data());
  EXPECT_EQ(inner->get_string_hpath(), "u_core|u_box|u_alu|sum~3");
  EXPECT_EQ(outer->get_string_hpath(), "u_alu|sum~4");
  // The child's boundary ports are named after the box.
  for (const CDB_ATOM_NODE* port : child->raw_nodes()) {
    if (port == inner) continue;
    EXPECT_TRUE(port->get_name().starts_with("u_core|u_box|")) << port->get_name();
  }
}

// A composed name is the value's own text, a leaf alone a view of the store: either stays valid
// through copies, moves and a vector's growth (short composed texts live inside the value).
TEST(CdbAtomNames, NameValuesKeepTheirTextsThroughCopiesAndMoves) {
  CDB_ATOM_NETLIST top("top");
  const std::vector<std::string> texts = {"a|b", "leaf", "x|" + std::string(40, 'y'), ""};
  std::vector<CDB_NAME_TEXT> names;
  for (int round = 0; round < 50; ++round) {
    for (const std::string& text : texts) names.push_back(make_lut(top, text)->get_name());
  }
  for (size_t i = 0; i < names.size(); ++i) expect_name(names[i], texts[i % texts.size()]);
  CDB_NAME_TEXT copied = names[0];
  CDB_NAME_TEXT moved = std::move(names[0]);
  CDB_NAME_TEXT assigned;
  assigned = copied;
  expect_name(copied, "a|b");
  expect_name(moved, "a|b");
  expect_name(assigned, "a|b");
  assigned = names[1];
  expect_name(assigned, "leaf");
  EXPECT_EQ(copied + "|" + names[2], "a|b|x|" + std::string(40, 'y'));
  EXPECT_LT(copied, names[1]);
  const CDB_NAME_TEXT none;
  expect_name(none, "");
}

// Names a synthesized design gives, many to a stem: `count` of them, an atom's and its output's
// under different stems of one module, modules met again after others.
std::vector<std::string> synthesized_names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string module = "$flat\\st" + std::to_string((i / 8) % 13) + ".\\sub[" + std::to_string(i % 3) + "].u.";
    names.push_back(module + "$lut$" + std::to_string(20000 + (i / 8) % 13) + "$auto$netparse.cc:525:read_net$" +
                    std::to_string(i));
    names.push_back(module + "$lut$" + std::to_string(20000 + (i / 8) % 13) + "$new_n" + std::to_string(i) + "_");
  }
  return names;
}

// Names of one stem share one head text, whichever order the stems come in.
TEST(CdbAtomNames, SynthesizedNamesShareTheirStems) {
  CDB_ATOM_NETLIST top("top");
  std::map<std::string, const char*> head_of;
  for (const std::string& text : synthesized_names(3000)) {
    const CDB_NAME_PIECES pieces = make_lut(top, text)->get_name_pieces();
    ASSERT_FALSE(pieces.whole()) << text;
    const auto [it, added] = head_of.try_emplace(text.substr(0, platform::CDB_NAME_STORE::stem_size(text)),
                                                 pieces.prefix.data());
    EXPECT_EQ(pieces.prefix.data(), it->second) << text;
    EXPECT_TRUE(pieces.equals(text));
  }
  EXPECT_EQ(head_of.size(), 2u * 13 * 3);  // two stems in each of 39 modules
}

// The store tells whether a name reads as a text without making its pieces, as the pieces do: for
// every stored name against every text of every shape, the same texts changed at their ends, at the
// bar and in the stem, and past the last name (which reads as "").
TEST(CdbAtomNames, TheStoreComparesAsThePiecesDo) {
  std::pmr::monotonic_buffer_resource arena;
  platform::CDB_NAME_STORE store(
      [](void* resource, size_t bytes) { return static_cast<std::pmr::memory_resource*>(resource)->allocate(bytes, 1); },
      &arena, std::pmr::new_delete_resource());
  const std::vector<std::string>& texts = name_texts();
  std::vector<std::string> queries = texts;
  for (const std::string& text : texts) {
    queries.push_back(text + "x");
    queries.push_back("x" + text);
    if (text.empty()) continue;
    queries.push_back(text.substr(0, text.size() - 1));
    std::string changed = text;
    changed.back() ^= 1;  // in the leaf
    queries.push_back(changed);
    changed = text;
    changed.front() ^= 1;  // in the head
    queries.push_back(changed);
    if (const size_t bar = text.rfind('|'); bar != std::string::npos) {
      changed = text;
      changed[bar] = '#';
      queries.push_back(changed);
    }
    if (const size_t stem = platform::CDB_NAME_STORE::stem_size(text); stem != 0) {
      changed = text;
      changed[stem - 1] ^= 1;
      queries.push_back(changed);
    }
  }
  for (const std::string& text : texts) store.add(text);
  for (uint32_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "name " << i << " of " << texts[i].size() << " bytes");
    const CDB_NAME_PIECES pieces = store.pieces(i);
    EXPECT_TRUE(store.equals(i, texts[i]));
    for (const std::string& query : queries) {
      ASSERT_EQ(store.equals(i, query), pieces.equals(query)) << query.substr(0, 80);
      ASSERT_EQ(store.equals(i, query), query == texts[i]) << query.substr(0, 80);
    }
  }
  const auto past = static_cast<uint32_t>(store.size());
  EXPECT_TRUE(store.equals(past, ""));
  EXPECT_FALSE(store.equals(past, "leaf"));
  EXPECT_FALSE(store.equals(CDB_ATOM_OTERM::kNoName, "leaf"));
}

// The snapshot writer writes names from their pieces: hierarchical, synthesized, escaped and long
// names of atoms and terms, renamed or not, load back equal on one reading thread and on eight (in
// pieces of a few lines), are found by their text, and saving the loaded netlist gives the same
// bytes.
TEST(CdbAtomNames, NamesSurviveTheSnapshotFile) {
  CDB_ATOM_NETLIST top("top");
  std::vector<std::string> texts = name_texts();
  for (const std::string& text : synthesized_names(300)) texts.push_back(text);
  std::vector<std::string> terms;
  for (size_t i = 0; i < texts.size(); ++i) {
    CDB_ATOM_NODE* atom = make_lut(top, i % 3 == 0 ? "before|renamed" : texts[i]);
    if (i % 3 == 0) atom->set_name(texts[i]);
    terms.push_back(texts[i].empty() ? "" : i % 2 == 0 ? texts[i] + "~q" : "$flat\\u.$lut$1$new_n" + std::to_string(i));
    atom->get_preferred_oterm()->set_name(terms.back());
  }
  const std::string saved = platform::cdb_netlist_to_json(top);
  for (const size_t threads : {size_t{1}, size_t{8}}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(saved, "names.json", &loaded, &error, nullptr, 512)) << error;
    ASSERT_EQ(loaded->raw_nodes().size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(i);
      const CDB_ATOM_NODE* atom = loaded->raw_nodes()[i];
      EXPECT_EQ(atom->get_name(), texts[i]);
      expect_pieces_of(atom->get_name_pieces(), texts[i]);
      EXPECT_EQ(atom->get_preferred_oterm()->get_name(), terms[i]);
      if (texts[i].empty()) continue;
      const CDB_ATOM_NODE* found = loaded->find_atom_by_path(texts[i]);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->get_name(), texts[i]);
    }
    EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), saved);
  }
}

}  // namespace
