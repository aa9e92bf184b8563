#include "promcore/channel_fields.h"

#include <cstdio>
#include <vector>

#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

std::array<std::uint8_t, 4> FieldCursor{1, 1, 1, 1};
bool MessageShown = false;

namespace {

constexpr char kOutOfRange[] = "Freq out of range.";
constexpr char kNoChannels[] = " No channels entered, enter channels.  ";
constexpr char kDoubleChannels[] = " * WARNING Double channels not allowed.";
constexpr char kTooManyChannels[] = " Too many channels have been entered.";
constexpr char kNoTonePair[] =
    " Warning, No Frequencies set for this Two Tone pair ! (Hit A Key)";

bool isHead(const ChannelNode* n) { return n->Prev == nullptr; }

bool smallChanField() { return RadioType <= 2; }

std::string trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

bool isInhibitWord(const std::string& trimmed) {
  return trimmed == "INHIBIT" || trimmed == "inhibit";
}

// A whole decimal integer with an optional sign; false for anything else or an overflow.
bool toInt32(std::string_view s, std::int32_t& out) {
  if (s.empty()) return false;
  std::size_t at = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    at = 1;
  }
  if (at == s.size()) return false;
  std::int64_t v = 0;
  for (std::size_t i = at; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 0x80000000LL) return false;
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL || v < -0x80000000LL) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

ParsedFrequency failed() {
  ParsedFrequency p;
  p.Error = true;
  return p;
}

ParsedFrequency outOfRange() {
  ShowMessage(kOutOfRange, false);
  MessageShown = true;
  return failed();
}

void storeFrequency(std::uint16_t& kHz, std::uint8_t& hund, const ParsedFrequency& f) {
  kHz = static_cast<std::uint16_t>(f.KHz);
  hund = static_cast<std::uint8_t>(f.Hundredths);
}

void clearFrequency(std::uint16_t& kHz, std::uint8_t& hund) {
  kHz = 0xFFFF;
  hund = 0xFF;
}

void commitChannelNumber(const std::string& Text, int Row, ChannelNode* Node, bool& Ok) {
  const std::string t = trim(Text);
  std::int32_t number = 0;
  Ok = !t.empty() && t.size() <= 4 && toInt32(t, number) && number > 0 && number <= 9999;
  if (Ok) {
    Node->Record.ChannelNumber = static_cast<std::uint16_t>(number);
    return;
  }
  WriteAt(Text, FieldColumn(kFieldChan), Row, true);
  FieldCursor[kFieldChan] = 1;
}

void commitTxRx(const std::string& Text, int Row, ChannelNode* Node, bool& Ok) {
  std::string t = trim(Text);
  if (isInhibitWord(t)) t.clear();
  const bool empty = t.empty();
  ParsedFrequency f;
  if (!empty) {
    f = ParseFrequency(t, FrequencyKind::kTransmit);
    if (f.Error) {
      WriteAt(Text, FieldColumn(kFieldTxRx), Row, true);
      FieldCursor[kFieldTxRx] = 8;
      Ok = false;
      return;
    }
  }
  ChannelRecord& r = Node->Record;
  const bool rxBlank = RxText(r) == std::string(8, ' ');
  // A blank field (or "inhibit") only stops transmission: the receive frequency stays, also on
  // a simplex channel, whose one frequency it is.
  if (rxBlank && !empty) storeFrequency(r.RxKHz, r.RxHundredths, f);
  if (rxBlank || empty)
    clearFrequency(r.TxKHz, r.TxHundredths);
  else
    storeFrequency(r.TxKHz, r.TxHundredths, f);
  r.TxEnabled = empty ? 0 : 1;
  // The Rx field shows the receive frequency of an inhibited channel and is blank on an
  // active simplex one: what it shows may have changed with the TxRxFreq field.
  DrawField(Node, kFieldRx, Row, false);
  Ok = true;
}

