// Message files: the text format's writer and reader, and the recorder of a run's messages.
#include "platform/messages/msg_report_file.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/base/ostrel_fstream.h"
#include "platform/messages/msg_sink.h"

namespace {

// Messages nest at most this many levels (a top-level message and its sub-messages): posting and freeing a message walk its tree recursively, so
// a file must not be able to ask for an arbitrarily deep one.
constexpr int kMaxDepth = 64;

// Turns trees of messages into a line-based text format and back, and records posted messages so
// that they can be written in it. The writer walks each tree parent first and gives every message
// its depth; the reader rebuilds the tree from those depths with a stack of open messages.
// Attribute records belong to the message record last read, so a message's attributes must come
// before its sub-messages. A closing count lets the reader notice missing messages. The recorder
// listens as a sink, builds the same kind of tree from the records it is handed, and stops
// listening before it writes.
struct FILE_TYPE_ROW {
  MSG_POST_TYPE type;
  const char* word;
};

// Reader and writer use the same rows, so a word written for a type reads back as that type.
constexpr FILE_TYPE_ROW kFileTypes[] = {
#define MSG_TYPE_ROW(type, text, file_word) {type, file_word},
#include "platform/messages/msg_types.def"
#undef MSG_TYPE_ROW
};

// The match is exact, case included; `*type` is left alone when no row fits.
bool file_type_from_word(std::string_view word, MSG_POST_TYPE* type) {
  for (const FILE_TYPE_ROW& row : kFileTypes) {
    if (word == row.word) {
      *type = row.type;
      return true;
    }
  }
  return false;
}

// A text in double quotes; every byte reads back as written.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Compared as unsigned: where char is signed, a byte of 0x80 or more would be negative and
    // pass for a control character. As it is, UTF-8 text goes out unchanged, while byte 0x07
    // becomes \x07.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Writes one message and then, recursively, its sub-messages. `count` grows by one for each
// message at whatever depth: a parent with two children gives depths 0, 1, 1 and a count of 3,
// which the end record repeats.
void append_message(std::string& out, const MSG_FILE_MSG& msg, int depth, size_t* count) {
  ++*count;
  out += "message " + std::to_string(depth) + ' ' + platform::msg_type_file_word(msg.get_real_type()) + ' ' +
         std::to_string(msg.get_id()) + ' ';
  append_quoted(out, msg.get_help_id());
  out += ' ';
  append_quoted(out, msg.get_text());
  out += '\n';
  // -1 is the level of a message that was never given one; leaving the record out makes the reader
  // keep that default.
  if (msg.get_severity_level() != -1) out += "severity " + std::to_string(msg.get_severity_level()) + '\n';
  if (!msg.get_hierarchy_path().empty()) {
    out += "path ";
    append_quoted(out, msg.get_hierarchy_path());
    out += '\n';
  }
  for (const auto& [type, value] : msg.get_tags()) {
    out += "tag " + std::to_string(static_cast<int>(type)) + ' ';
    append_quoted(out, value);
    out += '\n';
  }
  const auto& locations = msg.locations();
  for (size_t i = 0; i < locations.size(); ++i) {
    out += "location ";
    append_quoted(out, locations[i].source_text);
    out += ' ';
    append_quoted(out, locations[i].text1);
    out += ' ';
    append_quoted(out, locations[i].text2);
    // The word text and its three values appear only for a text schema, so a location line has
    // either four or eight words, and the reader tells the two forms apart by that number.
    if (const MSG_TEXT_LOCATION_SCHEMA* schema = msg.text_schema(i)) {
      out += " text ";
      append_quoted(out, schema->file());
      out += ' ' + std::to_string(schema->line()) + ' ' + std::to_string(schema->column());
    }
    out += '\n';
  }
  // Sub-messages come after all attributes of their parent: the reader gives an attribute to the
  // latest message, so a parent's tag written after a child would land on the child.
  for (auto it = msg.begin_submsg(); it != msg.end_submsg(); ++it) {
    append_message(out, static_cast<const MSG_FILE_MSG&>(**it), depth + 1, count);
  }
}

// One word of a line, with its escapes already resolved. `quoted` keeps the difference between a
// keyword and a text with the same letters; `column` is that of the opening quote for a quoted
// word.
struct WORD {
  std::string text;
  size_t column = 0;  // 1-based
  bool quoted = false;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the records of a message file, one line at a time, and keeps the first fault's place.
class READER {
 public:
  // The text is only viewed, so the caller keeps it alive while parsing; the file name is copied
  // for the error texts.
  READER(std::string_view text, const std::string& file) : m_text(text), m_file(file) {}

