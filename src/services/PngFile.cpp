/*
 * Converts the picture to 32-bit ARGB, clears the alpha of pixels matching the key colour, and
 * writes through QSaveFile, so a failed write leaves any existing file unchanged.
 */
#include "services/PngFile.h"

#include <QImageWriter>
#include <QSaveFile>

namespace vx {

bool SaveBitmapAsPng(const QString& fileName, const QImage& bitmap,
                     const QColor& transparentColor) {
  if (bitmap.isNull()) return false;
  QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
  if (transparentColor.isValid()) {
    // Only the RGB bits are compared, so a key-coloured pixel turns transparent whatever its
    // alpha; masking keeps its colour with alpha zero.
    const QRgb key = transparentColor.rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & RGB_MASK) == key) line[x] &= RGB_MASK;
    }
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, "png");
  if (!writer.write(image)) return false;
  return file.commit();
}

}  // namespace vx
