// The netlist snapshot file: lossless round trips over netlists that use every field, the example
// files under tests/data/netlists, and a table of malformed texts with the error each must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <tbb/global_control.h>
#include <unistd.h>

#include <oneapi/tbb/global_control.h>

#include "platform/base/piece_stream.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_netlist_file_records.h"
#include "platform/netlist/cga_store.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::CDB_NETLIST_FILE_ERROR;
using platform::test::NETLIST_BUILDER;
using NETLIST_PTR = std::unique_ptr<CDB_ATOM_NETLIST>;

constexpr auto k_empty_in = static_cast<DB_INPUT_PORT_TYPE>(CDB_ATOM_ITERM::kEmptyPort);
constexpr auto k_empty_out = static_cast<DB_OUTPUT_PORT_TYPE>(CDB_ATOM_ITERM::kEmptyPort);

// ---- a description of a netlist through the model's own accessors, independent of the file format

class DESCRIBER {
 public:
  std::string run(const CDB_ATOM_NETLIST& root) {
    number(root, "");
    netlist(root, "");
    return m_os.str();
  }

 private:
  // Atoms are named by their positions in the raw node lists ("2/0/5"), so that model ids, which a
  // load may renumber, do not matter.
  void number(const CDB_ATOM_NETLIST& n, const std::string& prefix) {
    size_t i = 0;
    for (const CDB_ATOM_NODE* atom : n.raw_nodes()) {
      const std::string path = prefix + std::to_string(i++);
      m_path[atom] = path;
      if (const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox(); box && box->get_child_netlist()) {
        number(*box->get_child_netlist(), path + "/");
      }
    }
  }

  void netlist(const CDB_ATOM_NETLIST& n, const std::string& prefix) {
    m_os << prefix << "netlist " << n.get_name() << " id=" << n.get_instance_name_id()
         << " flatten=" << n.get_flatten_marker() << " modifiable=" << n.is_modifiable()
         << " blackboxes=" << n.blackboxes().size() << "\n";
    for (const CDB_ATOM_NODE* atom : n.raw_nodes()) {
      this->atom(*atom);
      if (const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox(); box && box->get_child_netlist()) {
        EXPECT_EQ(box->get_child_netlist()->get_parent_box(), box);
        netlist(*box->get_child_netlist(), m_path[atom] + "/");
      }
    }
  }

  void atom(const CDB_ATOM_NODE& a) {
    m_os << "atom " << m_path[&a] << " type=" << a.get_atom_type() << " name=[" << a.get_name()
         << "] wys=" << a.get_wysiwyg_type() << " flags=" << int(a.get_flag_byte())
         << " bits=" << a.get_bits() << " loc=" << a.get_location_element() << "," << a.get_location_index()
         << " xy=" << a.get_placer_x() << "," << a.get_placer_y() << " virtual=" << a.is_virtual()
         << " power_up=" << a.get_power_up_level() << " box=" << a.is_box() << "\n";
    if (const CDB_ATOM_DYNAMIC* d = a.cast_to_dynamic()) {
      m_os << "  mode=" << d->get_mode() << "\n";
      // By the texts of the names: the atom's own order follows the order symbols were made in.
      std::map<std::string, std::string> params;
      for (const auto& [name, value] : d->get_enum_parameters()) params[name.cname()] = value.cname();
      for (const auto& [name, value] : params) m_os << "  param " << name << "=" << value << "\n";
    }
    if (const CDB_ATOM_BOUNDARY_PORT* p = a.cast_to_boundary_port()) {
      m_os << "  boundary dir=" << int(p->get_direction()) << " slot=" << p->get_box_slot()
           << " box=" << m_path[p->get_blackbox()] << "\n";
      const bool listed = p->get_direction() == CDB_BOUNDARY_INPUT
                              ? p->get_blackbox()->get_input_boundary(p->get_box_slot()) == p
                              : p->get_blackbox()->get_output_boundary(p->get_box_slot()) == p;
      EXPECT_TRUE(listed) << m_path[&a];
    }
    for (unsigned s = 0; s < a.iterm_slot_count(); ++s) iterm(*a.iterm_slot(s), s);
    m_os << "  base outputs=" << a.base_oterm_slot_count() << "\n";
    for (unsigned s = 0; s < a.oterm_slot_count(); ++s) oterm(*a.oterm_slot(s), s);
    if (const platform::CGA_ATOM_ATTRS* attrs = a.get_attrs()) this->attrs(*attrs);
  }

  void iterm(const CDB_ATOM_ITERM& t, unsigned slot) {
    m_os << "  in " << slot;
    if (t.is_empty_slot()) {
      m_os << " empty\n";
      return;
    }
    m_os << " port=" << t.get_port_type() << "[" << t.get_index() << "] const=" << t.is_constant()
         << " vcc=" << t.is_vcc() << " inv=" << t.is_inverted() << " virtual=" << t.is_virtual()
         << " global=" << t.is_global() << " gtype=" << t.get_global_type()
         << " asm=" << t.is_special_for_assembler() << " usage=";
    for (DB_INPUT_PORT_TYPE u : t.get_usages()) m_os << u << ",";
    m_os << " delay=";
    for (const auto& [kind, index] : t.get_delay_chains()) {
      EXPECT_EQ(t.get_delay_chain_index(kind), index);
      m_os << kind << ":" << index << (t.has_user_delay_chain(kind) ? " user" : "") << ",";
    }
    const CDB_ATOM_OTERM* source = t.get_source(CDB_TRAVERSE::RAW);
    m_os << " source=" << (source ? m_path[source->get_my_node()] : "-") << "\n";
  }

  void oterm(const CDB_ATOM_OTERM& t, unsigned slot) {
    m_os << "  out " << slot;
    if (t.is_empty_slot()) {
      m_os << " empty\n";
      return;
    }
    m_os << " port=" << t.get_port_type() << "[" << t.get_literal_index() << "]";
    if (t.get_name_index() != CDB_ATOM_OTERM::kNoName) m_os << " name=[" << t.get_name() << "]";
    m_os << " flags=" << t.get_flags() << " registered=" << t.is_registered() << " inv=" << t.is_inverted()
         << " usage=" << t.get_any_usage_as() << ":";
    for (DB_OUTPUT_PORT_TYPE u : t.get_usages()) {
      EXPECT_TRUE(t.is_used_as(u));
      m_os << u << ",";
    }
    m_os << " fanout=";
    unsigned count = 0;
    for (const CDB_ATOM_ITERM* sink = t.begin_raw_iterm_fanout(); sink;
         sink = sink->get_next_fanout(CDB_TRAVERSE::RAW)) {
      EXPECT_EQ(sink->get_source(CDB_TRAVERSE::RAW), &t);
      m_os << m_path[sink->get_my_node()] << "." << (sink - sink->get_my_node()->iterm_slot(0)) << ",";
      ++count;
    }
    EXPECT_EQ(count, t.fanout_count());
    m_os << "\n";
  }

  void attrs(const platform::CGA_ATOM_ATTRS& attrs) {
    m_os << "  attrs";
    for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
      const auto kind = static_cast<platform::CGA_KIND>(k);
      for (int id : attrs.ids(kind)) {
        if (!platform::cga_is_persistent(kind, id)) continue;
        m_os << " " << k << "." << id << "=";
        uint64_t word = 0;
        unsigned inputs = 0;
        if (attrs.get_word(kind, id, &word)) m_os << word;
        if (attrs.get_lutmask(id, &inputs, &word) && kind == platform::CGA_KIND_LUTMASK)
          m_os << inputs << "/" << word;
        if (const auto* v = attrs.find<BIG_TIME>(kind, id))
          m_os << v->get_value().to_string() << v->get_unit();
        if (const auto* v = attrs.find<std::string>(kind, id)) m_os << "[" << *v << "]";
        if (const auto* v = attrs.find<platform::CGA_BITS>(kind, id)) bits(*v);
        if (const auto* v = attrs.find<std::vector<int>>(kind, id)) {
          for (int x : *v) m_os << x << ",";
        }
        if (const auto* v = attrs.find<std::vector<unsigned>>(kind, id)) {
          for (unsigned x : *v) m_os << x << ",";
        }
        if (const auto* v = attrs.find<std::vector<std::string>>(kind, id)) {
          for (const auto& x : *v) m_os << "[" << x << "],";
        }
        if (const auto* v = attrs.find<std::vector<platform::CGA_BITS>>(kind, id)) {
          for (const auto& x : *v) bits(x), m_os << ",";
        }
        if (const auto* v = attrs.find<std::vector<std::vector<int>>>(kind, id)) {
          for (const auto& row : *v) {
            m_os << "(";
            for (int x : row) m_os << x << ",";
            m_os << ")";
          }
        }
      }
    }
    m_os << "\n";
  }
  void bits(const platform::CGA_BITS& b) {
    for (bool x : b) m_os << (x ? '1' : '0');
  }

  std::ostringstream m_os;
  std::map<const CDB_ATOM_NODE*, std::string> m_path;
};

std::string describe(const CDB_ATOM_NETLIST& n) {
  return DESCRIBER().run(n);
}

NETLIST_PTR load(std::string_view text, CDB_NETLIST_FILE_ERROR* detail = nullptr) {
  NETLIST_PTR out;
  std::string error;
  CDB_NETLIST_FILE_ERROR local;
  if (!platform::cdb_netlist_from_json(text, "t.json", &out, &error, detail ? detail : &local)) {
    if (detail == nullptr) ADD_FAILURE() << error;
    return nullptr;
  }
  return out;
}

// The first id of a kind whose values are saved.
int persistent_id(platform::CGA_KIND kind) {
  for (int id = 0; id < platform::cga_kind_size(kind); ++id) {
    if (platform::cga_is_persistent(kind, id)) return id;
  }
  return -1;
}

void set_every_attribute(platform::CGA_ATOM_ATTRS& a) {
  using namespace platform;
  a.set_word(CGA_KIND_BOOL, persistent_id(CGA_KIND_BOOL), 1);
  a.set_word(CGA_KIND_INT, persistent_id(CGA_KIND_INT), static_cast<uint64_t>(int64_t{-5}));
  a.set_word(CGA_KIND_UINT, persistent_id(CGA_KIND_UINT), 4000000000u);
  a.set_word(CGA_KIND_QWORD, persistent_id(CGA_KIND_QWORD), ~uint64_t{0});
  a.set_word(CGA_KIND_ENUM, persistent_id(CGA_KIND_ENUM), 3);
  a.set_word(CGA_KIND_HDBID, persistent_id(CGA_KIND_HDBID), 77);
  a.set_lutmask(persistent_id(CGA_KIND_LUTMASK), 6, 0xFEDCBA9876543210u);
  *a.emplace<BIG_TIME>(CGA_KIND_TIME, persistent_id(CGA_KIND_TIME)) =
      BIG_TIME(BIG_FRACTION(5, 2), BIG_TIME::UNIT_NS);
  *a.emplace<std::string>(CGA_KIND_STRING, persistent_id(CGA_KIND_STRING)) = "text with \"quotes\"\t\\";
  *a.emplace<CGA_BITS>(CGA_KIND_BITVEC, persistent_id(CGA_KIND_BITVEC)) = {true, false, true, true};
  *a.emplace<CGA_BITS>(CGA_KIND_FLAG, persistent_id(CGA_KIND_FLAG)) = {};
  *a.emplace<std::vector<int>>(CGA_KIND_INT_VEC, persistent_id(CGA_KIND_INT_VEC)) = {-2147483647 - 1, 0, 7};
  *a.emplace<std::vector<int>>(CGA_KIND_ENUM_VEC, persistent_id(CGA_KIND_ENUM_VEC)) = {4, 1};
  *a.emplace<std::vector<unsigned>>(CGA_KIND_UINT_VEC, persistent_id(CGA_KIND_UINT_VEC)) = {4294967295u, 1};
  *a.emplace<std::vector<std::string>>(CGA_KIND_STRING_VEC, persistent_id(CGA_KIND_STRING_VEC)) = {"", "b"};
  *a.emplace<std::vector<CGA_BITS>>(CGA_KIND_FLAG_VEC, persistent_id(CGA_KIND_FLAG_VEC)) = {
      {true}, {}, {false, true}};
  *a.emplace<std::vector<std::vector<int>>>(CGA_KIND_INT_2D, persistent_id(CGA_KIND_INT_2D)) = {
      {1, 2}, {}, {-3}};
  // Pointers are addresses of this process: not saved.
  a.set_word(CGA_KIND_POINTER, 0, 0x1234);
}

