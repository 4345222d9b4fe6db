/*
 * Reads the members of a zip container whole into memory through libzip. The constructor opens the
 * archive read-only and throws with libzip's reason when it cannot, and Impl owns the handle until
 * the reader is destroyed. read resolves a name through find, which searches names() without
 * regard to case. It then checks the declared size against the limit before allocating, reads
 * exactly that many bytes and probes for one more. The free functions check the zip signature and
 * refuse XML that declares a document type or entity.
 */
#include "platform/ZipMembers.h"

#include <zip.h>

#include <QFile>
#include <stdexcept>

namespace vx {

namespace {
// Every failure in this file leaves through here as a std::runtime_error carrying the text.
[[noreturn]] void zipMembersFail(const QString& text) {
  throw std::runtime_error(text.toStdString());
}
}  // namespace

struct ZipMemberReader::Impl {
  zip_t* za = nullptr;
  ~Impl() {
    if (za) zip_discard(za);
  }
};

ZipMemberReader::ZipMemberReader(const QString& archive, qint64 maxMemberSize)
    : d_(std::make_unique<Impl>()), archive_(archive), maxMember_(maxMemberSize) {
  int code = 0;
  // ZIP_CHECKCONS has libzip check the archive's consistency on open, so some damage surfaces here
  // rather than in read.
  d_->za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!d_->za) {
    zip_error_t ze;
    // zip_open only returns a numeric code; a zip_error_t turns it into a message and must be
    // finalized afterwards.
    zip_error_init_with_code(&ze, code);
    const QString why = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    zipMembersFail(QStringLiteral("damaged or not a zip container (%1)").arg(why));
  }
}

ZipMemberReader::~ZipMemberReader() = default;

QStringList ZipMemberReader::names() const {
  QStringList out;
  const zip_int64_t n = zip_get_num_entries(d_->za, 0);
  for (zip_int64_t i = 0; i < n; ++i)
    if (const char* name = zip_get_name(d_->za, zip_uint64_t(i), 0)) out << QString::fromUtf8(name);
  return out;
}

QString ZipMemberReader::find(const QString& name) const {
  QString wanted = name;
  // Stored names carry no leading slash, so "/word/document.xml" still matches a stored
  // "word/document.xml".
  if (wanted.startsWith(u'/')) wanted.remove(0, 1);
  // The first match wins. names() is rebuilt on each call, so every lookup walks all entries.
  for (const QString& n : names())
    if (n.compare(wanted, Qt::CaseInsensitive) == 0) return n;
  return {};
}

QByteArray ZipMemberReader::read(const QString& name) const {
  const QString stored = find(name);
  if (stored.isEmpty()) zipMembersFail(QStringLiteral("the part %1 is missing").arg(name));
  const QByteArray utf8 = stored.toUtf8();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(d_->za, utf8.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    zipMembersFail(QStringLiteral("the part %1 cannot be read").arg(stored));
  // The size is checked before the buffer is allocated, so a member declaring 4 GB under a 256 MB
  // limit fails without reserving the memory.
  if (qint64(st.size) > maxMember_ || qint64(st.size) < 0)
    zipMembersFail(QStringLiteral("the part %1 is too large (%2 MB, at most %3 MB)")
                       .arg(stored)
                       .arg(qint64(st.size) >> 20)
                       .arg(maxMember_ >> 20));
  zip_file_t* f = zip_fopen(d_->za, utf8.constData(), 0);
  if (!f)
    zipMembersFail(
        QStringLiteral("the part %1 cannot be opened (encrypted or damaged)").arg(stored));
  QByteArray out;
  out.resize(qsizetype(st.size));
  qint64 got = 0;
  bool ok = true;
  // zip_fread may return fewer bytes than asked, so reading loops until the declared size is
  // filled; a zero or negative return ends it as damage.
  while (got < qint64(st.size)) {
    const zip_int64_t n = zip_fread(f, out.data() + got, zip_uint64_t(qint64(st.size) - got));
    if (n <= 0) {
      ok = false;
      break;
    }
    got += n;
  }
  // A member that expands past its declared size, or whose data is cut short, is damaged.
  char extra;
  if (ok && zip_fread(f, &extra, 1) != 0) ok = false;
  zip_fclose(f);
  if (!ok || got != qint64(st.size))
    zipMembersFail(QStringLiteral("the part %1 is truncated or damaged").arg(stored));
  return out;
}

bool HasZipSignature(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // A file shorter than four bytes reads back fewer bytes and so compares unequal.
  return f.read(4) == QByteArray("PK\x03\x04", 4);
}

void RefuseDoctype(const QByteArray& xml, const QString& member) {
  if (xml.indexOf("<!DOCTYPE") >= 0 || xml.indexOf("<!doctype") >= 0 ||
      xml.indexOf("<!ENTITY") >= 0)
    zipMembersFail(
        QStringLiteral("the part %1 declares a document type, which is not accepted").arg(member));
}

}  // namespace vx
