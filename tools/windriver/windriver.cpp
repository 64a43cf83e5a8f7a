// windriver: starts a program and works its windows the way a person would, step by step,
// then waits for the program to end and passes its exit code on.
//
//   windriver [--timeout SECONDS] PROGRAM [ARGS...] -- STEP...
//   windriver [--timeout SECONDS] PROGRAM [ARGS...] -- @STEPFILE     (UTF-8, one step a line)
//
// Steps (fields separated by "|"; the last field may hold anything):
//   wait|CAPTION[|CLASS]    wait for a window with this caption (and class: "wait||TkForm"
//                           finds a window without a caption, such as a progress window)
//   gone|CAPTION            wait until no window has this caption
//   click|CAPTION|BUTTON    press the button with this text
//   type|CAPTION|N|TEXT     put TEXT into the N-th edit field (0 = first)
//   key|CAPTION|KEY         press enter, esc, tab, f1 or a virtual-key number in the window
//                           (posted to the window itself, whatever has the focus)
//   keys|CAPTION|TEXT       type TEXT on the keyboard while the window is the foreground
//                           window: the keystrokes reach whichever control has the focus,
//                           as a person's do. {enter}, {esc}, {tab}, {space}, {back}, {del},
//                           {home}, {end}, {up}, {down}, {f1}...{f12} name keys ({back*5}:
//                           five times); every other character is typed
//   focus|CAPTION|CLASS|TEXT wait until the first control of that class and text (any text
//                           when empty) in the window has the keyboard focus
//   expect|CAPTION|TEXT     wait until the window holds a control showing exactly TEXT
//   expectlines|CAPTION|LINE|LINE...  the same for these lines joined with CR LF (a box's
//                           text of several lines)
//   absent|CAPTION          no window has this caption now (no waiting)
//   close|CAPTION           ask the window to close (its close box)
//   rect|CAPTION|CLASS|TEXT|L,T,R,B  the first control of that class and text (any text when
//                           empty) has these edges in its parent's client area; "*" skips one
//   client|CAPTION|W,H      the window's client area has this size
//   resize|CAPTION|W,H      give the window this outer size, as dragging its frame does
//   maximize|CAPTION        maximise the window, as its maximise box does
//   drawn|CAPTION|CLASS|TEXT the first control of that class and text is drawn on the screen
//                           across its whole width: each quarter of it shows more than the
//                           button-face colour (a control painted over, or cut, is not)
//   colour|CAPTION|CLASS|TEXT|COLOUR  the control's client area is mostly of this colour: a
//                           system colour (window, btnface, windowtext) or #RRGGBB
//   shows-end|CAPTION|N     the N-th edit field has its caret at the end of its text and
//                           shows the text's last character
//   owner|CAPTION|OWNER     the window is owned by the window captioned OWNER
//   shot|FILE.bmp           save a picture of the screen
//   pause|MS                let the program draw for MS milliseconds (before a shot)
//   watch|FILE.bmp[|CAPTION|CLASS]...  until the program ends, poll its top-level windows
//                           every 10 ms: none may be visible but those named (caption and
//                           class pairs; none named: no window at all). Once the first named
//                           window has been visible for 300 ms, a picture of the screen is
//                           saved to FILE.bmp (FILE empty: no picture). Prints what it saw.
// Each wait lasts up to the timeout (default 30 s). A step that fails stops the program and
// ends windriver with exit code 125; otherwise the program's own exit code is returned, and
// printed as "windriver: exit code N" (a POSIX parent of Wine sees only its low eight bits).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "toolkit/screen.h"
#include "toolkit/win32/driver/driver.h"

namespace wd = toolkit::windriver;

namespace {

// The fields of a step (or of a list): at most `maxFields`, the last one takes the rest.
std::vector<std::string> Split(const std::string& step, size_t maxFields, char separator = '|') {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() + 1 < maxFields) {
    const size_t bar = step.find(separator, start);
    if (bar == std::string::npos) break;
    fields.push_back(step.substr(start, bar - start));
    start = bar + 1;
  }
  fields.push_back(step.substr(start));
  return fields;
}

