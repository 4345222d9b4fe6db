#pragma once
// A font as the option dialogs keep it, and its one-line text form in the
// settings files: colour, height, face name, pitch, pixels per inch and size, each
// followed by a TAB, then "y"/"n" for bold, italic, underline and strike-out.
#include <QFont>
#include <QString>

#include "charts/ChartColors.h"

namespace vx {

struct FontSpec {
  QString name = QStringLiteral("Arial");
  int charset = 0;
  TColor color = clBlack;
  int height = -13;  // negative: character height in pixels
  int pitch = 0;     // 0 default, 1 variable, 2 fixed
  int pixelsPerInch = 96;
  int size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;

  // Setting the size decides the height, as on the screen of 96 pixels per inch.
  void setSize(int points);
  // Style as the sum of bold 1, italic 2, underline 4, strike-out 8.
  int styleBits() const;
  void setStyleBits(int bits);
  // A Qt font of this face and style at the given point size, measured in pixels
  // at 96 per inch so that every machine lays text out alike.
  QFont qfont(int points) const;
  QFont qfont() const { return qfont(size); }
  bool operator==(const FontSpec&) const = default;
};

QString FontToString(const FontSpec& font);
// An empty text changes nothing; a field that is not a number stops the reading
// and what was set before it stays.
void StringToFont(const QString& text, FontSpec& font);

// The text form shown in dialogs: "\"name\", size, [styles], [colour]".
QString FontToText(const FontSpec& font);

}  // namespace vx
