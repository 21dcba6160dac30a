#include "MainUnit.h"

#include "HelpTexts.h"
#include "Settings.h"
#include "ShellCommands.h"
#include "Version.h"

using namespace vcl;

TForm1* Form1 = nullptr;

namespace {

// The window's description is laid out by hand, one control to a line or two, as a table reads.
// clang-format off
// "ＭＳ Ｐゴシック" is the proportional Gothic face of Japanese Windows, "ＭＳ ゴシック" the fixed-pitch one.
constexpr TFontEntry kFormFont{.name = "ＭＳ Ｐゴシック", .height = 12, .charset = kShiftJisCharset, .color = clWindowText};
constexpr TFontEntry kLabelFont{.name = "ＭＳ ゴシック", .height = 12, .charset = kShiftJisCharset, .color = clWindowText};
constexpr TFontEntry kRadioButton2Font{
    .name = "ＭＳ Ｐゴシック", .height = 12, .charset = kShiftJisCharset, .color = clRed, .bold = true};

using K = ComponentKind;

const ComponentEntry kComponents[] = {
    {.kind = K::Label, .name = "Label1", .caption = "ｼﾌﾄJISｺｰﾄﾞ  ", .left = 4, .top = 8, .width = 72, .height = 12,
     .font = &kLabelFont, .field = Field<&TForm1::Label1>},
    {.kind = K::Edit, .name = "Edit2", .left = 34, .top = 23, .width = 300, .height = 20, .tabOrder = 0,
     .field = Field<&TForm1::Edit2>},
    {.kind = K::Label, .name = "Label2", .caption = "JISｺｰﾄﾞ  ", .left = 4, .top = 58, .width = 54, .height = 12,
     .font = &kLabelFont, .field = Field<&TForm1::Label2>},
    {.kind = K::Edit, .name = "Edit3", .left = 34, .top = 73, .width = 300, .height = 20, .tabOrder = 1,
     .field = Field<&TForm1::Edit3>},
    {.kind = K::Label, .name = "Label3", .caption = "ﾌｧﾅｯｸｺｰﾄﾞ ", .left = 4, .top = 108, .width = 60, .height = 12,
     .font = &kLabelFont, .field = Field<&TForm1::Label3>},
    {.kind = K::Edit, .name = "Edit4", .left = 34, .top = 123, .width = 300, .height = 20, .tabOrder = 2,
     .field = Field<&TForm1::Edit4>},
    {.kind = K::Image, .name = "Image1", .left = 128, .top = 152, .width = 49, .height = 33, .picture = "IMAGE1",
     .field = Field<&TForm1::Image1>},
    {.kind = K::Edit, .name = "Edit1", .left = 36, .top = 194, .width = 300, .height = 20, .tabOrder = 8,
     .field = Field<&TForm1::Edit1>},
    {.kind = K::RadioButton, .name = "RadioButton1", .left = 14, .top = 194, .width = 17, .height = 17,
     .tabOrder = 6, .field = Field<&TForm1::RadioButton1>, .onClick = Handler<&TForm1::RadioButton1Click>},
    {.kind = K::RadioButton, .name = "RadioButton2", .caption = "変換後ｸﾘｯﾌﾟﾎﾞｰﾄﾞに移動無し　　", .left = 14,
     .top = 224, .width = 320, .height = 17, .tabOrder = 7, .font = &kRadioButton2Font,
     .field = Field<&TForm1::RadioButton2>, .onClick = Handler<&TForm1::RadioButton1Click>},
    {.kind = K::Button, .name = "Button1", .caption = "変換", .left = 12, .top = 258, .width = 70, .height = 25,
     .tabOrder = 3, .field = Field<&TForm1::Button1>, .onClick = Handler<&TForm1::Button1Click>},
    {.kind = K::Button, .name = "Button2", .caption = "クリアー", .left = 92, .top = 258, .width = 70, .height = 25,
     .tabOrder = 4, .field = Field<&TForm1::Button2>, .onClick = Handler<&TForm1::Button2Click>},
    {.kind = K::Button, .name = "Button3", .caption = "終了", .left = 172, .top = 258, .width = 70, .height = 25,
     .tabOrder = 5, .field = Field<&TForm1::Button3>, .onClick = Handler<&TForm1::Button3Click>},

    {.kind = K::MainMenu, .name = "MainMenu1", .field = Field<&TForm1::MainMenu1>},
    {.kind = K::MenuItem, .name = "N1", .caption = "ヘルプ", .parent = "MainMenu1", .field = Field<&TForm1::N1>},
    {.kind = K::MenuItem, .name = "Menu_hp", .caption = "ホームページ", .parent = "N1",
     .field = Field<&TForm1::Menu_hp>, .onClick = Handler<&TForm1::Menu_hpClick>},
    {.kind = K::MenuItem, .name = "Menu_add", .caption = "メール", .parent = "N1", .field = Field<&TForm1::Menu_add>,
     .onClick = Handler<&TForm1::Menu_addClick>},
    {.kind = K::MenuItem, .name = "N4", .caption = "-", .parent = "N1", .field = Field<&TForm1::N4>},
    {.kind = K::MenuItem, .name = "Menu_ver", .caption = "バージョン", .parent = "N1",
     .field = Field<&TForm1::Menu_ver>, .onClick = Handler<&TForm1::Menu_verClick>},
    {.kind = K::MenuItem, .name = "N2", .caption = "その他", .parent = "MainMenu1", .field = Field<&TForm1::N2>},
    {.kind = K::MenuItem, .name = "DeskTop_set", .caption = "ﾃﾞｨｽｸﾄｯﾌﾟにｼｮｰﾄｶｯﾄ作成", .parent = "N2",
     .field = Field<&TForm1::DeskTop_set>, .onClick = Handler<&TForm1::DeskTop_setClick>},
};
// clang-format on

const FormEntry kForm1{
    .className = "TForm1",
    .name = "Form1",
    .caption = "各コードからTessavin ",
    .left = 420,
    .top = 231,
    .clientWidth = 362,
    .clientHeight = 290,
    .pixelsPerInch = 96,
    .font = kFormFont,
    .color = clBtnFace,
    .borderStyle = TBorderStyle::bsSingle,
    .borderIcons = biSystemMenu | biMinimize,
    .menu = "MainMenu1",
    .onCreate = Handler<&TForm1::FormCreate>,
    .onShow = Handler<&TForm1::FormShow>,
    .onCloseQuery = Handler<&TForm1::FormCloseQuery>,
    .components = kComponents,
};

}  // namespace

