/*
 * Reads another program's window over the AT-SPI accessibility bus, as a screen reader would. An
 * application is looked up by process id, its main window is the one holding a status bar, and
 * widgets, menus and texts are found by walking down from there, asked for anew at each reading.
 * What the program announces in between gathers in one process-wide list, which grows only while
 * Drain runs the library's main loop, so a reading that needs it has to drain first. A failed call
 * reads as empty or false, which looks the same as "not there"; PollUntil is there to ask again.
 */
#include "tests/support/ScreenReader.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace lumigrab {

namespace {

// Takes over a text the library handed out.
std::string Taken(gchar* text) {
  // A null from the library becomes an empty string, so a caller cannot tell "no answer" from "no
  // text".
  std::string taken = text ? text : "";
  g_free(text);
  return taken;
}

// Errors only mean "not now" (a busy program, an object gone): the reading
// comes back empty.
void Forget(GError*& error) {
  // GLib wants the error pointer null on entry to a call. Setting it back lets loops such as the
  // one in Children pass the same variable again.
  if (error) g_error_free(error);
  error = nullptr;
}

// Gives the interface's reference back at the end of the scope, on whichever path the caller
// leaves.
template <class Interface>
std::unique_ptr<Interface, void (*)(gpointer)> Held(Interface* interface) {
  return {interface, g_object_unref};
}

// The bus name and the object path, as in ":1.42:/some/path". Two handles fetched at different
// times give the same text for the same remote object, so objects are compared by this and not by
// pointer. No object gives an empty text.
std::string IdentityOf(AtspiAccessible* object) {
  if (!object) return {};
  const AtspiObject* remote = ATSPI_OBJECT(object);
  return std::string(remote->app && remote->app->bus_name ? remote->app->bus_name : "") + ":" +
         (remote->path ? remote->path : "");
}

// What the programs announced, in order: a name changed (Qt names the
// object, not the new name), or an object was shown (a popup menu, which
// is no child of its application). Filled as the library takes in the
// buses' messages (Drain).
struct Announcement {
  bool shown;  // else a name change
  // The IdentityOf text, taken when the event arrives, so later comparisons need no call to the
  // program.
  std::string source;
  AtspiAccessible* object;  // held for as long as the process runs
};

// Entries are only appended, so a count over them does not fall. There is no lock: the events have
// to be drained on the same thread that reads the list.
std::vector<Announcement>& Announcements() {
  static std::vector<Announcement> announcements;
  return announcements;
}

void Take(AtspiEvent* event, void*) {
  const bool shown = std::string(event->type ? event->type : "").find("showing") != std::string::npos;
  // A showing event carries 1 when the object appears and 0 when it goes; only appearing is kept.
  // The object gets a reference of its own because the event's goes when the event is freed below.
  if (!shown || event->detail1 == 1)
    Announcements().push_back({shown, IdentityOf(event->source), event->source ? ATSPI_ACCESSIBLE(g_object_ref(event->source)) : nullptr});
  // The listener owns the event it is handed and has to free it.
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void StartLibrary() {
  static std::once_flag started;
  // Once per process, however many readers are made: a second set of listeners would record each
  // announcement twice and spoil the counts.
  std::call_once(started, [] {
    atspi_init();
    AtspiEventListener* listener = atspi_event_listener_new(Take, nullptr, nullptr);
    atspi_event_listener_register(listener, "object:property-change:accessible-name", nullptr);
    atspi_event_listener_register(listener, "object:state-changed:showing", nullptr);
    // A busy window answers late; a call waits that long before it counts as
    // no answer, and the tests poll again.
    atspi_set_timeout(3000, 30000);
    AtspiAccessible* desktop = atspi_get_desktop(0);
    // With caching off, a repeated poll asks the program again and does not see what an earlier
    // poll was told.
    atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_NONE);
    g_object_unref(desktop);
  });
}

// Lets the library take in what the buses sent meanwhile.
void Drain() {
  // FALSE keeps an iteration from blocking, so the loop ends as soon as nothing is waiting. Take
  // is called from inside these iterations.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// "menu" counts as an entry because a submenu stands among its parent's entries in that role.
bool IsMenuEntry(const std::string& role) {
  return role == "menu item" || role == "check menu item" || role == "radio menu item" || role == "menu";
}

// The menu bar and its menus hold most of a window's objects, each one a
// call to a program that answers on its own thread; what a window shows
// outside them is found without walking them.
bool IsMenuHolder(const std::string& role) { return role == "menu bar" || role == "popup menu" || role == "menu"; }

// Depth first, a parent before its children, the starting object included. A menu holder is
// dropped before match is tried, so neither it nor anything below it can be found this way.
void CollectOutsideMenus(const Accessible& object, const std::function<bool(const Accessible&)>& match,
                         bool firstOnly, std::vector<Accessible>& found) {
  if (!object) return;
  const std::string role = object.Role();
  if (IsMenuHolder(role)) return;
  if (match(object)) {
    found.push_back(object);
    if (firstOnly) return;
  }
  for (const Accessible& child : object.Children()) {
    CollectOutsideMenus(child, match, firstOnly, found);
    // Passes the early stop up through each level of the recursion; without it the siblings
    // further up would still be walked, at several calls each.
    if (firstOnly && !found.empty()) return;
  }
}

Accessible FindOutsideMenus(const Accessible& root, const std::function<bool(const Accessible&)>& match) {
  std::vector<Accessible> found;
  CollectOutsideMenus(root, match, true, found);
  return found.empty() ? Accessible() : found.front();
}

std::vector<Accessible> FindAllOutsideMenus(const Accessible& root,
                                            const std::function<bool(const Accessible&)>& match) {
  std::vector<Accessible> found;
  CollectOutsideMenus(root, match, false, found);
  return found;
}

}  // namespace

Accessible::Accessible(const Accessible& other) : object_(other.object_) {
  if (object_) g_object_ref(object_);
}

Accessible& Accessible::operator=(const Accessible& other) {
  if (this == &other) return *this;
  // Each wrapper counts one reference of its own: assignment takes one on the new object and gives
  // up the one it had on the old.
  if (other.object_) g_object_ref(other.object_);
  if (object_) g_object_unref(object_);
  object_ = other.object_;
  return *this;
}

Accessible::~Accessible() {
  if (object_) g_object_unref(object_);
}

std::string Accessible::Name() const {
  if (!object_) return {};
  GError* error = nullptr;
  // Drops what the library remembers of the object, so that a name changed since the last reading
  // is seen.
  atspi_accessible_clear_cache(object_);
  std::string name = Taken(atspi_accessible_get_name(object_, &error));
  Forget(error);
  return name;
}

std::string Accessible::Role() const {
  if (!object_) return {};
  GError* error = nullptr;
  const AtspiRole role = atspi_accessible_get_role(object_, &error);
  // After an error the returned number says nothing about the object, so it is not turned into a
  // role name.
  if (error) {
    Forget(error);
    return {};
  }
  return Taken(atspi_role_get_name(role));
}

std::string Accessible::Description() const {
  if (!object_) return {};
  GError* error = nullptr;
  std::string description = Taken(atspi_accessible_get_description(object_, &error));
  Forget(error);
  return description;
}

std::string Accessible::Text() const {
  if (!object_) return {};
  AtspiText* text = atspi_accessible_get_text_iface(object_);
  if (!text) return {};
  const auto held = Held(text);
  GError* error = nullptr;
  // An end offset of -1 stands for the end of the text.
  std::string whole = Taken(atspi_text_get_text(text, 0, -1, &error));
  Forget(error);
  return whole;
}

// The first key binding that is not empty among the object's actions. An object without actions,
// or one whose actions have no key, gives an empty text.
std::string Accessible::Shortcut() const {
  if (!object_) return {};
  AtspiAction* action = atspi_accessible_get_action_iface(object_);
  if (!action) return {};
  const auto held = Held(action);
  GError* error = nullptr;
  const int count = atspi_action_get_n_actions(action, &error);
  Forget(error);
  for (int i = 0; i < count; ++i) {
    std::string key = Taken(atspi_action_get_key_binding(action, i, &error));
    Forget(error);
    if (!key.empty()) return key;
  }
  return {};
}

namespace {

// False also when the object is gone or the program gives no answer, so a single false from
// Showing or Checked does not prove the state is off.
bool HasState(AtspiAccessible* object, AtspiStateType state) {
  if (!object) return false;
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  if (!states) return false;
  const bool has = atspi_state_set_contains(states, state);
  g_object_unref(states);
  return has;
}

}  // namespace

bool Accessible::Checked() const { return HasState(object_, ATSPI_STATE_CHECKED); }
bool Accessible::Checkable() const { return HasState(object_, ATSPI_STATE_CHECKABLE); }
bool Accessible::Showing() const { return HasState(object_, ATSPI_STATE_SHOWING); }
bool Accessible::Active() const { return HasState(object_, ATSPI_STATE_ACTIVE); }

// No box means the position could not be read, which is kept apart from a box of zero size.
std::optional<ScreenBox> Accessible::Box() const {
  if (!object_) return std::nullopt;
  AtspiComponent* component = atspi_accessible_get_component_iface(object_);
  if (!component) return std::nullopt;
  const auto held = Held(component);
  GError* error = nullptr;
  AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
  if (!rect) {
    Forget(error);
    return std::nullopt;
  }
  const ScreenBox box{rect->x, rect->y, rect->width, rect->height};
  g_free(rect);
  return box;
}

std::string Accessible::Identity() const { return IdentityOf(object_); }

pid_t Accessible::ProcessId() const {
  if (!object_) return 0;
  GError* error = nullptr;
  const guint pid = atspi_accessible_get_process_id(object_, &error);
  Forget(error);
  return static_cast<pid_t>(pid);
}

std::vector<Accessible> Accessible::Children() const {
  std::vector<Accessible> children;
  if (!object_) return children;
  GError* error = nullptr;
  atspi_accessible_clear_cache(object_);
  const int count = atspi_accessible_get_child_count(object_, &error);
  Forget(error);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object_, i, &error);
    Forget(error);
    // A child may vanish between the count and this call, so the list can be shorter than the
    // count. The wrapper takes over the reference the library returned.
    if (child) children.emplace_back(child);
  }
  return children;
}

