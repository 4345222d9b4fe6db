/*
 * Builds a frameless dialog of three rows of radio buttons that choose what is sent when asking
 * about topics. The choices live as integers in the shared askTopicChoices(): askAbout is 1 for
 * all topics and 2 for the current one; textToPass is 1 for words, 2 for phrases and 3 for both;
 * wordsToInclude is 1 for the top 10 and 2 for the displayed words. The constructor presets the
 * buttons from these values. OK writes them back before accepting, and Cancel leaves them
 * unchanged.
 */
#include "topics/TopicAskFrm.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "topics/TopicAi.h"

namespace vx {
namespace {

// Each row gets its own QButtonGroup owned by the box, which makes the buttons of one row mutually
// exclusive independently of the other rows.
QWidget* radioRow(QWidget* parent, std::initializer_list<QRadioButton*> buttons) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(box);
  for (QRadioButton* b : buttons) {
    group->addButton(b);
    row->addWidget(b);
  }
  // The trailing stretch keeps the buttons packed to the left.
  row->addStretch(1);
  return box;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QRadioButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

TAskTopicDlg::TAskTopicDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AskTopicDlg"));
  setWindowFlag(Qt::FramelessWindowHint);
  AllTopics = radio(this, "AllTopics", tr("All topics"));
  CurrentTopic = radio(this, "CurrentTopic", tr("Current topic"));
  TheWords = radio(this, "TheWords", tr("Words"));
  ThePhrases = radio(this, "ThePhrases", tr("Phrases"));
  WordsPhrases = radio(this, "WordsPhrases", tr("Words and phrases:"));
  Top10words = radio(this, "Top10words", tr("Top 10 words"));
  DisplayedWords = radio(this, "DisplayedWords", tr("Dislayed words"));
  auto* form = new QFormLayout;
  form->addRow(tr("Ask about:"), radioRow(this, {AllTopics, CurrentTopic}));
  form->addRow(tr("Text to pass:"), radioRow(this, {TheWords, ThePhrases, WordsPhrases}));
  form->addRow(tr("Words to include:"), radioRow(this, {Top10words, DisplayedWords}));
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel "), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  const AskTopicChoices& c = askTopicChoices();
  (c.askAbout == 1 ? AllTopics : CurrentTopic)->setChecked(true);
  (c.textToPass == 2 ? ThePhrases : c.textToPass == 3 ? WordsPhrases : TheWords)->setChecked(true);
  (c.wordsToInclude == 2 ? DisplayedWords : Top10words)->setChecked(true);
  // The choices are stored before accept(), so they are already saved when exec() returns.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TAskTopicDlg::OKBtnClick() {
  AskTopicChoices& c = askTopicChoices();
  c.askAbout = AllTopics->isChecked() ? 1 : 2;
  // WordsPhrases counts as 3 whenever neither of the other two buttons is checked.
  c.textToPass = TheWords->isChecked() ? 1 : ThePhrases->isChecked() ? 2 : 3;
  c.wordsToInclude = DisplayedWords->isChecked() ? 2 : 1;
}

}  // namespace vx