// The keystrokes of a `keys` step: named keys in braces, every other character typed.
std::vector<wd::Keystroke> Keystrokes(const std::string& text) {
  const std::u16string chars = platform::Utf8ToUtf16(text);
  std::vector<wd::Keystroke> keys;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == u'{') {
      const size_t close = chars.find(u'}', i);
      if (close == std::u16string::npos) throw std::invalid_argument("no } in " + text);
      std::string name = platform::Utf16ToUtf8(chars.substr(i + 1, close - i - 1));
      int times = 1;
      if (const size_t star = name.find('*'); star != std::string::npos) {
        times = std::stoi(name.substr(star + 1));
        name.resize(star);
      }
      const std::pair<const char*, unsigned> named[] = {
          {"enter", 13}, {"esc", 27},  {"tab", 9}, {"space", 32}, {"back", 8},
          {"end", 35},   {"home", 36}, {"up", 38}, {"down", 40},  {"del", 46},
      };
      unsigned code = 0;
      for (const auto& [n, c] : named)
        if (name == n) code = c;
      if (code == 0 && name.size() >= 2 && name[0] == 'f')
        code = 111 + static_cast<unsigned>(std::stoi(name.substr(1)));
      if (code == 0) throw std::invalid_argument("unknown key {" + name + "}");
      keys.insert(keys.end(), static_cast<size_t>(times), wd::Keystroke{code, 0});
      i = close;
    } else {
      keys.push_back({0, chars[i]});
    }
  }
  return keys;
}

// The share of a picture's pixels in the most common colour, and that colour.
std::pair<double, uint32_t> CommonColour(const wd::Picture& p) {
  std::map<uint32_t, size_t> counts;
  for (uint32_t px : p.pixels) ++counts[px];
  uint32_t best = 0;
  size_t most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) std::tie(best, most) = std::pair{colour, n};
  return {p.pixels.empty() ? 0.0 : static_cast<double>(most) / p.pixels.size(), best};
}

std::string Hex(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFF);
  return text;
}

unsigned KeyCode(const std::string& name) {
  if (name == "enter") return 13;
  if (name == "esc") return 27;
  if (name == "tab") return 9;
  if (name == "space") return 32;
  if (name.size() >= 2 && (name[0] == 'f' || name[0] == 'F'))
    return 111 + static_cast<unsigned>(std::stoi(name.substr(1)));
  return static_cast<unsigned>(std::stoul(name));
}

std::string Windows() {
  std::string all;
  for (const std::string& w : wd::ListWindows()) all += "\n  " + w;
  return all;
}

