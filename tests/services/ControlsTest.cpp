#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "../common/QStringPrinter.h"
#include "services/ControlRules.h"
#include "services/ImageZoom.h"
#include "services/Knob.h"
#include "services/NumEdit.h"

namespace vx {
namespace {

// Offscreen windows are never active, so focus changes are delivered by hand.
void loseFocus(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
}

class LocaleScope {
 public:
  explicit LocaleScope(QLocale::Language language) : old_(QLocale()) {
    QLocale::setDefault(QLocale(language));
  }
  ~LocaleScope() { QLocale::setDefault(old_); }

 private:
  QLocale old_;
};

// ---- number edit ----------------------------------------------------------

struct KeyCase {
  QLocale::Language language;  // German: "," separator, English: "."
  bool integerOnly, positiveOnly;
  const char* text;
  const char* keys;  // typed one by one at the end of the text
  const char* expected;
};

TEST(NumEdit, KeysFollowTheRulesUnderBothSeparators) {
  const KeyCase cases[] = {
      {QLocale::German, false, false, "1", ".5", "1,5"},   // "." becomes the separator
      {QLocale::German, false, false, "1,5", ",", "1,5"},  // a second separator is refused
      {QLocale::German, false, false, "1,5", ".", "1,5"},
      {QLocale::English, false, false, "1", ",5", "1.5"},  // "," becomes "."
      {QLocale::English, false, false, "1.5", ".", "1.5"},
      {QLocale::English, true, false, "12", ".,3", "123"},  // IntegerOnly: no separator
      {QLocale::English, false, true, "12", "-", "12"},     // PositiveOnly: no "-"
      {QLocale::English, false, false, "12", "--", "12-"},  // "-" anywhere, only once
      {QLocale::English, false, false, "", "a1 b+e2", "12"},
  };
  for (const KeyCase& c : cases) {
    LocaleScope locale(c.language);
    NumEdit edit;
    edit.IntegerOnly = c.integerOnly;
    edit.PositiveOnly = c.positiveOnly;
    edit.setText(c.text);
    edit.setCursorPosition(edit.text().size());
    QTest::keyClicks(&edit, c.keys);
    EXPECT_EQ(edit.text(), QString(c.expected)) << c.text << " + " << c.keys;
  }
}

TEST(NumEdit, ClipboardShortcutsAreRefusedAndBackspaceWorks) {
  LocaleScope locale(QLocale::English);
  NumEdit edit;
  edit.setText("12");
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1");
  QApplication::clipboard();
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "1");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "1");
}

TEST(NumEdit, RangeCheckOnLeavingBeepsAndShowsTheBound) {
  struct Case {
    const char* text;
    const char* shown;
    bool beep;
  } cases[] = {
      {"1,5", "1", true},  // above the maximum
      {"-2", "0", true},   // below the minimum
      {"-", "0", true},    // no number: the minimum, not a failure
      {"0,5", "0,5", false},
  };
  LocaleScope locale(QLocale::German);
  for (const Case& c : cases) {
    int beeps = 0;
    auto previous = setControlBeepHandler([&] { ++beeps; });
    NumEdit edit;
    edit.RangeCheck = true;
    edit.RangeMinimum = 0;
    edit.RangeMaximum = 1;
    edit.setText(c.text);
    loseFocus(&edit);
    EXPECT_EQ(edit.text(), QString(c.shown)) << c.text;
    EXPECT_EQ(beeps, c.beep ? 1 : 0) << c.text;
    setControlBeepHandler(previous);
  }
}

TEST(NumEdit, ValueReadsEitherSeparatorAndFallsBackToTheMinimum) {
  LocaleScope locale(QLocale::German);
  NumEdit edit;
  edit.RangeMinimum = -7;
  edit.setText("2.25");
  EXPECT_DOUBLE_EQ(edit.Value(), 2.25);
  edit.setText("");
  EXPECT_DOUBLE_EQ(edit.Value(), 0);
  edit.setText("x");
  EXPECT_DOUBLE_EQ(edit.Value(), -7);
  edit.setValue(0.1);
  EXPECT_EQ(edit.text(), "0,1");
  edit.setText("3.5");
  edit.show();  // the form's text takes the locale's separator when shown
  EXPECT_EQ(edit.text(), "3,5");
}

