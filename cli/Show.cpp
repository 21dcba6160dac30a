#include "Show.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

#include "Cp932Bytes.h"
#include "CharacterRow.h"
#include "QuillMessages.h"
#include "Quill.h"
#include "Utf8.h"

namespace quill {

namespace {

// The columns, in the order of ShowColumn: their titles, and the terminal cells each takes in the
// aligned listing (a longer field pushes the fields after it along; the meaning is cut to its
// width there). The names are as long as the longest of code page 932.
constexpr const char* kTitles[kShowColumns] = {"char", "Unicode", "Shift-JIS", "JIS",    "FANUC",   "row-cell",
                                               "kind", "EUC-JP",  "UTF-8",     "UTF-16", "strokes", "radical",
                                               "name", "meaning", "reading",   "notes"};
constexpr std::size_t kWidths[kShowColumns] = {4, 7, 9, 4, 5, 8, 26, 6, 6, 6, 7, 7, 48, 40, 32, 0};
constexpr std::size_t kGap = 2;
// What ends a meaning cut short.
constexpr std::string_view kCut = "...";

// Output is written in pieces of about this size.
constexpr std::size_t kHeld = 1 << 16;

}  // namespace

ShowListing::ShowListing(bool tsv, codepage::TextCodec& codec, lines::Output& out, std::vector<ShowColumn> columns)
    : tsv_(tsv), codec_(codec), out_(out), columns_(std::move(columns)) {
  if (columns_.empty()) {
    for (std::size_t k = 0; k < kShowColumns; ++k) columns_.push_back(static_cast<ShowColumn>(k));
  }
  std::string_view titles[kShowColumns];
  for (std::size_t k = 0; k < columns_.size(); ++k) titles[k] = kTitles[static_cast<std::size_t>(columns_[k])];
  Line(titles, nullptr);
}

void ShowListing::Character(char32_t code_point) { List(lines::RowOfCharacter(code_point)); }

void ShowListing::Cp932Character(std::string_view bytes) { List(lines::RowOfCp932Character(bytes)); }

void ShowListing::Code(lines::AskedKind kind, std::string_view token) { List(lines::RowOfAsked(kind, token)); }

void ShowListing::NotText(std::string_view bytes, std::string_view encoding) {
  List(lines::RowOfNotText(bytes, encoding));
}

namespace {

// The field of `row` in `column`; empty for the character's own column.
std::string_view FieldOf(const lines::CharacterRow& row, ShowColumn column) {
  switch (column) {
    case ShowColumn::Char: break;
    case ShowColumn::Unicode: return row.unicode;
    case ShowColumn::ShiftJis: return row.sjis;
    case ShowColumn::Jis: return row.jis;
    case ShowColumn::Fanuc: return row.fanuc;
    case ShowColumn::RowCell: return row.row_cell;
    case ShowColumn::Kind: return row.kind;
    case ShowColumn::EucJp: return row.euc;
    case ShowColumn::Utf8: return row.utf8;
    case ShowColumn::Utf16: return row.utf16;
    case ShowColumn::Strokes: return row.strokes;
    case ShowColumn::Radical: return row.radical;
    case ShowColumn::Name: return row.name;
    case ShowColumn::Meaning: return row.meaning;
    case ShowColumn::Readings: return row.readings;
    case ShowColumn::Notes: return row.notes;
  }
  return {};
}

// Whether a column's fields may hold characters beyond ASCII.
bool Wide(ShowColumn column) {
  return column == ShowColumn::Radical || column == ShowColumn::Meaning || column == ShowColumn::Readings;
}

}  // namespace

void ShowListing::List(const lines::CharacterRow& row) {
  if (!row.Found()) {
    failed_ = true;
    Put(lines::BoxText(codec_, row.reason));
    if (!row.forms.empty()) Put(lines::OutputText(codec_, " (" + row.forms + ")"));
    Put(Ascii("\n"));
    return;
  }
  std::string_view fields[kShowColumns];
  // The notes, and after them the Japanese forms of a character that lacks a code somewhere.
  std::string notes = row.notes;
  if (!row.notes.empty() && !row.forms.empty()) notes += "; ";
  if (!row.forms.empty()) {
    // The forms are code page 932 text; the fields are UTF-8.
    static const std::unique_ptr<codepage::TextCodec> utf8 = codepage::MakeUtf8Codec();
    notes += lines::OutputText(*utf8, row.forms);
  }
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    fields[k] = columns_[k] == ShowColumn::Notes ? std::string_view(notes) : FieldOf(row, columns_[k]);
  }
  Line(fields, &row.facts);
}