const FormEntry& TForm1::Description() { return kForm1; }

TForm1::TForm1(TComponent* Owner) : TForm(Owner, Description()) { VerStr = ""; }

// The window's position and the clipboard choice from the settings file, applied as read: no
// range check, no test against the screen.
void TForm1::FormCreate(TObject* /*Sender*/) {
  const settings::WindowSettings values = settings::Read(settings::SettingsPath(Application->ExeName()));
  SetTopLeft(values.left, values.top);
  ClipFlg = values.flg;
}

// Every close request writes all three values; a refused write raises, which keeps the window
// open, and the next request tries all three again. CanClose is left as it is.
void TForm1::FormCloseQuery(TObject* /*Sender*/, bool& /*CanClose*/) {
  settings::Write(settings::SettingsPath(Application->ExeName()),
                  settings::WindowSettings{.left = Left(), .top = Top(), .flg = ClipFlg});
}

// Show-time set-up: the radio button of the clipboard choice, the version and the caption.
void TForm1::FormShow(TObject* /*Sender*/) {
  if (ClipFlg == 0) {
    RadioButton2->SetChecked(true);
  } else if (ClipFlg == 1) {
    RadioButton1->SetChecked(true);
  }
  VerStr = QUILLAMOR_VERSION_TEXT;
  SetCaption(AnsiString("各コードからTessavin  Ver") + VerStr);
}

// Clear: empties the four boxes, then the focus goes to the Shift-JIS box.
void TForm1::Button2Click(TObject* /*Sender*/) {
  Edit1->SetText("");
  Edit2->SetText("");
  Edit3->SetText("");
  Edit4->SetText("");
  Edit2->SetFocus();
}

// Exit: the same close request as the close box.
void TForm1::Button3Click(TObject* /*Sender*/) { Close(); }

// The clipboard choice, handler of both radio buttons.
void TForm1::RadioButton1Click(TObject* /*Sender*/) {
  if (RadioButton1->Checked()) ClipFlg = 1;
  if (RadioButton2->Checked()) ClipFlg = 0;
}

// Help > home page: the maker's home page, opened by the shell's default handler.
void TForm1::Menu_hpClick(TObject* /*Sender*/) { shell::OpenAddress(shell::HpAddr); }

// Help > mail: a new message to the maker, started by the shell's default handler.
void TForm1::Menu_addClick(TObject* /*Sender*/) { shell::OpenAddress(shell::MailAddr); }

// Help > version: the shell's about box, owned by this window, with the application's icon.
void TForm1::Menu_verClick(TObject* /*Sender*/) {
  const AnsiString application = AnsiString(shell::kVersionPrefix) + VerStr;
  shell::ShowAboutBox(Handle(), application.c_str(), shell::NoticeStr, Application->Icon());
}

// Other > desktop shortcut.
void TForm1::DeskTop_setClick(TObject* /*Sender*/) { CreateShortcut(1); }

// The link to the running executable, its folder lookup owned by the application's own window.
void TForm1::CreateShortcut(int folder) {
  shell::CreateShortcut(Application->Handle(), folder, Application->ExeName());
}
