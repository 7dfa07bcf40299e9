// YAML text: the loader answers a node tree or an error within its limits.
#include "fuzz/fuzz_input.h"
#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lk::yaml::YamlLimits limits;
    limits.max_nodes = 100'000;
    limits.max_alias_bytes = 1u << 20;
    auto loaded = lk::yaml::load_yaml(lk::fuzz::as_text(data, size), limits);
    if (loaded.ok())
        (void)lk::yaml::yaml_to_json(loaded.value());
    return 0;
}
