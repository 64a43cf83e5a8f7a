// The POSIX backend's registry: a plain text file in the sandbox, C:\windows\registry.reg,
// read and written whole on every call. Tests read it too; its format is this:
//
//   ; a comment line (also blank lines)
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion]
//   "ProgramFilesDir"="C:\\Program Files"
//   @="the default value of the key"
//   "PendingFileRenameOperations"=multi:"\\??\\C:\\old.dll",""
//
// - A line "[ROOT\path]" starts a key; ROOT is HKEY_LOCAL_MACHINE. Keys written under
//   HKEY_CLASSES_ROOT are kept, as Windows keeps them for an administrator, under
//   HKEY_LOCAL_MACHINE\SOFTWARE\Classes. The 32-bit view of HKEY_LOCAL_MACHINE is the same
//   store (there is no Wow6432Node here).
// - Under it, "name"="value" lines are string values and @="value" is the default value.
//   "name"=multi: followed by quoted texts separated by commas (none for an empty list) is
//   a multi-string value (REG_MULTI_SZ), whose texts may be empty. Inside the quotes a
//   backslash is written \\, a quote \", a line feed \n and a carriage return \r. The file
//   is UTF-8.
// - A key exists when it has a line of its own or a key below it does. Key and value names
//   match without regard to letter case; the first line of a value counts.
// - A fresh sandbox starts with ProgramFilesDir = C:\Program Files, as Wine's registry has.
// - Every call that changes the file counts one operation (operations.cpp).
#include <algorithm>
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
constexpr const char* kMultiMark = "multi:";

struct Value {
  std::string name;                // "" for the default value
  std::string data;                // a string value
  std::vector<std::string> items;  // a multi-string value
  bool multi = false;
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

// The texts of a multi-string value after "multi:"; nullopt when they do not read.
std::optional<std::vector<std::string>> UnquoteList(const std::string& line, size_t pos) {
  std::vector<std::string> items;
  if (pos == line.size()) return items;
  for (;;) {
    const auto item = Unquote(line, pos);
    if (!item) return std::nullopt;
    items.push_back(*item);
    if (pos == line.size()) return items;
    if (line[pos] != ',') return std::nullopt;
    ++pos;
  }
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
    if (line.compare(pos, 6, kMultiMark) == 0) {
      if (auto items = UnquoteList(line, pos + 6))
        keys.back().values.push_back(Value{*name, {}, std::move(*items), true});
    } else if (const auto data = Unquote(line, pos)) {
      keys.back().values.push_back(Value{*name, *data, {}, false});
    }
  }
  return keys;
}

