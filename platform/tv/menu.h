// Menus: a menu bar on the top row whose items open drop-down boxes. A chosen item (by mouse,
// Enter, its letter or its shortcut key) is posted as a command event.
#pragma once

#include <string>
#include <vector>

#include "platform/tv/view.h"

class TMenu;

class TMenuItem {
 public:
  // A command item: name with a '~' marked letter, command, shortcut key (kbNoKey for none), help
  // context and the key text shown at its right.
  TMenuItem(const char* aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx = hcNoContext,
            const char* p = nullptr, TMenuItem* aNext = nullptr);
  // An item that opens a submenu.
  TMenuItem(const char* aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx = hcNoContext,
            TMenuItem* aNext = nullptr);
  virtual ~TMenuItem();
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  // Appends an item to the chain that starts here.
  void append(TMenuItem* aNext);
  bool isSeparator() const { return name.empty(); }
  bool isSubMenu() const { return !name.empty() && command == 0; }

  TMenuItem* next;
  std::string name;    // empty: a separator line
  ushort command;      // 0: the item opens subMenu
  bool disabled = false;
  ushort keyCode;
  ushort helpCtx;
  std::string param;   // key text
  TMenu* subMenu = nullptr;
};

// A separator line between menu items.
TMenuItem& newLine();

class TSubMenu : public TMenuItem {
 public:
  TSubMenu(const char* nm, ushort key, ushort helpCtx = hcNoContext);
};

// submenu + item appends the item to the last submenu of the chain; submenu + submenu appends the
// second submenu to the chain.
TSubMenu& operator+(TSubMenu& s, TMenuItem& i);
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2);

class TMenu {
 public:
  TMenu() = default;
  explicit TMenu(TMenuItem& itemList) : items(&itemList), deflt(&itemList) {}
  TMenu(TMenuItem& itemList, TMenuItem& theDefault) : items(&itemList), deflt(&theDefault) {}
  ~TMenu();  // deletes the items
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  TMenuItem* items = nullptr;
  TMenuItem* deflt = nullptr;
};

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, TMenu* aMenu = nullptr, TMenuView* aParent = nullptr);

  // The item of this menu whose marked letter is ch (either case), or nullptr.
  TMenuItem* findItem(char ch);
  // The enabled-or-not command item anywhere below this menu whose shortcut is keyCode.
  TMenuItem* hotKey(ushort keyCode);
  // The item's place in the view.
  virtual TRect getItemRect(TMenuItem* item);
  // The item under a point of the view, or nullptr.
  TMenuItem* itemAt(TPoint local);
  // While a menu is open: the help context of the highlighted item (of the innermost open menu
  // that has one); otherwise the view's own.
  ushort getHelpCtx() override;
  TPalette& getPalette() const override;
  void handleEvent(TEvent& event) override;

  TMenuView* parentMenu;
  TMenu* menu;
  TMenuItem* current = nullptr;
  TMenuView* openChild = nullptr;  // the box opened from this menu while the menu runs

 protected:
  void drawItemLine(TDrawBuffer& b, TMenuItem* item, int x, int width, bool box);
};

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);
  void draw() override;
  TRect getItemRect(TMenuItem* item) override;
  // The bounds a box for aMenu needs when it opens at (x, y) of owner coordinates within limits.
  static TRect boxBounds(TMenu* aMenu, int x, int y, const TRect& limits);
};

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, TMenu* aMenu);  // takes ownership of the menu
  TMenuBar(const TRect& bounds, TSubMenu& aMenu);
  ~TMenuBar() override;
  void draw() override;
  TRect getItemRect(TMenuItem* item) override;
  // Opens the menu on a mouse press on the bar, on the Alt key of a submenu and on cmMenu; posts
  // the shortcut keys' commands.
  void handleEvent(TEvent& event) override;
  // Runs the open menu until an item is chosen (its command) or the menu is left (0).
  ushort execute() override;

 private:
  friend class TMenuView;
  enum class Start { Key, Item, Mouse };
  ushort activate(TEvent& event, Start how, TMenuItem* item);
  Start start_ = Start::Key;
  TMenuItem* startItem_ = nullptr;
  TEvent startEvent_;
};
