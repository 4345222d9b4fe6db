#pragma once
// Arithmetic of the program's own controls (number edit, zoomable picture,
// knob), kept apart from the widgets so that it can be checked headless.
#include <QChar>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace vx {

// The controls' beep: the installed handler (tests listen with one); false when
// none is installed and the widget sounds the platform's beep itself.
bool controlBeep();
std::function<void()> setControlBeepHandler(std::function<void()> handler);

// ---- number edit ----------------------------------------------------------

// The character a key press puts into a number edit, or nothing when the key
// is refused. `typed` is the key's character (control characters included).
std::optional<QChar> numEditKey(const QString& text, QChar typed, QChar separator, bool integerOnly,
                                bool positiveOnly);
// Every "," and "." becomes the locale's decimal separator.
QString withSeparator(QString text, QChar separator);
// Empty text reads as 0; nothing when the text is no number in the current locale.
std::optional<double> parseLocaleNumber(const QString& text);
// The number in the current locale's shortest general form.
QString formatLocaleNumber(double value);

// Outcome of the range check when a number edit loses the focus.
struct RangeOutcome {
  bool changed = false;  // the text is replaced (and the control beeps)
  double value = 0;
};
// A text that is no number takes the minimum, like a value below it.
RangeOutcome rangeCheck(const QString& text, double minimum, double maximum);

// ---- zoomable picture -----------------------------------------------------

enum class ScrollType { None, Horizontal, Vertical, Both };

struct ZoomScale {
  QPoint sourceOffset;
  QSize sourceSize{0, 0};
  QPoint destOffset;  // always (0, 0)
  QSize destSize{0, 0};
  ScrollType scroll = ScrollType::None;
};

// Integer a × b / c rounded to the nearest, halves to the even neighbour; 0 when c is 0.
int mulDivRound(int a, int b, int c);
// Which part of the picture is shown where, for a client area, picture size,
// zoom (percent) and offset. An empty picture shows nothing and scrolls nothing.
ZoomScale zoomScale(QSize client, QSize picture, int zoom, QPoint offset);
// The zoom that makes the whole picture fit; nothing without a picture.
std::optional<int> fitZoom(QSize client, QSize picture);

// ---- knob -----------------------------------------------------------------

// The knob's scale covers 300 degrees, Min at 240 (lower left), Max at -60.
double knobInterval(int minimum, int maximum);
int knobAngle(int position, int minimum, int maximum);
int knobValueOfAngle(int angle, int minimum, int maximum);
// The angle of a mouse point relative to the control's centre (y grows downwards).
int knobMouseAngle(int x, int y, int width, int height);
// Bounds a position; with Max < Min the scale wraps.
int knobBound(int position, int minimum, int maximum);
// The square side a knob takes when resized from `diameter` to `size`.
int knobDiameter(int diameter, QSize size);

}  // namespace vx
