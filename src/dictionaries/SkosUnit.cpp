/*
 * Reads SKOS taxonomies from RDF/XML (a QXmlStreamReader-based parser) or Turtle (serd) into
 * TSkos, and derives the concept tree the import dialog shows. Both readers funnel every triple
 * into AddStatement, which keeps per-entry ConceptInfo records whose relation and label lists are
 * strings joined by kSkosUnitSep. endLoad then turns narrower links into broader ones, strips the
 * common identifier prefix and adds undeclared parents. BuildSkosHierarchy places entries level by
 * level and emits sorted tree lines. The functions after it are the dialog's rules: counting,
 * language filtering and choosing the lines written to the exchange file.
 */
#include "dictionaries/SkosUnit.h"

#include <serd/serd.h>

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>

#include "dictionaries/TextLines.h"
#include "services/Folders.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

const QString kSkosNs = QStringLiteral("http://www.w3.org/2004/02/skos/core#");
const QString kRdfNs = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kXmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// The progress text "Reading" with the share read, at most twice a second.
class ReadProgress {
 public:
  // The timer starts here, so the first report appears only after half a second.
  explicit ReadProgress(qint64 size) : size_(size) { timer_.start(); }
  // Clears the progress display when the reader or the tree level finishes, including when an
  // exception unwinds.
  ~ReadProgress() { interaction().showProgress(QString(), false, 0); }
  void at(qint64 pos, const QString& text = QObject::tr("Reading")) {
    if (timer_.elapsed() < 500) return;
    timer_.restart();
    // A zero size reports 0 percent instead of dividing by zero.
    interaction().showProgress(text, false, size_ > 0 ? 100.0 * double(pos) / double(size_) : 0);
  }

 private:
  qint64 size_;
  QElapsedTimer timer_;
};

// Keeps the primary subtag: "en-GB" gives "en", and a code without a dash is returned unchanged.
QString cutLanguage(const QString& lang) {
  const qsizetype dash = lang.indexOf(u'-');
  return dash < 0 ? lang : lang.left(dash);
}

}  // namespace

// --- Entry lists ----------------------------------------------------------------------------

void AppendListEntry(const QString& value, QString& list) {
  // An empty list simply takes the value, even an empty one.
  if (list.isEmpty()) {
    list = value;
    return;
  }
  // Walks each separator-delimited segment, including the last one, because from may equal
  // list.size(). A value already present leaves the list unchanged. For example, with entries a
  // and b, appending b changes nothing.
  for (qsizetype from = 0; from <= list.size();) {
    qsizetype end = list.indexOf(kSkosUnitSep, from);
    if (end < 0) end = list.size();
    if (QStringView(list).mid(from, end - from) == value) return;
    from = end + 1;
  }
  list += kSkosUnitSep;
  list += value;
}

QStringList SplitEntryList(const QString& list) {
  // An empty list has no entries; split would return one empty string.
  if (list.isEmpty()) return {};
  return list.split(kSkosUnitSep);
}

// --- Languages ------------------------------------------------------------------------------

QHash<QString, QString>& SkosLanguageTable() {
  static QHash<QString, QString> table;
  return table;
}

// The first line is a header. Each later line has two codes followed by a name; any further
// tab-separated fields stay part of the name. Both codes are stored lowercased as keys. A file
// that cannot be opened leaves the table empty.
void LoadSkosLanguageTable(const QString& fileName) {
  QHash<QString, QString>& table = SkosLanguageTable();
  table.clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  bool header = true;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).remove(u'\r').remove(u'\n');
    if (header) {
      header = false;
      continue;
    }
    const QStringList f = line.split(u'\t');
    if (f.size() < 3) continue;
    const QString name = f.mid(2).join(u'\t');
    table.insert(f[0].toLower(), name);
    table.insert(f[1].toLower(), name);
  }
}

// Lookup ignores case. An unknown code comes back as the code, a space and the table's entry
// count.
QString LanguageName(const QString& code) {
  if (code.isEmpty()) return {};
  const QHash<QString, QString>& table = SkosLanguageTable();
  const auto it = table.constFind(code.toLower());
  if (it != table.constEnd()) return *it;
  return code + u' ' + QString::number(table.size());
}

TSkos*& SkosReader() {
  static TSkos* reader = nullptr;
  return reader;
}

QString& SkosChosenLanguages() {
  static QString chosen;
  return chosen;
}

// --- The reader -----------------------------------------------------------------------------

TSkos::TSkos() {
  QString folder = programFolders().ProgramFolder;
  // Falls back to the executable's directory when no program folder is configured.
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath() + u'/';
  LoadSkosLanguageTable(folder + QStringLiteral("languages.tsv"));
}

TSkos::~TSkos() {
  Clear();
  // Clears the global reader pointer only if it still points here.
  if (SkosReader() == this) SkosReader() = nullptr;
}

void TSkos::Clear() {
  infos_.clear();
  ConceptList.clear();
  SchemeList.clear();
  ConceptPos.clear();
  LangList.clear();
  RemovedPrefix.clear();
  Loaded = false;
}

