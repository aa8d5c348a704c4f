/*
 * libFuzzer's per-input entry point; it passes each input to FuzzLoaders.
 */
#include "fuzz/loaders_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    halcyrix::test::FuzzLoaders(data, size);
    return 0;
}
