// The libFuzzer entry of one target: the program fuzz_<name> runs the target PICTORUM_FUZZ_NAME on every input.
#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const fuzz::Target* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::setUp(argc, argv);
    g_target = fuzz::findTarget(QStringLiteral(PICTORUM_FUZZ_NAME));
    if (!g_target) {
        std::fprintf(stderr, "fuzz: no target %s\n", PICTORUM_FUZZ_NAME);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_target->run(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