void commitRx(const std::string& Text, int Row, ChannelNode* Node, bool& Ok) {
  const std::string t = trim(Text);
  const bool empty = t.empty();
  ParsedFrequency f;
  if (!empty) {
    f = ParseFrequency(t, FrequencyKind::kReceive);
    if (f.Error) {
      WriteAt(Text, FieldColumn(kFieldRx), Row, true);
      FieldCursor[kFieldRx] = 8;
      Ok = false;
      return;
    }
  }
  ChannelRecord& r = Node->Record;
  const std::string tx = TxRxText(r);
  const bool active = tx != std::string(8, ' ') && tx != " INHIBIT";
  std::uint16_t pKHz = r.RxKHz;
  std::uint8_t pHund = r.RxHundredths;
  if (HasOwnTxFrequency(r)) {
    pKHz = r.TxKHz;
    pHund = r.TxHundredths;
  }
  if (!empty) {
    storeFrequency(r.RxKHz, r.RxHundredths, f);
  } else if (active) {
    r.RxKHz = pKHz;
    r.RxHundredths = pHund;
  } else {
    clearFrequency(r.RxKHz, r.RxHundredths);
  }
  if (!empty && active) {
    r.TxKHz = pKHz;
    r.TxHundredths = pHund;
  } else {
    clearFrequency(r.TxKHz, r.TxHundredths);
  }
  r.TxEnabled = active ? 1 : 0;
  Ok = true;
}

// The options text being checked: the characters still left over, each with its position
// (1-based) in the text as the operator typed it, so that the cursor can be put on the first
// character that no rule accepted.
struct OptionLetters {
  std::string chars;
  std::vector<int> at;

  explicit OptionLetters(const std::string& upper) {
    for (std::size_t i = 0; i < upper.size(); ++i) {
      chars.push_back(upper[i]);
      at.push_back(static_cast<int>(i) + 1);
    }
  }
  bool has(std::string_view s) const { return chars.find(s) != std::string::npos; }
  void remove(std::string_view s) {
    const std::size_t p = chars.find(s);
    if (p == std::string::npos) return;
    chars.erase(p, s.size());
    at.erase(at.begin() + static_cast<long>(p), at.begin() + static_cast<long>(p + s.size()));
  }
  // Position of the first left-over character that is not a blank; 0 when there is none.
  int firstLeftOver() const {
    for (std::size_t i = 0; i < chars.size(); ++i)
      if (chars[i] != ' ') return at[i];
    return 0;
  }
};

void commitOptions(const std::string& Text, int Row, ChannelNode* Node, bool& Ok) {
  std::string u = Text;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  OptionLetters left(u);
  ChannelRecord& r = Node->Record;
  const bool mayTransmit = r.TxEnabled != 0;
  const bool marine = RadioType == 1 || RadioType == 4;

  // Option A comes only from an EPROM; its letter is accepted where the channel has it, so
  // that such a channel can be left with the option kept. It is never switched here.
  if (r.OptionAOff == 0 && left.has("A")) left.remove("A");

  if (left.has("E") && mayTransmit) {
    r.EmergencyOff = 0;
    left.remove("E");
  } else {
    r.EmergencyOff = 1;
  }
  if (left.has("W")) {
    r.WhistleOff = 0;
    left.remove("W");
  } else {
    r.WhistleOff = 1;
  }
  if (left.has("O") && mayTransmit && !marine) {
    r.ClarifierOff = 0;
    left.remove("O");
  } else {
    r.ClarifierOff = 1;
  }
  if (left.has("S") && mayTransmit) {
    r.SelcallOff = 0;
    left.remove("S");
  } else {
    r.SelcallOff = 1;
  }
  r.TwoToneOff = 1;
  r.SpareB = 0;
  r.TonePair = 3;
  if (left.has("T") && mayTransmit && r.SelcallOff == 1 && r.EmergencyOff == 1) {
    static const char* const kPairs[4] = {"T1", "T2", "T3", "T4"};
    for (int k = 0; k < 4; ++k) {
      if (!left.has(kPairs[k])) continue;
      bool pairOk = false;
      CheckTonePair(k + 1, pairOk);
      if (pairOk) {
        r.TonePair = static_cast<std::uint8_t>(3 - k);
        left.remove(kPairs[k]);
        r.TwoToneOff = 0;
        r.SpareB = 0;
      }
      break;
    }
  }
  r.Sideband = 2;
  if (left.has("LU") && !marine) {
    r.Sideband = 0;
    left.remove("LU");
  } else if (left.has("L")) {
    r.Sideband = 1;
    left.remove("L");
  }
  const int fault = left.firstLeftOver();
  Ok = fault == 0;
  if (Ok) return;
  WriteAt(Text, FieldColumn(kFieldOptions), Row, true);
  FieldCursor[kFieldOptions] = static_cast<std::uint8_t>(fault);
}

}  // namespace