// Returns the entry's index. A repeated id only upgrades its flags, and it joins SchemeList at
// most once.
int TSkos::registerConcept(const QString& id, bool scheme, bool isSkos) {
  const auto it = ConceptPos.constFind(id);
  if (it != ConceptPos.constEnd()) {
    ConceptInfo& info = *infos_[size_t(*it)];
    // A type read after the entry's first property still decides what it is.
    if (isSkos) info.IsSkos = true;
    if (scheme && !info.IsAScheme) {
      info.IsAScheme = true;
      SchemeList << id;
    }
    return *it;
  }
  auto info = std::make_unique<ConceptInfo>();
  info->IsAScheme = scheme;
  info->IsSkos = isSkos;
  infos_.push_back(std::move(info));
  const int pos = int(ConceptList.size());
  ConceptList << id;
  ConceptPos.insert(id, pos);
  if (scheme) SchemeList << id;
  return pos;
}

void TSkos::addLanguage(const QString& code) {
  // Keeps LangList sorted and free of duplicates by exact, case-sensitive comparison. An empty
  // code is stored too.
  const auto it = std::lower_bound(LangList.begin(), LangList.end(), code);
  if (it == LangList.end() || *it != code) LangList.insert(it, code);
}

void TSkos::AddStatement(const QString& subject, const QString& predicate, const QString& object,
                         bool literal, const QString& language) {
  if (predicate == QLatin1String("http://www.w3.org/1999/02/22-rdf-syntax-ns#type")) {
    // Only the SKOS types Concept and ConceptScheme create entries; other types and literal
    // objects are dropped.
    if (literal || !object.startsWith(kSkosNs)) return;
    const QStringView type = QStringView(object).mid(kSkosNs.size());
    if (type == u"Concept")
      registerConcept(subject, false, true);
    else if (type == u"ConceptScheme")
      registerConcept(subject, true, true);
    return;
  }
  if (!predicate.startsWith(kSkosNs)) return;
  const QStringView term = QStringView(predicate).mid(kSkosNs.size());
  QString ConceptInfo::*field = nullptr;
  bool label = true;
  if (term == u"prefLabel")
    field = &ConceptInfo::PrefLabels;
  else if (term == u"altLabel")
    field = &ConceptInfo::Labels;
  else if (term == u"hiddenLabel")
    field = &ConceptInfo::HiddenLabels;
  else if (term == u"definition")
    field = &ConceptInfo::Description;
  else {
    label = false;
    if (term == u"broader")
      field = &ConceptInfo::BroaderConcepts;
    else if (term == u"narrower")
      field = &ConceptInfo::NarrowerConcepts;
    else if (term == u"related")
      field = &ConceptInfo::RelatedConcepts;
    else if (term == u"inScheme")
      field = &ConceptInfo::InScheme;
    else
      return;
  }
  // The four label predicates take only literal objects, and the relation predicates take only
  // resources; any mismatch is ignored.
  if (label != literal) return;
  ConceptInfo& info = *infos_[size_t(registerConcept(subject, false, false))];
  if (!label) {
    AppendListEntry(object, info.*field);
    return;
  }
  // Labels are stored as text, kSkosRecordSep and the language cut to its primary subtag, so
  // "en-US" and "en" count as one language.
  const QString lang = cutLanguage(language);
  AppendListEntry(object + kSkosRecordSep + lang, info.*field);
  addLanguage(lang);
  // The caption is the first prefLabel seen, replaced by a later one in DefaultLanguage (compared
  // without case).
  if (field == &ConceptInfo::PrefLabels &&
      (info.ConceptLabel.isEmpty() || lang.compare(DefaultLanguage, Qt::CaseInsensitive) == 0))
    info.ConceptLabel = object;
}

// Being a scheme or having any SKOS property qualifies an entry; an entry only typed as Concept
// does not.
bool TSkos::ASkosConcept(int i) const {
  const ConceptInfo& c = Info(i);
  return c.IsAScheme || !c.Labels.isEmpty() || !c.BroaderConcepts.isEmpty() ||
         !c.PrefLabels.isEmpty() || !c.HiddenLabels.isEmpty() || !c.NarrowerConcepts.isEmpty() ||
         !c.RelatedConcepts.isEmpty() || !c.InScheme.isEmpty() || !c.Description.isEmpty();
}

void TSkos::ConvertNarrowerToBroader() {
  // All narrower links first, so that whether a concept falls back on its
  // scheme does not depend on the order of the entries.
  for (int i = 0; i < Count(); ++i) {
    ConceptInfo& c = Info(i);
    for (const QString& n : SplitEntryList(c.NarrowerConcepts)) {
      const auto it = ConceptPos.constFind(n);
      // For each known narrower target, this entry is added to the target's broader list; targets
      // with no entry are skipped.
      if (it != ConceptPos.constEnd()) AppendListEntry(ConceptList[i], Info(*it).BroaderConcepts);
    }
    c.NarrowerConcepts.clear();
  }
  for (int i = 0; i < Count(); ++i) {
    ConceptInfo& c = Info(i);
    // An entry with schemes but no broader concept hangs under its schemes.
    if (!c.InScheme.isEmpty() && c.BroaderConcepts.isEmpty()) {
      c.BroaderConcepts = c.InScheme;
      c.InScheme.clear();
    }
    // Entries without a prefLabel are captioned by their identifier.
    if (c.ConceptLabel.isEmpty()) c.ConceptLabel = ConceptList[i];
  }
}

