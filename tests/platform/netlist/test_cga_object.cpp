// Attribute objects: fields, the text an atom keeps, refused texts, object attributes of atoms, and
// temporary atoms of a type.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cga_object.h"
#include "platform/netlist/cga_store.h"

namespace {

// Exercises attribute objects, first alone and then as attributes of atoms. This function builds
// one object with many field kinds and awkward values, and the tests for reading, round trips,
// atoms and saving all start from it. Text links the parts: an atom keeps an object as text, so
// whatever a setter accepts must survive to_text and from_text unchanged, and a text that cannot
// be read yields no object. The atom tests define schemas that last beyond a test, so their
// fixture clears them afterwards.
CGA_OBJECT full_object() {
  CGA_OBJECT inner(7);
  inner.set_string_data(CGA_OBJECT_STRING_DATA_ENUM(0), "inner");
  CGA_OBJECT object(3);
  object.set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM(9), true);
  object.set_enum_data(CGA_OBJECT_ENUM_DATA_ENUM(2), -5);
  // 0.1 has no exact binary form, so the text must carry enough digits to give back the same
  // double.
  object.set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(1), 0.1);
  // Above 2147483647, the largest int, so a path through a signed int would change it.
  object.set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM(3), 4000000000u);
  // Uses the last id of the int kind together with the smallest value; id 43 is refused in the
  // list of bad texts below.
  object.set_int_data(CGA_OBJECT_INT_DATA_ENUM(42), std::numeric_limits<int>::min());
  // Quotes, a newline and a tab all need escaping in the JSON text.
  object.set_string_data(CGA_OBJECT_STRING_DATA_ENUM(2), "a \"quoted\"\n\ttext");
  object.set_uint_data(CGA_OBJECT_UINT_DATA_ENUM(28), 0xFFFFFFFFu);
  object.set_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM(1), {3, 1});
  // An empty vector is a value of length 0, which differs from a field that was never set.
  object.set_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM(15), {});
  object.set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM(0), inner);
  // The object must hold its own copies: inner is a local and CGA_OBJECT(8) a temporary, yet both
  // are read after this function returns.
  object.set_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM(0), {inner, CGA_OBJECT(8)});
  return object;
}

TEST(CgaObject, FieldsReadBackAndMissingFieldsLeaveTheOutValue) {
  const CGA_OBJECT object = full_object();
  EXPECT_EQ(object.get_object_type(), 3);
  double f = 0;
  EXPECT_TRUE(object.get_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(1), &f));
  EXPECT_EQ(f, 0.1);
  unsigned size = 9;
  EXPECT_TRUE(object.size_of_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM(15), &size));
  EXPECT_EQ(size, 0u);
  int e = 0;
  EXPECT_TRUE(object.get_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM(1), 1, &e));
  EXPECT_EQ(e, 1);
  e = 77;
  // The vector is {3, 1}, so index 2 is one past the end.
  EXPECT_FALSE(object.get_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM(1), 2, &e));
  // Only int id 42 was set. Both failed calls share e, so the check below covers the two of them.
  EXPECT_FALSE(object.get_int_data(CGA_OBJECT_INT_DATA_ENUM(0), &e));
  EXPECT_EQ(e, 77);
  // The getters hand out a pointer to the held object and the test does not free it. Use it only
  // while the outer object is alive and unchanged.
  const CGA_OBJECT* held = nullptr;
  ASSERT_TRUE(object.get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM(0), 1, &held));
  EXPECT_EQ(held->get_object_type(), 8);
  ASSERT_TRUE(object.get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM(0), &held));
  std::string text;
  EXPECT_TRUE(held->get_string_data(CGA_OBJECT_STRING_DATA_ENUM(0), &text));
  EXPECT_EQ(text, "inner");
  EXPECT_EQ(object.get_data_ids(platform::CGA_KIND_OBJECT_ENUM_VEC), std::vector<int>{1});
  KTL_ENUM_BASE holder;
  EXPECT_TRUE(object.get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM(2), &holder));
  EXPECT_EQ(holder.get_value(), -5);
  holder.set_value(8);
  // Id 3 was never set, so the holder must keep the 8 given to it just before and not fall back to
  // the -5 read earlier.
  EXPECT_FALSE(object.get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM(3), &holder));
  EXPECT_EQ(holder.get_value(), 8);
}