int FieldColumn(int field) {
  switch (field) {
    case kFieldChan: return 2;
    case kFieldTxRx: return 8;
    case kFieldRx: return 17;
    default: return 26;
  }
}

int FieldWidth(int field) {
  switch (field) {
    case kFieldChan: return smallChanField() ? 2 : 4;
    case kFieldTxRx:
    case kFieldRx: return 8;
    default: return 16;
  }
}

int FieldCursorMax(int field) {
  if (field == kFieldChan) return smallChanField() ? 3 : 4;
  return FieldWidth(field);
}

std::string ChannelNumberText(const ChannelRecord& rec) {
  const std::uint16_t n = rec.ChannelNumber;
  if (Is32KModel(RadioType)) {
    if (n == 0x00FF) return std::string(4, ' ');
    if (n > RadioLimits.MaxChannels) return "##  ";
  } else {
    if (n == 0xFFFF) return std::string(4, ' ');
    if (n > RadioLimits.MaxChannelNumber) return "####";
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "%4u", static_cast<unsigned>(n));
  return buf;
}

std::string FrequencyText(std::uint16_t kHz, std::uint8_t hundredths) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5u.", static_cast<unsigned>(kHz));
  std::string s = buf;
  if (hundredths > 99) {
    s += "##";
  } else {
    s.push_back(static_cast<char>('0' + hundredths / 10));
    const int second = hundredths % 10;
    s.push_back(second == 0 ? ' ' : static_cast<char>('0' + second));
  }
  return s;
}

std::string TxRxText(const ChannelRecord& rec) {
  if (rec.TxEnabled == 0) return " INHIBIT";
  if (!HasRxFrequency(rec)) return std::string(8, ' ');
  if (!HasOwnTxFrequency(rec)) return FrequencyText(rec.RxKHz, rec.RxHundredths);
  return FrequencyText(rec.TxKHz, rec.TxHundredths);
}

std::string RxText(const ChannelRecord& rec) {
  if (!HasRxFrequency(rec)) return std::string(8, ' ');
  if (HasOwnTxFrequency(rec)) return FrequencyText(rec.RxKHz, rec.RxHundredths);
  if (rec.TxEnabled == 1) return std::string(8, ' ');
  return FrequencyText(rec.RxKHz, rec.RxHundredths);
}

std::string FieldShownText(const ChannelRecord& rec, int field) {
  switch (field) {
    case kFieldChan: return ChannelNumberText(rec);
    case kFieldTxRx: return TxRxText(rec);
    case kFieldRx: return RxText(rec);
    default: return FormatChannelOptions(rec);
  }
}

bool HasNoFrequency(const ChannelRecord& rec) {
  return rec.RxKHz == 0xFFFF && rec.RxHundredths == 0xFF && rec.TxKHz == 0xFFFF &&
         rec.TxHundredths == 0xFF;
}

void DrawField(const ChannelNode* node, int field, int row, bool inverse) {
  WriteAt(FieldShownText(node->Record, field), FieldColumn(field), row, inverse);
}

void PlaceFieldCursor(int field, int row) {
  SetPos(FieldColumn(field) + FieldCursor[static_cast<std::size_t>(field)] - 1, row, false);
}

ParsedFrequency ParseFrequency(std::string_view Text, FrequencyKind Kind) {
  if (Text.find(' ') != std::string_view::npos) return failed();
  std::string kHzText(Text);
  std::string hundText = "0";
  if (const std::size_t dot = Text.find('.'); dot != std::string_view::npos) {
    kHzText = std::string(Text.substr(0, dot));
    hundText = std::string(Text.substr(dot + 1));
  }
  if (hundText.size() > 2) {
    std::int32_t rest = 0;
    if (!toInt32(std::string_view(hundText).substr(2), rest) || rest != 0) return failed();
    hundText.resize(2);
  }
  if (hundText.size() == 1) hundText += "0";
  if (kHzText.empty()) return outOfRange();
  ParsedFrequency p;
  if (!toInt32(kHzText, p.KHz)) return allDigits(kHzText) ? outOfRange() : failed();
  if (!hundText.empty() && !toInt32(hundText, p.Hundredths)) return failed();
  const bool transmit = Kind == FrequencyKind::kTransmit;
  const std::int32_t lo = transmit ? RadioLimits.TxMinKHz : RadioLimits.RxMinKHz;
  const std::int32_t hi = transmit ? RadioLimits.TxMaxKHz : RadioLimits.RxMaxKHz;
  if (p.KHz < lo || p.KHz > hi) return outOfRange();
  if ((p.KHz == hi && p.Hundredths != 0) || p.Hundredths < 0 || p.Hundredths > 99)
    return outOfRange();
  return p;
}