// Unlike FindOutsideMenus this enters menus too, which MenuBar relies on; on a whole window it
// costs far more calls.
Accessible Accessible::Find(const std::function<bool(const Accessible&)>& match) const {
  if (!object_) return {};
  if (match(*this)) return *this;
  for (const Accessible& child : Children())
    if (Accessible found = child.Find(match)) return found;
  return {};
}

// Goes on below an object that matched, so nested matches are all returned, outer before inner.
std::vector<Accessible> Accessible::FindAll(const std::function<bool(const Accessible&)>& match) const {
  std::vector<Accessible> found;
  if (!object_) return found;
  if (match(*this)) found.push_back(*this);
  for (const Accessible& child : Children())
    for (Accessible& below : child.FindAll(match)) found.push_back(std::move(below));
  return found;
}

std::string Accessible::Dump(int depth) const {
  // The starting object is depth 0, so at most 13 levels are printed, each indented two spaces
  // more than the one above.
  if (!object_ || depth > 12) return {};
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += "[" + Role() + "] \"" + Name() + "\"";
  if (const std::string description = Description(); !description.empty()) line += " tip \"" + description + "\"";
  if (const std::string key = Shortcut(); !key.empty()) line += " key " + key;
  if (Checked()) line += " checked";
  if (!Showing()) line += " hidden";
  if (Active()) line += " active";
  if (const auto box = Box())
    line += " at " + std::to_string(box->x) + "," + std::to_string(box->y) + " " + std::to_string(box->width) +
            "x" + std::to_string(box->height);
  line += "\n";
  for (const Accessible& child : Children()) line += child.Dump(depth + 1);
  return line;
}