  bool parse(std::vector<std::unique_ptr<MSG_FILE_MSG>>* out);
  const std::string& error() const { return m_error; }

 private:
  bool next_line(std::vector<WORD>* words);
  bool split(std::string_view line, std::vector<WORD>* words);
  bool fail(size_t column, const std::string& what);
  bool expect_words(const std::vector<WORD>& words, size_t count, const char* shape);
  bool bare(const WORD& word, const char* what);
  bool quoted(const WORD& word, const char* what);
  template <class T>
  bool number(const WORD& word, T low, T high, const char* what, T* value);
  bool message_record(const std::vector<WORD>& words);
  bool location_record(const std::vector<WORD>& words);

  std::string_view m_text;
  std::string m_file;
  size_t m_pos = 0;
  size_t m_line = 0;
  // Empty until a fault is found. As next_line returns false both at the end of the text and on a
  // fault, callers look here to tell which it was.
  std::string m_error;

  // Owns the finished trees; the pointers in m_open lead into them and own nothing.
  std::vector<std::unique_ptr<MSG_FILE_MSG>> m_top;
  std::vector<MSG_FILE_MSG*> m_open;  // the innermost message at each depth
  // Messages read so far at all depths, to be compared with the end record.
  size_t m_count = 0;
  bool m_has_severity = false;
  bool m_has_path = false;
};

// Returns false in every case, so that callers can write `return fail(...)`. The place is as exact
// as is known: file, line and column, for example "a.txt:3:9: ...", without the column when it is
// 0, and with the file name alone before any line was read.
bool READER::fail(size_t column, const std::string& what) {
  if (m_line == 0) {
    m_error = m_file + ": " + what;
  } else {
    m_error = m_file + ':' + std::to_string(m_line) + (column ? ':' + std::to_string(column) : std::string()) +
              ": " + what;
  }
  return false;
}

// Reads the next line into words. A line counts only with its line end, so a file cut off in the
// middle of its last record is refused instead of being read with a shortened value.
bool READER::next_line(std::vector<WORD>* words) {
  if (m_pos >= m_text.size()) return false;
  const size_t end = m_text.find('\n', m_pos);
  // Counted before the check for the line end, so that the error names the unfinished line.
  ++m_line;
  if (end == std::string_view::npos) {
    m_pos = m_text.size();
    return fail(0, "the last line has no line end (the file is cut short)");
  }
  const std::string_view line = m_text.substr(m_pos, end - m_pos);
  m_pos = end + 1;
  return split(line, words);
}

// Splits a line at spaces, of which several in a row count as one. An empty pair of quotes still
// gives a word, with empty text. A carriage return before the line end is not skipped: it fails as
// a control character or as text after a closing quote.
bool READER::split(std::string_view line, std::vector<WORD>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    WORD word;
    word.column = i + 1;
    if (c == '"') {
      word.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i];
        const auto byte = static_cast<unsigned char>(d);
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        // The writer escapes these bytes, so a raw one cannot come from it.
        if (byte < 0x20 || byte == 0x7f) return fail(i + 1, "control character inside a quoted text");
        if (d != '\\') {
          word.text += d;
          ++i;
          continue;
        }
        if (i + 1 >= line.size()) return fail(i + 1, "backslash at the end of the line");
        const char e = line[i + 1];
        switch (e) {
          case '"': word.text += '"'; break;
          case '\\': word.text += '\\'; break;
          case 'n': word.text += '\n'; break;
          case 'r': word.text += '\r'; break;
          case 't': word.text += '\t'; break;
          case 'x': {
            // `i` stands on the backslash, so the digits are at i + 2 and i + 3; a digit beyond
            // the end of the line counts as invalid. For \x1f, high is 1 and low is 15, giving 1 *
            // 16 + 15 = 31.
            const int high = i + 2 < line.size() ? hex_value(line[i + 2]) : -1;
            const int low = i + 3 < line.size() ? hex_value(line[i + 3]) : -1;
            if (high < 0 || low < 0) return fail(i + 1, "\\x needs two hex digits");
            word.text += static_cast<char>(high * 16 + low);
            // Skips the two digits; the step after the switch skips the backslash and the x, four
            // characters in all.
            i += 2;
            break;
          }
          // A byte outside printable ASCII is shown as a question mark, to keep the error text
          // readable.
          default: return fail(i + 1, std::string("unknown escape \\") + (e >= 0x20 && e < 0x7f ? e : '?'));
        }
        i += 2;
      }
      if (!closed) return fail(word.column, "unterminated quoted text");
      // Words need a space between them, so two quoted texts standing directly side by side are an
      // error, not one text or two.
      if (i < line.size() && line[i] != ' ') return fail(i + 1, "text glued to a closing quote");
    } else {
      while (i < line.size() && line[i] != ' ') {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x20 || byte == 0x7f) return fail(i + 1, "control character");
        if (line[i] == '"') return fail(i + 1, "quote inside a word");
        word.text += line[i];
        ++i;
      }
    }
    words->push_back(std::move(word));
  }
  // A line of spaces alone is refused as well. Callers rely on this: after success words[0]
  // exists.
  if (words->empty()) return fail(0, "empty line");
  return true;
}

