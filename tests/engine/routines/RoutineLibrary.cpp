// A small routine library for the tests. Functions take the input text, an
// output buffer and the buffer's length in UTF-16 units.
#include <cstdint>

#define ROUTINE extern "C" __attribute__((visibility("default")))

// ASCII letters upper-cased, as much as fits, NUL-terminated when room is left.
ROUTINE void VXUpper(const char16_t* in, char16_t* out, int32_t length) {
  int32_t i = 0;
  for (; in[i] && i < length; ++i)
    out[i] = (in[i] >= u'a' && in[i] <= u'z') ? char16_t(in[i] - u'a' + u'A') : in[i];
  if (i < length) out[i] = 0;
}

// Fills the whole buffer and writes no NUL.
ROUTINE void VXFill(const char16_t*, char16_t* out, int32_t length) {
  for (int32_t i = 0; i < length; ++i) out[i] = u'x';
}

// Writes nothing at all.
ROUTINE void VXNothing(const char16_t*, char16_t*, int32_t) {}

// Writes the buffer length it was given, in decimal.
ROUTINE void VXLength(const char16_t*, char16_t* out, int32_t length) {
  char digits[16];
  int n = 0;
  int32_t value = length;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  int32_t i = 0;
  while (n > 0 && i < length) out[i++] = char16_t(digits[--n]);
  if (i < length) out[i] = 0;
}

// Not offered in the settings dialog: the name lacks the "VX" prefix.
ROUTINE void helperWithoutPrefix(const char16_t*, char16_t*, int32_t) {}