std::string ShowListing::Ascii(std::string_view text) { return lines::AsciiIn(codec_, text); }

void ShowListing::Line(const std::string_view* fields, const codepage::CharacterFacts* facts) {
  const std::size_t count = columns_.size();
  // The last fields that are empty are left out in the aligned listing, and so the blanks before
  // them.
  std::size_t last = count;
  if (!tsv_) {
    while (last > 0 && fields[last - 1].empty() && !(facts && columns_[last - 1] == ShowColumn::Char)) --last;
  }
  const bool utf8 = codec_.WritesUtf8();
  // The line is written into line_, large enough for every field, its gap and the line ending,
  // through `at`; what is UTF-8 not yet in the output encoding starts at `from`.
  std::size_t most = 1;
  for (std::size_t k = 0; k < last; ++k)
    most += fields[k].size() + kGap + kWidths[static_cast<std::size_t>(columns_[k])];
  if (line_.size() < most) line_.resize(most);
  char* const line = line_.data();
  std::size_t at = 0;
  std::size_t width = 0;  // the cells of the field before
  for (std::size_t k = 0; k < last; ++k) {
    const ShowColumn column = columns_[k];
    if (k > 0) {
      if (tsv_) {
        line[at++] = '\t';
      } else {
        const std::size_t cells = kWidths[static_cast<std::size_t>(columns_[k - 1])];
        const std::size_t blanks = cells > width ? cells - width + kGap : kGap;
        std::memset(line + at, ' ', blanks);
        at += blanks;
      }
    }
    if (facts && column == ShowColumn::Char) {
      if (at > 0) Put(utf8 ? std::string_view(line, at) : lines::Utf8In(codec_, std::string_view(line, at)));
      at = 0;
      Put(lines::ShownCharacter(*facts, codec_, width));
      continue;
    }
    std::string_view field = fields[k];
    // The cells of the last field are not needed: nothing is aligned after it.
    width = Wide(column) && k + 1 < last ? lines::CellsOf(field) : field.size();
    const std::size_t room = kWidths[static_cast<std::size_t>(column)];
    if (!tsv_ && column == ShowColumn::Meaning && width > room && k + 1 < last) {
      // Cut at a character's end, so that the meaning and its mark take no more than its cells.
      std::size_t cut = 0, cells = 0;
      while (cut < field.size()) {
        std::size_t length = 1;
        while (cut + length < field.size() && (static_cast<unsigned char>(field[cut + length]) & 0xC0) == 0x80)
          ++length;
        const std::size_t more = lines::CellsOf(field.substr(cut, length));
        if (cells + more + kCut.size() > room) break;
        cells += more;
        cut += length;
      }
      field = field.substr(0, cut);
      width = cells + kCut.size();
      if (!field.empty()) std::memcpy(line + at, field.data(), field.size());
      at += field.size();
      std::memcpy(line + at, kCut.data(), kCut.size());
      at += kCut.size();
      continue;
    }
    if (!field.empty()) std::memcpy(line + at, field.data(), field.size());  // an empty one may have no data
    at += field.size();
  }
  line[at++] = '\n';
  Put(utf8 ? std::string_view(line, at) : lines::Utf8In(codec_, std::string_view(line, at)));
}

void ShowListing::Put(std::string_view bytes) {
  held_ += bytes;
  if (held_.size() >= kHeld) Finish();
}

bool ShowListing::Finish() {
  if (!held_.empty() && !output_failed_) output_failed_ = !out_.Write(held_);
  held_.clear();
  return !output_failed_;
}

