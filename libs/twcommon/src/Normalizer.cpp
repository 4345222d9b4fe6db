/*
 * Wraps the Snowball stemmer library and reads lemma lists from text files or zip archives.
 * Stemmer turns a language name into an algorithm, opens it and stems lower-cased UTF-8 copies of
 * words, giving back the original's letter case through restoreCase. LemmaList resolves a list
 * name to a file, loads its form/lemma pairs into one map, then overlays the ".lex" exceptions
 * read afterwards.
 */
#include "Normalizer.h"

#include <dlfcn.h>
#include <libstemmer.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Unicode.h"

namespace vx::twc {

Stemmer::~Stemmer() {
  if (stemmer_) sb_stemmer_delete(stemmer_);
}

static U16 displayName(const std::string& algo) {
  if (algo == "porter") return u"English (Porter)";
  if (algo == "lovins") return u"English (Lovins)";
  if (algo == "kraaij_pohlmann") return u"Dutch (Kraaij-Pohlmann)";
  U16 name = fromAscii(algo);
  // Capitalizes only an ASCII lower-case first letter, so "german" shows as "German".
  if (!name.empty() && name[0] >= u'a' && name[0] <= u'z') name[0] = char16_t(name[0] - 32);
  return name;
}

std::vector<std::pair<U16, std::string>> Stemmer::languages() {
  std::vector<std::pair<U16, std::string>> out;
  for (const char** p = sb_stemmer_list(); p && *p; ++p) out.emplace_back(displayName(*p), *p);
  return out;
}

std::string Stemmer::algorithmFor(U16View language) {
  // Trimmed and lower-cased first, so the fixed names below and the scanned names match in any
  // letter case.
  std::string key = toUtf8(uni::lower(trim(language)));
  if (key.empty()) return {};
  if (key == "english (snowball)") return "english";
  if (key == "english (porter)") return "porter";
  if (key == "english (lovins)") return "lovins";
  if (key == "dutch (kraaij-pohlmann)") return "kraaij_pohlmann";
  // A key matches either an algorithm name or a lower-cased display name: "German" becomes
  // "german", matching the algorithm "german".
  for (const auto& [display, algo] : languages())
    if (key == algo || key == toUtf8(uni::lower(display))) return algo;
  return {};
}

bool Stemmer::open(U16View language) {
  // Any earlier stemmer is closed first, so a failed open leaves none open and stem() then returns
  // words unchanged.
  if (stemmer_) {
    sb_stemmer_delete(stemmer_);
    stemmer_ = nullptr;
  }
  std::string algo = algorithmFor(language);
  if (algo.empty()) return false;
  stemmer_ = sb_stemmer_new(algo.c_str(), "UTF_8");
  return stemmer_ != nullptr;
}

U16 Stemmer::stem(U16View word) {
  if (!stemmer_) return U16(word);
  // lower_ and utf8_ are members reused as buffers across calls, so stem() is not reentrant on one
  // Stemmer.
  uni::lowerInto(word, lower_);
  utf8_ = toUtf8(lower_);
  const sb_symbol* r = sb_stemmer_stem(stemmer_, reinterpret_cast<const sb_symbol*>(utf8_.data()),
                                       int(utf8_.size()));
  if (!r) return U16(word);
  U16 stemmed = fromUtf8(
      std::string_view(reinterpret_cast<const char*>(r), size_t(sb_stemmer_length(stemmer_))));
  // Some stemmers strip a lone possessive "s" to nothing; an empty stem would
  // count as a word without text.
  if (stemmed.empty()) return U16(word);
  return restoreCase(word, stemmed);
}

U16 restoreCase(U16View original, U16View word) {
  // firstUpper is set only by an upper-case code point met before the first letter ends the lead;
  // "NASA" gives all capitals, "Running" stemmed to "run" gives "Run", and "iPhone" keeps the stem
  // as it is.
  bool anyLower = false, anyUpper = false, firstUpper = false, first = true;
  for (size_t i = 0; i < original.size();) {
    unsigned u;
    char32_t cp = uni::decodeAt(original.data(), original.size(), i, u);
    uint8_t f = uni::flags(cp);
    if (f & uni::kLower) anyLower = true;
    if (f & uni::kUpper) {
      anyUpper = true;
      if (first) firstUpper = true;
    }
    if (f & uni::kLetter) first = false;
    i += u;
  }
  if (anyUpper && !anyLower) return uni::upper(word);
  if (firstUpper && !word.empty()) {
    U16 out;
    unsigned u;
    // Only the first code point is upper-cased; it may be two UTF-16 units, so the rest starts at
    // u, not at 1.
    char32_t cp = uni::decodeAt(word.data(), word.size(), 0, u);
    uni::append(out, uni::toUpper(cp));
    out.append(word.substr(u));
    return out;
  }
  return U16(word);
}

bool LemmaList::loadText(std::string_view utf8, bool caseSensitive) {
  // Drops a UTF-8 byte order mark.
  if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  U16 text = fromUtf8(utf8);
  for (U16View line : splitLines(text)) {
    // '=' is looked for before a tab, so a line holding both splits at the '='.
    size_t sep = line.find(u'=');
    if (sep == U16View::npos) sep = line.find(u'\t');
    if (sep == U16View::npos) continue;
    U16View form = trim(line.substr(0, sep)), lemma = trim(line.substr(sep + 1));
    if (form.empty() || lemma.empty()) continue;
    // A later line for the same form overwrites an earlier one; without case sensitivity both
    // sides are stored upper-cased, so find() needs an upper-cased form.
    if (caseSensitive)
      map_[U16(form)] = U16(lemma);
    else
      map_[uni::upper(form)] = uni::upper(lemma);
  }
  return true;
}

static bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// "<list>.lex" beside the list: the user's exceptions, read after the list so
// that they override it.
static std::string exceptionsBeside(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // The dot counts as an extension only after the last slash and not as a name's first character:
  // "/a/b.lemm" gives "/a/b.lex", "/a/.x" gives "/a/.x.lex".
  const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (ext ? path.substr(0, dot) : path) + ".lex";
}

bool LemmaList::load(U16View fileName, bool caseSensitive, U16& error) {
  if (!loadList(fileName, caseSensitive, error)) return false;
  const std::string lex = exceptionsBeside(resolve(fileName));
  std::string data;
  // Skipped when the list is itself the ".lex" file; an unreadable exceptions file is ignored and
  // the load still succeeds.
  if (lex != resolve(fileName) && readFile(lex, data)) loadText(data, caseSensitive);
  return true;
}

bool LemmaList::loadList(U16View fileName, bool caseSensitive, U16& error) {
  // Cleared first, so any failure below leaves an empty list.
  map_.clear();
  std::string path = resolve(fileName);
  std::string data;
  if (path.empty() || !readFile(path, data)) {
    error = u"Lemmatization list not found: " + U16(fileName);
    return false;
  }
  // A zip archive is recognized by its local header signature, not by the file name.
  if (data.size() >= 4 && data.compare(0, 4, "PK\x03\x04") == 0) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) {
      error = u"Lemmatization archive cannot be read: " + U16(fileName);
      return false;
    }
    std::string member;
    zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(z, zip_uint64_t(i), 0);
      std::string n = name ? name : "";
      // The first member ending in ".lemm" or ".LEMM" ends the search; a member over 512 MiB or
      // one that cannot be opened or read leaves no list.
      if (n.size() >= 5 &&
          (n.compare(n.size() - 5, 5, ".lemm") == 0 || n.compare(n.size() - 5, 5, ".LEMM") == 0)) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || st.size > (512u << 20)) break;
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) break;
        member.resize(st.size);
        zip_int64_t got = zip_fread(f, member.data(), st.size);
        zip_fclose(f);
        if (got < 0) member.clear();
        break;
      }
    }
    zip_close(z);
    if (member.empty()) {
      error = u"Lemmatization archive holds no list: " + U16(fileName);
      return false;
    }
    return loadText(member, caseSensitive);
  }
  return loadText(data, caseSensitive);
}

