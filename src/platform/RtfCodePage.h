#pragma once
// Windows code pages as RTF documents name them ("\ansicpg", "\cpg",
// "\fcharset"), decoded through the C library's iconv. Internal to the RTF reader.
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>

namespace vx::rtf {

// The code page of an RTF font charset; 0 for "the document's" (charset 1 and unknown ones).
int charsetToCodePage(int charset);

// Decoder of one code page. Single-byte code pages decode byte by byte from a
// table; the others (Japanese, Chinese, Korean, UTF-8) decode whole runs.
class CodePageDecoder {
 public:
  explicit CodePageDecoder(int codePage);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  int codePage() const { return codePage_; }
  bool isSingleByte() const { return singleByte_; }
  // Only for single-byte code pages.
  const std::array<char16_t, 256>& table() const { return table_; }
  // Appends the decoded bytes; invalid or incomplete sequences give U+FFFD per byte.
  void decode(QByteArrayView bytes, QString& out);

 private:
  int codePage_;
  bool singleByte_ = true;
  std::array<char16_t, 256> table_{};
  void* iconv_ = nullptr;  // iconv_t of a multi-byte code page
};

}  // namespace vx::rtf
