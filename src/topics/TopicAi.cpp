/*
 * Builds the topic window's queries to the AI hub from the topic grid in topicRunState, and
 * applies the answers back to the grid or to a suggestion tree. Every query starts from
 * DeleteAIData and Prepare, writes instruction lines into UserTxt with addLine, adds the language,
 * puts the data in DataTxt and then executes. Topic names and themes arrive through the answer
 * handlers registered by RegisterTopicAiHandlers, and are matched to grid rows by the number in
 * the NO column. Grading and custom selection mark tree nodes one by one with markNode, reading
 * the hub's answer dictionary or its response file.
 */
#include "topics/TopicAi.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "ai/AIHub.h"
#include "services/TextUtilities.h"
#include "topics/Suggestions.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

void addLine(QString& box, const QString& line) {
  // A CRLF is added first when the text does not already end a line, so the new line never runs on
  // from the previous one.
  if (!box.isEmpty() && !box.endsWith(QLatin1Char('\n'))) box += kCrLf;
  box += line + kCrLf;
}

// Reads the leading number of a cell: " 3 xyz" gives 3. A cell that does not start with a number
// gives 0, which matches no topic.
int noNumber(const QString& cell) { return cell.trimmed().section(u' ', 0, 0).toInt(); }

QString topicAiOneLine(QString text) {
  // CRLF is replaced before lone LF and CR, so "a\r\nb" becomes "a; b" rather than "a; ; b".
  text.replace(kCrLf, QStringLiteral("; "));
  text.replace(u'\n', QStringLiteral("; "));
  text.replace(u'\r', QStringLiteral("; "));
  return text;
}

QStringList responseFileLines() {
  QFile f(AiHub::ResponseFileName());
  // An unreadable response file counts as no lines.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return SplitTextLines(text);
}

// Level-1 entries that show (their group is open).
bool entryVisible(const TopicSuggestionTree& tree, int index) {
  int g = 0, e = 0;
  // Group nodes never count, and neither do entries of collapsed groups.
  return tree.locate(index, g, e) && e >= 0 && tree.groups[size_t(g)].expanded;
}

bool nodeVisible(const TopicSuggestionTree& tree, int index) {
  int g = 0, e = 0;
  // Group nodes always count; entries count only while their group is expanded.
  return tree.locate(index, g, e) && (e < 0 || tree.groups[size_t(g)].expanded);
}

// Sets one node's mark; a group's own mark does not reach its entries here.
void markNode(TopicSuggestionTree& tree, int index, bool on) {
  int g = 0, e = 0;
  if (!tree.locate(index, g, e)) return;
  if (e < 0)
    tree.groups[size_t(g)].checked = on;
  else
    tree.groups[size_t(g)].entries[size_t(e)].checked = on;
}

}  // namespace

AskTopicChoices& askTopicChoices() {
  static AskTopicChoices choices;
  return choices;
}

QString TopicTopWords(int topic) {
  return GetTopNWords(TopicWorkFolder(), topicRunState().IsNmfRun, 10, topic).toLower();
}

void RegisterTopicAiHandlers(AiHub& hub, std::function<void()> changed) {
  // Both handlers capture the hub by reference, so the hub must outlive them. `changed` may be
  // empty.
  hub.setAnswerHandler(kNameTopicsRule, [&hub, changed] {
    ApplyAITopicNames(hub);
    if (changed) changed();
  });
  hub.setAnswerHandler(kThemeTopicsRule, [&hub, changed] {
    AddAIThemes(hub);
    if (changed) changed();
  });
}

void NameTopicsByAI(AiHub& hub) {
  hub.DeleteAIData();
  hub.Prepare();
  hub.AddTopic();
  addLine(
      hub.UserTxt,
      QStringLiteral("For each of the following topics charaterized with their top 5 words, the "
                     "most important words being the first ones, please provide a short "
                     "descriptive name (no more than 4 words).Just return the name and the "
                     "topic number using the following format.") +
          kCrLf + kCrLf + QStringLiteral("1) Descriptive name"));
  hub.AddLanguage();
  hub.DataTxt = TopicTopWords();
  hub.Execute(kNameTopicsRule, QStringLiteral("Name Topics"));
}

void ApplyAITopicNames(AiHub& hub) {
  // Each answer is matched by topic number. Rows with no answer keep their old name.
  hub.ResponseToResponseDict(true);
  TopicGrid& g = topicRunState().Grid;
  QString list;
  for (int r = 0; r < g.rowCount(); ++r) {
    const int n = noNumber(g.cell(r, QStringLiteral("NO")));
    const auto it = hub.ResponseDict.constFind(n);
    if (it == hub.ResponseDict.cend()) continue;
    g.setCell(r, QStringLiteral("TOPIC"), *it);
    list += QString::number(n) + u'\t' + *it + kCrLf;
  }
  // topics.name is rewritten with only the answered "number TAB name" lines.
  WriteUtf8BomFile(QDir(TopicWorkFolder()).filePath(QStringLiteral("topics.name")), list);
  hub.SetInfo(false);
}

