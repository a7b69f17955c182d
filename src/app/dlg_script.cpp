/*
 * Turns a line-based text into UI events and keeps them in a queue that is drained one event at a
 * time. DialogScriptFromEnvironment reads the file, ParseDialogScript builds the whole event list,
 * and only then does SetDialogScript put it in the queue that NextDialogAnswer pops from. The
 * parser touches no shared state, so a rejected script leaves the queue as it was. The queue and
 * its loaded flag share one mutex, which each accessor holds for its own call only.
 */
#include "app/dlg_script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "host/virtual_keys.h"

namespace {

std::mutex gMutex;
std::deque<host::UiEvent> gAnswers;
// Stays true once the queue has run empty, so a used-up script can be told from none at all.
bool gLoaded = false;

// Matches lower-case names only; on false, vk is left untouched.
bool KeyCode(const std::string& name, uint32_t& vk) {
  static const struct {
    const char* name;
    uint32_t vk;
  } kKeys[] = {{"enter", host::kVkReturn}, {"escape", host::kVkEscape}, {"tab", host::kVkTab},
               {"space", host::kVkSpace},  {"backspace", host::kVkBack}, {"delete", host::kVkDelete},
               {"left", host::kVkLeft},    {"right", host::kVkRight},  {"up", host::kVkUp},
               {"down", host::kVkDown},    {"home", 0x24},             {"end", 0x23}};
  for (const auto& k : kKeys) {
    if (name == k.name) {
      vk = k.vk;
      return true;
    }
  }
  // Counts up from F1, so "f3" gives kVkF1 + 2; "f9" matches nothing here and is refused.
  if (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '8') {
    vk = host::kVkF1 + (name[1] - '1');
    return true;
  }
  if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
    // Letters become their upper-case ASCII code ("a" gives 65) and digits keep theirs ("7" gives
    // 55).
    vk = static_cast<uint32_t>(name[0] >= 'a' ? name[0] - 'a' + 'A' : name[0]);
    return true;
  }
  return false;
}

}  // namespace

bool ParseDialogScript(const std::string& text, std::vector<host::UiEvent>& out, std::string* error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Returns false so a caller can report and leave in one statement; clearing out drops the events
  // of earlier lines too.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    out.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // getline removes only the LF; the CR of a CR LF file would otherwise end up in typed text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string verb;
    words >> verb;
    host::UiEvent e;
    if (verb == "type") {
      // The rest of the line after one blank, as typed.
      size_t at = line.find("type", start) + 4;
      if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      e.kind = host::UiEvent::Text;
      e.utf8 = line.substr(at);
      if (e.utf8.empty()) return fail("type needs a text");
    } else if (verb == "key") {
      std::string name;
      if (!(words >> name)) return fail("key needs a name");
      // Peels prefixes from the left: "ctrl+shift+a" sets ctrl, then shift, and leaves "a". A bare
      // "ctrl+" leaves an empty name, which KeyCode refuses.
      for (;;) {
        size_t plus = name.find('+');
        if (plus == std::string::npos) break;
        std::string mod = name.substr(0, plus);
        if (mod == "shift") e.shift = true;
        else if (mod == "ctrl") e.ctrl = true;
        else if (mod == "alt") e.alt = true;
        else return fail("unknown modifier \"" + mod + "\"");
        name.erase(0, plus + 1);
      }
      if (!KeyCode(name, e.vk)) return fail("unknown key \"" + name + "\"");
      e.kind = host::UiEvent::KeyDown;
      out.push_back(e);
      // The release carries the same key and modifiers, and is added by the shared push at the end
      // of the loop.
      e.kind = host::UiEvent::KeyUp;
    } else if (verb == "click" || verb == "dblclick") {
      if (!(words >> e.x >> e.y) || e.x < 0 || e.y < 0 || e.x >= 640 || e.y >= 480)
        return fail(verb + " needs a frame position");
      e.kind = host::UiEvent::MouseDown;
      e.clicks = 1;
      out.push_back(e);
      e.kind = host::UiEvent::MouseUp;
      out.push_back(e);
      // Both events of a click are already out, so the shared push must be skipped. A dblclick
      // goes on to a second press and release with clicks = 2.
      if (verb == "click") continue;
      e.kind = host::UiEvent::MouseDown;
      e.clicks = 2;
      out.push_back(e);
      e.kind = host::UiEvent::MouseUp;
    } else if (verb == "close") {
      e.kind = host::UiEvent::Close;
    } else {
      return fail("unknown word \"" + verb + "\"");
    }
    out.push_back(e);
  }
  return true;
}

void SetDialogScript(std::vector<host::UiEvent> events) {
  std::lock_guard<std::mutex> lock(gMutex);
  gAnswers.assign(events.begin(), events.end());
  gLoaded = true;
}

bool DialogScriptLoaded() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gLoaded;
}

bool DialogAnswerPending() {
  std::lock_guard<std::mutex> lock(gMutex);
  return !gAnswers.empty();
}

bool NextDialogAnswer(host::UiEvent& out) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gAnswers.empty()) return false;
  out = gAnswers.front();
  gAnswers.pop_front();
  return true;
}

bool DialogScriptFromEnvironment() {
  const char* path = std::getenv("TW_DIALOG_SCRIPT");
  // Unset or empty counts as success and leaves DialogScriptLoaded as it was.
  if (!path || !*path) return true;
  std::ifstream f(path, std::ios::binary);
  std::string error;
  std::vector<host::UiEvent> events;
  if (!f) {
    error = "cannot open the file";
  } else {
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (ParseDialogScript(text, events, &error)) {
      SetDialogScript(std::move(events));
      return true;
    }
  }
  std::fprintf(stderr, "tumblewright: TW_DIALOG_SCRIPT %s: %s\n", path, error.c_str());
  return false;
}
