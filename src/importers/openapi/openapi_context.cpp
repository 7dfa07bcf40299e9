/*
 * Finds where references lead and turns document values into text. A value without "$ref" passes
 * straight through; otherwise the cache is asked, then the chain is followed one look-up at a time
 * until a value is no reference. Local references go to the pointer index, others leave a note.
 * Results point into the document and last as long as it does.
 */
#include "importers/openapi/openapi_context.h"

#include "importers/openapi/json_access.h"

namespace lk::openapi {

namespace {

// A chain of this many references or more leads nowhere.
constexpr int max_reference_hops = 32;

// Expects a leading "#". Braces of path templates are decoded here, "~1" later by the index:
// "#/paths/~1a~1%7Bid%7D" becomes "/paths/~1a~1{id}".
std::string pointer_of_local_ref(std::string_view ref)
{
    std::string pointer(ref.substr(1));
    auto replace_all = [&pointer](std::string_view from, char to) {
        for (std::size_t at = pointer.find(from); at != std::string::npos; at = pointer.find(from, at + 1))
            pointer.replace(at, from.size(), 1, to);
    };
    replace_all("%7B", '{');
    replace_all("%7D", '}');
    return pointer;
}

const std::string* ref_text(const Json& value) { return text_member(value, "$ref"); }

} // namespace

OpenApiContext::OpenApiContext(const Json& document, ExampleLimits limits)
    : m_document(&document), m_index(document), m_examples(limits)
{
}

// m_owned is declared first, so it is filled before the pointer and the index refer to it. Both
// lead into this object itself, which therefore has to stay where it was built.
OpenApiContext::OpenApiContext(Json&& document, ExampleLimits limits)
    : m_owned(std::move(document)), m_document(&m_owned), m_index(m_owned), m_examples(limits)
{
}

void OpenApiContext::add_variable_name(std::string_view name)
{
    for (const auto& known : m_variable_names)
        if (known == name)
            return;
    m_variable_names.emplace_back(name);
}

const Json* OpenApiContext::resolve_ref_text(const std::string& ref)
{
    if (auto cached = m_resolved.find(ref); cached != m_resolved.end())
        return cached->second;
    // Failures are cached as null, so a broken or looping text is followed once.
    const Json* target = follow_chain(ref);
    m_resolved.emplace(ref, target);
    return target;
}

const Json* OpenApiContext::follow_chain(const std::string& ref)
{
    const std::string* current = &ref;
    for (int hops = 1; hops <= max_reference_hops; ++hops) {
        const Json* target = look_up_once(*current);
        if (!target)
            return nullptr;
        const std::string* next = ref_text(*target);
        // At the 32nd look-up even a plain value is refused, so the longest chain that resolves
        // has 31 references.
        if (!next && hops < max_reference_hops)
            return target;
        current = next;
    }
    // Running out of hops is recorded under the text the chain started from, not the link that
    // closes the loop.
    m_loops.insert(ref);
    return nullptr;
}

const Json* OpenApiContext::look_up_once(const std::string& ref)
{
    if (!ref.empty() && ref.front() == '#')
        return at_pointer(pointer_of_local_ref(ref));
    if (m_external_noted.insert(ref).second)
        add_note({.kind = NoteKind::ExternalReference, .text = ref});
    return nullptr;
}

const Json* resolve_reference(OpenApiContext& context, const Json& value)
{
    const std::string* ref = ref_text(value);
    return ref ? context.resolve_ref_text(*ref) : &value;
}

const Json& resolved_or_null(OpenApiContext& context, const Json& value)
{
    const Json* target = resolve_reference(context, value);
    return target ? *target : null_json();
}

std::string variable_reference(OpenApiContext& context, std::string_view name)
{
    context.add_variable_name(name);
    return "{{" + std::string(name) + "}}";
}

namespace {

// Nested arrays flatten, and a null element leaves its comma: [1,[2,null]] gives "1,2,".
void append_value_text(std::string& out, const Json& value)
{
    if (value.is_null())
        return;
    if (value.is_string()) {
        out += value.get_ref<const std::string&>();
        return;
    }
    if (value.is_array()) {
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            append_value_text(out, element);
        }
        return;
    }
    append_json(out, value);
}

} // namespace

std::string value_text(const Json& value)
{
    std::string out;
    append_value_text(out, value);
    return out;
}

} // namespace lk::openapi
