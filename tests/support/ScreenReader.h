// Reads a running program's windows as a screen reader does: through the
// accessibility library (libatspi) on a DesktopSession's accessibility bus,
// by roles, names, descriptions (where Qt puts tool tips), texts, states,
// actions and screen extents. Nothing is cached between two readings, so
// each one sees the window as it is then. A program busy elsewhere answers
// nothing for a while; a reading then comes back empty, and the tests poll.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace lumigrab {

// A place on the screen, in the screen's pixels.
struct ScreenBox {
  int x = 0, y = 0, width = 0, height = 0;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
  bool operator==(const ScreenBox&) const = default;
};

// One object of the accessibility tree, held for as long as this lives.
class Accessible {
 public:
  Accessible() = default;
  // Takes over the reference the library handed out.
  explicit Accessible(AtspiAccessible* owned) : object_(owned) {}
  Accessible(const Accessible& other);
  Accessible& operator=(const Accessible& other);
  ~Accessible();

  explicit operator bool() const { return object_ != nullptr; }
  std::string Name() const;
  // The role as the library names it: "frame", "status bar", "combo box",
  // "push button", "menu bar", "menu item", "check menu item", "popup menu"...
  std::string Role() const;
  std::string Description() const;
  // The whole text of a text object; empty where it has none.
  std::string Text() const;
  // The first key binding of its first action ("F5", "Ctrl+S"), where it has one.
  std::string Shortcut() const;
  bool Checked() const;
  bool Checkable() const;
  bool Showing() const;
  // The window the keyboard's input goes to.
  bool Active() const;
  std::optional<ScreenBox> Box() const;
  // Which object of which program this is, the same for every reference
  // to it, as an event names its source.
  std::string Identity() const;
  pid_t ProcessId() const;
  std::vector<Accessible> Children() const;
  // This or the first descendant, depth first, for which match is true.
  Accessible Find(const std::function<bool(const Accessible&)>& match) const;
  std::vector<Accessible> FindAll(const std::function<bool(const Accessible&)>& match) const;
  // The subtree as indented lines of role, name and description, for a
  // failure message.
  std::string Dump(int depth = 0) const;

 private:
  AtspiAccessible* object_ = nullptr;
};

// A menu entry as it is read: its name, its key where one is given, and
// whether it is checkable and checked.
struct MenuEntry {
  std::string name;
  std::string shortcut;
  bool checkable = false;
  bool checked = false;
  std::string role;
};

// A menu of a menu bar and its entries.
struct MenuReading {
  std::string name;
  std::vector<MenuEntry> entries;
};

// The accessibility tree of one program, found by its process.
class ScreenReader {
 public:
  // Starts the accessibility library on the desktop this process has
  // entered (DesktopSession::Enter); once in a process, whatever the number
  // of readers.
  explicit ScreenReader(pid_t program);

  // The program's application in the desktop tree; an empty one until the
  // program has registered.
  Accessible Application() const;
  // The program's main window: its window that holds the status bar.
  Accessible MainWindow() const;
  // Every window of the program that is on the screen now (frames, dialogs,
  // popup menus, tool tips).
  std::vector<Accessible> Windows() const;

  std::string Title() const;
  // The status bar's text: its label's, where it holds one, else its own name.
  std::string StatusText() const;
  // Every text the status bar has read since the reader started, in order,
  // the one it reads now last. A window busy on its own thread answers no
  // question meanwhile, so a text it shows only then is never read.
  std::vector<std::string> StatusHistory() const;
  // How many times the status bar has announced a change of its text; Qt
  // names the object, not the text, so a busy window's texts are counted
  // even where they cannot be read.
  int StatusAnnouncements() const;
  // The status bar's tool tip (its description, or its label's).
  std::string StatusToolTip() const;
  // The items of the port list (the combo box's list).
  std::vector<std::string> ListItems() const;
  // The menu bar's menus, each with its entries; empty without a menu bar.
  std::vector<MenuReading> MenuBar() const;
  // The entries of a popup menu on the screen now, or nothing when none is.
  std::optional<std::vector<MenuEntry>> OpenMenu() const;
  // The main window's first object outside its menu bar for which match is
  // true, or an empty one: the menus are not walked, which keeps a reading
  // short where the menu bar holds most of the window's objects.
  Accessible InWindow(const std::function<bool(const Accessible&)>& match) const;
  // The widget of the main window with this role and name, or an empty one.
  Accessible Widget(const std::string& role, const std::string& name) const;
  // The tool tip of the main window's widget of this role and name (Qt gives
  // a widget's tool tip as its description).
  std::string ToolTip(const std::string& role, const std::string& name) const {
    return Widget(role, name).Description();
  }
  // The picture: the main window's smallest widget of at least the
  // picture's 240 x 128.
  Accessible Picture() const;
  // The whole tree of the program, for a failure message.
  std::string Dump() const;

 private:
  pid_t program_;
  // The status bar and its label as events name them, once read.
  mutable std::vector<std::string> statusObjects_;
  mutable std::vector<std::string> seen_;
};

// Entries of a menu object (a popup menu, or a menu bar's menu).
std::vector<MenuEntry> EntriesOf(const Accessible& menu);

// Polls until done() is true, or limit has passed; what it polls on is read
// afresh each time, so the first reading that shows the event ends the wait.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace lumigrab
