// The demo's "Speech Properties" dialog: one voice property per tab (reading
// mode, rate, pause, volume, pitch, dynamics), each with a picture, a
// description and the control that fits it (a list of values, a slider with
// labelled ends, a check box), all over one shared panel. A change goes to
// the engine at once through its private attributes interface; there is
// only Close. Play speaks an example sentence in the current mode's
// language, Stop stops it.
//
// The tables (properties, their values, the example texts) are data; the
// slider's step rule and the property access are plain functions. Only the
// user's actions write: showing a property or a value writes nothing, and
// changing tab stops speech. Without an engine, or with an engine lacking
// the private interface, every property shows 0 and writes fail; Play and
// Stop need only the engine.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <span>

#include "speech/prlapi.h"
#include "speech/speechapi.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QSlider;
class QTabBar;

// ---- tables ----

enum PropertyKind : int { kPropertyCheck = 1, kPropertyList = 2, kPropertySlider = 3, kPropertyList2 = 4 };

// Property ids (their name string ids).
enum : uint32_t {
  kPropReadingMode = 61217,
  kPropRate = 61218,
  kPropPause = 61219,
  kPropVolume = 61220,
  kPropVoice = 61221,
  kPropPitch = 61222,
  kPropDynamics = 61223,
  kPropAspiration = 61224,
};

// One value of a property: for a list an item, for a slider the minimum
// (first) and the maximum (second) with their labels.
struct PropertyValue {
  DWORD value;
  const char* text;
};

struct PropertyRow {
  uint32_t nameId;
  uint32_t descriptionId;
  int bitmapId;
  int kind;
  std::span<const PropertyValue> values;
};

// The rows in tab order.
std::span<const PropertyRow> SpeechPropertyRows();
// The property id of a tab, 0 for a tab outside the table.
uint32_t PropertyIdOfTab(int tab);
// A name or description text by string id, or null.
const char* SpeechPropertyString(uint32_t id);
// The example text id for a language identifier (all 16 bits compared), 0
// when there is none; the text itself, or null.
uint32_t ExampleTextId(LANGID language);
const char16_t* ExampleText(uint32_t id);

inline constexpr const char* kNoExampleText =
    "There is no example text for the selected language. Please select a different language (the Mode property).";

// ---- rules ----

// What the user did to the slider.
enum class SliderCode {
  LineLeft,
  LineRight,
  PageLeft,
  PageRight,
  ThumbPosition,
  ThumbTrack,
  LeftEnd,
  RightEnd,
  EndScroll,
};

// The slider's new value: lines move 1, pages 10, the thumb codes take the
// given position, the ends the minimum or maximum, the end of scroll the
// current position; clamped to minimum to maximum.
long SliderStep(SliderCode code, long current, long given, long minimum, long maximum);

// Reads a property through the attributes interface: 0 without interface,
// for a property not in the access table or when the call fails.
DWORD GetSpeechProperty(ITTSPrlAttributes2A* attributes, uint32_t propertyId);
// Writes a property (the pause as 1 for any non-zero value); true only when
// the call succeeds.
bool SetSpeechProperty(ITTSPrlAttributes2A* attributes, uint32_t propertyId, DWORD value);

// ---- widgets ----

// Object names of the controls, for tests.
inline constexpr const char* kPropTabs = "tabs";
inline constexpr const char* kPropPicture = "picture";
inline constexpr const char* kPropDescription = "description";
inline constexpr const char* kPropList = "values";
inline constexpr const char* kPropSlider = "slider";
inline constexpr const char* kPropMinimum = "minimum";
inline constexpr const char* kPropMaximum = "maximum";
inline constexpr const char* kPropValue = "value";
inline constexpr const char* kPropCheck = "check";
inline constexpr const char* kPropPlay = "play";
inline constexpr const char* kPropStop = "stop";
inline constexpr const char* kPropClose = "close";

// The pictures of the properties by bitmap id (null for an unknown id), and
// the buttons' images by name ("BTNPLAYU", "BTNPLAYD", "BTNPLAYF",
// "BTNPLAYX", the same for "BTNSTOP").
QPixmap SpeechPropertyPicture(int bitmapId);
QPixmap SpeechButtonImage(const char* name);

// A button painted from four images: up, down, focus and disabled, loaded by
// its caption (caption + "U", "D", "F", "X").
class CBitmapButton : public QAbstractButton {
 public:
  CBitmapButton(const char* caption, QWidget* parent);
  QSize sizeHint() const override;
  // The image painted in the button's current state ('U', 'D', 'F', 'X').
  char State() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap up_, down_, focus_, disabled_;
};

class CSpeechPropertiesDlg : public QDialog {
 public:
  // What the dialog needs of the main frame; an empty function stands for a
  // frame that lacks it.
  struct Frame {
    std::function<void()> stopSpeech;  // the frame's Stop command
    std::function<bool()> taggedText;  // its "Tagged text" check box
    // Shows an information message (tests replace it); empty: a message box.
    std::function<void(const QString& caption, const QString& text)> message;
  };

  // engine: the application's engine, null when there is none; it must
  // outlive the dialog.
  CSpeechPropertiesDlg(ITTSCentralA* engine, Frame frame, QWidget* parent);
  ~CSpeechPropertiesDlg() override;

  DWORD GetProperty(uint32_t propertyId) const { return GetSpeechProperty(attributes_, propertyId); }
  bool SetProperty(uint32_t propertyId, DWORD value) { return SetSpeechProperty(attributes_, propertyId, value); }
  bool SetPropertyByTab(int tab, DWORD value);
  bool ShowProperty(int tab);
  void ShowValue(int kind, DWORD value);
  int currentTab() const { return tab_; }
  bool hasAttributes() const { return attributes_ != nullptr; }

  void OnPlay();
  void OnStop();
  // Closing stops speech.
  void done(int result) override;

 private:
  void OnCheck();
  void OnListChange();
  void OnSliderAction(int action);
  void OnTabChange(int tab);

  ITTSCentralA* engine_;
  ITTSPrlAttributes2A* attributes_ = nullptr;
  Frame frame_;
  int tab_ = 0;
  QTabBar* tabs_;
  QLabel* picture_;
  QLabel* description_;
  QListWidget* list_;
  QSlider* slider_;
  QLabel* minimum_;
  QLabel* maximum_;
  QLabel* value_;
  QCheckBox* check_;
  CBitmapButton* play_;
  CBitmapButton* stop_;
};
