/*
 * Finds the language of a text by passing its UTF-8 bytes to libexttextcat, then turns the
 * library's answer into a name and code pair. The constructor picks a model configuration and
 * keeps the classifier handle for the object's life. It uses the given folder when that folder has
 * an fpdb.conf, else the system data folder. guess only reads that handle. LanguageNameOfCode
 * turns the code cut out of the answer into an English name through a fixed table.
 */
#include "LanguageDetector.h"

#include <textcat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace vx::twc {
namespace {

#ifndef TWC_TEXTCAT_DATA
// The system model folder, which can be replaced by defining the macro at build time; the
// constructor appends fpdb.conf and a trailing slash to it.
#define TWC_TEXTCAT_DATA "/usr/share/libexttextcat"
#endif

// Pairs of code and lower-case name, searched in order. Several codes may share a name: nb, nn and
// no all give norwegian.
const std::pair<std::string_view, std::string_view> kNames[] = {
    {"af", "afrikaans"},     {"am", "amharic"},    {"ar", "arabic"},    {"be", "belarusian"},
    {"bg", "bulgarian"},     {"bn", "bengali"},    {"br", "breton"},    {"bs", "bosnian"},
    {"ca", "catalan"},       {"cs", "czech"},      {"cy", "welsh"},     {"da", "danish"},
    {"de", "german"},        {"el", "greek"},      {"en", "english"},   {"eo", "esperanto"},
    {"es", "spanish"},       {"et", "estonian"},   {"eu", "basque"},    {"fa", "persian"},
    {"fi", "finnish"},       {"fo", "faroese"},    {"fr", "french"},    {"fy", "frisian"},
    {"ga", "irish"},         {"gd", "gaelic"},     {"gl", "galician"},  {"gu", "gujarati"},
    {"he", "hebrew"},        {"hi", "hindi"},      {"hr", "croatian"},  {"hu", "hungarian"},
    {"hy", "armenian"},      {"id", "indonesian"}, {"is", "icelandic"}, {"it", "italian"},
    {"ja", "japanese"},      {"ka", "georgian"},   {"kk", "kazakh"},    {"km", "khmer"},
    {"kn", "kannada"},       {"ko", "korean"},     {"ku", "kurdish"},   {"la", "latin"},
    {"lb", "luxembourgish"}, {"lt", "lithuanian"}, {"lv", "latvian"},   {"mk", "macedonian"},
    {"ml", "malayalam"},     {"mn", "mongolian"},  {"mr", "marathi"},   {"ms", "malay"},
    {"mt", "maltese"},       {"nb", "norwegian"},  {"ne", "nepali"},    {"nl", "dutch"},
    {"nn", "norwegian"},     {"no", "norwegian"},  {"oc", "occitan"},   {"pa", "punjabi"},
    {"pl", "polish"},        {"pt", "portuguese"}, {"rm", "romansh"},   {"ro", "romanian"},
    {"ru", "russian"},       {"sa", "sanskrit"},   {"sk", "slovak"},    {"sl", "slovenian"},
    {"sq", "albanian"},      {"sr", "serbian"},    {"sv", "swedish"},   {"sw", "swahili"},
    {"ta", "tamil"},         {"te", "telugu"},     {"th", "thai"},      {"tl", "tagalog"},
    {"tr", "turkish"},       {"uk", "ukrainian"},  {"ur", "urdu"},      {"uz", "uzbek"},
    {"vi", "vietnamese"},    {"yi", "yiddish"},    {"zh", "chinese"},   {"zu", "zulu"},
};

}  // namespace

// Returns the name of the first matching pair, so a code that is not listed, such as "xx", comes
// back unchanged.
std::string LanguageNameOfCode(std::string_view code) {
  for (const auto& [c, name] : kNames)
    if (c == code) return std::string(name);
  return std::string(code);
}

LanguageDetector::LanguageDetector(const std::string& folder) {
  namespace fs = std::filesystem;
  // Because an error code is passed, a folder that cannot be checked counts as having no fpdb.conf
  // and falls back to the system models instead of throwing.
  std::error_code ec;
  fs::path own = fs::path(folder) / "fpdb.conf";
  std::string conf, prefix;
  if (!folder.empty() && fs::is_regular_file(own, ec)) {
    conf = own.string();
    // Appending an empty component yields the folder with a trailing separator, which is the
    // prefix handed to the library with the configuration.
    prefix = (fs::path(folder) / "").string();
  } else {
    conf = std::string(TWC_TEXTCAT_DATA) + "/fpdb.conf";
    prefix = std::string(TWC_TEXTCAT_DATA) + "/";
  }
  handle_ = special_textcat_Init(conf.c_str(), prefix.c_str());
  if (!handle_) throw std::runtime_error("Unable to read the language models of " + conf);
  // A few letters match some model by chance; below this many bytes there is no answer.
  textcat_SetProperty(handle_, TCPROP_MINIMUM_DOCUMENT_SIZE, 25);
}

// The handle is released exactly once per object, since copying and assignment are deleted.
LanguageDetector::~LanguageDetector() {
  if (handle_) textcat_Done(handle_);
}

U16 LanguageDetector::guess(U16View text, size_t maxChars) const {
  // A maxChars of 0 means no limit; otherwise only the first maxChars UTF-16 units are converted
  // and classified.
  if (maxChars > 0 && text.size() > maxChars) text = text.substr(0, maxChars);
  const std::string utf8 = toUtf8(text);
  const char* answer = textcat_Classify(handle_, utf8.data(), utf8.size());
  if (!answer || answer[0] != '[') return U16();  // "SHORT" or "UNKNOWN"
  // "[fr--utf8][...]": the first model's id, its code up to the first "-".
  const std::string_view id(answer + 1);
  // Traced: "[fr--utf8][en--utf8]" gives id "fr--utf8][en--utf8]", first "fr--utf8", code "fr" and
  // the result "french\tfr"; an unlisted code "xx" would give "xx\txx".
  const std::string_view first = id.substr(0, id.find(']'));
  const std::string code(first.substr(0, first.find('-')));
  return fromUtf8(LanguageNameOfCode(code) + "\t" + code);
}

}  // namespace vx::twc
