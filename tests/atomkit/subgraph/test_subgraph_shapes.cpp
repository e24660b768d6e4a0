// Netlist shapes that a file can hold, through the subgraph export and import: either the netlist
// reader refuses the shape, naming the file, line and column, or every export writes a document its
// import reads back, and the whole netlist comes back as it was written. The bundled example and a
// generated project meet the same checks in test_subgraph_designs.cpp.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/netlist/cdb_netlist_file.h"
#include "subgraph_fixture.h"
#include "subgraph_round_trip.h"
#include "tests/support/test_files.h"

namespace cut_subgraph_test {
namespace {

struct SHAPE {
  const char* name;
  std::string atoms;     // the atom lines of a netlist "top"
  const char* refused;   // the reader's error after "shape.json:<line>:<column>: "; null when it loads
  const char* place;     // the refused text's place: the first occurrence of this text in the file
  std::vector<std::string> written;  // texts the whole netlist's document holds (local walk)
};

std::string netlist_text(const std::string& atoms) {
  return R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)"
         "\n" + atoms + "\n]}}\n";
}

// Line and column (1-based, in bytes) of the first occurrence of `what`.
std::string place_of(const std::string& text, const std::string& what) {
  const size_t offset = text.find(what);
  if (offset == std::string::npos) return "nowhere";
  size_t line = 1, start = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line, start = i + 1;
  }
  return std::to_string(line) + ":" + std::to_string(offset - start + 1);
}

