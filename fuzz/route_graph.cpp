// Routing graphs and block models: the input is read as the device file of a small one-device family; when it reads,
// the graph's queries must agree with each other (node ids, fan-outs mirroring fan-ins, edge graphs).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_place_hierarchy.h"
#include "platform/device/dev_route_info.h"
#include "tests/platform/device/route_fixture.h"

namespace {

// The small one-device family of the routing tests (part 9301).
const platform::DEV_DATA_INDEX& family() {
  // Built on the first call and kept for the life of the process, so later inputs pay only for
  // reading their own device text and the returned reference stays valid.
  static const std::shared_ptr<platform::DEV_DATA_INDEX> index = platform::test::route_index();
  platform::fuzz::check(index != nullptr, "the family reads");
  return *index;
}

// Walks the nodes of the die graph, comparing each element with the look-ups that should lead back
// to it, then follows its fan-outs. Elements are tallied by kind on the way, and the tally is held
// against the route's own counts at the end.
void check_graph(const PVKN_ROUTE_INFO& route) {
  using platform::fuzz::check;
  std::map<int, size_t> of_kind;
  for (size_t node = 0; node < route.get_number_of_elements(); ++node) {
    const unsigned gid = route.get_element_of_node(static_cast<int>(node));
    const PVKN_ROUTE_ELEMENT* element = route.get_route_element(gid);
    check(element != nullptr && element->get_node_id() == static_cast<int>(node), "a node's element has its id");
    check(route.get_global_id(PVKN_GRAPH_DIE, static_cast<int>(node)) == gid, "a die node's global id is its element");
    check(route.get_route_element_of_node(static_cast<int>(node)) == element, "the node look-up finds the element");
    if (element->get_element_enum() == DEV_ELEMENT_INVALID) {
      check(element->get_element_index() == -1, "an element without a kind has no index");
    } else {
      // Elements without a kind stay out of the tally, since they have no index within a kind
      // either.
      ++of_kind[element->get_element_enum()];
      check(element->get_element_index() >= 0 &&
                static_cast<size_t>(element->get_element_index()) < route.get_number_of_elements(element->get_element_enum()),
            "an element's index lies below its kind's count");
    }
    check(route.get_node_id(PVKN_GRAPH_DIE, gid) == static_cast<int>(node), "the die graph numbers every element");
    for (unsigned i = 0; i < element->get_fanout_size(); ++i) {
      const unsigned to = element->get_fanout(i);
      const PVKN_GRAPH_TYPE graph = element->get_fanout_graph(i);
      check(graph >= PVKN_GRAPH_GENERAL && graph <= k_pvkn_graph_last, "an edge lies in a top-level graph");
      check(route.get_top_level_graph_from_edge(gid, to, PVKN_ELEMENT_ROUTING) == graph, "the edge query agrees");
      // The source keeps its die node id in the edge's graph, while the target only needs some
      // valid id there.
      check(route.get_node_id(graph, gid) == static_cast<int>(node) && route.get_node_id(graph, to) >= 0,
            "both ends of an edge are nodes of its graph");
      // Fan-in is fetched afresh for each edge: if element 4 fans out to 9, the list of 9 must
      // contain 4.
      std::vector<unsigned> fanin;
      route.get_fanin(to, &fanin);
      bool listed = false;
      for (unsigned f : fanin) listed = listed || f == gid;
      check(listed, "a fan-out lists the element as fan-in");
    }
  }
  // Only kinds that were met are compared; a kind with no elements in this graph is not asked
  // about.
  for (const auto& [kind, count] : of_kind) {
    check(route.get_number_of_elements(static_cast<DEV_ELEMENT_ENUM>(kind)) == count, "a kind counts its elements");
  }
}

// The die view's block hierarchy agrees with the die: a block's top-level block has no parent and is
// its parent's top-level block too; the view gives every block its own kind.
void check_hierarchy(const DEV_DIE_INFO& die, const PVKN_DIE_INFO& view) {
  using platform::fuzz::check;
  const PVKN_PLACE_BLOCK_HIERARCHY_INFO* tree = view.get_place_info()->get_place_block_hierarchy_info();
  for (unsigned gid = 0; gid < die.get_number_of_blocks(); ++gid) {
    const unsigned top = tree->get_top_level_block_gid(gid);
    // Parents have lower ids than their children, so the top of a chain can never lie above the
    // block it was asked for.
    check(top <= gid && tree->get_parent_block_gid(top) == DEV_ILLEGAL_GLOBAL_ID, "a top-level block has no parent");
    const unsigned parent = tree->get_parent_block_gid(gid);
    check(parent == die.get_block(gid)->parent, "the hierarchy gives the die's parent");
    // A block without a parent is its own top. Otherwise the parent must have a lower id, which
    // rules out cycles, and the same top: with 5 under 3 and 3 under 0, blocks 5, 3 and 0 all
    // answer 0.
    check(parent == DEV_ILLEGAL_GLOBAL_ID ? top == gid : parent < gid && tree->get_top_level_block_gid(parent) == top,
          "a block shares its parent's top-level block");
    check(view.get_element_enum(gid) == die.get_block(gid)->element, "the die view gives a block's kind");
  }
  // Ids run from 0 to the count less one, so the count itself is the first id that all three
  // queries must turn down.
  const unsigned past = die.get_number_of_blocks();
  check(tree->get_top_level_block_gid(past) == DEV_ILLEGAL_GLOBAL_ID && tree->get_parent_block_gid(past) == DEV_ILLEGAL_GLOBAL_ID &&
            view.get_element_enum(past) == DEV_ELEMENT_INVALID,
        "an id past the die's blocks is no block");
}

}  // namespace

// Reads the text as a device of the fixture family, then checks whichever optional parts the
// accepted device carries: the routing graph with its die view, and the block model.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  const std::string_view text = fuzz::text_of(data, size);
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  const bool ok = dev_device_from_text(text, "fuzz.device.json", family(), 9301, &device, &error);
  // Covers both outcomes: acceptance must deliver a device, and refusal must fill in the error.
  fuzz::check(ok ? device != nullptr : !error.empty(), "a refused device text says why");
  if (!ok) fuzz::check_error_place(error, "fuzz.device.json", text);
  if (ok && device->get_route_info() != nullptr) {
    check_graph(*device->get_route_info());
    // Checked first because the next line dereferences the die view.
    fuzz::check(device->get_pvkn_die_info() != nullptr, "a device with routing data has a die view");
    check_hierarchy(*device->get_die_info(), *device->get_pvkn_die_info());
  }
  // The block model is tested apart from the routing data, as a device may have either one without
  // the other.
  if (ok && device->get_block_model() != nullptr) {
    for (const DBCM_INSTANCE& instance : device->get_block_model()->get_device()->get_instances()) {
      fuzz::check(!instance.get_name().empty() && device->get_die_info()->is_global_id_enabled(instance.get_block()),
                  "a block instance is named and stands on a die block");
    }
  }
  return 0;
}
