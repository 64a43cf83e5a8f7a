// What Windows shows about `setup3`, the test build of this build's product: the product's
// own texts, with a description that tells the test build apart.
#pragma once

#include "front/product_version.h"

#undef PRODUCT_FILE_DESCRIPTION
#define PRODUCT_FILE_DESCRIPTION \
  "Программа установки задачника ZI did 1O (проверочная сборка, три тома)"
