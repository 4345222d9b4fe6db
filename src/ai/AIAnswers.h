#pragma once
// Small text routines of AI requests and answers: token estimates, numbered
// answer lines, retry delays and counts read from raw answers.
#include <QMap>
#include <QString>
#include <QStringList>

namespace vx {

// Rough token count of a text by UTF-16 code ranges, rounded half to even.
int EstimateTokenCount(const QString& text);

// Leading digits of `line` as a number, removed with everything up to the next
// blank; -1 and nothing removed when the line does not start with a digit.
int TakeLeadingNumber(QString& line);
// List marks and quotes stripped from both ends, then blanks and control characters.
QString CleanAnswerText(const QString& text);
// Numbered answer lines into `dict`; a line without a number goes to -1, and a
// later line with the same number replaces the earlier one.
void AddResponseLines(const QStringList& lines, QMap<int, QString>& dict);

// Milliseconds named after `marker` in a rate-limit answer ("20s.", "500ms.");
// 0 without the marker or a number end, -1 for unreadable milliseconds.
int ParseRetryDelay(const QString& raw, const QString& marker);
// The integer after "\"key\":" in a raw JSON answer; 0 when absent.
int ParseJsonCount(const QString& raw, const QString& key);

// "1h 2m 5s", "1m 35s", or seconds with one decimal ("12.3s").
QString FormatElapsed(double seconds);
// A number written with the locale's decimal separator (general format, 15 digits).
QString LocaleGeneral(double value);
QString LocaleFixed(double value, int decimals);
// A number written with "." or the locale's separator; false when it is none.
bool ReadLocaleNumber(const QString& text, double& value);
// "." or "," as decimal separator, whatever the locale.
bool ReadAnySepNumber(const QString& text, double& value);

}  // namespace vx
