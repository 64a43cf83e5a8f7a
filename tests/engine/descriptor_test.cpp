// The descriptor's tables refuse indexes outside their capacity, and placeholders are
// replaced in any letter case without searching the inserted text again.
#include "engine/descriptor.h"

#include <gtest/gtest.h>

#include "front/product.h"

namespace {

using engine::Descriptor;

// CreatedDirs accepts index 100 but not 101, and ExcludeDirs accepts 20 but not 21. Links refuses
// -1, so negative indexes throw ERangeError as well as ones past the top.
TEST(DescriptorTable, IndexOutsideCapacityIsARangeError) {
  engine::SetupDescriptor d;
  d.CreatedDirs[100] = "C:\\last";
  EXPECT_EQ(d.CreatedDirs[100], "C:\\last");
  EXPECT_THROW(d.CreatedDirs[101], platform::ERangeError);
  EXPECT_THROW(d.Links[-1], platform::ERangeError);
  EXPECT_THROW(d.ExcludeDirs[21], platform::ERangeError);
  EXPECT_NO_THROW(d.ExcludeDirs[20]);
}

TEST(Placeholders, ReplacedInAnyCaseAndNotSearchedAgain) {
  // Descriptor is a global shared by every test in the process, so it is reset both before and
  // after this test.
  engine::ResetDescriptor();
  // InstallDir holds the placeholder itself. The expected results keep "%installdir%" inside the
  // inserted text, which shows the replacement resumes after the inserted value instead of
  // searching it again.
  Descriptor.InstallDir = "C:\\%installdir%";
  Descriptor.SourceDir = "D:";
  struct Case {
    const char* text;
    const char* installExpanded;
  } cases[] = {
      {"%InstallDir%\\vi4diroz.exe", "C:\\%installdir%\\vi4diroz.exe"},
      {"%INSTALLDIR%;%installdir%", "C:\\%installdir%;C:\\%installdir%"},
      {"x%InStAlLdIr", "x%InStAlLdIr"},
      {"Каталог %installdir%\\Ё", "Каталог C:\\%installdir%\\Ё"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine::ExpandInstallDir(c.text), c.installExpanded);
  }
  // A drive root is inserted with its backslash; a folder as it is.
  EXPECT_EQ(engine::ExpandStartDir("%startdir%\\go.cfg"), "D:\\\\go.cfg");
  // With a folder, nothing is added. The two backslashes in the drive-root result come from "D:\"
  // plus the text's own "\".
  Descriptor.SourceDir = "D:\\Setup";
  EXPECT_EQ(engine::ExpandStartDir("%STARTDIR%\\go.cfg"), "D:\\Setup\\go.cfg");
  engine::ResetDescriptor();
}

// AssignProductValues builds Links[3].Folder from ProgramsDir and Links[2].Target from SystemDir,
// so both must be set before the call. Arguments keeps %InstallDir% for expansion later.
TEST(ProductValues, ComposedTextsUseFieldsAssignedBefore) {
  engine::SetupDescriptor d;
  d.ProgramsDir = "C:\\Menu\\Programs";
  d.SystemDir = "C:\\windows\\system32";
  front::AssignProductValues(d);
  EXPECT_EQ(d.Links[3].Folder, "C:\\Menu\\Programs\\ZI did 1O");
  EXPECT_EQ(d.Links[2].Target, "C:\\windows\\system32\\delvora.exe");
  EXPECT_EQ(d.Links[2].Arguments, "\"%InstallDir%\\UNINST\\zidid1o1_0.log\"");
  // rfind(prefix, 0) == 0 checks that the notice starts with the prefix.
  EXPECT_EQ(d.PrevVersionNotice.rfind("Перед установкой данной версии задачника ZI did 1O", 0), 0u);
  EXPECT_EQ(d.PreservedFileCount, 0);
  EXPECT_EQ(d.PreservedFiles[2], "LMBACKUPMAKER.INI");
}

}  // namespace
