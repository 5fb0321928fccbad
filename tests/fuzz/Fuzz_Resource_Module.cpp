// Fuzz target: Resource_Module on any file (the resource library and the
// add-on skin packs, which users download and copy around).
//
// Each input is written to a file in the target's own folder and opened as a
// module; then the names of every resource type the programs use are listed
// and every listed entry is read, once by its stored name and once with the
// name's case changed (lookups ignore ASCII case). It checks what the module
// promises: a listed name is there (Has), both spellings read the same bytes
// or both read none.
#include "Fuzz_Support.h"

#include "platform/Resource_Module.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The resource types the programs look up.
constexpr std::array<const char*, 5> Fuzz_Resource_Types = {"JPEG", "BITMAP", "TGA", "TXT_DATA", "SWF"};

std::string Fuzz_Swap_Case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Fuzz_Own_Folder().Path + "/module.bioTarvik";
  Fuzz_Write_File(path, data, size);
  std::string error;
  auto module = Resource_Module::Open(path, &error);
  if (!module) {
    Fuzz_Check(!error.empty(), "a module that does not open says why");
    return 0;
  }
  for (const char* type : Fuzz_Resource_Types) {
    for (const std::string& name : module->Names(type)) {
      Fuzz_Check(module->Has(type, name), "a listed resource is there");
      auto bytes = module->Read(type, name);
      auto other_case = module->Read(Fuzz_Swap_Case(type), Fuzz_Swap_Case(name));
      Fuzz_Check(bytes.has_value() == other_case.has_value() && (!bytes || *bytes == *other_case),
                 "a resource reads the same whatever the case of its type and name");
    }
  }
  return 0;
}