namespace {

// The characters of code page 932 text, line breaks left out.
void ListCp932(std::string_view text, ShowListing& listing) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = vcl::Cp932CharLength(text.substr(i));
    if (text[i] == '\n' || text[i] == '\r') {
      ++i;
    } else if (length > 0 || text[i] == '\0') {
      listing.Cp932Character(text.substr(i, length > 0 ? length : 1));
      i += length > 0 ? length : 1;
    } else {
      // A lead byte is named with the byte after it, as the other commands name it.
      const std::size_t bad = vcl::IsCp932LeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
      listing.NotText(text.substr(i, bad), codepage::kCp932Name);
      i += bad;
    }
  }
}

}  // namespace

void ListText(std::string_view text, codepage::TextCodec& in_codec, ShowListing& listing) {
  if (in_codec.ReadsUtf8()) {
    // UTF-8 is read here, so that each character is listed as it was given, the JIS forms too.
    for (std::size_t i = 0; i < text.size();) {
      std::size_t length = 1;
      if (text[i] == '\n' || text[i] == '\r') {
        ++i;
        continue;
      }
      const long code_point =
          static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : vcl::Utf8CodePointAt(text, i, length);
      if (code_point < 0) {
        listing.NotText(text.substr(i, length), "UTF-8");
      } else {
        listing.Character(static_cast<char32_t>(code_point));
      }
      i += length;
    }
    return;
  }
  // Any other encoding through code page 932, up to each character that does not convert.
  std::string cp932;
  while (!text.empty()) {
    codepage::TextFailure failure;
    if (in_codec.ToCp932(text, cp932, failure)) return ListCp932(cp932, listing);
    codepage::TextFailure ignored;
    if (in_codec.ToCp932(text.substr(0, failure.offset), cp932, ignored)) ListCp932(cp932, listing);
    if (failure.code_point >= 0) {
      listing.Character(static_cast<char32_t>(failure.code_point));
    } else {
      listing.NotText(text.substr(failure.offset, failure.length), in_codec.Name());
    }
    text.remove_prefix(failure.offset + failure.length);
  }
}

void ListCodes(std::string_view text, lines::AskedKind kind, codepage::TextCodec& in_codec, ShowListing& listing) {
  constexpr std::string_view kBetween = " \t\r\n";
  for (std::size_t start = text.find_first_not_of(kBetween); start != std::string_view::npos;
       start = text.find_first_not_of(kBetween, start)) {
    const std::size_t end = std::min(text.find_first_of(kBetween, start), text.size());
    const std::string_view token = text.substr(start, end - start);
    start = end;
    std::string cp932;
    codepage::TextFailure failure;
    if (vcl::IsAscii(token)) {
      listing.Code(kind, token);
    } else if (in_codec.ToCp932(token, cp932, failure)) {
      listing.Code(kind, cp932);
    } else {
      listing.NotText(token.substr(failure.offset, failure.length), in_codec.Name());
    }
  }
}

