#pragma once
// The program's own word cloud: words sized by weight so that together they cover
// a chosen share of a rectangle or an ellipse, placed one after the other on a
// rectangular spiral from the centre, coloured from a palette or a gradient, drawn
// onto an image, and kept as XML in report pages. A thin widget shows the image.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "charts/ChartColors.h"
#include "charts/FontText.h"

class QIODevice;
class QPainter;

namespace vx {

enum TtwWordDirection { wdAlternate, wdClockWise, wdAntiClockWise };
enum TtwCloudShape { csRectangle, csEllipse };

// A box as left, top, right and bottom; width and height are right − left and
// bottom − top (right and bottom lie just outside the box).
struct CloudRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isEmpty() const { return width() == 0 || height() == 0; }
  bool operator==(const CloudRect&) const = default;
};

// Half of n, rounded away from zero for odd positive n and toward zero for odd
// negative n, as the layout moves boxes.
int CloudHalf(int n);
// How far the shadow lies right of and below the text at a font size.
int CloudShadowOffset(int fontSize);
// Boxes overlap unless one lies entirely beside, above or below the other.
bool CloudBoxesOverlap(const CloudRect& a, const CloudRect& b);

struct TtwMargins {
  int Left = 10, Top = 10, Right = 10, Bottom = 10;
  bool operator==(const TtwMargins&) const = default;
};

class TtwGradient {
 public:
  TColor StartColor = 0x808080;
  TColor MiddleColor = clNone;
  TColor EndColor = 0x000000;
  void GenerateColors();
  // The colour of a percentage (below 1 taken as 1, above 100 as 100).
  TColor GetColor(int percent) const;

 private:
  std::array<TColor, 101> colors_{};
};
TColor BlendColors(TColor c1, TColor c2, int percent);

class TtwWordCloud;

class TtwWord {
 public:
  TtwWord(const QString& text, int weight, TtwWordCloud* parent, TColor color, bool forceCenter);

  const QString& Text() const { return text_; }
  int Weight() const { return weight_; }
  void SetWeight(int weight);  // also sizes the box for a font of that size
  int FontSize() const { return fontSize_; }
  const CloudRect& BoundsRect() const { return bounds_; }
  void SetBoundsRect(const CloudRect& r) { bounds_ = r; }
  const CloudRect& StartingBoundsRect() const { return starting_; }
  void SetStartingBoundsRect(const CloudRect& r);
  bool Visible() const { return visible_; }
  bool Selected() const { return selected_; }
  TColor TextColor() const { return textColor_; }
  TColor BackgroundColor() const { return background_; }
  bool Shadow() const { return shadow_; }

 private:
  friend class TtwWordCloud;
  void SetSize(int size);
  void SetDefaultSize();
  void PlaceStart(bool atCenter);
  void Reset();
  // The word alone on an image of its box, as the cloud draws it.
  QImage Render() const;

  TtwWordCloud* parent_;
  QString text_;
  FontSpec font_;  // the cloud's font, copied at each layout
  int weight_ = 0;
  int fontSize_ = 10;
  float shadowSize_ = 1.0f;
  CloudRect bounds_;
  CloudRect starting_;
  TColor textColor_ = clBlack;
  TColor background_ = clWhite;
  bool placeCenter_ = true;
  bool selected_ = false;
  bool shadow_ = true;
  bool visible_ = false;
};

class TtwWordCloud {
 public:
  TtwWordCloud();
  ~TtwWordCloud();
  TtwWordCloud(const TtwWordCloud&) = delete;
  TtwWordCloud& operator=(const TtwWordCloud&) = delete;

  // The control's size in pixels; a change with words present rescales the boxes.
  void SetControlSize(int width, int height);
  int ControlWidth() const { return width_; }
  int ControlHeight() const { return height_; }

  // Word list.
  int AddWord(const QString& word, int weight);
  void RemoveWord(const QString& word);
  void ClearWords();
  void ClearCanvas();
  int WordCount() const { return static_cast<int>(words_.size()); }
  TtwWord& Word(int i) { return *words_[i]; }
  const TtwWord& Word(int i) const { return *words_[i]; }
  int CountVisibleWords() const { return countVisible_; }
  TtwWord* SelectedWord() const { return selected_; }