void TSkos::RemoveConceptPrefix() {
  RemovedPrefix.clear();
  if (ConceptList.isEmpty()) return;
  // The common prefix of all identifiers. If any pair shares nothing, the list is left as it is.
  qsizetype common = ConceptList.first().size();
  const QString& first = ConceptList.first();
  for (const QString& id : ConceptList) {
    qsizetype k = 0;
    while (k < common && k < id.size() && id[k] == first[k]) ++k;
    common = k;
    if (common == 0) return;
  }
  RemovedPrefix = first.left(common);
  auto shorten = [&](const QString& id) {
    const QString s = id.mid(common);
    // For example, ids ".../x/a" and ".../x/b" become "a" and "b". An id equal to the whole
    // prefix, as with a single entry, becomes "/".
    return s.isEmpty() ? QStringLiteral("/") : s;
  };
  // The position index is rebuilt under the short ids.
  ConceptPos.clear();
  for (int i = 0; i < Count(); ++i) {
    ConceptList[i] = shorten(ConceptList[i]);
    ConceptPos.insert(ConceptList[i], i);
  }
  for (QString& s : SchemeList) s = shorten(s);
  auto fix = [&](QString& list) {
    if (list.isEmpty()) return;
    QStringList entries = SplitEntryList(list);
    for (QString& e : entries)
      if (e.startsWith(RemovedPrefix)) e = shorten(e);
    list = entries.join(kSkosUnitSep);
  };
  for (auto& info : infos_) {
    fix(info->BroaderConcepts);
    fix(info->NarrowerConcepts);
    fix(info->RelatedConcepts);
    fix(info->InScheme);
  }
}

void TSkos::FindMissingScheme() {
  // Broader targets that nothing declares are kept as top entries too, so
  // that the concepts below them are not lost.
  QStringList missing;
  // Collects inScheme and broader targets that have no entry, skipping blank ones.
  for (int i = 0; i < Count(); ++i)
    for (const QString* list : {&Info(i).InScheme, &Info(i).BroaderConcepts})
      for (const QString& id : SplitEntryList(*list))
        if (!id.trimmed().isEmpty() && !ConceptPos.contains(id)) missing << id;
  missing.sort();
  missing.removeDuplicates();
  // Registers them as schemes, so that ASkosConcept accepts them and, having no broader list, they
  // become top entries captioned by their id.
  for (const QString& id : missing) Info(registerConcept(id, true, false)).ConceptLabel = id;
}

void TSkos::beginLoad() {
  // Clears previous data and the chosen-language list before either reader starts.
  Loaded = false;
  Clear();
  SkosChosenLanguages().clear();
}

void TSkos::endLoad(bool removePrefix) {
  Loaded = true;
  // Runs before the prefix is removed, so identifier captions keep the full identifier. The
  // missing-parent check comes last so that it looks up the shortened ids.
  ConvertNarrowerToBroader();
  if (removePrefix) RemoveConceptPrefix();
  FindMissingScheme();
}

// --- RDF/XML --------------------------------------------------------------------------------

