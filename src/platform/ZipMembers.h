#pragma once
// Members of a zip container read into memory, never extracted: the parts of office documents
// and workbooks (DOCX, ODT, XLSX, ODS). A damaged or truncated archive, a missing member or a
// member that would expand past the limit throws std::runtime_error with a readable reason.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace vx {

class ZipMemberReader {
 public:
  // Largest member expansion accepted by default.
  static constexpr qint64 kDefaultMaxMember = qint64(256) << 20;

  explicit ZipMemberReader(const QString& archive, qint64 maxMemberSize = kDefaultMaxMember);
  ~ZipMemberReader();
  ZipMemberReader(const ZipMemberReader&) = delete;
  ZipMemberReader& operator=(const ZipMemberReader&) = delete;

  // Stored names of all members.
  QStringList names() const;
  // The stored name matching `name` without regard to case, or empty.
  QString find(const QString& name) const;
  bool contains(const QString& name) const { return !find(name).isEmpty(); }
  // The member's bytes; throws when it is missing, too large or cannot be read whole.
  QByteArray read(const QString& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  QString archive_;
  qint64 maxMember_;
};

// True when the file begins with the zip signature "PK\3\4".
bool HasZipSignature(const QString& fileName);

// Parts of office containers are XML; a document type declaration has no place in them and
// could pull entities in: throws std::runtime_error when the bytes declare one.
void RefuseDoctype(const QByteArray& xml, const QString& member);

}  // namespace vx
