// The reliability child's kill switch: ends the process with SIGKILL at a chosen instant, as a
// phone killing the app would, so that the harness can check what the update leaves on disk.
//
//   HU_KILL_FRAME=N   at the start of frame N (KillSwitch::Frame, called by the child's loop)
//   HU_KILL_OP=K      at the K-th file-system change of the process: a write to a regular file,
//                     an fsync, a rename, an unlink, a truncation or a new folder, on any thread.
//                     When that change is a write to a temporary ("*.tmp"), a random first part
//                     of it (HU_KILL_SEED) is written first, as if the process died in the middle
//                     of writing a download, a list or the header.
//
// Without either variable it only counts: Operations() is the number of changes so far. The
// changes are caught by defining the C library's functions in the child executable (which links
// with exported symbols, so that the C++ library's calls reach them too) and making the system
// calls directly.
#pragma once

#include <cstdint>

namespace killswitch {

// Reads the variables; call once before anything else runs.
void Arm();
// Called at the start of each frame with its number (1 for the first).
void Frame(int64_t frame);
uint64_t Operations();

}  // namespace killswitch
