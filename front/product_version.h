// What Windows shows about the setup program of this product (the file's properties and
// tool tips): its description, the product's name and version, and the maker. Plain
// macros in UTF-8, so that both the program (product.cpp: the version in the main window)
// and the resource compiler (app/setup.rc.in: the version resource) read this one place.
#pragma once

#define PRODUCT_FILE_DESCRIPTION "Программа установки задачника ZI did 1O"
#define PRODUCT_NAME "ZI did 1O"
#define PRODUCT_VERSION_TEXT "1.0"
#define PRODUCT_VERSION_NUMBERS 1, 0, 0, 0
#define PRODUCT_COMPANY "группа Lumeda"
#define PRODUCT_COPYRIGHT "Copyright (c) группа Lumeda, 2024"