// Points at the first surplus word; when words are missing there is no column to name, and only
// the line is given.
bool READER::expect_words(const std::vector<WORD>& words, size_t count, const char* shape) {
  if (words.size() == count) return true;
  return fail(words.size() > count ? words[count].column : 0, std::string("expected ") + shape);
}

bool READER::bare(const WORD& word, const char* what) {
  return !word.quoted || fail(word.column, std::string(what) + " must not be quoted");
}

bool READER::quoted(const WORD& word, const char* what) {
  return word.quoted || fail(word.column, std::string(what) + " must be in double quotes");
}

// Reads a bare decimal number within low and high, both included. All of a word must be used:
// "12a" stops at the a and fails, "007" parses as 7 but differs from its canonical "7", and a
// value too large for T fails through `ec`. `*value` is written only on success.
template <class T>
bool READER::number(const WORD& word, T low, T high, const char* what, T* value) {
  if (!bare(word, what)) return false;
  const char* begin = word.text.data();
  const char* end = begin + word.text.size();
  T parsed{};
  const auto [ptr, ec] = std::from_chars(begin, end, parsed);
  // from_chars takes no '+', but would take "-0" and leading zeros: both are refused as not canonical.
  const bool canonical = word.text == std::to_string(parsed);
  if (ec != std::errc() || ptr != end || !canonical || parsed < low || parsed > high) {
    return fail(word.column, std::string(what) + " must be a decimal number from " + std::to_string(low) +
                                 " to " + std::to_string(high) + ", not \"" + word.text + "\"");
  }
  *value = parsed;
  return true;
}

// Reads a message record, hangs the message into the tree and makes it the one that following
// attribute records apply to.
bool READER::message_record(const std::vector<WORD>& words) {
  if (!expect_words(words, 6, "message <depth> <type> <id> \"<help id>\" \"<text>\"")) return false;
  int depth = 0;
  // A message may be at most one level deeper than the one before it. With messages open at depths
  // 0 and 1, m_open holds two and depths 0 to 2 are accepted; the first message of a file must
  // have depth 0. The cap of kMaxDepth - 1 allows depths up to 63, which makes 64 levels.
  const int deepest = std::min(static_cast<int>(m_open.size()), kMaxDepth - 1);
  if (!number(words[1], 0, deepest, "the depth", &depth)) return false;
  MSG_POST_TYPE type = MSG_TYPE_INFO;
  if (!bare(words[2], "the type")) return false;
  if (!file_type_from_word(words[2].text, &type)) {
    return fail(words[2].column, "unknown message type \"" + words[2].text +
                                     "\" (error, info, warning, extra_info or critical_warning)");
  }
  unsigned id = 0;
  if (!number(words[3], 0u, std::numeric_limits<unsigned>::max(), "the id", &id)) return false;
  if (!quoted(words[4], "the help id") || !quoted(words[5], "the text")) return false;
  auto msg = std::make_unique<MSG_FILE_MSG>(type, id, words[4].text, words[5].text);
  // Kept for m_open, since `msg` gives up its ownership in either branch below.
  MSG_FILE_MSG* raw = msg.get();
  if (depth == 0) {
    m_top.push_back(std::move(msg));
  } else {
    m_open[static_cast<size_t>(depth - 1)]->add_msg(msg.release());
  }
  // Closes the messages at this depth and below. With A, B, C open and a new D at depth 1, the
  // list shrinks to A and becomes A, D. The depth never exceeds the size, so resize cannot add
  // null entries.
  m_open.resize(static_cast<size_t>(depth));
  m_open.push_back(raw);
  ++m_count;
  // Severity and path may occur once per message, so both marks start afresh here.
  m_has_severity = false;
  m_has_path = false;
  return true;
}

