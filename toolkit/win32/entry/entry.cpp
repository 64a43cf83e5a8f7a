// The entry point of the toolkit's GUI programs (setup.exe): the first code of the program,
// before the C runtime starts and with it every static constructor (the toolkit's backend
// among them). It limits the DLL search to the system folder first, so that nothing the
// program or the system's DLLs load later can come from the folder the program was started
// from, and then hands over to the C runtime's start of a GUI program.
#include "toolkit/win32/wintk.h"

extern "C" int WinMainCRTStartup();

// The linker makes this the entry point of a program that links `toolkit_win32_entry`.
extern "C" __attribute__((force_align_arg_pointer)) int ToolkitGuiEntry() {
  toolkit::win32::RestrictDllSearchToSystemFolder();
  return WinMainCRTStartup();
}