TEST(CgaObject, SettersRefuseWhatAFieldCannotHold) {
  CGA_OBJECT object;
  // The MAX constant is one past the last id and so not a field itself.
  EXPECT_FALSE(object.set_bool_data(CGA_OBJECT_BOOL_DATA_MAX, true));
  EXPECT_FALSE(object.set_int_data(CGA_OBJECT_INT_DATA_ENUM(-1), 1));
  // Neither NaN nor infinity may enter an object. The reader refuses the text inf as well, so both
  // sides keep to finite numbers.
  EXPECT_FALSE(object.set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(0), std::nan("")));
  EXPECT_FALSE(object.set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(0), INFINITY));
  // The argument is the object being written, so accepting it would nest an object in itself.
  EXPECT_FALSE(object.set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM(0), object));
  EXPECT_TRUE(object.get_data_ids(platform::CGA_KIND_OBJECT_FLOAT).empty());
  EXPECT_FALSE(object.clear_data(platform::CGA_KIND_OBJECT_INT, 0));
  EXPECT_TRUE(object.set_int_data(CGA_OBJECT_INT_DATA_ENUM(0), 1));
  EXPECT_TRUE(object.clear_data(platform::CGA_KIND_OBJECT_INT, 0));
  // Clearing the last id of a kind must leave no empty group behind, otherwise the object would
  // differ from a fresh one. The reader refuses an empty group in a text, too.
  EXPECT_EQ(object, CGA_OBJECT());
}

TEST(CgaObject, TextRoundTripsExactly) {
  const CGA_OBJECT object = full_object();
  const std::string text = object.to_text();
  const std::optional<CGA_OBJECT> back = CGA_OBJECT::from_text(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, object);
  // Writing the object again gives the same characters, so an object that is loaded and saved does
  // not change its text.
  EXPECT_EQ(back->to_text(), text);
  // Kinds without a value are left out of the text; only the type is always needed.
  EXPECT_EQ(CGA_OBJECT(5).to_text(), R"({"type":5})");
  // Every double reads back to the same bits, however many digits it needs.
  for (double v : {0.1, 1.0000000000000001e59, -2.5e-308, 4.9e-324, 1.7976931348623157e308, 1.0 / 3}) {
    CGA_OBJECT o;
    // The list includes the smallest and largest positive doubles, 4.9e-324 and
    // 1.7976931348623157e308, where a writer with too few digits or a careless parser fails first.
    ASSERT_TRUE(o.set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(7), v));
    const std::optional<CGA_OBJECT> read = CGA_OBJECT::from_text(o.to_text());
    ASSERT_TRUE(read.has_value()) << o.to_text();
    double got = 0;
    ASSERT_TRUE(read->get_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(7), &got));
    // Compared with == and not within a tolerance, because a difference in the last bit already
    // counts as a loss.
    EXPECT_EQ(got, v) << o.to_text();
    EXPECT_EQ(read->to_text(), o.to_text());
  }
}