namespace {

// Checks for a URI scheme: a letter, then letters, digits, '+', '-' or '.', then ':'. "urn:x"
// passes; "#a" and "a/b:c" do not.
bool hasScheme(const QString& iri) {
  if (iri.isEmpty() || !iri[0].isLetter()) return false;
  for (QChar c : iri) {
    if (c == u':') return true;
    if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return false;
}

QString resolveIri(const QString& base, const QString& ref) {
  if (hasScheme(ref)) return ref;
  if (base.isEmpty()) return ref;
  // Relative references are resolved against the current xml:base or the document's file URL.
  return QUrl(base).resolved(QUrl(ref)).toString(QUrl::FullyEncoded);
}

class RdfXmlReader {
 public:
  RdfXmlReader(TSkos& skos, QIODevice& device, const QString& documentBase)
      : skos_(skos), xml_(&device), documentBase_(documentBase) {}

  // Returns false with xml_'s error set on malformed input.
  void read(const std::function<void()>& tick) {
    int count = 0;
    while (!xml_.atEnd()) {
      const QXmlStreamReader::TokenType t = xml_.readNext();
      if (t == QXmlStreamReader::StartElement) {
        start();
        if (++count % 1000 == 0) tick();
      } else if (t == QXmlStreamReader::EndElement) {
        end();
      } else if (t == QXmlStreamReader::Characters && !stack_.empty()) {
        Frame& f = stack_.back();
        if (f.kind == Frame::Property && !f.hasObject) f.text += xml_.text();
      }
    }
  }
  QXmlStreamReader& xml() { return xml_; }

 private:
  struct Frame {
    // Root is the rdf:RDF wrapper, Node a subject element, Property a predicate element, and Skip
    // content that yields no statements.
    enum Kind { Root, Node, Property, Skip } kind = Skip;
    QString subject;  // Node: the node; Property: the node it describes
    QString predicate;
    QString lang, base;
    QString text;
    bool hasObject = false;
  };

  // Blank nodes are numbered per reader: "_:n1", "_:n2" and so on.
  QString newBlank() { return QStringLiteral("_:n%1").arg(++blanks_); }

  // rdf:about is resolved against the base. rdf:ID is appended as a fragment to the base without
  // its own fragment. rdf:nodeID names a blank node, and anything else gets a fresh blank node.
  QString nodeSubject(const QXmlStreamAttributes& a, const QString& base) {
    if (a.hasAttribute(kRdfNs, QStringLiteral("about")))
      return resolveIri(base, a.value(kRdfNs, QStringLiteral("about")).toString());
    if (a.hasAttribute(kRdfNs, QStringLiteral("ID"))) {
      QString b = base;
      const qsizetype hash = b.indexOf(u'#');
      if (hash >= 0) b.truncate(hash);
      return b + u'#' + a.value(kRdfNs, QStringLiteral("ID")).toString();
    }
    if (a.hasAttribute(kRdfNs, QStringLiteral("nodeID")))
      return QStringLiteral("_:") + a.value(kRdfNs, QStringLiteral("nodeID")).toString();
    return newBlank();
  }

  // Attributes outside the RDF and XML namespaces are properties with literal values.
  void propertyAttributes(const QString& subject, const QXmlStreamAttributes& a,
                          const QString& lang, const QString& base) {
    for (const QXmlStreamAttribute& at : a) {
      const QString ns = at.namespaceUri().toString();
      // Unqualified and xml: attributes are not properties. Of the RDF attributes, only rdf:type
      // becomes a statement, with a resolved IRI object.
      if (ns.isEmpty() || ns == kXmlNs) continue;
      if (ns == kRdfNs) {
        if (at.name() == u"type")
          skos_.AddStatement(subject, kRdfNs + QStringLiteral("type"),
                             resolveIri(base, at.value().toString()), false, QString());
        continue;
      }
      skos_.AddStatement(subject, ns + at.name().toString(), at.value().toString(), true, lang);
    }
  }

  void start() {
    const QXmlStreamAttributes a = xml_.attributes();
    Frame f;
    const Frame* parent = stack_.empty() ? nullptr : &stack_.back();
    // xml:lang and xml:base are inherited from the enclosing element unless the element sets its
    // own.
    f.lang = a.hasAttribute(kXmlNs, QStringLiteral("lang"))
                 ? a.value(kXmlNs, QStringLiteral("lang")).toString()
                 : (parent ? parent->lang : QString());
    const QString outerBase = parent ? parent->base : documentBase_;
    f.base = a.hasAttribute(kXmlNs, QStringLiteral("base"))
                 ? resolveIri(outerBase, a.value(kXmlNs, QStringLiteral("base")).toString())
                 : outerBase;
    const QString ns = xml_.namespaceUri().toString();
    const QString name = xml_.name().toString();

    // Only a top-level rdf:RDF is a wrapper; any other top-level element is read as a node.
    if (!parent && ns == kRdfNs && name == u"RDF") {
      f.kind = Frame::Root;
    } else if (!parent || parent->kind == Frame::Root ||
               (parent->kind == Frame::Property && !parent->hasObject)) {
      // A node element: rdf:Description or a typed node.
      f.kind = Frame::Node;
      f.subject = nodeSubject(a, f.base);
      // A node inside a property without an object becomes that property's object. Setting
      // hasObject stops the property's text from turning into a literal when it ends.
      if (parent && parent->kind == Frame::Property) {
        Frame& p = stack_.back();
        p.hasObject = true;
        skos_.AddStatement(p.subject, p.predicate, f.subject, false, QString());
      }
      // Any element other than rdf:Description states its own name as the node's type.
      if (!(ns == kRdfNs && name == u"Description"))
        skos_.AddStatement(f.subject, kRdfNs + QStringLiteral("type"), ns + name, false, QString());
      propertyAttributes(f.subject, a, f.lang, f.base);
    } else if (parent->kind == Frame::Node) {
      f.kind = Frame::Property;
      f.subject = parent->subject;
      f.predicate = ns + name;
      const QString parseType = a.value(kRdfNs, QStringLiteral("parseType")).toString();
      QString object;
      if (a.hasAttribute(kRdfNs, QStringLiteral("resource")))
        object = resolveIri(f.base, a.value(kRdfNs, QStringLiteral("resource")).toString());
      else if (a.hasAttribute(kRdfNs, QStringLiteral("nodeID")))
        object = QStringLiteral("_:") + a.value(kRdfNs, QStringLiteral("nodeID")).toString();
      // With parseType "Resource" the frame acts as a node for a new blank object, so its children
      // are read as that node's properties.
      if (parseType == u"Resource") {
        // The element's children describe a new blank node.
        const QString node = newBlank();
        skos_.AddStatement(f.subject, f.predicate, node, false, QString());
        f.kind = Frame::Node;
        f.subject = node;
      } else if (parseType == u"Collection" || parseType == u"Literal") {
        // A collection counts as having its object, so its members become Skip frames.
        f.hasObject = parseType == u"Collection";
      } else {
        bool props = false;
        // Attributes other than the RDF ones that name the object or datatype are properties of an
        // implied blank object.
        for (const QXmlStreamAttribute& at : a) {
          const QString ans = at.namespaceUri().toString();
          if (!ans.isEmpty() && ans != kXmlNs &&
              !(ans == kRdfNs && (at.name() == u"resource" || at.name() == u"nodeID" ||
                                  at.name() == u"datatype" || at.name() == u"ID")))
            props = true;
        }
        if (props && object.isEmpty()) object = newBlank();
        if (!object.isEmpty()) {
          f.hasObject = true;
          skos_.AddStatement(f.subject, f.predicate, object, false, QString());
          if (props) propertyAttributes(object, a, f.lang, f.base);
        }
      }
    } else {
      // Inside a literal or a collection: nothing of it is a statement here.
      f.kind = Frame::Skip;
      // Marks the enclosing property as having content, so its text is not also emitted as a
      // literal.
      if (parent->kind == Frame::Property) stack_.back().hasObject = true;
    }
    stack_.push_back(std::move(f));
  }

  void end() {
    if (stack_.empty()) return;
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    // A property that never got a resource or node object ends as a literal of its collected text
    // in its language.
    if (f.kind == Frame::Property && !f.hasObject)
      skos_.AddStatement(f.subject, f.predicate, f.text, true, f.lang);
  }

  TSkos& skos_;
  QXmlStreamReader xml_;
  QString documentBase_;
  std::vector<Frame> stack_;
  int blanks_ = 0;
};

QString errorAt(const QString& file, qint64 line, qint64 column, const QString& message) {
  return QStringLiteral("%1:%2:%3: %4")
      .arg(QFileInfo(file).fileName())
      .arg(line)
      .arg(column)
      .arg(message);
}

struct BusyCursor {
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

}  // namespace

// On failure to open, throws runtime_error. On malformed XML, clears everything loaded so far and
// throws SkosSyntaxError as "file:line:column: message".
void TSkos::LoadSkosFile(const QString& fileName, bool) {
  beginLoad();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QObject::tr("Cannot open %1: %2").arg(fileName, file.errorString()).toStdString());
  BusyCursor busy;
  ReadProgress progress(file.size());
  // The file's URL is the base for relative references.
  RdfXmlReader reader(*this, file,
                      QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString());
  // Internal entities expand within a bound; external ones are never fetched.
  reader.xml().setEntityExpansionLimit(4096);
  // Progress follows the byte position in the file.
  reader.read([&] { progress.at(file.pos()); });
  if (reader.xml().hasError()) {
    const QString message = errorAt(fileName, reader.xml().lineNumber(),
                                    reader.xml().columnNumber(), reader.xml().errorString());
    Clear();
    throw SkosSyntaxError(message.toStdString());
  }
  endLoad(true);
}

// --- Turtle ---------------------------------------------------------------------------------

namespace {

// Shared by all serd callbacks through their handle: the target reader, the prefix environment and
// the first error message.
struct TurtleContext {
  TSkos* skos = nullptr;
  SerdEnv* env = nullptr;
  QFile* file = nullptr;
  QString fileName;
  QString error;
};

QString nodeText(const SerdNode* n) {
  return QString::fromUtf8(reinterpret_cast<const char*>(n->buf), qsizetype(n->n_bytes));
}

// A subject, predicate or object as a full IRI (or "_:" name); false for an unknown prefix.
bool fullIri(TurtleContext& c, const SerdNode* n, QString& out) {
  // Blank nodes get the "_:" form that the RDF/XML reader uses too.
  if (n->type == SERD_BLANK) {
    out = QStringLiteral("_:") + nodeText(n);
    return true;
  }
  // Expands prefixed names and relative URIs through the environment. When expansion fails, a URI
  // is kept as written, and a prefixed name records one error message.
  SerdNode expanded = serd_env_expand_node(c.env, n);
  if (!expanded.buf) {
    if (n->type == SERD_URI) {
      out = nodeText(n);
      return true;
    }
    if (c.error.isEmpty())
      c.error = QStringLiteral("%1: undefined prefix in \"%2\"")
                    .arg(QFileInfo(c.fileName).fileName(), nodeText(n));
    return false;
  }
  out = nodeText(&expanded);
  // The expanded node is a copy owned here, so it is freed after its text is taken.
  serd_node_free(&expanded);
  return true;
}

SerdStatus onBase(void* handle, const SerdNode* uri) {
  return serd_env_set_base_uri(static_cast<TurtleContext*>(handle)->env, uri);
}

SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri) {
  return serd_env_set_prefix(static_cast<TurtleContext*>(handle)->env, name, uri);
}

SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                       const SerdNode* predicate, const SerdNode* object, const SerdNode*,
                       const SerdNode* lang) {
  auto& c = *static_cast<TurtleContext*>(handle);
  QString s, p, o;
  // An unresolved subject or predicate stops the read; the loop in LoadTurtleFile also sees the
  // recorded error.
  if (!fullIri(c, subject, s) || !fullIri(c, predicate, p)) return SERD_ERR_BAD_SYNTAX;
  const bool literal = object->type == SERD_LITERAL;
  // Literal objects pass their raw text and language; their datatype is not used.
  if (literal)
    o = nodeText(object);
  else if (!fullIri(c, object, o))
    return SERD_ERR_BAD_SYNTAX;
  c.skos->AddStatement(s, p, o, literal, lang ? nodeText(lang) : QString());
  return SERD_SUCCESS;
}

