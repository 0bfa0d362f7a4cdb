// Stands in for the program in the shader preparation's child runs. It
// appends what it was given (arguments, the package variable, its working
// folder) to the file named by FAKE_ORVANE_RECORD and acts as the plan file
// named by FAKE_ORVANE_PLAN says: key=value lines
//   dump_exit, dump_bins, dump_manifest ("0": none, "link": a link to a
//   manifest beside the dump folder), translate_exit, package_from,
//   package_link ("1": the package is a link to the copy beside it), hang
// ("dump" or "translate": never ends in that run).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> ReadPlan() {
  std::map<std::string, std::string> plan;
  const char* path = std::getenv("FAKE_ORVANE_PLAN");
  if (!path) return plan;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) plan[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return plan;
}

std::string Value(const std::string& argument, const std::string& prefix) {
  return argument.rfind(prefix, 0) == 0 ? argument.substr(prefix.size()) : std::string();
}

void HangForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> plan = ReadPlan();
  const char* package = std::getenv("XENOS_RECOMP_SPIRV_PACKAGE");
  if (const char* record = std::getenv("FAKE_ORVANE_RECORD")) {
    std::ofstream out(record, std::ios::app | std::ios::binary);
    out << "ARGS";
    for (int i = 1; i < argc; ++i) out << '\t' << argv[i];
    out << "\nENV\t" << (package ? package : "(unset)") << "\nCWD\t"
        << fs::current_path().filename().string() << '\n';
  }
  std::string dump, translate;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (dump.empty()) dump = Value(argument, "--orvane_pavik_dump_shaders=");
    if (translate.empty()) translate = Value(argument, "--orvane_pavik_translate=");
  }
  if (!dump.empty()) {
    if (plan["hang"] == "dump") HangForever();
    const int bins = std::atoi(plan["dump_bins"].c_str());
    for (int i = 0; i < bins; ++i) {
      std::ofstream(fs::path(dump) / ("shader_" + std::to_string(i) + ".bin")) << "container";
    }
    if (plan["dump_manifest"] == "link") {
      const fs::path manifest = fs::path(dump).parent_path() / "manifest.real";
      std::ofstream(manifest) << "hash\n";
      std::error_code error;
      fs::create_symlink(manifest, fs::path(dump) / "manifest.csv", error);
    } else if (plan["dump_manifest"] != "0") {
      std::ofstream(fs::path(dump) / "manifest.csv") << "hash\n";
    }
    return std::atoi(plan["dump_exit"].c_str());
  }
  if (!translate.empty()) {
    if (plan["hang"] == "translate") HangForever();
    if (package && !plan["package_from"].empty()) {
      std::error_code error;
      if (plan["package_link"] == "1") {
        const fs::path copy = fs::path(package).string() + ".real";
        fs::copy_file(plan["package_from"], copy, fs::copy_options::overwrite_existing, error);
        fs::create_symlink(copy, package, error);
      } else {
        fs::copy_file(plan["package_from"], package, fs::copy_options::overwrite_existing, error);
      }
    }
    return std::atoi(plan["translate_exit"].c_str());
  }
  if (plan["hang"] == "always") HangForever();
  return std::atoi(plan["exit"].c_str());
}
