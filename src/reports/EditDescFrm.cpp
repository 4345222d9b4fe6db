/*
 * Builds a tool window with a title line, a description box and an OK button, then runs it modally
 * from EditDescription. That method fills the fields and tints the window with the main page
 * colour when one is valid. It copies the texts back only when the dialog is accepted.
 */
#include "reports/EditDescFrm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "services/MessageFrm.h"

namespace vx {

TEditDescDlg::TEditDescDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EditDescDlg"));
  setWindowTitle(QStringLiteral(" "));
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("Title:"), this), 0, 0);
  Title = new QLineEdit(this);
  Title->setObjectName(QStringLiteral("Title"));
  grid->addWidget(Title, 1, 0);
  grid->addWidget(new QLabel(tr("Description"), this), 2, 0);
  Description = new QPlainTextEdit(this);
  Description->setObjectName(QStringLiteral("Description"));
  grid->addWidget(Description, 3, 0);
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  grid->addWidget(BitBtn1, 4, 0, Qt::AlignRight);
  // OK is the only control wired to accept; any other way of closing counts as rejected.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  resize(420, 260);
}

bool TEditDescDlg::EditDescription(QString& title, QString& description) {
  Title->setText(title);
  Description->setPlainText(description);
  QPalette p = palette();
  if (MainPageColor().isValid()) p.setColor(QPalette::Window, MainPageColor());
  setPalette(p);
  if (exec() != QDialog::Accepted) return false;
  title = Title->text();
  // Stored descriptions keep the line ends of the program's older pages.
  description = Description->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  return true;
}

}  // namespace vx