SerdStatus onError(void* handle, const SerdError* e) {
  auto& c = *static_cast<TurtleContext*>(handle);
  // Only the first error is kept.
  if (!c.error.isEmpty()) return SERD_SUCCESS;
  char buffer[512];
  va_list args;
  // The message's argument list is copied before formatting, so serd's list is not consumed here.
  va_copy(args, *e->args);
  std::vsnprintf(buffer, sizeof buffer, e->fmt, args);
  va_end(args);
  c.error = errorAt(c.fileName, e->line, e->col, QString::fromUtf8(buffer).trimmed());
  return SERD_SUCCESS;
}

size_t readSource(void* buf, size_t size, size_t nmemb, void* stream) {
  const qint64 got =
      static_cast<QFile*>(stream)->read(static_cast<char*>(buf), qint64(size * nmemb));
  // Returns whole items read, as fread does; a read error reports zero.
  return got < 0 ? 0 : size_t(got) / size;
}

int sourceError(void* stream) {
  return static_cast<QFile*>(stream)->error() != QFileDevice::NoError;
}

}  // namespace

void TSkos::LoadTurtleFile(const QString& fileName, bool) {
  beginLoad();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QObject::tr("Cannot open %1: %2").arg(fileName, file.errorString()).toStdString());
  ReadProgress progress(file.size());
  TurtleContext c;
  c.skos = this;
  c.file = &file;
  c.fileName = fileName;
  const QByteArray base = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded();
  SerdNode baseNode =
      serd_node_from_string(SERD_URI, reinterpret_cast<const uint8_t*>(base.constData()));
  c.env = serd_env_new(&baseNode);
  SerdReader* reader =
      serd_reader_new(SERD_TURTLE, &c, nullptr, onBase, onPrefix, onStatement, nullptr);
  // Strict mode makes serd stop on syntax errors.
  serd_reader_set_strict(reader, true);
  serd_reader_set_error_sink(reader, onError, &c);
  const QByteArray name = fileName.toUtf8();
  SerdStatus st =
      serd_reader_start_source_stream(reader, readSource, sourceError, &file,
                                      reinterpret_cast<const uint8_t*>(name.constData()), 65536);
  // Reads 64 KiB chunks until serd reports a non-success status or a callback records an error,
  // updating the progress after each chunk.
  while (st == SERD_SUCCESS && c.error.isEmpty()) {
    st = serd_reader_read_chunk(reader);
    progress.at(file.pos());
  }
  serd_reader_end_stream(reader);
  serd_reader_free(reader);
  serd_env_free(c.env);
  // Statuses above SERD_FAILURE are errors. When no callback described the failure, a generic
  // message at 0:0 is used.
  if (c.error.isEmpty() && st > SERD_FAILURE)
    c.error = errorAt(fileName, 0, 0, QObject::tr("the file could not be read"));
  if (!c.error.isEmpty()) {
    // As with RDF/XML, partial data is cleared and the error is thrown as SkosSyntaxError.
    Clear();
    throw SkosSyntaxError(c.error.toStdString());
  }
  endLoad(true);
}

