// The progress window's design: its controls and their properties, and the close query.
#include "engine/mainstu3.h"

namespace engine {

using namespace toolkit;

TInstF3* InstF3 = nullptr;

TInstF3::TInstF3(TComponent* owner) : TForm(owner) {
  Name = "InstF3";
  SetBorderStyle(TFormBorderStyle::None);
  SetBorderIcons(0);
  SetClientSize(632, 65);
  OnActivate = [this](TObject* sender) { FormShow(sender); };
  OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };

  Panel1 = new TPanel(this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  Panel1->SetAlign(TAlign::Client);
  Panel1->SetBevelWidth(2);

  Label1 = new TLabel(this);
  Label1->Name = "Label1";
  Label1->SetParent(Panel1);
  Label1->SetLeft(16);
  Label1->SetTop(13);
  Label1->SetCaption("Копирование файлов");

  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->Name = "ProgressBar1";
  ProgressBar1->SetParent(Panel1);
  ProgressBar1->SetBounds(2, 37, 628, 16);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(100);

  UnZipper1 = new archive::TUnZipper(this);
  UnZipper1->Name = "UnZipper1";
  // Each member is extracted under its file name alone and placed at once (its folders are
  // made at its place): no folder is made and removed in the staging folder for each
  // folder of the product, which costs as much as the files themselves on Windows.
  UnZipper1->RecreateDirs = false;
  UnZipper1->HandlerMovesOpenFile = true;  // each file is opened once, placed through its handle
  UnZipper1->OverwriteMode = archive::Always;
  UnZipper1->DoAll = true;
  UnZipper1->OnTotalPercentDone = [this](archive::TUnZipper& s, int percent) {
    UnZipper1TotalPercentDone(s, percent);
  };
  UnZipper1->OnEndUnZip = [this](archive::TUnZipper& s, int index, const std::string& name) {
    UnZipper1EndUnZip(s, index, name);
  };
  UnZipper1->OnSkippingFile = [this](archive::TUnZipper& s, archive::TSkipReason reason,
                                     const std::string& name,
                                     int index) { UnZipper1SkippingFile(s, reason, name, index); };
  UnZipper1->OnBadCRC = [this](archive::TUnZipper& s, uint32_t calc, uint32_t stored, int index) {
    UnZipper1BadCRC(s, calc, stored, index);
  };
  UnZipper1->OnBadPassword = [this](archive::TUnZipper& s, int index, std::string& password) {
    UnZipper1BadPassword(s, index, password);
  };
}

// Neither the user nor the system closes this window; it goes when the application ends.
void TInstF3::FormCloseQuery(TObject*, bool& canClose) {
  canClose = false;
}

}  // namespace engine
