// The Convert command: the code list of the first filled input box, rewritten into Shift-JIS
// codes when it is a JIS or FANUC list, decoded into the result box and, when chosen, copied to
// the clipboard.
#include "CodeList.h"
#include "MainUnit.h"

using convert::CodeSystem;
using vcl::AnsiString;

// The result box after clearing it and appending `result`: a text is written even when the box
// already holds the same one (the caret then starts over), and clearing an empty box sends nothing.
void TForm1::ShowResult(std::string_view result) {
  if (result.empty()) {
    Edit1->Clear();
  } else {
    Edit1->ReplaceText(result);
  }
}

void TForm1::Button1Click(vcl::TObject* /*Sender*/) {
  // The Shift-JIS box first, then JIS, then FANUC. Only a box without any text is empty: one that
  // holds blanks is chosen, and nothing after the chosen box is looked at.
  AnsiString list = Edit2->Text();
  if (list.empty()) {
    vcl::TEdit* box = Edit3;
    CodeSystem system = CodeSystem::Jis;
    AnsiString text = Edit3->Text();
    if (text.empty()) {
      box = Edit4;
      system = CodeSystem::Fanuc;
      text = Edit4->Text();
      if (text.empty()) return;
    }
    // The box shows the trimmed text from here on, whatever follows.
    const AnsiString trimmed = convert::TrimCodeList(text, system);
    if (trimmed != text) box->ReplaceText(trimmed);  // `text` is what the box holds
    if (!convert::RewriteCodeList(trimmed, system, list)) return;
  }

  // The result box is cleared and filled in one write: the pieces are collected and the box is
  // written once, with the same bytes in the same order as appending piece by piece to the box,
  // but without rereading and rewriting its whole text per piece, and without the box ever
  // holding half a double-byte character (82 A0 as the two tokens 82 and A0 shows あ). A
  // conversion error ends the command, and the box then holds the pieces of every token before
  // the failing one; a list too short to decode leaves it empty.
  AnsiString result;
  bool decoded = false;
  try {
    decoded = convert::DecodeCodeList(list, [&result](std::string_view piece) { result.append(piece); });
  } catch (...) {
    ShowResult(result);
    throw;
  }
  ShowResult(result);
  if (!decoded) return;

  if (ClipFlg == 1) {
    Edit1->SelectAll();
    Edit1->CopyToClipboard();
  }
}
