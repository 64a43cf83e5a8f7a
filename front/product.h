// This build's product: the compiled-in descriptor values and the main window's texts.
// Another product is a change of product.cpp alone.
#pragma once

#include <string>

#include "engine/descriptor.h"

namespace front {

// The main window's product texts (the window itself is laid out in mainstu1).
struct ProductWindowTexts {
  std::string ApplicationTitle;   // the task-bar text
  std::string Caption;            // the main window's caption
  std::string Title;              // the large title, drawn with a shadow
  std::string Subtitle;           // the line under the title
  std::string AuthorLine;         // right-aligned, in the band of the version line
  std::string FolderPrompt;       // the prompt before the folder field
  std::string ProposedSubfolder;  // appended to ProgramFilesDir for the proposed folder
};
const ProductWindowTexts& ProductTexts();

// The number of data volumes and the version text, assigned early in start-up.
int ProductVolumeCount();
std::string ProductVersionText();

// Assigns the compiled-in descriptor values from ProductName to EnvDialogPrompt, in this
// order (a value built from other fields uses fields assigned before it; the folders found
// at start-up are already in `d`), and the archive password.
void AssignProductValues(engine::SetupDescriptor& d);

}  // namespace front
