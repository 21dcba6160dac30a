#include "MainUnit.h"
#include "CodeList.h"
using namespace vcl;
void TForm1::Button1Click(TObject*) {
  AnsiString text = Edit2->Text();
  AnsiString list;
  if (text.empty()) {
    AnsiString t3 = Edit3->Text();
    if (!t3.empty()) {
      AnsiString trimmed = convert::TrimCodeList(t3, convert::CodeSystem::Jis);
      Edit3->SetText(trimmed);
      if (!convert::RewriteCodeList(trimmed, convert::CodeSystem::Jis, list)) return;
    } else {
      AnsiString t4 = Edit4->Text();
      if (t4.empty()) return;
      AnsiString trimmed = convert::TrimCodeList(t4, convert::CodeSystem::Fanuc);
      Edit4->SetText(trimmed);
      if (!convert::RewriteCodeList(trimmed, convert::CodeSystem::Fanuc, list)) return;
    }
  } else {
    list = text;
  }
  Edit1->SetText("");
  if (!convert::DecodeCodeList(list, [this](std::string_view piece) { Edit1->SetText(Edit1->Text() + AnsiString(piece)); })) return;
  if (ClipFlg == 1) { Edit1->SelectAll(); Edit1->CopyToClipboard(); }
}
