// Application->CreateForm with a form of this process: the variable names the form from before
// its constructor runs, through the building of its window and OnCreate; when any of them throws,
// the variable is null again and the form and its window are gone.
#include <gtest/gtest.h>

#include <windows.h>

#include "Forms.h"

namespace {

enum class Failure { None, InConstructor, InOnCreate };

class TProbeForm;
TProbeForm* ProbeForm = nullptr;

// What the probe form saw of its variable, and where it is to fail.
struct Probe {
  Failure failure = Failure::None;
  bool namedInConstructor = false;
  bool namedInOnCreate = false;
  HWND windowInOnCreate = nullptr;
};
Probe probe;

class TProbeForm : public vcl::TForm {
 public:
  explicit TProbeForm(vcl::TComponent* owner) : TForm(owner, Description()) {
    probe.namedInConstructor = ProbeForm == this;
    if (probe.failure == Failure::InConstructor) throw vcl::Exception("the constructor fails");
  }

  void FormCreate(vcl::TObject* /*Sender*/) {
    probe.namedInOnCreate = ProbeForm == this;
    probe.windowInOnCreate = Handle();
    if (probe.failure == Failure::InOnCreate) throw vcl::Exception("OnCreate fails");
  }

  static const vcl::FormEntry& Description();
};

const vcl::FormEntry kProbeForm{
    .className = "TProbeForm", .name = "ProbeForm", .onCreate = vcl::Handler<&TProbeForm::FormCreate>};

const vcl::FormEntry& TProbeForm::Description() { return kProbeForm; }

class CreateForm : public ::testing::Test {
 protected:
  void SetUp() override { probe = Probe{}; }
  void TearDown() override {
    delete ProbeForm;
    ProbeForm = nullptr;
  }
};

TEST_F(CreateForm, NamesTheFormInItsVariableInTheConstructorAndInOnCreate) {
  vcl::Application->CreateForm(&ProbeForm);
  ASSERT_NE(ProbeForm, nullptr);
  EXPECT_TRUE(probe.namedInConstructor);
  EXPECT_TRUE(probe.namedInOnCreate);
  EXPECT_EQ(probe.windowInOnCreate, ProbeForm->Handle()) << "OnCreate ran before the window was built";
  EXPECT_TRUE(IsWindow(ProbeForm->Handle()));
  EXPECT_FALSE(IsWindowVisible(ProbeForm->Handle())) << "the new form is shown before Run";
}

TEST_F(CreateForm, LeavesTheVariableNullWhenTheConstructorThrows) {
  probe.failure = Failure::InConstructor;
  EXPECT_THROW(vcl::Application->CreateForm(&ProbeForm), vcl::Exception);
  EXPECT_TRUE(probe.namedInConstructor);
  EXPECT_EQ(ProbeForm, nullptr);
}

TEST_F(CreateForm, LeavesTheVariableNullAndDestroysTheWindowWhenOnCreateThrows) {
  probe.failure = Failure::InOnCreate;
  EXPECT_THROW(vcl::Application->CreateForm(&ProbeForm), vcl::Exception);
  EXPECT_EQ(ProbeForm, nullptr);
  ASSERT_NE(probe.windowInOnCreate, nullptr);
  EXPECT_FALSE(IsWindow(probe.windowInOnCreate));
  EXPECT_EQ(vcl::Application->MainForm(), nullptr) << "a form that failed became the main form";
}

}  // namespace
