// UTF-16 <-> UTF-8 for the entry points. Unpaired surrogates and malformed
// UTF-8 become U+FFFD, so every input has a defined result.
#pragma once
#include <string>
#include <string_view>

namespace twlb {

std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view bytes);
// A null pointer reads as "".
std::u16string fromC(const char16_t* text);

}  // namespace twlb
