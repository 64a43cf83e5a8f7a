// The setup program: the same run for every entry of it.
#pragma once

namespace front {
struct Product;
}

namespace app {

// The product this program installs. Each setup executable links one definition: this
// build's product (this_product.cpp, the program `setup`) or the test build's
// (test_product.cpp, the program `setup3`).
const front::Product& SetupProduct();

// Creates the main window for this program's own path and its product (its creation step
// is the whole start-up), runs the message loop until the program is told to end, and
// returns the run's outcome as the exit code.
int RunSetup();

}  // namespace app