// Waits until a window with this caption holds a control showing exactly `text` (a box
// that follows another of the same caption is told apart by its text).
bool WaitForText(const std::string& caption, const std::string& text, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (auto w = wd::FindTopWindow(caption); w && wd::FindChild(*w, "", text)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The program the steps work on.
uintptr_t program = 0;

// The watch step: the program's windows until it ends (at most `timeoutMs`).
std::string Watch(const std::vector<std::string>& fields, int timeoutMs) {
  const std::string shot = fields.size() > 1 ? fields[1] : "";
  std::vector<std::pair<std::string, std::string>> allowed;  // caption, class
  for (size_t i = 2; i + 1 < fields.size(); i += 2) allowed.emplace_back(fields[i], fields[i + 1]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point notVisible = Clock::time_point::max();
  Clock::time_point visibleSince = notVisible;  // the first named window's
  const Clock::time_point start = Clock::now();
  bool shotTaken = false;
  std::map<std::string, int> seen;  // "caption [class]" and the polls it was seen in
  int polls = 0;
  while (!wd::WaitForProgram(program, 0)) {
    if (Clock::now() - start > std::chrono::milliseconds(timeoutMs))
      return "the program did not end while its windows were watched";
    ++polls;
    bool firstVisible = false;
    for (const wd::Window w : wd::WindowsOf(program)) {
      const std::string caption = wd::GetText(w), className = wd::ClassName(w);
      if (className.empty()) continue;  // gone since it was listed
      ++seen[caption + " [" + className + "]"];
      size_t match = 0;
      while (match < allowed.size() &&
             (allowed[match].first != caption || allowed[match].second != className))
        ++match;
      if (match == allowed.size())
        return "the window \"" + caption + "\" [" + className + "] became visible";
      firstVisible = firstVisible || match == 0;
    }
    if (!firstVisible) {
      visibleSince = notVisible;
    } else if (visibleSince == notVisible) {
      visibleSince = Clock::now();
    } else if (!shotTaken && !shot.empty() &&
               Clock::now() - visibleSince > std::chrono::milliseconds(300)) {
      if (!toolkit::SaveScreenImage(shot)) return "the screen could not be saved to " + shot;
      shotTaken = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("windriver: watched %d polls", polls);
  for (const auto& [window, count] : seen) std::printf("; %s in %d", window.c_str(), count);
  std::printf(shotTaken ? "; picture saved\n" : "\n");
  if (!shot.empty() && !shotTaken) return "no picture: the window was not visible for 300 ms";
  return {};
}

// Runs one step; an empty result means success, anything else says what went wrong.
std::string RunStep(const std::string& step, int timeoutMs) {
  const std::string verb = step.substr(0, step.find('|'));
  auto window = [&](const std::string& caption, wd::Window* out) -> std::string {
    auto w = wd::WaitForWindow(caption, "", timeoutMs);
    if (!w) return "no window \"" + caption + "\"; windows:" + Windows();
    *out = *w;
    return {};
  };
  wd::Window w = 0;
  if (verb == "wait") {
    const auto f = Split(step, 3);
    if (f.size() < 2) return "wait needs a caption";
    const std::string className = f.size() > 2 ? f[2] : "";
    return wd::WaitForWindow(f[1], className, timeoutMs)
               ? ""
               : "no window \"" + f[1] + "\" of class \"" + className + "\"; windows:" + Windows();
  }
  if (verb == "gone") {
    const auto f = Split(step, 2);
    if (f.size() < 2) return "gone needs a caption";
    return wd::WaitUntilGone(f[1], timeoutMs) ? "" : "window \"" + f[1] + "\" stays";
  }
  if (verb == "click") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "click needs a caption and a button";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    auto button = wd::FindChild(w, "BUTTON", f[2]);
    if (!button) return "no button \"" + f[2] + "\" in \"" + f[1] + "\"";
    return wd::Click(*button) ? "" : "button \"" + f[2] + "\" is disabled or hidden";
  }
  if (verb == "type") {
    const auto f = Split(step, 4);
    if (f.size() < 4) return "type needs a caption, an index and a text";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    auto edit = wd::FindChild(w, "EDIT", "", std::stoi(f[2]));
    if (!edit) return "no edit field " + f[2] + " in \"" + f[1] + "\"";
    return wd::SetText(*edit, f[3]) ? "" : "the field did not take the text";
  }
  if (verb == "key") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "key needs a caption and a key";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    return wd::PressKey(w, KeyCode(f[2])) ? "" : "the key was not posted";
  }
  if (verb == "keys") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "keys needs a caption and a text";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    // The keyboard types into the foreground window; wait for the window to be it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (wd::ForegroundWindow() != w) {
      if (std::chrono::steady_clock::now() >= end)
        return "\"" + f[1] + "\" is not the foreground window, so the keys would go elsewhere";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return wd::TypeKeystrokes(Keystrokes(f[2])) ? "" : "the keystrokes were not sent";
  }
  if (verb == "focus") {
    const auto f = Split(step, 4);
    if (f.size() < 4) return "focus needs a caption, a class and a text";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    auto control = wd::FindChild(w, f[2], f[3]);
    if (!control) return "no " + f[2] + " \"" + f[3] + "\" in \"" + f[1] + "\"";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const wd::Window focus = wd::FocusOf(w);
      if (focus == *control) return {};
      if (std::chrono::steady_clock::now() >= end) {
        std::string failure = "the focus is on ";
        if (focus == 0)
          failure += "no control";
        else
          failure.append("\"").append(wd::GetText(focus)).append("\"");
        return failure + ", not on " + f[2] + " \"" + f[3] + "\"";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (verb == "resize") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "resize needs a caption and a size";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    const auto size = Split(f[2], 2, ',');
    if (size.size() < 2) return "resize needs a width and a height";
    return wd::Resize(w, std::stoi(size[0]), std::stoi(size[1])) ? "" : "the window kept its size";
  }
  if (verb == "maximize") {
    const auto f = Split(step, 2);
    if (f.size() < 2) return "maximize needs a caption";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    return wd::Maximize(w) ? "" : "the maximise request was not posted";
  }
  if (verb == "drawn" || verb == "colour") {
    const auto f = Split(step, verb == "drawn" ? 4 : 5);
    if (f.size() < (verb == "drawn" ? 4u : 5u)) return verb + " needs more fields";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    auto control = wd::FindChild(w, f[2], f[3]);
    if (!control) return "no " + f[2] + " \"" + f[3] + "\" in \"" + f[1] + "\"";
    const wd::Picture p = wd::ClientPicture(*control);
    if (p.pixels.empty()) return "the screen could not be read";
    const std::string what = f[2] + " \"" + f[3] + "\"";
    if (verb == "colour") {
      std::optional<uint32_t> want = wd::SystemColour(f[4]);
      if (!want && f[4].size() == 7 && f[4][0] == '#')
        want = std::stoul(f[4].substr(1), nullptr, 16);
      if (!want) return "unknown colour " + f[4];
      const auto [share, colour] = CommonColour(p);
      return colour == *want ? "" : what + " is mostly " + Hex(colour) + ", not " + Hex(*want);
    }
    const uint32_t face = *wd::SystemColour("btnface");
    for (int quarter = 0; quarter < 4; ++quarter) {
      int other = 0;
      for (int y = 0; y < p.height; ++y)
        for (int x = quarter * p.width / 4; x < (quarter + 1) * p.width / 4; ++x)
          other += p.At(x, y) != face;
      if (other == 0)
        return what + " is not drawn in its " + std::to_string(quarter + 1) +
               ". quarter from the left: only the button face is there";
    }
    return {};
  }
  if (verb == "shows-end") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "shows-end needs a caption and an index";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    auto edit = wd::FindChild(w, "EDIT", "", std::stoi(f[2]));
    if (!edit) return "no edit field " + f[2] + " in \"" + f[1] + "\"";
    if (!wd::CaretAtEnd(*edit))
      return "the caret is not at the end of \"" + wd::GetText(*edit) + "\"";
    return wd::ShowsEndOfText(*edit) ? ""
                                     : "the end of \"" + wd::GetText(*edit) + "\" is out of view";
  }
  if (verb == "expect") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "expect needs a caption and a text";
    return WaitForText(f[1], f[2], timeoutMs) ? ""
                                              : "\"" + f[1] + "\" does not show \"" + f[2] + "\"";
  }
  if (verb == "expectlines") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "expectlines needs a caption and a text";
    const auto lines = Split(f[2], std::string::npos);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
    return WaitForText(f[1], text, timeoutMs) ? ""
                                              : "\"" + f[1] + "\" does not show the lines " + f[2];
  }
  if (verb == "absent") {
    const auto f = Split(step, 2);
    if (f.size() < 2) return "absent needs a caption";
    return wd::FindTopWindow(f[1]) ? "window \"" + f[1] + "\" is there" : "";
  }
  if (verb == "close") {
    const auto f = Split(step, 2);
    if (f.size() < 2) return "close needs a caption";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    return wd::RequestClose(w) ? "" : "the close request was not posted";
  }
  if (verb == "rect") {
    const auto f = Split(step, 5);
    if (f.size() < 5) return "rect needs a caption, a class, a text and four edges";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    auto control = wd::FindChild(w, f[2], f[3]);
    if (!control) return "no " + f[2] + " \"" + f[3] + "\" in \"" + f[1] + "\"";
    const wd::Placement p = wd::PlacementOf(*control);
    const int got[] = {p.left, p.top, p.right, p.bottom};
    const std::string actual = std::to_string(p.left) + "," + std::to_string(p.top) + "," +
                               std::to_string(p.right) + "," + std::to_string(p.bottom);
    const auto want = Split(f[4], 4, ',');
    if (want.size() < 4) return "rect needs four edges";
    for (size_t i = 0; i < 4; ++i) {
      if (want[i] != "*" && std::stoi(want[i]) != got[i])
        return f[2] + " \"" + f[3] + "\" lies at " + actual + ", not " + f[4];
    }
    return {};
  }
  if (verb == "client") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "client needs a caption and a size";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    const wd::Placement p = wd::PlacementOf(w);
    const std::string actual = std::to_string(p.clientWidth) + "," + std::to_string(p.clientHeight);
    return actual == f[2] ? "" : "the client area of \"" + f[1] + "\" is " + actual;
  }
  if (verb == "owner") {
    const auto f = Split(step, 3);
    if (f.size() < 3) return "owner needs two captions";
    if (auto e = window(f[1], &w); !e.empty()) return e;
    wd::Window owner = 0;
    if (auto e = window(f[2], &owner); !e.empty()) return e;
    return wd::OwnerOf(w) == owner ? "" : "\"" + f[1] + "\" is not owned by \"" + f[2] + "\"";
  }
  if (verb == "pause") {
    const auto f = Split(step, 2);
    if (f.size() < 2) return "pause needs milliseconds";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(f[1])));
    return {};
  }
  if (verb == "watch") return Watch(Split(step, std::string::npos), timeoutMs);
  if (verb == "shot") {
    const auto f = Split(step, 2);
    if (f.size() < 2) return "shot needs a file";
    return toolkit::SaveScreenImage(f[1]) ? "" : "the screen could not be saved to " + f[1];
  }
  return "unknown step \"" + step + "\"";
}

}  // namespace

