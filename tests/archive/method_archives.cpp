// The archives of every method's whole stream (see method_archives.h).
#include "method_archives.h"

#include <stdexcept>

#include "support.h"
#include "tests/decode/method_streams.h"

namespace archive_test {

// Builds one archive per family from the named whole streams, and gathers an encrypted copy of
// every member into encrypted.zip, which is written after all families.
std::vector<MethodArchive> MethodArchives() {
  const struct {
    const char* name;
    std::vector<std::string> streams;  // decode_test::MethodStream names
  } plain[] = {
      {"stored-shrink.zip", {"stored", "shrink"}},
      {"reduce.zip", {"reduce-1", "reduce-2", "reduce-3", "reduce-4"}},
      {"implode.zip",
       {"implode-4k-2trees", "implode-8k-2trees", "implode-4k-3trees", "implode-8k-3trees"}},
      {"deflate.zip", {"deflate"}},
  };
  const std::string password = "legacy";  // the one fuzz_archive tries

  const std::vector<decode_test::MethodStream> streams = decode_test::WholeMethodStreams();
  // Finds the whole stream by name and makes a member from its compressed data, method and flags.
  // The CRC and size are those of the decoded content. An unknown name throws invalid_argument.
  auto member = [&](const std::string& streamName, bool encrypted) {
    for (const decode_test::MethodStream& s : streams) {
      if (s.name != streamName) continue;
      const std::string content(s.content.begin(), s.content.end());
      std::string data(s.data.begin(), s.data.end());
      Member m(s.name + ".txt", data);
      m.method = s.method;
      m.flags = s.flags;
      m.crc = Crc32(content);
      m.uncompressedSize = static_cast<uint32_t>(content.size());
      if (encrypted) {  // without a data descriptor the check byte is the CRC's high byte
        // For example, a CRC of 0x12345678 gives the check byte 0x12.
        m.data = Encrypt(password, data, static_cast<uint8_t>(*m.crc >> 24));
        // Bit 0 of the general-purpose flags marks a member encrypted with the traditional cipher.
        m.flags |= 1;
      }
      return std::make_pair(m, content);
    }
    throw std::invalid_argument("no whole stream " + streamName);
  };

  std::vector<MethodArchive> archives;
  MethodArchive encrypted{"encrypted.zip", password, "", {}};
  std::vector<Member> encryptedMembers;
  for (const auto& a : plain) {
    MethodArchive archive{a.name, "", "", {}};
    std::vector<Member> members;
    for (const std::string& streamName : a.streams) {
      // Each stream is taken twice, plain and encrypted, so encrypted.zip lists the same names and
      // contents as all the plain archives joined, in the same order.
      auto [m, content] = member(streamName, false);
      members.push_back(m);
      archive.members.emplace_back(m.name, content);
      auto [e, same] = member(streamName, true);
      encryptedMembers.push_back(e);
      encrypted.members.emplace_back(e.name, same);
    }
    // The bytes are built only once the family's members are all collected.
    archive.bytes = BuildZip(members).bytes;
    archives.push_back(archive);
  }
  encrypted.bytes = BuildZip(encryptedMembers).bytes;
  archives.push_back(encrypted);
  return archives;
}

}  // namespace archive_test
