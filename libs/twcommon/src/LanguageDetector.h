#pragma once
// Language guessing over libexttextcat's character n-gram models.
#include <string>
#include <string_view>

#include "Text.h"

namespace vx::twc {

class LanguageDetector {
 public:
  // The models listed by "fpdb.conf" in `folder` when that file is there,
  // else the system's models. Throws when no model set can be read.
  explicit LanguageDetector(const std::string& folder);
  ~LanguageDetector();
  LanguageDetector(const LanguageDetector&) = delete;
  LanguageDetector& operator=(const LanguageDetector&) = delete;

  // "<lower-case English name>\t<language code>" of the best-scoring model for
  // the first `maxChars` UTF-16 units of `text` (all of it when 0); empty when
  // the text is too short (under 25 bytes) or matches no model.
  U16 guess(U16View text, size_t maxChars) const;

 private:
  void* handle_ = nullptr;
};

// The lower-case English name of a language code ("fr" → "french"); the code
// itself when it is not known.
std::string LanguageNameOfCode(std::string_view code);

}  // namespace vx::twc
