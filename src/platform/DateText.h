#pragma once
// Dates read from text in a Qt date format.
#include <QDate>
#include <QString>

namespace vx {

// The date of a text in a Qt date format, as QDate::fromString(text, format) gives it. Formats
// of day, month and year numbers between separators ("MM/dd/yyyy", "d.M.yy") are read here,
// which costs a fraction of Qt's parser; a text they cannot tell about, and other formats, go
// to Qt.
QDate dateFromText(const QString& text, const QString& format);

}  // namespace vx