// ---- zoomable picture -----------------------------------------------------

TEST(ImageZoom, ScaleInfoTable) {
  // Worked by hand from the rules: source = client × 100 / zoom; when that lies
  // inside the picture both bars scroll; else the picture on screen is cut to the
  // client and the cut direction scrolls.
  struct Case {
    QSize client, picture;
    int zoom;
    QPoint offset;
    ScrollType scroll;
    QPoint srcOffset;
    QSize src, dest;
  } cases[] = {
      {{300, 300}, {1000, 500}, 100, {40, 30}, ScrollType::Both, {40, 30}, {300, 300}, {300, 300}},
      // 50 %: 500 × 250 on screen, wider than the client: horizontal, y offset 0,
      // source width 300 × 500 / 250 = 600.
      {{300, 300},
       {1000, 500},
       50,
       {40, 30},
       ScrollType::Horizontal,
       {40, 0},
       {600, 500},
       {300, 250}},
      // Tall picture at 50 %: 100 × 500 on screen: vertical, x offset 0,
      // source height 300 × 200 / 100 = 600.
      {{300, 300},
       {200, 1000},
       50,
       {40, 30},
       ScrollType::Vertical,
       {0, 30},
       {200, 600},
       {100, 300}},
      // Small picture: shown whole at its zoomed size.
      {{300, 300}, {100, 50}, 200, {40, 30}, ScrollType::None, {0, 0}, {100, 50}, {200, 100}},
      // No picture: nothing shown, nothing scrolls.
      {{300, 300}, {0, 0}, 100, {0, 0}, ScrollType::None, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    const ZoomScale s = zoomScale(c.client, c.picture, c.zoom, c.offset);
    EXPECT_EQ(s.scroll, c.scroll) << c.zoom;
    EXPECT_EQ(s.sourceOffset, c.srcOffset) << c.zoom;
    EXPECT_EQ(s.sourceSize, c.src) << c.zoom;
    EXPECT_EQ(s.destOffset, QPoint(0, 0));
    EXPECT_EQ(s.destSize, c.dest) << c.zoom;
  }
  EXPECT_EQ(fitZoom({300, 300}, {1000, 500}), 30);
  EXPECT_EQ(fitZoom({300, 300}, {0, 0}), std::nullopt);
  EXPECT_EQ(mulDivRound(5, 1, 2), 2);  // halves to the even neighbour
  EXPECT_EQ(mulDivRound(7, 1, 2), 4);
}

QImage checkerPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::blue);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h / 2, Qt::red);
  return img;
}

TEST(ImageZoom, ScrollBarsFitAndDrawing) {
  ImageZoom view;
  view.setFrameShape(QFrame::NoFrame);
  view.viewport()->setFixedSize(300, 300);
  view.resize(300, 300);
  view.show();
  view.Fit();  // no picture: nothing happens
  EXPECT_EQ(view.Zoom(), 100);
  view.setPicture(checkerPicture(1000, 500));
  view.setScrollBar(true);
  view.setZoom(50);
  EXPECT_EQ(view.scrollType(), ScrollType::Horizontal);
  EXPECT_TRUE(view.horizontalScrollBar()->isVisibleTo(&view));
  // The bar's page is the 600 shown picture columns: positions 0..400 cover 0..999.
  EXPECT_EQ(view.horizontalScrollBar()->maximum() + view.horizontalScrollBar()->pageStep() - 1,
            999);
  view.horizontalScrollBar()->setValue(250);
  EXPECT_EQ(view.ZoomOffset(), QPoint(250, 0));
  EXPECT_EQ(view.YSrc2Pict(125), 250);  // 125 × 500 / 250
  view.Fit();
  EXPECT_EQ(view.Zoom(), 30);
  EXPECT_TRUE(view.AutoFit());
  EXPECT_EQ(view.ZoomOffset(), QPoint(0, 0));
  const QImage shot = view.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(290, 100), QColor(Qt::blue));   // 1000 × 30 % = 300 wide
  EXPECT_EQ(shot.pixelColor(150, 200), QColor(Qt::white));  // below the 150 rows shown
  view.setZoom(40);
  EXPECT_FALSE(view.AutoFit());
}

