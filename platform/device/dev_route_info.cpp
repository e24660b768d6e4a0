// The "routing" section of device files and the routing-graph queries.
#include "platform/device/dev_route_info.h"

#include <boost/json.hpp>
#include <string>

#include "platform/device/dev_device.h"
#include "platform/device/dev_json.h"

unsigned PVKN_ROUTE_INFO::get_blc_place_block_gid(unsigned gid) const {
  const auto it = m_elements.find(gid);
  return it == m_elements.end() ? DEV_ILLEGAL_GLOBAL_ID : it->second.block;
}

unsigned PVKN_ROUTE_INFO::get_block_icd_port_gid(unsigned block_gid, std::string_view port_name) const {
  const auto it = m_ports.find(std::make_pair(block_gid, std::string(port_name)));
  return it == m_ports.end() ? DEV_ILLEGAL_GLOBAL_ID : it->second;
}

void PVKN_ROUTE_INFO::get_fanin(unsigned gid, std::vector<unsigned>* out) const {
  out->clear();
  const auto it = m_elements.find(gid);
  if (it != m_elements.end()) *out = it->second.fanin;
}

int PVKN_ROUTE_INFO::get_unoc_channel(unsigned block_gid) const {
  const auto it = m_unoc_channels.find(block_gid);
  return it == m_unoc_channels.end() ? -1 : it->second;
}

namespace platform {

class DEV_ROUTE_INFO_BUILDER {
 public:
  DEV_ROUTE_INFO_BUILDER(const DEV_JSON_CHECK& check, const DEV_DIE_INFO& die) : m_check(check), m_die(die) {}

  bool read(const boost::json::value& section, std::unique_ptr<PVKN_ROUTE_INFO>* out) {
    const boost::json::object* object = m_check.object(section, "\"routing\"");
    if (object == nullptr || !m_check.known_keys(*object, {"elements", "unoc_channels"}, "\"routing\"")) return false;
    m_route = std::make_unique<PVKN_ROUTE_INFO>();
    if (const boost::json::value* elements = DEV_JSON_CHECK::find(section, "elements")) {
      if (!read_elements(*elements)) return false;
    }
    if (const boost::json::value* channels = DEV_JSON_CHECK::find(section, "unoc_channels")) {
      if (!read_channels(*channels)) return false;
    }
    *out = std::move(m_route);
    return true;
  }

 private:
  bool block(const boost::json::value& value, std::string_view what, unsigned* out) const {
    int64_t n = 0;
    if (!m_check.integer(value, what, 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
    if (n >= m_die.get_number_of_blocks()) {
      return m_check.fail(value, std::string(what) + " " + std::to_string(n) + " is no block: the die has " +
                                     std::to_string(m_die.get_number_of_blocks()) + " blocks");
    }
    *out = static_cast<unsigned>(n);
    return true;
  }

  bool read_elements(const boost::json::value& value) {
    const boost::json::array* list = m_check.array(value, "\"elements\"");
    if (list == nullptr) return false;
    // Fan-ins may name elements listed later; they are checked once all are known.
    std::vector<std::pair<unsigned, const boost::json::value*>> fanins;
    for (const boost::json::value& item : *list) {
      const boost::json::array* fields = m_check.array(item, "a routing element");
      if (fields == nullptr) return false;
      if (fields->size() != 3 && fields->size() != 4) {
        return m_check.fail(item, "a routing element is [gid, block, [fan-in, ...]] or [gid, block, [fan-in, ...], port]");
      }
      int64_t n = 0;
      if (!m_check.integer((*fields)[0], "a routing element's gid", 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
      const auto gid = static_cast<unsigned>(n);
      if (gid < m_die.get_number_of_blocks()) {
        return m_check.fail((*fields)[0], "routing element " + std::to_string(gid) +
                                              " takes the gid of a die block: routing gids start at " +
                                              std::to_string(m_die.get_number_of_blocks()));
      }
      PVKN_ROUTE_INFO::ELEMENT element;
      if (!block((*fields)[1], "the block of a routing element", &element.block)) return false;
      const boost::json::array* fanin = m_check.array((*fields)[2], "a routing element's fan-in");
      if (fanin == nullptr) return false;
      for (const boost::json::value& f : *fanin) {
        if (!m_check.integer(f, "a fan-in gid", 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
        element.fanin.push_back(static_cast<unsigned>(n));
        fanins.emplace_back(static_cast<unsigned>(n), &f);
      }
      if (fields->size() == 4) {
        std::string port;
        if (!m_check.string((*fields)[3], "a port name", &port)) return false;
        if (port.empty()) return m_check.fail((*fields)[3], "a port name must not be empty");
        if (!m_route->m_ports.emplace(std::make_pair(element.block, port), gid).second) {
          return m_check.fail((*fields)[3], "block " + std::to_string(element.block) + " has two ports named " +
                                                dev_json_quote(port));
        }
      }
      if (!m_route->m_elements.emplace(gid, std::move(element)).second) {
        return m_check.fail((*fields)[0], "routing element " + std::to_string(gid) + " is listed twice");
      }
    }
    for (const auto& [gid, where] : fanins) {
      if (!m_route->is_routing_element(gid)) {
        return m_check.fail(*where, "fan-in " + std::to_string(gid) + " is no routing element");
      }
    }
    return true;
  }

  bool read_channels(const boost::json::value& value) {
    const boost::json::array* list = m_check.array(value, "\"unoc_channels\"");
    if (list == nullptr) return false;
    for (const boost::json::value& item : *list) {
      const boost::json::array* fields = m_check.array(item, "a uNOC channel");
      if (fields == nullptr) return false;
      if (fields->size() != 2) return m_check.fail(item, "a uNOC channel is [block, channel]");
      unsigned gid = 0;
      if (!block((*fields)[0], "the block of a uNOC channel", &gid)) return false;
      int64_t channel = 0;
      if (!m_check.integer((*fields)[1], "a uNOC channel", 0, 1'000'000, &channel)) return false;
      if (!m_route->m_unoc_channels.emplace(gid, static_cast<int>(channel)).second) {
        return m_check.fail((*fields)[0], "block " + std::to_string(gid) + " has two uNOC channels");
      }
    }
    return true;
  }

  const DEV_JSON_CHECK& m_check;
  const DEV_DIE_INFO& m_die;
  std::unique_ptr<PVKN_ROUTE_INFO> m_route;
};

bool dev_read_route_info(const DEV_JSON_CHECK& check, const boost::json::value& root, const DEV_DIE_INFO& die,
                         std::unique_ptr<PVKN_ROUTE_INFO>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "routing");
  if (section == nullptr) return true;
  return DEV_ROUTE_INFO_BUILDER(check, die).read(*section, out);
}

}  // namespace platform
