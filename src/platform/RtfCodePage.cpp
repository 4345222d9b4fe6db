/*
 * Decodes RTF text bytes of a Windows code page into UTF-16 through iconv, and maps RTF font
 * charsets to code pages. A decoder starts from the Windows-1252 table given by ansiToUnicode for
 * all 256 bytes. Code page 1252, code pages of zero or below, and code pages iconv cannot open
 * keep that table; an unopenable one then reports itself as 1252. Multi-byte code pages keep their
 * iconv handle open for decode and close it in the destructor. Other code pages have their upper
 * half of the table filled byte by byte from iconv, and the handle is closed at once.
 */
#include "platform/RtfCodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/AnsiCodec.h"

namespace vx::rtf {
namespace {

// Code pages 10000 and 65001 need iconv's own names; every other number is tried as "CP" followed
// by the number.
iconv_t openFor(int codePage) {
  QByteArray name;
  switch (codePage) {
    case 10000:
      name = "MACINTOSH";
      break;
    case 65001:
      name = "UTF-8";
      break;
    default:
      name = "CP" + QByteArray::number(codePage);
  }
  return iconv_open("UTF-16LE", name.constData());
}

bool isMultiByte(int codePage) {
  switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 65001:
      return true;
    default:
      return false;
  }
}

}  // namespace

int charsetToCodePage(int charset) {
  switch (charset) {
    case 0:
      return 1252;
    case 2:
      return 1252;  // symbol fonts: the bytes as they are
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 850;
    default:
      return 0;
  }
}

CodePageDecoder::CodePageDecoder(int codePage) : codePage_(codePage) {
  for (int b = 0; b < 256; ++b) table_[b] = ansiToUnicode(static_cast<unsigned char>(b));
  if (codePage == 1252 || codePage <= 0) return;
  iconv_t cd = openFor(codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    codePage_ = 1252;  // unknown code page: read as Windows-1252
    return;
  }
  if (isMultiByte(codePage)) {
    singleByte_ = false;
    iconv_ = cd;
    return;
  }
  // Bytes below 0x80 keep their Windows-1252 entries.
  for (int b = 0x80; b < 256; ++b) {
    char in = static_cast<char>(b);
    char16_t outUnit[4] = {};
    char* inPtr = &in;
    size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(outUnit);
    size_t outLeft = sizeof outUnit;
    // Resets the conversion state so that each byte converts on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // An entry is taken only when iconv succeeds and writes exactly one UTF-16 unit (outLeft falls
    // from 8 to 6); failing bytes keep their Windows-1252 value.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
        outLeft == sizeof outUnit - 2)
      table_[b] = outUnit[0];
  }
  iconv_close(cd);
}

CodePageDecoder::~CodePageDecoder() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

void CodePageDecoder::decode(QByteArrayView bytes, QString& out) {
  if (singleByte_) {
    for (char c : bytes) out.append(QChar(table_[static_cast<unsigned char>(c)]));
    return;
  }
  auto cd = static_cast<iconv_t>(iconv_);
  // Clears any shift state left over from an earlier call.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(bytes.data());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char16_t buffer[512];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof buffer;
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Saved at once, because the append below may change errno.
    const int err = errno;
    out.append(QStringView(buffer, (sizeof buffer - outLeft) / 2));
    // Success means all the input was consumed.
    if (r != static_cast<size_t>(-1)) break;
    // E2BIG only means the 512-unit buffer filled; what was written is already appended, so the
    // loop converts on.
    if (err == E2BIG) continue;
    // Invalid or cut-off sequence: one replacement character per byte, then go on.
    out.append(QChar(0xFFFD));
    ++inPtr;
    --inLeft;
    // For UTF-8 "A\xFFB" this gives "A", U+FFFD, "B"; a sequence cut off at the end gives one
    // U+FFFD for each of its bytes.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace vx::rtf