// The other side of the bounds below: the ends of int and unsigned read back as themselves.
TEST(CgaObject, FieldsAtTheEndsOfTheirRangesRead) {
  // 4294967295 is 2^32 - 1. The next number, 4294967296, is among the refused texts below, so the
  // two tests fix the bound from both sides.
  for (unsigned value : {0u, 4294967295u}) {
    const std::string text = R"({"type":1,"uint":{"0":)" + std::to_string(value) + "}}";
    const std::optional<CGA_OBJECT> read = CGA_OBJECT::from_text(text);
    ASSERT_TRUE(read.has_value()) << text;
    // Starts at 1, which is neither of the two values, so a read that did nothing cannot pass.
    unsigned got = 1;
    EXPECT_TRUE(read->get_uint_data(CGA_OBJECT_UINT_DATA_ENUM(0), &got));
    EXPECT_EQ(got, value);
    EXPECT_EQ(read->to_text(), text);
  }
  // The refused neighbours are 2147483648 and -2147483649, each one step outside these two.
  for (int value : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    const std::string text = R"({"type":1,"int":{"0":)" + std::to_string(value) + "}}";
    const std::optional<CGA_OBJECT> read = CGA_OBJECT::from_text(text);
    ASSERT_TRUE(read.has_value()) << text;
    int got = 1;
    EXPECT_TRUE(read->get_int_data(CGA_OBJECT_INT_DATA_ENUM(0), &got));
    EXPECT_EQ(got, value);
    EXPECT_EQ(read->to_text(), text);
  }
}

TEST(CgaObject, TextsThatAreNoObjectAreRefused) {
  // Give a new entry a single fault, or another rule may refuse it and hide the one meant. Ids are
  // compared strictly as text: if 01 were read as 1, the object would be written back differently
  // and two spellings could name one field. Numbers out of range are refused rather than wrapped,
  // so 4294967296 must not turn into 0.
  const char* const texts[] = {
      "",
      "[]",
      R"({})",                                   // no type
      R"({"type":"3"})",                         // type of the wrong shape
      R"({"type":1,"colour":{"0":1}})",          // unknown field kind
      R"({"type":1,"int":{}})",                  // an empty kind
      R"({"type":1,"int":{"43":1}})",            // id beyond the kind
      R"({"type":1,"int":{"01":1}})",            // id with a leading zero
      R"({"type":1,"int":{"-1":1}})",
      R"({"type":1,"int":{"0":2147483648}})",    // beyond int
      R"({"type":1,"int":{"0":-2147483649}})",   // below int
      R"({"type":1,"uint":{"0":-1}})",
      R"({"type":1,"uint":{"0":4294967296}})",          // beyond unsigned
      R"({"type":1,"uint":{"0":18446744073709551615}})",
      R"({"type":1,"int":{"":1}})",                     // an empty id
      R"({"type":1,"int":{"1234567":1}})",              // more digits than any id has
      R"({"type":1,"int":{"4x":1}})",
      R"({"type":1,"int":{" 4":1}})",
      R"({"type":1,"bool":{"0":1}})",
      R"({"type":1,"float":{"0":"x"}})",
      R"({"type":1,"float":{"0":0.5}})",         // a float is a text
      R"({"type":1,"float":{"0":"0.5x"}})",
      R"({"type":1,"float":{"0":"inf"}})",
      R"({"type":1,"float":{"0":" 1"}})",
      R"({"type":1,"int_vec":{"0":[1,"x"]}})",
      R"({"type":1,"objptr":{"0":{"int":{"0":1}}}})",  // a held object without a type
      R"({"type":1,"int":{"0":1}} trailing)",
  };
  for (const char* text : texts) {
    EXPECT_FALSE(CGA_OBJECT::from_text(text).has_value()) << text;
  }
  // Nesting beyond the limit is refused rather than followed.
  std::string deep = R"({"type":0})";
  // Wraps the text from the inside out, 40 times. Each level is well formed and has a type, so
  // depth is the only reason left to refuse it. Without a limit, the depth of recursion would be
  // set by the input.
  for (int i = 0; i < 40; ++i) deep = R"({"type":0,"objptr":{"0":)" + deep + "}}";
  EXPECT_FALSE(CGA_OBJECT::from_text(deep).has_value());
}

