#pragma once

#include <functional>
#include <map>

#include "importers/import_steps.h"
#include "importers/importer.h"

namespace lk::importers {

// Turns one recognised document into collections and environments through the writers.
using Converter = std::function<VoidResult(Importer&, const DocumentStep&)>;

// The converter of each document kind. A kind without one is recognised and
// reported as not imported yet.
class ConverterTable {
public:
    void add(DocumentKind kind, Converter converter) { m_converters[kind] = std::move(converter); }
    const Converter* find(DocumentKind kind) const
    {
        auto it = m_converters.find(kind);
        return it == m_converters.end() ? nullptr : &it->second;
    }

private:
    std::map<DocumentKind, Converter> m_converters;
};

// Every converter of this build, registered in one place.
ConverterTable default_converters();

// Replays the decoded steps in order into the writers, then imports the
// environments of .http files met on the way. Calls `progress` after each step.
VoidResult write_steps(Importer& importer, const DecodedImport& decoded, const ConverterTable& converters,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {});

} // namespace lk::importers