// A dynamic atom type of the tests' own (dynamic types are registered at run time).
CDB_ATOM_TYPE test_dynamic_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cdb_file_test_dynamic";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_IO_IBUF});
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// Dynamic atoms with a mode and enum parameters whose names were made in an order other than their
// texts' (the atom keeps symbol order), one without either, and a plain atom beside them.
NETLIST_PTR dynamic_netlist() {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* buf = b.atom(test_dynamic_type(), "buf", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_DYNAMIC* d = buf->cast_to_dynamic();
  d->set_mode("IBUF_MODE");
  for (const char* name : {"ZZ_CDB_FILE_TERMINATION", "AA_CDB_FILE_IO_STANDARD", "MM_CDB_FILE \"odd\" name"}) {
    d->set_enum_parameter_value(CGA_PARAM_SYMBOL::use(name),
                                CGA_ENUM_VALUE_SYMBOL::use((std::string(name) + " VALUE").c_str()));
  }
  b.atom(test_dynamic_type(), "bare", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NODE* f = b.ff("f");
  b.wire(buf, DB_COMB_OUT, f, DB_DATA_IN);
  return b.release();
}

// A netlist that sets every field the model holds: two levels of hierarchy below the top (one of
// them not flattenable), constants, inversion, virtual terms and atoms, usage, delay chains, output
// terms added after creation (before and after the child netlist), a removed boundary port, a
// connection across the hierarchy, fan-out lists reordered by edits, empty slots, ports outside the
// port tables, odd names and attributes of every kind.
NETLIST_PTR build_every_field() {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NETLIST& top = b.netlist();
  top.set_flatten_marker(7);
  top.set_instance_name_id(3);

  CDB_ATOM_NODE* a = b.lut("a", 4);
  CDB_ATOM_NODE* c = b.lut("c \"quoted\" \\ back\nnew line \x01 \xff\xfe bytes", 2);
  CDB_ATOM_NODE* f = b.ff("f");
  CDB_ATOM_NODE* g = b.ff("");
  b.wire(a, DB_COMB_OUT, f, DB_DATA_IN);
  b.wire(a, DB_COMB_OUT, g, DB_DATA_IN);
  b.wire(a, DB_COMB_OUT, c, DB_DATA_A);
  // f moves to the end of a's fan-out list: g, c, f.
  top.disconnect(b.in(f, DB_DATA_IN));
  b.wire(a, DB_COMB_OUT, f, DB_DATA_IN);
  b.vcc(f, DB_CLEAR);
  b.gnd(g, DB_CLEAR);
  b.in(g, DB_CLEAR)->set_inverted(true);
  CDB_ATOM_ITERM* clk = b.in(f, DB_CLOCK);
  clk->set_virtual(true);
  clk->set_global(true);
  clk->set_global_type(12);
  clk->set_special_for_assembler(true);
  CDB_ATOM_ITERM* cb = b.in(c, DB_DATA_B);
  cb->set_usage(DB_DATA_C);
  cb->set_usage(DB_DATA_A);
  cb->set_delay_chain(2, 7);
  cb->set_delay_chain(0, 0);
  cb->set_delay_chain(8, 3, true);
  cb->set_inverted(true);

  CDB_ATOM_OTERM* a_out = b.out(a, DB_COMB_OUT);
  a_out->set_name("a~out");
  a_out->set_flags(0x80000001u);
  CDB_ATOM_OTERM* f_out = b.out(f, DB_REG_OUT);
  f_out->set_registered(true);
  f_out->set_inverted(true);
  f_out->set_name("");
  CDB_ATOM_OTERM* g_out = b.out(g, DB_REG_OUT);
  g_out->set_usage(DB_REG_OUT);
  g_out->set_usage(DB_COMB_OUT);

  CDB_ATOM_OTERM* a_extra = a->create_oterm(DB_REG_OUT, 3);
  a_extra->set_name("a extra");
  b.wire(a_extra, b.in(g, DB_CLOCK));
  a->create_oterm(k_empty_out, 0);

  a->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(17));
  a->set_flag_byte(5);
  a->set_bits((uint64_t{1} << 4) | (uint64_t{1} << 55) | (uint64_t{1} << 60));
  a->set_location(DEV_ELEMENT_LE_COMB, 42);
  f->set_location(0, 0);
  c->set_location(dsym_get_generic_dev_element_enum(), CDB_ATOM_NODE::kUnplaced);
  g->set_placer_xy(3, -7);
  f->set_placer_xy(5, -1);
  g->set_virtual(true);
  g->set_power_up_level(1);
  set_every_attribute(a->ensure_attrs());
  c->ensure_attrs();

  const auto odd_in = static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>() + 7);
  const auto odd_out = static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() + 9);
  CDB_ATOM_NODE* holes =
      b.atom(CDB_ATOM_DRAVON_FF_ENUM, "holes", {{DB_DATA_IN, 65535}, {k_empty_in, 0}, {odd_in, 1}},
             {{k_empty_out, 0}, {odd_out, 2}});
  b.wire(holes, odd_out, f, DB_DATA_IN, 2);  // moves f's data input away from a
  b.wire(a_out, holes, DB_DATA_IN, 65535);

  // Level 1: a blackbox with an empty slot, an output added before its child netlist exists (it gets
  // a boundary port) and one added after (it gets none), and a removed boundary port.
  CDB_ATOM_BLACKBOX* box = b.box("u1", {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {k_empty_in, 0}, {DB_CLOCK, 0}},
                                 {{DB_COMB_OUT, 0}, {DB_REG_OUT, 1}});
  box->create_oterm(DB_COMB_OUT, 5);
  b.wire(a, DB_COMB_OUT, box, DB_DATA_A);
  b.wire(c, DB_COMB_OUT, box, DB_DATA_B);
  b.wire(f, DB_REG_OUT, box, DB_CLOCK);
  NETLIST_BUILDER s = b.child(box, "u1 net");
  s.netlist().set_instance_name_id(12);
  s.netlist().set_modifiable(false);
  CDB_ATOM_NODE* l = s.lut("l", 3);
  s.wire(s.inside(box, DB_DATA_A), l, DB_DATA_A);
  s.wire(s.inside(box, DB_DATA_B), l, DB_DATA_B);
  s.wire(l, DB_COMB_OUT, s.inside(box, DB_COMB_OUT));
  b.wire(g, DB_REG_OUT, l, DB_DATA_C);  // straight across the boundary
  box->get_input_boundary(0)->set_name("renamed in");
  CDB_ATOM_NODE* clock_port = box->get_input_boundary(3);
  s.netlist().destroy_node(clock_port);
  box->create_oterm(DB_CLOCK_OUT, 9);

  // Level 2, not flattenable.
  CDB_ATOM_BLACKBOX* box2 = s.box("u2", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  s.wire(l, DB_COMB_OUT, box2, DB_DATA_A);
  NETLIST_BUILDER s2 = s.child(box2, "u2 net", false);
  CDB_ATOM_NODE* deep = s2.ff("deep");
  s2.wire(s2.inside(box2, DB_DATA_A), deep, DB_DATA_IN);
  s2.wire(deep, DB_REG_OUT, s2.inside(box2, DB_COMB_OUT));
  s2.gnd(deep, DB_CLEAR);
  s.wire(box2, DB_COMB_OUT, s.inside(box, DB_REG_OUT, 1));

  CDB_ATOM_NODE* after = b.lut("after", 2);
  b.wire(box, DB_REG_OUT, after, DB_DATA_A, 1);
  b.wire(box->oterm_slot(2), after, DB_DATA_B);
  b.box("empty box", {}, {});
  return b.release();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

// ---- round trips

TEST(CdbNetlistFile, EveryFieldSurvivesSaveLoadSave) {
  const NETLIST_PTR original = build_every_field();
  const std::string text = platform::cdb_netlist_to_json(*original);
  const NETLIST_PTR loaded = load(text);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(describe(*loaded), describe(*original));
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
  // Non-persistent attributes stay behind; everything else came back.
  const platform::CGA_ATOM_ATTRS* attrs = loaded->raw_nodes()[0]->get_attrs();
  ASSERT_NE(attrs, nullptr);
  EXPECT_FALSE(attrs->contains(platform::CGA_KIND_POINTER, 0));
  EXPECT_NE(loaded->raw_nodes()[1]->get_attrs(), nullptr);  // an empty store is kept as a store
}

// Enum parameters (the IO utilities set them) and modes of dynamic atoms come back from the
// reader (TheScannerAndTheGeneralReaderAgree has the general reader agree), in the text's order whatever order the process made the
// symbols in; a text without them (as older files are) loads with none.
TEST(CdbNetlistFile, DynamicAtomsKeepTheirModeAndEnumParameters) {
  const NETLIST_PTR original = dynamic_netlist();
  const std::string text = platform::cdb_netlist_to_json(*original);
  EXPECT_NE(text.find(R"("mode":"IBUF_MODE","params":{"AA_CDB_FILE_IO_STANDARD":"AA_CDB_FILE_IO_STANDARD VALUE",)"
                      R"("MM_CDB_FILE \"odd\" name":"MM_CDB_FILE \"odd\" name VALUE",)"
                      R"("ZZ_CDB_FILE_TERMINATION":"ZZ_CDB_FILE_TERMINATION VALUE"},"in")"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\"params\"", text.find("\"bare\"")), std::string::npos) << "none written for none held";
  std::string older = text;
  older.erase(older.find(",\"params\":{"), older.find("},\"in\"") + 1 - older.find(",\"params\":{"));
  for (const std::string* t : {&text, static_cast<const std::string*>(&older)}) {
    const NETLIST_PTR again = load(*t);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(platform::cdb_netlist_to_json(*again), *t);
  }
  const NETLIST_PTR loaded = load(text);
  EXPECT_EQ(describe(*loaded), describe(*original));
  const CDB_ATOM_DYNAMIC* buf_atom = loaded->raw_nodes()[0]->cast_to_dynamic();
  ASSERT_NE(buf_atom, nullptr);
  EXPECT_EQ(buf_atom->get_mode(), "IBUF_MODE");
  EXPECT_STREQ(buf_atom->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("ZZ_CDB_FILE_TERMINATION")).cname(),
               "ZZ_CDB_FILE_TERMINATION VALUE");
  EXPECT_EQ(buf_atom->get_enum_parameters().size(), 3u);
  EXPECT_TRUE(load(older)->raw_nodes()[0]->cast_to_dynamic()->get_enum_parameters().empty());
}

// Location elements are written by name where the element table has one, else as numbers: a gap
// of the table, a negative value and the generic element round-trip instead of stopping the writer.
TEST(CdbNetlistFile, LocationElementsWithoutANameRoundTrip) {
  int gap = DEV_ELEMENT_INVALID + 1;
  while (gap < dsym_get_generic_dev_element_enum() && platform::dev_element_is_real(gap)) ++gap;
  ASSERT_LT(gap, dsym_get_generic_dev_element_enum()) << "the element table has no gap to try";
  const struct {
    int element;
    const char* written;
  } cases[] = {
      {gap, nullptr},
      {-5, "\"loc\":[-5,3]"},
      {dsym_get_generic_dev_element_enum(), nullptr},
      {DEV_ELEMENT_LE_COMB, "\"loc\":[\"LE_COMB\",3]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    NETLIST_BUILDER b("top");
    b.ff("f")->set_location(c.element, 3);
    const std::string text = platform::cdb_netlist_to_json(*b.release());
    const std::string expected = c.written ? c.written : "\"loc\":[" + std::to_string(c.element) + ",3]";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    const NETLIST_PTR loaded = load(text);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->raw_nodes()[0]->get_location_element(), c.element);
    EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
  }
}

TEST(CdbNetlistFile, LoadedAtomsKeepFanOutOrderAndHierarchy) {
  const NETLIST_PTR n = load(platform::cdb_netlist_to_json(*build_every_field()));
  ASSERT_NE(n, nullptr);
  const CDB_ATOM_NODE* a = n->raw_nodes()[0];
  std::vector<std::string> order;
  for (const CDB_ATOM_ITERM* t = a->oterm_slot(0)->begin_raw_iterm_fanout(); t; t = t->get_next_fanout()) {
    order.push_back(t->get_my_node()->get_name() + "." + std::to_string(t->get_port_type()));
  }
  // g, then c, then holes (f's data input moved to holes, then holes joined the list last), then u1.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], "." + std::to_string(DB_DATA_IN));
  EXPECT_EQ(order[2], "holes." + std::to_string(DB_DATA_IN));
  EXPECT_EQ(order[3], "u1." + std::to_string(DB_DATA_A));
  // The flattening walk enters the flattenable level-1 netlist and stays out of level 2.
  bool saw_l = false;
  bool saw_deep = false;
  for (const CDB_ATOM_NODE* atom : n->nodes(CDB_TRAVERSE::FLATTEN)) {
    saw_l |= atom->get_name() == "l";
    saw_deep |= atom->get_name() == "deep";
  }
  EXPECT_TRUE(saw_l);
  EXPECT_FALSE(saw_deep);
}

// Every usage of an output term is written, in the order it was set (not the port order), and
// every delay chain of an input term, whatever its kind, the user's apart from the tool's.
TEST(CdbNetlistFile, EveryUsageAndDelayChainSurvives) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* f = b.ff("f");
  std::vector<DB_OUTPUT_PORT_TYPE> ports = {DB_COMB_OUT, DB_REG_OUT, DB_CLOCK_OUT};
  std::sort(ports.begin(), ports.end());
  const std::vector<DB_OUTPUT_PORT_TYPE> usages = {ports[1], ports[2], ports[0]};
  CDB_ATOM_OTERM* out = b.out(f, DB_REG_OUT);
  for (DB_OUTPUT_PORT_TYPE u : usages) out->set_usage(u);
  CDB_ATOM_ITERM* clock = b.in(f, DB_CLOCK);
  clock->set_delay_chain(300, 7);
  clock->set_delay_chain(2, 1);
  clock->set_delay_chain(65536, 0);
  clock->set_delay_chain(8, 4, true);
  clock->set_delay_chain(5, 2, true);
  clock->set_delay_chain(1, 6, true);
  clock->set_delay_chain(5, 2);  // the tool's setting now
  clock->set_delay_chain(1, -1, true);  // cleared
  const NETLIST_PTR original = b.release();

  const std::string text = platform::cdb_netlist_to_json(*original);
  std::string usage_text = "\"usage\":[";
  for (size_t i = 0; i < usages.size(); ++i) {
    usage_text += (i ? ",\"" : "\"") + std::string(dsym_enum_to_string(usages[i])) + "\"";
  }
  usage_text += "]";
  EXPECT_NE(text.find(usage_text), std::string::npos) << text;
  EXPECT_NE(text.find(R"("delay":{"2":1,"5":2,"300":7,"65536":0},"user_delay":{"8":4}})"), std::string::npos)
      << text;

  const NETLIST_PTR loaded = load(text);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->raw_nodes()[0]->oterm_slot(0)->get_usages(), usages);
  const CDB_ATOM_ITERM* loaded_clock = loaded->raw_nodes()[0]->iterm_slot(1);
  EXPECT_EQ(loaded_clock->get_delay_chains(),
            (std::vector<std::pair<int, int>>{{2, 1}, {5, 2}, {8, 4}, {300, 7}, {65536, 0}}));
  for (const int kind : {1, 2, 5, 8, 300}) EXPECT_EQ(loaded_clock->has_user_delay_chain(kind), kind == 8) << kind;
  EXPECT_EQ(describe(*loaded), describe(*original));
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
}

// Port types are written by name where the catalogue has one, else as numbers, whatever their
// value: small ones, and large ones near each other and far apart (the writer finds their words in
// tables of different shapes), each with its own word, and loaded back as they were.
TEST(CdbNetlistFile, PortTypesOfAnyValueKeepTheirOwnWords) {
  const unsigned k_values[] = {7, 511, 512, 551, 767, 768, 1023, 21651, 21653, 24807, 24809};
  std::vector<CDB_IPORT_SLOT> in;
  std::vector<CDB_OPORT_SLOT> out;
  std::string in_text, out_text;
  auto word = [](const char* name, unsigned value) {
    return name != nullptr ? "\"" + std::string(name) + "\"" : std::to_string(value);
  };
  for (const unsigned value : k_values) {
    const auto in_port = static_cast<DB_INPUT_PORT_TYPE>(value);
    const auto out_port = static_cast<DB_OUTPUT_PORT_TYPE>(value);
    in.push_back({in_port, 0});
    out.push_back({out_port, 1});
    in_text += (in_text.empty() ? "[" : ",[") + word(dsym_enum_to_string(in_port), value) + ",0]";
    out_text += (out_text.empty() ? "[" : ",[") + word(dsym_enum_to_string(out_port), value) + ",1]";
  }
  NETLIST_BUILDER b("ports");
  b.atom(CDB_ATOM_DRAVON_FF_ENUM, "wide", in, out);
  b.atom(CDB_ATOM_DRAVON_FF_ENUM, "again", {in.rbegin(), in.rend()}, {});
  const NETLIST_PTR n = b.release();
  const std::string text = platform::cdb_netlist_to_json(*n);
  EXPECT_NE(text.find("\"in\":[" + in_text + "],\"out\":[" + out_text + "]"), std::string::npos) << text;
  const NETLIST_PTR loaded = load(text);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(describe(*loaded), describe(*n));
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
}

TEST(CdbNetlistFile, EmptyNetlistsRoundTrip) {
  for (const char* name : {"", "top", "with \"quote\""}) {
    CDB_ATOM_NETLIST empty(name);
    const std::string text = platform::cdb_netlist_to_json(empty);
    const NETLIST_PTR loaded = load(text);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_name(), name);
    EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
  }
}

TEST(CdbNetlistFile, StreamReadingMatchesInEveryChunkSize) {
  const std::string text = platform::cdb_netlist_to_json(*build_every_field());
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{100000}}) {
    std::istringstream in(text);
    NETLIST_PTR n;
    std::string error;
    ASSERT_TRUE(platform::cdb_read_netlist_stream(in, "s.json", &n, &error, nullptr, chunk))
        << chunk << ": " << error;
    EXPECT_EQ(platform::cdb_netlist_to_json(*n), text) << chunk;
    // A stream is read from where it stands, though the reader looks ahead at its end.
    const std::string before = "not a netlist\n";
    std::istringstream after(before + text);
    after.seekg(static_cast<std::streamoff>(before.size()));
    ASSERT_TRUE(platform::cdb_read_netlist_stream(after, "s.json", &n, &error, nullptr, chunk))
        << chunk << ": " << error;
    EXPECT_EQ(platform::cdb_netlist_to_json(*n), text) << chunk;
  }
}

TEST(CdbNetlistFile, FilesAreWrittenAtomicallyAndReadBack) {
  const platform::test::SCOPED_TEMP_DIR temp("cdb_netlist_file");
  const std::filesystem::path& dir = temp.dir();
  const NETLIST_PTR n = build_every_field();
  const std::string path = (dir / "top.json").string();
  std::string error;
  ASSERT_TRUE(platform::cdb_write_netlist_file(*n, path, &error)) << error;
  EXPECT_EQ(read_file(path), platform::cdb_netlist_to_json(*n));
  NETLIST_PTR back;
  ASSERT_TRUE(platform::cdb_read_netlist_file(path, &back, &error)) << error;
  EXPECT_EQ(describe(*back), describe(*n));

  // A child netlist is no snapshot root; a file in a missing directory cannot be written; a missing
  // file cannot be read. Each says so and changes nothing.
  const CDB_ATOM_NETLIST& child = *n->child_netlists().front();
  EXPECT_FALSE(platform::cdb_write_netlist_file(child, path, &error));
  EXPECT_NE(error.find("not a root netlist"), std::string::npos) << error;
  EXPECT_EQ(read_file(path), platform::cdb_netlist_to_json(*n));
  EXPECT_FALSE(platform::cdb_write_netlist_file(*n, (dir / "no" / "such.json").string(), &error));
  EXPECT_FALSE(error.empty());
  CDB_NETLIST_FILE_ERROR detail;
  EXPECT_FALSE(platform::cdb_read_netlist_file((dir / "missing.json").string(), &back, &error, &detail));
  EXPECT_EQ(error, (dir / "missing.json").string() + ": cannot open the file: No such file or directory");
  EXPECT_EQ(detail.line, 0u);
}

// A netlist whose text is several times the writer's buffer, with names that need escapes (so that
// escapes and long names fall across the buffer's ends) and a net whose fan-out is several times
// what the writer gathers at once, amid short nets written before and after it. `boxed` puts some
// of it in a blackbox's child netlist made last, so that the atoms' ids are not their places in
// the file.
NETLIST_PTR build_large_text(bool boxed) {
  NETLIST_BUILDER b("large \"text\"");
  std::mt19937 rng(5);
  // Quotes, backslashes and control bytes need escapes; DEL and bytes above 0x7F pass as they are.
  static constexpr char k_chars[] = "abc\"\\\t$|[]_9\x1f\x7f\xc3\xa9";
  std::vector<CDB_ATOM_NODE*> luts;
  CDB_ATOM_NODE* driver = nullptr;
  for (unsigned i = 0; i < 3000; ++i) {
    if (i == 1500) driver = b.lut("driver", 1);
    std::string name = "top:u_top|\\gen[" + std::to_string(i) + "].u|";
    const size_t length = 200 + rng() % 1400;
    while (name.size() < length) name += k_chars[rng() % (sizeof k_chars - 1)];
    CDB_ATOM_NODE* lut = b.lut(name, 2 + i % 5);
    if (!luts.empty()) b.wire(luts.back(), DB_COMB_OUT, lut, DB_DATA_B);
    lut->ensure_attrs().set_lutmask(CGA_LUTMASK_LUT_MASK, 6, rng());
    luts.push_back(lut);
  }
  CDB_ATOM_BLACKBOX* box = boxed ? b.box("box", {{DB_CLOCK, 0}}, {}) : nullptr;
  if (box != nullptr) b.wire(driver, DB_COMB_OUT, box, DB_CLOCK);
  for (CDB_ATOM_NODE* lut : luts) b.wire(driver, DB_COMB_OUT, lut, DB_DATA_A);
  for (unsigned i = 0; i < 20000; ++i) b.wire(driver, DB_COMB_OUT, b.ff(""), DB_CLOCK);
  if (box != nullptr) {
    NETLIST_BUILDER inner = b.child(box, "inner");
    for (unsigned i = 0; i < 10000; ++i) inner.wire(inner.inside(box, DB_CLOCK), inner.ff("r"), DB_CLOCK);
  }
  return b.release();
}

