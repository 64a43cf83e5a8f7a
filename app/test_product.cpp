// The test build `setup3`, for the tests and the installation benchmark only: this build's
// product in three volumes (setup.dat, setup.dat2, setup.dat3 beside a program named
// setup.exe), with what this build's product leaves unused: a preserved file, a file type
// and a shortcut on the desktop.
#include "app/run.h"
#include "front/product.h"

namespace app {
namespace {

void AssignTestValues(engine::SetupDescriptor& d) {
  front::AssignProductValues(d);
  d.PreservedFileCount = 1;
  d.PreservedFiles[0] = "ZIdid1O\\ZIdid1O.ini";
  d.Links[d.LinkCount++] = {"%InstallDir%\\ZIdid1O\\readme.txt", "", "%InstallDir%", d.DesktopDir,
                            "ZI did 1O"};
  d.FileExtCount = 1;
  d.FileExts[0] = {"zid", "%InstallDir%", "VI4Diroz.exe", "Задание ZI did 1O", 0};
}

}  // namespace

const front::Product& SetupProduct() {
  static const front::Product product = [] {
    front::Product p = front::ThisProduct();
    p.VolumeCount = 3;
    p.AssignValues = AssignTestValues;
    return p;
  }();
  return product;
}

}  // namespace app