// The listeners start with the first reader made; what a program announced before that is not in
// the list.
ScreenReader::ScreenReader(pid_t program) : program_(program) { StartLibrary(); }

Accessible ScreenReader::Application() const {
  Drain();
  const Accessible desktop(atspi_get_desktop(0));
  for (const Accessible& application : desktop.Children())
    if (application.ProcessId() == program_) return application;
  return {};
}

// A window without a status bar, such as a plain dialog, is passed over. When none qualifies the
// result is empty, and the readings built on it come back empty as well.
Accessible ScreenReader::MainWindow() const {
  for (const Accessible& window : Application().Children())
    if (FindOutsideMenus(window, [](const Accessible& a) { return a.Role() == "status bar"; })) return window;
  return {};
}

std::vector<Accessible> ScreenReader::Windows() const {
  std::vector<Accessible> windows;
  const Accessible application = Application();
  if (!application) return windows;
  for (const Accessible& window : application.Children())
    if (window.Showing()) windows.push_back(window);
  // Popups are no children of their application; they announce themselves.
  const std::string program = application.Identity().substr(0, application.Identity().find(':', 1));
  std::vector<std::string> taken;
  // Newest first, so that of several popups OpenMenu meets the latest one before the others.
  for (auto at = Announcements().rbegin(); at != Announcements().rend(); ++at) {
    if (!at->shown || !at->source.starts_with(program + ":")) continue;
    // A menu opened several times has announced itself as often; it is looked at once.
    if (std::find(taken.begin(), taken.end(), at->source) != taken.end()) continue;
    taken.push_back(at->source);
    // The wrapper gives up a reference when it goes, and the list must keep its own for the next
    // call.
    g_object_ref(at->object);
    const Accessible popup(at->object);
    const std::string role = popup.Role();
    // The announcement only tells that the object was shown at some time. Whether it still is has
    // to be asked now, or closed menus would be listed.
    if ((role == "popup menu" || role == "menu" || role == "tool tip" || role == "window") && popup.Showing())
      windows.push_back(popup);
  }
  return windows;
}