void GroupTopicsByTheme(AiHub& hub) {
  const int R = topicRunState().Grid.rowCount() + 1;
  // R is the number of rows plus one. For example, 29 rows give R = 30, which asks for 5 to 6
  // themes; integer division gives "0" to "1" for 4 rows.
  const QString low = QString::number(R / 6), high = QString::number(R / 5);
  hub.DeleteAIData();
  hub.Prepare();
  hub.AddTopic();
  addLine(
      hub.UserTxt,
      QStringLiteral("Here are the top 10 words of the extracted topics. Please identify from ") +
          low + QStringLiteral(" to ") + high + QStringLiteral(" themes") +
          QStringLiteral(" that may be used to group those topics in broad categories. Do not "
                         "report the topic, just list the themes,") +
          QStringLiteral(" one theme per line. Do not include introduction, comment or "
                         "explanation."));
  addLine(hub.UserTxt, QStringLiteral("Make sure you identify at least ") + low +
                           QStringLiteral(" but not more than ") + high +
                           QStringLiteral(" themes"));
  hub.AddLanguage();
  const QString topWords = TopicTopWords();
  hub.DataTxt = topWords;
  // The themes go on to the second query only when the first was answered.
  bool answered = false;
  // The handler refers to the local `answered`, so it is removed right after Execute, before that
  // local goes out of scope.
  hub.setAnswerHandler(kGroupTopicsRule, [&answered] { answered = true; });
  hub.Execute(kGroupTopicsRule, QStringLiteral("Group Topics"));
  hub.setAnswerHandler(kGroupTopicsRule, {});
  if (!answered) return;
  QString themes;
  for (const QString& line : hub.ResponseList) themes += line + kCrLf;
  // The second query reuses the top words sent in the first, with the theme list inserted into its
  // instruction.
  hub.Prepare();
  hub.AddTopic();
  addLine(
      hub.UserTxt,
      QStringLiteral("Here are the top 10 words of the extracted topics. Please categorize each "
                     "topic in one of the following themes:") +
          kCrLf + kCrLf + themes + kCrLf + kCrLf +
          QStringLiteral("Do not present or explain, simply put the topic number followed by "
                         "the theme, one topic by line."));
  hub.DataTxt = topWords;
  hub.Execute(kThemeTopicsRule, QStringLiteral("Group Topics"));
}