// Reads a location for the innermost open message. The caller must have made sure that there is
// one, as m_open.back() is used without a check.
bool READER::location_record(const std::vector<WORD>& words) {
  if (words.size() != 4 && words.size() != 8) {
    return fail(words.size() > 4 ? words[4].column : 0,
                "expected location \"<source>\" \"<text1>\" \"<text2>\" [text \"<file>\" <line> <column>]");
  }
  for (size_t i = 1; i < 4; ++i) {
    if (!quoted(words[i], "a location text")) return false;
  }
  std::unique_ptr<MSG_TEXT_LOCATION_SCHEMA> schema;
  if (words.size() == 8) {
    if (words[4].quoted || words[4].text != "text") return fail(words[4].column, "expected the word text");
    int line = 0;
    int column = 0;
    if (!quoted(words[5], "the file") ||
        !number(words[6], 0, std::numeric_limits<int>::max(), "the line", &line) ||
        !number(words[7], 0, std::numeric_limits<int>::max(), "the column", &column)) {
      return false;
    }
    schema = std::make_unique<MSG_TEXT_LOCATION_SCHEMA>(words[5].text, line, column);
  }
  // The schema pointer is null for the four-word form. The message makes its own copy, so the
  // local schema may end with this call.
  m_open.back()->add_location(words[1].text, schema.get(), words[2].text, words[3].text);
  return true;
}

