// Reading and writing the headers, stored long strings and value labels of ".dta" files.
#include "data/StataLayout.h"

#include <QStringDecoder>
#include <algorithm>

#include "platform/AnsiCodec.h"

namespace vx {

namespace {

// Field widths by layout: binary (113-115), release 117, release 118.
struct Widths {
  int name, format, labelName, varLabel;
};
// Release 117 shares the widths of 114 and 115; any other format byte, 118 included, gets the
// wider fields. Each width counts the closing NUL, so a 113 name holds 32 bytes of text.
Widths widthsOf(int formatByte) {
  switch (formatByte) {
    case 113:
      return {33, 12, 33, 81};
    case 114:
    case 115:
      return {33, 49, 33, 81};
    case 117:
      return {33, 49, 33, 81};
    default:
      return {129, 57, 129, 321};
  }
}

// Only numeric variables are retyped from their display format. "%tc" is tested before "%t"
// because it also contains "%t"; "%d" counts as a date only in the binary layout.
void kindFromFormat(TVarInfo& v, bool binary) {
  const QString& f = v.vformat;
  if (v.VarType == vtString || v.VarType == vtStringL) return;
  if (f.contains(QLatin1String("%tc")) || f.contains(QLatin1String("%-tc")))
    v.VarType = vtDateTime;
  else if (f.contains(QLatin1String("%t")) || f.contains(QLatin1String("%-t")) ||
           (binary && (f.contains(QLatin1String("%d")) || f.contains(QLatin1String("%-d")))))
    v.VarType = vtDate;
}

// Fills both type-code forms, the one-byte vtypew8 and the two-byte vtypew, so the variable can be
// written in either layout. Codes 1 to 244 are strings of that byte width; 251 to 255 are the
// numeric kinds; 0 and 245 to 250 return false.
bool binaryKind(quint8 code, TVarInfo& v) {
  v.vtypew8 = code;
  if (code >= 1 && code <= 244) {
    v.VarType = vtString;
    v.vsize = code;
    v.vtypew = code;
    return true;
  }
  switch (code) {
    case 251:
      v.VarType = vtbyte, v.vsize = 1, v.vtypew = 65530;
      return true;
    case 252:
      v.VarType = vtSmallInt, v.vsize = 2, v.vtypew = 65529;
      return true;
    case 253:
      v.VarType = vtLongInt, v.vsize = 4, v.vtypew = 65528;
      return true;
    case 254:
      v.VarType = vtFloat, v.vsize = 4, v.vtypew = 65527;
      return true;
    case 255:
      v.VarType = vtDouble, v.vsize = 8, v.vtypew = 65526;
      return true;
    default:
      return false;
  }
}

// The tagged counterpart of binaryKind: fixed strings reach 2045 bytes, but their one-byte code is
// capped at 244, and code 32768 marks a strL.
bool taggedKind(quint16 code, TVarInfo& v) {
  v.vtypew = code;
  if (code >= 1 && code <= 2045) {
    v.VarType = vtString;
    v.vsize = code;
    v.vtypew8 = quint8(std::min<int>(code, 244));
    return true;
  }
  switch (code) {
    case 32768:
      v.VarType = vtStringL, v.vsize = 8, v.vtypew8 = 244;
      return true;
    case 65526:
      v.VarType = vtDouble, v.vsize = 8, v.vtypew8 = 255;
      return true;
    case 65527:
      v.VarType = vtFloat, v.vsize = 4, v.vtypew8 = 254;
      return true;
    case 65528:
      v.VarType = vtLongInt, v.vsize = 4, v.vtypew8 = 253;
      return true;
    case 65529:
      v.VarType = vtSmallInt, v.vsize = 2, v.vtypew8 = 252;
      return true;
    case 65530:
      v.VarType = vtbyte, v.vsize = 1, v.vtypew8 = 251;
      return true;
    default:
      return false;
  }
}

// Cuts at the first NUL, since fixed fields are NUL-padded, then decodes and optionally trims.
QString fieldText(const QByteArray& bytes, bool utf8Allowed, bool trim) {
  const QByteArray b = UpToNul(bytes);
  QString s = utf8Allowed ? DecodeUtf8OrAnsi(b) : fromAnsi(b);
  return trim ? s.trimmed() : s;
}

}  // namespace

// --- Shared pieces ---------------------------------------------------------------------------

void CheckedInput::bad(const QString& what) const {
  // Always throws; the message carries the file name and what was wrong.
  throw StataFileError(QStringLiteral("%1: not a valid Stata file (%2)").arg(name_, what));
}

void CheckedInput::seek(qint64 p, const char* what) {
  if (p < 0 || p > size_ || !f_.seek(p)) bad(QStringLiteral("%1 lies past the end").arg(what));
}

// The length is checked against the bytes left before reading, so a huge length from a damaged
// header fails with a message and is never allocated.
QByteArray CheckedInput::take(qint64 n, const char* what) {
  if (n < 0 || n > remaining()) bad(QStringLiteral("%1 is cut off").arg(what));
  QByteArray b = f_.read(n);
  if (b.size() != n) bad(QStringLiteral("%1 cannot be read").arg(what));
  return b;
}

// Consumes the literal; fails if too few bytes remain or they differ.
void CheckedInput::expect(const char* literal, const char* what) {
  const qint64 n = qint64(std::strlen(literal));
  if (n > remaining() || f_.read(n) != QByteArray(literal))
    bad(QStringLiteral("%1 expected").arg(what));
}

// Unlike expect, this leaves the position where it was.
bool CheckedInput::peek(const char* literal) {
  const qint64 n = qint64(std::strlen(literal));
  return n <= remaining() && f_.peek(n) == QByteArray(literal);
}

QByteArray UpToNul(const QByteArray& bytes) {
  const qsizetype nul = bytes.indexOf('\0');
  return nul < 0 ? bytes : bytes.left(nul);
}

// Pure ASCII is decoded directly; otherwise a stateless UTF-8 decode is tried and any decoding
// error falls back to ANSI.
QString DecodeUtf8OrAnsi(const QByteArray& bytes) {
  bool ascii = true;
  for (char c : bytes)
    if (uchar(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return QString::fromLatin1(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString s = utf8(bytes);
  return utf8.hasError() ? fromAnsi(bytes) : s;
}

// For width 3, "ab€" encodes to 61 62 E2 82 AC; b[3] is a continuation byte, so the cut moves to 2
// and "ab" is returned.
QByteArray EncodeCut(const QString& text, bool utf8, int width) {
  if (!utf8) return toAnsi(text).left(width);
  QByteArray b = text.toUtf8();
  if (b.size() <= width) return b;
  qsizetype cut = width;
  // Back to the start of the character that would be split.
  while (cut > 0 && (uchar(b[cut]) & 0xC0) == 0x80) --cut;
  return b.left(cut);
}

// A table is a count n, a text length, n offsets, n values and a text block. The counts must fit
// the table: n ≤ (length - 8) / 8 and 8 + 8n + textLength ≤ length, so a 40-byte table allows at
// most 4 labels. Each label runs from its offset to a NUL or the end of the block.
TLabelList ReadLabelTable(CheckedInput& in, quint32 length, bool utf8Allowed) {
  if (length < 8) in.bad(QStringLiteral("a value-label table is too short"));
  const QByteArray table = in.take(length, "a value-label table");
  const auto* p = reinterpret_cast<const uchar*>(table.constData());
  const quint32 n = le32(p), textLength = le32(p + 4);
  if (n > (length - 8) / 8 || quint64(8) + 8ull * n + textLength > length)
    in.bad(QStringLiteral("a value-label table has a wrong count"));
  const uchar* offsets = p + 8;
  const uchar* values = offsets + 4ull * n;
  const char* text = reinterpret_cast<const char*>(values + 4ull * n);
  TLabelList list;
  list.reserve(n);
  for (quint32 i = 0; i < n; ++i) {
    const quint32 off = le32(offsets + 4ull * i);
    if (off > textLength) in.bad(QStringLiteral("a value label lies outside its table"));
    const QByteArray bytes = UpToNul(QByteArray(text + off, qsizetype(textLength - off)));
    list.push_back(
        {qint32(le32(values + 4ull * i)), utf8Allowed ? DecodeUtf8OrAnsi(bytes) : fromAnsi(bytes)});
  }
  return list;
}

// Builds the layout ReadLabelTable reads. Each offset is the text length before its label is
// added: labels "a" and "bc" get offsets 0 and 2 and a text length of 5, each label followed by a
// NUL.
QByteArray LabelTableBytes(const TLabelList& list, bool utf8) {
  QByteArray texts;
  ByteOut offsets, values;
  for (const VLabels& l : list) {
    offsets.u32(quint32(texts.size()));
    values.u32(quint32(l.vlNum));
    texts += utf8 ? l.vlName.toUtf8() : toAnsi(l.vlName);
    texts += '\0';
  }
  ByteOut out;
  out.u32(quint32(list.size()));
  out.u32(quint32(texts.size()));
  out.raw(offsets.bytes);
  out.raw(values.bytes);
  out.raw(texts);
  return out.bytes;
}

// --- Reading ---------------------------------------------------------------------------------

void TStataObj::readHeader() {
  // A first byte of 113 to 115 means the binary layout (version 8); a tagged header with release
  // 117 or 118 means version 13 or 14, and formatByte then holds 117 or 118. Other bytes below 113
  // are reported as an unreadable version, anything else as no Stata file.
  CheckedInput in(*file_, StataFilename);
  if (in.size() < 1) in.bad(QStringLiteral("the file is empty"));
  const quint8 first = quint8(file_->peek(1)[0]);
  if (first >= 113 && first <= 115) {
    StataVersion = 8;
    ReadBinaryDtaHeader(in);
  } else if (in.peek("<stata_dta><header><release>")) {
    in.expect("<stata_dta><header><release>", "the release tag");
    const QByteArray release = in.take(3, "the release");
    if (release == "117")
      StataVersion = 13;
    else if (release == "118")
      StataVersion = 14;
    else
      throw StataFileError(QStringLiteral("%1: Invalid file or version.").arg(StataFilename));
    formatByte = release.toInt();
    ReadTaggedDtaHeader(in);
  } else if (first > 0 && first < 113) {
    throw StataFileError(QStringLiteral("%1: Invalid file or version.").arg(StataFilename));
  } else {
    in.bad(QStringLiteral("no Stata header"));
  }
  ReindexVarAndPositions();
}

void TStataObj::ReadBinaryDtaHeader(CheckedInput& in) {
  const QByteArray head = in.take(4, "the header");
  formatByte = quint8(head[0]);
  if (quint8(head[1]) == 1)
    throw StataFileError(
        QStringLiteral("%1: big-endian Stata files (byte order HILO) are not supported")
            .arg(StataFilename));
  if (quint8(head[1]) != 2) in.bad(QStringLiteral("unknown byte order"));
  NbVar = in.u16("the number of variables");
  NbRecords = in.u32("the number of cases");
  dataLabelStr = fieldText(in.take(81, "the data label"), false, false);
  timestampDate = fieldText(in.take(18, "the time stamp"), false, false);
  const Widths w = widthsOf(formatByte);
  // Before varList is allocated, the variable count times the bytes each description needs must
  // fit in the rest of the file, so an impossible count fails early.
  if (qint64(NbVar) * (1 + w.name + 2 + w.format + w.labelName + w.varLabel) > in.remaining())
    in.bad(QStringLiteral("the variable descriptions are cut off"));
  varList.assign(size_t(NbVar), TVarInfo());
  const QByteArray types = in.take(NbVar, "the type list");
  for (int i = 0; i < NbVar; ++i)
    if (!binaryKind(quint8(types[i]), varList[size_t(i)]))
      in.bad(QStringLiteral("unknown type code %1").arg(quint8(types[i])));
  for (TVarInfo& v : varList) v.vname = fieldText(in.take(w.name, "a name"), false, false);
  in.skip(2 * (qint64(NbVar) + 1), "the sort list");
  for (TVarInfo& v : varList) {
    v.vformat = fieldText(in.take(w.format, "a format"), false, true);
    kindFromFormat(v, true);
  }
  for (TVarInfo& v : varList)
    v.valueLabelName = fieldText(in.take(w.labelName, "a label-list name"), false, true);
  for (TVarInfo& v : varList)
    v.vdesc = fieldText(in.take(w.varLabel, "a variable label"), false, false);
  // Expansion fields are skipped one by one until a field of type 0 and length 0.
  for (;;) {
    const quint8 type = in.u8("an expansion field");
    const quint32 length = in.u32("an expansion field");
    if (type == 0 && length == 0) break;
    in.skip(length, "an expansion field");
  }
  dataPosition = in.pos();
  ReindexVarAndPositions();
  if (recordSize == 0 && NbRecords > 0) in.bad(QStringLiteral("cases without variables"));
  // Dividing instead of multiplying keeps NbRecords * recordSize from overflowing; max(1, ...)
  // avoids dividing by zero when there are no variables and no cases.
  if (qint64(NbRecords) > in.remaining() / std::max(1, recordSize))
    in.bad(QStringLiteral("the data are cut off"));
  in.skip(NbRecords * recordSize, "the data");
  // Label lists fill the rest of the file: a length, a 33-byte name, 3 padding bytes and the
  // table. A later list with the same name replaces an earlier one.
  while (in.remaining() > 0) {
    const quint32 length = in.u32("a value-label list");
    const QString name = fieldText(in.take(33, "a value-label name"), false, true);
    in.skip(3, "a value-label list");
    AllLabelLists[name] = ReadLabelTable(in, length, false);
  }
}

void TStataObj::ReadTaggedDtaHeader(CheckedInput& in) {
  // Release 118 has an 8-byte N, a 2-byte data-label length and text that may be UTF-8; 117 has 4
  // bytes, 1 byte and ANSI.
  const bool r118 = StataVersion == 14;
  in.expect("</release><byteorder>", "the byte order");
  const QByteArray order = in.take(3, "the byte order");
  if (order == "MSF")
    throw StataFileError(
        QStringLiteral("%1: big-endian Stata files (byte order MSF) are not supported")
            .arg(StataFilename));
  if (order != "LSF") in.bad(QStringLiteral("unknown byte order"));
  in.expect("</byteorder><K>", "K");
  NbVar = in.u16("K");
  in.expect("</K><N>", "N");
  const quint64 n = r118 ? in.u64("N") : in.u32("N");
  // A first bound on N; the exact check against the data size follows once recordSize is known.
  if (n > quint64(in.size())) in.bad(QStringLiteral("N is larger than the file"));
  NbRecords = qint64(n);
  in.expect("</N><label>", "the data label");
  const int labelLength = r118 ? in.u16("the data label") : in.u8("the data label");
  dataLabelStr = fieldText(in.take(labelLength, "the data label"), r118, false);
  in.expect("</label><timestamp>", "the time stamp");
  timestampDate = fieldText(in.take(in.u8("the time stamp"), "the time stamp"), false, false);
  in.expect("</timestamp></header><map>", "the map");
  for (qint64& m : mapIndex) m = qint64(in.u64("the map"));
  in.expect("</map><variable_types>", "the variable types");
  const Widths w = widthsOf(formatByte);
  // Same early bound as in the binary layout, with 2-byte type codes.
  if (qint64(NbVar) * (2 + w.name + 2 + w.format + w.labelName + w.varLabel) > in.remaining())
    in.bad(QStringLiteral("the variable descriptions are cut off"));
  varList.assign(size_t(NbVar), TVarInfo());
  for (TVarInfo& v : varList) {
    const quint16 code = in.u16("a variable type");
    if (!taggedKind(code, v)) in.bad(QStringLiteral("unknown type code %1").arg(code));
  }
  in.expect("</variable_types><varnames>", "the names");
  for (TVarInfo& v : varList) v.vname = fieldText(in.take(w.name, "a name"), r118, false);
  in.expect("</varnames><sortlist>", "the sort list");
  in.skip(2 * (qint64(NbVar) + 1), "the sort list");
  in.expect("</sortlist><formats>", "the formats");
  for (TVarInfo& v : varList) {
    v.vformat = fieldText(in.take(w.format, "a format"), r118, true);
    kindFromFormat(v, false);
  }
  in.expect("</formats><value_label_names>", "the label-list names");
  for (TVarInfo& v : varList)
    v.valueLabelName = fieldText(in.take(w.labelName, "a label-list name"), r118, true);
  in.expect("</value_label_names><variable_labels>", "the variable labels");
  for (TVarInfo& v : varList)
    v.vdesc = fieldText(in.take(w.varLabel, "a variable label"), r118, true);
  in.expect("</variable_labels><characteristics>", "the characteristics");
  // The characteristics are passed over: the map says where the data begin.
  if (mapIndex[9] < in.pos()) in.bad(QStringLiteral("the map points before the data"));
  in.seek(mapIndex[9], "the data");
  in.expect("<data>", "the data");
  dataPosition = in.pos();
  ReindexVarAndPositions();
  if (recordSize == 0 && NbRecords > 0) in.bad(QStringLiteral("cases without variables"));
  if (qint64(NbRecords) > in.remaining() / std::max(1, recordSize))
    in.bad(QStringLiteral("the data are cut off"));
  in.skip(NbRecords * recordSize, "the data");
  in.expect("</data><strls>", "the long strings");
  strlsPos = in.pos();
  for (TVarInfo& v : varList)
    if (v.VarType == vtStringL) v.vStrlsIndex.assign(size_t(NbRecords + 1), TStrlsInfo());
  readStrls(in);
  in.expect("<value_labels>", "the value labels");
  while (in.peek("<lbl>")) {
    in.expect("<lbl>", "a value-label list");
    const quint32 length = in.u32("a value-label list");
    const QString name = fieldText(in.take(w.labelName, "a value-label name"), true, true);
    in.skip(3, "a value-label list");
    AllLabelLists[name] = ReadLabelTable(in, length, true);
    in.expect("</lbl>", "the end of a value-label list");
  }
  in.expect("</value_labels></stata_dta>", "the end of the file");
}

// Each entry is "GSO", a 4-byte variable number from 1, the case number (8 bytes in 118, 4 in
// 117), a type byte and a 4-byte length: 3 + 4 + 8 + 1 + 4 = 20 bytes, or 16. Only the position of
// the text is kept; the bytes stay in the file.
void TStataObj::readStrls(CheckedInput& in) {
  const bool r118 = StataVersion == 14;
  const int headerLength = r118 ? 20 : 16;
  while (in.peek("GSO")) {
    const QByteArray h = in.take(headerLength, "a long-string header");
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    const quint32 v = le32(p + 3);
    const quint64 o = r118 ? le64(p + 7) : le32(p + 7);
    const quint8 t = p[r118 ? 15 : 11];
    const quint32 len = le32(p + (r118 ? 16 : 12));
    if (v < 1 || v > quint32(NbVar) || varList[v - 1].VarType != vtStringL || o < 1 ||
        o > quint64(NbRecords))
      in.bad(QStringLiteral("a long string names no strL cell"));
    if (t != 129 && t != 130) in.bad(QStringLiteral("a long string of unknown kind"));
    TStrlsInfo& e = varList[v - 1].vStrlsIndex[size_t(o)];
    e.sInternal = true;
    e.sT = t;
    e.sLen = len;
    e.sPos = in.pos();
    in.skip(len, "a long string");
  }
  in.expect("</strls>", "the end of the long strings");
}

// --- Writing ---------------------------------------------------------------------------------

void TStataObj::WriteBinaryDtaHeader(qint64 n) {
  ByteOut out;
  // This always writes format byte 113 and byte order 2, which is the only order the reader
  // accepts.
  out.u8(113);
  out.u8(2);
  out.u8(1);
  out.u8(0);
  out.u16(quint16(NbVar));
  // recordIndex remembers where the case count sits, so the trailer can write the final count
  // there.
  recordIndex = out.bytes.size();
  out.u32(quint32(n));
  out.fixed(QByteArray(), 81);
  out.fixed(DtaTimeStamp().toLatin1(), 18);
  for (const TVarInfo& v : varList) out.u8(v.vtypew8);
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.vname, false, 32), 33);
  out.fixed(QByteArray(), 2 * (NbVar + 1));
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.vformat, false, 11), 12);
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.valueLabelName, false, 32), 33);
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.vdesc, false, 80), 81);
  // Five zero bytes end the expansion fields: type 0 and length 0, as the reader expects.
  out.fixed(QByteArray(), 5);
  if (writeFile_->write(out.bytes) != out.bytes.size())
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
  // The data begin right after the header, at the number of bytes written so far.
  dataPosition = out.bytes.size();
}

