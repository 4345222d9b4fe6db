#pragma once
// Text shown to the user from code outside a Qt object. The sources of one
// library compile together (cmake/UnityGroups.cmake), so a source names its
// translator once, under a name of its own, instead of defining a tr():
//   constexpr Translator trFolders{"Folders"};
//   trFolders("Cannot create the folder")
#include <QCoreApplication>
#include <QString>

namespace vx {

struct Translator {
  const char* context;
  QString operator()(const char* text) const { return QCoreApplication::translate(context, text); }
};

// Text shown to the user that has no translation context yet.
inline QString untranslated(const char* text) { return QString::fromUtf8(text); }

}  // namespace vx
