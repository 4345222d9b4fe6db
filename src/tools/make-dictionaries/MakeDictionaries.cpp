// Writes one spelling dictionary (".pdct") from a plain word list (one word
// per line, UTF-8, no header), through the speller's own writer:
//   vx_make_dictionary <word list> <dictionary.pdct> <header text>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "dictionaries/TwSpellcheck.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: vx_make_dictionary <word list> <dictionary.pdct> <header>\n");
    return 2;
  }
  QFile list(args[1]);
  if (!list.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QString text = QString::fromUtf8(list.readAll());
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  try {
    vx::TTwSpeller speller(true);  // the words keep their letter case
    speller.SetHeader(args[3]);
    speller.AddWords(text.split(u'\n', Qt::SkipEmptyParts), false);
    if (!speller.SaveToFile(args[2])) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
