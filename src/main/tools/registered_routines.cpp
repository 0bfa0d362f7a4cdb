// Lists the code symbols that have a routine registered, per image: the
// main image as the program registers it (its own routines, the runtime's
// and the renderer's entries), and the module code under each of the eight
// libraries' descriptors, with the program's library routines handed out as
// the program hands them. The build's check of unreached calls reads the
// list.
//
//   orvane_registered_routines <output file>
//
// Each line: <image or library> <symbol name> [<version>], the version being
// given for a symbol registered through a table of versions: the index of
// the row's body that the library runs there.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

#include "generated/default/image.h"
#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/module_image.h"
#include "src/main/main_image.h"

namespace {

void List(std::ostream& out, const char* owner, const xrt::kit::GuestImage& image,
          const std::map<uint32_t, size_t>& versions) {
  const auto symbols = image.symbols();
  for (uint32_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].kind != xrt::kit::SymbolKind::kCode) continue;
    if (image.RoutineOf(xrt::kit::CodeSymbol{i}) == nullptr) continue;
    out << owner << ' ' << symbols[i].name;
    if (const auto version = versions.find(i); version != versions.end()) out << ' ' << version->second;
    out << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orvane_registered_routines <output file>\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  if (!out) {
    std::cerr << "orvane_registered_routines: cannot write " << argv[1] << "\n";
    return 1;
  }

  orvane::MainImageInfo();
  List(out, "default", orvane::main_image::ThisImage(), {});

  using namespace orvane::module;
  for (const BuildDescriptor* build :
       {&kSelaRuzareraBuild, &kSelaNormalBuild, &kTamoRuzareraBuild, &kTamoNormalBuild, &kAmbrelRuzareraBuild,
        &kAmbrelNormalBuild, &kVostikRuzareraBuild, &kVostikNormalBuild}) {
    SetBuild(*build);
    // The rows registered last hold their symbols.
    std::map<uint32_t, size_t> versions;
    for (const RoutineVersions* row : RoutineVersionRows()) versions[row->symbol().index] = row->Version(*build);
    List(out, build->library, ThisImage(), versions);
  }
  out.close();
  if (!out) {
    std::cerr << "orvane_registered_routines: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
