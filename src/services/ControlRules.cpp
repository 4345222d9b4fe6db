/*
 * Pure arithmetic behind the custom controls, with no widgets involved. One group filters and
 * parses number-edit input in the current QLocale and range-checks values. Another computes the
 * source and destination rectangles of a zoomed picture, using a rounding integer mul-div helper.
 * A third maps knob positions to angles on a 300-degree scale from 240 down to -60 degrees. The
 * only shared state is the beep handler, swapped through setControlBeepHandler.
 */
#include "services/ControlRules.h"

#include <QLocale>
#include <QRect>
#include <cmath>
#include <cstdint>

namespace vx {

namespace {
// Function-local static handler, empty until one is installed.
std::function<void()>& beepHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

bool controlBeep() {
  if (!beepHandler()) return false;
  beepHandler()();
  return true;
}

std::function<void()> setControlBeepHandler(std::function<void()> handler) {
  // Swapping installs the new handler and returns the previous one, so a caller can put it back.
  std::swap(handler, beepHandler());
  return handler;
}

std::optional<QChar> numEditKey(const QString& text, QChar typed, QChar separator, bool integerOnly,
                                bool positiveOnly) {
  // Either '.' or ',' is first turned into the separator. So with separator ',' and text "1,5",
  // typing '.' is refused as a second separator. Backspace (8) is always accepted; the position of
  // a minus sign is not checked.
  if (typed == u',' || typed == u'.') typed = separator;
  if (typed == QChar(8)) return typed;
  if (typed >= u'0' && typed <= u'9') return typed;
  if (typed == u'-') {
    if (positiveOnly || text.contains(u'-')) return std::nullopt;
    return typed;
  }
  if (typed == separator) {
    if (integerOnly || text.contains(separator)) return std::nullopt;
    return typed;
  }
  return std::nullopt;
}

QString withSeparator(QString text, QChar separator) {
  for (QChar& c : text)
    if (c == u',' || c == u'.') c = separator;
  return text;
}

std::optional<double> parseLocaleNumber(const QString& text) {
  // Empty text gives 0. Otherwise "." and "," are unified to the locale's decimal point, so "2.5"
  // also parses in a comma locale.
  if (text.isEmpty()) return 0.0;
  QLocale locale;
  const QString sep = locale.decimalPoint();
  bool ok = false;
  const double v = locale.toDouble(withSeparator(text, sep.isEmpty() ? u'.' : sep.at(0)), &ok);
  if (!ok) return std::nullopt;
  return v;
}

QString formatLocaleNumber(double value) {
  QLocale locale;
  // Group separators are omitted so the result parses back through parseLocaleNumber.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

RangeOutcome rangeCheck(const QString& text, double minimum, double maximum) {
  const auto v = parseLocaleNumber(text);
  // With minimum 1 and maximum 10: "abc" gives {true, 1}, "" gives {true, 1} (it reads as 0), "12"
  // gives {true, 10}, and "5" gives {false, 5}.
  if (!v || *v < minimum) return {true, minimum};
  if (*v > maximum) return {true, maximum};
  return {false, *v};
}

int mulDivRound(int a, int b, int c) {
  if (c == 0) return 0;
  // The product is taken in 64 bits so a × b cannot overflow, and the sign is moved to the
  // numerator. Halves round to even: 5/2 gives 2, 7/2 gives 4, -5/2 gives -2.
  std::int64_t n = std::int64_t(a) * b;
  std::int64_t d = c;
  if (d < 0) n = -n, d = -d;
  std::int64_t q = n / d, r = n % d;
  if (r < 0) r += d, --q;  // floor division
  if (2 * r > d || (2 * r == d && (q & 1))) ++q;
  return int(q);
}

ZoomScale zoomScale(QSize client, QSize picture, int zoom, QPoint offset) {
  ZoomScale s;
  // A non-positive zoom is treated as 100 percent.
  if (zoom <= 0) zoom = 100;
  if (picture.isEmpty()) return s;  // nothing to show, nothing to scroll
  s.sourceOffset = offset;
  s.sourceSize = {mulDivRound(client.width(), 100, zoom), mulDivRound(client.height(), 100, zoom)};
  const QRect pict(0, 0, picture.width(), picture.height());
  // If the client area at picture scale lies inside the picture, the view fills the client and
  // scrolls both ways. Example: client 400×300 at zoom 200 needs source 200×150, which fits inside
  // a 1000×800 picture.
  if (pict.contains(QRect(QPoint(0, 0), s.sourceSize))) {
    s.destSize = client;
    s.scroll = ScrollType::Both;
    return s;
  }
  s.destSize = {mulDivRound(picture.width(), zoom, 100), mulDivRound(picture.height(), zoom, 100)};
  const QRect clientRect(0, 0, client.width(), client.height());
  // If the whole scaled picture fits in the client, it is shown entirely without scrolling.
  if (clientRect.contains(QRect(QPoint(0, 0), s.destSize))) {
    s.sourceSize = picture;
    s.sourceOffset = {0, 0};
    s.scroll = ScrollType::None;
    return s;
  }
  // Exclusive right and bottom edges, as the rectangles of the drawing calls.
  const int vRight = std::min(client.width(), s.destSize.width());
  const int vBottom = std::min(client.height(), s.destSize.height());
  // Each axis where the scaled picture overflows the client gets a source length derived from the
  // other axis's ratio. The offset on the other axis is reset, and a vertical result overrides a
  // horizontal one.
  if (s.destSize.width() == vRight) {
    s.sourceSize.setWidth(picture.width());
  } else {
    s.sourceSize.setWidth(mulDivRound(vRight, picture.height(), s.destSize.height()));
    s.scroll = ScrollType::Horizontal;
    s.sourceOffset.setY(0);
  }
  if (s.destSize.height() == vBottom) {
    s.sourceSize.setHeight(picture.height());
  } else {
    s.sourceSize.setHeight(mulDivRound(vBottom, s.sourceSize.width(), s.destSize.width()));
    s.scroll = ScrollType::Vertical;
    s.sourceOffset.setX(0);
  }
  s.destSize = {vRight, vBottom};
  return s;
}

std::optional<int> fitZoom(QSize client, QSize picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return std::nullopt;
  // Uses integer percentages and the smaller of the two ratios: client 400×300 with picture
  // 800×400 gives min(50, 75) = 50.
  return std::min(client.width() * 100 / picture.width(), client.height() * 100 / picture.height());
}

double knobInterval(int minimum, int maximum) {
  // Degrees per unit; zero when both bounds are equal.
  return maximum == minimum ? 0.0 : 300.0 / double(maximum - minimum);
}

int knobAngle(int position, int minimum, int maximum) {
  // The minimum maps to 240 and the maximum to -60. Example: range 0..100 at position 50 gives 240
  // - 150 = 90.
  return 240 - int(std::nearbyint((position - minimum) * knobInterval(minimum, maximum)));
}

int knobValueOfAngle(int angle, int minimum, int maximum) {
  const double interval = knobInterval(minimum, maximum);
  // Equal bounds have no scale, so every angle reads as the minimum.
  if (interval == 0) return minimum;
  return minimum + int(std::nearbyint((240 - angle) / interval));
}

int knobMouseAngle(int x, int y, int width, int height) {
  const int cx = width / 2, cy = height / 2;
  int angle;
  if (x == cx) {
    angle = y > cy ? 240 : 90;
  } else {
    // The y difference is inverted so upwards is positive. atan gives -90..90, and points left of
    // centre are shifted by 180.
    angle = int(std::nearbyint(std::atan(double(cy - y) / double(x - cx)) * 180.0 / M_PI));
    if (x < cx) angle = (angle + 180) % 360;
  }
  // The dead zone below the scale is clamped: 240..270 goes to 240, and anything under -60 goes to
  // -60.
  if (angle > 240 && angle <= 270) angle = 240;
  if (angle < -60) angle = -60;
  return angle;
}

int knobBound(int position, int minimum, int maximum) {
  // When Max < Min, a position above Min maps to Max and one below Max maps to Min. Example with
  // Min 10 and Max 2: 12 gives 2, 1 gives 10, 5 stays 5.
  if (maximum >= minimum) return std::clamp(position, minimum, maximum);
  if (position > minimum) return maximum;
  if (position < maximum) return minimum;
  return position;
}

int knobDiameter(int diameter, QSize size) {
  const int h = size.height(), w = size.width();
  // A diameter smaller than either side grows to the larger side (50 in 60×40 gives 60). Otherwise
  // one larger than a side shrinks to the smaller side (50 in 40×30 gives 30).
  if (diameter < h || diameter < w) return std::max(h, w);
  if (h < diameter || w < diameter) return std::min(h, w);
  return diameter;
}

}  // namespace vx
