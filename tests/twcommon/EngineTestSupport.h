// Helpers for the engine tests: UTF-8 views of engine results and a compact
// rendering of hit locations.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "Engine.h"
#include "Text.h"

namespace vx::twc::test {

// Test names of table rows: the row's `name` with every other character than
// a letter or digit made '_'.
struct RowName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
      n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
  }
};

inline std::string u8(U16View s) { return toUtf8(s); }
inline U16 u16(std::string_view s) { return fromUtf8(s); }

inline std::string joined(const std::vector<U16>& v, const char* sep = "|") {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += u8(v[i]);
  }
  return out;
}

// "record.document:start-end/paragraph/sentence*frequency" per location.
inline std::string render(const std::vector<twExpressionLocation>& v) {
  std::string out;
  for (const auto& l : v) {
    if (!out.empty()) out += " ";
    out += std::to_string(l.RecordNo) + "." + std::to_string(l.DocumentNo) + ":" +
           std::to_string(l.ExpressionPosStart) + "-" + std::to_string(l.ExpressionPosEnd) + "/" +
           std::to_string(l.ParagraphNo) + "/" + std::to_string(l.SentenceNo);
    if (l.Frequency != 1.0) out += "*" + u8(formatNumber(l.Frequency));
  }
  return out;
}

// Frequencies of every category and leftover word as "NAME:freq" sorted by name.
inline std::string table(Instance& e) {
  std::string out;
  auto add = [&](const std::vector<U16>& names, bool leftover) {
    U16 items = join(names);
    auto f = e.frequencies(items, 0, 0, leftover);
    auto r = e.numberOfRecords(items, leftover);
    for (size_t i = 0; i < names.size(); ++i) {
      if (!out.empty()) out += " ";
      out += u8(names[i]) + ":" + u8(formatNumber(f[i]));
      if (r[i] != 1) out += "@" + std::to_string(r[i]);
    }
  };
  add(e.categories(), false);
  out += " |";
  add(e.leftovers(), true);
  return out;
}

}  // namespace vx::twc::test
