/*
 * Lays out and draws a word cloud. Words are sized by weight so their boxes cover a chosen share
 * (coverage) of the canvas. They are then placed heaviest first, each box walking a square spiral
 * from its start point until it fits the rectangle or ellipse and overlaps no placed box; a grid
 * index of placed boxes speeds up the overlap test. GenerateCloud retries at lower coverage while
 * some word does not fit. Drawing gives each word a palette or gradient colour and renders each
 * visible word to its own image. The result can be exported as a bitmap, SVG, PDF or XML, and
 * loaded back from XML.
 */
#include "charts/WordCloud.h"

#include <QBuffer>
#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace vx {
namespace {

// Round to nearest with halves to the even neighbour.
int wordCloudRoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

int roundHalfUp(double x) {
  const double t = std::trunc(x);
  return static_cast<int>(x - t >= 0.5 ? t + 1 : t);
}

// Written as "left;top;right;bottom", the form rectFromText reads back.
QString rectText(const CloudRect& r) {
  return QStringLiteral("%1;%2;%3;%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// Any count of parts other than four gives the default rectangle, and fields that are not numbers
// read as 0.
CloudRect rectFromText(const QString& text) {
  const QStringList parts = text.split(u';');
  CloudRect r;
  if (parts.size() == 4)
    r = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
  return r;
}

}  // namespace

// Odd halves round up: 7 gives 4 and 6 gives 3. For negative odd values, -7 gives -2.
int CloudHalf(int n) { return (n % 2 != 0) ? n / 2 + 1 : n / 2; }

// Worked examples: size 80 gives 3, 30 gives 2, 10 gives 1, and 7 gives 0.
int CloudShadowOffset(int fontSize) {
  return fontSize > 70 ? 3 : fontSize > 24 ? 2 : fontSize > 7 ? 1 : 0;
}

// Edges count as closed, so boxes that share a border coordinate overlap.
bool CloudBoxesOverlap(const CloudRect& a, const CloudRect& b) {
  return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

// --- Gradient --------------------------------------------------------------------------------

TColor BlendColors(TColor c1, TColor c2, int p) {
  // Blends bits 0–7, 8–15 and 16–23 separately, moving from c1 at p = 0 to c2 at p = 100. Any
  // higher byte is dropped. Example: 0x00 and 0xFF at p = 50 give 127.5, which rounds to 128.
  auto channel = [&](int shift) {
    const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    return wordCloudRoundEven((a * (100.0 - p) + b * double(p)) / 100.0) & 0xFF;
  };
  return channel(0) | (channel(8) << 8) | (channel(16) << 16);
}

// Fills entries 1 to 100; entry 0 is not written. With a middle colour, entry 50 is exactly the
// middle colour and entry 100 is exactly the end colour.
void TtwGradient::GenerateColors() {
  for (int i = 1; i <= 100; ++i) {
    if (MiddleColor == clNone)
      colors_[i] = BlendColors(StartColor, EndColor, i);
    else if (i <= 50)
      colors_[i] = BlendColors(StartColor, MiddleColor, 2 * i);
    else
      colors_[i] = BlendColors(MiddleColor, EndColor, 2 * i - 100);
  }
}

// Clamping means 0 reads entry 1 and 150 reads entry 100.
TColor TtwGradient::GetColor(int percent) const { return colors_[std::clamp(percent, 1, 100)]; }

// --- Words -----------------------------------------------------------------------------------

TtwWord::TtwWord(const QString& text, int weight, TtwWordCloud* parent, TColor color,
                 bool forceCenter)
    : parent_(parent), text_(text), font_(parent->Font) {
  textColor_ = color;
  font_.color = color;
  // The order matters: SetWeight measures the box that PlaceStart then centres or scatters.
  SetWeight(weight);
  PlaceStart(forceCenter);
}

// Until fitFonts runs, the font size equals the weight.
void TtwWord::SetWeight(int weight) {
  weight_ = weight;
  SetSize(weight);
}

void TtwWord::SetStartingBoundsRect(const CloudRect& r) {
  starting_ = r;
  bounds_ = r;
}

// The width is the text advance plus ceil(2 % of size), and the height is 75 % of the line height
// plus the same. An existing box is resized about its centre, each side moving by CloudHalf of the
// difference. Example: width 40 growing to 45 gives dw = 3, so the box ends 46 wide.
void TtwWord::SetSize(int size) {
  fontSize_ = size;
  shadowSize_ = float(size) * 0.02f;
  const int s = static_cast<int>(std::ceil(shadowSize_));
  const QFontMetrics metrics(font_.qfont(size));
  const int x = metrics.horizontalAdvance(text_);
  const int y = wordCloudRoundEven(metrics.height() * 0.75);
  const int nw = s + x, nh = s + y;
  if (starting_.isEmpty()) {
    starting_ = {0, 0, nw, nh};
  } else {
    const int dw = CloudHalf(nw - starting_.width()), dh = CloudHalf(nh - starting_.height());
    starting_.left -= dw;
    starting_.right += dw;
    starting_.top -= dh;
    starting_.bottom += dh;
  }
  bounds_ = starting_;
}

// Adds the shadow margin to the right and bottom. Where the glyph outline spans at least the
// current width or height, the box also grows by the excess plus 2.
void TtwWord::SetDefaultSize() {
  const int s = static_cast<int>(std::ceil(shadowSize_));
  const int w0 = starting_.width(), h0 = starting_.height();
  const QFont font = font_.qfont(fontSize_);
  QPainterPath path;
  path.addText(0, QFontMetrics(font).ascent(), font, text_);
  starting_.right += s;
  starting_.bottom += s;
  if (path.elementCount() > 0) {
    const QPainterPath::Element first = path.elementAt(0);
    int minX = wordCloudRoundEven(first.x), maxX = minX, minY = wordCloudRoundEven(first.y),
        maxY = minY;
    for (int i = 1; i < path.elementCount(); ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      if (e.x < minX) minX = static_cast<int>(std::trunc(e.x));
      if (e.x > maxX) maxX = static_cast<int>(std::ceil(e.x));
      if (e.y < minY) minY = static_cast<int>(std::trunc(e.y));
      if (e.y > maxY) maxY = static_cast<int>(std::ceil(e.y));
    }
    if (maxX - minX >= w0) starting_.right += (maxX - minX) - w0 + 2;
    if (maxY - minY >= h0) starting_.bottom += (maxY - minY) - h0 + 2;
  }
  bounds_ = starting_;
}

// Calling GetCanvasDimension also refreshes the cached canvas and ellipse values. The random x
// lies in [cx - CloudHalf(cx), cx + CloudHalf(cx)); for a canvas spanning 0 to 200 that is [50,
// 150). The random y lies in [top, bottom).
void TtwWord::PlaceStart(bool atCenter) {
  placeCenter_ = atCenter;
  const CloudRect c = parent_->GetCanvasDimension();
  const int w = starting_.width(), h = starting_.height();
  const int cx = c.left + CloudHalf(c.right - c.left);
  if (atCenter) {
    const int cy = c.top + CloudHalf(c.bottom - c.top);
    SetStartingBoundsRect(
        {cx - CloudHalf(w), cy - CloudHalf(h), cx + CloudHalf(w), cy + CloudHalf(h)});
  } else {
    parent_->reseed();
    const int x = parent_->randomInt(cx - CloudHalf(cx), cx + CloudHalf(cx));
    const int y = parent_->randomInt(c.top, c.bottom);
    const int left = x - CloudHalf(w), top = y - CloudHalf(h);
    SetStartingBoundsRect({left, top, left + w, top + h});
  }
}

// Clearing starting_ first makes SetSize build a fresh box at the origin at the weight's size;
// PlaceStart then positions it again.
void TtwWord::Reset() {
  starting_ = {};
  SetSize(weight_);
  PlaceStart(placeCenter_);
}

// The text is drawn once on a scratch image to find its first inked row and column. The final
// drawing is shifted by those amounts so the ink starts at the image's top-left. A selected word
// is drawn in black.
QImage TtwWord::Render() const {
  const int w = bounds_.width(), h = bounds_.height();
  if (w <= 0 || h <= 0) return {};
  const QColor background = ColorOf(background_);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(background);
  const QColor color = ColorOf(selected_ ? clBlack : textColor_);
  const QFont font = font_.qfont(fontSize_);
  const int ascent = QFontMetrics(font).ascent();

  // Blank margins of the text drawn at (0, 0) on white.
  QImage scratch(w, h, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  {
    QPainter p(&scratch);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(0, ascent, text_);
  }
  const QRgb back = background.rgb();
  int top = -1, left = -1;
  for (int y = 0; y < h && top < 0; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (line[x] != back) {
        top = y;
        break;
      }
  }
  for (int x = 0; x < w && left < 0; ++x)
    for (int y = 0; y < h; ++y)
      if (reinterpret_cast<const QRgb*>(scratch.constScanLine(y))[x] != back) {
        left = x;
        break;
      }

  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font);
  // The grey shadow is drawn first, offset by CloudShadowOffset, so the text covers it.
  if (shadow_) {
    const int d = CloudShadowOffset(fontSize_);
    p.setPen(ColorOf(0xC0C0C0));
    p.drawText(d - left, d - top + ascent, text_);
  }
  p.setPen(color);
  p.drawText(-left, -top + ascent, text_);
  return image;
}

// --- Index of placed boxes --------------------------------------------------------------------

// A grid over the canvas: each cell lists the placed boxes that reach it, so the
// first colliding box in placement order is found without scanning every word.
struct TtwWordCloud::PlacedIndex {
  // Cells are at least 16 pixels, otherwise (width + height) / 64. Example: a 1200 × 800 canvas
  // gives cells of 31, so 39 columns and 26 rows.
  CloudRect area;
  int cell = 16, cols = 1, rows = 1;
  std::vector<std::vector<int>> cells;
  std::vector<CloudRect> boxes;

  explicit PlacedIndex(const CloudRect& canvas) : area(canvas) {
    cell = std::max(16, (canvas.width() + canvas.height()) / 64);
    cols = std::max(1, canvas.width() / cell + 1);
    rows = std::max(1, canvas.height() / cell + 1);
    cells.resize(size_t(cols) * rows);
  }
  // Clamping maps a box that reaches beyond the canvas onto the edge cells, so it is still indexed
  // and still found.
  void span(const CloudRect& b, int& c0, int& c1, int& r0, int& r1) const {
    c0 = std::clamp((b.left - area.left) / cell, 0, cols - 1);
    c1 = std::clamp((b.right - area.left) / cell, 0, cols - 1);
    r0 = std::clamp((b.top - area.top) / cell, 0, rows - 1);
    r1 = std::clamp((b.bottom - area.top) / cell, 0, rows - 1);
  }
  // The id is the insertion order, and ids are always appended in increasing order.
  void add(const CloudRect& b) {
    const int id = static_cast<int>(boxes.size());
    boxes.push_back(b);
    int c0, c1, r0, r1;
    span(b, c0, c1, r0, r1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) cells[size_t(r) * cols + c].push_back(id);
  }
  // Returns the lowest-numbered overlapping box across all cells the box touches, or -1 if none
  // overlaps.
  int firstOverlap(const CloudRect& b) const {
    int c0, c1, r0, r1;
    span(b, c0, c1, r0, r1);
    int best = -1;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        for (int id : cells[size_t(r) * cols + c]) {
          if (best >= 0 && id >= best) break;  // ids in a cell ascend
          if (CloudBoxesOverlap(boxes[id], b)) best = id;
        }
    return best;
  }
};

// --- Cloud -----------------------------------------------------------------------------------

TtwWordCloud::TtwWordCloud() { reseed(); }

TtwWordCloud::~TtwWordCloud() = default;

// Seeds from the high-resolution clock unless seed_ is set.
void TtwWordCloud::reseed() {
  if (seed_) return;  // a fixed seed keeps one sequence for the whole layout
  random_.seed(
      static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// The range is half-open, so randomInt(0, 4) yields 0 to 3; an empty range returns low.
int TtwWordCloud::randomInt(int low, int high) {
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high - 1)(random_);
}

int TtwWordCloud::Coverage() const { return wordCloudRoundEven(coverage_ * 100.0); }

// An unchanged percent returns early. Otherwise the value is clamped to 0..255, anything above 100
// becomes full coverage and 0 becomes 1 %. The retry coverage is reset as well.
void TtwWordCloud::SetCoverage(int percent) {
  if (percent == Coverage()) return;
  percent = std::clamp(percent, 0, 255);
  coverage_ = percent > 100 ? 1.0f : percent == 0 ? 0.01f : float(percent) / 100.0f;
  currentCoverage_ = coverage_;
}

void TtwWordCloud::SetShadow(bool on) {
  shadow_ = on;
  for (auto& w : words_) w->shadow_ = on;
}

// The canvas is the control size minus the margins, never negative.
int TtwWordCloud::CanvasWidth() const { return std::max(0, width_ - Margins.Left - Margins.Right); }

int TtwWordCloud::CanvasHeight() const {
  return std::max(0, height_ - Margins.Top - Margins.Bottom);
}

// The ellipse area is π·a·b; for a 200 × 100 canvas that is 100 · π · 50, which rounds to 15708.
long long TtwWordCloud::CanvasArea() const {
  if (CloudShape == csEllipse)
    return std::llround(std::nearbyint((CanvasWidth() / 2.0) * M_PI * (CanvasHeight() / 2.0)));
  return static_cast<long long>(CanvasWidth()) * CanvasHeight();
}

// Also caches the ellipse's semi-axes and centre for BoxFitsShape, so it has to run again after
// the size or margins change.
CloudRect TtwWordCloud::GetCanvasDimension() {
  canvas_ = {Margins.Left, Margins.Top, std::max(0, width_ - Margins.Right),
             std::max(0, height_ - Margins.Bottom)};
  ellipseA_ = (canvas_.right - canvas_.left) / 2.0;
  ellipseB_ = (canvas_.bottom - canvas_.top) / 2.0;
  ellipseCx_ = canvas_.left + ellipseA_;
  ellipseCy_ = canvas_.top + ellipseB_;
  return canvas_;
}

// For the ellipse, only the box's top-left and bottom-right corners are tested. A zero semi-axis
// makes every box fail.
bool TtwWordCloud::BoxFitsShape(const CloudRect& b) const {
  if (CloudShape == csRectangle)
    return b.left >= canvas_.left && b.right <= canvas_.right && b.top >= canvas_.top &&
           b.bottom <= canvas_.bottom;
  if (ellipseA_ <= 0 || ellipseB_ <= 0) return false;
  auto inside = [this](int x, int y) {
    const double u = (x - ellipseCx_) / ellipseA_, v = (y - ellipseCy_) / ellipseB_;
    return u * u + v * v <= 1.0;
  };
  return inside(b.left, b.top) && inside(b.right, b.bottom);
}

// The spiral step is 1/150 of the canvas size and at least 1; a width of 600 gives 4.
void TtwWordCloud::computeSteps() {
  stepX_ = std::max(1, wordCloudRoundEven(CanvasWidth() / 150.0));
  stepY_ = std::max(1, wordCloudRoundEven(CanvasHeight() / 150.0));
}

// Returns the word's index, or -1 for an empty word or a non-positive weight. Words start black
// and stay unplaced until the next layout.
int TtwWordCloud::AddWord(const QString& word, int weight) {
  if (word.isEmpty() || weight <= 0) return -1;
  maxWeight_ = std::max(maxWeight_, weight);
  minWeight_ = std::min(minWeight_, weight);
  auto w = std::make_unique<TtwWord>(word, weight, this, clBlack, PlaceWordAtCenter);
  w->background_ = background_;
  w->shadow_ = shadow_;
  words_.push_back(std::move(w));
  return static_cast<int>(words_.size()) - 1;
}

// Only the first matching word is removed. The selection is cleared because it could point at the
// erased word.
void TtwWordCloud::RemoveWord(const QString& word) {
  selected_ = nullptr;
  for (auto it = words_.begin(); it != words_.end(); ++it)
    if ((*it)->text_ == word) {
      words_.erase(it);
      break;
    }
  countVisible_ = static_cast<int>(
      std::count_if(words_.begin(), words_.end(), [](const auto& w) { return w->visible_; }));
  if (words_.empty()) {
    ClearWords();
    ClearCanvas();
  }
}

// The minimum weight is reset to the largest int so that the next weight seen becomes the minimum.
void TtwWordCloud::ClearWords() {
  words_.clear();
  selected_ = nullptr;
  countVisible_ = 0;
  maxWeight_ = 0;
  minWeight_ = 2147483647;
}

// A zero size leaves a null image, and an image that already has the right size is reused.
void TtwWordCloud::ClearCanvas() {
  if (width_ <= 0 || height_ <= 0) {
    image_ = QImage();
    return;
  }
  if (image_.size() != QSize(width_, height_))
    image_ = QImage(width_, height_, QImage::Format_RGB32);
  image_.fill(ColorOf(background_));
}

// The target area is the canvas area times the current coverage. r is the summed box area over
// that target, so every word's target area is its own area / r. Each word's size is
// binary-searched starting at 512 within 0..1024, then stepped to where its area crosses the
// target. h is the shrink the first, heaviest word needs to fit the canvas with 10 pixels to
// spare, and it applies to every later word. Example: 200 shrinking to 150 gives h = 0.75, so a
// later size of 40 becomes 30.
void TtwWordCloud::fitFonts() {
  const long long t = static_cast<long long>(std::trunc(CanvasArea() * double(currentCoverage_)));
  if (t == 0) return;
  long long s = 0;
  for (auto& w : words_) s += static_cast<long long>(w->starting_.width()) * w->starting_.height();
  const double r = double(s) / double(t);
  if (r == 0) return;
  float h = 1.0f;
  auto area = [](const TtwWord& w) {
    return static_cast<long long>(w.starting_.width()) * w.starting_.height();
  };
  for (size_t k = 0; k < words_.size(); ++k) {
    TtwWord& w = *words_[k];
    long long a = area(w);
    if (a < 0) a = 1;
    long long target = std::llround(std::nearbyint(a / r));
    if (target < 0) target = 1;
    int size = 512, lo = 0, hi = 1024;
    for (;;) {
      if (size <= 1) {
        size = 1;
        break;
      }
      if (size == lo || size == hi) break;
      w.SetSize(size);
      const long long got = area(w);
      if (got == target) break;
      if (got > target) {
        hi = size;
        size = lo + (size - lo) / 2;
      } else {
        lo = size;
        size = size + (hi - size) / 2;
      }
    }
    w.SetSize(size);
    while (area(w) < target && size < 4096) w.SetSize(++size);
    while (area(w) > target && size > 1) w.SetSize(--size);
    int size2 = wordCloudRoundEven(size * double(h));
    if (size2 == 0) size2 = 1;
    w.SetSize(size2);
    if (k == 0) {
      const int s0 = size2;
      while ((w.starting_.width() + 10 > CanvasWidth() ||
              w.starting_.height() + 10 > CanvasHeight()) &&
             size2 > 1)
        w.SetSize(--size2);
      h = float(size2) / float(s0);
    }
    w.SetDefaultSize();
  }
}

// Walks a square spiral with segment lengths 1, 1, 2, 2, 3, 3 and so on, turning 90° after each
// segment. Each step moves stepX_ or stepY_ forward when turning is true and backward otherwise,
// which mirrors the spiral. A continuing call resumes the saved direction and segment progress; a
// fresh call takes the current box as the spiral's origin.
bool TtwWordCloud::placeWord(TtwWord& word, const std::vector<TtwWord*>& placed, bool turning,
                             bool continuing) {
  static const int kDirections[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // A random direction is drawn even when continuing, so every call advances the random sequence.
  const int d = randomInt(0, 4);
  int dx = kDirections[d][0], dy = kDirections[d][1];
  int segLength = 1, segPassed = 0;
  if (continuing) {
    dx = fx_;
    dy = fy_;
    segLength = segLength_;
    segPassed = segPassed_;
  } else {
    spiralOriginX_ = word.bounds_.left;
    spiralOriginY_ = word.bounds_.top;
  }
  // The spiral is tried at most as many times as the canvas area.
  const long long tries = CanvasArea();
  CloudRect r = word.bounds_;
  const int w = r.width(), h = r.height();
  // Beyond these distances from the spiral's origin no box lies inside the canvas.
  const long long farX = std::max(std::llabs(canvas_.left - spiralOriginX_),
                                  std::llabs(canvas_.right - w - spiralOriginX_));
  const long long farY = std::max(std::llabs(canvas_.top - spiralOriginY_),
                                  std::llabs(canvas_.bottom - h - spiralOriginY_));
  const bool neverFits = w > canvas_.width() || h > canvas_.height();
  int lastHit = -1;
  bool collides = true;
  for (long long attempt = 0; attempt < tries; ++attempt) {
    collides = !BoxFitsShape(r);
    // The box that blocked the previous step is checked first, since successive spiral positions
    // often hit the same box.
    if (!collides && lastHit >= 0 && CloudBoxesOverlap(index_->boxes[lastHit], r)) collides = true;
    if (!collides) {
      const int hit = index_->firstOverlap(r);
      if (hit >= 0) {
        collides = true;
        lastHit = hit;
      }
    }
    if (!collides || attempt + 1 == tries) break;
    const int mx = stepX_ * dx, my = stepY_ * dy;
    if (turning) {
      r.left += mx, r.right += mx, r.top += my, r.bottom += my;
    } else {
      r.left -= mx, r.right -= mx, r.top -= my, r.bottom -= my;
    }
    if (++segPassed == segLength) {
      segPassed = 0;
      // Rotates (dx, dy) to (-dy, dx). Each time the direction returns to horizontal the segment
      // grows, and the walk stops once the ring passes both far distances, or at once for a box
      // larger than the canvas.
      const int ndx = -dy, ndy = dx;
      dx = ndx;
      dy = ndy;
      if (dy == 0) {
        ++segLength;
        const long long ring = (segLength - 1) / 2;
        if (neverFits || (ring * stepX_ > farX && ring * stepY_ > farY)) break;
      }
    }
  }
  // The box stays at the last position tried, even when the placement failed.
  word.SetStartingBoundsRect(r);
  segLength_ = segLength;
  segPassed_ = segPassed;
  fx_ = dx;
  fy_ = dy;
  // A failed continuation starts a fresh spiral whose origin is the position the continued one
  // reached.
  if (collides && continuing) {
    segLength_ = 1;
    segPassed_ = 0;
    fx_ = 1;
    fy_ = 0;
    return placeWord(word, placed, turning, false);
  }
  return !collides;
}

// Needs at least one word; GenerateCloud checks this. The stable sort puts heavier words first and
// keeps the order of equal weights.
bool TtwWordCloud::layoutOnce(bool aResetPosition) {
  cancel_ = false;
  std::stable_sort(words_.begin(), words_.end(),
                   [](const auto& a, const auto& b) { return a->weight_ > b->weight_; });
  if (aResetPosition) currentCoverage_ = coverage_;
  ClearCanvas();
  computeSteps();
  selected_ = nullptr;
  startingCanvas_ = GetCanvasDimension();

  const long long first = words_.front()->weight_;
  for (auto& w : words_) {
    w->font_ = Font;
    w->font_.color = w->textColor_;
    long long weight = w->weight_;
    // Weights are scaled so the heaviest becomes 1024, rounding up. Example: with a heaviest of
    // 5000, weight 2500 becomes 512 and weight 1 stays 1.
    if (first > 1024) weight = (weight * 1024 + first - 1) / first;  // rounded up
    w->SetWeight(static_cast<int>(weight));
  }
  minWeight_ = words_.back()->weight_;
  maxWeight_ = words_.front()->weight_;

  fitFonts();

  double fontSum = 0, weightSum = 0;
  for (auto& w : words_) {
    fontSum += w->fontSize_;
    weightSum += w->weight_;
  }
  // After fitFonts, sizes are made proportional to weight using the mean ratio of sizes to
  // weights. Example: sizes summing to 300 over weights summing to 200 give x = 1.5, so weight 7
  // gets size ceil(10.5) = 11.
  const double x = weightSum > 0 ? fontSum / weightSum : 1.0;
  for (auto& w : words_) {
    w->SetSize(std::max(static_cast<int>(std::ceil(w->weight_ * x)), 1));
    w->SetDefaultSize();
  }

  for (auto& w : words_) {
    w->visible_ = false;
    if (aResetPosition) w->PlaceStart(PlaceWordAtCenter);
  }
  countVisible_ = 0;
  std::vector<TtwWord*> placed;
  segLength_ = 1;
  segPassed_ = 0;
  // The -99 direction is never used, because the first word is never placed as a continuation.
  fx_ = -99;
  fy_ = -99;
  // Reseeding a fixed seed at each layout makes the same input give the same layout.
  if (seed_)
    random_.seed(*seed_);
  else
    reseed();
  index_ = std::make_unique<PlacedIndex>(canvas_);
  const int n = static_cast<int>(words_.size());
  CloudRect previous;
  for (int i = 0; i < n; ++i) {
    if (cancel_) break;
    // The percentage is (i + 1) × 100 / n. A cancel from the callback stops the loop only after
    // the current word has been placed.
    if (OnProgress) {
      bool cancel = false;
      OnProgress(wordCloudRoundEven((i + 1) * 100.0 / n), cancel);
      if (cancel) cancel_ = true;
    }
    TtwWord& word = *words_[i];
    bool turning = Direction == wdAlternate ? randomInt(0, 2) == 1 : Direction == wdClockWise;
    bool continuing = false;
    // In this mode, after the first tenth of the words, every word except when the placed count is
    // a multiple of eight starts at the previous word's top-left and resumes its spiral.
    if (PlaceWordAtCenter && ContinueFromLastWord) {
      turning = true;
      if (i > n / 10 && placed.size() % 8 != 0) {
        const CloudRect b = word.bounds_;
        word.SetStartingBoundsRect(
            {previous.left, previous.top, previous.left + b.width(), previous.top + b.height()});
        continuing = true;
      }
    }
    // The first word that cannot be placed ends the layout, and every lighter word stays
    // invisible.
    if (!placeWord(word, placed, turning, continuing)) break;
    placed.push_back(&word);
    index_->add(word.bounds_);
    word.visible_ = true;
    // The start box now holds the placed position, because placeWord stores it through
    // SetStartingBoundsRect.
    previous = word.starting_;
  }
  countVisible_ = static_cast<int>(placed.size());
  return countVisible_ == n;
}

// Returns false with no words or a zero canvas, and returns true only when every word was placed.
// Retries reset every word, then lay out without restoring the full coverage.
bool TtwWordCloud::GenerateCloud(bool aResetPosition) {
  if (words_.empty() || CanvasHeight() == 0 || CanvasWidth() == 0) return false;
  bool complete = layoutOnce(aResetPosition);
  // Each retry lowers the coverage by 0.05, so twenty rounds reach zero from 100 %.
  for (int round = 0; !complete && round < 20; ++round) {
    qDebug().noquote() << QStringLiteral("Coverage Too High: ") + QString::number(currentCoverage_);
    if (!AutoResizeCoverage || cancel_) break;
    currentCoverage_ -= 0.05f;
    if (!(currentCoverage_ > 0)) break;
    for (auto& w : words_) w->Reset();
    complete = layoutOnce(false);
  }
  // Redraws whether or not the layout completed.
  Redraw();
  return complete;
}

// A new size scales the placed boxes instead of laying the cloud out again.
void TtwWordCloud::SetControlSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (!words_.empty()) {
    computeSteps();
    resizeBoxes();
  }
  Redraw();
}

// Each box is scaled from its start box and the layout canvas, so repeated resizes do not
// compound. s is the smaller of the width and height ratios, and the scaled area is centred.
// Example: a 400 × 300 layout shown at 800 × 600 gives s = 2, so a box 50 wide becomes 100 and a
// left offset of 100 becomes 200.
void TtwWordCloud::resizeBoxes() {
  const int w0 = startingCanvas_.width(), h0 = startingCanvas_.height();
  if (w0 == 0 || h0 == 0) return;
  const double s = std::min(double(CanvasWidth()) / w0, double(CanvasHeight()) / h0);
  const int nw = wordCloudRoundEven(w0 * s), nh = wordCloudRoundEven(h0 * s);
  const int left = CloudHalf(CanvasWidth() - nw) + startingCanvas_.left, right = left + nw;
  const int top = CloudHalf(CanvasHeight() - nh) + startingCanvas_.top, bottom = top + nh;
  for (auto& word : words_) {
    const CloudRect& b = word->starting_;
    const int dx = roundHalfUp((b.width() * s - b.width()) / 2.0);
    const int dy = roundHalfUp((b.height() * s - b.height()) / 2.0);
    const int newWidth = b.width() + 2 * dx, newHeight = b.height() + 2 * dy;
    const int newLeft =
        wordCloudRoundEven(double(right - left) * (b.left - Margins.Left) / w0) + left;
    const int newTop = wordCloudRoundEven(double(bottom - top) * (b.top - Margins.Top) / h0) + top;
    word->bounds_ = {newLeft, newTop, newLeft + newWidth, newTop + newHeight};
  }
}

// Palette colours cycle by word index, which after a layout follows weight order. The gradient
// percent is the weight's position between the minimum and maximum; example: min 2, max 10 and
// weight 6 give 50. Equal weights all take 100.
void TtwWordCloud::assignColors() {
  const std::vector<TColor> palette = UsePalette ? PaletteColors(Palette) : std::vector<TColor>{};
  if (!UsePalette) Gradient.GenerateColors();
  for (size_t i = 0; i < words_.size(); ++i) {
    TtwWord& w = *words_[i];
    w.background_ = background_;
    if (UsePalette) {
      // An empty custom list has nothing to give: the words keep to black text.
      w.textColor_ = palette.empty() ? clBlack : palette[i % palette.size()];
    } else {
      const int p = maxWeight_ == minWeight_
                        ? 100
                        : wordCloudRoundEven(double(w.weight_ - minWeight_) /
                                             (maxWeight_ - minWeight_) * 100.0) &
                              0xFF;
      w.textColor_ = Gradient.GetColor(p);
    }
  }
}

// Colours are assigned again on every draw, so palette or gradient changes show on the next
// repaint.
void TtwWordCloud::DrawOn(QPainter& painter) {
  painter.fillRect(QRect(0, 0, width_, height_), ColorOf(background_));
  assignColors();
  for (auto& w : words_) {
    if (!w->visible_) continue;
    const QImage image = w->Render();
    if (!image.isNull()) painter.drawImage(QPoint(w->bounds_.left, w->bounds_.top), image);
  }
}

// A null canvas image, from a zero control size, skips drawing.
void TtwWordCloud::Redraw() {
  ClearCanvas();
  if (image_.isNull()) return;
  QPainter p(&image_);
  DrawOn(p);
}

QImage TtwWordCloud::SaveToBitmap() {
  Redraw();
  return image_;
}

// DrawOn paints each word as an image, so the SVG contains raster word images.
QByteArray TtwWordCloud::SaveToSvg() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(width_, height_));
  svg.setViewBox(QRect(0, 0, width_, height_));
  svg.setTitle(QStringLiteral("Word cloud"));
  QPainter p(&svg);
  DrawOn(p);
  p.end();
  return bytes;
}

// The page in points matches the cloud's pixel size. The painter is scaled from the writer's
// device size to the cloud's pixels.
QByteArray TtwWordCloud::SaveToPdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setResolution(96);
  pdf.setPageSize(QPageSize(QSizeF(width_, height_), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  p.scale(pdf.width() / std::max(1.0, double(width_)),
          pdf.height() / std::max(1.0, double(height_)));
  DrawOn(p);
  p.end();
  return bytes;
}

// Does nothing without a click handler. The first visible word, in word order, whose box contains
// the point becomes selected, and the rest are deselected. The cloud is redrawn with the selected
// word in black before the handler runs.
bool TtwWordCloud::MouseDown(int button, int x, int y) {
  if (!OnClickWord) return false;
  selected_ = nullptr;
  for (auto& w : words_) {
    const CloudRect& b = w->bounds_;
    const bool hit =
        !selected_ && w->visible_ && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
    w->selected_ = hit;
    if (hit) selected_ = w.get();
  }
  Redraw();
  if (selected_) OnClickWord(*selected_, button, x, y);
  return selected_ != nullptr;
}

// --- XML -------------------------------------------------------------------------------------

void TtwWordCloud::SaveToStream(QIODevice& stream) const {
  QXmlStreamWriter xml(&stream);
  xml.setAutoFormatting(true);
  // A negative indent makes QXmlStreamWriter indent with tabs.
  xml.setAutoFormattingIndent(-1);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("WordCloud"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  auto number = [&](const QString& name, long long value) {
    xml.writeTextElement(name, QString::number(value));
  };
  auto flag = [&](const QString& name, bool on) {
    xml.writeTextElement(name, on ? QStringLiteral("true") : QStringLiteral("false"));
  };
  number(QStringLiteral("BackgroundColor"), background_);
  xml.writeTextElement(QStringLiteral("Coverage"), QString::number(double(coverage_), 'g', 6));
  flag(QStringLiteral("Shadow"), shadow_);
  // A Palette element is written only in palette mode. LoadFromStream infers palette mode from its
  // presence.
  if (UsePalette) {
    number(QStringLiteral("Palette"), Palette);
  } else {
    xml.writeStartElement(QStringLiteral("Gradient"));
    number(QStringLiteral("StartColor"), Gradient.StartColor);
    number(QStringLiteral("MiddleColor"), Gradient.MiddleColor);
    number(QStringLiteral("EndColor"), Gradient.EndColor);
    xml.writeEndElement();
  }
  xml.writeTextElement(QStringLiteral("Font"), QStringLiteral("%1,%2,%3,%4,%5")
                                                   .arg(Font.name)
                                                   .arg(Font.charset)
                                                   .arg(Font.color)
                                                   .arg(Font.size)
                                                   .arg(Font.styleBits()));
  xml.writeTextElement(QStringLiteral("StartingBounds"), rectText(startingCanvas_));
  xml.writeStartElement(QStringLiteral("Words"));
  for (const auto& w : words_) {
    xml.writeStartElement(QStringLiteral("Word"));
    xml.writeTextElement(QStringLiteral("Text"), w->text_);
    number(QStringLiteral("TextColor"), w->textColor_);
    number(QStringLiteral("Weight"), w->weight_);
    number(QStringLiteral("FontSize"), w->fontSize_);
    xml.writeTextElement(QStringLiteral("StartingBounds"), rectText(w->starting_));
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndDocument();
}

QByteArray TtwWordCloud::SaveToXml() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer);
  return bytes;
}

// Everything is parsed into locals and committed only when the XML has no error, so a malformed
// document leaves the cloud unchanged. The root must be WordCloud; its version attribute is not
// read.
bool TtwWordCloud::LoadFromStream(QIODevice& stream) {
  QXmlStreamReader xml(&stream);
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("WordCloud")) return false;
  std::vector<std::unique_ptr<TtwWord>> words;
  bool usePalette = false;
  int palette = Palette;
  TtwGradient gradient = Gradient;
  FontSpec font = Font;
  TColor background = background_;
  float coverage = coverage_;
  bool shadow = shadow_;
  CloudRect bounds;
  while (xml.readNextStartElement()) {
    const QStringView name = xml.name();
    if (name == QLatin1String("Gradient")) {
      while (xml.readNextStartElement()) {
        const QString n = xml.name().toString();
        const int v = xml.readElementText().toInt();
        if (n == QLatin1String("StartColor")) gradient.StartColor = v;
        if (n == QLatin1String("MiddleColor")) gradient.MiddleColor = v;
        if (n == QLatin1String("EndColor")) gradient.EndColor = v;
      }
    } else if (name == QLatin1String("Words")) {
      while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Word")) {
          xml.skipCurrentElement();
          continue;
        }
        QString text;
        TColor color = clBlack;
        int weight = 1, size = 10;
        CloudRect box;
        while (xml.readNextStartElement()) {
          const QString n = xml.name().toString();
          const QString v = xml.readElementText();
          if (n == QLatin1String("Text")) text = v;
          if (n == QLatin1String("TextColor")) color = v.toInt();
          if (n == QLatin1String("Weight")) weight = v.toInt();
          if (n == QLatin1String("FontSize")) size = v.toInt();
          if (n == QLatin1String("StartingBounds")) box = rectFromText(v);
        }
        // The constructor gets a weight of at least 1 for measuring. Weight, size and start box
        // are then overwritten with the stored values without measuring again, and a word with an
        // empty box loads invisible.
        auto w = std::make_unique<TtwWord>(text, std::max(weight, 1), this, color, true);
        w->weight_ = weight;
        w->fontSize_ = size;
        w->shadowSize_ = float(size) * 0.02f;
        w->SetStartingBoundsRect(box);
        w->visible_ = !box.isEmpty();
        words.push_back(std::move(w));
      }
    } else {
      const QString n = name.toString();
      const QString v = xml.readElementText();
      if (n == QLatin1String("BackgroundColor")) background = v.toInt();
      if (n == QLatin1String("Coverage")) coverage = v.toFloat();
      if (n == QLatin1String("Shadow")) shadow = v == QLatin1String("true");
      if (n == QLatin1String("Palette")) {
        usePalette = true;
        palette = v.toInt();
      }
      if (n == QLatin1String("StartingBounds")) bounds = rectFromText(v);
      if (n == QLatin1String("Font")) {
        const QStringList f = v.split(u',');
        if (f.size() == 5) {
          font.name = f[0];
          font.charset = f[1].toInt();
          font.color = f[2].toInt();
          font.setSize(f[3].toInt());
          font.setStyleBits(f[4].toInt());
        }
      }
    }
  }
  if (xml.hasError()) return false;
  words_ = std::move(words);
  UsePalette = usePalette;
  // An out-of-range palette number is pulled into 0..cpCustom.
  Palette = static_cast<TtwColorPalette>(std::clamp(palette, 0, int(cpCustom)));
  Gradient = gradient;
  Font = font;
  background_ = background;
  coverage_ = currentCoverage_ = coverage;
  startingCanvas_ = bounds;
  selected_ = nullptr;
  maxWeight_ = 0;
  minWeight_ = 2147483647;
  for (auto& w : words_) {
    w->font_ = Font;
    w->background_ = background_;
    maxWeight_ = std::max(maxWeight_, w->weight_);
    minWeight_ = std::min(minWeight_, w->weight_);
  }
  // SetShadow applies the loaded flag to every new word as well.
  SetShadow(shadow);
  countVisible_ = static_cast<int>(
      std::count_if(words_.begin(), words_.end(), [](const auto& w) { return w->visible_; }));
  return true;
}

}  // namespace vx
