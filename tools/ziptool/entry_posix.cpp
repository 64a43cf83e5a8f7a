// ziptool's entry where arguments arrive as UTF-8 bytes.
#include "ziptool.h"

int main(int argc, char** argv) {
  return ziptool::Run(std::vector<std::string>(argv + 1, argv + argc));
}