// --- The tree -------------------------------------------------------------------------------

namespace {

// One placement of an entry in the tree. The same entry can be placed several times when it has
// several broader parents.
struct PlacedNode {
  int entry = -1;
  int level = 0;
  std::vector<int> children;  // indexes into the node store
};

// Tree texts are single lines: control characters (line ends, TABs) become blanks.
QString oneLine(QString s) {
  for (QChar& c : s)
    if (c.unicode() < 32) c = u' ';
  return s;
}

// True for an entry made only of characters with codes up to 32, including the empty entry.
bool emptyLabelEntry(const QString& entry) {
  qsizetype a = 0, b = entry.size();
  while (a < b && entry[a].unicode() <= 32) ++a;
  while (b > a && entry[b - 1].unicode() <= 32) --b;
  return a == b;
}

}  // namespace

std::vector<SkosTreeLine> TSkos::BuildSkosHierarchy() const {
  // Throws unless a load has completed.
  if (!Loaded) throw std::runtime_error(QObject::tr("No taxonomy loaded").toStdString());
  std::vector<PlacedNode> nodes;
  std::vector<int> tops;
  for (int i = 0; i < Count(); ++i)
    if (Info(i).BroaderConcepts.isEmpty() && ASkosConcept(i)) {
      tops.push_back(int(nodes.size()));
      nodes.push_back({i, 0, {}});
    }
  // Children of each entry, once: its broader identifiers.
  std::vector<QStringList> broader(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i)
    if (!ConceptList[i].isEmpty() && ASkosConcept(i))
      broader[size_t(i)] = SplitEntryList(Info(i).BroaderConcepts);

  // Each pass attaches the children of the nodes at one level, so the tree has at most nine levels
  // below the tops. The limit also ends cycles in the broader links. The passes stop early once a
  // level gets no children.
  for (int level = 0; level <= 8; ++level) {
    // The first occurrence of each entry in tree order decides whether it takes children now.
    QHash<int, int> eligible;
    {
      std::vector<int> stack(tops.begin(), tops.end());
      while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        // Only an entry's first placement in pre-order can take children, and only while that
        // placement is at the current level. An entry first placed at level 1 gains children in
        // pass 1, never through later copies.
        if (!eligible.contains(nodes[size_t(n)].entry))
          eligible.insert(nodes[size_t(n)].entry, nodes[size_t(n)].level == level ? n : -1);
        for (auto it = nodes[size_t(n)].children.rbegin(); it != nodes[size_t(n)].children.rend();
             ++it)
          stack.push_back(*it);
      }
    }
    std::map<int, std::vector<int>> pairs;  // parent node → child entries
    for (int i = 0; i < Count(); ++i)
      for (const QString& b : broader[size_t(i)]) {
        if (b.trimmed().isEmpty()) continue;
        const auto pos = ConceptPos.constFind(b);
        if (pos == ConceptPos.constEnd()) continue;
        // A child joins every parent that is eligible this level; broader ids without an entry are
        // ignored.
        const int parent = eligible.value(*pos, -1);
        if (parent >= 0) pairs[parent].push_back(i);
      }
    if (pairs.empty()) break;
    qint64 pairCount = 0, done = 0;
    for (const auto& p : pairs) pairCount += qint64(p.second.size());
    ReadProgress progress(pairCount);
    for (auto& [parent, children] : pairs) {
      done += qint64(children.size());
      progress.at(done, QObject::tr("Level %1-%2").arg(level).arg(done));
      // Siblings are ordered by identifier, and an id listed twice under one parent is kept once.
      std::sort(children.begin(), children.end(),
                [&](int a, int b) { return ConceptList[a] < ConceptList[b]; });
      children.erase(std::unique(children.begin(), children.end()), children.end());
      for (int child : children) {
        nodes[size_t(parent)].children.push_back(int(nodes.size()));
        nodes.push_back({child, level + 1, {}});
      }
    }
  }

  // Lines with labels, then sorted level by level as the concept tree shows them.
  struct Out {
    SkosTreeLine line;
    std::vector<Out> children;
  };
  size_t total = 0;
  std::function<Out(int)> make = [&](int n) {
    ++total;
    const PlacedNode& node = nodes[size_t(n)];
    const ConceptInfo& c = Info(node.entry);
    Out out;
    out.line.level = node.level;
    out.line.text = oneLine(c.ConceptLabel);
    // Each label list is read backwards and becomes leaf lines at one level below the concept,
    // marked P, A or H. Blank entries are skipped. Labels without a record separator get no
    // language.
    for (const auto& [list, kind] : {std::pair{&c.PrefLabels, u'P'}, std::pair{&c.Labels, u'A'},
                                     std::pair{&c.HiddenLabels, u'H'}}) {
      const QStringList entries = SplitEntryList(*list);
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (emptyLabelEntry(*it)) continue;
        const qsizetype sep = it->indexOf(kSkosRecordSep);
        Out label;
        label.line.level = node.level + 1;
        label.line.text = oneLine(sep < 0 ? *it : it->left(sep));
        label.line.language = sep < 0 ? QString() : LanguageName(it->mid(sep + 1));
        label.line.kind = QChar(kind);
        out.children.push_back(std::move(label));
        ++total;
      }
    }
    for (int child : node.children) out.children.push_back(make(child));
    // A concept counts as a category when it has any label or sub-concept line.
    out.line.hasChildren = !out.children.empty();
    return out;
  };
  std::vector<Out> roots;
  // The top nodes are built in reverse order; the sort in emit sets the final order.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) roots.push_back(make(*it));

  // The compare rule of SkosCompareItems, through sort keys: a few language
  // names and one key per concept instead of a collation per comparison.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  QHash<QString, QCollatorSortKey> languageKeys;
  std::vector<SkosTreeLine> lines;
  lines.reserve(total);
  // Emits one level in sorted order and then recurses into each line's children. Each level is
  // sorted separately, so children never leave their parent. The children vector is released after
  // it is emitted to keep the peak memory low.
  std::function<void(std::vector<Out>&)> emit = [&](std::vector<Out>& level) {
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(level.size());
    size_t labels = 0;
    for (size_t i = 0; i < level.size(); ++i) {
      const SkosTreeLine& l = level[i].line;
      if (!l.hasChildren && !l.kind.isNull()) {
        auto it = languageKeys.find(l.language);
        if (it == languageKeys.end())
          it = languageKeys.insert(l.language, collator.sortKey(l.language.toLower()));
        keys.emplace_back(*it, i);
        ++labels;
      } else {
        // Concepts and leaf concepts sort by caption without case; label lines sort only among
        // themselves, by language name.
        keys.emplace_back(collator.sortKey(l.text.toLower()), i);
      }
    }
    // Labels come first in Out order already (they are made before sub-concepts).
    auto byKey = [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; };
    std::stable_sort(keys.begin(), keys.begin() + qsizetype(labels), byKey);
    std::stable_sort(keys.begin() + qsizetype(labels), keys.end(), byKey);
    for (const auto& [key, i] : keys) {
      Out& o = level[i];
      lines.push_back(std::move(o.line));
      emit(o.children);
      std::vector<Out>().swap(o.children);
    }
  };
  emit(roots);
  return lines;
}