// Release 118 is written from version 14, 117 below. mapIndex records where each section's opening
// tag starts as the header is built; mapIndex[0] stays 0, the start of the file. mapPos_ is the
// map's start plus the 5 bytes of "<map>", where the zero placeholders are later overwritten by
// the trailer.
void TStataObj::WriteTaggedDtaHeader(qint64 n) {
  const bool r118 = StataVersion >= 14;
  const Widths w = widthsOf(r118 ? 118 : 117);
  ByteOut out;
  out.lit(r118 ? "<stata_dta><header><release>118</release><byteorder>LSF</byteorder><K>"
               : "<stata_dta><header><release>117</release><byteorder>LSF</byteorder><K>");
  out.u16(quint16(NbVar));
  out.lit("</K><N>");
  recordIndex = out.bytes.size();
  if (r118)
    out.u64(quint64(n));
  else
    out.u32(quint32(n));
  out.lit("</N><label>");
  if (r118)
    out.u16(0);
  else
    out.u8(0);
  out.lit("</label><timestamp>");
  const QByteArray stamp = DtaTimeStamp().toLatin1();
  out.u8(quint8(stamp.size()));
  out.raw(stamp);
  out.lit("</timestamp></header>");
  std::fill(std::begin(mapIndex), std::end(mapIndex), 0);
  mapIndex[1] = out.bytes.size();
  mapPos_ = mapIndex[1] + 5;
  out.lit("<map>");
  for (int i = 0; i < 14; ++i) out.u64(0);
  out.lit("</map>");
  mapIndex[2] = out.bytes.size();
  out.lit("<variable_types>");
  for (const TVarInfo& v : varList) out.u16(v.vtypew);
  out.lit("</variable_types>");
  mapIndex[3] = out.bytes.size();
  out.lit("<varnames>");
  // Each field is cut one byte short of its width so a NUL always ends it.
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.vname, r118, w.name - 1), w.name);
  out.lit("</varnames>");
  mapIndex[4] = out.bytes.size();
  out.lit("<sortlist>");
  out.fixed(QByteArray(), 2 * (NbVar + 1));
  out.lit("</sortlist>");
  mapIndex[5] = out.bytes.size();
  out.lit("<formats>");
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.vformat, r118, w.format - 1), w.format);
  out.lit("</formats>");
  mapIndex[6] = out.bytes.size();
  out.lit("<value_label_names>");
  for (const TVarInfo& v : varList)
    out.fixed(EncodeCut(v.valueLabelName, r118, w.labelName - 1), w.labelName);
  out.lit("</value_label_names>");
  mapIndex[7] = out.bytes.size();
  out.lit("<variable_labels>");
  for (const TVarInfo& v : varList) out.fixed(EncodeCut(v.vdesc, r118, w.varLabel - 1), w.varLabel);
  out.lit("</variable_labels>");
  mapIndex[8] = out.bytes.size();
  out.lit("<characteristics></characteristics>");
  mapIndex[9] = out.bytes.size();
  out.lit("<data>");
  if (writeFile_->write(out.bytes) != out.bytes.size())
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
  dataPosition = out.bytes.size();
}

