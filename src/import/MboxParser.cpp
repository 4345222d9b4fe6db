/*
 * Reads an mbox file with GMime and turns each parsed message into a plain C++ MailMessage.
 * ReadMbox owns the stream and parser through Ref handles and looks at the file's last byte to
 * detect a cut-off tail. It then passes each converted message to the caller's callback in file
 * order. convert collects sender, recipients, subject, date, the unfolded headers and the chosen
 * body, and UnquoteFromLines removes one level of ">From " quoting from that body.
 */
#include "import/MboxParser.h"

#include <gmime/gmime.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace vx::mbox {

namespace {

// call_once makes repeated or concurrent reads initialize GMime only once.
void initGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// Deleter for Ref<T>: drops one GObject reference when the handle goes, skipping null.
template <class T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Ref = std::unique_ptr<T, Unref<T>>;

// Takes over a GLib-allocated string: copies it, then frees the original with g_free; null gives
// "".
std::string owned(char* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// One string per address of the list, formatted by GMime with encoding off (FALSE); a null list
// gives an empty vector.
std::vector<std::string> addresses(InternetAddressList* list) {
  std::vector<std::string> out;
  if (!list) return out;
  const int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i)
    out.push_back(owned(
        internet_address_to_string(internet_address_list_get_address(list, i), nullptr, FALSE)));
  return out;
}

// Collapses every run of CR, LF, tab and space into one space and drops leading and trailing runs:
// "a\r\n\tb " becomes "a b". Null gives "".
std::string unfold(const char* raw) {
  std::string out;
  bool space = false;
  for (const char* p = raw ? raw : ""; *p; ++p) {
    if (*p == '\r' || *p == '\n' || *p == '\t' || *p == ' ') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += *p;
  }
  return out;
}

// The subtype compare ignores ASCII case, so "HTML" matches; a part without a content type gives
// false.
bool subtypeIs(GMimeObject* part, const char* subtype) {
  GMimeContentType* type = g_mime_object_get_content_type(part);
  const char* sub = type ? g_mime_content_type_get_media_subtype(type) : nullptr;
  return sub && g_ascii_strcasecmp(sub, subtype) == 0;
}

// The first HTML part among the top part and the parts one level below it; else the last plain
// part met on the way.
GMimeObject* findTextPart(GMimeObject* top, GMimeObject** other) {
  *other = nullptr;
  const auto visit = [other](GMimeObject* part) -> bool {
    if (subtypeIs(part, "html")) return true;
    if (subtypeIs(part, "plain")) *other = part;
    return false;
  };
  if (!top) return nullptr;
  // A single-part message is its own only candidate. In a multipart, a nested multipart's direct
  // parts are visited but not a multipart inside it, so mixed > alternative > text/html is found.
  if (!GMIME_IS_MULTIPART(top)) return visit(top) ? top : nullptr;
  GMimeMultipart* multi = GMIME_MULTIPART(top);
  for (int i = 0; i < g_mime_multipart_get_count(multi); ++i) {
    GMimeObject* part = g_mime_multipart_get_part(multi, i);
    if (GMIME_IS_MULTIPART(part)) {
      GMimeMultipart* inner = GMIME_MULTIPART(part);
      for (int j = 0; j < g_mime_multipart_get_count(inner); ++j) {
        GMimeObject* sub = g_mime_multipart_get_part(inner, j);
        if (!GMIME_IS_MULTIPART(sub) && visit(sub)) return sub;
      }
    } else if (visit(part)) {
      return part;
    }
  }
  return nullptr;
}

// Only text parts yield text; a null or non-text part gives "".
std::string partText(GMimeObject* part) {
  if (!part || !GMIME_IS_TEXT_PART(part)) return {};
  return owned(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
}

// Takes the whole From list as one string and the date, when present, as Unix seconds.
// extraHeaders receives every entry of the message's header list in list order as name, ": ",
// unfolded raw value and a newline. An HTML part wins over the remembered plain part, and either
// body is unquoted.
MailMessage convert(GMimeMessage* message) {
  MailMessage m;
  m.from = owned(internet_address_list_to_string(g_mime_message_get_from(message), nullptr, FALSE));
  m.to = addresses(g_mime_message_get_to(message));
  m.cc = addresses(g_mime_message_get_cc(message));
  if (const char* subject = g_mime_message_get_subject(message)) m.subject = subject;
  if (GDateTime* date = g_mime_message_get_date(message)) {
    m.hasDate = true;
    m.unixTime = g_date_time_to_unix(date);
  }
  GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
  const int count = headers ? g_mime_header_list_get_count(headers) : 0;
  for (int i = 0; i < count; ++i) {
    GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
    m.extraHeaders += g_mime_header_get_name(h);
    m.extraHeaders += ": ";
    m.extraHeaders += unfold(g_mime_header_get_raw_value(h));
    m.extraHeaders += '\n';
  }
  GMimeObject* other = nullptr;
  if (GMimeObject* html = findTextPart(g_mime_message_get_mime_part(message), &other)) {
    m.body = partText(html);
    m.bodyIsHtml = true;
  } else if (other) {
    m.body = partText(other);
  }
  m.body = UnquoteFromLines(m.body);
  return m;
}

}  // namespace

// Works line by line and keeps each line end; a line that starts with one or more '>' and then
// "From " loses its first '>'. ">>From x\n" becomes ">From x\n", while "From x" and ">Fromage"
// stay as they are. A last line without a newline runs to the end of the text.
std::string UnquoteFromLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    size_t q = start;
    while (q < end && text[q] == '>') ++q;
    const bool quoted = q > start && text.compare(q, 5, "From ") == 0;
    out.append(text, quoted ? start + 1 : start, end - (quoted ? start + 1 : start));
    start = end;
  }
  return out;
}

// When fopen fails, `opened` stays false and no callback runs. The size and the last byte are read
// before the file is rewound and handed to GMime.
ReadResult ReadMbox(const std::string& path, const std::function<bool(const MailMessage&)>& each,
                    const std::function<void(std::int64_t, std::int64_t)>& progress) {
  ReadResult result;
  initGMime();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return result;
  result.opened = true;
  std::fseek(file, 0, SEEK_END);
  const std::int64_t size = std::ftell(file);
  bool endsWithLineEnd = true;
  if (size > 0) {
    std::fseek(file, -1, SEEK_END);
    const int last = std::fgetc(file);
    endsWithLineEnd = last == '\n' || last == '\r';
  }
  std::fseek(file, 0, SEEK_SET);
  // The stream owns the FILE from here on.
  Ref<GMimeStream> stream(g_mime_stream_file_new(file));
  Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  // The mbox format makes the parser split the stream into messages at the "From " separator
  // lines.
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MBOX);
  while (!g_mime_parser_eos(parser.get())) {
    Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    // A message that cannot be built ends the reading; the messages already passed stay counted.
    if (!message) break;
    // A store cut off in the middle of a line ends at its last whole message.
    if (g_mime_parser_eos(parser.get()) && !endsWithLineEnd) {
      result.truncatedTail = true;
      break;
    }
    // Counts only messages that reach `each`, the cut-off tail excluded.
    ++result.messages;
    const bool go_on = each(convert(message.get()));
    // Progress is reported after every passed message, also the one whose callback asked to stop,
    // with the parser position after that message.
    if (progress) progress(g_mime_parser_tell(parser.get()), size);
    if (!go_on) break;
  }
  return result;
}

}  // namespace vx::mbox