const SHAPE k_shapes[] = {
    // Port values the port tables do not name (boundary ports have them; a file may hold any value
    // up to 65534): a document writes their numbers, in edges, labels, dangling entries and usages.
    {"ports without a name",
     R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","wys":9,"in":[["DB_DATA_A",0],[61000,0,{"const":"vcc"}],[61001,2,{"inv":true,"global":true,"gtype":3,"usage":[62000]}]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}],[60000,0,{"fanout":[[1,1],[1,2]]}],[60000,1]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],[61000,0],[61000,1,{"usage":[65534]}]],"out":[["DB_REG_OUT",0]]})",
     nullptr, nullptr,
     {R"("data":"60000 0 61000 0 61000")", R"("data":"60000 0 61000 1 65534")",
      R"("metadata is_vcc":"61000 61000 0")", R"("metadata is_inverted":"61001 62000 2")",
      R"("metadata is_global":"61001 62000 2","metadata global_type":"GLOBAL_3")",
      R"({"name":"","type":"60000","literal_index":1})"}},
    // One port with two indexes, and two ports with one index, are distinct terms.
    {"one port at two indexes",
     R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0],[1,1],[1,2]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_DATA_IN",1],["DB_CLOCK",0]],"out":[["DB_REG_OUT",0]]})",
     nullptr, nullptr, {R"("data":"DB_COMB_OUT 0 DB_DATA_IN 1 DB_DATA_IN")"}},
    // Two levels of blackboxes: the boundary ports of the child netlists (their outputs of port 12
    // and 20, which the port tables do not name) are atoms of the walks with boundaries and the raw
    // walk, the blackboxes atoms of the local walk.
    {"blackboxes and boundary ports",
     R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"in_lut","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]},
{"id":1,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u1","wys":387,"in":[["DB_DATA_A",0],["DB_CLOCK",0,{"const":"gnd"}]],"out":[["DB_COMB_OUT",0,{"fanout":[[11,0]]}]],"child":{"name":"u1","flatten":1,"modifiable":true,"atoms":[
{"id":2,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u1|in0","wys":2,"boundary":["input",0],"out":[[12,0,{"fanout":[[5,0]]}]]},
{"id":3,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u1|in1","wys":2,"boundary":["input",1],"out":[["DB_PADIO",0,{"fanout":[[6,1]]}]]},
{"id":4,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u1|out0","wys":2,"boundary":["output",0],"in":[["DB_OBUF_IN",0]]},
{"id":5,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[6,0]]}]]},
{"id":6,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u2","wys":387,"in":[["DB_DATA_IN",0],["DB_CLOCK",0]],"out":[["DB_REG_OUT",0,{"fanout":[[4,0]]}]],"child":{"name":"u2","flatten":1,"modifiable":true,"atoms":[
{"id":7,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u2|in0","wys":2,"boundary":["input",0],"out":[[20,0,{"fanout":[[10,0]]}]]},
{"id":8,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u2|in1","wys":2,"boundary":["input",1],"out":[["DB_PADIO",0,{"fanout":[[10,1]]}]]},
{"id":9,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u2|out0","wys":2,"boundary":["output",0],"in":[["DB_IBUF_IN",0]]},
{"id":10,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[9,0]]}]]}
]}}
]}},
{"id":11,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"sink","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})",
     nullptr, nullptr, {R"("data":"HIERARCHY CDB_ATOM_BLACKBOX_ENUM")"}},
    // Names are bytes, in the netlist file and in a document alike: a name that is not valid UTF-8
    // is written as it is and read back unchanged.
    {"a name that is not valid UTF-8",
     "{\"id\":0,\"type\":\"CDB_ATOM_DRAVON_LCELL_COMB_ENUM\",\"name\":\"dr\xff" "av\xc3n\",\"wys\":9,\"in\":[[\"DB_DATA_A\",0]],\"out\":[[\"DB_COMB_OUT\",0,{\"fanout\":[[1,0]]}]]},\n"
     R"({"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0]],"out":[["DB_REG_OUT",0]]})",
     nullptr, nullptr, {"dr\xff" "av\xc3n"}},
    // A term listed twice would be one term to every lookup and two to the document's edges.
    {"an input listed twice, both fed by one output",
     R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0],[1,1]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_DATA_IN",0]],"out":[["DB_REG_OUT",0]]})",
     "atom 1: input DB_DATA_IN 0 is listed twice (slots 0 and 1)", R"("in":[["DB_DATA_IN",0],)", {}},
    {"an input listed twice, fed by two outputs",
     R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}],["DB_SUM_OUT",0,{"fanout":[[1,2]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[[61000,0],["DB_CLOCK",0],[61000,0]],"out":[["DB_REG_OUT",0]]})",
     "atom 1: input 61000 0 is listed twice (slots 0 and 2)", R"("in":[[61000)", {}},
    {"an output listed twice",
     R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}],["DB_COMB_OUT",0]]},
{"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0]],"out":[["DB_REG_OUT",0]]})",
     "atom 0: output DB_COMB_OUT 0 is listed twice (\"out\" 0 and \"out\" 1)", R"("out":)", {}},
};

class SubgraphShapes : public SUBGRAPH_TEST, public ::testing::WithParamInterface<SHAPE> {};

TEST_P(SubgraphShapes, AreRefusedByTheReaderOrTravel) {
  const SHAPE& shape = GetParam();
  const std::string text = netlist_text(shape.atoms);
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  std::string error;
  const bool loads = platform::cdb_netlist_from_json(text, "shape.json", &loaded, &error);
  if (shape.refused != nullptr) {
    EXPECT_FALSE(loads);
    EXPECT_EQ(error, "shape.json:" + place_of(text, shape.place) + ": " + shape.refused);
    return;
  }
  ASSERT_TRUE(loads) << error;
  loaded->set_namespace(ns());
  HDB_NAME_MGR names;
  CDB_ATOM_NETLIST parent("parent");
  parent.set_namespace(names.create_namespace("top"));
  const std::vector<std::string> wholes = expect_every_document_imports(*loaded, DEV_FAMILY_ENUM(52), &parent);
  ASSERT_FALSE(wholes.empty());
  for (const std::string& written : shape.written) EXPECT_NE(wholes.front().find(written), std::string::npos) << written;
  parent.set_namespace(nullptr);
  loaded->set_namespace(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, SubgraphShapes, ::testing::ValuesIn(k_shapes),
                         [](const ::testing::TestParamInfo<SHAPE>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace cut_subgraph_test