// Only tagged files from version 14 use UTF-8 and 129-byte names; the name field is followed by
// the 3 padding bytes the reader skips, and the table is prefixed with its byte length.
void TStataObj::writeLabelLists(QFile& out, bool tagged) {
  const bool utf8 = tagged && StataVersion >= 14;
  const int nameWidth = utf8 ? 129 : 33;
  for (const auto& [name, list] : AllLabelLists) {
    ByteOut o;
    if (tagged) o.lit("<lbl>");
    const QByteArray table = LabelTableBytes(list, utf8);
    o.u32(quint32(table.size()));
    o.fixed(EncodeCut(name, utf8, nameWidth - 1), nameWidth + 3);
    o.raw(table);
    if (tagged) o.lit("</lbl>");
    if (out.write(o.bytes) != o.bytes.size())
      throw StataFileError(QStringLiteral("%1 cannot be written").arg(out.fileName()));
  }
}

// The label lists follow the data; then the case count at recordIndex is set to the cases actually
// written.
void TStataObj::WriteBinaryDtaTrailer() {
  writeLabelLists(*writeFile_, false);
  uchar n[4];
  put32(n, quint32(writtenRecords_));
  if (!writeFile_->seek(recordIndex) ||
      writeFile_->write(reinterpret_cast<const char*>(n), 4) != 4 || !writeFile_->flush())
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
}

