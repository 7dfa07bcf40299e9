/*
 * Keeps running totals per example and per import: start_example resets the first kind, charge
 * adds to both or to neither, and finish_example turns a refusal into one counted cut.
 */
#include "importers/openapi/example_budget.h"

namespace lk::openapi {

void ExampleBudget::start_example()
{
    m_example_nodes = 0;
    m_example_bytes = 0;
    m_current_cut = false;
}

bool ExampleBudget::charge(std::size_t nodes, std::size_t bytes)
{
    // After one refusal every later charge of this example fails, even a small one that would fit.
    if (m_current_cut)
        return false;
    bool fits = m_example_nodes + nodes <= m_limits.nodes_per_example &&
        m_example_bytes + bytes <= m_limits.bytes_per_example && m_import_nodes + nodes <= m_limits.nodes_per_import &&
        m_import_bytes + bytes <= m_limits.bytes_per_import;
    if (!fits) {
        m_current_cut = true;
        return false;
    }
    m_example_nodes += nodes;
    m_example_bytes += bytes;
    m_import_nodes += nodes;
    m_import_bytes += bytes;
    return true;
}

bool ExampleBudget::charge_copy(std::size_t bytes)
{
    if (m_import_bytes + bytes > m_limits.bytes_per_import) {
        // A refused copy is counted at once, without finish_example.
        ++m_cut_examples;
        return false;
    }
    m_import_bytes += bytes;
    return true;
}

void ExampleBudget::finish_example()
{
    if (m_current_cut)
        ++m_cut_examples;
    m_current_cut = false;
}

} // namespace lk::openapi
