/*
 * Applies the colours in force to windows. Grids get line, header and selection colours;
 * registered forms get the page background on themselves and their plain frames; checkable tool
 * buttons get a face that shows their state. Forms join a file-local list through
 * RegisterThemedForm. UpdateAllFormColors reapplies the theme to every live form and runs its
 * extra steps, and InstallColorSchemeHook makes each scheme change trigger that walk.
 */
#include "shell/ColorSchemesFrm.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <vector>

#include "shell/ColorSchemes.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

constexpr QRgb kButtonFace = 0xFFF0F0F0;
constexpr QRgb kButtonHighlight = 0xFFFFFFFF;
constexpr QRgb kSilver = 0xFFC0C0C0;

// A registered window together with the steps run after its theme is applied; QPointer lets a
// destroyed window be dropped from the list.
struct ThemedForm {
  QPointer<QWidget> form;
  std::function<void()> extraSteps;
};

std::vector<ThemedForm>& themedForms() {
  static std::vector<ThemedForm> forms;
  return forms;
}

void setBackground(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

void ApplyThemeToGrid(QTableView* grid, bool lines) {
  if (!grid) return;
  const ActiveColors& c = activeColors();
  // Without lines, the line colour is the page colour, so any line that is drawn blends into the
  // page.
  const QColor lineColor = lines ? QColor::fromRgb(kSilver) : c.page;
  grid->setShowGrid(lines);

  QString header;
  if (c.flatGrid) {
    header = QStringLiteral("background: %1;").arg(c.page.name());
  } else {
    // A page equal to its end colour would give a flat gradient, so white is used as the start
    // instead.
    const QColor from = c.page == c.pageEnd ? QColor(Qt::white) : c.page;
    header =
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);")
            .arg(from.name(), c.pageEnd.name());
  }
  const QString fixedLines = lines ? QStringLiteral("border: 1px solid %1;").arg(lineColor.name())
                                   : QStringLiteral("border: none;");
  // Replaces the grid's whole style sheet. The header font size follows the grid's own font.
  grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }"
                                     "QHeaderView::section { %2 %3 font-size: %4pt; }")
                          .arg(lineColor.name(), header, fixedLines)
                          .arg(grid->font().pointSizeF()));

  QPalette palette = grid->palette();
  palette.setColor(QPalette::Highlight, QColor::fromRgb(kSelectionColor));
  grid->setPalette(palette);
  for (QHeaderView* h : {grid->horizontalHeader(), grid->verticalHeader()}) {
    QPalette hp = h->palette();
    hp.setColor(QPalette::Button, c.page);
    hp.setColor(QPalette::Window, c.page);
    h->setPalette(hp);
  }
}

void UpdateToggleButtonColors(QWidget* form) {
  if (!form) return;
  for (QToolButton* button : form->findChildren<QToolButton*>()) {
    if (!button->isCheckable()) continue;
    // Only a checked, enabled button paints the highlight face; every other checkable button keeps
    // the button face with no fill.
    const bool opaque = button->isChecked() && button->isEnabled();
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, QColor::fromRgb(opaque ? kButtonHighlight : kButtonFace));
    button->setPalette(palette);
    button->setAutoFillBackground(opaque);
  }
}

void ApplyThemeToForm(QWidget* form) {
  if (!form) return;
  const ActiveColors& c = activeColors();
  setBackground(form, c.page);
  for (QWidget* child : form->findChildren<QWidget*>()) {
    // Plain frames are the form's panels; labels and views are frames too.
    if (child->metaObject() == &QFrame::staticMetaObject) {
      setBackground(child, c.page);
    } else if (auto* grid = qobject_cast<QTableView*>(child)) {
      // Grids show lines only when flat grids are turned off.
      ApplyThemeToGrid(grid, !c.flatGrid);
    } else if (auto* tree = qobject_cast<QTreeView*>(child)) {
      QPalette palette = tree->palette();
      palette.setColor(QPalette::Highlight, QColor::fromRgb(kSelectionColor));
      tree->setPalette(palette);
    }
  }
  UpdateToggleButtonColors(form);
}

void RegisterThemedForm(QWidget* form, std::function<void()> extraSteps) {
  if (!form) return;
  // Registering a window twice only replaces its steps. Registration itself does not theme the
  // window; that happens in UpdateAllFormColors.
  for (ThemedForm& f : themedForms()) {
    if (f.form == form) {
      f.extraSteps = std::move(extraSteps);
      return;
    }
  }
  themedForms().push_back({form, std::move(extraSteps)});
}

void UpdateAllFormColors() {
  auto& forms = themedForms();
  std::erase_if(forms, [](const ThemedForm& f) { return f.form.isNull(); });
  // A window's steps may register further windows: walk a copy.
  const std::vector<ThemedForm> current = forms;
  for (const ThemedForm& f : current) {
    // Checked again because an earlier window's steps may have destroyed this one.
    if (!f.form) continue;
    ApplyThemeToForm(f.form);
    if (f.extraSteps) f.extraSteps();
  }
}

void InstallColorSchemeHook() {
  // The flag passed by the hook is ignored, and every scheme change re-themes all registered
  // windows.
  programSettingsHooks().colorSchemeChanged = [](bool) { UpdateAllFormColors(); };
}

}  // namespace vx