QStringList TSkos::BuildSkosHierarchyLines() const {
  QStringList out;
  for (const SkosTreeLine& l : BuildSkosHierarchy()) {
    // The level in TABs, then the text; label lines add their language and kind, each after
    // kSkosRecordSep.
    QString line = QString(l.level, u'\t') + l.text;
    if (!l.kind.isNull()) line += kSkosRecordSep + l.language + kSkosRecordSep + l.kind;
    out << line;
  }
  return out;
}

// --- The concept tree dialog's rules --------------------------------------------------------

int SkosCompareItems(const SkosTreeLine& a, const SkosTreeLine& b) {
  static thread_local QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  // Label lines come before everything else and compare by language name. All other lines compare
  // by text, without case in both cases.
  const bool la = !a.hasChildren && !a.kind.isNull();
  const bool lb = !b.hasChildren && !b.kind.isNull();
  if (la && lb) return collator.compare(a.language.toLower(), b.language.toLower());
  if (la != lb) return la ? -1 : 1;
  return collator.compare(a.text.toLower(), b.text.toLower());
}

namespace {
// Finds each row's parent from the levels in pre-order. Levels 0,1,2,1 give parents -1,0,1,0.
std::vector<int> parentsOf(const std::vector<SkosRow>& rows) {
  std::vector<int> parents(rows.size(), -1);
  std::vector<int> open;
  for (size_t i = 0; i < rows.size(); ++i) {
    while (!open.empty() && rows[size_t(open.back())].level >= rows[i].level) open.pop_back();
    parents[i] = open.empty() ? -1 : open.back();
    open.push_back(int(i));
  }
  return parents;
}
}  // namespace