  // Lays the words out and draws them; true when every word found a place.
  bool GenerateCloud(bool aResetPosition);

  // Canvas geometry.
  CloudRect GetCanvasDimension();
  int CanvasWidth() const;
  int CanvasHeight() const;
  long long CanvasArea() const;
  bool BoxFitsShape(const CloudRect& box) const;

  // Properties.
  bool AutoResizeCoverage = true;
  TtwCloudShape CloudShape = csRectangle;
  bool ContinueFromLastWord = true;
  TtwWordDirection Direction = wdAlternate;
  TtwGradient Gradient;
  TtwMargins Margins;
  TtwColorPalette Palette = cpExcel;
  bool PlaceWordAtCenter = true;
  bool UsePalette = false;
  FontSpec Font;
  int Coverage() const;
  void SetCoverage(int percent);
  float CoverageFraction() const { return coverage_; }
  float CurrentCoverage() const { return currentCoverage_; }
  TColor BackgroundColor() const { return background_; }
  void SetBackgroundColor(TColor color) { background_ = color; }
  bool Shadow() const { return shadow_; }
  void SetShadow(bool on);
  const CloudRect& StartingCanvasRect() const { return startingCanvas_; }

  // Called once per word during placement; setting cancel stops the layout and
  // its coverage retries.
  std::function<void(int percent, bool& cancel)> OnProgress;
  // Called when a click hits a word; without it a click selects nothing.
  std::function<void(TtwWord& word, int button, int x, int y)> OnClickWord;
  // True when the last layout was stopped through OnProgress.
  bool Cancelled() const { return cancel_; }

  // A fixed seed makes every layout repeat itself; without one each layout draws
  // from the clock.
  void SetRandomSeed(std::optional<unsigned> seed) { seed_ = seed; }

  // Drawing: the last image, redrawn after a layout and by Redraw().
  const QImage& Image() const { return image_; }
  void Redraw();
  void DrawOn(QPainter& painter);
  QImage SaveToBitmap();
  QByteArray SaveToSvg();
  QByteArray SaveToPdf();

  // Selects the word under a click (borders included); returns whether one was hit.
  bool MouseDown(int button, int x, int y);

  // The XML form kept in report pages; LoadFromStream is its inverse.
  void SaveToStream(QIODevice& stream) const;
  QByteArray SaveToXml() const;
  bool LoadFromStream(QIODevice& stream);

 private:
  friend class TtwWord;
  bool layoutOnce(bool aResetPosition);
  void fitFonts();
  bool placeWord(TtwWord& word, const std::vector<TtwWord*>& placed, bool turning, bool continuing);
  void assignColors();
  void resizeBoxes();
  void computeSteps();
  int randomInt(int low, int high);  // [low, high)
  void reseed();
  struct PlacedIndex;

  std::vector<std::unique_ptr<TtwWord>> words_;
  int width_ = 0, height_ = 0;
  TColor background_ = clWhite;
  bool shadow_ = true;
  float coverage_ = 0.6f;
  float currentCoverage_ = 0.6f;
  bool cancel_ = false;
  CloudRect canvas_;
  double ellipseA_ = 0, ellipseB_ = 0, ellipseCx_ = 0, ellipseCy_ = 0;
  int countVisible_ = 0;
  int maxWeight_ = 0, minWeight_ = 2147483647;
  int segLength_ = 1, segPassed_ = 0;
  CloudRect startingCanvas_;
  int stepX_ = 1, stepY_ = 1;
  int fx_ = -99, fy_ = -99;
  long long spiralOriginX_ = 0, spiralOriginY_ = 0;  // where the running spiral began
  TtwWord* selected_ = nullptr;
  QImage image_;
  std::optional<unsigned> seed_;
  std::mt19937 random_;
  std::unique_ptr<PlacedIndex> index_;
};

}  // namespace vx
