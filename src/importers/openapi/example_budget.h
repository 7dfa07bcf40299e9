#pragma once

#include <cstddef>
#include <cstdint>

namespace lk::openapi {

// How much example values one conversion may make: per example and in all.
struct ExampleLimits {
    std::size_t nodes_per_example = 20'000;
    std::size_t bytes_per_example = 1u << 20;
    std::size_t nodes_per_import = 4'000'000;
    std::size_t bytes_per_import = 128u << 20;
};

// The allowance of example generation. Every value made or copied is charged in
// nodes and bytes; once the example's or the import's allowance is spent the
// generator makes null where a value would go, and the example counts as cut.
class ExampleBudget {
public:
    explicit ExampleBudget(ExampleLimits limits) : m_limits(limits) { }

    // Starts the allowance of one example (one outermost call).
    void start_example();
    // Charges one value; false (and the example marked cut) when it does not fit.
    bool charge(std::size_t nodes, std::size_t bytes);
    bool spent() const { return m_current_cut; }
    // What the current example has been charged so far.
    std::size_t example_nodes() const { return m_example_nodes; }
    std::size_t example_bytes() const { return m_example_bytes; }
    // Ends the example: counts it when something in it was cut.
    void finish_example();

    // Charges a copy of an example already made (a request body repeated in a saved
    // example) to the import's bytes; false, and one more cut, when it does not fit.
    bool charge_copy(std::size_t bytes);

    std::uint64_t cut_examples() const { return m_cut_examples; }

private:
    ExampleLimits m_limits;
    std::size_t m_example_nodes = 0;
    std::size_t m_example_bytes = 0;
    std::size_t m_import_nodes = 0;
    std::size_t m_import_bytes = 0;
    bool m_current_cut = false;
    std::uint64_t m_cut_examples = 0;
};

} // namespace lk::openapi