bool Save(const std::string& file, const std::vector<Key>& keys) {
  std::ostringstream out;
  out << "; Registry of the sandbox, kept by the setup's POSIX platform layer.\n"
         "; [HKEY_LOCAL_MACHINE\\key\\path] starts a key (HKEY_CLASSES_ROOT keys live under\n"
         "; HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes); \"name\"=\"value\" is a string value, "
         "@=\"value\"\n"
         "; the default value, \"name\"=multi:\"a\",\"b\" a multi-string value; in quotes \\\\ "
         "is a\n"
         "; backslash, \\\" a quote, \\n and \\r line breaks.\n";
  for (const Key& key : keys) {
    out << "\n[" << key.path << "]\n";
    for (const Value& value : key.values) {
      out << (value.name.empty() ? std::string("@") : Quote(value.name)) << "=";
      if (value.multi) {
        out << kMultiMark;
        for (size_t i = 0; i < value.items.size(); ++i)
          out << (i ? "," : "") << Quote(value.items[i]);
      } else {
        out << Quote(value.data);
      }
      out << "\n";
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

Key* FindKey(std::vector<Key>& keys, const std::string& path) {
  for (Key& key : keys) {
    if (AnsiSameText(key.path, path)) return &key;
  }
  return nullptr;
}

bool HasSubkeys(const std::vector<Key>& keys, const std::string& path) {
  const std::string prefix = AnsiUpper(path) + "\\";
  for (const Key& key : keys) {
    if (key.path.size() > prefix.size() && AnsiUpper(key.path).rfind(prefix, 0) == 0) return true;
  }
  return false;
}

const Value* FindValue(const std::vector<Key>& keys, const std::string& path,
                       const std::string& name) {
  for (const Key& key : keys) {
    if (!AnsiSameText(key.path, path)) continue;
    for (const Value& value : key.values) {
      if (AnsiSameText(value.name, name)) return &value;
    }
  }
  return nullptr;
}

std::optional<std::string> ReadValue(const std::string& path, const std::string& name) {
  const std::string file = posix::RegistryFile();
  if (file.empty()) return std::nullopt;
  const std::vector<Key> keys = Load(file);
  const Value* value = FindValue(keys, path, name);
  if (!value || value->multi) return std::nullopt;
  return value->data;
}

// Sets a value of the key `path` (made when missing), replacing one of its name whatever its
// kind; false without a sandbox or for names the file cannot hold.
bool WriteValue(const std::string& path, Value value) {
  const std::string file = posix::RegistryFile();
  const size_t root = path.find('\\');
  if (file.empty() || root == std::string::npos || root + 1 >= path.size() || !IsValidUtf8(path) ||
      !IsValidUtf8(value.name) || !IsValidUtf8(value.data) ||
      path.find_first_of("\r\n") != std::string::npos) {
    return false;
  }
  for (const std::string& item : value.items) {
    if (!IsValidUtf8(item)) return false;
  }
  std::vector<Key> keys = Load(file);
  Key* target = FindKey(keys, path);
  if (!target) {
    keys.push_back(Key{path, {}});
    target = &keys.back();
  }
  auto existing = std::find_if(target->values.begin(), target->values.end(),
                               [&](const Value& v) { return AnsiSameText(v.name, value.name); });
  if (existing != target->values.end()) {
    *existing = std::move(value);
  } else if (value.name.empty()) {
    target->values.insert(target->values.begin(), std::move(value));
  } else {
    target->values.push_back(std::move(value));
  }
  posix::Operation operation;
  return Save(file, keys);
}

// Removes a value; true when it is not there afterwards.
bool DeleteValue(const std::string& path, const std::string& name) {
  const std::string file = posix::RegistryFile();
  if (file.empty()) return false;
  std::vector<Key> keys = Load(file);
  Key* key = FindKey(keys, path);
  if (!key) return true;
  const auto gone = std::remove_if(key->values.begin(), key->values.end(),
                                   [&](const Value& v) { return AnsiSameText(v.name, name); });
  if (gone == key->values.end()) return true;
  key->values.erase(gone, key->values.end());
  posix::Operation operation;
  return Save(file, keys);
}

std::string ClassesRootPath(const std::string& key) {
  return std::string(kClassesRootHome) + "\\" + TrimKey(key);
}

std::string LocalMachinePath(const std::string& key) {
  return std::string(kLocalMachine) + "\\" + TrimKey(key);
}

}  // namespace

namespace posix {

void CreateRegistryFileIfMissing(const std::string& hostFile) {
  if (std::ifstream(hostFile).good()) return;
  Save(hostFile, {Key{LocalMachinePath("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                      {Value{"ProgramFilesDir", "C:\\Program Files", {}, false}}}});
}

std::optional<std::vector<std::string>> RegReadLocalMachineMulti(const std::string& key,
                                                                 const std::string& name) {
  const std::string file = RegistryFile();
  if (file.empty()) return std::nullopt;
  const std::vector<Key> keys = Load(file);
  const Value* value = FindValue(keys, LocalMachinePath(key), name);
  if (!value || !value->multi) return std::nullopt;
  return value->items;
}

bool RegWriteLocalMachineMulti(const std::string& key, const std::string& name,
                               const std::vector<std::string>& items) {
  return WriteValue(LocalMachinePath(key), Value{name, {}, items, true});
}

}  // namespace posix

std::optional<std::string> RegReadLocalMachine(const std::string& key, const std::string& name) {
  return ReadValue(LocalMachinePath(key), name);
}

std::optional<std::string> RegReadClassesRoot(const std::string& key, const std::string& name) {
  return ReadValue(ClassesRootPath(key), name);
}

bool RegWriteClassesRootDefault(const std::string& key, const std::string& value) {
  if (TrimKey(key).empty()) return false;
  return WriteValue(ClassesRootPath(key), Value{"", value, {}, false});
}

bool RegClassesRootKeyExists(const std::string& key) {
  const std::string file = posix::RegistryFile();
  if (file.empty() || TrimKey(key).empty()) return false;
  std::vector<Key> keys = Load(file);
  const std::string path = ClassesRootPath(key);
  return FindKey(keys, path) != nullptr || HasSubkeys(keys, path);
}

bool RegDeleteClassesRootKey(const std::string& key) {
  const std::string file = posix::RegistryFile();
  if (file.empty() || TrimKey(key).empty()) return false;
  std::vector<Key> keys = Load(file);
  const std::string path = ClassesRootPath(key);
  if (HasSubkeys(keys, path)) return false;
  const auto gone = std::remove_if(keys.begin(), keys.end(),
                                   [&](const Key& k) { return AnsiSameText(k.path, path); });
  if (gone == keys.end()) return true;
  keys.erase(gone, keys.end());
  posix::Operation operation;
  return Save(file, keys);
}

bool RegDeleteClassesRootDefault(const std::string& key) {
  if (TrimKey(key).empty()) return false;
  return DeleteValue(ClassesRootPath(key), "");
}

std::optional<std::string> RegReadLocalMachine32(const std::string& key, const std::string& name) {
  return ReadValue(LocalMachinePath(key), name);
}

bool RegWriteLocalMachine32(const std::string& key, const std::string& name,
                            const std::string& value) {
  if (TrimKey(key).empty()) return false;
  return WriteValue(LocalMachinePath(key), Value{name, value, {}, false});
}

bool RegDeleteLocalMachine32(const std::string& key, const std::string& name) {
  if (TrimKey(key).empty()) return false;
  return DeleteValue(LocalMachinePath(key), name);
}

}  // namespace platform