// Checks the header line, then takes one record per line until the text ends. The first fault
// stops the reading, and `*out` is set only when the whole file was accepted.
bool READER::parse(std::vector<std::unique_ptr<MSG_FILE_MSG>>* out) {
  std::vector<WORD> words;
  // No line and no error means the text is empty; otherwise next_line has already stored the
  // reason, which must not be overwritten.
  if (!next_line(&words)) return m_error.empty() ? fail(0, "the file is empty, not a message file") : false;
  if (words.size() != 2 || words[0].quoted || words[0].text != "kmsg_format") {
    return fail(1, "not a message file (expected kmsg_format " + std::to_string(k_kmsg_format_version) + ")");
  }
  int version = 0;
  // The range is wide on purpose: a well-formed but different version gets the clearer error below
  // instead of a complaint about the number.
  if (!number(words[1], 1, std::numeric_limits<int>::max(), "the format version", &version)) return false;
  if (version != k_kmsg_format_version) {
    return fail(words[1].column, "format version " + words[1].text + " is not supported (this program reads " +
                                     std::to_string(k_kmsg_format_version) + ")");
  }
  bool ended = false;
  while (next_line(&words)) {
    const WORD& keyword = words[0];
    // Tested before the keyword, so a second end record is refused like any other line.
    if (ended) return fail(keyword.column, "nothing may follow the end record");
    if (keyword.quoted) return fail(keyword.column, "a record starts with its keyword, not a quoted text");
    if (keyword.text == "message") {
      if (!message_record(words)) return false;
      continue;
    }
    if (keyword.text == "end") {
      size_t count = 0;
      if (!expect_words(words, 2, "end <message count>") ||
          !number(words[1], size_t{0}, std::numeric_limits<size_t>::max(), "the message count", &count)) {
        return false;
      }
      // Catches whole message records that were lost or added, which leave each remaining line
      // valid. Sub-messages count too.
      if (count != m_count) {
        return fail(words[1].column, "the end record counts " + words[1].text + " messages, the file holds " +
                                         std::to_string(m_count));
      }
      ended = true;
      continue;
    }
    const bool attribute = keyword.text == "severity" || keyword.text == "path" || keyword.text == "tag" ||
                           keyword.text == "location";
    if (!attribute) return fail(keyword.column, "unknown record \"" + keyword.text + "\"");
    // From here on m_open.back() is valid, both for the branches below and for location_record.
    if (m_open.empty()) return fail(keyword.column, "a " + keyword.text + " record before any message");
    MSG_FILE_MSG* msg = m_open.back();
    if (keyword.text == "severity") {
      int level = 0;
      if (m_has_severity) return fail(keyword.column, "the message has a severity level already");
      if (!expect_words(words, 2, "severity <level>") ||
          !number(words[1], 0, std::numeric_limits<int>::max(), "the severity level", &level)) {
        return false;
      }
      msg->set_severity_level(level);
      m_has_severity = true;
    } else if (keyword.text == "path") {
      if (m_has_path) return fail(keyword.column, "the message has a hierarchy path already");
      if (!expect_words(words, 2, "path \"<hierarchy path>\"") || !quoted(words[1], "the path")) return false;
      msg->set_hierarchy_path(words[1].text);
      m_has_path = true;
    } else if (keyword.text == "tag") {
      int type = 0;
      // The value is cast to the enum afterwards, so the range check has to come first. Unlike
      // severity and path, tags may repeat and are added in file order.
      if (!expect_words(words, 3, "tag <type> \"<value>\"") ||
          !number(words[1], static_cast<int>(MSG_TAG_HIERARCHY_PATH), static_cast<int>(MSG_TAG_SOURCE_FILE),
                  "the tag type", &type) ||
          !quoted(words[2], "the tag value")) {
        return false;
      }
      msg->add_tag(static_cast<MSG_TAG_TYPE>(type), words[2].text);
    } else if (!location_record(words)) {
      return false;
    }
  }
  // The loop also ends when next_line fails; that error is kept and not replaced by the one about
  // a missing end record.
  if (!m_error.empty()) return false;
  if (!ended) return fail(0, "the file ends without its end record (the file is cut short)");
  *out = std::move(m_top);
  return true;
}

}  // namespace

// The text is stored as given and not passed through fill_args: it was filled before it was
// written, so percent signs and slashes in it are plain characters now.
MSG_FILE_MSG::MSG_FILE_MSG(MSG_POST_TYPE type, unsigned id, const std::string& help_id, const std::string& text)
    : MSG_POST(nullptr), m_type(type) {
  m_text = text;
  m_id_name = help_id;
  set_id(id);
}

// Gives null for an index out of range, a location without a schema and a schema of another type.
// The type test is what makes the static_cast valid.
const MSG_TEXT_LOCATION_SCHEMA* MSG_FILE_MSG::text_schema(size_t index) const {
  const auto& all = locations();
  if (index >= all.size() || all[index].schema == nullptr) return nullptr;
  if (all[index].schema->get_location_type() != MSG_LOCATION_TEXT) return nullptr;
  return static_cast<const MSG_TEXT_LOCATION_SCHEMA*>(all[index].schema.get());
}

bool MSG_REPORT_FILE::parse_messages(std::string_view text, const std::string& file_name) {
  READER reader(text, file_name);
  // Parsed into a local list, so after a failure the messages held before are still there; success
  // replaces them.
  std::vector<std::unique_ptr<MSG_FILE_MSG>> messages;
  if (!reader.parse(&messages)) {
    m_last_error = reader.error();
    return false;
  }
  m_messages = std::move(messages);
  m_last_error.clear();
  return true;
}

