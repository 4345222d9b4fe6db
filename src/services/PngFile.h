#pragma once
// Saving a picture as a PNG file.
#include <QColor>
#include <QImage>
#include <QString>

namespace vx {

// Writes `bitmap` as a PNG file in which every pixel of `transparentColor` is
// transparent (an invalid colour: none). True when the file was written; false
// on any failure, with no message.
bool SaveBitmapAsPng(const QString& fileName, const QImage& bitmap, const QColor& transparentColor);

}  // namespace vx
