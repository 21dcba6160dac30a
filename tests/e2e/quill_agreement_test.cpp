// The window's Convert and quill's decode on the same lists: the same text, the same error.
// Each list goes into its box of the window and, as one line of a file, through quill.exe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fixture.h"
#include "quill_run.h"

namespace e2e {
namespace {

enum class Box { ShiftJis, Jis, Fanuc };

struct AgreementCase {
  Box box;
  const char* list;
};

const AgreementCase kLists[] = {
    {Box::ShiftJis, "82A0 41"},      {Box::ShiftJis, "  82a0 41 \t"}, {Box::ShiftJis, "41 G1"},
    {Box::ShiftJis, "4G"},           {Box::ShiftJis, "41  42"},       {Box::ShiftJis, "82 A0"},
    {Box::ShiftJis, "00"},           {Box::ShiftJis, "4"},            {Box::ShiftJis, "414 82A0FF"},
    {Box::ShiftJis, "41\t42"},       {Box::Jis, "2422 2424 41"},      {Box::Jis, "  2422 GG22"},
    {Box::Jis, "24G2"},              {Box::Jis, "2422 zz"},           {Box::Jis, "2422  2424"},
    {Box::Jis, "254a 0000 FFFF"},    {Box::Jis, "4"},                 {Box::Jis, "2422 4"},
    {Box::Fanuc, "6422 6424"},       {Box::Fanuc, "41 "},             {Box::Fanuc, " 6422  "},
    {Box::Fanuc, "41 6 "},           {Box::Fanuc, "2422 41 6422"},    {Box::Fanuc, "6 "},
};

const char* SystemOption(Box box) {
  switch (box) {
    case Box::Jis:
      return "jis";
    case Box::Fanuc:
      return "fanuc";
    case Box::ShiftJis:
      break;
  }
  return "sjis";
}

// The error box's text as quill's message shows it: a control byte as an escape (\t, \n, \r,
// else \xHH), never the byte, which would act on the terminal; every other byte as it is.
std::string AsQuillShowsIt(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      static const char kDigits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

class QuillAgreementTest : public QuillamorTest {};

TEST_F(QuillAgreementTest, WindowAndQuillDecodeAlike) {
  const char* quill = std::getenv("QUILLAMOR_QUILL");
  ASSERT_TRUE(quill && *quill) << "QUILLAMOR_QUILL names no quill.exe";
  const std::string exe = ToWindowsPath(quill);
  TempFolder& folder = NewFolder();
  MainWindow* w = Launch();
  ASSERT_TRUE(w);

  int errors = 0;
  for (const AgreementCase& c : kLists) {
    SCOPED_TRACE(std::string(SystemOption(c.box)) + " list '" + c.list + "'");
    // The window: only the list's box filled, the result box empty.
    SetWindowTextBytes(w->Edit1, "");
    SetWindowTextBytes(w->Edit2, c.box == Box::ShiftJis ? c.list : "");
    SetWindowTextBytes(w->Edit3, c.box == Box::Jis ? c.list : "");
    SetWindowTextBytes(w->Edit4, c.box == Box::Fanuc ? c.list : "");
    ASSERT_TRUE(w->Click(w->Button1)) << "the program stopped answering";
    std::string window_error;
    if (!w->process().Dialogs().empty()) {
      HWND dialog = WaitForDialog(w->process());
      ASSERT_TRUE(dialog);
      const MessageBoxView box = ReadMessageBox(dialog);
      window_error = box.text;
      Dismiss(box);
    }
    const std::string window_text = WindowText(w->Edit1);

    // quill: the list as the one line of a file, code page 932 out.
    {
      std::ofstream list(folder.path() + "\\list.txt", std::ios::binary);
      list << c.list << "\r\n";
    }
    QuillResult q;
    // --form list: quill reads the list as the window reads its box, cut digits included.
    ASSERT_TRUE(RunQuill(exe, folder.path(),
                         std::string("decode --cp932 --form list -f ") + SystemOption(c.box) + " list.txt", q));
    if (window_error.empty()) {
      EXPECT_EQ(q.status, 0u);
      EXPECT_EQ(Sjis(q.err), Sjis(""));
      EXPECT_EQ(Sjis(q.out), Sjis(window_text + "\r\n"));
    } else {
      ++errors;
      EXPECT_EQ(q.status, 1u);
      EXPECT_EQ(Sjis(q.out), Sjis(""));
      // "list.txt:1:COLUMN: ", the token as typed and ": " (none for an empty token, which holds
      // no blank), then the error box's text, its control bytes as escapes.
      const std::string prefix = "list.txt:1:";
      ASSERT_EQ(q.err.rfind(prefix, 0), 0u) << q.err;
      std::size_t message = q.err.find(": ", prefix.size());
      ASSERT_NE(message, std::string::npos) << q.err;
      const std::string box = AsQuillShowsIt(window_error) + "\n";
      if (q.err.compare(message + 2, std::string::npos, box) != 0) message = q.err.find(": ", message + 2);
      ASSERT_NE(message, std::string::npos) << q.err;
      EXPECT_EQ(Sjis(q.err.substr(message + 2)), Sjis(box));
    }
  }
  // The table holds lists that fail in each step and lists that convert.
  EXPECT_EQ(errors, 12);
}

}  // namespace
}  // namespace e2e
