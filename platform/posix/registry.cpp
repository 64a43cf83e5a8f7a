// The POSIX backend's registry: a plain text file in the sandbox, C:\windows\registry.reg,
// read and written whole on every call. Tests read it too; its format is this:
//
//   ; a comment line (also blank lines)
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion]
//   "ProgramFilesDir"="C:\\Program Files"
//   @="the default value of the key"
//
// - A line "[ROOT\path]" starts a key; ROOT is HKEY_LOCAL_MACHINE. Keys written under
//   HKEY_CLASSES_ROOT are kept, as Windows keeps them for an administrator, under
//   HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
// - Under it, "name"="value" lines are string values and @="value" is the default value.
//   Inside the quotes a backslash is written \\, a quote \", a line feed \n and a carriage
//   return \r. The file is UTF-8.
// - A key exists when it has a line of its own or a key below it does. Key and value names
//   match without regard to letter case; the first line of a value counts.
// - A fresh sandbox starts with ProgramFilesDir = C:\Program Files, as Wine's registry has.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/hostpath.h"
#include "platform/posix/sandbox.h"

namespace platform {
namespace {

constexpr const char* kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr const char* kClassesRootHome = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";

struct Value {
  std::string name;  // "" for the default value
  std::string data;
};

struct Key {
  std::string path;  // with the root, no backslash at either end
  std::vector<Value> values;
};

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
  }
  return out + "\"";
}

// Reads a quoted text at `pos` and moves past it; nullopt when it is not one.
std::optional<std::string> Unquote(const std::string& line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    if (line[pos] == '"') {
      ++pos;
      return out;
    }
    if (line[pos] == '\\' && pos + 1 < line.size()) {
      ++pos;
      out += line[pos] == 'n' ? '\n' : line[pos] == 'r' ? '\r' : line[pos];
      continue;
    }
    out += line[pos];
  }
  return std::nullopt;
}

std::string TrimKey(std::string key) {
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  while (!key.empty() && key.front() == '\\') key.erase(0, 1);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

std::vector<Key> Load(const std::string& file) {
  std::vector<Key> keys;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.rfind(']');
      if (close == std::string::npos || close == 0) continue;
      keys.push_back(Key{TrimKey(line.substr(1, close - 1)), {}});
      continue;
    }
    if (keys.empty()) continue;
    size_t pos = 0;
    std::optional<std::string> name;
    if (line[0] == '@') {
      name = "";
      pos = 1;
    } else {
      name = Unquote(line, pos);
    }
    if (!name || pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    if (const auto data = Unquote(line, pos)) keys.back().values.push_back(Value{*name, *data});
  }
  return keys;
}

bool Save(const std::string& file, const std::vector<Key>& keys) {
  std::ostringstream out;
  out << "; Registry of the sandbox, kept by the setup's POSIX platform layer.\n"
         "; [HKEY_LOCAL_MACHINE\\key\\path] starts a key (HKEY_CLASSES_ROOT keys live under\n"
         "; HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes); \"name\"=\"value\" is a string value, "
         "@=\"value\"\n"
         "; the default value; in quotes \\\\ is a backslash, \\\" a quote, \\n and \\r line "
         "breaks.\n";
  for (const Key& key : keys) {
    out << "\n[" << key.path << "]\n";
    for (const Value& value : key.values) {
      out << (value.name.empty() ? std::string("@") : Quote(value.name)) << "=" << Quote(value.data)
          << "\n";
    }
  }
  // Written beside and renamed over, so a reader never sees half a file.
  const std::string temporary = file + ".new";
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    stream << out.str();
    if (!stream.flush()) return false;
  }
  return std::rename(temporary.c_str(), file.c_str()) == 0;
}

std::optional<std::string> ReadValue(const std::string& path, const std::string& name) {
  const std::string file = posix::RegistryFile();
  if (file.empty()) return std::nullopt;
  for (const Key& key : Load(file)) {
    if (!AnsiSameText(key.path, path)) continue;
    for (const Value& value : key.values) {
      if (AnsiSameText(value.name, name)) return value.data;
    }
  }
  return std::nullopt;
}

}  // namespace

namespace posix {

void CreateRegistryFileIfMissing(const std::string& hostFile) {
  if (std::ifstream(hostFile).good()) return;
  Save(hostFile, {Key{std::string(kLocalMachine) + "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                      {Value{"ProgramFilesDir", "C:\\Program Files"}}}});
}

}  // namespace posix

std::optional<std::string> RegReadLocalMachine(const std::string& key, const std::string& name) {
  return ReadValue(std::string(kLocalMachine) + "\\" + TrimKey(key), name);
}

std::optional<std::string> RegReadClassesRoot(const std::string& key, const std::string& name) {
  return ReadValue(std::string(kClassesRootHome) + "\\" + TrimKey(key), name);
}

bool RegWriteClassesRootDefault(const std::string& key, const std::string& value) {
  const std::string file = posix::RegistryFile();
  const std::string subkey = TrimKey(key);
  if (file.empty() || subkey.empty() || !IsValidUtf8(subkey) || !IsValidUtf8(value) ||
      subkey.find_first_of("\r\n") != std::string::npos) {
    return false;
  }
  const std::string path = std::string(kClassesRootHome) + "\\" + subkey;
  std::vector<Key> keys = Load(file);
  Key* target = nullptr;
  for (Key& k : keys) {
    if (AnsiSameText(k.path, path)) {
      target = &k;
      break;
    }
  }
  if (!target) {
    keys.push_back(Key{path, {}});
    target = &keys.back();
  }
  for (Value& v : target->values) {
    if (v.name.empty()) {
      v.data = value;
      return Save(file, keys);
    }
  }
  target->values.insert(target->values.begin(), Value{"", value});
  return Save(file, keys);
}

}  // namespace platform
