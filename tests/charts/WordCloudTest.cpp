// The word cloud's layout, drawing and XML form, with a fixed random seed.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>

#include "charts/WordCloud.h"
#include "TestEnv.h"

namespace vx {
namespace {

// A cloud of the given size whose layouts repeat themselves.
struct Cloud {
  // Seed 7 fixes the layout's random choices, so every GenerateCloud in these tests places words
  // the same way. The control size includes a 10-pixel margin on each side: the 220 × 120 case
  // below gets a canvas of 10..210 × 10..110.
  explicit Cloud(int width = 600, int height = 400) {
    cloud.SetRandomSeed(7);
    cloud.SetControlSize(width, height);
  }
  TtwWordCloud cloud;
};

// Returns the first word whose text matches exactly, or nullptr. Callers dereference the result
// unchecked, so asking for a word that was never added crashes instead of failing.
const TtwWord* find(const TtwWordCloud& cloud, const QString& text) {
  for (int i = 0; i < cloud.WordCount(); ++i)
    if (cloud.Word(i).Text() == text) return &cloud.Word(i);
  return nullptr;
}

// Each pair is an input and its expected half. Positive odd inputs round up (5 gives 3, 1 gives
// 1), and the negative rows pin the results exactly as the layout uses them.
TEST(WordCloudGeometry, HalvesBoxesAsTheLayoutDoes) {
  const int cases[][2] = {{5, 3}, {4, 2}, {0, 0}, {-1, 1}, {-3, 0}, {-4, -2}, {1, 1}};
  for (const auto& c : cases) EXPECT_EQ(CloudHalf(c[0]), c[1]) << c[0];
}

// Edges are inclusive: a box ending at 10 and one starting at 10 share a pixel column and overlap.
// A gap of one pixel (10 against 11, or 0 against -1) keeps them apart.
TEST(WordCloudGeometry, TouchingBoxesOverlapAndSeparateOnesDoNot) {
  const CloudRect a{0, 0, 10, 10};
  EXPECT_TRUE(CloudBoxesOverlap(a, {10, 0, 20, 10}));  // shares the right edge
  EXPECT_TRUE(CloudBoxesOverlap(a, {0, 10, 10, 20}));  // shares the bottom edge
  EXPECT_TRUE(CloudBoxesOverlap(a, {5, 5, 6, 6}));
  EXPECT_FALSE(CloudBoxesOverlap(a, {11, 0, 20, 10}));
  EXPECT_FALSE(CloudBoxesOverlap(a, {0, -10, 10, -1}));
}

// For the wide box, (30, 45) gives (80/100)² + (15/50)² = 0.64 + 0.09 = 0.73 and (190, 70) gives
// 0.64 + 0.04 = 0.68, so both corners are below 1 and the box fits. The second box's (15, 15)
// gives 0.9025 + 0.81 = 1.71, which is outside.
TEST(WordCloudGeometry, EllipseTestsOnlyTwoCorners) {
  Cloud c(220, 120);  // canvas 10..210 × 10..110, centre (110, 60), a 100, b 50
  c.cloud.CloudShape = csEllipse;
  // Computes the canvas bounds that BoxFitsShape compares against from the control size set above.
  // The property test further down calls it the same way.
  c.cloud.GetCanvasDimension();
  // Top-left and bottom-right inside, top-right corner (200, 20) outside the ellipse.
  const CloudRect wide{30, 45, 190, 70};
  EXPECT_TRUE(c.cloud.BoxFitsShape(wide));
  EXPECT_FALSE(c.cloud.BoxFitsShape({15, 15, 100, 60}));  // top-left outside
  c.cloud.CloudShape = csRectangle;
  // The rectangle test is inclusive at all four borders. The full canvas 10..210 × 10..110 fits,
  // but moving the left edge one pixel into the margin fails.
  EXPECT_TRUE(c.cloud.BoxFitsShape({10, 10, 210, 110}));  // borders included
  EXPECT_FALSE(c.cloud.BoxFitsShape({9, 10, 210, 110}));
}

// SetCoverage clamps the percentage into 1..100, so 0 becomes 1 and both 101 and 255 become 100.
// Straight after setting, the working coverage equals the stored value as a fraction (60 is
// written as 0.6 in the XML test).
TEST(WordCloudModel, CoverageIsStoredAsAFraction) {
  const int cases[][2] = {{0, 1}, {1, 1}, {60, 60}, {100, 100}, {101, 100}, {255, 100}};
  for (const auto& c : cases) {
    TtwWordCloud cloud;
    cloud.SetCoverage(c[0]);
    EXPECT_EQ(cloud.Coverage(), c[1]) << c[0];
    EXPECT_FLOAT_EQ(cloud.CurrentCoverage(), cloud.CoverageFraction());
  }
}

// AddWord returns -1 for empty text or a weight of zero or less, and otherwise the index of the
// new entry. The same text added twice gets two entries with their own indexes.
TEST(WordCloudModel, AddAndRemoveWords) {
  Cloud c;
  EXPECT_EQ(c.cloud.AddWord("", 3), -1);
  EXPECT_EQ(c.cloud.AddWord("zero", 0), -1);
  EXPECT_EQ(c.cloud.AddWord("minus", -2), -1);
  EXPECT_EQ(c.cloud.AddWord("alpha", 5), 0);
  EXPECT_EQ(c.cloud.AddWord("alpha", 2), 1);  // no deduplication
  EXPECT_EQ(c.cloud.AddWord("beta", 3), 2);
  ASSERT_TRUE(c.cloud.GenerateCloud(true));
  // A click handler is installed before the click. MouseDown on beta's top-left corner then
  // returns true and leaves beta as the selected word.
  c.cloud.OnClickWord = [](TtwWord&, int, int, int) {};
  const CloudRect b = find(c.cloud, "beta")->BoundsRect();
  ASSERT_TRUE(c.cloud.MouseDown(0, b.left, b.top));
  ASSERT_NE(c.cloud.SelectedWord(), nullptr);

  // RemoveWord matches text case-sensitively, yet even a call that removes nothing clears the
  // selection.
  c.cloud.RemoveWord("Beta");  // case-sensitive: nothing removed, selection cleared
  EXPECT_EQ(c.cloud.WordCount(), 3);
  EXPECT_EQ(c.cloud.SelectedWord(), nullptr);
  // Of the two entries named alpha, each call removes only the first, so a second call is needed
  // for the other.
  c.cloud.RemoveWord("alpha");  // only the first
  EXPECT_EQ(c.cloud.WordCount(), 2);
  c.cloud.RemoveWord("alpha");
  c.cloud.RemoveWord("beta");
  EXPECT_EQ(c.cloud.WordCount(), 0);
  // The last removal clears the canvas to the background.
  const QImage& image = c.cloud.Image();
  // Every seventh pixel in each direction is sampled, and each sampled pixel must be white, the
  // background here.
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

// GenerateCloud returns false both with no words and when the margins of a 20 × 20 control leave
// no canvas. In the second case the word exists but none is shown.
TEST(WordCloudLayout, NothingToLayOut) {
  Cloud empty;
  EXPECT_FALSE(empty.cloud.GenerateCloud(true));
  Cloud tiny(20, 20);  // margins leave no canvas
  tiny.cloud.AddWord("word", 4);
  EXPECT_FALSE(tiny.cloud.GenerateCloud(true));
  EXPECT_EQ(tiny.cloud.CountVisibleWords(), 0);
}

// At 100 % coverage a lone word grows until its box plus 10 pixels reaches 85 % of the canvas in
// width or height, and never beyond the canvas. A 400 × 300 control has a 380 × 280 canvas centred
// at (200, 150); the centre checks allow half the box plus 4 pixels of drift.
TEST(WordCloudLayout, ASingleWordFitsTheCanvasLessTenAtTheCentre) {
  for (TtwCloudShape shape : {csRectangle, csEllipse}) {
    Cloud c(400, 300);
    c.cloud.CloudShape = shape;
    c.cloud.SetCoverage(100);
    c.cloud.AddWord("Persuasion", 50);
    ASSERT_TRUE(c.cloud.GenerateCloud(true));
    const TtwWord& w = c.cloud.Word(0);
    EXPECT_TRUE(w.Visible());
    // The fitting stops where the box plus 10 pixels meets the canvas in one direction.
    const CloudRect box = w.StartingBoundsRect();
    EXPECT_LE(box.width(), c.cloud.CanvasWidth());
    EXPECT_LE(box.height(), c.cloud.CanvasHeight());
    EXPECT_TRUE(box.width() + 10 >= c.cloud.CanvasWidth() * 0.85 ||
                box.height() + 10 >= c.cloud.CanvasHeight() * 0.85)
        << box.width() << " x " << box.height();
    // Placed from the centre: the box's centre is near the canvas centre.
    const CloudRect b = w.BoundsRect();
    EXPECT_NEAR((b.left + b.right) / 2.0, 200, b.width() / 2.0 + 4);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 150, b.height() / 2.0 + 4);
  }
}

// While the heaviest weight is at most 1024, weights stay as given. Above that, every weight is
// multiplied by 1024 / maximum and rounded up, so the heaviest becomes exactly 1024 and no
// positive weight drops to zero.
TEST(WordCloudLayout, HeavyWeightsAreScaledTo1024RoundingUp) {
  Cloud kept;
  kept.cloud.AddWord("big", 1024);
  kept.cloud.AddWord("small", 3);
  kept.cloud.GenerateCloud(true);
  EXPECT_EQ(find(kept.cloud, "big")->Weight(), 1024);
  EXPECT_EQ(find(kept.cloud, "small")->Weight(), 3);

  Cloud scaled;
  scaled.cloud.AddWord("big", 1025);
  scaled.cloud.AddWord("small", 3);
  scaled.cloud.AddWord("mid", 500);
  scaled.cloud.GenerateCloud(true);
  EXPECT_EQ(find(scaled.cloud, "big")->Weight(), 1024);
  EXPECT_EQ(find(scaled.cloud, "small")->Weight(), 3);  // 2.997 up to 3
  EXPECT_EQ(find(scaled.cloud, "mid")->Weight(), 500);  // 499.51 up to 500
}

// Five words of weight 7 must share one font size, so the size depends only on the weight. The
// weight-21 word must get a larger size.
TEST(WordCloudLayout, EqualWeightsGiveEqualFontSizes) {
  Cloud c;
  for (const char* word : {"one", "two", "three", "four", "five"}) c.cloud.AddWord(word, 7);
  c.cloud.AddWord("heavy", 21);
  c.cloud.GenerateCloud(true);
  const int size = find(c.cloud, "one")->FontSize();
  for (const char* word : {"two", "three", "four", "five"})
    EXPECT_EQ(find(c.cloud, word)->FontSize(), size) << word;
  EXPECT_GT(find(c.cloud, "heavy")->FontSize(), size);
}

// With ContinueFromLastWord off, each word starts from the canvas centre (400, 400) and the second
// one spirals around the first. Coverage 10 keeps the words small, and the fixed seed makes the
// two runs differ only in direction.
TEST(WordCloudLayout, AntiClockwiseStepsNegateClockwiseOnes) {
  // Two words from the centre: the second walks the spiral around the first.
  CloudRect placed[2];
  for (TtwWordDirection direction : {wdClockWise, wdAntiClockWise}) {
    Cloud c(800, 800);
    c.cloud.ContinueFromLastWord = false;
    c.cloud.Direction = direction;
    c.cloud.SetCoverage(10);
    c.cloud.AddWord("first", 10);
    c.cloud.AddWord("second", 9);
    ASSERT_TRUE(c.cloud.GenerateCloud(true));
    // Slot 0 holds the clockwise placement and slot 1 the anticlockwise one.
    placed[direction == wdClockWise ? 0 : 1] = find(c.cloud, "second")->BoundsRect();
  }
  // Both start at the same centred box, 400 − half its width from the left.
  const int startLeft = 400 - placed[0].width() / 2, startTop = 400 - placed[0].height() / 2;
  // The spirals are mirrored: each coordinate offset of the anticlockwise placement from the start
  // box is the negation of the clockwise one. For example, a clockwise shift of (+12, −5) must
  // appear as (−12, +5).
  EXPECT_EQ(placed[0].left - startLeft, -(placed[1].left - startLeft));
  EXPECT_EQ(placed[0].top - startTop, -(placed[1].top - startTop));
  // Without a move both offsets would be zero, and the mirror checks above would pass trivially.
  EXPECT_TRUE(placed[0].left != startLeft || placed[0].top != startTop) << "the word moved";
}

// Properties over random word lists: placed boxes never overlap, each passes the
// shape test, and the layout ends.
TEST(WordCloudLayout, PlacedBoxesNeverOverlapAndStayInTheShape) {
  // A fixed generator seed makes the twelve rounds repeat. They use controls of 300..799 ×
  // 200..499, alternating shapes, and centre placement off every third round. They also use the
  // three direction values in turn, coverage of 30..99 % and 5..64 words.
  QRandomGenerator random(20261213);
  for (int round = 0; round < 12; ++round) {
    Cloud c(300 + random.bounded(500), 200 + random.bounded(300));
    c.cloud.CloudShape = round % 2 ? csEllipse : csRectangle;
    c.cloud.PlaceWordAtCenter = round % 3 != 0;
    c.cloud.Direction = static_cast<TtwWordDirection>(round % 3);
    c.cloud.SetCoverage(30 + random.bounded(70));
    const int n = 5 + random.bounded(60);
    // Each text is "w", its index, "x" and zero to five m's, so texts stay distinct and vary in
    // width. Every fourth round draws weights up to 5000 so the scaling above 1024 is exercised.
    for (int i = 0; i < n; ++i)
      c.cloud.AddWord(QString("w%1x%2").arg(i).arg(QString(random.bounded(6), u'm')),
                      1 + random.bounded(round % 4 == 0 ? 5000 : 80));
    SCOPED_TRACE(round);
    c.cloud.GenerateCloud(true);
    // Recomputes the canvas bounds for BoxFitsShape, as in the ellipse test.
    c.cloud.GetCanvasDimension();
    std::vector<CloudRect> boxes;
    for (int i = 0; i < c.cloud.WordCount(); ++i)
      if (c.cloud.Word(i).Visible()) boxes.push_back(c.cloud.Word(i).BoundsRect());
    // Only visible words are checked; words the layout could not place stay hidden and are ignored
    // here.
    EXPECT_EQ(int(boxes.size()), c.cloud.CountVisibleWords());
    EXPECT_GT(boxes.size(), 0u);
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(c.cloud.BoxFitsShape(boxes[i]));
      for (size_t j = i + 1; j < boxes.size(); ++j)
        ASSERT_FALSE(CloudBoxesOverlap(boxes[i], boxes[j])) << i << " " << j;
    }
  }
}

// A 60 × 40 control leaves a 40 × 20 canvas. Failed attempts lower the working coverage and retry,
// and once it is down to 0.05 the layout gives up, returns false and shows nothing. The 1e-6
// absorbs float rounding.
TEST(WordCloudLayout, RetriesEndWhenTheCoverageIsSpent) {
  Cloud c(60, 40);  // a canvas of 40 × 20 cannot hold the long word at any size
  c.cloud.SetCoverage(100);
  c.cloud.AddWord(QString(400, u'x'), 9);
  c.cloud.AddWord("short", 3);
  EXPECT_FALSE(c.cloud.GenerateCloud(true));
  EXPECT_LE(c.cloud.CurrentCoverage(), 0.05f + 1e-6f);
  EXPECT_EQ(c.cloud.CountVisibleWords(), 0);
}

// The progress handler sets cancel on its third call. GenerateCloud then returns false with
// Cancelled set and three words shown. The working coverage still equals the stored one, so no
// retry at lower coverage followed the cancel.
TEST(WordCloudLayout, CancelStopsTheLayoutAndItsRetries) {
  Cloud c;
  for (int i = 0; i < 40; ++i) c.cloud.AddWord(QString("w%1").arg(i), 40 - i);
  int calls = 0;
  c.cloud.OnProgress = [&calls](int, bool& cancel) { cancel = ++calls == 3; };
  EXPECT_FALSE(c.cloud.GenerateCloud(true));
  EXPECT_TRUE(c.cloud.Cancelled());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(c.cloud.CountVisibleWords(), 3);
  EXPECT_FLOAT_EQ(c.cloud.CurrentCoverage(), c.cloud.CoverageFraction());
}

// 820 × 420 gives an 800 × 400 canvas. Resizing to a 400 × 400 canvas keeps the 2:1 layout at
// scale 0.5 in a 400 × 200 area placed (400 − 200) / 2 = 100 below the canvas top, hence +110.
// Font sizes and starting bounds keep their laid-out values and only the current bounds move; for
// example, left 410 becomes round(400 × 400 / 800) + 10 = 210.
TEST(WordCloudLayout, ResizeToHalfWidthKeepsSizesAndProportions) {
  Cloud c(820, 420);  // canvas 800 × 400
  for (int i = 0; i < 12; ++i) c.cloud.AddWord(QString("item%1").arg(i), 30 - 2 * i);
  ASSERT_TRUE(c.cloud.GenerateCloud(true));
  std::vector<int> sizes;
  std::vector<CloudRect> before;
  for (int i = 0; i < c.cloud.WordCount(); ++i) {
    sizes.push_back(c.cloud.Word(i).FontSize());
    before.push_back(c.cloud.Word(i).StartingBoundsRect());
  }
  c.cloud.SetControlSize(420, 420);  // canvas 400 × 400: scale 0.5, area 400 × 200 centred
  for (int i = 0; i < c.cloud.WordCount(); ++i) {
    const TtwWord& w = c.cloud.Word(i);
    EXPECT_EQ(w.FontSize(), sizes[i]);
    EXPECT_EQ(w.StartingBoundsRect(), before[i]);
    const CloudRect& b = before[i];
    const CloudRect& now = w.BoundsRect();
    // New left: round(400 × (left − 10) / 800) + 10; new top: round(200 × (top − 10) / 400) + 110.
    EXPECT_EQ(now.left, int(std::nearbyint(400.0 * (b.left - 10) / 800)) + 10);
    EXPECT_EQ(now.top, int(std::nearbyint(200.0 * (b.top - 10) / 400)) + 110);
    // Widths halve to within one pixel of rounding.
    EXPECT_NEAR(now.width(), b.width() / 2.0, 1.0);
  }
}

// --- Drawing ---------------------------------------------------------------------------------

TEST(WordCloudDrawing, GradientBlendsAndEnds) {
  TtwGradient g;  // 0x808080 to black, no middle colour
  // GetColor reads the table GenerateColors builds, which is why the table is rebuilt after the
  // colours are changed below.
  g.GenerateColors();
  // At 100 % the result is the end colour. Lower percentages blend from the start colour with each
  // channel at round(128 × (100 − p) / 100).
  EXPECT_EQ(g.GetColor(100), 0x000000);
  EXPECT_EQ(g.GetColor(1), 0x7F7F7F);   // round(128 × 99 / 100) = 127
  EXPECT_EQ(g.GetColor(0), 0x7F7F7F);   // below 1 is 1
  EXPECT_EQ(g.GetColor(50), 0x404040);  // 64
  g.StartColor = 0x0000FF;
  g.MiddleColor = 0xFF0000;
  g.EndColor = 0x00FF00;
  // With a middle colour the range splits in two. 50 % is the middle colour itself, 25 % is
  // halfway from start to middle, and 75 % is halfway from middle to end.
  g.GenerateColors();
  EXPECT_EQ(g.GetColor(50), 0xFF0000);
  EXPECT_EQ(g.GetColor(25), BlendColors(0x0000FF, 0xFF0000, 50));
  EXPECT_EQ(g.GetColor(75), BlendColors(0xFF0000, 0x00FF00, 50));
}

// Gradient colours follow weight: the heaviest word (50) takes 100 % and the lightest (10) the 1 %
// colour.
TEST(WordCloudDrawing, WordColoursFromTheGradientOrThePalette) {
  Cloud c;
  const char* words[] = {"a1", "b2", "c3", "d4", "e5"};
  for (int i = 0; i < 5; ++i) c.cloud.AddWord(words[i], 50 - 10 * i);
  c.cloud.GenerateCloud(true);
  EXPECT_EQ(find(c.cloud, "a1")->TextColor(), 0x000000);  // heaviest: end colour
  EXPECT_EQ(find(c.cloud, "e5")->TextColor(), 0x7F7F7F);  // lightest: the 1 % colour

  // Palette mode takes colours by word index, not weight, and starts over when the palette runs
  // out, so word 4 gets colour 0.
  c.cloud.UsePalette = true;
  c.cloud.Palette = cpOnBlack;
  c.cloud.Redraw();
  const std::vector<TColor> onBlack = PaletteColors(cpOnBlack);
  EXPECT_EQ(c.cloud.Word(4).TextColor(), onBlack[0]);  // fifth word wraps round
  EXPECT_EQ(c.cloud.Word(1).TextColor(), onBlack[1]);

  // An empty custom list draws in black.
  SetCustomColor({});
  c.cloud.Palette = cpCustom;
  c.cloud.Redraw();
  EXPECT_EQ(c.cloud.Word(2).TextColor(), clBlack);
  // SetCustomColor is a free function rather than a cloud member, which is why the list is emptied
  // again before the next cloud.
  SetCustomColor({0x0000FF, 0x00FF00});
  c.cloud.Redraw();
  EXPECT_EQ(c.cloud.Word(2).TextColor(), 0x0000FF);
  SetCustomColor({});

  // With equal weights both words count as heaviest and take the end colour.
  Cloud equal;
  equal.cloud.AddWord("same", 4);
  equal.cloud.AddWord("also", 4);
  equal.cloud.GenerateCloud(true);
  EXPECT_EQ(equal.cloud.Word(0).TextColor(), 0x000000);
  EXPECT_EQ(equal.cloud.Word(1).TextColor(), 0x000000);
}

// The table gives one expected colour count per named palette in enum order, so adding or
// reordering a palette means updating it. ColorOf reads a TColor with red in the low byte, so
// 0x0000FF is pure red.
TEST(WordCloudDrawing, PaletteTableCounts) {
  const int counts[] = {22, 11, 14, 8, 12, 9,  14, 25, 13, 16, 15,
                        15, 12, 8,  8, 4,  10, 12, 15, 12, 12};
  for (int p = 0; p < kNamedPaletteCount; ++p)
    EXPECT_EQ(int(PaletteColors(TtwColorPalette(p)).size()), counts[p]) << p;
  EXPECT_EQ(PaletteColors(cpWarm).front(), 0x8deaf3);
  EXPECT_EQ(ColorOf(0x0000FF), QColor(255, 0, 0));
}

// Each pair sits on one side of a size step, so moving any threshold by one size fails a case.
TEST(WordCloudDrawing, ShadowOffsetsBySize) {
  const int cases[][2] = {{7, 0}, {8, 1}, {24, 1}, {25, 2}, {70, 2}, {71, 3}};
  for (const auto& c : cases) EXPECT_EQ(CloudShadowOffset(c[0]), c[1]) << c[0];
}

// Colours found inside a word's box on the cloud's image.
bool boxHolds(const TtwWordCloud& cloud, const TtwWord& word, QRgb colour) {
  // Scans the half-open box with the right and bottom edges excluded, and stops at the first exact
  // pixel match. The match includes alpha, since QRgb compares all four bytes.
  const CloudRect b = word.BoundsRect();
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (cloud.Image().pixel(x, y) == colour) return true;
  return false;
}

// Emma, the first word, takes the first warm colour and a C0C0C0 grey shadow, with no black at
// first. Clicking selects it: the handler runs once, and the word is redrawn in black with its
// palette colour gone.
TEST(WordCloudDrawing, SelectedWordIsBlackWithItsShadow) {
  Cloud c;
  c.cloud.UsePalette = true;
  c.cloud.Palette = cpWarm;
  c.cloud.AddWord("Emma", 30);
  c.cloud.AddWord("Knightley", 20);
  ASSERT_TRUE(c.cloud.GenerateCloud(true));
  const TtwWord* emma = find(c.cloud, "Emma");
  const QRgb warm0 = ColorOf(PaletteColors(cpWarm)[0]).rgb();
  EXPECT_TRUE(boxHolds(c.cloud, *emma, warm0));
  EXPECT_FALSE(boxHolds(c.cloud, *emma, qRgb(0, 0, 0)));
  EXPECT_TRUE(boxHolds(c.cloud, *emma, qRgb(0xC0, 0xC0, 0xC0)));  // shadow

  int clicks = 0;
  c.cloud.OnClickWord = [&clicks](TtwWord&, int, int, int) { ++clicks; };
  const CloudRect b = emma->BoundsRect();
  ASSERT_TRUE(c.cloud.MouseDown(0, b.right, b.bottom));  // borders included
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(emma->Selected());
  EXPECT_TRUE(boxHolds(c.cloud, *emma, qRgb(0, 0, 0)));
  EXPECT_FALSE(boxHolds(c.cloud, *emma, warm0));

  // A click between words clears the selection and calls nothing.
  EXPECT_FALSE(c.cloud.MouseDown(0, 1, 1));
  EXPECT_EQ(clicks, 1);
  // (1, 1) lies inside the 10-pixel margin, so no word box can contain it.
  EXPECT_EQ(c.cloud.SelectedWord(), nullptr);
  EXPECT_FALSE(emma->Selected());
}

// The shadow is on by default, and light palette text keeps grey pixels from coming out of
// anti-aliased edges.
TEST(WordCloudDrawing, NoShadowWhenSwitchedOff) {
  Cloud c;
  c.cloud.UsePalette = true;  // light text: its edges never blend into the shadow's grey
  c.cloud.Palette = cpWarm;
  c.cloud.AddWord("Emma", 30);
  c.cloud.GenerateCloud(true);
  EXPECT_TRUE(boxHolds(c.cloud, c.cloud.Word(0), qRgb(0xC0, 0xC0, 0xC0)));
  // A Redraw follows so that the image is drawn again without the shadow.
  c.cloud.SetShadow(false);
  c.cloud.Redraw();
  EXPECT_FALSE(boxHolds(c.cloud, c.cloud.Word(0), qRgb(0xC0, 0xC0, 0xC0)));
}

// The bitmap is the full 300 × 200 control, margins included. SVG and PDF are checked only by
// their leading markers.
TEST(WordCloudDrawing, CopiesAsPictureSvgAndPdf) {
  Cloud c(300, 200);
  c.cloud.AddWord("Bath", 5);
  c.cloud.GenerateCloud(true);
  EXPECT_EQ(c.cloud.SaveToBitmap().size(), QSize(300, 200));
  EXPECT_TRUE(c.cloud.SaveToSvg().contains("<svg"));
  EXPECT_TRUE(c.cloud.SaveToPdf().startsWith("%PDF"));
}

// --- XML -------------------------------------------------------------------------------------

QByteArray xmlOf(const TtwWordCloud& cloud) { return cloud.SaveToXml(); }

// The XML is compared byte for byte. That covers the tab indents and coverage as the fraction 0.6,
// with colours as signed decimal integers. It also covers a Font line of five comma-separated
// fields and empty StartingBounds on a cloud that was never laid out.
TEST(WordCloudXml, EmptyCloudWithGradientAndSystemColour) {
  TtwWordCloud cloud;
  // The stored 32-bit value is written back unchanged, read as a signed number.
  cloud.SetBackgroundColor(-16777208);  // the window text colour 0xFF000008
  cloud.SetCoverage(60);
  const QByteArray expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<WordCloud version=\"1.0\">\n"
      "\t<BackgroundColor>-16777208</BackgroundColor>\n"
      "\t<Coverage>0.6</Coverage>\n"
      "\t<Shadow>true</Shadow>\n"
      "\t<Gradient>\n"
      "\t\t<StartColor>8421504</StartColor>\n"
      "\t\t<MiddleColor>536870911</MiddleColor>\n"
      "\t\t<EndColor>0</EndColor>\n"
      "\t</Gradient>\n"
      "\t<Font>Arial,0,0,10,0</Font>\n"
      "\t<StartingBounds>0;0;0;0</StartingBounds>\n"
      "\t<Words/>\n"
      "</WordCloud>\n";
  EXPECT_EQ(xmlOf(cloud), expected);
  // In palette mode the Gradient element is left out, and Palette holds the palette's enum value.
  cloud.UsePalette = true;
  cloud.Palette = cpWindowsVista;
  const QByteArray palette = xmlOf(cloud);
  EXPECT_TRUE(palette.contains("\t<Palette>10</Palette>\n"));
  EXPECT_FALSE(palette.contains("Gradient"));
}

// The golden file must come back byte for byte after a load and a save. So the element order,
// number formats and the escaping of &, quotes and non-ASCII letters in word 1 must all match the
// fixture.
TEST(WordCloudXml, GoldenFileLoadsAndSavesTheSameBytes) {
  QFile golden(vx::test::fixture("charts/wordcloud.xml"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const QByteArray bytes = golden.readAll();
  QBuffer in;
  in.setData(bytes);
  in.open(QIODevice::ReadOnly);
  TtwWordCloud cloud;
  ASSERT_TRUE(cloud.LoadFromStream(in));
  EXPECT_EQ(cloud.WordCount(), 3);
  EXPECT_TRUE(cloud.UsePalette);
  EXPECT_EQ(cloud.Palette, cpOpera);
  EXPECT_EQ(cloud.Font.name, "Liberation Sans");
  EXPECT_TRUE(cloud.Font.bold);
  EXPECT_EQ(cloud.Word(1).Text(), QString::fromUtf8("Élinor & \"Marianne\""));
  // On failure the produced XML is printed in full for comparison.
  EXPECT_EQ(xmlOf(cloud), bytes) << xmlOf(cloud).toStdString();
}

// A laid-out cloud with a middle gradient colour must save, load into a fresh cloud and save again
// to identical bytes, so everything the XML holds survives the trip.
TEST(WordCloudXml, LaidOutCloudSurvivesARoundTrip) {
  Cloud c;
  c.cloud.UsePalette = false;
  c.cloud.Gradient.MiddleColor = 0x00FF00;
  for (int i = 0; i < 8; ++i) c.cloud.AddWord(QString("word%1").arg(i), 8 - i);
  c.cloud.GenerateCloud(true);
  const QByteArray first = xmlOf(c.cloud);
  QBuffer in;
  in.setData(first);
  in.open(QIODevice::ReadOnly);
  TtwWordCloud copy;
  ASSERT_TRUE(copy.LoadFromStream(in));
  EXPECT_EQ(xmlOf(copy), first);
  QBuffer bad;
  bad.setData("<NotACloud/>");
  bad.open(QIODevice::ReadOnly);
  // A document with another root element is refused, and the copy keeps the eight words it had
  // already loaded.
  EXPECT_FALSE(copy.LoadFromStream(bad));
  EXPECT_EQ(copy.WordCount(), 8);  // a failed load keeps the cloud
}

}  // namespace
}  // namespace vx
