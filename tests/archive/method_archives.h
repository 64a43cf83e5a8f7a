// ZIP archives of the decode suite's whole streams of every method (tests/decode/
// method_streams.h), written with the record builder (support.h): one archive per family of
// methods and one with every member encrypted with the traditional cipher (password
// "legacy"). So a clone without the outside fixture archives still decodes every method
// through a whole archive: archive_tests extracts them through the component, and
// write_method_archives writes them to files for ziptool's end-to-end test and the fuzz
// targets' seeds.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace archive_test {

struct MethodArchive {
  std::string name;      // the file name, e.g. "implode.zip"
  std::string password;  // empty for the archives without encryption
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> members;  // name and content, in order
};

// stored-shrink.zip, reduce.zip (factors 1 to 4), implode.zip (both dictionaries, two and
// three trees), deflate.zip, and encrypted.zip: every one of those members encrypted.
std::vector<MethodArchive> MethodArchives();

}  // namespace archive_test
