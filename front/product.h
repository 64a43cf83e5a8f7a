// What a setup installs: the product record that start-up takes. This build's product lives
// in product.cpp, data only, with the texts of its version resource beside it in
// product_version.h; another product is a change of those two files (tests build products
// of their own from them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/descriptor.h"

namespace front {

struct Product {
  // The main window's texts (the window itself is laid out in mainstu1).
  std::string ApplicationTitle;   // the task-bar text
  std::string Caption;            // the main window's caption
  std::string Title;              // the large title, drawn with a shadow
  std::string Subtitle;           // the line under the title
  std::string AuthorLine;         // right-aligned, in the band of the version line
  std::string FolderPrompt;       // the prompt before the folder field
  std::string ProposedSubfolder;  // appended to ProgramFilesDir for the proposed folder

  // Assigned early in start-up, before the compiled-in values.
  int32_t VolumeCount = 1;
  std::string Version;

  // Assigns the compiled-in descriptor values from ProductName to EnvDialogPrompt, in this
  // order (a value built from other fields uses fields assigned before it; the folders found
  // at start-up are already in the descriptor), and the archive password.
  std::function<void(engine::SetupDescriptor&)> AssignValues;
};

// This build's product.
const Product& ThisProduct();
// This build's compiled-in descriptor values (ThisProduct().AssignValues).
void AssignProductValues(engine::SetupDescriptor& d);

}  // namespace front
