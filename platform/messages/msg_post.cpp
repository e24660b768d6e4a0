// Message objects: filling stored texts, locations, sub-messages and posting.
#include "platform/messages/msg_post.h"

#include <atomic>
#include <charconv>
#include <cstring>

#include "platform/messages/msg_sink.h"

namespace {

std::atomic<int> g_source_id{-1};

// One placeholder of a stored text: "%<n>!<kind>!".
struct PLACEHOLDER {
  size_t begin = 0;
  size_t end = 0;  // one past the closing '!'
  int number = 0;
  char kind = 's';
};

// Parses the placeholder that starts at text[pos] == '%'; false when it is a bare percent sign.
bool parse_placeholder(std::string_view text, size_t pos, PLACEHOLDER& out) {
  size_t i = pos + 1;
  int number = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
    number = number * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || number == 0 || i + 2 >= text.size()) return false;
  if (text[i] != '!' || text[i + 2] != '!') return false;
  const char kind = text[i + 1];
  if (kind != 's' && kind != 'd') return false;
  out = {pos, i + 3, number, kind};
  return true;
}

// Splits "text/IDNAME" at the last slash.
void split_stored(std::string_view stored, std::string_view& body, std::string& id_name) {
  const auto slash = stored.rfind('/');
  if (slash == std::string_view::npos) {
    body = stored;
    id_name.clear();
  } else {
    body = stored.substr(0, slash);
    id_name.assign(stored.substr(slash + 1));
  }
}

std::vector<PLACEHOLDER> scan(std::string_view body) {
  std::vector<PLACEHOLDER> out;
  for (size_t pos = body.find('%'); pos != std::string_view::npos; pos = body.find('%', pos + 1)) {
    PLACEHOLDER p;
    if (parse_placeholder(body, pos, p)) {
      out.push_back(p);
      pos = p.end - 1;
    }
  }
  return out;
}

// Substitutes each placeholder with the rendered argument of its number.
std::string substitute(std::string_view body, const std::vector<PLACEHOLDER>& placeholders,
                       const std::vector<std::string>& values) {
  std::string text;
  text.reserve(body.size() + 32);
  size_t copied = 0;
  for (const auto& p : placeholders) {
    text.append(body.substr(copied, p.begin - copied));
    const auto index = static_cast<size_t>(p.number - 1);
    if (index < values.size()) text += values[index];
    copied = p.end;
  }
  text.append(body.substr(copied));
  return text;
}

// The most characters a 64-bit integer takes in decimal, its sign included.
constexpr size_t k_max_digits = 20;

// An argument as its placeholder shows it: a text as it is, an integer in decimal.
void append_arg(std::string& out, const MSG_ARG& arg) {
  if (arg.is_text) {
    out.append(arg.text);
    return;
  }
  char digits[k_max_digits];
  const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, arg.value);
  out.append(digits, done.ptr);
}

}  // namespace

void MSG_BASE::fill_args(const char* stored_text, ...) {
  va_list args;
  va_start(args, stored_text);
  fill_args_v(stored_text, args);
  va_end(args);
}

void MSG_BASE::fill_args_v(const char* stored_text, va_list args) {
  if (is_null() || stored_text == nullptr) return;
  std::string_view body;
  split_stored(stored_text, body, m_id_name);
  const auto placeholders = scan(body);
  int highest = 0;
  for (const auto& p : placeholders) highest = std::max(highest, p.number);
  // The kind of each number is that of its first use; numbers that never occur are texts.
  std::vector<char> kinds(static_cast<size_t>(highest), 's');
  std::vector<bool> seen(static_cast<size_t>(highest), false);
  for (const auto& p : placeholders) {
    const auto index = static_cast<size_t>(p.number - 1);
    if (!seen[index]) kinds[index] = p.kind, seen[index] = true;
  }
  std::vector<std::string> values(static_cast<size_t>(highest));
  for (size_t i = 0; i < values.size(); ++i) {
    if (kinds[i] == 'd') {
      values[i] = std::to_string(va_arg(args, int));
    } else {
      const char* text = va_arg(args, const char*);
      values[i] = text ? text : "";
    }
  }
  m_text = substitute(body, placeholders, values);
}

void MSG_BASE::fill_args_list(const char* stored_text, std::span<const MSG_ARG> args) {
  if (is_null() || stored_text == nullptr) return;
  std::string_view body;
  split_stored(stored_text, body, m_id_name);
  // One pass over the text, each placeholder replaced by its argument where it stands (what scan and
  // substitute give): every user error a query posts is filled here, so no list is made on the way.
  size_t room = body.size();
  for (const auto& arg : args) room += arg.is_text ? arg.text.size() : k_max_digits;
  m_text.clear();
  m_text.reserve(room);
  size_t copied = 0;
  for (size_t pos = body.find('%'); pos != std::string_view::npos; pos = body.find('%', pos + 1)) {
    PLACEHOLDER p;
    if (!parse_placeholder(body, pos, p)) continue;
    m_text.append(body.substr(copied, p.begin - copied));
    const auto index = static_cast<size_t>(p.number - 1);
    if (index < args.size()) append_arg(m_text, args[index]);
    copied = p.end;
    pos = p.end - 1;
  }
  m_text.append(body.substr(copied));
}

const char* msg_type_string(MSG_POST_TYPE type) {
  struct ROW {
    MSG_POST_TYPE type;
    const char* text;
  };
  static constexpr ROW k_rows[] = {
#define MSG_TYPE_ROW(type, text, file_word) {type, text},
#include "platform/messages/msg_types.def"
#undef MSG_TYPE_ROW
  };
  for (const ROW& row : k_rows) {
    if (row.type == type) return row.text;
  }
  return "Info";
}

MSG_POST::~MSG_POST() = default;

void MSG_POST::add_location(const std::string& source_text, MSG_LOCATION_SCHEMA* schema, const std::string& text1,
                            const std::string& text2) {
  m_locations.push_back(MSG_LOCATION{source_text, schema ? schema->clone() : nullptr, text1, text2});
}

bool MSG_POST::add_msg(MSG_POST* msg) {
  if (msg == nullptr) return false;
  m_sub_messages.emplace_back(msg);
  return true;
}

bool MSG_POST::post() {
  platform::msg_dispatch(*this);
  return true;
}

int MSG_POST::get_s_source_id() { return g_source_id.load(); }
void MSG_POST::set_s_source_id(int id) { g_source_id.store(id); }
