#include "app/run.h"

#include "engine/outcome.h"
#include "front/mainstu1.h"
#include "platform/platform.h"

namespace app {

int RunSetup() {
  toolkit::Application->CreateForm<front::TInstF1>(platform::ProgramPath(), SetupProduct());
  toolkit::Application->Run();
  return static_cast<int>(engine::Outcome);
}

}  // namespace app
