// The setup program: the same run for every entry of it.
#pragma once

#include "toolkit/dialogs.h"

namespace front {
struct Product;
}

namespace app {

// The product this program installs. Each setup executable links one definition: this
// build's product (this_product.cpp, the program `setup`) or the test build's
// (test_product.cpp, the program `setup3`).
const front::Product& SetupProduct();

// Reads the command line, opens the installation log it asks for and sets how boxes are
// answered (by the box policy under /SUPPRESSMSGBOXES or without an interactive desktop;
// each box goes to the log); answers /? with the usage and an invalid command line with
// exit code 1639 before anything else. Otherwise creates the main window for this program's
// own path, its product and the switches (its creation step is the whole start-up), runs
// the message loop until the program is told to end, and returns the run's outcome as the
// exit code. `boxSeen` is told of every box too (the native program prints them).
int RunSetup(const toolkit::BoxObserver& boxSeen = {});

}  // namespace app