const U16* LemmaList::find(U16View form) const {
  auto it = map_.find(U16(form));
  // The pointer is into the map, so it holds only until the list is loaded again.
  return it == map_.end() ? nullptr : &it->second;
}

static bool isFile(const std::string& p) {
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static std::string libraryFolder() {
  Dl_info info;
  // dladdr on a function of this library gives the path of the binary holding it; without one the
  // current folder is used.
  if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
    std::string p = info.dli_fname;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) return p.substr(0, slash);
  }
  return ".";
}

std::string LemmaList::resolve(U16View name) {
  std::string n = toUtf8(trim(name));
  if (n.empty()) return {};
  // A name that is already a file wins; then $TWCOMMON_LEMMA_DIR is searched before the library's
  // folder, and in each the bare name before the extensions.
  if (isFile(n)) return n;
  std::vector<std::string> folders;
  if (const char* env = std::getenv("TWCOMMON_LEMMA_DIR")) folders.push_back(env);
  folders.push_back(libraryFolder() + "/Lemmatization");
  for (const auto& folder : folders)
    for (const char* ext : {"", ".lemm", ".lem", ".txt"}) {
      std::string p = folder + "/" + n + ext;
      if (isFile(p)) return p;
    }
  return {};
}

}  // namespace vx::twc