class CgaObjectOnAtoms : public testing::Test {
 protected:
  // Needed because a schema stays with the type and not with the netlist. One left behind would
  // make the next test's writes fail for undeclared ids.
  void TearDown() override { platform::cga_clear_schema(kType); }
  static constexpr CDB_ATOM_TYPE kType = CDB_ATOM_DRAVON_FF_ENUM;
  CDB_ATOM_NETLIST m_netlist{"top"};
  CGA_INTERFACE m_cga{0};
};

TEST_F(CgaObjectOnAtoms, AnAtomKeepsItsObjectAndGivesCopies) {
  CDB_ATOM_NODE* atom = m_netlist.create_atom(kType, "ff", {}, {});
  const CGA_OBJECT object = full_object();
  EXPECT_FALSE(m_cga.has_object_data(atom, CGA_OBJECT_DATA_ENUM(1)));
  // With no object stored the result is a null pointer, not an empty object.
  EXPECT_EQ(m_cga.create_object(atom, CGA_OBJECT_DATA_ENUM(1)), nullptr);
  ASSERT_TRUE(m_cga.set_object_data(atom, CGA_OBJECT_DATA_ENUM(1), object));
  EXPECT_TRUE(m_cga.has_object_data(atom, CGA_OBJECT_DATA_ENUM(1)));
  // The caller owns the returned copy, and it is rebuilt from what the atom keeps. Equality here
  // therefore checks the way through the text as well.
  const std::unique_ptr<CGA_OBJECT> copy = m_cga.create_object(atom, CGA_OBJECT_DATA_ENUM(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(*copy, object);
  EXPECT_EQ(m_cga.get_data_ids(atom, platform::CGA_KIND_OBJECT), std::vector<int>{1});
  EXPECT_TRUE(m_cga.clear_object_data(atom, CGA_OBJECT_DATA_ENUM(1)));
  EXPECT_FALSE(m_cga.has_object_data(atom, CGA_OBJECT_DATA_ENUM(1)));
  EXPECT_FALSE(m_cga.set_object_data(nullptr, CGA_OBJECT_DATA_ENUM(1), object));
  EXPECT_FALSE(m_cga.set_object_data(atom, CGA_OBJECT_DATA_MAX, object));
  // A type whose schema lacks the id refuses it.
  ASSERT_TRUE(platform::cga_define_ids(kType, platform::CGA_KIND_OBJECT, {0}));
  // The same write succeeded above while the type had no schema. Now id 0 alone is declared, so id
  // 1 is refused and id 0 accepted.
  EXPECT_FALSE(m_cga.set_object_data(atom, CGA_OBJECT_DATA_ENUM(1), object));
  EXPECT_TRUE(m_cga.set_object_data(atom, CGA_OBJECT_DATA_ENUM(0), object));
}

TEST_F(CgaObjectOnAtoms, ObjectsAreSavedAndLoadedWithTheNetlist) {
  CDB_ATOM_NODE* atom = m_netlist.create_atom(kType, "ff", {}, {});
  ASSERT_TRUE(m_cga.set_object_data(atom, CGA_OBJECT_DATA_ENUM(3), full_object()));
  const std::string text = platform::cdb_netlist_to_json(m_netlist);
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "objects.json", &loaded, &error)) << error;
  // The netlist was saved with one atom, so it is at position 0. The interface is not tied to the
  // fixture's netlist and reads the loaded atom just as well.
  const std::unique_ptr<CGA_OBJECT> back = m_cga.create_object(loaded->raw_nodes().at(0), CGA_OBJECT_DATA_ENUM(3));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, full_object());
  // Saving the loaded netlist gives the same text, so nothing was lost, added or reordered on the
  // way.
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
}