void CommitField(const std::string& Text, int F, int Row, ChannelNode* Node, bool& Ok) {
  switch (F) {
    case kFieldChan: commitChannelNumber(Text, Row, Node, Ok); break;
    case kFieldTxRx: commitTxRx(Text, Row, Node, Ok); break;
    case kFieldRx: commitRx(Text, Row, Node, Ok); break;
    default: commitOptions(Text, Row, Node, Ok); break;
  }
}

void CheckTonePair(int Pair, bool& Ok) {
  Ok = true;
  if (Pair < 1 || Pair > 4) {
    Ok = false;
    return;
  }
  const std::uint16_t a = TwoTonePairs[static_cast<std::size_t>(2 * Pair - 2)];
  const std::uint16_t b = TwoTonePairs[static_cast<std::size_t>(2 * Pair - 1)];
  const bool unset = (a == 0xFFFF && b == 0xFFFF) || (a == 0 && b == 0);
  if (!unset) return;
  AlertBeep();
  Ok = false;
  WriteAt(kNoTonePair, 2, 2, true);
  std::uint8_t code = 0;
  bool extended = false;
  GetKey(code, extended);
  WriteAt(std::string(65, ' '), 2, 2, false);
}

void ValidateChannel(ChannelNode* Node, int Row, std::string& FieldText, int& Field, bool& Ok) {
  const int start = Field;
  CommitField(FieldText, start, Row, Node, Ok);
  if (!Ok) return;
  for (int f = 0; f <= 3 && Ok; ++f) {
    FieldText = FieldShownText(Node->Record, f);
    CommitField(FieldText, f, Row, Node, Ok);
    Field = f;
  }
  if (!Ok) {
    DrawField(Node, start, Row, false);
    WriteAt(FieldText, FieldColumn(Field), Row, true);
    FieldCursor[static_cast<std::size_t>(Field)] = 1;
    return;
  }
  Field = start;
  FieldText = FieldShownText(Node->Record, start);
  DrawField(Node, start, Row, true);
}

void CheckListNotEmpty(const ChannelNode* Current, const ChannelNode* Head, int Field, int Row,
                       bool& Ok) {
  (void)Head;  // Current is the head node exactly when it has no predecessor
  Ok = !isHead(Current);
  if (Ok) return;
  ShowMessage(kNoChannels, false);
  MessageShown = true;
  PlaceFieldCursor(Field, Row);
}

void CheckChannelFrequencies(ChannelNode* Node, int Row, std::string& FieldText, int& Field,
                             bool& Ok) {
  if (!Ok || !HasNoFrequency(Node->Record)) return;
  Ok = false;
  DrawField(Node, Field, Row, false);
  Field = kFieldTxRx;
  FieldText = TxRxText(Node->Record);
  DrawField(Node, kFieldTxRx, Row, true);
  FieldCursor[kFieldTxRx] = 1;
}

void CheckDuplicateAndCapacity(const ChannelNode* Head, const ChannelNode* Node, int Field,
                               int Row, int Count, bool& Ok) {
  if (!Ok || Head->Next == nullptr) return;
  for (const ChannelNode* p = Head->Next; p != nullptr; p = p->Next) {
    if (p == Node || p->Record.ChannelNumber != Node->Record.ChannelNumber) continue;
    ShowMessage(kDoubleChannels, false);
    MessageShown = true;
    PlaceFieldCursor(Field, Row);
    Ok = false;
    break;
  }
  if (Count > RadioLimits.MaxChannels) {
    if (!Ok) ClearMessageLine();  // the longer warning above must not show through
    ShowMessage(kTooManyChannels, false);
    MessageShown = true;
    PlaceFieldCursor(Field, Row);
    Ok = false;
  }
}

}  // namespace promcore