// Saving streams the text to the file in a bounded buffer: the file holds exactly the text the
// whole-text writer gives (whether or not the atoms' ids are their places in the file), and a
// save that fails part-way leaves the old file and nothing else.
TEST(CdbNetlistFile, SavedFilesAreTheTextWrittenInPiecesOrNothing) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_netlist_save");
  const std::string path = temp.path("design.json");
  std::string error;
  for (const bool boxed : {false, true}) {
    SCOPED_TRACE(boxed ? "ids out of file order" : "ids in file order");
    const NETLIST_PTR n = build_large_text(boxed);
    const std::string text = platform::cdb_netlist_to_json(*n);
    ASSERT_GT(text.size(), size_t{3} << 20) << "the text must span several buffers";
    ASSERT_TRUE(platform::cdb_write_netlist_file(*n, path, &error)) << error;
    EXPECT_EQ(read_file(path), text);
    NETLIST_PTR back;
    ASSERT_TRUE(platform::cdb_read_netlist_file(path, &back, &error)) << error;
    EXPECT_EQ(describe(*back), describe(*n)) << "every name and fan-out came back as it was";
  }

  const NETLIST_PTR large = build_large_text(false);
  const NETLIST_PTR small = platform::test::load_fixture("small");
  ASSERT_NE(small, nullptr);
  ASSERT_TRUE(platform::cdb_write_netlist_file(*small, path, &error)) << error;
  const std::string before = read_file(path);
  {
    platform::test::FILE_SIZE_LIMIT limit(size_t{1} << 20);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(platform::cdb_write_netlist_file(*large, path, &error));
  }
  EXPECT_EQ(error, "cannot write \"" + path + "\": write failed: File too large");
  EXPECT_EQ(read_file(path), before);
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(temp.dir())) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"design.json"}) << "no temporary left behind";
}

// A netlist that a save cuts into many pieces: blackboxes all along the atom list with child
// netlists of every size (empty, one atom, several pieces, one with a nested child of its own), a
// blackbox without a child netlist, and nets whose fan-out lists run across pieces and netlists: a
// chain of single entries, one of thousands of entries, and one longer than the writer gathers at
// once. A stretch of long names makes pieces' texts larger than a piece holds (the writing stage
// writes the rest of such a piece). The child netlists
// are made after the root's atoms, so that the atoms' ids are not their places in the file.
NETLIST_PTR build_many_pieces() {
  NETLIST_BUILDER b("pieces");
  CDB_ATOM_NODE* clock = b.lut("clock", 1);
  CDB_ATOM_NODE* wide = b.lut("wide", 1);
  CDB_ATOM_NODE* previous = nullptr;
  std::vector<CDB_ATOM_BLACKBOX*> boxes;
  for (unsigned i = 0; i < 9000; ++i) {
    std::string name = "u" + std::to_string(i);
    if (i >= 3000 && i < 4200) name += std::string(2500, static_cast<char>('a' + i % 26)) + "\"";
    if (i % 1000 == 500) {
      CDB_ATOM_BLACKBOX* box = b.box(name, {{DB_CLOCK, 0}, {DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
      b.wire(clock, DB_COMB_OUT, box, DB_CLOCK);
      if (previous != nullptr) b.wire(previous, DB_COMB_OUT, box, DB_DATA_A);
      boxes.push_back(box);
      continue;
    }
    if (i % 3 == 0) {
      b.wire(clock, DB_COMB_OUT, b.ff(name), DB_CLOCK);
      continue;
    }
    CDB_ATOM_NODE* lut = b.lut(name, 3);
    b.wire(clock, DB_COMB_OUT, lut, DB_DATA_A);
    if (i % 2 == 0) b.wire(wide, DB_COMB_OUT, lut, DB_DATA_B);
    if (previous != nullptr) b.wire(previous, DB_COMB_OUT, lut, DB_DATA_C);
    previous = lut;
  }
  // Atoms in child netlists by blackbox; the one of 2500 has a nested child netlist of 1500.
  const unsigned k_sizes[] = {0, 1, 2500, 3, 1200, 0, 700, 1, 5};
  for (size_t k = 0; k < boxes.size(); ++k) {
    if (k == 5) continue;  // a blackbox without a child netlist
    CDB_ATOM_BLACKBOX* box = boxes[k];
    NETLIST_BUILDER inner = b.child(box, "inner " + std::to_string(k));
    CDB_ATOM_NODE* last = nullptr;
    for (unsigned i = 0; i < k_sizes[k]; ++i) {
      if (k == 2 && i == 1000) {
        CDB_ATOM_BLACKBOX* nested = inner.box("nested", {{DB_CLOCK, 0}}, {});
        inner.wire(inner.inside(box, DB_CLOCK), nested, DB_CLOCK);
        NETLIST_BUILDER deep = inner.child(nested, "deep");
        for (unsigned j = 0; j < 1500; ++j) deep.wire(deep.inside(nested, DB_CLOCK), deep.ff("d"), DB_CLOCK);
      }
      last = inner.ff("r" + std::to_string(i));
      inner.wire(inner.inside(box, DB_CLOCK), last, DB_CLOCK);
      inner.wire(inner.inside(box, DB_DATA_A), last, DB_DATA_IN);
    }
    if (last != nullptr) inner.wire(last, DB_REG_OUT, inner.inside(box, DB_COMB_OUT));
  }
  return b.release();
}

// The parallel save cuts the text into pieces and writes them in order: whatever the number of
// threads, and whether or not a table of file ids is needed, the file is the whole-text writer's
// text.
TEST(CdbNetlistFile, SavesInPiecesGiveTheWholeTextWithAnyNumberOfThreads) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_netlist_pieces");
  const std::string path = temp.path("design.json");
  const NETLIST_PTR built = build_many_pieces();
  const std::string text = platform::cdb_netlist_to_json(*built);
  ASSERT_NE(text.find("\"fanout\":[[", text.find("\"name\":\"clock\"")), std::string::npos);
  const NETLIST_PTR loaded = load(text);
  ASSERT_NE(loaded, nullptr);
  for (const size_t threads : {size_t{1}, size_t{0}, size_t{8}}) {
    SCOPED_TRACE(threads == 0 ? "as many threads as the scheduler has" : std::to_string(threads) + " threads");
    std::optional<tbb::global_control> limit;
    if (threads != 0) limit.emplace(tbb::global_control::max_allowed_parallelism, threads);
    for (const CDB_ATOM_NETLIST* n : {built.get(), loaded.get()}) {
      std::string error;
      ASSERT_TRUE(platform::cdb_write_netlist_file(*n, path, &error)) << error;
      EXPECT_TRUE(read_file(path) == text) << (n == built.get() ? "ids out of file order" : "ids in file order");
    }
  }
}

// A netlist edited after it was made: atoms removed here and there (the first and the last among
// them, in a flat netlist and inside a child netlist) and one added at the end. The atoms' ids then
// rise in write order with gaps, and a save numbers them by their rank among the ids written.
// `boxed` gives the root a blackbox whose child netlist is made right after it (its ids still
// rise in write order), among enough atoms that the root's list is marked in several stretches.
NETLIST_PTR build_edited(bool boxed) {
  NETLIST_BUILDER b("edited");
  CDB_ATOM_NODE* clock = b.lut("clock", 1);
  CDB_ATOM_NODE* previous = clock;
  for (unsigned i = 0; i < 9000; ++i) {
    if (boxed && i == 4000) {
      CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_CLOCK, 0}}, {});
      b.wire(clock, DB_COMB_OUT, box, DB_CLOCK);
      NETLIST_BUILDER inner = b.child(box, "inner");
      for (unsigned j = 0; j < 3000; ++j) inner.wire(inner.inside(box, DB_CLOCK), inner.ff("r" + std::to_string(j)), DB_CLOCK);
    }
    CDB_ATOM_NODE* lut = b.lut("u" + std::to_string(i), 2);
    b.wire(clock, DB_COMB_OUT, lut, DB_DATA_A);
    b.wire(previous, DB_COMB_OUT, lut, DB_DATA_B);
    previous = lut;
  }
  NETLIST_PTR n = b.release();
  std::vector<CDB_ATOM_NETLIST*> lists{n.get()};
  for (const std::unique_ptr<CDB_ATOM_NETLIST>& child : n->child_netlists()) lists.push_back(child.get());
  for (CDB_ATOM_NETLIST* list : lists) {
    size_t k = 0;
    list->remove_flagged_nodes([&](CDB_ATOM_NODE* atom) {
      const size_t at = k++;
      if (atom->cast_to_blackbox() != nullptr || atom->cast_to_boundary_port() != nullptr) return false;
      return at == 1 || at % 97 == 5 || at + 1 == list->raw_nodes().size();
    });
  }
  NETLIST_BUILDER more(*n);
  more.wire(clock, DB_COMB_OUT, more.ff("added"), DB_CLOCK);
  return n;
}

// Saves of edited netlists give the whole-text writer's text, with any number of threads.
TEST(CdbNetlistFile, SavesOfEditedNetlistsGiveTheWholeText) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_netlist_edited");
  const std::string path = temp.path("design.json");
  for (const bool boxed : {false, true}) {
    SCOPED_TRACE(boxed ? "with a child netlist" : "flat");
    const NETLIST_PTR n = build_edited(boxed);
    const std::string text = platform::cdb_netlist_to_json(*n);
    for (const size_t threads : {size_t{1}, size_t{0}, size_t{8}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads (0: the scheduler's own number)");
      std::optional<tbb::global_control> limit;
      if (threads != 0) limit.emplace(tbb::global_control::max_allowed_parallelism, threads);
      std::string error;
      ASSERT_TRUE(platform::cdb_write_netlist_file(*n, path, &error)) << error;
      EXPECT_TRUE(read_file(path) == text);
    }
  }
}

// A parallel save that fails anywhere (at its first bytes, amid the pieces, at its last byte) leaves
// the old file and no temporary, and says why.
TEST(CdbNetlistFile, ParallelSavesThatFailLeaveTheOldFile) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_netlist_pieces_fail");
  const std::string path = temp.path("design.json");
  const NETLIST_PTR n = build_many_pieces();
  const size_t size = platform::cdb_netlist_to_json(*n).size();
  const NETLIST_PTR small = platform::test::load_fixture("small");
  ASSERT_NE(small, nullptr);
  std::string error;
  ASSERT_TRUE(platform::cdb_write_netlist_file(*small, path, &error)) << error;
  const std::string before = read_file(path);
  for (const size_t threads : {size_t{1}, size_t{0}}) {
    std::optional<tbb::global_control> limit;
    if (threads != 0) limit.emplace(tbb::global_control::max_allowed_parallelism, threads);
    for (const size_t at : {size_t{1}, size_t{1} << 20, size / 2, size - 1}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, the file limited to " + std::to_string(at) + " bytes");
      {
        platform::test::FILE_SIZE_LIMIT file_limit(at);
        ASSERT_TRUE(file_limit.active());
        EXPECT_FALSE(platform::cdb_write_netlist_file(*n, path, &error));
      }
      EXPECT_EQ(error, "cannot write \"" + path + "\": write failed: File too large");
      EXPECT_TRUE(read_file(path) == before);
      std::vector<std::string> entries;
      for (const auto& entry : std::filesystem::directory_iterator(temp.dir())) {
        entries.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(entries, std::vector<std::string>{"design.json"}) << "no temporary left behind";
    }
  }
}

// ---- the example files

TEST(CdbNetlistFile, ExampleFilesLoadAndSaveToTheSameBytes) {
  const std::filesystem::path dir = platform::test::test_data_dir() + "/netlists";
  platform::test::SCOPED_TEMP_DIR temp("korvan_netlist_copies");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::string name = entry.path().stem().string();
    const NETLIST_PTR n = platform::test::load_fixture(name);
    ASSERT_NE(n, nullptr) << name;
    const std::string original = read_file(entry.path().string());
    EXPECT_EQ(platform::cdb_netlist_to_json(*n), original) << name;
    // The file writer streams the same text.
    const std::string copy = temp.path(entry.path().filename().string());
    std::string error;
    ASSERT_TRUE(platform::cdb_write_netlist_file(*n, copy, &error)) << error;
    EXPECT_EQ(read_file(copy), original) << name;
  }
  EXPECT_GE(files, 3u) << dir;
}

// The example of every field is this file's netlist as written: the format does not drift unnoticed.
TEST(CdbNetlistFile, EveryFieldExampleIsTheBuiltNetlist) {
  EXPECT_EQ(read_file(platform::test::fixture_path("every_field")),
            platform::cdb_netlist_to_json(*build_every_field()))
      << "if the format or the catalogue changed on purpose, write the file again from build_every_field()";
}

TEST(CdbNetlistFile, SmallExampleStatesWhatItHolds) {
  const NETLIST_PTR n = platform::test::load_fixture("small");
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->raw_nodes().size(), 2u);
  const CDB_ATOM_NODE* lut = n->raw_nodes()[0];
  const CDB_ATOM_NODE* ff = n->raw_nodes()[1];
  EXPECT_TRUE(lut->is_lcell_comb());
  EXPECT_TRUE(ff->is_ff());
  EXPECT_EQ(ff->get_input_term_by_type(DB_DATA_IN)->get_source(), lut->get_output_term_by_type(DB_COMB_OUT));
  EXPECT_TRUE(ff->get_input_term_by_type(DB_CLEAR)->is_vcc());
}

// ---- malformed texts

// A small valid text; the cases below change one piece of it.
const char* const k_flat =
    R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
{"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","in":[["DB_DATA_IN",0],["DB_CLOCK",0]],"out":[["DB_REG_OUT",0]]}
]}}
)";


