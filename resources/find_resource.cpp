// find_resource.cpp -- os::FindResource over the table the build compiles in (resources/embed.cmake).
#include <cstring>

#include "platform/os.h"
#include "resources/embedded.h"

namespace os {

std::span<const uint8_t> FindResource(const char* AName) {
  for (size_t i = 0; i < EmbeddedResourceCount; ++i)
    if (std::strcmp(EmbeddedResources[i].Name, AName) == 0)
      return {EmbeddedResources[i].Data, EmbeddedResources[i].Size};
  return {};
}

}  // namespace os
