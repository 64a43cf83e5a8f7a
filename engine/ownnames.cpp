// The run's own names that depend on the product.
#include "engine/ownnames.h"

#include "engine/descriptor.h"

namespace engine::own {

std::string SetupKey() {
  return "SOFTWARE\\" + Descriptor.CompanyName + "\\" + Descriptor.ProductName + "\\Setup";
}

std::string LockName() {
  // One lock for every setup of the maker: they install into the same base product.
  return Descriptor.CompanyName + " Setup";
}

}  // namespace engine::own