// A text with a blackbox whose child netlist has two boundary ports.
std::string hier_text() {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_BLACKBOX* box = b.box("u", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  b.wire(a, DB_COMB_OUT, box, DB_DATA_A);
  NETLIST_BUILDER s = b.child(box, "u net");
  s.wire(s.inside(box, DB_DATA_A), s.inside(box, DB_COMB_OUT));
  return platform::cdb_netlist_to_json(*b.release());
}

// hier_text() with the two boundary ports of the child netlist listed the other way round.
std::string swapped_ports_text() {
  std::string text = hier_text();
  const size_t in = text.find("\n{\"id\":2,");
  const size_t out = text.find("\n{\"id\":3,");
  const size_t end = text.find('\n', out + 1);
  std::string in_line = text.substr(in, out - in);
  std::string out_line = text.substr(out, end - out);
  in_line.replace(in_line.find("\"id\":2"), 6, "\"id\":3");
  in_line.replace(in_line.find("[[3,0]]"), 7, "[[2,0]]");
  out_line.replace(out_line.find("\"id\":3"), 6, "\"id\":2");
  in_line.pop_back();  // its ","
  return text.substr(0, in) + out_line + "," + in_line + text.substr(end);
}

enum BASE { FLAT, HIER, SWAPPED };

struct BAD_CASE {
  const char* name;
  BASE base;         // the text that is changed
  const char* from;  // replaced (first occurrence) ...
  const char* to;    // ... by this
  const char* what;  // the error text after "file:line:column: "
  const char* at;    // the error points at the first occurrence of this in the changed text ("" = its end)
  int at_offset;     // ... plus this many bytes
};

const BAD_CASE k_bad_cases[] = {
    {"empty text", FLAT, "*", "", "unexpected end of the text", "", 0},
    {"truncated", FLAT, "*", R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top")",
     "unexpected end of the text", "", 0},
    {"syntax", FLAT, R"("name":"a")", R"("name" "a")", "JSON syntax error", R"( "a")", 1},
    {"comment", FLAT, R"({"id":1,)", R"({"id":1,/*c*/)", "JSON syntax error", "/*c*/", 0},
    {"raw newline in a string", FLAT, R"("name":"a")", "\"name\":\"a\nb\"", "JSON syntax error", "\nb\"", 0},
    {"text after the end", FLAT, "]}}\n", "]}}\n{}", "text after the end of the document", "{}", 0},
    {"top is an array", FLAT, "*", "[1]", "the document: expected an object, found an array", "[1]", 0},
    {"bad format", FLAT, "korvan-netlist", "other-thing",
     "not a netlist snapshot: \"format\" is \"other-thing\", expected \"korvan-netlist\"", "\"other-thing\"",
     0},
    {"bad version", FLAT, R"("version":1)", R"("version":2)",
     "unsupported version 2 (this reader knows version 1)", "2,", 0},
    {"version as text", FLAT, R"("version":1)", R"("version":"1")",
     "\"version\": expected an integer, found a string", "\"1\"", 0},
    {"netlist first", FLAT, R"({"format":"korvan-netlist","version":1,)", R"({)",
     "\"netlist\" must follow \"format\" and \"version\"", "\"netlist\"", 0},
    {"missing version", FLAT, R"("version":1,)", "", "\"netlist\" must follow \"format\" and \"version\"",
     "\"netlist\"", 0},
    {"unknown top key", FLAT, R"("version":1,)", R"("version":1,"colour":1,)",
     "unknown key \"colour\" at the top", "\"colour\"", 0},
    {"atoms before name", FLAT, R"("name":"top","flatten":0,"modifiable":true,"atoms":[)",
     R"("flatten":0,"modifiable":true,"atoms":[)", "\"atoms\" must follow \"name\"", "\"atoms\"", 0},
    {"netlist without flatten", FLAT, R"("flatten":0,)", "", "missing \"flatten\" in a netlist", "}}\n", 0},
    {"modifiable as number", FLAT, R"("modifiable":true)", R"("modifiable":1)",
     "\"modifiable\": expected true or false, found a number", "1,\"atoms\"", 0},
    {"atom not an object", FLAT, "\n{\"id\":1", "\n7,{\"id\":1", "atom: expected an object, found a number",
     "7,", 0},
    {"unknown atom key", FLAT, R"("name":"a")", R"("name":"a","colour":1)",
     "unknown key \"colour\" in an atom", "\"colour\"", 0},
    {"duplicate key", FLAT, R"("name":"a")", R"("name":"a","name":"b")", "key \"name\" given twice",
     "\"name\":\"b\"", 0},
    {"name as number", FLAT, R"("name":"a")", R"("name":5)", "\"name\": expected a string, found a number",
     "5,", 0},
    {"missing name", FLAT, R"(,"name":"a")", "", "atom 0: missing \"name\"", "]]},\n{\"id\":1", 2},
    {"missing type", FLAT, R"("type":"CDB_ATOM_DRAVON_FF_ENUM",)", "", "atom 1: missing \"type\"", "]]}\n]",
     2},
    {"unknown atom type", FLAT, "CDB_ATOM_DRAVON_FF_ENUM", "CDB_NO_SUCH_ENUM",
     "unknown atom type \"CDB_NO_SUCH_ENUM\"", "\"CDB_NO_SUCH_ENUM\"", 0},
    {"duplicate id", FLAT, R"({"id":1,)", R"({"id":0,)", "duplicate atom id 0",
     "0,\"type\":\"CDB_ATOM_DRAVON_FF", 0},
    {"id out of order", FLAT, R"({"id":1,)", R"({"id":5,)", "atom id 5 out of order (expected 1)", "5,", 0},
    {"negative id", FLAT, R"({"id":1,)", R"({"id":-1,)", "\"id\": -1 is out of range (0..4294967294)", "-1",
     0},
    {"huge id", FLAT, R"({"id":1,)", R"({"id":99999999999999999999,)",
     "\"id\": expected an integer, found \"99999999999999999999\"", "99999999999999999999", 0},
    {"fractional number", FLAT, R"("name":"f")", R"("name":"f","wys":1.5)",
     "\"wys\": expected an integer, found \"1.5\"", "1.5", 0},
    {"wys out of range", FLAT, R"("name":"f")", R"("name":"f","wys":65536)",
     "\"wys\": 65536 is out of range (0..65535)", "65536", 0},
    {"unknown input port", FLAT, "DB_DATA_IN", "DB_NOPE", "input port: unknown input port \"DB_NOPE\"",
     "\"DB_NOPE\"", 0},
    {"unknown output port", FLAT, "DB_REG_OUT", "DB_NOPE", "output port: unknown output port \"DB_NOPE\"",
     "\"DB_NOPE\"", 0},
    {"port number too large", FLAT, R"(["DB_DATA_IN",0])", R"([65535,0])",
     "input port: 65535 is out of range (0..65534)", "65535", 0},
    // A port enum's size (21652 input port kinds, 24808 output port kinds) stands for "any port": no
    // term sits on it, nor is a term used as it.
    {"input port at any port", FLAT, R"(["DB_DATA_IN",0])", R"([21652,0])",
     "input port: 21652 stands for any input port; a term needs a port", "21652", 0},
    {"output port at any port", FLAT, R"(["DB_REG_OUT",0])", R"([24808,0])",
     "output port: 24808 stands for any output port; a term needs a port", "24808", 0},
    {"input usage at any port", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"usage":["DB_DATA_A",21652]}])",
     "usage: 21652 stands for any input port; a term needs a port", "21652", 0},
    {"output usage at any port", FLAT, R"(["DB_REG_OUT",0])", R"(["DB_REG_OUT",0,{"usage":[24808]}])",
     "usage: 24808 stands for any output port; a term needs a port", "24808", 0},
    {"term not an array", FLAT, R"(["DB_DATA_IN",0],)", "5,",
     "input term: expected an array or null, found a number", "5,[\"DB_CLOCK", 0},
    {"term too long", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{},1])",
     "a term has at most 3 elements: port, index, options", "1]]", 0},
    {"term too short", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK"])", "a term needs a port and an index",
     "\"DB_CLOCK\"]", 10},
    {"negative index", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",-1])",
     "input index: -1 is out of range (0..65535)", "-1", 0},
    {"unknown input option", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"loud":true}])",
     "unknown key \"loud\" in input term options", "\"loud\"", 0},
    {"bad constant", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"const":"high"}])",
     "\"const\": expected \"vcc\" or \"gnd\", found \"high\"", "\"high\"", 0},
    {"global type above its table", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"gtype":13}])",
     "\"gtype\": 13 is out of range (0..12)", "13}", 0},
    {"global type below its table", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"gtype":-1}])",
     "\"gtype\": -1 is out of range (0..12)", "-1}", 0},
    {"clock buffer's clock type above its table", FLAT, R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f")",
     R"("type":"CDB_ATOM_DRAVON_CLKBUF_ENUM","name":"f","attrs":{"enum":{"CGA_ENUM_CLOCK_TYPE":8}})",
     "atom 1: attribute \"CGA_ENUM_CLOCK_TYPE\": 8 lies outside 0 .. 7 (clock type)", "\"attrs\"", 0},
    {"DSP port width above a port's bits", FLAT, R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f")",
     R"("type":"CDB_ATOM_DRAVON_MAC_ENUM","name":"f","attrs":{"uint":{"CGA_UINT_RESULT_A_WIDTH":65537}})",
     "atom 1: attribute \"CGA_UINT_RESULT_A_WIDTH\": 65537 lies outside 0 .. 65536 (bits of a port)", "\"attrs\"", 0},
    {"bounded attribute before the type", FLAT, R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f")",
     R"("attrs":{"uint":{"CGA_UINT_PORT_A_ADDRESS_WIDTH":4294967296}},"type":"CDB_ATOM_DRAVON_RAM_BLOCK_ENUM","name":"f")",
     "atom 1: attribute \"CGA_UINT_PORT_A_ADDRESS_WIDTH\": 4294967296 lies outside 0 .. 65536 (bits of a port)", "\"attrs\"", 0},
    // A type with a schema takes only what it declares, as the attribute setters do: an export of
    // the atom would write a document its import refuses.
    {"attribute its type does not take", FLAT, R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f")",
     R"("type":"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM","name":"f","attrs":{"uint":{"CGA_UINT_ADDRESS_WIDTH":4,"CGA_UINT_PORT_A_ADDRESS_WIDTH":4}})",
     "atom 1: attribute \"CGA_UINT_PORT_A_ADDRESS_WIDTH\": atoms of type \"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM\" do not take it",
     "\"attrs\"", 0},
    {"bit text of another digit", FLAT, R"("name":"f")", R"("name":"f","attrs":{"bitvec":{"CGA_BITVEC_MEM_CONTENTS":"0120"}})",
     "attribute \"CGA_BITVEC_MEM_CONTENTS\": expected a text of 0 and 1", "\"0120\"", 0},
    {"usage twice", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"usage":["DB_DATA_A","DB_DATA_A"]}])",
     "usage \"DB_DATA_A\" given twice", "\"DB_DATA_A\"]", 0},
    {"delay kind not a number", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"x":1}}])",
     "delay chain kind \"x\" is not an integer", "\"x\"", 0},
    {"user delay kind not a number", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"user_delay":{"x":1}}])",
     "delay chain kind \"x\" is not an integer", "\"x\"", 0},
    // A kind is the whole key, an int: no text after it, no blank around it, nothing beyond an int.
    {"delay kind a number and text", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"3x":1}}])",
     "delay chain kind \"3x\" is not an integer", "\"3x\"", 0},
    {"user delay kind a number and text", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"user_delay":{"3x":1}}])",
     "delay chain kind \"3x\" is not an integer", "\"3x\"", 0},
    {"delay kind after a blank", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{" 3":1}}])",
     "delay chain kind \" 3\" is not an integer", "\" 3\"", 0},
    {"delay kind before a blank", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"3 ":1}}])",
     "delay chain kind \"3 \" is not an integer", "\"3 \"", 0},
    {"empty delay kind", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"":1}}])",
     "delay chain kind \"\" is not an integer", "\"\":1", 0},
    {"delay kind beyond an int", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"2147483648":1}}])",
     "delay chain kind \"2147483648\" is not an integer", "\"2147483648\"", 0},
    {"delay kind below an int", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"-2147483649":1}}])",
     "delay chain kind \"-2147483649\" is not an integer", "\"-2147483649\"", 0},
    {"delay kind 0 and -0", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":{"0":1,"-0":2}}])",
     "delay chain kind \"-0\" given twice", "\"-0\"", 0},
    {"delay kind set by the tool and the user", FLAT, R"(["DB_CLOCK",0])",
     R"(["DB_CLOCK",0,{"delay":{"8":1},"user_delay":{"8":2}}])", "delay chain kind \"8\" given twice",
     "\"8\":2", 0},
    {"user delay kind twice", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"user_delay":{"8":1,"8":2}}])",
     "delay chain kind \"8\" given twice", "\"8\":2", 0},
    {"negative user delay index", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"user_delay":{"8":-1}}])",
     "delay chain index: -1 is out of range (0..2147483647)", "-1", 0},
    {"user delay not an object", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"user_delay":[8]}])",
     "\"user_delay\": expected an object, found an array", "[8]", 0},
    // Each bounded or typed field of an atom, one past its bound or of the wrong kind.
    {"flatten beyond 32 bits", FLAT, R"("flatten":0)", R"("flatten":4294967296)",
     "\"flatten\": 4294967296 is out of range (0..4294967295)", "4294967296", 0},
    {"flags beyond a byte", FLAT, R"("name":"f")", R"("name":"f","flags":256)",
     "\"flags\": 256 is out of range (0..255)", "256", 0},
    {"mode not a string", FLAT, R"("name":"f")", R"("name":"f","mode":5)", "\"mode\": expected a string, found a number",
     "5,", 0},
    {"pll not a string", FLAT, R"("name":"f")", R"("name":"f","pll":[])", "\"pll\": expected a string, found an array",
     "[]", 0},
    {"name not a string", FLAT, R"("name":"f")", R"("name":7)", "\"name\": expected a string, found a number", "7,",
     0},
    {"attrs not an object", FLAT, R"("name":"f")", R"("name":"f","attrs":[])",
     "\"attrs\": expected an object, found an array", "[]", 0},
    {"bit number 64", FLAT, R"("name":"f")", R"("name":"f","bits":[64])", "atom bit: 64 is out of range (0..63)",
     "64]", 0},
    {"bit of the wrong kind", FLAT, R"("name":"f")", R"("name":"f","bits":[true])",
     "atom bit: expected a bit name or number, found a boolean", "true]", 0},
    {"location element beyond 16 bits", FLAT, R"("name":"f")", R"("name":"f","loc":[32768,1])",
     "location element: 32768 is out of range (-32768..32767)", "32768", 0},
    {"location element of the wrong kind", FLAT, R"("name":"f")", R"("name":"f","loc":[null,1])",
     "location element: expected an element name or number, found null", "null", 0},
    {"negative location index", FLAT, R"("name":"f")", R"("name":"f","loc":[1,-1])",
     "location index: -1 is out of range (0..4294967295)", "-1]", 0},
    {"placer x beyond 32 bits", FLAT, R"("name":"f")", R"("name":"f","xy":[2147483648,0])",
     "placer x: 2147483648 is out of range (-2147483648..2147483647)", "2147483648", 0},
    {"placer y below 32 bits", FLAT, R"("name":"f")", R"("name":"f","xy":[0,-2147483649])",
     "placer y: -2147483649 is out of range (-2147483648..2147483647)", "-2147483649", 0},
    {"unknown bit", FLAT, R"("name":"f")", R"("name":"f","bits":["NOPE"])", "unknown atom bit \"NOPE\"",
     "\"NOPE\"", 0},
    {"bit twice", FLAT, R"("name":"f")", R"("name":"f","bits":[4,4])", "atom bit 4 given twice", "4]", 0},
    {"short location", FLAT, R"("name":"f")", R"("name":"f","loc":[1])", "\"loc\": expected [element, index]",
     "],\"in\"", 0},
    // Every fixed-length array of an atom, one element short and one element over.
    {"location of three", FLAT, R"("name":"f")", R"("name":"f","loc":[1,1,2])", "\"loc\" has more than 2 elements",
     "2],\"in\"", 0},
    {"placer position of one", FLAT, R"("name":"f")", R"("name":"f","xy":[5])", "\"xy\": expected [x, y]",
     "],\"in\"", 0},
    {"placer position of three", FLAT, R"("name":"f")", R"("name":"f","xy":[5,6,7])",
     "\"xy\" has more than 2 elements", "7],\"in\"", 0},
    {"boundary of one", HIER, R"("boundary":["input",0])", R"("boundary":["input"])",
     "\"boundary\": expected [direction, slot]", R"("boundary":["input"])", 19},
    {"boundary of three", HIER, R"("boundary":["input",0])", R"("boundary":["input",0,0])",
     "\"boundary\" has more than 2 elements", R"("boundary":["input",0,0])", 22},
    {"fan-out entry of three", FLAT, "[[1,0]]", "[[1,0,0]]", "fan-out entry has more than 2 elements", "1,0,0]]", 4},
    {"LUT mask of one", FLAT, R"("name":"f")", R"("name":"f","attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[4]}})",
     "attribute \"CGA_LUTMASK_LUT_MASK\": expected [inputs, mask]", "[4]}}", 2},
    {"LUT mask of three", FLAT, R"("name":"f")", R"("name":"f","attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[4,1,0]}})",
     "attribute \"CGA_LUTMASK_LUT_MASK\": expected [inputs, mask]", "[4,1,0]", 5},
    {"time of two", FLAT, R"("name":"f")", R"("name":"f","attrs":{"time":{"CGA_TIME_DATA_0":[5,2]}})",
     "attribute \"CGA_TIME_DATA_0\": expected [numerator, denominator, unit]", "[5,2]}}", 4},
    {"time of four", FLAT, R"("name":"f")", R"("name":"f","attrs":{"time":{"CGA_TIME_DATA_0":[5,2,"ns",1]}})",
     "attribute \"CGA_TIME_DATA_0\": expected [numerator, denominator, unit]", R"("ns",1])", 5},
    // Every number the reader narrows, one past each end of what it keeps.
    {"int vector entry above 32 bits", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"int_vector":{"CGA_INT_VEC_DATA_0":[2147483647,2147483648]}})",
     "attribute \"CGA_INT_VEC_DATA_0\": 2147483648 is out of range (-2147483648..2147483647)", "2147483648]", 0},
    {"int vector entry below 32 bits", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"int_vector":{"CGA_INT_VEC_DATA_0":[-2147483648,-2147483649]}})",
     "attribute \"CGA_INT_VEC_DATA_0\": -2147483649 is out of range (-2147483648..2147483647)", "-2147483649]", 0},
    {"unsigned vector entry above 32 bits", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"uint_vector":{"CGA_UINT_VEC_DATA_0":[4294967295,4294967296]}})",
     "attribute \"CGA_UINT_VEC_DATA_0\": 4294967296 is out of range (0..4294967295)", "4294967296]", 0},
    {"negative unsigned vector entry", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"uint_vector":{"CGA_UINT_VEC_DATA_0":[0,-1]}})",
     "attribute \"CGA_UINT_VEC_DATA_0\": -1 is out of range (0..4294967295)", "-1]", 0},
    {"table entry above 32 bits", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"int_2d":{"CGA_INT_2D_DATA_0":[[2147483647],[2147483648]]}})",
     "attribute \"CGA_INT_2D_DATA_0\": 2147483648 is out of range (-2147483648..2147483647)", "2147483648]", 0},
    {"table row not an array", FLAT, R"("name":"f")", R"("name":"f","attrs":{"int_2d":{"CGA_INT_2D_DATA_0":[[1],2]}})",
     "attribute \"CGA_INT_2D_DATA_0\": expected an array of rows, found a number", "2]}", 0},
    {"int attribute above 64 bits", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"int":{"CGA_INT_DATA_0":9223372036854775808}})",
     "attribute \"CGA_INT_DATA_0\": 9223372036854775808 is out of range (-9223372036854775808..9223372036854775807)",
     "9223372036854775808}", 0},
    {"negative unsigned attribute", FLAT, R"("name":"f")", R"("name":"f","attrs":{"uint":{"CGA_UINT_DATA_0":-1}})",
     "attribute \"CGA_UINT_DATA_0\": -1 is out of range (0..18446744073709551615)", "-1}", 0},
    {"string attribute not a text", FLAT, R"("name":"f")", R"("name":"f","attrs":{"string":{"CGA_STRING_DATA_0":5}})",
     "attribute \"CGA_STRING_DATA_0\": expected a string, found a number", "5}}", 0},
    {"vector attribute not an array", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"int_vector":{"CGA_INT_VEC_DATA_0":5}})",
     "attribute \"CGA_INT_VEC_DATA_0\": expected an array, found a number", "5}}", 0},
    {"negative fan-out atom id", FLAT, "[[1,0]]", "[[-1,0]]", "fan-out atom id: -1 is out of range (0..4294967295)",
     "-1,0]", 0},
    {"fan-out atom id above 32 bits", FLAT, "[[1,0]]", "[[4294967296,0]]",
     "fan-out atom id: 4294967296 is out of range (0..4294967295)", "4294967296,0]", 0},
    {"fan-out input slot past the largest", FLAT, "[[1,0]]", "[[1,65534]]",
     "fan-out input slot: 65534 is out of range (0..65533)", "65534]", 0},
    {"negative fan-out input slot", FLAT, "[[1,0]]", "[[1,-1]]", "fan-out input slot: -1 is out of range (0..65533)",
     "-1]", 0},
    {"negative boundary slot", HIER, R"("boundary":["input",0])", R"("boundary":["input",-1])",
     "boundary slot: -1 is out of range (0..4294967295)", R"(-1])", 0},
    {"usage not an array", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"usage":5}])",
     "\"usage\": expected an array, found a number", "5}", 0},
    {"delay not an object", FLAT, R"(["DB_CLOCK",0])", R"(["DB_CLOCK",0,{"delay":[1]}])",
     "\"delay\": expected an object, found an array", "[1]}", 0},
    {"unknown element", FLAT, R"("name":"f")", R"("name":"f","loc":["NOPE",1])",
     "unknown device element \"NOPE\"", "\"NOPE\"", 0},
    {"power-up level out of range", FLAT, R"("name":"f")", R"("name":"f","power_up":8)",
     "\"power_up\": 8 is out of range (0..7)", R"(8,"in")", 0},
    {"mode on a plain atom", FLAT, R"("name":"f")", R"("name":"f","mode":"m")",
     "atom 1: \"mode\" on an atom that is not dynamic", "\"mode\"", 0},
    {"params on a plain atom", FLAT, R"("name":"f")", R"("name":"f","params":{"A":"X"})",
     "atom 1: \"params\" on an atom that is not dynamic", "\"params\"", 0},
    {"params not an object", FLAT, R"("name":"f")", R"("name":"f","params":["A"])",
     "\"params\": expected an object, found an array", "[\"A\"]", 0},
    {"parameter names out of order", FLAT, R"("name":"f")", R"("name":"f","params":{"B":"X","A":"Y"})",
     "parameter \"A\" out of order (names go in ascending order)", "\"A\"", 0},
    {"parameter given twice", FLAT, R"("name":"f")", R"("name":"f","params":{"A":"X","A":"Y"})",
     "parameter \"A\" given twice", "\"A\":\"Y\"", 0},
    {"empty parameter name", FLAT, R"("name":"f")", R"("name":"f","params":{"":"X"})",
     "\"params\": a parameter name is empty or holds a NUL byte", "\"\":\"X\"", 0},
    {"NUL in a parameter name", FLAT, R"("name":"f")", R"("name":"f","params":{"A\u0000B":"X"})",
     "\"params\": a parameter name is empty or holds a NUL byte", "\"A\\u0000B\"", 0},
    {"parameter value a number", FLAT, R"("name":"f")", R"("name":"f","params":{"A":1})",
     "parameter \"A\": expected a value name, found a number", "1}", 0},
    {"empty parameter value", FLAT, R"("name":"f")", R"("name":"f","params":{"A":""})",
     "parameter \"A\": the value is empty or holds a NUL byte", "\"\"}", 0},
    {"child on a plain atom", FLAT, R"("out":[["DB_REG_OUT",0]]})", R"("out":[["DB_REG_OUT",0]],"child":{}})",
     "\"child\" on an atom that is not a blackbox", "\"child\"", 0},
    {"boundary port in the top netlist", FLAT, "CDB_ATOM_DRAVON_FF_ENUM", "CDB_ATOM_BOUNDARY_PORT_ENUM",
     "atom 1: a boundary port outside a child netlist", "\"type\":\"CDB_ATOM_BOUNDARY", 0},
    {"unknown attribute kind", FLAT, R"("name":"f")", R"("name":"f","attrs":{"colour":{}})",
     "unknown attribute kind \"colour\"", "\"colour\"", 0},
    {"unknown attribute", FLAT, R"("name":"f")", R"("name":"f","attrs":{"bool":{"CGA_BOOL_NOPE":1}})",
     "unknown attribute \"CGA_BOOL_NOPE\" of kind \"bool\"", "\"CGA_BOOL_NOPE\"", 0},
    {"unsaved attribute", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"CGA_POINTER_DATA_ENUM":{"CGA_POINTER_DATA_0":1}})",
     "attribute \"CGA_POINTER_DATA_0\" is not saved", "\"CGA_POINTER_DATA_0\"", 0},
    {"attribute kind not on atoms", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"CGA_ITERM_VEC_DATA_ENUM":{}})",
     "attribute kind \"CGA_ITERM_VEC_DATA_ENUM\" is not kept on atoms", "\"CGA_ITERM_VEC_DATA_ENUM\"", 0},
    {"attribute of the wrong shape", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"int_vector":{"CGA_INT_VEC_DATA_0":[1,"x"]}})",
     "attribute \"CGA_INT_VEC_DATA_0\": expected an integer, found a string", "\"x\"", 0},
    // A LUT mask has at most six inputs and no bits above its 2^inputs: the tools take it as a mask.
    {"LUT mask of seven inputs", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[7,1]}})",
     "attribute \"CGA_LUTMASK_LUT_MASK\" inputs: 7 is out of range (0..6)", "7,1]", 0},
    {"LUT mask with bits above its inputs", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[4,65536]}})",
     "attribute \"CGA_LUTMASK_LUT_MASK\" mask: 65536 has bits above the 16 of 4 inputs", "65536]", 0},
    // Latch information keeps its ports as texts: each must name a port of its direction.
    {"latch port text naming no port", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"string":{"CGA_STRING_LATCH_FEEDBACK_PORT":"no such port"}})",
     "attribute \"CGA_STRING_LATCH_FEEDBACK_PORT\": \"no such port\" names no input port", "\"no such port\"",
     0},
    {"latch output naming an input port", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"string":{"CGA_STRING_LATCH_OUTPUT_PORT":"dataa"}})",
     "attribute \"CGA_STRING_LATCH_OUTPUT_PORT\": \"dataa\" names no output port", "\"dataa\"", 0},
    {"latch input naming an output port", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"string":{"CGA_STRING_LATCH_ENABLE_PORT":"combout"}})",
     "attribute \"CGA_STRING_LATCH_ENABLE_PORT\": \"combout\" names no input port", "\"combout\"", 0},
    {"latch port text after a NUL byte", FLAT, R"("name":"f")",
     R"("name":"f","attrs":{"string":{"CGA_STRING_LATCH_TAIL_PORT":"\u0000dataa"}})",
     "attribute \"CGA_STRING_LATCH_TAIL_PORT\": \"?dataa\" names no input port", "\"\\u0000", 0},
    {"fan-out to a missing atom", FLAT, "[[1,0]]", "[[7,0]]", "fan-out to atom 7: no such atom", "7,0]", 0},
    {"fan-out to a missing atom of a large id", FLAT, "[[1,0]]", "[[33554432,0]]",
     "fan-out to atom 33554432: no such atom", "33554432,0]", 0},
    {"fan-out to the largest id", FLAT, "[[1,0]]", "[[4294967295,0]]", "fan-out to atom 4294967295: no such atom",
     "4294967295,0]", 0},
    {"fan-out to a missing slot past the 32nd", FLAT, "[[1,0]]", "[[1,65533]]",
     "fan-out to input slot 65533 of atom 1: the atom has 2 input slots", "1,65533]", 0},
    {"fan-out to a missing slot", FLAT, "[[1,0]]", "[[1,5]]",
     "fan-out to input slot 5 of atom 1: the atom has 2 input slots", "1,5]", 0},
    {"fan-out to the slot just past the last", FLAT, "[[1,0]]", "[[1,2]]",
     "fan-out to input slot 2 of atom 1: the atom has 2 input slots", "1,2]", 0},
    {"fan-out entry too short", FLAT, "[[1,0]]", "[[1]]", "fan-out entry: expected [atom id, input slot]",
     "]]}]]", 0},
    {"sink listed twice", FLAT, "[[1,0]]", "[[1,0],[1,0]]", "input slot 0 of atom 1 is driven twice",
     "1,0]]}", 0},
    {"sink driven by two outputs", FLAT, R"(["DB_REG_OUT",0]])", R"(["DB_REG_OUT",0,{"fanout":[[1,0]]}]])",
     "input slot 0 of atom 1 is driven twice", "1,0]]}]]}\n]", 0},
    // A term is found by its port and index: a second term of both would hide the first's connection
    // from every lookup but one.
    {"input listed twice, both fed by one output", FLAT,
     R"("fanout":[[1,0]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","in":[["DB_DATA_IN",0],["DB_CLOCK",0]])",
     R"("fanout":[[1,0],[1,1]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","in":[["DB_DATA_IN",0],["DB_DATA_IN",0]])",
     "atom 1: input DB_DATA_IN 0 is listed twice (slots 0 and 1)", "\"in\":[[\"DB_DATA_IN\"", 0},
    {"input of a numbered port listed twice", FLAT, R"(["DB_DATA_IN",0],["DB_CLOCK",0])",
     R"(["DB_DATA_IN",0],[65000,3],["DB_CLOCK",0],[65000,3])",
     "atom 1: input 65000 3 is listed twice (slots 1 and 3)", "\"in\":[[\"DB_DATA_IN\"", 0},
    {"output listed twice", FLAT, R"("out":[["DB_REG_OUT",0]])", R"("out":[["DB_REG_OUT",0],["DB_REG_OUT",0]])",
     "atom 1: output DB_REG_OUT 0 is listed twice (\"out\" 0 and \"out\" 1)", "\"out\":[[\"DB_REG_OUT\"", 0},
    {"output added again", FLAT, R"("out":[["DB_REG_OUT",0]])", R"("out":[["DB_REG_OUT",0]],"extra":[["DB_REG_OUT",0]])",
     "atom 1: output DB_REG_OUT 0 is listed twice (\"out\" 0 and \"extra\" 0)", "\"extra\"", 0},
    {"constant sink driven", FLAT, R"(["DB_DATA_IN",0])", R"(["DB_DATA_IN",0,{"const":"vcc"}])",
     "input slot 0 of atom 1 is tied to a constant and also driven", "1,0]", 0},
    {"boundary ports out of order", SWAPPED, "", "",
     "no boundary port for input slot 0 of blackbox \"u\" (boundary ports follow the blackbox's slots in "
     "order)",
     "\"boundary\":[\"input\",0]", 0},
    {"boundary port of no slot", HIER, R"("boundary":["input",0])", R"("boundary":["input",4])",
     "no boundary port for input slot 4 of blackbox \"u\" (boundary ports follow the blackbox's slots in "
     "order)",
     "\"boundary\":[\"input\",4]", 0},
    {"boundary port of another shape", HIER, R"(,0,{"fanout":[[3,0]]})", R"(,1,{"fanout":[[3,0]]})",
     "the terms of the boundary port for input slot 0 of blackbox \"u\" differ from the blackbox's",
     "\"boundary\":[\"input\",0]", 0},
    {"boundary port of another input term", HIER, R"("in":[["DB_OBUF_IN",0]])", R"("in":[["DB_OBUF_IN",1]])",
     "the terms of the boundary port for output slot 0 of blackbox \"u\" differ from the blackbox's",
     "\"boundary\":[\"output\",0]", 0},
    {"key after child", HIER, R"(]}})", R"(]},"name":"x"})", "\"child\" must be the last key of an atom",
     "\"name\":\"x\"", 0},
};