SkosSelection SkosCountSelection(const std::vector<SkosRow>& rows) {
  SkosSelection s;
  for (const SkosRow& r : rows) {
    // Categories are counted even when hidden; items only when visible.
    if (r.isCategory()) {
      ++s.categories;
      if (r.checked) ++s.checkedCategories;
    } else if (!r.hidden) {
      ++s.items;
      if (r.checked) ++s.checkedItems;
    }
  }
  return s;
}

QString SkosSelectionText(const SkosSelection& s) {
  return QObject::tr("%1 of %2 categories and %3 of %4 items currently selected.")
      .arg(s.checkedCategories)
      .arg(s.categories)
      .arg(s.checkedItems)
      .arg(s.items);
}

void SkosFilterLanguage(std::vector<SkosRow>& rows, const QString& labelLanguage,
                        const QString& englishName, const QStringList& chosen) {
  const std::vector<int> parents = parentsOf(rows);
  // If a label language other than the default's name is chosen, each concept takes the text of
  // its prefLabel children in that language; the last such label wins.
  if (!labelLanguage.isEmpty() && labelLanguage != englishName)
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].kind == u'P' && rows[i].language == labelLanguage && parents[i] >= 0)
        rows[size_t(parents[i])].text = rows[i].text;
  const QSet<QString> keep(chosen.begin(), chosen.end());
  for (SkosRow& r : rows)
    if (!r.kind.isNull()) r.hidden = !r.language.isEmpty() && !keep.contains(r.language);
}

QStringList SkosChosenLines(const std::vector<SkosRow>& rows) {
  const std::vector<int> parents = parentsOf(rows);
  std::vector<char> needed(rows.size(), 0);
  // Ancestors of checked labels and of checked concepts come along, so that
  // no category is written without the categories above it.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].checked || rows[i].hidden) continue;
    // The climb stops at an ancestor that is already marked, because everything above it was
    // marked before.
    for (int p = parents[i]; p >= 0 && !needed[size_t(p)]; p = parents[size_t(p)])
      needed[size_t(p)] = 1;
  }
  QStringList lines;
  QSet<QString> written;
  const QLocale locale;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SkosRow& r = rows[i];
    const bool chosen = r.checked && !r.hidden;
    if (r.isCategory()) {
      if (!chosen && !needed[i]) continue;
      lines << QString(r.level, u'\t') + r.text;
      // Duplicate item texts are dropped only within a run of items after the same written
      // category line.
      written.clear();
    } else {
      if (!chosen) continue;
      // Items compare by their lowercased text in the current locale, so "Tree" and "tree" under
      // one category are written once.
      const QString key = locale.toLower(r.text);
      if (written.contains(key)) continue;
      written.insert(key);
      lines << QString(r.level, u'\t') + r.text + QStringLiteral(" (1)");
    }
  }
  return lines;
}

void SkosWriteLines(const QStringList& lines, const QString& fileName) {
  // QSaveFile replaces the target only on a successful commit, so a failed write leaves any
  // existing file untouched.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(
        QObject::tr("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
  const QByteArray bytes = EncodeUtf8Lines(lines, false);
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(
        QObject::tr("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

}  // namespace vx