std::string ScreenReader::Title() const { return MainWindow().Name(); }

namespace {

Accessible StatusBarOf(const Accessible& window) {
  return FindOutsideMenus(window, [](const Accessible& a) { return a.Role() == "status bar"; });
}

// The label a status bar holds, where it holds one.
Accessible StatusLabelOf(const Accessible& bar) {
  for (const Accessible& child : bar.Children())
    if (child.Role() == "label") return child;
  return {};
}

}  // namespace

// Holds the texts met by calls of StatusText, the one made here included. A text that came and
// went between two calls is missing; StatusAnnouncements can still count its change.
std::vector<std::string> ScreenReader::StatusHistory() const {
  StatusText();
  return seen_;
}

int ScreenReader::StatusAnnouncements() const {
  // Drains the waiting events and notes the identities of the present bar and label, both of which
  // the count below needs.
  StatusText();
  int count = 0;
  for (const Announcement& announcement : Announcements())
    for (const std::string& object : statusObjects_) count += !announcement.shown && announcement.source == object;
  return count;
}

std::string ScreenReader::StatusText() const {
  const Accessible bar = StatusBarOf(MainWindow());
  const Accessible label = StatusLabelOf(bar);
  // A change may be announced by the bar or by its label, so both are remembered, each identity
  // once; a duplicate would make StatusAnnouncements count one change twice.
  for (const Accessible* object : {&bar, &label}) {
    const std::string identity = *object ? object->Identity() : std::string();
    if (!identity.empty() && std::find(statusObjects_.begin(), statusObjects_.end(), identity) == statusObjects_.end())
      statusObjects_.push_back(identity);
  }
  std::string text;
  if (label) {
    text = label.Name();
    // Some labels give their words only through the text interface.
    if (text.empty()) text = label.Text();
  } else {
    text = bar.Name();
  }
  // Read while the program does not answer: nothing, which is no text of its own.
  if (bar && !text.empty() && (seen_.empty() || seen_.back() != text)) seen_.push_back(text);
  return text;
}

std::string ScreenReader::StatusToolTip() const {
  const Accessible bar = StatusBarOf(MainWindow());
  if (std::string tip = bar.Description(); !tip.empty()) return tip;
  return StatusLabelOf(bar).Description();
}

// Takes the first combo box outside the menus; without one the list is empty.
std::vector<std::string> ScreenReader::ListItems() const {
  const Accessible combo =
      FindOutsideMenus(MainWindow(), [](const Accessible& a) { return a.Role() == "combo box"; });
  std::vector<std::string> items;
  for (const Accessible& item : combo.FindAll([](const Accessible& a) { return a.Role() == "list item"; }))
    items.push_back(item.Name());
  return items;
}

