/*
 * Converts a FontSpec between its fields, a Qt font and two text forms: a TAB-separated settings
 * line that FontToString writes and StringToFont reads back, and a readable line for dialogs.
 * setSize keeps height in step with size and pixels per inch. Because StringToFont ends its
 * numeric fields with setSize, the height it read is replaced by the one derived from the size and
 * pixels per inch it read.
 */
#include "charts/FontText.h"

#include <QStringList>
#include <cmath>

namespace vx {

void FontSpec::setSize(int points) {
  size = points;
  // Height is negative pixels, rounded: 10 points at 96 ppi gives 10*96/72 = 13.33, so -13, the
  // struct's default; 12 points at 120 ppi gives -20.
  height = -static_cast<int>(std::lround(double(points) * pixelsPerInch / 72.0));
}

int FontSpec::styleBits() const {
  return (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) | (strikeOut ? 8 : 0);
}

void FontSpec::setStyleBits(int bits) {
  bold = bits & 1;
  italic = bits & 2;
  underline = bits & 4;
  strikeOut = bits & 8;
}

QFont FontSpec::qfont(int points) const {
  QFont f(name);
  // Always 96 per inch, whatever pixelsPerInch holds: 12 points gives 16 pixels. The floor of 1
  // keeps zero or negative sizes valid.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikeOut);
  // Only pitch 2 forces fixed pitch; 0 and 1 leave the face's own setting.
  if (pitch == 2) f.setFixedPitch(true);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QString FontToString(const FontSpec& font) {
  const QChar tab(u'\t');
  auto yn = [](bool on) { return on ? QLatin1Char('y') : QLatin1Char('n'); };
  return QString::number(font.color) + tab + QString::number(font.height) + tab + font.name + tab +
         QString::number(font.pitch) + tab + QString::number(font.pixelsPerInch) + tab +
         QString::number(font.size) + tab + yn(font.bold) + yn(font.italic) + yn(font.underline) +
         yn(font.strikeOut);
}

void StringToFont(const QString& text, FontSpec& font) {
  if (text.isEmpty()) return;
  QString rest = text;
  // Each call takes the text up to the next TAB. When no TAB is left, it returns the whole rest
  // and empties it, so fields past the end come back empty.
  auto next = [&rest]() {
    const qsizetype tab = rest.indexOf(u'\t');
    QString field = tab < 0 ? rest : rest.left(tab);
    rest = tab < 0 ? QString() : rest.mid(tab + 1);
    return field;
  };
  bool ok = false;
  const int color = next().trimmed().toInt(&ok);
  if (!ok) return;
  font.color = color;
  const int height = next().trimmed().toInt(&ok);
  if (!ok) return;
  font.height = height;
  font.name = next();
  const int pitch = next().trimmed().toInt(&ok);
  if (!ok) return;
  font.pitch = pitch;
  const int ppi = next().trimmed().toInt(&ok);
  if (!ok) return;
  font.pixelsPerInch = ppi;
  const int size = next().trimmed().toInt(&ok);
  if (!ok) return;
  // Runs after pixelsPerInch is read, so the height comes from that value and replaces the one
  // read before.
  font.setSize(size);
  // After six TABs only the style letters remain; a letter missing from a short tail counts as
  // "n".
  const QString style = rest.left(4);
  auto flag = [&style](int i) { return i < style.size() && style[i] == u'y'; };
  font.bold = flag(0);
  font.italic = flag(1);
  font.underline = flag(2);
  font.strikeOut = flag(3);
}

QString FontToText(const FontSpec& font) {
  QStringList styles;
  if (font.bold) styles << QStringLiteral("fsBold");
  if (font.italic) styles << QStringLiteral("fsItalic");
  if (font.underline) styles << QStringLiteral("fsUnderline");
  if (font.strikeOut) styles << QStringLiteral("fsStrikeOut");
  // For example, a bold italic 10-point Arial gives "Arial", 10, [fsBold|fsItalic] and the
  // colour's name in the last brackets.
  return QStringLiteral("\"%1\", %2, [%3], [%4]")
      .arg(font.name)
      .arg(font.size)
      .arg(styles.join(QLatin1Char('|')))
      .arg(ColorOf(font.color).name());
}

}  // namespace vx