// ---- knob -----------------------------------------------------------------

TEST(Knob, AnglesValuesAndBounds) {
  EXPECT_EQ(knobAngle(150, 0, 300), 90);
  EXPECT_EQ(knobAngle(0, 0, 300), 240);
  EXPECT_EQ(knobAngle(300, 0, 300), -60);
  EXPECT_EQ(knobMouseAngle(20, 35, 40, 40), 240);  // straight below the centre
  EXPECT_EQ(knobValueOfAngle(240, 0, 300), 0);
  EXPECT_EQ(knobMouseAngle(20, 5, 40, 40), 90);
  EXPECT_EQ(knobMouseAngle(21, 39, 40, 40), -60);  // below, right of the gap: Max's end
  EXPECT_EQ(knobMouseAngle(35, 5, 40, 40), 45);
  EXPECT_EQ(knobValueOfAngle(45, 0, 300), 195);
  EXPECT_EQ(knobValueOfAngle(0, 5, 5), 5);
  EXPECT_EQ(knobBound(500, 0, 127), 127);
  EXPECT_EQ(knobBound(-3, 0, 127), 0);
  // Max < Min wraps: above Min goes to Max, below Max to Min.
  EXPECT_EQ(knobBound(120, 100, 0), 0);
  EXPECT_EQ(knobBound(-1, 100, 0), 100);
  EXPECT_EQ(knobBound(50, 100, 0), 50);
}

TEST(Knob, KeysMouseSpringAndLabel) {
  QWidget form;
  auto* knob = new Knob(&form);
  auto* label = new QLabel(&form);
  knob->setPositionLabel(label);
  knob->setCaption("Wheel1");
  QSignalSpy changes(knob, &Knob::OnChange);
  form.show();
  knob->setFocus();
  knob->setPosition(120);
  QTest::keyClick(knob, Qt::Key_PageUp);
  EXPECT_EQ(knob->Position(), 127);
  QTest::keyClick(knob, Qt::Key_Home);
  EXPECT_EQ(knob->Position(), 0);
  QTest::keyClick(knob, Qt::Key_Up);
  QTest::keyClick(knob, Qt::Key_Right);
  EXPECT_EQ(knob->Position(), 2);
  knob->setPosition(42);
  EXPECT_EQ(label->text(), "42 Wheel1");
  EXPECT_EQ(changes.count(), 6);
  knob->setPosition(42);  // the same value still reports a change
  EXPECT_EQ(changes.count(), 7);

  knob->setMax(300);
  QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(20, 5));  // top: the middle
  EXPECT_EQ(knob->Position(), 150);
  EXPECT_EQ(knob->Angle(), 90);

  knob->setSpringLoaded(true);
  EXPECT_EQ(knob->Position(), 0);
  QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(knob->Position(), 150);
  QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(knob->Position(), 0);
  knob->setPosition(99);
  loseFocus(knob);
  EXPECT_EQ(knob->Position(), 0);
}

TEST(Knob, StaysSquareAndDraws) {
  Knob knob;
  knob.show();
  EXPECT_EQ(knob.size(), QSize(40, 40));
  knob.resize(60, 40);
  EXPECT_EQ(knob.size(), QSize(60, 60));
  knob.resize(30, 60);
  EXPECT_EQ(knob.size(), QSize(30, 30));
  knob.resize(60, 60);
  knob.setMax(300);
  knob.setPosition(150);
  knob.setLineColor(QColor(255, 0, 255));
  const QImage shot = knob.grab().toImage();
  // The indicator points straight up: the line runs from 5 to 15 pixels below the top.
  EXPECT_EQ(shot.pixelColor(30, 10), QColor(255, 0, 255));
  EXPECT_NE(shot.pixelColor(30, 40), QColor(255, 0, 255));
}

}  // namespace
}  // namespace vx
