#pragma once
// Finding the game's shader containers inside a file of any kind: a dump
// written by the shader dump tool, or any other file of a dump folder.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace deridivevov {

// The size of a container's header; nothing shorter is a container.
constexpr size_t kContainerHeaderSize = 36;

struct ContainerLocation {
  size_t offset = 0;
  size_t size = 0;  // virtual plus physical size
};

// Every container in `bytes`, in file order. The scan looks at every fourth
// offset until it meets a container and goes on right after it. A container
// starts with the bytes 10 2A 11, its virtual and physical sizes add up to no
// more than the rest of the file, and its two reserved words are zero. The
// last 37 bytes of a file never start one. Two more checks keep a damaged
// header out: the sizes add up to at least a header (sizes of 0 would never
// move the scan on, and a shorter container leaves its own header fields
// outside it), and they are added without wrapping (a pair that overflows 32
// bits would pass as a small container whose header claims more bytes than
// the file holds).
std::vector<ContainerLocation> FindContainers(std::span<const uint8_t> bytes);

}  // namespace deridivevov
