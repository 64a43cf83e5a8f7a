// The program `setup` installs this build's product.
#include "app/run.h"
#include "front/product.h"

namespace app {

const front::Product& SetupProduct() {
  return front::ThisProduct();
}

}  // namespace app