// The variable number is stored from 1 and the type defaults to 130 when unset. The text comes
// from the opened file for entries read from it, otherwise from the work file. The source is
// positioned before the header is written, and the text is copied in 64 KiB pieces; a read that
// ends early throws.
void TStataObj::writeStrlEntry(QFile& out, int varNum, qint64 caseNum, const TStrlsInfo& info) {
  const bool r118 = StataVersion >= 14;
  ByteOut h;
  h.lit("GSO");
  h.u32(quint32(varNum + 1));
  if (r118)
    h.u64(quint64(caseNum));
  else
    h.u32(quint32(caseNum));
  h.u8(info.sT ? info.sT : 130);
  h.u32(info.sLen);
  QFile* source = info.sInternal ? file_.get() : strlsFile_.get();
  if (!source || !source->seek(info.sPos))
    throw StataFileError(QStringLiteral("%1: a long string cannot be read").arg(StataFilename));
  if (out.write(h.bytes) != h.bytes.size())
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(out.fileName()));
  for (qint64 left = info.sLen; left > 0;) {
    const QByteArray chunk = source->read(std::min<qint64>(left, 65536));
    if (chunk.isEmpty() || out.write(chunk) != chunk.size())
      throw StataFileError(QStringLiteral("%1: a long string cannot be copied").arg(StataFilename));
    left -= chunk.size();
  }
}