bool MSG_REPORT_FILE::read_messages(MSG_REPORT* report) {
  std::string text;
  std::string reason;
  if (!platform::read_file_text(m_file_name, &text, &reason)) {
    m_last_error = m_file_name + ": cannot read the file" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  if (!parse_messages(text, m_file_name)) return false;
  for (const auto& msg : m_messages) msg->set_report(report);
  return true;
}

// The closing count is known only once all trees are written, so it comes last. Without messages
// the text is the header line followed by "end 0".
std::string MSG_REPORT_FILE::to_text() const {
  std::string out = "kmsg_format " + std::to_string(k_kmsg_format_version) + '\n';
  size_t count = 0;
  for (const auto& msg : m_messages) append_message(out, *msg, 0, &count);
  out += "end " + std::to_string(count) + '\n';
  return out;
}

bool MSG_REPORT_FILE::write_messages() {
  std::string error;
  if (!platform::write_file_atomic(m_file_name, to_text(), &error)) {
    m_last_error = error;
    return false;
  }
  m_last_error.clear();
  return true;
}

namespace platform {

// Null for a type without a row; the recorder uses this to choose a type that can be written.
const char* msg_type_file_word(MSG_POST_TYPE type) {
  for (const FILE_TYPE_ROW& row : kFileTypes) {
    if (row.type == type) return row.word;
  }
  return nullptr;
}

MSG_FILE_RECORDER::MSG_FILE_RECORDER() {
  // The sink keeps a pointer to this object, so it has to be removed before the object goes; the
  // destructor does so through stop.
  m_sink = msg_add_sink([this](const MSG_RECORD& record) { this->record(record); });
}

MSG_FILE_RECORDER::~MSG_FILE_RECORDER() { stop(); }

// May be called repeatedly: after the first call m_sink is -1 and nothing is removed again.
// Messages posted later are not recorded.
void MSG_FILE_RECORDER::stop() {
  if (m_sink >= 0) msg_remove_sink(m_sink);
  m_sink = -1;
}

// Copies one dispatched record into a file message and places it in the tree by its depth, with
// m_open used as in the reader.
void MSG_FILE_RECORDER::record(const MSG_RECORD& record) {
  // The dispatcher hands a tree over parent first, each sub-message one level deeper than its parent.
  const auto depth = static_cast<size_t>(record.depth);
  // A record with no open parent is dropped, as is one at depth 64 or more, which the reader would
  // refuse. Sub-messages of a message that is too deep are deeper still and drop out with it.
  if (depth > m_open.size() || depth >= static_cast<size_t>(kMaxDepth)) return;
  MSG_POST_TYPE type = record.type;
  // A type without a file word could not be written, so it is recorded as an info.
  if (msg_type_file_word(type) == nullptr) type = MSG_TYPE_INFO;
  auto msg = std::make_unique<MSG_FILE_MSG>(type, record.id, record.id_name, record.text);
  if (record.severity_level >= 0) msg->set_severity_level(record.severity_level);
  msg->set_hierarchy_path(record.hierarchy_path);
  for (const auto& [tag, value] : record.tags) msg->add_tag(tag, value);
  for (const MSG_RECORD_LOCATION& location : record.location_details) {
    // Only text schemas have a form in the file; other schemas keep their source text.
    std::unique_ptr<MSG_LOCATION_SCHEMA> schema;
    if (location.schema && location.schema->get_location_type() == MSG_LOCATION_TEXT) {
      schema = location.schema->clone();
    }
    msg->add_location(location.source_text, schema.get(), location.text1, location.text2);
  }
  MSG_FILE_MSG* raw = msg.get();
  if (depth == 0) {
    m_file.add_message(std::move(msg));
  } else {
    m_open[depth - 1]->add_msg(msg.release());
  }
  // The parent at depth - 1 stays open for further sub-messages, while earlier messages at this
  // depth or deeper are closed.
  m_open.resize(depth);
  m_open.push_back(raw);
}

// Ends the recording first, so the text covers what was posted up to this call. Since the messages
// are kept, the same recording can be written again elsewhere.
bool MSG_FILE_RECORDER::write(const std::string& path, std::string* error) {
  stop();
  // The recorder keeps its messages; the writer needs only their text.
  return write_file_atomic(path, m_file.to_text(), error);
}

bool MSG_FILE_RECORDER::write(const DIR_HANDLE& dir, const std::string& name, std::string* error) {
  stop();
  return write_file_atomic(dir, name, m_file.to_text(), error);
}

// Hands `may_replace` and `kept` on to the file writer unchanged; the recording is stopped and
// turned into text whatever the outcome there.
bool MSG_FILE_RECORDER::write(const DIR_HANDLE& dir, const std::string& name, const std::function<bool()>& may_replace,
                              bool* kept, std::string* error) {
  stop();
  return write_file_atomic(dir, name, m_file.to_text(), may_replace, kept, error);
}

}  // namespace platform