// Direct children only: a separator is skipped, and a submenu is listed as an entry without the
// entries it holds.
std::vector<MenuEntry> EntriesOf(const Accessible& menu) {
  std::vector<MenuEntry> entries;
  for (const Accessible& child : menu.Children()) {
    const std::string role = child.Role();
    if (!IsMenuEntry(role)) continue;
    entries.push_back({child.Name(), child.Shortcut(), child.Checkable(), child.Checked(), role});
  }
  return entries;
}

std::vector<MenuReading> ScreenReader::MenuBar() const {
  // Find and not FindOutsideMenus, which would turn back at the menu bar itself.
  const Accessible bar = MainWindow().Find([](const Accessible& a) { return a.Role() == "menu bar"; });
  std::vector<MenuReading> menus;
  for (const Accessible& menu : bar.Children()) {
    if (!IsMenuEntry(menu.Role())) continue;
    MenuReading reading{menu.Name(), {}};
    // A menu's entries sit in its popup menu, or straight under it.
    for (const Accessible& child : menu.Children())
      for (MenuEntry& entry : EntriesOf(child)) reading.entries.push_back(std::move(entry));
    // Where the entries sit in a popup menu this adds nothing, as the popup's role is not an
    // entry's. Where they lie straight under the menu, this is what collects them.
    for (MenuEntry& entry : EntriesOf(menu)) reading.entries.push_back(std::move(entry));
    menus.push_back(std::move(reading));
  }
  return menus;
}

// No value means no menu is open; an open menu without entries gives an empty list.
std::optional<std::vector<MenuEntry>> ScreenReader::OpenMenu() const {
  for (const Accessible& window : Windows()) {
    const std::string role = window.Role();
    if (role == "popup menu" || role == "menu") return EntriesOf(window);
  }
  return std::nullopt;
}

Accessible ScreenReader::InWindow(const std::function<bool(const Accessible&)>& match) const {
  return FindOutsideMenus(MainWindow(), match);
}

Accessible ScreenReader::Widget(const std::string& role, const std::string& name) const {
  // The role is compared first, which spares the call for the name on most objects.
  return FindOutsideMenus(MainWindow(), [&](const Accessible& a) { return a.Role() == role && a.Name() == name; });
}

Accessible ScreenReader::Picture() const {
  const Accessible window = MainWindow();
  Accessible picture;
  long smallest = 0;
  for (const Accessible& child : FindAllOutsideMenus(window, [](const Accessible&) { return true; })) {
    const auto box = child.Box();
    // The picture is taken to be the smallest object of at least 240 x 128 besides the window. The
    // containers around it pass the size test too but are larger: of 600 x 400 (240000) and 480 x
    // 256 (122880) the second is kept. On equal areas the one met first, the outer, stays.
    if (!box || child.Identity() == window.Identity() || box->width < 240 || box->height < 128) continue;
    const long area = static_cast<long>(box->width) * box->height;
    if (!picture || area < smallest) {
      picture = child;
      smallest = area;
    }
  }
  return picture;
}

std::string ScreenReader::Dump() const {
  if (const Accessible application = Application()) {
    std::string dump = application.Dump();
    // Windows returns the application's own windows as well; those are already in the dump above,
    // so only windows with an identity not among its children are added.
    std::vector<std::string> children;
    for (const Accessible& child : application.Children()) children.push_back(child.Identity());
    for (const Accessible& window : Windows())
      if (std::find(children.begin(), children.end(), window.Identity()) == children.end())
        dump += "  (shown on its own)\n" + window.Dump(1);
    return dump;
  }
  // Not there: what is, to tell a program that never registered from one found under another process.
  std::string others = "  (no application of process " + std::to_string(program_) + "; the desktop holds:)\n";
  const Accessible desktop(atspi_get_desktop(0));
  for (const Accessible& application : desktop.Children())
    others += "  \"" + application.Name() + "\" of process " + std::to_string(application.ProcessId()) + "\n";
  return others;
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Drain();
    // Tried before the clock is looked at, so done runs at least once even with a limit of zero.
    // The limit does not interrupt it: a slow done can overrun.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace lumigrab
