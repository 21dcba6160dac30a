// The Convert command: the code list of the first filled input box, rewritten into Shift-JIS
// codes when it is a JIS or FANUC list, decoded into the result box and, when chosen, copied to
// the clipboard.
#include "Conversion.h"
#include "MainUnit.h"

using convert::ListSystem;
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
  vcl::TEdit* box = Edit2;
  ListSystem system = ListSystem::ShiftJis;
  AnsiString input = Edit2->Text();
  if (input.empty()) {
    box = Edit3;
    system = ListSystem::Jis;
    input = Edit3->Text();
    if (input.empty()) {
      box = Edit4;
      system = ListSystem::Fanuc;
      input = Edit4->Text();
      if (input.empty()) return;
    }
  }

  const convert::Conversion conversion = convert::ConvertCodeList(input, system);
  // A JIS or FANUC box shows its trimmed text from here on, whatever follows (`input` is what
  // the box holds).
  const std::string_view trimmed = conversion.Trimmed(input);
  if (system != ListSystem::ShiftJis && trimmed != input) box->ReplaceText(trimmed);

  // The result box is cleared and filled in one write, with the same bytes in the same order as
  // appending piece by piece to the box, but without rereading and rewriting its whole text per
  // piece, and without the box ever holding half a double-byte character (82 A0 as the two
  // tokens 82 and A0 shows あ). After a decoding error it holds the pieces of every token before
  // the failing one; a list too short to decode leaves it empty; a JIS or FANUC text too short
  // to rewrite, or failing while rewritten, leaves it as it was.
  if (conversion.ReachedDecoding()) ShowResult(conversion.text);
  if (conversion.Failed()) throw vcl::EConvertError(conversion.error.message);
  if (conversion.outcome != convert::ConvertOutcome::Decoded) return;

  if (ClipFlg == 1) {
    Edit1->SelectAll();
    Edit1->CopyToClipboard();
  }
}