namespace {

// Lists standard input `in` (text of `codec`) through `list`, a line at a time (no byte of a character of these
// encodings is a line feed) as its bytes come: the lines of each read are listed and written
// before the next read waits for more, and each read's bytes are looked at once, so that a long
// line costs time in proportion to its size. A UTF-8 input's byte order mark is skipped as the
// other commands skip it. Returns the exit status of reading: kExitUsage, with the message on
// `err`, where the input cannot be read (what was read before is listed), else kExitOk.
// Stops reading where the output cannot be written (the caller's Finish then tells).
template <class List>
int ListInput(std::FILE* in, codepage::TextCodec& codec, List list, ShowListing& listing, lines::Output& err) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const int fd = fileno(in);
  const std::unique_ptr<char[]> chunk(new char[kHeld]);
  std::string pending;                // the start of a line whose end has not been read yet
  bool at_start = codec.ReadsUtf8();  // whether a byte order mark may still come
  int error_number = 0;
  // The header line at once.
  if (!listing.Finish()) return kExitOk;
  for (;;) {
    const long n = ReadSome(fd, chunk.get(), kHeld);
    if (n < 0) error_number = errno;
    if (n <= 0) break;
    std::string_view bytes(chunk.get(), static_cast<std::size_t>(n));
    if (at_start) {
      // The first bytes wait until they tell whether they are the mark.
      pending.append(bytes);
      if (pending.size() < kByteOrderMark.size() && kByteOrderMark.substr(0, pending.size()) == pending) continue;
      at_start = false;
      if (pending.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) pending.erase(0, kByteOrderMark.size());
      bytes = std::string_view();
      const std::size_t end = pending.rfind('\n');
      if (end != std::string::npos) {
        list(std::string_view(pending).substr(0, end + 1));
        pending.erase(0, end + 1);
      }
    }
    const std::size_t end = bytes.rfind('\n');
    if (end != std::string_view::npos) {
      if (pending.empty()) {
        list(bytes.substr(0, end + 1));
      } else {
        pending.append(bytes.substr(0, end + 1));
        list(pending);
        pending.clear();
      }
      bytes.remove_prefix(end + 1);
    }
    pending.append(bytes);
    if (!listing.Finish()) return kExitOk;
  }
  // What is left: a last line without a line feed, or the first bytes of a mark cut short.
  list(pending);
  if (error_number == 0) return kExitOk;
  listing.Finish();
  err.Write(FileError("-", error_number));
  return kExitUsage;
}

}  // namespace

int Show(const Options& options, const std::vector<std::string>& operands, codepage::TextCodec& operand_codec,
         codepage::TextCodec& codec, std::FILE* in, lines::Output& out, lines::Output& err) {
  ShowListing listing(options.tsv, codec, out, options.columns);
  auto list = [&](std::string_view text, codepage::TextCodec& text_codec) {
    if (options.codes) {
      ListCodes(text, options.asked, text_codec, listing);
    } else {
      ListText(text, text_codec, listing);
    }
  };
  int status = kExitOk;
  if (!operands.empty()) {
    for (const std::string& operand : operands) list(operand, operand_codec);
  } else {
    status = ListInput(
        in, codec, [&](std::string_view text) { list(text, codec); }, listing, err);
  }
  if (!listing.Finish()) {
    err.Write(OutputError());
    return kExitUsage;
  }
  if (status != kExitOk) return status;
  return listing.Failed() ? kExitConversionFailed : kExitOk;
}

namespace {

#ifdef _WIN32
std::string Utf8OfWide(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// The arguments in UTF-8: the command line's UTF-16 form split as CommandLineToArgvW splits it
// (shell32 is loaded only here), or, should that give another count than the C runtime's,
// the C runtime's own, from the ANSI code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
    const auto split = reinterpret_cast<Split>(reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")));
    int n = 0;
    LPWSTR* wide = split ? split(GetCommandLineW(), &n) : nullptr;
    if (wide && n == argc) {
      for (int i = 0; i < n; ++i) args.push_back(Utf8OfWide(wide[i]));
    }
    if (wide) LocalFree(wide);
    FreeLibrary(shell);
  }
  if (static_cast<int>(args.size()) == argc) return args;
  args.clear();
  for (int i = 0; i < argc; ++i) {
    const int n = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, argv[i], -1, wide.data(), n);
    args.push_back(Utf8OfWide(wide.c_str()));
  }
  return args;
}
#endif

}  // namespace

int ShowMain(const Options& options, codepage::TextCodec& codec, int argc, char** argv) {
  FileOutput out(stdout), err(stderr);
#ifdef _WIN32
  const std::vector<std::string> args = Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  const Parsed again = ParseArguments(argc, pointers.data());
  const auto utf8 = codepage::MakeUtf8Codec();
  return Show(options, again.options.operands, *utf8, codec, stdin, out, err);
#else
  (void)argc;
  (void)argv;
  return Show(options, options.operands, codec, codec, stdin, out, err);
#endif
}

}  // namespace quill
