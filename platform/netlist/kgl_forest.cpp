// The routing-element network dump: a line per node, trees depth first, children indented.
#include "platform/netlist/kgl_forest.h"

#include <ostream>
#include <sstream>

#include "platform/base/ostrel_fstream.h"

namespace platform {

namespace {

// Depth first with an explicit stack, so a long chain cannot exhaust the call stack.
void dump_tree(std::ostream& out, const KGL::FOREST<int, int>& network, int root) {
  std::vector<std::pair<int, int>> stack{{root, 0}};  // node, depth
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << "node " << id << " value "
        << network.value(id);
    if (network.parent(id) != KGL::FOREST<int, int>::k_no_parent) out << " edge " << network.edge(id);
    out << "\n";
    const std::vector<int>& children = network.children(id);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
}

}  // namespace

void cdb_re_dump_network(std::ostream& out, const KGL::FOREST<int, int>& network) {
  out << "re_network 1\n";
  out << "nodes " << network.live_count() << " trees " << network.roots().size() << "\n";
  for (const int root : network.roots()) {
    out << "tree " << root << "\n";
    dump_tree(out, network, root);
  }
}

bool cdb_re_dump_network(const std::string& file_name, const KGL::FOREST<int, int>& network,
                         std::string* error) {
  std::ostringstream text;
  cdb_re_dump_network(text, network);
  return write_file_atomic(file_name, text.str(), error);
}

}  // namespace platform
