#pragma once
// "Geocoding", its results window and "Geocoding Failure", and "Geographic information".
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "charts/Geocoding.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace vx {

// What the windows ask of the shell: the table saver, grid printing, report pages, the
// service's transport, and whether the user may add variables.
struct GeocodingWindowHooks {
  std::function<void(QTableWidget*, const QString&title)> saveGrid, printGrid, keepGrid;
  std::function<std::unique_ptr<GeocodingClient>()> makeClient;
  std::function<bool()> mayAddVariables;
};
GeocodingWindowHooks& geocodingWindowHooks();

class TGeocodingErrorDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGeocodingErrorDlg(QWidget* parent = nullptr);
  void Fill(const GeocodingFailureTable& table);
  QToolButton* Keep1 = nullptr;
  QToolButton* SaveWordBtn = nullptr;
  QToolButton* PrintWordBtn = nullptr;
  QToolButton* ElGraphicButton1 = nullptr;
  QTableWidget* EGrid = nullptr;
};

class TGeocodingResultsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGeocodingResultsDlg(QWidget* parent = nullptr);
  // Counts in, "View" enabled by the failed items; the caller shows the window.
  void Fill(int foundCases, int notFoundCases, int invalidCases, const QStringList& resultLines,
            const QStringList& failureLines);
  void ViewBtnClick();
  QLabel* Label4 = nullptr;
  QLabel* V[7] = {};  // V1 to V6
  QPushButton* ViewBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  bool stateChosen = false;
  QStringList failures;
};
// Fills the window and shows it modally.
void ShowGeocodingResults(TGeocodingResultsDlg& window, int foundCases, int notFoundCases,
                          int invalidCases, const QStringList& resultLines,
                          const QStringList& failureLines);

class TGISGeocodingDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGISGeocodingDlg(QWidget* parent = nullptr);
  void ResetTheList();
  void RefreshButtons();
  void OkBtnClick();
  // Candidates built once, at the first activation; the mapping choices preselect.
  void Prepare(const MappingChoices& mapping);

  QComboBox* GeocodingType = nullptr;
  QLabel* Lbl[3] = {};
  QComboBox* Var[3] = {};
  QLineEdit* Default2 = nullptr;
  QLineEdit* Default3 = nullptr;
  QLabel* DefaultLbl = nullptr;
  QLineEdit* LatitudeVarName = nullptr;
  QLineEdit* LongitudeVarName = nullptr;
  QCheckBox* isDoNotOverwrite = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  GeocodingForm form() const;
  QStringList candidates_;
  bool prepared_ = false;
  bool refreshing_ = false;
  MappingChoices mapping_;
};

class TGISSelectVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGISSelectVarDlg(QWidget* parent = nullptr);
  void LoadMappingVariables();
  void SaveMappingVariables();
  void LoadProjections();
  // "Variable already used!": the box goes back to "<none>".
  void CheckStringVar(QComboBox* box);
  void CheckFloatVar(QComboBox* box);
  void GeocodeBtnClick();
  MappingChoices Choices() const;

  QComboBox* LatitudeVar = nullptr;
  QComboBox* LongitudeVar = nullptr;
  QComboBox* XCoordVar = nullptr;
  QComboBox* YCoordVar = nullptr;
  QComboBox* ProjectionList = nullptr;
  QComboBox* CityVar = nullptr;
  QComboBox* StateVar = nullptr;
  QComboBox* ZipVar = nullptr;
  QComboBox* CountryVar = nullptr;
  QComboBox* IPVar = nullptr;
  QLineEdit* DefaultCity = nullptr;
  QLineEdit* DefaultState = nullptr;
  QLineEdit* DefaultCountry = nullptr;
  QPushButton* GeocodeBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void projectionNeeded();
  bool loading_ = false;
};

// The geocoding routes: "Geocoding..." of the main popup and " Geocode Variables".
// Refused while Internet access is off or no service is set up; false then.
bool OpenGeocoding(QWidget* parent);

}  // namespace vx