// The first occurrence of `from` replaced by `to` ("*" replaces everything).
std::string change(std::string text, const char* from, const char* to) {
  if (std::string(from) == "*") return to;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, std::strlen(from), to);
  return text;
}

// Line and column (1-based, in bytes) of an offset.
std::pair<uint64_t, uint64_t> place(const std::string& text, size_t offset) {
  uint64_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line, line_start = i + 1;
  }
  return {line, offset - line_start + 1};
}

class CdbNetlistFileBad : public ::testing::TestWithParam<BAD_CASE> {};

TEST_P(CdbNetlistFileBad, IsRefusedWithItsPlaceAndReason) {
  const BAD_CASE& c = GetParam();
  const std::string base = c.base == FLAT ? k_flat : c.base == HIER ? hier_text() : swapped_ports_text();
  const std::string text = *c.from ? change(base, c.from, c.to) : base;
  size_t offset = text.size();
  if (*c.at != '\0') {
    offset = text.find(c.at);
    ASSERT_NE(offset, std::string::npos) << c.at << " in\n" << text;
    offset += c.at_offset;
  }
  const auto [line, column] = place(text, offset);

  // The text form, and the stream form in pieces small enough to split every token.
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{5}}) {
    auto before = std::make_unique<CDB_ATOM_NETLIST>("untouched");
    const CDB_ATOM_NETLIST* kept = before.get();
    NETLIST_PTR out = std::move(before);
    std::string error;
    CDB_NETLIST_FILE_ERROR detail;
    bool ok = false;
    if (chunk == 0) {
      ok = platform::cdb_netlist_from_json(text, "bad.json", &out, &error, &detail);
    } else {
      std::istringstream in(text);
      ok = platform::cdb_read_netlist_stream(in, "bad.json", &out, &error, &detail, chunk);
    }
    ASSERT_FALSE(ok) << c.name << "\n" << text;
    EXPECT_EQ(out.get(), kept);  // untouched
    EXPECT_EQ(detail.what, c.what) << c.name << " chunk " << chunk;
    EXPECT_EQ(detail.line, line) << c.name << " chunk " << chunk << ": " << error;
    EXPECT_EQ(detail.column, column) << c.name << " chunk " << chunk << ": " << error;
    EXPECT_EQ(error, "bad.json:" + std::to_string(detail.line) + ":" + std::to_string(detail.column) + ": " +
                         c.what);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CdbNetlistFileBad, ::testing::ValuesIn(k_bad_cases),
                         [](const ::testing::TestParamInfo<BAD_CASE>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST(CdbNetlistFile, TheBaseTextsOfTheTableAreValid) {
  EXPECT_NE(load(k_flat), nullptr);
  EXPECT_NE(load(hier_text()), nullptr);
}

// The other side of the bounds of the table above: the largest value of each loads, and the bounds
// are those of the atom's kind (a register may hold any number under a DSP width's name).
TEST(CdbNetlistFile, BoundedValuesAtTheirLimitsLoad) {
  const std::string ff = R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f")";
  for (const std::string to : {
           R"("type":"CDB_ATOM_DRAVON_MAC_ENUM","name":"f","attrs":{"uint":{"CGA_UINT_RESULT_A_WIDTH":65536}})",
           R"("type":"CDB_ATOM_HALVRIN_MAC_ENUM","name":"f","attrs":{"uint":{"CGA_UINT_CHAIN_INOUT_WIDTH":0}})",
           R"("type":"CDB_ATOM_DRAVON_CLKBUF_ENUM","name":"f","attrs":{"enum":{"CGA_ENUM_CLOCK_TYPE":7}})",
           R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","attrs":{"uint":{"CGA_UINT_RESULT_A_WIDTH":4294967295}})",
           R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","flags":255,"loc":[-32768,4294967295])",
           R"("type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","loc":[32767,0],"xy":[-2147483648,2147483647])",
       }) {
    const std::string text = change(k_flat, ff.c_str(), to.c_str());
    EXPECT_NE(load(text), nullptr) << to;
  }
  EXPECT_NE(load(change(k_flat, R"("flatten":0)", R"("flatten":4294967295)")), nullptr);
  // Delay-chain kinds at both ends of an int, and -0 as the kind 0.
  const std::string clock = R"(["DB_CLOCK",0])";
  for (const std::string to : {R"(["DB_CLOCK",0,{"delay":{"2147483647":1,"-2147483648":2}}])",
                               R"(["DB_CLOCK",0,{"user_delay":{"-0":3}}])"}) {
    const NETLIST_PTR loaded = load(change(k_flat, clock.c_str(), to.c_str()));
    ASSERT_NE(loaded, nullptr) << to;
    const CDB_ATOM_ITERM* term = loaded->raw_nodes()[1]->get_input_term_by_type(DB_CLOCK);
    if (to.find("-0") != std::string::npos) {
      EXPECT_EQ(term->get_delay_chains(), (std::vector<std::pair<int, int>>{{0, 3}}));
    } else {
      EXPECT_EQ(term->get_delay_chains(), (std::vector<std::pair<int, int>>{{INT_MIN, 2}, {INT_MAX, 1}}));
    }
  }
}

// Beside the "any port" numbers (21652 input port kinds, 24808 output port kinds): the port below
// names one, the one above names none, and both load as terms and as usages, in the writer's form
// and as typed; the number itself is refused in both forms.
TEST(CdbNetlistFile, PortNumbersBesideAnyPortLoad) {
  struct CASE {
    bool input;
    unsigned value;
    bool loads;
  };
  const CASE k_cases[] = {
      {true, 21651, true},  {true, 21652, false},  {true, 21653, true},
      {false, 24807, true}, {false, 24808, false}, {false, 24809, true},
  };
  for (const CASE& c : k_cases) {
    SCOPED_TRACE((c.input ? "input " : "output ") + std::to_string(c.value));
    const auto in_port = static_cast<DB_INPUT_PORT_TYPE>(c.value);
    const auto out_port = static_cast<DB_OUTPUT_PORT_TYPE>(c.value);
    NETLIST_BUILDER b("top");
    (void)(c.input ? b.atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {{in_port, 3}}, {{DB_REG_OUT, 0}})
                   : b.atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {{DB_DATA_IN, 0}}, {{out_port, 3}}));
    const NETLIST_PTR n = b.release();
    const std::string written = platform::cdb_netlist_to_json(*n);
    const std::string number = std::to_string(c.value);
    const std::string term = c.input ? "[\"DB_DATA_IN\",0]" : "[\"DB_REG_OUT\",0]";
    const std::string typed = change(k_flat, term.c_str(), ("[" + number + ",0]").c_str());
    const std::string with_usage = term.substr(0, term.size() - 1) + ",{\"usage\":[" + number + "]}]";
    const std::string usage = change(k_flat, term.c_str(), with_usage.c_str());
    for (const std::string* text : {&written, &typed, &usage}) {
      CDB_NETLIST_FILE_ERROR error;
      const NETLIST_PTR loaded = load(*text, &error);
      ASSERT_EQ(loaded != nullptr, c.loads) << error.text() << "\n" << *text;
      if (!c.loads) {
        const std::string what = text == &usage ? "usage" : c.input ? "input port" : "output port";
        EXPECT_EQ(error.what, what + ": " + number + " stands for any " + (c.input ? "input" : "output") +
                                  " port; a term needs a port");
        const auto [line, column] = place(*text, text->find(number));
        EXPECT_EQ(error.line, line);
        EXPECT_EQ(error.column, column);
        continue;
      }
      if (text != &written) continue;
      EXPECT_EQ(describe(*loaded), describe(*n));
      const CDB_ATOM_NODE* back = loaded->raw_nodes()[0];
      if (c.input) {
        EXPECT_NE(back->get_input_term_by_type(in_port, 3), nullptr);
      } else {
        EXPECT_NE(back->get_output_term_by_type(out_port, 3), nullptr);
      }
    }
  }
}

