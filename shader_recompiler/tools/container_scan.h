#pragma once
// Finding the game's shader containers inside a file of any kind: a dump
// written by the shader dump tool, or any other file of a dump folder.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace deridivevov {

struct ContainerLocation {
  size_t offset = 0;
  size_t size = 0;  // virtual plus physical size
};

// Every container in `bytes`, in file order. The scan looks at every fourth
// offset until it meets a container and goes on right after it. A container
// starts with the bytes 10 2A 11, its virtual and physical sizes (added in 32
// bits) come to more than 0 and no more than the rest of the file, and its
// two reserved words are zero. The last 37 bytes of a file never start one.
// Nothing else of the header is checked here: a container whose sizes are
// damaged is refused by the recompiler, which reads no byte past the size
// found here.
std::vector<ContainerLocation> FindContainers(std::span<const uint8_t> bytes);

}  // namespace deridivevov
