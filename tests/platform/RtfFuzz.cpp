// libFuzzer entry: the reader must accept any bytes, and bookmark positions
// must stay inside the text.
#include <cstdint>
#include <cstdlib>

#include "platform/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vx::RtfPlainDocument doc =
      vx::RtfToPlainDocument(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  for (const vx::RtfBookmark& b : doc.bookmarks)
    if (b.start < 0 || b.length < 0 || b.start + b.length > doc.text.size()) std::abort();
  return 0;
}