void AddAIThemes(AiHub& hub) {
  TopicGrid& g = topicRunState().Grid;
  const QString theme = QStringLiteral("THEME");
  // The THEME column is added only once. Short rows are padded below, so that column can be
  // written.
  if (g.headers.lastIndexOf(theme) < 0) g.headers << theme;
  const int column = int(g.headers.lastIndexOf(theme));
  hub.ResponseToResponseDict(true);
  QStringList list;
  for (int r = 0; r < g.rowCount(); ++r) {
    const int n = noNumber(g.cell(r, QStringLiteral("NO")));
    const auto it = hub.ResponseDict.constFind(n);
    if (it == hub.ResponseDict.cend()) continue;
    const QString text = it->trimmed();
    QStringList& row = g.rows[size_t(r)];
    while (row.size() <= column) row << QString();
    row[column] = text;
    list << text + u'\t' + topicAiOneLine(g.cell(r, QStringLiteral("TOPIC")));
  }
  const int last = int(g.headers.size()) - 1;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The rows are stably sorted on the last header's column, which is THEME when it was just added.
  // Topics with the same theme keep their grid order, and letter case is ignored.
  std::stable_sort(g.rows.begin(), g.rows.end(), [&](const QStringList& a, const QStringList& b) {
    return collator.compare(a.value(last), b.value(last)) < 0;
  });
  std::sort(list.begin(), list.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  hub.ResponseList.clear();
  QString previous;
  bool first = true;
  // Each run of equal themes gets one heading line, followed by one tab-indented topic name per
  // topic. For example, "Health\tDiet", "Health\tSleep", "Money\tTax" give "Health", "\tDiet",
  // "\tSleep", "Money", "\tTax".
  for (const QString& line : list) {
    const QString t = line.section(u'\t', 0, 0);
    if (first || t != previous) hub.ResponseList << t;
    first = false;
    previous = t;
    hub.ResponseList << u'\t' + line.section(u'\t', 1);
  }
  hub.SetInfo(false);
  hub.ShowLastResults();
}

QString GetTopicQuestionText(int row, const AskTopicChoices& c) {
  const TopicGrid& g = topicRunState().Grid;
  const QString keywords = g.cell(row, QStringLiteral("KEYWORDS"));
  // textToPass 2 gives phrases only, 3 gives words and phrases, and any other value gives words
  // only.
  const bool wantWords = c.textToPass != 2;
  const bool wantPhrases = c.textToPass == 2 || c.textToPass == 3;
  QString words, phrases;
  if (wantWords) {
    if (c.wordsToInclude == 2) {
      // The displayed words are the first line of the KEYWORDS cell.
      words = keywords.section(u'\n', 0, 0);
    } else {
      words = TopicTopWords(noNumber(g.cell(row, QStringLiteral("NO"))));
      const qsizetype p = words.indexOf(QStringLiteral(") "));
      // Drops the "n) " prefix of the top-words line, so "4) a, b" becomes "a, b".
      if (p >= 0) words.remove(0, p + 2);
    }
  }
  if (wantPhrases) {
    const qsizetype p = keywords.indexOf(u'\n');
    if (p >= 0) {
      // The phrases are everything after the first line of KEYWORDS. "; " separators and bare LF
      // become CRLF lines; the lookbehind leaves existing CRLF alone.
      phrases = keywords.mid(p + 1);
      while (phrases.startsWith(u'\r') || phrases.startsWith(u'\n')) phrases.remove(0, 1);
      phrases.replace(QStringLiteral("; "), kCrLf);
      phrases.replace(QRegularExpression(QStringLiteral("(?<!\\r)\\n")), kCrLf);
    }
  }
  if (wantWords && wantPhrases) {
    // When both are wanted but no words were found, only the phrases are sent, without headings.
    if (words.isEmpty()) return phrases;
    return QStringLiteral("Topic words:") + kCrLf + words + kCrLf + kCrLf +
           QStringLiteral("Phrases:") + kCrLf + phrases;
  }
  return wantPhrases ? phrases : words;
}

bool AskAboutTopics(AiHub& hub, const AskTopicChoices& c, int selectedRow,
                    const QString& question) {
  hub.DeleteAIData();
  hub.Prepare();
  // The file count is reset so that ExecuteMultiple sees only the files saved by this query.
  hub.DataFileCount = 0;
  const TopicGrid& g = topicRunState().Grid;
  QStringList list;
  if (c.askAbout == 1) {
    for (int r = 0; r < g.rowCount(); ++r) {
      // Each topic is sent as "<NO>", a blank line, its text and another blank line. Whenever the
      // token estimate passes 200, the list is handed to SaveDataFile.
      list << u'<' + g.cell(r, QStringLiteral("NO")) + u'>' << QString()
           << GetTopicQuestionText(r, c) << QString();
      if (hub.EstimateTokenCount(list.join(kCrLf)) > 200) hub.SaveDataFile(list);
    }
  } else {
    list << GetTopicQuestionText(selectedRow, c);
  }
  // The remainder is saved only when it holds some text.
  if (!list.join(QString()).isEmpty()) hub.SaveDataFile(list);
  hub.AddCustomQuestion(question);
  hub.DataTxt = list.join(kCrLf);
  const bool done = hub.ExecuteMultiple(hub.DataFileCount, 101, QStringLiteral("Custom"));
  return done;
}

bool SelectTopicSuggestions(AiHub& hub, int row, TopicSuggestionTree& tree) {
  const TopicGrid& g = topicRunState().Grid;
  const QString name = topicAiOneLine(g.cell(row, QStringLiteral("TOPIC"))).trimmed();
  hub.DeleteAIData();
  hub.Prepare();
  hub.AddTopic();
  const QString q = QStringLiteral("\"");
  for (const QString& line :
       {QStringLiteral("Here is a topic ") + q + name + q +
            QStringLiteral(" charaterized by its top 10 words, the most important words being the "
                           "first ones."),
        QString(), TopicTopWords(noNumber(g.cell(row, QStringLiteral("NO")))), QString(),
        QStringLiteral("Please identify the theme of this topic and categorize in the following "
                       "list of phrases, those that are directly related to this topic."),
        QStringLiteral("Please categorize those as A for \"is directly related\", B \"not "
                       "related\", or C \"unknown\"."),
        QStringLiteral("Make sure the response is related to the theme as a whole, not to a "
                       "single word."),
        QStringLiteral("Return one response per line with the phrase number followd by the "
                       "letter A, B, or C. It should look like this:"),
        QStringLiteral("1) A"), QStringLiteral("2) C"), QString(),
        QStringLiteral("Do not add comments, reasoning, or explanation.")})
    addLine(hub.UserTxt, line);
  hub.AddLanguage();
  QStringList data;
  int exceptionsStart = -1;
  const int count = tree.nodeCount();
  // Node 0 is the first group, so the loop starts at 1. Node indexes are used as the phrase
  // numbers, so an answer "7) A" maps straight back to node 7. Entries containing '=' are never
  // sent.
  for (int i = 1; i < count; ++i) {
    const QString text = tree.text(i);
    if (tree.level(i) == 1 && !text.contains(u'=')) {
      data << QString::number(i) + QStringLiteral(") ") + text;
    } else if (text == kPotentialExceptions) {
      exceptionsStart = i;
    }
  }
  hub.DataTxt = data.join(kCrLf);
  // A failed query must not grade with an earlier answer.
  hub.ResponseList.clear();
  hub.Execute(kGroupTopicsRule, QStringLiteral("Select phrases"));
  hub.Wait();
  hub.ResponseToResponseDict(true);
  const bool answered = !hub.ResponseDict.isEmpty();
  for (int i = 1; i < count; ++i) {
    const QString v = hub.ResponseDict.value(i).trimmed();
    // Every node from POTENTIAL EXCEPTIONS onward is graded inversely: B or C checks it, because a
    // phrase that is not related is a true exception. Before that group, only A checks a node.
    const bool exception = exceptionsStart >= 0 && i >= exceptionsStart;
    // Only what was sent can be chosen; corrections and groups get no answer.
    const bool on = tree.level(i) == 1 && !tree.text(i).contains(u'=') &&
                    (exception ? (v == QLatin1String("B") || v == QLatin1String("C"))
                               : v == QLatin1String("A"));
    // Every node is re-marked, so earlier marks are overwritten and group nodes end up unchecked.
    markNode(tree, i, on);
  }
  // Cleared so that this answer is not read by a later query.
  hub.ResponseDict.clear();
  return answered;
}

bool ExplainTopicRelationship(AiHub& hub, int row, const QString& items) {
  // A blank list sends nothing.
  if (items.trimmed().isEmpty()) return false;
  const TopicGrid& g = topicRunState().Grid;
  hub.DeleteAIData();
  hub.TotalDataTokens = hub.MaxDataTokens = 0;
  hub.Prepare();
  hub.AddTopic();
  addLine(hub.UserTxt, QStringLiteral("Here are some phrases that may be related to the topic \"") +
                           g.cell(row, QStringLiteral("TOPIC")) + u'"');
  addLine(hub.UserTxt, QStringLiteral("Please explain succintly why they are related to ") +
                           g.cell(row, QStringLiteral("NO")) + u'.');
  addLine(hub.UserTxt, QStringLiteral("If it is not related, just say \"not related\""));
  hub.AddLanguage();
  // The items are passed through DecodeIniText before being sent as data.
  hub.DataTxt = DecodeIniText(items);
  hub.Execute(10, QStringLiteral("Explanation"));
  hub.SetInfo(true);
  return true;
}

bool CustomTopicSelection(AiHub& hub, const QString& question, TopicSuggestionTree& tree) {
  hub.DeleteAIData();
  hub.TotalDataTokens = hub.MaxDataTokens = hub.DataFileCount = 0;
  QStringList list;
  const int count = tree.nodeCount();
  for (int i = 1; i < count; ++i) {
    // Only entries that are shown are sent; group captions and corrections containing '=' are left
    // out. The list is handed to SaveDataFile whenever its token estimate passes 200.
    if (!entryVisible(tree, i) || tree.text(i).contains(u'=')) continue;
    list << tree.text(i).trimmed();
    if (hub.EstimateTokenCount(list.join(kCrLf)) > 200) hub.SaveDataFile(list);
  }
  if (!list.isEmpty()) hub.SaveDataFile(list);
  // No saved file means there is nothing to ask, so no query is made.
  if (hub.DataFileCount == 0) return false;
  hub.Prepare();
  hub.AddTopic();
  addLine(hub.UserTxt,
          QStringLiteral("Please select from the following list of words and phrases ") + question);
  addLine(hub.UserTxt, QStringLiteral("Only return the matching item, one item per line."));
  addLine(hub.UserTxt, QString());
  addLine(hub.UserTxt, QStringLiteral("Do not add comment, reasoning, or explanation."));
  hub.AddLanguage();
  if (!hub.ExecuteMultiple(hub.DataFileCount, 102, QStringLiteral("Custom selection")))
    return false;
  // The chosen items are read back from the response file.
  CheckSelectedSuggestions(tree);
  return true;
}

void CheckSelectedSuggestions(TopicSuggestionTree& tree) {
  QStringList wanted;
  // Answer lines are upper-cased and trimmed, and node text is compared trimmed with letter case
  // ignored.
  for (const QString& line : responseFileLines()) wanted << line.toUpper().trimmed();
  wanted.sort();
  const int count = tree.nodeCount();
  // Every visible node is re-marked, so a group is checked only when its caption is named. Entries
  // of collapsed groups keep their marks.
  for (int i = 1; i < count; ++i)
    if (nodeVisible(tree, i))
      markNode(tree, i, wanted.contains(tree.text(i).trimmed(), Qt::CaseInsensitive));
}

}  // namespace vx