TEST_F(CgaObjectOnAtoms, ADamagedTextGivesNoObject) {
  CDB_ATOM_NODE* atom = m_netlist.create_atom(kType, "ff", {}, {});
  *atom->ensure_attrs().emplace<std::string>(platform::CGA_KIND_OBJECT, 2) = R"({"type":1,"int":{"99":1}})";
  // The text was put straight into the store, past set_object_data, because no setter would
  // produce it: int id 99 is beyond the last one, 42. Type 42 here merely marks the out object so
  // that a change would show.
  CGA_OBJECT out(42);
  EXPECT_FALSE(m_cga.get_object_data(atom, CGA_OBJECT_DATA_ENUM(2), &out));
  EXPECT_EQ(out, CGA_OBJECT(42));
  EXPECT_EQ(m_cga.create_object(atom, CGA_OBJECT_DATA_ENUM(2)), nullptr);
  // Asks whether a readable object is there, not merely whether some text is stored, so has and
  // get agree.
  EXPECT_FALSE(m_cga.has_object_data(atom, CGA_OBJECT_DATA_ENUM(2)));
}

TEST_F(CgaObjectOnAtoms, TemporaryAtomsCarryTheirTypesPortsAndSchema) {
  // A RAM type with a built-in schema: every declared attribute is there, nothing else.
  const CDB_ATOM_TYPE ram = CDB_ATOM_DRAVON_MLAB_ENUM;
  // The caller owns the temporary atom, and temp->get() gives the atom inside it, which is valid
  // only while temp lives.
  std::unique_ptr<CGA_TEMPORARY_ATOM> temp = m_cga.create_temporary_atom(ram);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->get()->get_atom_type(), ram);
  for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
    const auto kind = static_cast<platform::CGA_KIND>(k);
    // Kinds whose value class is NONE are left out of the comparison.
    if (platform::cga_value_class(kind) == platform::CGA_VALUE_CLASS::NONE) continue;
    // Comparing whole lists works in both directions: a declared id that is missing fails, and so
    // does an extra one.
    EXPECT_EQ(m_cga.get_data_ids(temp.get()->get(), kind), platform::cga_defined_ids(ram, kind)) << k;
  }
  unsigned width = 99;
  // Declared attributes are present with a zero value, so the getter succeeds and overwrites the
  // 99.
  EXPECT_TRUE(m_cga.get_uint_data(temp->get(), CGA_UINT_DATA_WIDTH, &width));
  EXPECT_EQ(width, 0u);
  // Ports: every bit of every port of the type's primitive.
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(ram);
  ASSERT_NE(def, nullptr);
  const CVE_DODIWYG_TYPE primitive = def->get_wysiwyg_type();
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(primitive, 1);
  unsigned inputs = 0;
  unsigned outputs = 0;
  // Adds up widths and not ports, since each bit has its own slot: two input ports of widths 4 and
  // 1 would need 5 slots. A port that is not marked as output counts as an input.
  for (unsigned i = 0; i < WYS_INFO::get_port_map_size(primitive, 1); ++i) {
    (map[i].direction == CVE_DODIWYG_PORT_OUTPUT ? outputs : inputs) += map[i].width;
  }
  // Guards the comparison below, which would also pass with an empty port map and an atom without
  // slots.
  EXPECT_GT(inputs, 0u);
  EXPECT_EQ(temp->get()->iterm_slot_count(), inputs);
  EXPECT_EQ(temp->get()->oterm_slot_count(), outputs);

  // A type without a schema carries no attribute; a value that is no type gets no atom.
  std::unique_ptr<CGA_TEMPORARY_ATOM> plain = m_cga.create_temporary_atom(kType);
  ASSERT_NE(plain, nullptr);
  // Either no store at all or an empty one is accepted, as both mean that no attribute is present.
  EXPECT_TRUE(plain->get()->get_attrs() == nullptr || plain->get()->get_attrs()->empty());
  EXPECT_EQ(m_cga.create_temporary_atom(static_cast<CDB_ATOM_TYPE>(-1)), nullptr);
  // The maximum is itself not a type but the first number past them, so it is refused just like
  // -1.
  EXPECT_EQ(m_cga.create_temporary_atom(static_cast<CDB_ATOM_TYPE>(dsym_get_max_cdb_atom_type())), nullptr);
}

}  // namespace
