#pragma once
// Reading many small pieces of a project file at once, as opening a local project does with
// its local headers: one system call per piece would cost more than the reading itself.
#include <span>
#include <vector>

#include "format/verzeichnis.hpp"
#include "lesedienst/projekt.hpp"

namespace lesedienst {

// Hands the pieces to the kernel in batches through io_uring and returns which of them it
// filled completely. Empty when the system offers no io_uring (old kernels, sandboxes).
std::vector<bool> lies_im_ring(int fd, std::span<const rvformat::Lesung> lesungen);

// The source as a reader of many pieces. For a local file the pieces go through the ring;
// any piece it did not fill is read again by itself, so a failure carries the same text as
// a single read would.
rvformat::Sammelleser sammelleser_von(const Datenquelle& quelle);

}  // namespace lesedienst
