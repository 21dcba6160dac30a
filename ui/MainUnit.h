// Unit MainUnit: the main window, TForm1.
#pragma once

#include <cstdint>

#include "Forms.h"

class TForm1 : public vcl::TForm {
 public:  // components, bound by the window description
  vcl::TEdit* Edit1 = nullptr;
  vcl::TButton* Button1 = nullptr;
  vcl::TButton* Button2 = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TLabel* Label3 = nullptr;
  vcl::TButton* Button3 = nullptr;
  vcl::TEdit* Edit2 = nullptr;
  vcl::TEdit* Edit3 = nullptr;
  vcl::TEdit* Edit4 = nullptr;
  vcl::TRadioButton* RadioButton1 = nullptr;
  vcl::TRadioButton* RadioButton2 = nullptr;
  vcl::TImage* Image1 = nullptr;
  vcl::TMainMenu* MainMenu1 = nullptr;
  vcl::TMenuItem* N1 = nullptr;
  vcl::TMenuItem* Menu_hp = nullptr;
  vcl::TMenuItem* Menu_add = nullptr;
  vcl::TMenuItem* N4 = nullptr;
  vcl::TMenuItem* Menu_ver = nullptr;
  vcl::TMenuItem* N2 = nullptr;
  vcl::TMenuItem* DeskTop_set = nullptr;

 public:  // handlers, bound by the window description
  void Button1Click(vcl::TObject* Sender);
  void Button2Click(vcl::TObject* Sender);
  void Button3Click(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void FormCreate(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void RadioButton1Click(vcl::TObject* Sender);
  void Menu_hpClick(vcl::TObject* Sender);
  void Menu_addClick(vcl::TObject* Sender);
  void Menu_verClick(vcl::TObject* Sender);
  void DeskTop_setClick(vcl::TObject* Sender);

  // Writes a shortcut to the program into the folder `folder` selects (1: the desktop).
  void CreateShortcut(int folder);

 private:
  void ShowResult(std::string_view result);

 public:
  std::int32_t ClipFlg = 0;  // 1: every conversion copies its result to the clipboard
  vcl::AnsiString VerStr;    // the version text

  explicit TForm1(vcl::TComponent* Owner);

  // The window description: the form and every component, position, caption, font and handler.
  static const vcl::FormEntry& Description();
};

extern TForm1* Form1;
