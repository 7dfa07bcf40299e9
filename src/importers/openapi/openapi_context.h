#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "importers/openapi/example_budget.h"
#include "importers/openapi/json_pointer_index.h"
#include "support/json.h"

namespace lk::openapi {

// What a conversion tells the user about what it did not carry over.
enum class NoteKind {
    ExternalReference, // text: the reference as written
    NoServer,
    ServerOverrides, // count: operations whose own servers have no absolute address
    Webhooks, // count: webhooks and callbacks
    UnappliedAuth, // text: the label of the scheme
    CookieParameters, // count
    ExamplesCut, // count: example values cut short by the budget
    ReferenceLoops, // count: reference texts that loop or chain too deep
};

struct OpenApiNote {
    NoteKind kind = NoteKind::NoServer;
    std::string text;
    std::uint64_t count = 0;

    bool operator==(const OpenApiNote&) const = default;
};

// The shared state of one conversion: the working document (never changed), the
// notes in the order they were made and the variable names the collection declares.
// Not thread-safe: one conversion, one thread.
class OpenApiContext {
public:
    // Over a document the caller keeps alive and unchanged for the context's life.
    explicit OpenApiContext(const Json& document, ExampleLimits limits = {});
    // Over a document of its own (a rewritten copy).
    explicit OpenApiContext(Json&& document, ExampleLimits limits = {});
    OpenApiContext(const OpenApiContext&) = delete;
    OpenApiContext& operator=(const OpenApiContext&) = delete;

    const Json& document() const { return *m_document; }

    const std::vector<OpenApiNote>& notes() const { return m_notes; }
    std::vector<OpenApiNote> take_notes() { return std::move(m_notes); }
    void add_note(OpenApiNote note) { m_notes.push_back(std::move(note)); }

    const std::vector<std::string>& variable_names() const { return m_variable_names; }
    // Records the name once.
    void add_variable_name(std::string_view name);

    // The value at a JSON pointer ("" is the whole document); none when it points
    // at nothing.
    const Json* at_pointer(std::string_view pointer) { return m_index.find(pointer); }

    // Where the `$ref` text leads after one or more look-ups (cached per text).
    const Json* resolve_ref_text(const std::string& ref);

    ExampleBudget& examples() { return m_examples; }

    // An outermost example made whole from a reference, with what it was charged: the
    // same reference makes the same value again, so a later use repeats the charge only.
    struct MadeExample {
        Json value;
        std::size_t nodes = 0;
        std::size_t bytes = 0;
        std::optional<std::string> pretty_text; // the value as a JSON body, once asked for
    };
    std::unordered_map<std::string, MadeExample>& made_examples() { return m_made_examples; }
    std::size_t reference_loops() const { return m_loops.size(); }

private:
    const Json* follow_chain(const std::string& ref);
    const Json* look_up_once(const std::string& ref);

    Json m_owned;
    const Json* m_document;
    JsonPointerIndex m_index;
    std::vector<OpenApiNote> m_notes;
    std::vector<std::string> m_variable_names;
    std::unordered_set<std::string> m_external_noted;
    std::unordered_set<std::string> m_loops;
    std::unordered_map<std::string, const Json*> m_resolved;
    ExampleBudget m_examples;
    std::unordered_map<std::string, MadeExample> m_made_examples;
};

// The value a `$ref` chain leads to: the value itself when it is no reference,
// none (null) when the chain cannot be followed. A reference into another file
// leaves one note per text; no file, URL or network resource is ever read.
const Json* resolve_reference(OpenApiContext& context, const Json& value);
// The same, with null in place of none.
const Json& resolved_or_null(OpenApiContext& context, const Json& value);

// "{{name}}", the name recorded once in the context.
std::string variable_reference(OpenApiContext& context, std::string_view name);

// The text in which a document value goes into a request: null empty, texts as
// they are, arrays joined with ",", anything else as compact JSON.
std::string value_text(const Json& value);

} // namespace lk::openapi
