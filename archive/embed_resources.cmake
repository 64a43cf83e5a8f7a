# Writes a C++ source that carries the bytes of a resource file and registers them with the
# platform's resource registry, for builds whose executables have no resource section.
#   cmake -DINPUT=file.bin -DOUTPUT=file.cpp -DTYPE=S_StringTable -DNAME=S_Stream -DSYMBOL=x -P
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
"// Generated from ${INPUT} by embed_resources.cmake; do not edit.
#include \"archive/strres.h\"
#include \"platform/resource.h\"

namespace archive {
namespace {
const unsigned char kData[] = {${bytes}};
}  // namespace

void ${SYMBOL}() {
  platform::RegisterProgramResource(\"${TYPE}\", \"${NAME}\",
      std::string_view(reinterpret_cast<const char*>(kData), sizeof kData));
}

}  // namespace archive
")
