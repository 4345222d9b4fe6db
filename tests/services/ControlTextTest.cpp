// A control placed right after another control's caption.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "services/ControlTextFrm.h"

namespace vx {
namespace {

// ControlTextRight gives the x where a control can follow another's caption: text controls add
// their measured text to the left edge plus a gap (4 for a label, 25 for a radio button, 22 for a
// check box), while spin and combo boxes use their right edge plus 4.
TEST(ControlTextRight, ByKindOfControl) {
  const QFont font;
  const QFontMetrics m(font);
  QLabel label("Weighting:");
  QRadioButton radio("Words");
  QSpinBox spin;
  QComboBox combo;
  // The single "&" is a mnemonic and "&&" a literal ampersand, so the width is measured on
  // "Include & keep".
  QCheckBox check("&Include && keep");
  for (QWidget* w : std::initializer_list<QWidget*>{&label, &radio, &spin, &combo, &check})
    w->setGeometry(10, 5, 80, 20);
  EXPECT_EQ(ControlTextRight(&label, font), 10 + m.horizontalAdvance("Weighting:") + 4);
  EXPECT_EQ(ControlTextRight(&radio, font), 10 + m.horizontalAdvance("Words") + 25);
  EXPECT_EQ(ControlTextRight(&spin, font), 10 + 80 + 4);
  EXPECT_EQ(ControlTextRight(&combo, font), 10 + 80 + 4);
  EXPECT_EQ(ControlTextRight(&check, font), 10 + m.horizontalAdvance("Include & keep") + 22);
}

}  // namespace
}  // namespace vx
