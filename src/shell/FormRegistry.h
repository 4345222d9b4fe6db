#pragma once
// The program's forms: the fixed order in which start-up creates them, the
// factories of the forms this build has, and the variable that keeps each
// created form for the whole run.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace vx {

struct FormEntry {
  int order;              // 1-based place in the creation order
  const char* className;  // "TKwicDlg"
  const char* variable;   // "KwicDlg"
  const char* caption;    // of the form file; empty when it has none
};

// The 73 entries, "TDM" first, then "TForm1", in creation order.
const std::vector<FormEntry>& FormCreationOrder();

// Makes a form; `mainWindow` is the main window (owner of modal dialogs).
using FormFactory = std::function<QWidget*(QWidget* mainWindow)>;
// A factory for a class of the creation order; a form without one is skipped
// until its subsystem provides it. `owned`: the registry frees the form at the
// end (false for forms their own unit keeps and frees).
void RegisterFormFactory(const QString& className, FormFactory factory, bool owned = true);
bool HasFormFactory(const QString& className);
void ClearFormFactories();

// Creates the main window's followers in creation order (every entry after
// TForm1 with a factory) and keeps each in its variable. `created` is called
// after each creation with the entry (the splash window is shown there).
void CreateRegisteredForms(QWidget* mainWindow,
                           const std::function<void(const FormEntry&, QWidget*)>& created);
// Keeps an already made form in its variable (the main window itself).
void KeepForm(const QString& variable, QWidget* form, bool owned = true);
// The form kept in the variable; null when it was not created.
QWidget* FormVariable(const QString& variable);
template <class T>
T* FormAs(const QString& variable) {
  return qobject_cast<T*>(FormVariable(variable));
}
// Variables of the created forms, in creation order.
QStringList CreatedFormVariables();
// Frees every owned form, the last created first, and forgets the others.
void DestroyForms();

}  // namespace vx
