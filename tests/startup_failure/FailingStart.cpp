// Quillamor's start-up with a main form whose creation throws: the error box captioned with the
// application title is shown once and the program ends with exit code 0.
#include <windows.h>

#include "Startup.h"

namespace {

const vcl::FormEntry kFailingForm{.className = "TFailingForm", .name = "FailingForm"};

class TFailingForm : public vcl::TForm {
 public:
  explicit TFailingForm(vcl::TComponent* owner) : TForm(owner, kFailingForm) {
    throw vcl::Exception("TFailingForm cannot be created");
  }
};

TFailingForm* FailingForm = nullptr;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return app::Run([] { vcl::Application->CreateForm(&FailingForm); });
}