// Without a work file nothing is copied; the flush makes buffered writes part of what is read back
// from offset 0.
void TStataObj::copyWorkFileInto(QFile& out) {
  if (!strlsFile_) return;
  strlsFile_->flush();
  if (!strlsFile_->seek(0))
    throw StataFileError(QStringLiteral("%1 cannot be read").arg(StrlsTempFilename));
  for (;;) {
    const QByteArray chunk = strlsFile_->read(65536);
    if (chunk.isEmpty()) break;
    if (out.write(chunk) != chunk.size())
      throw StataFileError(QStringLiteral("%1 cannot be written").arg(out.fileName()));
  }
}

// Records the offsets of the long strings, the value labels, the closing tag and the end of the
// file in mapIndex[10] to [13]. A new file copies its work file as the long strings, an opened
// file rewrites its own entries; then the final case count and the whole map are written over
// their placeholders.
void TStataObj::WriteTaggedDtaTrailer(bool isNew) {
  QFile& out = *writeFile_;
  auto lit = [&](const char* s) {
    if (out.write(s) != qint64(std::strlen(s)))
      throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
  };
  lit("</data>");
  mapIndex[10] = out.pos();
  lit("<strls>");
  if (isNew)
    copyWorkFileInto(out);
  else
    writeStrlEntriesOfOpenedFile(out);
  lit("</strls>");
  mapIndex[11] = out.pos();
  lit("<value_labels>");
  writeLabelLists(out, true);
  lit("</value_labels>");
  mapIndex[12] = out.pos();
  lit("</stata_dta>");
  mapIndex[13] = out.pos();
  ByteOut n;
  if (StataVersion >= 14)
    n.u64(quint64(writtenRecords_));
  else
    n.u32(quint32(writtenRecords_));
  ByteOut map;
  for (qint64 m : mapIndex) map.u64(quint64(m));
  if (!out.seek(recordIndex) || out.write(n.bytes) != n.bytes.size() || !out.seek(mapPos_) ||
      out.write(map.bytes) != map.bytes.size() || !out.flush())
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
}

}  // namespace vx
