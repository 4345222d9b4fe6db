#pragma once
// Messages of an mbox mail store, streamed by GMime's mbox parser: headers decoded (RFC 2047),
// text parts decoded to UTF-8, ">From " quoting of body lines undone. No Qt here: GLib's names
// and Qt's keywords stay apart.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx::mbox {

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::string subject;
  bool hasDate = false;
  std::int64_t unixTime = 0;  // seconds since 1970 (UTC), when hasDate
  // Headers the message keeps beyond the decoded ones, one per line ("Received: ..."), unfolded.
  std::string extraHeaders;
  // The HTML part when there is one (bodyIsHtml), else the plain part; empty when neither.
  std::string body;
  bool bodyIsHtml = false;
};

struct ReadResult {
  bool opened = false;
  std::int64_t messages = 0;
  bool truncatedTail = false;  // the file ended inside a message, which was left out
};

// Calls `each` for every whole message in file order; `each` returns false to stop. `progress`
// receives the byte position and the file size after each message (may be empty).
ReadResult ReadMbox(const std::string& path, const std::function<bool(const MailMessage&)>& each,
                    const std::function<void(std::int64_t, std::int64_t)>& progress = {});

// Body lines quoted as ">From ", ">>From " ... lose one ">".
std::string UnquoteFromLines(const std::string& text);

}  // namespace vx::mbox
