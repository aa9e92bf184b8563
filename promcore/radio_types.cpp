/*
 * Keeps one table row per transceiver type and derives from it the menu texts, the limits, the
 * model name and the template file name. SelectRadioType runs the menu until a type is chosen,
 * stores it in RadioType, copies its row into RadioLimits and then starts the device set-up.
 * SetRadioLimits and SetImageFileNames read RadioType as it stands, so it must be set before they
 * run.
 */
#include "promcore/radio_types.h"

#include "promcore/eprom_device.h"
#include "promcore/globals.h"
#include "promcore/select_menu.h"

namespace promcore {

std::uint8_t RadioType = 0;
RadioLimitsRecord RadioLimits;
std::string ImageFileName;
std::string DataFileName;

namespace {

struct TypeRow {
  const char* model;
  std::int16_t maxChannels;
  std::int16_t maxChannelNumber;
  std::int16_t txMax;
  std::int16_t txMaxOptionH;
  std::int16_t txMin;
  std::int16_t rxMax;
  std::int16_t rxMin;
  std::uint16_t modelId;
  const char* wrongEprom;
  const char* templateFile;
};

// Indexed by RadioType, so the rows must stay in the order of the type numbers. Types 0 and 1
// carry the same word sum, 4630h, so that word alone cannot tell them apart.
constexpr TypeRow kTypes[kRadioTypeCount] = {
    {"4630", 99, 99, 18000, 18000, 2000, 18000, 1600, 0x4630,
     " The eprom is not an 4630 eprom. (It maybe a Pre-Issue 3.0 EPROM)", "4630.upe"},
    {"4630S", 99, 99, 18000, 18000, 2000, 18000, 1600, 0x4630,
     " The eprom is not an 4630S eprom.", "4630S.upe"},
    {"4630B", 99, 99, 24000, 23000, 2000, 30000, 250, 0xB630,
     " The eprom is not an 4630B eprom.", "4630B.upe"},
    {"4633", 501, 9999, 24000, 23000, 2000, 30000, 250, 0x4633,
     " The eprom is not an 4633 eprom.", "4633.upe"},
    {"4633S", 501, 9999, 24000, 23000, 2000, 30000, 250, 0xC633,
     " The eprom is not an 4633S eprom.", "4633S.upe"},
};

// Menu items 1..5 in the order the menu shows them.
constexpr std::uint8_t kTypeOfItem[kRadioTypeCount] = {2, 0, 3, 1, 4};

}  // namespace

std::string RadioModelName(std::uint8_t type) {
  return type < kRadioTypeCount ? kTypes[type].model : "";
}

bool Is32KModel(std::uint8_t type) { return type <= 1; }

void SetRadioLimits() {
  if (RadioType >= kRadioTypeCount) return;
  const TypeRow& t = kTypes[RadioType];
  RadioLimits.MaxChannels = t.maxChannels;
  RadioLimits.MaxChannelNumber = t.maxChannelNumber;
  // Option H lowers the limit of types 2 to 4 from 24000 to 23000 kHz; types 0 and 1 have 18000
  // either way. The flag is read only here, so a later change of OptionH needs another call.
  RadioLimits.TxMaxKHz = OptionH ? t.txMaxOptionH : t.txMax;
  RadioLimits.TxMinKHz = t.txMin;
  RadioLimits.RxMaxKHz = t.rxMax;
  RadioLimits.RxMinKHz = t.rxMin;
  RadioLimits.ModelIdWord = t.modelId;
  RadioLimits.WrongEpromText = t.wrongEprom;
}

std::uint8_t RadioTypeForMenuItem(std::uint16_t item) {
  return item >= 1 && item <= kRadioTypeCount ? kTypeOfItem[item - 1] : 0xFF;
}

void RadioTypeMenu(std::uint16_t& Choice) {
  MenuRecord menu;
  menu.Mode = kMenuSelect;
  menu.Title = "SELECT TCVR TYPE ";
  const std::string optionH = "NOTE: This selection includes the Option H version.";
  for (int item = 1; item <= kRadioTypeCount; ++item) {
    const std::string model = kTypes[kTypeOfItem[item - 1]].model;
    std::string text = " [ " + model;
    // Pads to 17 characters so that the closing bracket lands in the 18th, the full width of an
    // item.
    text.resize(17, ' ');
    text += ']';
    const std::string line1 =
        "Select " + model + " mode - sets the 384PC software to program an EPROM for the";
    if (Is32KModel(kTypeOfItem[item - 1]))
      menu.AddItem(text, {line1, model + "."});
    else
      menu.AddItem(text, {line1, model + ".", optionH});
  }
  std::string extraText;
  std::string extraHelp;
  // If the device offers a set-up item it becomes item 6, the number SelectRadioType tests for.
  if (DeviceSetupMenuItem(extraText, extraHelp)) menu.AddItem(extraText, {extraHelp});
  SelectMenu(Choice, menu, RadioType);
}

void SelectRadioType() {
  std::uint16_t choice = 1;
  for (;;) {
    // Esc leaves 12 in choice, so each round starts again with item 1 highlighted.
    choice = 1;
    RadioTypeMenu(choice);
    if (choice >= 1 && choice <= kRadioTypeCount) {
      RadioType = RadioTypeForMenuItem(choice);
      break;
    }
    if (choice == kRadioTypeCount + 1) ChangeDeviceSetup();
  }
  SetRadioLimits();
  SetUpDeviceAfterRadioChoice();
}

// The whole parameter: a path to the data file is kept as it was given, however long.
std::string DataFileParameter() { return ParamCount() >= 2 ? ParamStr(2) : std::string("eprom.dat"); }

void SetImageFileNames() {
  // In the other modes a type outside the table leaves ImageFileName as it was.
  if (ImageSourceMode == 0 || ImageSourceMode == 2)
    ImageFileName = DataFileParameter();
  else if (RadioType < kRadioTypeCount)
    ImageFileName = kTypes[RadioType].templateFile;
  DataFileName = DataFileParameter();
}

std::string OrderCodeSuffix() {
  char digit;
  // OrderCodeFlagD outranks A, and A outranks B. D and B with Option H give -8XX; A without D or
  // Option H gives -0XX.
  if (OrderCodeFlagD)
    digit = OrderCodeFlagB ? (OptionH ? '8' : '6') : (OptionH ? '9' : '7');
  else if (OrderCodeFlagA)
    digit = OptionH ? '3' : '0';
  else if (OrderCodeFlagB)
    digit = OptionH ? '4' : '1';
  else
    digit = OptionH ? '5' : '2';
  return std::string("-") + digit + "XX";
}

}  // namespace promcore