// A term is known by its port and index together: a large index on one port and index 0 on the next
// are two terms, each with its own connection, on inputs and outputs alike.
TEST(CdbNetlistFile, LargeIndicesBesideTheNextPortLoad) {
  for (const unsigned short index : {255, 256, 65535}) {
    SCOPED_TRACE(index);
    const auto in_next = static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_IN + 1);
    const auto out_next = static_cast<DB_OUTPUT_PORT_TYPE>(DB_REG_OUT + 1);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* f = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {{DB_DATA_IN, index}, {in_next, 0}},
                              {{DB_REG_OUT, index}, {out_next, 0}});
    CDB_ATOM_NODE* g = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "g", {{DB_DATA_IN, 0}, {DB_CLOCK, 0}}, {{DB_REG_OUT, 0}});
    CDB_ATOM_NODE* h = b.ff("h");
    b.wire(b.out(g, DB_REG_OUT), b.in(f, DB_DATA_IN, index));
    b.wire(b.out(h, DB_REG_OUT), b.in(f, in_next, 0));
    b.wire(b.out(f, DB_REG_OUT, index), b.in(g, DB_DATA_IN));
    b.wire(b.out(f, out_next, 0), b.in(g, DB_CLOCK));
    const NETLIST_PTR n = b.release();
    CDB_NETLIST_FILE_ERROR error;
    const NETLIST_PTR loaded = load(platform::cdb_netlist_to_json(*n), &error);
    ASSERT_NE(loaded, nullptr) << error.text();
    EXPECT_EQ(describe(*loaded), describe(*n));
    const CDB_ATOM_NODE* lf = loaded->find_atom_by_path("f");
    const CDB_ATOM_NODE* lg = loaded->find_atom_by_path("g");
    const CDB_ATOM_NODE* lh = loaded->find_atom_by_path("h");
    ASSERT_TRUE(lf != nullptr && lg != nullptr && lh != nullptr);
    EXPECT_EQ(lf->get_input_term_by_type(DB_DATA_IN, index)->get_source()->get_my_node(), lg);
    EXPECT_EQ(lf->get_input_term_by_type(in_next, 0)->get_source()->get_my_node(), lh);
    EXPECT_EQ(lg->get_input_term_by_type(DB_DATA_IN, 0)->get_source(), lf->get_output_term_by_type(DB_REG_OUT, index));
    EXPECT_EQ(lg->get_input_term_by_type(DB_CLOCK, 0)->get_source(), lf->get_output_term_by_type(out_next, 0));
  }
}

// Every proper prefix of a valid text is refused (no crash, no leak) at its end.
TEST(CdbNetlistFile, EveryTruncationIsRefused) {
  for (const std::string& text : {std::string(k_flat), hier_text()}) {
    const std::string trimmed = text.substr(0, text.size() - 1);  // the final newline is optional
    for (size_t size = 0; size < trimmed.size(); ++size) {
      const std::string cut = text.substr(0, size);
      CDB_NETLIST_FILE_ERROR detail;
      NETLIST_PTR out;
      std::string error;
      ASSERT_FALSE(platform::cdb_netlist_from_json(cut, "t.json", &out, &error, &detail)) << size;
      EXPECT_EQ(out, nullptr);
      const auto [line, column] = place(cut, cut.size());
      // A cut inside a keyword ("tru") is a syntax error at the keyword; everything else ends early.
      if (detail.what == "unexpected end of the text") {
        EXPECT_EQ(detail.line, line) << size;
        EXPECT_EQ(detail.column, column) << size;
      } else {
        EXPECT_EQ(detail.line, line) << size << ": " << error;
      }
    }
    EXPECT_NE(load(trimmed), nullptr);
  }
}

// Hierarchy as deep as the reader's nesting limit allows round-trips; deeper is refused cleanly.
TEST(CdbNetlistFile, DeepHierarchies) {
  auto build = [](int depth) {
    NETLIST_BUILDER b("top");
    NETLIST_BUILDER* level = &b;
    std::vector<std::unique_ptr<NETLIST_BUILDER>> levels;
    for (int d = 0; d < depth; ++d) {
      CDB_ATOM_BLACKBOX* box = level->box("b" + std::to_string(d), {{DB_DATA_A, 0}}, {});
      levels.push_back(std::make_unique<NETLIST_BUILDER>(level->child(box, "n" + std::to_string(d))));
      level = levels.back().get();
    }
    level->ff("leaf");
    return b.release();
  };
  const std::string text = platform::cdb_netlist_to_json(*build(200));
  const NETLIST_PTR loaded = load(text);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);

  CDB_NETLIST_FILE_ERROR detail;
  EXPECT_EQ(load(platform::cdb_netlist_to_json(*build(400)), &detail), nullptr);
  EXPECT_EQ(detail.what, "nesting too deep");
}

// Random damage to a valid text never crashes the reader; what it accepts it writes back as it reads.
TEST(CdbNetlistFile, DamagedTextsAreRefusedOrReadConsistently) {
  const std::string text = platform::cdb_netlist_to_json(*build_every_field());
  std::mt19937 random(12345);
  const std::string alphabet = "{}[]\",:0123456789-.e truenullfalsxyz\\\n";
  for (int round = 0; round < 600; ++round) {
    std::string damaged = text;
    const int edits = 1 + round % 3;
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % damaged.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          damaged[at] = c;
          break;
        case 1:
          damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        default:
          damaged.erase(at, 1 + random() % 8);
          break;
      }
    }
    CDB_NETLIST_FILE_ERROR detail;
    NETLIST_PTR out;
    std::string error;
    if (platform::cdb_netlist_from_json(damaged, "d.json", &out, &error, &detail)) {
      const std::string again = platform::cdb_netlist_to_json(*out);
      const NETLIST_PTR reread = load(again);
      ASSERT_NE(reread, nullptr);
      EXPECT_EQ(platform::cdb_netlist_to_json(*reread), again);
    } else {
      EXPECT_GE(detail.line, 1u) << error;
      EXPECT_EQ(error.rfind("d.json:", 0), 0u) << error;
    }
  }
}

// ---- the two ways of reading

// Text in the writer's own form is read by a direct scanner; anything else, or anything the scanner
// doubts, by the general reader. A stream that cannot go back is read by the general reader alone.
class ONE_WAY_BUF : public std::streambuf {
 public:
  explicit ONE_WAY_BUF(std::string text) : m_text(std::move(text)) {
    setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
  }

 private:
  std::string m_text;
};

struct READ_RESULT {
  bool ok = false;
  std::string error;
  std::string text;         // the netlist written again
  std::string description;  // and described
  bool operator==(const READ_RESULT&) const = default;
};
void PrintTo(const READ_RESULT& r, std::ostream* os) {
  *os << (r.ok ? "read" : "refused: " + r.error);
}

enum class READ_WAY { TEXT, TEXT_IN_PIECES, STREAM, ONE_WAY_STREAM, MADE_STREAM };

// Streams are read in pieces of `chunk` bytes; TEXT_IN_PIECES scans a text in pieces of `chunk`
// bytes of whole lines (every line a piece of its own when `chunk` is 1). MADE_STREAM is a text
// made in pieces of `chunk` bytes as it is read (platform::PIECE_STREAM_BUF), which goes back only
// by making it again and cannot tell its end; the reader is told its size and reads it whole.
READ_RESULT read_as(READ_WAY way, const std::string& text,
                    size_t chunk = platform::k_cdb_netlist_read_chunk) {
  READ_RESULT r;
  NETLIST_PTR n;
  if (way == READ_WAY::TEXT) {
    r.ok = platform::cdb_netlist_from_json(text, "r.json", &n, &r.error);
  } else if (way == READ_WAY::TEXT_IN_PIECES) {
    r.ok = platform::cdb_netlist_from_json(text, "r.json", &n, &r.error, nullptr, chunk);
  } else if (way == READ_WAY::STREAM) {
    std::istringstream in(text);
    r.ok = platform::cdb_read_netlist_stream(in, "r.json", &n, &r.error, nullptr, chunk);
  } else if (way == READ_WAY::ONE_WAY_STREAM) {
    ONE_WAY_BUF buf(text);
    std::istream in(&buf);
    r.ok = platform::cdb_read_netlist_stream(in, "r.json", &n, &r.error, nullptr, chunk);
  } else {
    size_t at = 0;
    platform::PIECE_STREAM_BUF buf(
        [&](std::string* out) {
          if (at >= text.size()) return false;
          out->append(text, at, chunk);
          at += chunk;
          return true;
        },
        [&] { at = 0; });
    std::istream in(&buf);
    r.ok = platform::cdb_read_netlist_stream(in, "r.json", &n, &r.error, nullptr, text.size() + 1, text.size());
  }
  if (r.ok) {
    r.text = platform::cdb_netlist_to_json(*n);
    r.description = describe(*n);
  }
  return r;
}

// Delay-chain kinds in the writer's own form, which the fast scanner reads: a key that is no whole
// int is refused there as by the general reader, with the general reader's error; the ints at both
// ends load.
TEST(CdbNetlistFile, DelayChainKindsAreWholeIntsInEveryReadingWay) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* f = b.ff("f");
  b.in(f, DB_CLOCK)->set_delay_chain(300, 7);
  b.in(f, DB_DATA_IN)->set_delay_chain(5, 1, true);
  const std::string base = platform::cdb_netlist_to_json(*b.release());
  struct CASE {
    const char* from;
    const char* to;
    bool loads;
  };
  const CASE cases[] = {
      {"\"300\"", "\"300x\"", false},     {"\"300\"", "\" 300\"", false},
      {"\"300\"", "\"300 \"", false},     {"\"300\"", "\"\"", false},
      {"\"300\"", "\"2147483648\"", false}, {"\"5\"", "\"5x\"", false},
      {"\"300\"", "\"2147483647\"", true}, {"\"300\"", "\"-2147483648\"", true},
      {"\"300\"", "\"-0\"", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const size_t at = base.find(c.from);
    ASSERT_NE(at, std::string::npos) << base;
    std::string text = base;
    text.replace(at, std::strlen(c.from), c.to);
    const READ_RESULT general = read_as(READ_WAY::ONE_WAY_STREAM, text, text.size() + 1);
    EXPECT_EQ(general.ok, c.loads) << general.error;
    for (READ_WAY way : {READ_WAY::TEXT, READ_WAY::TEXT_IN_PIECES, READ_WAY::STREAM}) {
      EXPECT_EQ(read_as(way, text, 1), general) << static_cast<int>(way);
    }
  }
}

// Escaped names are decoded in runs between the escapes: escapes first, last, side by side, between
// runs longer and shorter than the scanner's eight-byte steps, and the forms only other writers
// use. Both ways read the same name.
TEST(CdbNetlistFile, EscapedNamesReadWhole) {
  struct ESCAPE_CASE {
    const char* written;  // as it stands between the quotes
    std::string name;
  };
  const ESCAPE_CASE cases[] = {
      {R"(\\top)", "\\top"},
      {R"(top\\)", "top\\"},
      {R"(\\\"\\)", "\\\"\\"},
      {R"(core|\\data_reg[3] |\\$abc\\$123)", "core|\\data_reg[3] |\\$abc\\$123"},
      {R"(a_rather_long_plain_run\\b_another_long_plain_run_of_bytes\\c)",
       "a_rather_long_plain_run\\b_another_long_plain_run_of_bytes\\c"},
      {R"(x\/y\u0041\t\n\r\b\f)", "x/yA\t\n\r\b\f"},
      {R"(\u0000nul)", std::string("\0nul", 4)},
  };
  NETLIST_BUILDER b("top");
  b.lut("PLACE", 2);
  const std::string base = platform::cdb_netlist_to_json(*b.release());
  const size_t at = base.find("\"PLACE\"");
  ASSERT_NE(at, std::string::npos);
  for (const ESCAPE_CASE& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string text = base.substr(0, at + 1) + c.written + base.substr(at + 6);
    for (READ_WAY way : {READ_WAY::TEXT, READ_WAY::ONE_WAY_STREAM}) {
      NETLIST_PTR n;
      std::string error;
      if (way == READ_WAY::TEXT) {
        ASSERT_TRUE(platform::cdb_netlist_from_json(text, "e.json", &n, &error)) << error;
      } else {
        ONE_WAY_BUF buf(text);
        std::istream in(&buf);
        ASSERT_TRUE(platform::cdb_read_netlist_stream(in, "e.json", &n, &error)) << error;
      }
      EXPECT_EQ(std::string(n->raw_nodes().at(0)->get_name()), c.name);
    }
  }
}

