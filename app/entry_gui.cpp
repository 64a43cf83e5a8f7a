// setup.exe: the setup program with real windows (a GUI program: no console opens with it).
#include "app/run.h"

int main() {
  return app::RunSetup();
}
