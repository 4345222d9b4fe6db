/*
 * Keeps the model price table and the token usage log. LoadOrCreateModelTable reads the TSV table,
 * or writes it from the built-in rows first, and GetModelPricing looks up one engine and model in
 * it for prices and a size check against the context. Each finished query becomes one eleven-field
 * TAB line appended to the log, with the date stored as a fractional day number, so DayNumber and
 * FromDayNumber must stay inverse. SummarizeUsage folds the log into overall, per-model and
 * per-project sums for UsageSummaryRows, while UsageLogRows turns each line into display cells;
 * both pass over the header line that a new file gets.
 */
#include "ai/AIUsage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

#include "ai/AIAnswers.h"
#include "services/Folders.h"

namespace vx {

// Field order shared by the writer and every reader: 0 project, 1 date, 5 prompt, 6 completion, 7
// tokens, 8 time, 9 estimate, 10 cost.
const QString UsageLogHeader = QStringLiteral(
    "PROJECT\tDATE\tENGINE\tMODEL\tRULE\tPROMPT\tCOMPLETION\tTOKENS\tTIME\tESTIMATE\tCOST");

namespace {

// "." or "," as decimal separator; 0 when the text is no number.
double anyNumber(const QString& text) {
  bool ok = false;
  // A copy is changed, so the caller's text stays as it was; with the comma made a dot, "0,15" and
  // "0.15" both read as 0.15, so logs written under a comma locale read back.
  const double v =
      QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
  return ok ? v : 0;
}

}  // namespace

// The Context field is in thousands of tokens, and a value that is no number falls back to 64 in
// GetModelPricing; Y in the last field marks the row used for the model "Default".
QStringList BuiltInModelTable() {
  return {
      "Engine\tModel\tContext\tInput $\tOutput $\tDefault",
      "OpenAI\tgpt-4o-mini\t128\t0.15\t0.6\tN",
      "OpenAI\tgpt-o3-mini\t200\t1.1\t4.4\tN",
      "OpenAI\tgpt-4o\t128\t2.5\t10\tY",
      "OpenAI\tgpt-o1-latest\t200\t15\t60\tN",
      "OpenAI\tgpt-4.5-latest\t128\t75\t150\tN",
      "",
      "Gemini\tgemini-1.5-flash-latest\t1000\t0.075\t0.30\tY",
      "Gemini\tgemini-2.0-flash-lite\t8\t0.075\t0.3\tN",
      "Gemini\tgemini-2.0-flash\t2024\t0.1\t0.4\tN",
      "Gemini\tgemini-1.5-pro\t1024\t1.25\t5\tN",
      "Gemini\tgemini-2.5-pro-preview-03-25\t1000\t1.25\t10\tN",
      "",
      "Claude\tclaude-3-5-sonnet-latest\t200\t3\t15\tY",
      "Claude\tclaude-3-haiku-20240307\t200\t0.25\t1.25\tN",
      // The service knows this model only in lower case; its context field was missing.
      "Claude\tclaude-3-5-haiku-latest\t200\t0.8\t4\tN",
      "Claude\tclaude-3-7-sonnet-latest\t200\t3\t15\tN",
      "Claude\tclaude-3-opus-latest\t200\t15\t75\tN",
      "",
      "Perplexity\tllama-3.1-sonar-small-128k-online\t128\t0.2\t0.2\tY",
      "Perplexity\tsonar\t128\t1\t1\tN",
      "Perplexity\tsonar-pro\t200\t3\t15\tN",
      "Perplexity\tsonar-reasoning\tx\t1\t5\tN",
      "Perplexity\tsonar-reasoning-pro\tx\t2\t8\tN",
      "Perplexity\tr1-1776\tx\t2\t8\tN",
      "",
      "Mistral\tmistral-large-latest\t131\t4\t12\tY",
      "Mistral\tmistral-small-latest\t131\t1\t3\tN",
      "Mistral\topen-mistral-nemo\t131\t0\t0\tN",
      "Mistral\tmistral-saba-latest\t32\t0.20\t0.60\tN",
      "Mistral\tmistral-8B-latest\t131\t0.1\t0.1\tN",
  };
}

QStringList LoadOrCreateModelTable() {
  const QString name = programFolders().PublicMakerFolder + QStringLiteral("AI_Models.tsv");
  QFile f(name);
  // An existing file is read as it is and is never refreshed from the built-in rows.
  if (f.open(QIODevice::ReadOnly)) {
    QString text = QString::fromUtf8(f.readAll());
    // Without this, the BOM that this function writes would stick to the first heading.
    text.remove(QChar(0xFEFF));
    // Removing CR and skipping empty parts gives one entry per non-empty line, whichever line ends
    // the file uses.
    return text.remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  const QStringList rows = BuiltInModelTable();
  // The folder is made first because QSaveFile does not create it; when writing fails, the
  // built-in rows are still returned.
  QDir().mkpath(QFileInfo(name).absolutePath());
  QSaveFile out(name);
  if (out.open(QIODevice::WriteOnly)) {
    out.write("\xEF\xBB\xBF");
    out.write(rows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    out.commit();
  }
  // The empty separator lines go into the file but not into the result, which matches what reading
  // the file back returns.
  QStringList filled;
  for (const QString& r : rows)
    if (!r.isEmpty()) filled << r;
  return filled;
}

// The first matching row wins. For "Default" the row must hold the engine followed by TAB and have
// Y in field 5; otherwise the engine and model must appear TAB-joined. With no match the prices
// stay 0 and the context is empty, so the size falls back to 64.
ModelPricing GetModelPricing(const QStringList& table, const QString& engine, const QString& model,
                             int maxSize) {
  ModelPricing p;
  QString context;
  const QString tab = QStringLiteral("\t");
  for (const QString& row : table) {
    const QStringList f = row.split(QLatin1Char('\t'));
    const bool match = model == QLatin1String("Default")
                           ? row.contains(engine + tab) && f.value(5) == QLatin1String("Y")
                           : row.contains(engine + tab + model + tab);
    if (!match) continue;
    context = f.value(2);
    // A price that is no number counts 0 rather than a huge missing-value cost.
    p.inputPrice = anyNumber(f.value(3));
    p.outputPrice = anyNumber(f.value(4));
    break;
  }
  bool ok = false;
  // A field such as "200/8" gives contextSizeK 200 and the label "Context size: 200K - Output:
  // 8K".
  if (context.contains(QLatin1Char('/'))) {
    p.contextSizeK = context.section(QLatin1Char('/'), 0, 0).toInt(&ok);
    if (!ok) p.contextSizeK = 64;
    context.replace(QStringLiteral("/"), QStringLiteral("K - Output: "));
  } else {
    p.contextSizeK = context.toInt(&ok);
    if (!ok) p.contextSizeK = 64;
  }
  p.label = QStringLiteral("Context size: %1K").arg(context);
  // The product is taken in qint64. Example: 128 gives a limit of 131072; a maxSize up to 65536
  // returns level 0, 70000 returns level 1 and 140000 returns level 2.
  const qint64 limit = qint64(p.contextSizeK) * 1024;
  if (maxSize <= limit / 2) return p;
  if (maxSize > limit) {
    p.level = 2;
    p.label = QStringLiteral("ERROR: ") + p.label;
    p.hint = QStringLiteral(
        "Request larger than the context size! \r\n Such a request may still work if the "
        "expected answer\r\nis less than the size of the text to be analyzed!");
  } else {
    p.level = 1;
    p.label = QStringLiteral("WARNING! ") + p.label;
    p.hint = QStringLiteral("Request larger than half the context size! \r\n") +
             QStringLiteral("Choose another model or reduce the size of your query");
  }
  return p;
}

double DayNumber(const QDateTime& moment) {
  // The Julian day difference gives whole days, and the time of day adds its fraction: 31 December
  // 1899 at 18:00 gives 1.75.
  const qint64 days = moment.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
  return double(days) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime FromDayNumber(double days) {
  // floor keeps moments before the epoch on the earlier date; the modulo turns a fraction that
  // rounds up to a full day into midnight of the same date rather than a time past the day's end.
  const double whole = std::floor(days);
  const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(
                             int(std::lround((days - whole) * 86400000.0)) % 86400000));
}

QString UsageLogLine(const AIUsageEntry& e) {
  // The fields must stay in UsageLogHeader's order. The date, seconds and cost use the locale's
  // format, which anyNumber reads back whichever decimal separator it has.
  return QStringList{e.project,
                     LocaleGeneral(DayNumber(e.date)),
                     e.engine,
                     e.model,
                     e.rule,
                     QString::number(e.prompt),
                     QString::number(e.completion),
                     QString::number(e.tokens),
                     LocaleFixed(e.seconds, 1),
                     QString::number(e.estimate),
                     LocaleGeneral(e.cost)}
      .join(QLatin1Char('\t'));
}

void AppendUsageLog(const QString& file, const AIUsageEntry& entry) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  // Existence is tested before opening, because opening in Append mode creates the file; only a
  // new file gets the header.
  const bool fresh = !f.exists();
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
    throw std::runtime_error(("Cannot write " + file + ": " + f.errorString()).toStdString());
  QByteArray bytes;
  if (fresh) bytes = UsageLogHeader.toUtf8() + "\r\n";
  bytes += UsageLogLine(entry).toUtf8() + "\r\n";
  // A short write throws just like a failed open.
  if (f.write(bytes) != bytes.size())
    throw std::runtime_error(("Cannot write " + file + ": " + f.errorString()).toStdString());
}

namespace {

// Drops the first line, the header; an unreadable file gives no lines. A final CR LF leaves a last
// empty entry, which UsageLogRows skips because it has no tokens.
QStringList logLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  text.remove(QChar(0xFEFF));
  QStringList lines = text.remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
  if (!lines.isEmpty()) lines.removeFirst();
  return lines;
}

qint64 wholeNumber(const QString& s) {
  bool ok = false;
  const qint64 n = s.trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

double costOf(const QString& s) { return anyNumber(s); }

QString grouped(qint64 n) { return QLocale().toString(n); }
QString dollars(double v, int decimals) {
  return QStringLiteral("$") + QLocale().toString(v, 'f', decimals);
}

// index maps each exact key spelling to its list position. A spelling met for the first time is
// matched case-insensitively against existing entries, so "OpenAI - gpt-4o" and "openai - GPT-4o"
// add into one entry that keeps the first spelling as its label.
void addTo(QList<QPair<QString, UsageSums>>& list, QMap<QString, int>& index, const QString& key,
           qint64 prompt, qint64 completion, double cost) {
  auto it = index.find(key);
  if (it == index.end()) {
    // Another spelling of a key seen before joins it.
    const QString folded = key.toLower();
    int at = -1;
    for (int i = 0; i < list.size(); ++i)
      if (list[i].first.toLower() == folded) at = i;
    if (at < 0) {
      list.append({key, {}});
      at = int(list.size()) - 1;
    }
    it = index.insert(key, at);
  }
  UsageSums& s = list[*it].second;
  s.prompt += prompt;
  s.completion += completion;
  s.cost += cost;
}

void sortByKey(QList<QPair<QString, UsageSums>>& list) {
  // Runs only after every line is added, because the index maps hold list positions.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
}

}  // namespace

// Reads the whole file as views, without copying each line. The overall and project sums take only
// positive costs, while the per-model sums take every cost as read.
UsageSummary SummarizeUsage(const QString& file, const QString& project) {
  UsageSummary s;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return s;
  const QString text = QString::fromUtf8(f.readAll());
  QMap<QString, int> models, projectModels;
  // Most lines repeat a few models: their folded keys are looked up once.
  bool header = true;
  for (QStringView line : QStringView(text).tokenize(u'\n')) {
    // The first line is treated as the header, whatever it holds.
    if (header) {
      header = false;
      continue;
    }
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty()) continue;
    // At most eleven fields are kept; a shorter line leaves the rest as null views, which parse as
    // 0 and give empty parts in the key.
    QStringView fields[11];
    int n = 0;
    for (QStringView field : line.tokenize(u'\t', Qt::KeepEmptyParts)) {
      if (n == 11) break;
      fields[n++] = field;
    }
    const QString key = fields[2].toString() + QStringLiteral(" - ") + fields[3].toString();
    const qint64 prompt = fields[5].trimmed().toLongLong();
    const qint64 completion = fields[6].trimmed().toLongLong();
    const double cost = anyNumber(fields[10].toString());
    s.overall.prompt += prompt;
    s.overall.completion += completion;
    if (cost > 0) s.overall.cost += cost;
    // Summed in dollars: rounding each line to cents showed small costs as $0.
    addTo(s.models, models, key, prompt, completion, cost);
    // An empty project name matches the lines whose project field is empty.
    if (fields[0] == project) {
      s.project.prompt += prompt;
      s.project.completion += completion;
      if (cost > 0) s.project.cost += cost;
      addTo(s.projectModels, projectModels, key, prompt, completion, cost);
    }
  }
  sortByKey(s.models);
  sortByKey(s.projectModels);
  // Entries whose prompt sum is 0 or less are dropped from the project list only; they stay in the
  // overall model list.
  s.projectModels.erase(std::remove_if(s.projectModels.begin(), s.projectModels.end(),
                                       [](const auto& m) { return m.second.prompt <= 0; }),
                        s.projectModels.end());
  return s;
}

// Six cells per row. The totals use 2 decimals and the per-model rows 6, so fractions of a cent
// still show; a blank row separates the overall part from the project part.
QList<QStringList> UsageSummaryRows(const UsageSummary& s) {
  QList<QStringList> rows;
  const auto sums = [](const QString& first, const QString& second, const UsageSums& u,
                       int decimals) {
    return QStringList{first,
                       second,
                       grouped(u.prompt),
                       grouped(u.completion),
                       grouped(u.prompt + u.completion),
                       dollars(u.cost, decimals)};
  };
  rows << sums(QStringLiteral("OVERALL"), QString(), s.overall, 2);
  for (const auto& m : s.models) rows << sums(QString(), m.first, m.second, 6);
  rows << QStringList(6, QString());
  rows << sums(QStringLiteral("PROJECT"), QString(), s.project, 2);
  for (const auto& m : s.projectModels) rows << sums(QString(), m.first, m.second, 6);
  return rows;
}

QList<QStringList> UsageLogRows(const QString& file, const QString& project, bool full,
                                bool debug) {
  QList<QStringList> rows;
  for (const QString& line : logLines(file)) {
    const QStringList f = line.split(QLatin1Char('\t'));
    // Lines whose token field is not above 0 are skipped, and this also drops empty lines.
    if (wholeNumber(f.value(7)) <= 0) continue;
    if (!full && f.value(0) != project) continue;
    double day = 0, seconds = 0;
    // The stored day number goes back to a date and time, which is then shown in the locale's
    // short format.
    day = anyNumber(f.value(1));
    seconds = anyNumber(f.value(8));
    QStringList row{f.value(0),
                    QLocale().toString(FromDayNumber(day), QLocale::ShortFormat),
                    f.value(2),
                    f.value(3),
                    f.value(4),
                    grouped(wholeNumber(f.value(5))),
                    grouped(wholeNumber(f.value(6))),
                    grouped(wholeNumber(f.value(7))),
                    FormatElapsed(seconds),
                    f.value(10).trimmed().isEmpty() ? QString() : dollars(costOf(f.value(10)), 6)};
    // The debug column is the estimate field, matching the blank heading the dialog adds in debug
    // mode.
    if (debug) row << f.value(9);
    rows << row;
  }
  return rows;
}

}  // namespace vx