// Both ways accept the same texts, build the same netlists and refuse the rest with the same
// message: on the writer's texts and on texts damaged a little (which mostly stay in the writer's
// form, so the scanner's own checks are exercised).
TEST(CdbNetlistFile, TheScannerAndTheGeneralReaderAgree) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* f = b.ff("f");
  b.out(f, DB_REG_OUT)->set_usage(DB_COMB_OUT);
  b.in(f, DB_CLOCK)->set_delay_chain(300, 7);
  std::vector<std::string> texts = {platform::cdb_netlist_to_json(*build_every_field()),
                                    hier_text(),
                                    swapped_ports_text(),
                                    k_flat,
                                    platform::cdb_netlist_to_json(*b.release()),
                                    platform::cdb_netlist_to_json(CDB_ATOM_NETLIST("empty")),
                                    platform::cdb_netlist_to_json(*dynamic_netlist())};
  for (const char* name : {"small", "hierarchy", "every_field", "synthesized_names"}) {
    texts.push_back(read_file(platform::test::fixture_path(name)));
    ASSERT_FALSE(texts.back().empty()) << "fixture " << name << " could not be read";
  }
  std::mt19937 random(777);
  const std::string alphabet = "0123456789012345678901234567890189-,:[]{}\"\\ntrueflsx\n";
  for (const std::string& base : texts) {
    const READ_RESULT expected = read_as(READ_WAY::ONE_WAY_STREAM, base, base.size() + 1);
    EXPECT_EQ(read_as(READ_WAY::TEXT, base), expected) << base;
    EXPECT_EQ(read_as(READ_WAY::TEXT_IN_PIECES, base, 1), expected) << base;
    EXPECT_EQ(read_as(READ_WAY::STREAM, base, 7), expected) << base;
    EXPECT_EQ(read_as(READ_WAY::MADE_STREAM, base, 5), expected) << base;
    for (int round = 0; round < 200; ++round) {
      // Random damage, or a digit changed or added (which keeps the writer's form but changes ids,
      // slots, ports and ranges), or a letter changed (names of ports, types, keys).
      std::string damaged = base;
      for (int e = 0; e < 1 + round % 2; ++e) {
        size_t at = random() % damaged.size();
        const char c = alphabet[random() % alphabet.size()];
        if (round % 3 == 1) {
          while (!std::isdigit(static_cast<unsigned char>(damaged[at]))) at = (at + 1) % damaged.size();
          if (random() % 2) {
            damaged[at] = static_cast<char>('0' + random() % 10);
          } else {
            damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at),
                           static_cast<char>('0' + random() % 10));
          }
          continue;
        }
        if (round % 3 == 2) {
          while (!std::isalpha(static_cast<unsigned char>(damaged[at]))) at = (at + 1) % damaged.size();
          damaged[at] = static_cast<char>('A' + random() % 26);
          continue;
        }
        switch (random() % 3) {
          case 0:
            damaged[at] = c;
            break;
          case 1:
            damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c);
            break;
          default:
            damaged.erase(at, 1 + random() % 3);
            break;
        }
      }
      // (The places of some syntax errors depend on where the pieces of a stream end, so each way is
      // compared with the general reader given the same pieces.)
      const READ_RESULT general = read_as(READ_WAY::ONE_WAY_STREAM, damaged, damaged.size() + 1);
      ASSERT_EQ(read_as(READ_WAY::TEXT, damaged), general) << damaged;
      ASSERT_EQ(read_as(READ_WAY::TEXT_IN_PIECES, damaged, 1 + round % 97), general) << damaged;
      ASSERT_EQ(read_as(READ_WAY::MADE_STREAM, damaged, 1 + round % 89), general) << damaged;
      if (round % 8 == 0) {
        ASSERT_EQ(read_as(READ_WAY::STREAM, damaged, 7), read_as(READ_WAY::ONE_WAY_STREAM, damaged, 7))
            << damaged;
      }
    }
  }
}

// A text is scanned by several threads, a piece of whole lines each, while the atoms are made in
// file order and the fan-out lists are connected several at a time. The netlist, and the error of a
// text that is refused, depend neither on the number of threads nor on where the pieces end.
READ_RESULT read_with_threads(const std::string& text, size_t threads, size_t chunk) {
  const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  return read_as(READ_WAY::TEXT_IN_PIECES, text, chunk);
}

constexpr size_t k_thread_counts[] = {1, 8};
constexpr size_t k_piece_sizes[] = {1, 700, platform::k_cdb_netlist_scan_chunk};

TEST(CdbNetlistFile, LoadsDoNotDependOnThreadsOrPieces) {
  for (bool boxed : {false, true}) {
    const std::string text = platform::cdb_netlist_to_json(*build_large_text(boxed));
    const READ_RESULT expected = read_with_threads(text, 1, text.size());
    ASSERT_TRUE(expected.ok) << expected.error;
    EXPECT_EQ(expected.text, text);
    EXPECT_EQ(read_with_threads(text, 1, 700), expected);
    for (size_t chunk : k_piece_sizes)
      EXPECT_EQ(read_with_threads(text, 8, chunk), expected) << "pieces of " << chunk;
  }
}

// A caller that limits the scheduler's threads gets a read on no more of them, and no word from the
// scheduler on the standard error (an arena of more slots than the limit had it warn).
TEST(CdbNetlistFile, ThreadLimitsLeaveTheStandardErrorAlone) {
  const std::string text = platform::cdb_netlist_to_json(*build_large_text(false));
  for (size_t threads : {1, 2, 3}) {
    testing::internal::CaptureStderr();
    const READ_RESULT read = read_with_threads(text, threads, 700);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(read.ok) << read.error;
    EXPECT_EQ(said, "") << threads << " threads";
  }
}

// Errors far from the start: in a late piece, or found only when the lists are connected (a sink
// named by lists in pieces far apart, a sink that does not exist named last). Each is the error the
// general reader gives, at the first offending place in file order.
TEST(CdbNetlistFile, ErrorsInLatePiecesAreTheGeneralReadersErrors) {
  NETLIST_BUILDER b("chain");
  std::vector<CDB_ATOM_NODE*> luts;
  for (unsigned i = 0; i < 300; ++i) {
    luts.push_back(b.lut("lut" + std::to_string(i), 2));
    if (i != 0) b.wire(luts[i - 1], DB_COMB_OUT, luts[i], DB_DATA_B);
  }
  const std::string base = platform::cdb_netlist_to_json(*b.release());
  struct LATE_CASE {
    const char* name;
    const char* line;  // the start of the atom line changed
    const char* from;  // in that line
    const char* to;
    const char* what;  // the end of the error
  };
  const LATE_CASE cases[] = {
      {"a late list drives an early sink", "{\"id\":290,", "[[291,1]]", "[[11,1]]",
       ": input slot 1 of atom 11 is driven twice"},
      {"an early list drives a late sink", "{\"id\":10,", "[[11,1]]", "[[291,1]]",
       ": input slot 1 of atom 291 is driven twice"},
      {"a missing atom named last", "{\"id\":298,", "[[299,1]]", "[[300,1]]",
       ": fan-out to atom 300: no such atom"},
      {"a bad slot in the middle", "{\"id\":150,", "[[151,1]]", "[[151,2]]",
       ": fan-out to input slot 2 of atom 151: the atom has 2 input slots"},
      {"a bad line in the middle", "{\"id\":150,", "\"wys\":", "\"wys\":-", ""},
      {"an id out of order in the last line", "{\"id\":299,", "299", "298", ": duplicate atom id 298"},
  };
  for (const LATE_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t line = base.find(c.line);
    ASSERT_NE(line, std::string::npos);
    const size_t at = base.find(c.from, line);
    ASSERT_LT(at, base.find('\n', line));
    const std::string text = base.substr(0, at) + c.to + base.substr(at + std::strlen(c.from));
    const READ_RESULT expected = read_as(READ_WAY::ONE_WAY_STREAM, text, text.size() + 1);
    ASSERT_FALSE(expected.ok);
    EXPECT_TRUE(expected.error.ends_with(c.what)) << expected.error;
    for (size_t threads : k_thread_counts) {
      for (size_t chunk : k_piece_sizes) {
        EXPECT_EQ(read_with_threads(text, threads, chunk), expected)
            << threads << " threads, pieces of " << chunk;
      }
    }
  }
}

// Fan-out lists whose sinks lie all over the netlist, far from their ids' order: lists of one
// driver each interleaved over the same atoms, one list longer than the share of lists one thread
// connects, some inputs tied or left open. Loaded with any number of threads and in pieces of any
// size (small pieces also connect the lists a few at a time), every list keeps the file's order in
// both directions (verify() follows the backward links), and the text saved again is the text read.
NETLIST_PTR build_scattered_fanouts() {
  NETLIST_BUILDER b("scattered");
  std::mt19937 rng(11);
  std::vector<CDB_ATOM_NODE*> luts;
  for (unsigned i = 0; i < 5000; ++i) luts.push_back(b.lut("l" + std::to_string(i), 4));
  std::vector<std::pair<CDB_ATOM_NODE*, DB_INPUT_PORT_TYPE>> sinks;
  for (CDB_ATOM_NODE* lut : luts) {
    for (DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) sinks.emplace_back(lut, port);
  }
  std::shuffle(sinks.begin(), sinks.end(), rng);
  for (size_t i = 0; i < sinks.size(); ++i) {
    const auto [lut, port] = sinks[i];
    if (i % 97 == 5) {
      b.vcc(lut, port);
    } else if (i % 89 != 7) {
      // The first 12000 go to one driver; the rest to the next 49, chosen at random.
      b.wire(luts[i < 12000 ? 0 : 1 + rng() % 49], DB_COMB_OUT, lut, port);
    }
  }
  return b.release();
}

// The fan-out entry number `k` of the atom with file id `id`: where it stands in the text, and its text.
std::pair<size_t, std::string> fanout_entry(const std::string& text, unsigned id, size_t k) {
  const size_t line = text.find("{\"id\":" + std::to_string(id) + ",");
  size_t at = text.find("\"fanout\":[", line);
  if (line == std::string::npos || at > text.find('\n', line)) return {std::string::npos, ""};
  at += std::strlen("\"fanout\":[");
  for (size_t i = 0; i < k; ++i) at = text.find('[', at + 1);
  return {at, text.substr(at, text.find(']', at) + 1 - at)};
}

TEST(CdbNetlistFile, ScatteredFanOutListsKeepTheirOrder) {
  const NETLIST_PTR built = build_scattered_fanouts();
  const std::string text = platform::cdb_netlist_to_json(*built);
  const std::string expected = describe(*built);
  for (size_t threads : k_thread_counts) {
    for (size_t chunk : k_piece_sizes) {
      SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " + std::to_string(chunk));
      const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
      NETLIST_PTR n;
      std::string error;
      ASSERT_TRUE(platform::cdb_netlist_from_json(text, "r.json", &n, &error, nullptr, chunk)) << error;
      std::string problem;
      EXPECT_TRUE(n->verify(&problem)) << problem;
      EXPECT_EQ(describe(*n), expected);
      EXPECT_EQ(platform::cdb_netlist_to_json(*n), text);
    }
  }
}

// A sink named twice, by two lists far apart (the later one in file order in either half of the
// netlist) or twice by one list, a tied sink also driven and a fan-out to a missing atom in the
// middle of a long list: each refused with the general reader's error, whatever the threads.
TEST(CdbNetlistFile, ScatteredFanOutErrorsAreTheGeneralReadersErrors) {
  const std::string text = platform::cdb_netlist_to_json(*build_scattered_fanouts());
  struct CONTEST_CASE {
    const char* name;
    unsigned id;  // the driver whose entry is changed
    size_t k;     // its entry changed
    unsigned from_id;  // into the entry of this driver
    size_t from_k;
    const char* what;  // the end of the error
  };
  const CONTEST_CASE cases[] = {
      {"a later list names a sink of the long list", 30, 3, 0, 11000, " is driven twice"},
      {"the long list names a sink of a later list", 0, 9000, 40, 2, " is driven twice"},
      {"one list names a sink twice", 0, 8000, 0, 2, " is driven twice"},
      {"two short lists name one sink", 49, 0, 1, 5, " is driven twice"},
  };
  auto check = [](const std::string& changed, const char* what) {
    const READ_RESULT expected = read_as(READ_WAY::ONE_WAY_STREAM, changed, changed.size() + 1);
    ASSERT_FALSE(expected.ok);
    EXPECT_TRUE(expected.error.ends_with(what)) << expected.error;
    for (size_t threads : k_thread_counts) {
      for (size_t chunk : {size_t{1}, platform::k_cdb_netlist_scan_chunk})
        EXPECT_EQ(read_with_threads(changed, threads, chunk), expected) << threads << " threads, pieces of " << chunk;
    }
    EXPECT_EQ(read_as(READ_WAY::TEXT, changed), expected);
  };
  for (const CONTEST_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [at, entry] = fanout_entry(text, c.id, c.k);
    const auto [from_at, from] = fanout_entry(text, c.from_id, c.from_k);
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(from_at, std::string::npos);
    check(text.substr(0, at) + from + text.substr(at + entry.size()), c.what);
  }
  // A tied input: the lists leave it out, so name it from the middle of the long list.
  const NETLIST_PTR built = build_scattered_fanouts();
  const CDB_ATOM_ITERM* tied = nullptr;
  for (const CDB_ATOM_NODE* atom : built->raw_nodes()) {
    for (unsigned slot = 0; tied == nullptr && slot < atom->iterm_slot_count(); ++slot) {
      if (atom->iterm_slot(slot)->is_constant()) tied = atom->iterm_slot(slot);
    }
  }
  ASSERT_NE(tied, nullptr);
  const auto [at, entry] = fanout_entry(text, 0, 6000);
  const std::string tied_entry = "[" + std::to_string(tied->get_my_node()->get_id()) + "," +
                                 std::to_string(tied - tied->get_my_node()->iterm_slot(0)) + "]";
  {
    SCOPED_TRACE("a tied sink driven");
    check(text.substr(0, at) + tied_entry + text.substr(at + entry.size()), " is tied to a constant and also driven");
  }
  {
    SCOPED_TRACE("a missing atom in the middle of the long list");
    check(text.substr(0, at) + "[5000,1]" + text.substr(at + entry.size()), ": fan-out to atom 5000: no such atom");
  }
}

// Connections wait for the atoms in one word when the sink's id and input slot are small, in two
// otherwise, after a head of two words per fan-out list. Inputs past the 32nd, driven in lists that
// mix them with small ones (and from an extra output term), load into the same netlist by the
// scanner with any threads and pieces (pieces of one line split lists between shares) and by the
// general reader.
TEST(CdbNetlistFile, InputsPastTheThirtySecondConnectLikeTheFirst) {
  NETLIST_BUILDER b("wide");
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned short i = 0; i < 70; ++i) in.push_back({DB_DATA_IN, i});
  CDB_ATOM_NODE* lut = b.lut("l", 4);
  CDB_ATOM_NODE* wide = b.atom(test_dynamic_type(), "wide", in, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NODE* other = b.atom(test_dynamic_type(), "other", in, {{DB_COMB_OUT, 0}});
  for (unsigned short i : {31, 32, 0, 69, 33}) b.wire(lut, DB_COMB_OUT, wide, DB_DATA_IN, 0, i);
  b.wire(lut, DB_COMB_OUT, lut, DB_DATA_A);
  for (unsigned short i : {64, 1, 40}) b.wire(wide, DB_COMB_OUT, other, DB_DATA_IN, 0, i);
  CDB_ATOM_OTERM* extra = other->create_oterm(DB_REG_OUT, 3);
  b.wire(extra, wide, DB_DATA_IN, 50);
  b.wire(extra, lut, DB_DATA_B);
  b.wire(extra, other, DB_DATA_IN, 2);
  const NETLIST_PTR built = b.release();
  const std::string text = platform::cdb_netlist_to_json(*built);
  const READ_RESULT expected{true, "", text, describe(*built)};
  for (READ_WAY way : {READ_WAY::TEXT, READ_WAY::STREAM, READ_WAY::ONE_WAY_STREAM})
    EXPECT_EQ(read_as(way, text), expected) << static_cast<int>(way);
  for (size_t threads : k_thread_counts) {
    for (size_t chunk : k_piece_sizes)
      EXPECT_EQ(read_with_threads(text, threads, chunk), expected) << threads << " threads, pieces of " << chunk;
  }
  NETLIST_PTR n;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "r.json", &n, &error, nullptr, 1)) << error;
  std::string problem;
  EXPECT_TRUE(n->verify(&problem)) << problem;
}

