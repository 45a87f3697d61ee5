// The launch benchmark's game logic: an entry point and 20 MiB of read-only data around it.
#include "engine/runtime/CodeLoader.h"

__asm__(".pushsection .rodata.launch_bench_payload,\"a\",@progbits\n"
        ".balign 64\n"
        ".globl launch_bench_payload\n"
        "launch_bench_payload:\n"
        ".incbin \"" LAUNCH_BENCH_PAYLOAD "\"\n"
        ".popsection\n");

extern "C" const unsigned char launch_bench_payload[];

class GameEntry {
public:
    // Touches the data, so that the entry point is known to see it; the result tells the
    // benchmark that it ran.
    static int StartGame() { return launch_bench_payload[0] + 1; }
};

ENGINE_REGISTER_CLASS_WITH_METHODS(GameEntry, ENGINE_STATIC_METHOD(GameEntry, StartGame));