int main() {
  std::vector<std::string> args = wd::CommandLineArguments();
  int timeoutMs = 30000;
  size_t i = 1;
  if (args.size() > 2 && args[1] == "--timeout") {
    timeoutMs = std::stoi(args[2]) * 1000;
    i = 3;
  }
  std::vector<std::string> commandLine, steps;
  for (; i < args.size() && args[i] != "--"; ++i) commandLine.push_back(args[i]);
  for (++i; i < args.size(); ++i) {
    if (!args[i].empty() && args[i][0] == '@') {
      std::ifstream file(args[i].substr(1));
      if (!file) {
        std::fprintf(stderr, "windriver: cannot read %s\n", args[i].c_str() + 1);
        return 125;
      }
      for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') steps.push_back(line);
      }
    } else {
      steps.push_back(args[i]);
    }
  }
  if (commandLine.empty()) {
    std::fprintf(stderr, "usage: windriver [--timeout SECONDS] PROGRAM [ARGS...] -- STEP...\n");
    return 125;
  }
  // Wine in a fresh prefix on a loaded machine has been seen to refuse a start once, and
  // not again; a refused start is tried twice more, each refusal reported with its code.
  uintptr_t process = 0;
  for (int attempt = 1; attempt <= 3 && process == 0; ++attempt) {
    process = wd::StartProgram(commandLine);
    if (process != 0) break;
    std::fprintf(stderr, "windriver: cannot start %s (error %lu, attempt %d of 3)\n",
                 commandLine[0].c_str(), wd::LastError(), attempt);
    if (attempt < 3) std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  program = process;
  if (process == 0) return 125;
  for (const std::string& step : steps) {
    std::string failure;
    try {
      failure = RunStep(step, timeoutMs);
    } catch (const std::exception& e) {  // a number that does not read as one
      failure = std::string("malformed step: ") + e.what();
    }
    if (!failure.empty()) {
      std::fprintf(stderr, "windriver: step \"%s\" failed: %s\n", step.c_str(), failure.c_str());
      wd::StopProgram(process);
      return 125;
    }
    std::printf("windriver: %s\n", step.c_str());
    std::fflush(stdout);
  }
  const std::optional<int> code = wd::WaitForProgram(process, timeoutMs);
  if (!code) {
    std::fprintf(stderr, "windriver: the program did not end after the last step\n");
    wd::StopProgram(process);
    return 125;
  }
  // The whole code: a POSIX parent of Wine sees only its low eight bits (1639 as 103).
  std::printf("windriver: exit code %d\n", *code);
  return *code;
}