// Connections find their atoms by the file's ids whether the loaded netlist's ids are the file's (a
// flat netlist; a child netlist that lists every boundary port) or part from them at a boundary
// port the file leaves out (made with its blackbox, removed by the read): lists that reach back
// before that port and on past it, into the last slots of an atom with more input slots than a byte
// counts; and a slot past such an atom's last is refused with the general reader's message, by
// every way of reading.
TEST(CdbNetlistFile, ConnectionsFindTheirAtomsByTheFilesIds) {
  struct CASE {
    const char* name;
    bool boxed;
    bool port_left_out;
  };
  const CASE cases[] = {{"flat", false, false}, {"every boundary port listed", true, false},
                        {"a boundary port left out", true, true}};
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned short i = 0; i < 300; ++i) in.push_back({DB_DATA_IN, i});
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    NETLIST_BUILDER b("ids");
    CDB_ATOM_NODE* a = b.lut("a", 2);
    CDB_ATOM_NODE* wide = b.atom(test_dynamic_type(), "wide", in, {{DB_COMB_OUT, 0}});
    CDB_ATOM_NODE* driver = a;
    if (c.boxed) {
      CDB_ATOM_BLACKBOX* box = b.box("u", {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}});
      b.wire(a, DB_COMB_OUT, box, DB_DATA_A);
      NETLIST_BUILDER s = b.child(box, "u net");
      CDB_ATOM_NODE* inner = s.lut("inner", 2);
      s.wire(s.inside(box, DB_DATA_A), inner, DB_DATA_A);
      s.wire(inner, DB_COMB_OUT, s.inside(box, DB_COMB_OUT));
      if (c.port_left_out) {
        CDB_ATOM_NODE* left_out = box->get_input_boundary(1);
        s.netlist().destroy_node(left_out);
      }
      driver = box;
    }
    CDB_ATOM_NODE* z = b.lut("z", 2);
    b.wire(driver, DB_COMB_OUT, z, DB_DATA_A);
    for (unsigned short slot : {299, 0, 255, 254}) b.wire(z, DB_COMB_OUT, wide, DB_DATA_IN, 0, slot);
    b.wire(wide, DB_COMB_OUT, z, DB_DATA_B);
    b.wire(wide, DB_COMB_OUT, a, DB_DATA_A);
    const NETLIST_PTR built = b.release();
    const std::string text = platform::cdb_netlist_to_json(*built);
    const READ_RESULT expected{true, "", text, describe(*built)};
    for (READ_WAY way : {READ_WAY::TEXT, READ_WAY::STREAM, READ_WAY::ONE_WAY_STREAM})
      EXPECT_EQ(read_as(way, text), expected) << static_cast<int>(way);
    for (size_t threads : k_thread_counts) {
      for (size_t chunk : k_piece_sizes)
        EXPECT_EQ(read_with_threads(text, threads, chunk), expected) << threads << " threads, pieces of " << chunk;
    }

    const size_t at = text.find("[1,299]");
    ASSERT_NE(at, std::string::npos);
    const std::string bad = text.substr(0, at) + "[1,300]" + text.substr(at + 7);
    const READ_RESULT refused = read_as(READ_WAY::ONE_WAY_STREAM, bad, bad.size() + 1);
    ASSERT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.ends_with(": fan-out to input slot 300 of atom 1: the atom has 300 input slots"))
        << refused.error;
    for (size_t threads : k_thread_counts) {
      for (size_t chunk : k_piece_sizes)
        EXPECT_EQ(read_with_threads(bad, threads, chunk), refused) << threads << " threads, pieces of " << chunk;
    }
  }
}

// The reader's table of the atoms it made takes the root netlist's own list while each atom made is
// the next on it, and keeps their places itself from the first that is not: either way every atom,
// its input terms and their count are found by file id.
TEST(CdbNetlistFile, TheTableOfAtomsMadeFollowsTheRootsList) {
  using platform::cdb_file::reader::MADE_ATOMS;
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned short i = 0; i < 260; ++i) in.push_back({DB_DATA_IN, i});
  // Each case makes atoms and adds them to the table in file order (into `added`).
  using MAKE = void (*)(NETLIST_BUILDER&, const std::vector<CDB_IPORT_SLOT>&, MADE_ATOMS&,
                        std::vector<CDB_ATOM_NODE*>&);
  static constexpr auto s_add = [](MADE_ATOMS& made, std::vector<CDB_ATOM_NODE*>& added, CDB_ATOM_NODE* atom) {
    made.add(atom);
    added.push_back(atom);
  };
  struct CASE {
    const char* name;
    MAKE make;
    bool own_refs;
  };
  const CASE cases[] = {
      {"each added as it is made", [](NETLIST_BUILDER& b, const auto& in, MADE_ATOMS& m, auto& added) {
         s_add(m, added, b.lut("l0", 2));
         s_add(m, added, b.atom(test_dynamic_type(), "w1", in, {{DB_COMB_OUT, 0}}));
         s_add(m, added, b.ff("f2"));
         s_add(m, added, b.box("u3", {{DB_DATA_A, 0}}, {}));
       }, false},
      {"one made ahead of the last added", [](NETLIST_BUILDER& b, const auto& in, MADE_ATOMS& m, auto& added) {
         s_add(m, added, b.lut("l0", 2));
         CDB_ATOM_NODE* w = b.atom(test_dynamic_type(), "w1", in, {{DB_COMB_OUT, 0}});
         CDB_ATOM_NODE* f = b.ff("f2");
         s_add(m, added, w);
         s_add(m, added, f);
       }, true},
      {"added out of the list's order", [](NETLIST_BUILDER& b, const auto& in, MADE_ATOMS& m, auto& added) {
         CDB_ATOM_NODE* l = b.lut("l0", 2);
         CDB_ATOM_NODE* w = b.atom(test_dynamic_type(), "w1", in, {{DB_COMB_OUT, 0}});
         s_add(m, added, w);
         s_add(m, added, l);
       }, true},
      {"an atom of a child netlist", [](NETLIST_BUILDER& b, const auto& in, MADE_ATOMS& m, auto& added) {
         s_add(m, added, b.atom(test_dynamic_type(), "w0", in, {{DB_COMB_OUT, 0}}));
         CDB_ATOM_BLACKBOX* box = b.box("u1", {{DB_DATA_A, 0}}, {});
         s_add(m, added, box);
         NETLIST_BUILDER s = b.child(box, "u1 net");
         s_add(m, added, s.lut("inner", 3));
         s_add(m, added, b.ff("f3"));
       }, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    NETLIST_BUILDER b("made");
    MADE_ATOMS made;
    std::vector<CDB_ATOM_NODE*> added;
    c.make(b, in, made, added);
    EXPECT_EQ(made.own_refs(), c.own_refs);
    ASSERT_EQ(made.size(), added.size());
    const MADE_ATOMS::VIEW view = made.view();
    for (size_t id = 0; id < added.size(); ++id) {
      CDB_ATOM_NODE* atom = added[id];
      EXPECT_EQ(view.atom(id), atom) << id;
      const unsigned count = view.iterm_count(id);
      EXPECT_EQ(count, atom->iterm_slot_count()) << id;
      for (unsigned slot = 0; slot < count; slot += std::max(1u, count / 3))
        EXPECT_EQ(view.iterm(id, slot, count), atom->iterm_slot(slot)) << id << " slot " << slot;
      if (count != 0) {
        EXPECT_EQ(view.iterm(id, count - 1, count), atom->iterm_slot(count - 1)) << id;
      }
    }
  }
}

// Ids and slots at the edges of each form come back as pushed, whatever the form; and a walk that
// starts on any word (a thread's share of the lists) finds the next head, never the second word of
// a pair. Netlists large enough for ids of 2^25 and more do not fit a test.
TEST(CdbNetlistFile, PendingConnectionsKeepEveryIdAndSlot) {
  using platform::cdb_file::reader::PENDING_FANOUT;
  using platform::cdb_file::reader::PENDING_LIST;
  using platform::cdb_file::reader::k_extra_slot;
  const uint32_t k_big = 0xFFFFFFFEu;  // the largest file id of an atom
  const PENDING_FANOUT pushed[] = {
      {0, 0, 0, 0},
      {0, 0, (1u << 25) - 1, 31},           // the largest of one word
      {0, 0, 1u << 25, 0},                  // an id that needs two
      {0, 0, 5, 32},                        // a slot that needs two
      {7, 0xFFFD, 0xFFFFFFFFu, 0xFFFD},     // a sink no file holds (the reader refuses it later)
      {7, 3 | k_extra_slot, 1, 1},          // another list of the same atom: an extra term's
      {(1u << 30) + 5, 1, 0xC0000001u, 2},  // ids whose top bits are set
      {k_big, 0xFFFD | k_extra_slot, k_big, 0xFFFD},
      {k_big, 0, 3, 4},
  };
  PENDING_LIST list;
  for (const PENDING_FANOUT& p : pushed) list.push(p);
  EXPECT_EQ(list.connections(), std::size(pushed));
  std::vector<size_t> heads;
  size_t connection = 0;
  uint32_t source = 0, source_slot = 0;
  for (size_t i = 0, next = 0; i < list.size(); i = next) {
    const PENDING_LIST::ITEM item = list.item(i, &next);
    ASSERT_GT(next, i);
    if (item.head) {
      heads.push_back(i);
      EXPECT_TRUE(list.starts_head(i));
      source = item.id;
      source_slot = item.slot;
      continue;
    }
    ASSERT_LT(connection, std::size(pushed));
    const PENDING_FANOUT& p = pushed[connection++];
    EXPECT_EQ(source, p.source) << connection;
    EXPECT_EQ(source_slot, p.source_slot) << connection;
    EXPECT_EQ(item.id, p.sink) << connection;
    EXPECT_EQ(item.slot, p.sink_slot) << connection;
    PENDING_LIST::ITEM ahead{};
    EXPECT_TRUE(list.connection_at(i, &ahead));
    EXPECT_EQ(ahead.id, p.sink);
  }
  EXPECT_EQ(connection, std::size(pushed));
  EXPECT_EQ(heads.size(), 6u);
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(list.starts_head(i), std::find(heads.begin(), heads.end(), i) != heads.end()) << i;
}

// The scanner's lists wait in groups by the span of file ids their last sink lies in (spans of four
// ids here), each list whole in its group, so that a group is connected once its span's atoms are
// made. A list whose sinks are all made goes to the first group still open, and one whose last
// sink lies past the last group's span waits in the last group for the end.
TEST(CdbNetlistFile, WaitingListsGoToTheGroupOfTheirLastSink) {
  using platform::cdb_file::reader::PENDING_FANOUT;
  using platform::cdb_file::reader::PENDING_LIST;
  using platform::cdb_file::reader::WAITING_FANOUTS;
  using platform::cdb_file::reader::k_extra_slot;
  constexpr size_t k_last = WAITING_FANOUTS::k_max_groups - 1;
  struct ATOM_CASE {
    const char* name;
    size_t close;  // groups closed (connected) before the atom's lists are added
    std::vector<PENDING_FANOUT> fanouts;
    std::vector<size_t> groups;  // of its lists, in order
  };
  const ATOM_CASE cases[] = {
      {"a list goes by the sink made last, not the one named last", 0, {{0, 0, 9, 1}, {0, 0, 1, 0}}, {2}},
      {"two lists of one atom go apart", 0, {{1, 0, 3, 0}, {1, 1, 4, 2}, {1, 1, 2, 0}}, {0, 1}},
      {"an extra term's list", 0, {{2, 1 | k_extra_slot, 7, 1}}, {1}},
      {"the edge of a span", 0, {{3, 0, 8, 0}}, {2}},
      {"a sink past every span", 0, {{4, 0, 0xFFFFFFFEu, 0}, {4, 1, 4 * k_last, 3}}, {k_last, k_last}},
      {"the last span before that", 0, {{5, 0, 4 * k_last - 1, 0}}, {k_last - 1}},
      {"sinks all made after two groups closed", 2, {{6, 0, 1, 0}, {6, 0, 5, 1}}, {2}},
      {"a list ahead of the open groups", 0, {{7, 0, 12, 0}}, {3}},
  };
  WAITING_FANOUTS waiting;
  waiting.set_span_shift(2);
  // What each group is to hold: its lists' connections in the order added.
  std::map<size_t, std::vector<PENDING_FANOUT>> expected;
  size_t added = 0;
  for (const ATOM_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    while (waiting.first_open() < c.close) waiting.close_first();
    waiting.add(c.fanouts.data(), c.fanouts.size());
    added += c.fanouts.size();
    EXPECT_EQ(waiting.connections(), added);
    size_t list = 0;
    for (size_t i = 0; i < c.fanouts.size(); ++i) {
      if (i != 0 && (c.fanouts[i].source != c.fanouts[i - 1].source ||
                     c.fanouts[i].source_slot != c.fanouts[i - 1].source_slot)) {
        ++list;
      }
      ASSERT_LT(list, c.groups.size());
      expected[c.groups[list]].push_back(c.fanouts[i]);
    }
    EXPECT_EQ(list + 1, c.groups.size());
  }
  EXPECT_EQ(waiting.groups(), k_last + 1);
  size_t still_waiting = 0;
  for (size_t g = 0; g < waiting.groups(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    const PENDING_LIST& group = waiting.group(g);
    const std::vector<PENDING_FANOUT>& want = expected[g];
    EXPECT_EQ(group.connections(), want.size());
    if (g >= waiting.first_open()) still_waiting += want.size();
    size_t k = 0;
    uint32_t source = 0, slot = 0;
    for (size_t i = 0, next = 0; i < group.size(); i = next) {
      const PENDING_LIST::ITEM item = group.item(i, &next);
      if (item.head) {
        source = item.id;
        slot = item.slot;
        continue;
      }
      ASSERT_LT(k, want.size());
      EXPECT_EQ(source, want[k].source) << k;
      EXPECT_EQ(slot, want[k].source_slot) << k;
      EXPECT_EQ(item.id, want[k].sink) << k;
      EXPECT_EQ(item.slot, want[k].sink_slot) << k;
      ++k;
    }
    EXPECT_EQ(k, want.size());
  }
  EXPECT_EQ(waiting.waiting(), still_waiting);
  const struct {
    size_t group;
    uint64_t made;
  } whole[] = {{0, 4}, {1, 8}, {2, 12}, {k_last - 1, 4 * uint64_t{k_last}},
               {k_last, std::numeric_limits<uint64_t>::max()}};
  for (const auto& w : whole) EXPECT_EQ(waiting.made_before_whole(w.group), w.made) << w.group;
}

// Fan-out lists are connected while the text is read, as soon as every atom they drive is made: a
// clock's list that drives atoms before it and far ahead of it (its line longer than the room a
// piece keeps), lists that drive only atoms made before their source, and chains. Pieces after the
// clock's line are read in the usual room. With any threads, read from a text or a stream, the
// netlist is the one saved.
TEST(CdbNetlistFile, ListsConnectedWhileReadingGiveTheNetlistSaved) {
  NETLIST_BUILDER b("early");
  CDB_ATOM_NODE* clock = nullptr;
  std::vector<CDB_ATOM_NODE*> luts;
  for (unsigned i = 0; i < 7500; ++i) {
    if (i == 100) clock = b.lut("clock", 1);
    CDB_ATOM_NODE* lut = b.lut("u" + std::to_string(i), 6);
    if (!luts.empty()) b.wire(luts.back(), DB_COMB_OUT, lut, DB_DATA_B);
    luts.push_back(lut);
    if (i % 500 == 499) b.wire(b.lut("back" + std::to_string(i), 1), DB_COMB_OUT, luts[i - 300], DB_DATA_C);
  }
  for (CDB_ATOM_NODE* lut : luts) {
    for (DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_D, DB_DATA_E, DB_DATA_F}) b.wire(clock, DB_COMB_OUT, lut, port);
  }
  const NETLIST_PTR built = b.release();
  const std::string text = platform::cdb_netlist_to_json(*built);
  const size_t line = text.find("\"name\":\"clock\"");
  ASSERT_NE(line, std::string::npos);
  ASSERT_GT(text.find('\n', line) - line, size_t{4} * platform::k_cdb_netlist_scan_chunk);
  const READ_RESULT expected{true, "", text, describe(*built)};
  for (size_t threads : k_thread_counts) {
    EXPECT_EQ(read_with_threads(text, threads, platform::k_cdb_netlist_scan_chunk), expected) << threads;
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    EXPECT_EQ(read_as(READ_WAY::STREAM, text, platform::k_cdb_netlist_scan_chunk), expected) << threads;
  }
}

// A file reads as its text does, line ends of two bytes included; a FIFO is refused.
TEST(CdbNetlistFile, FilesReadAsTheirTexts) {
  const platform::test::SCOPED_TEMP_DIR temp("cdb_netlist_file_read");
  const std::string text = platform::cdb_netlist_to_json(*build_every_field());
  auto write = [&](const std::string& name, const std::string& contents) {
    const std::string path = temp.path(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  };
  auto from_file = [](const std::string& path) {
    READ_RESULT r;
    NETLIST_PTR n;
    r.ok = platform::cdb_read_netlist_file(path, &n, &r.error);
    if (r.ok) {
      r.text = platform::cdb_netlist_to_json(*n);
      r.description = describe(*n);
    }
    return r;
  };
  // The error names the file as given, at the place the text reader gives.
  auto as_text = [](const std::string& contents, const std::string& path) {
    READ_RESULT r = read_as(READ_WAY::TEXT, contents);
    if (!r.ok) r.error = path + r.error.substr(std::strlen("r.json"));
    return r;
  };
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string bad = change(text, "\"wys\":", "\"wys\":true,\"x\":");
  for (const std::string& contents : {text, crlf, bad, std::string()}) {
    const std::string path = write("f.json", contents);
    const READ_RESULT expected = as_text(contents, path);
    EXPECT_EQ(from_file(path), expected) << contents;
  }
  EXPECT_EQ(from_file(write("crlf.json", crlf)).description, read_as(READ_WAY::TEXT, text).description);

  // A FIFO is no file: refused at once, not waited on for a writer that may never come.
  const std::string fifo = temp.path("pipe.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const READ_RESULT piped = from_file(fifo);
  EXPECT_FALSE(piped.ok);
  EXPECT_EQ(piped.error, fifo + ": cannot open the file: not a regular file");
}

}  // namespace
