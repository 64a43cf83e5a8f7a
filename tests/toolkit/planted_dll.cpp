// A DLL that stands for one planted beside a program: the DLL search test looks for it in
// the test program's own folder.
extern "C" __declspec(dllexport) int PlantedLibrary() {
  return 1;
}
