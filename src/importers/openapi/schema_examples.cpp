/*
 * Builds sample JSON values from the schemas of an OpenAPI document, and merges a schema's
 * properties with those of its `allOf` members. An outermost call goes through outermost_example,
 * which opens an allowance on the context's budget, looks for a kept example and otherwise runs
 * ExampleMaker. The maker recurses from `make` through make_resolved and by_type into objects and
 * arrays, and returns to `make` for their child schemas. Budget and kept examples live in the
 * context and are shared between calls, while the reference path follows one branch at a time.
 * Where depth, path or budget ends a branch, null stands in its place.
 */
#include "importers/openapi/schema_examples.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "importers/openapi/json_access.h"

namespace lk::openapi {

namespace {

// Depth starts at 0 and the test is `depth > max_depth`, so levels 0 to 12 are made and level 13
// gives null.
constexpr int max_depth = 12;
constexpr std::size_t max_properties = 200;
// What one member of a made object costs beside its key.
constexpr std::size_t node_bytes = 8;

// An estimate for the budget, not real memory: every value counts as one node, and bytes add up
// node_bytes per node plus the lengths of keys and string values.
struct ValueSize {
    std::size_t nodes = 0;
    std::size_t bytes = 0;
};

// The size of a value, counted up to just past `node_cap` nodes.
ValueSize value_size(const Json& value, std::size_t node_cap)
{
    // For {"a": "xy"} this gives 2 nodes and 8 + 1 + 8 + 2 = 19 bytes. A value above the cap stops
    // at node_cap + 1 nodes, which is enough to show that it is too large without walking the
    // rest.
    ValueSize size;
    std::vector<const Json*> pending {&value};
    while (!pending.empty() && size.nodes <= node_cap) {
        const Json* current = pending.back();
        pending.pop_back();
        ++size.nodes;
        size.bytes += node_bytes;
        if (current->is_string())
            size.bytes += current->get_ref<const std::string&>().size();
        if (current->is_object())
            for (const auto& [key, child] : current->get_ref<const Json::object_t&>()) {
                size.bytes += key.size();
                pending.push_back(&child);
            }
        else if (current->is_array())
            for (const auto& child : *current)
                pending.push_back(&child);
    }
    return size;
}

// The view points into `schema` or at a literal, so it must not outlive the schema. It is empty
// when nothing tells the type, and by_type then falls through to null.
std::string_view type_name(const Json& schema)
{
    const Json* type = member(schema, "type");
    if (type && type->is_string())
        return type->get_ref<const std::string&>();
    // A list of types takes the first one that is not "null": ["null", "integer"] gives "integer",
    // while ["null"] or an empty list gives "null".
    if (type && type->is_array()) {
        for (const auto& element : *type)
            if (element.is_string() && element.get_ref<const std::string&>() != "null")
                return element.get_ref<const std::string&>();
        return "null";
    }
    // Without a usable `type` the shape decides. `allOf` counts as an object because object_of is
    // where its members are merged.
    if (has_member(schema, "properties") || has_member(schema, "allOf"))
        return "object";
    if (has_member(schema, "items"))
        return "array";
    return {};
}

std::string string_sample(const Json& schema)
{
    static const std::unordered_map<std::string_view, std::string_view> samples = {
        {"uri", "https://example.com/"},
        {"url", "https://example.com/"},
        {"hostname", "example.com"},
        {"email", "user@example.com"},
        {"date", "2024-01-31"},
        {"time", "12:00:00"},
        {"date-time", "2024-01-31T12:00:00Z"},
        {"uuid", "3fa85f64-5717-4562-b3fc-2c963f66afa6"},
        {"ipv4", "192.0.2.1"},
        {"ipv6", "2001:db8::1"},
        {"byte", ""},
        {"binary", ""},
        {"password", ""},
    };
    // An unknown format is no error; it ends in the same plain sample as a missing one.
    if (const std::string* format = text_member(schema, "format"))
        if (auto found = samples.find(*format); found != samples.end())
            return std::string(found->second);
    return "string";
}

// Collects into one list; `visited` holds the `allOf` references met in the whole
// call. A referenced member is collected once: a second visit would add no name
// that is not there yet, and a cycle of `allOf` references ends.
class PropertyCollector {
public:
    PropertyCollector(OpenApiContext& context, std::unordered_set<std::string>& visited)
        : m_context(context), m_visited(visited)
    {
    }

    // The `allOf` members go first so that the schema's own properties can override them and still
    // keep the earlier position. With a, b from `allOf` and own b, c the list is a, b, c, where b
    // is the schema's own. The list holds pointers into the schemas, which therefore have to
    // outlive it.
    void collect(const Json& schema)
    {
        if (!schema.is_object())
            return;
        if (const Json* all_of = array_member(schema, "allOf"))
            for (const auto& part : *all_of)
                collect_member(part);
        if (const Json* properties = object_member(schema, "properties"))
            for (const auto& [name, property] : properties->get_ref<const Json::object_t&>()) {
                ++m_work;
                set(name, &property);
            }
    }

    // Moves the list out but leaves m_positions as it was, so the collector must not collect again
    // afterwards.
    PropertyList take() { return std::move(m_list); }
    // The members and properties looked at, the collection's cost.
    std::size_t work() const { return m_work; }

private:
    // Among `allOf` members the first definition of a name wins.
    void collect_member(const Json& part)
    {
        // Counted before the visited test, so a repeated reference still adds to the cost.
        ++m_work;
        if (const std::string* ref = text_member(part, "$ref"); ref && !m_visited.insert(*ref).second)
            return;
        const Json* resolved = resolve_reference(m_context, part);
        if (!resolved || !resolved->is_object())
            return;
        // The member gets a list of its own because `set` overrides. In one shared list the own
        // properties of a second member would replace those of the first, and the first definition
        // has to win. The visited set stays shared, which is what ends cycles across nesting
        // levels.
        PropertyCollector inner(m_context, m_visited);
        inner.collect(*resolved);
        m_work += inner.m_work;
        for (auto& [name, property] : inner.m_list)
            if (!m_positions.contains(name))
                append(std::move(name), property);
    }

    // The schema's own properties override in place.
    void set(const std::string& name, const Json* property)
    {
        if (auto found = m_positions.find(name); found != m_positions.end())
            m_list[found->second].second = property;
        else
            append(name, property);
    }

    void append(std::string name, const Json* property)
    {
        // The position is the size before the append, and the map copies `name` before the next
        // line moves it. Swapping the two lines would break both.
        m_positions.emplace(name, m_list.size());
        m_list.emplace_back(std::move(name), property);
    }

    OpenApiContext& m_context;
    std::unordered_set<std::string>& m_visited;
    PropertyList m_list;
    std::unordered_map<std::string, std::size_t> m_positions;
    std::size_t m_work = 0;
};

// The properties and what collecting them cost.
std::pair<PropertyList, std::size_t> collect_with_work(OpenApiContext& context, const Json& schema)
{
    std::unordered_set<std::string> visited;
    PropertyCollector collector(context, visited);
    collector.collect(schema);
    return {collector.take(), collector.work()};
}

// Makes one value by recursion over a schema. It holds references to the context, the path and the
// budget, so several makers working on one context draw on the same budget.
class ExampleMaker {
public:
    ExampleMaker(OpenApiContext& context, ExampleUse use, std::vector<std::string>& ref_path)
        : m_context(context), m_use(use), m_ref_path(ref_path), m_budget(context.examples())
    {
    }

    Json make(const Json& schema, int depth)
    {
        if (depth > max_depth || m_budget.spent())
            return nullptr;
        // The path holds the references open on the current branch. If Node has a property `child`
        // that refers to Node, the result is {"child": null}. As the entry is popped after the
        // value is made, two sibling properties may both use the same reference in full.
        const std::string* ref = text_member(schema, "$ref");
        if (ref && std::find(m_ref_path.begin(), m_ref_path.end(), *ref) != m_ref_path.end())
            return nullptr;
        if (ref)
            m_ref_path.push_back(*ref);
        // Resolving a reference keeps the same depth; levels are used up by properties, items and
        // alternatives.
        Json value = make_resolved(resolve_reference(m_context, schema), depth);
        if (ref)
            m_ref_path.pop_back();
        return value;
    }

private:
    Json make_resolved(const Json* schema, int depth)
    {
        if (!schema || !schema->is_object())
            return nullptr;
        // Values given by the schema come before anything made up, in this order. An empty
        // `examples` or `enum` list has no first element and falls through to the next rule.
        for (std::string_view key : {"example", "default", "const"})
            if (const Json* given = member(*schema, key))
                return copied(*given);
        for (std::string_view key : {"examples", "enum"})
            if (const Json* list = array_member(*schema, key); list && !list->empty())
                return copied(list->front());
        // The first alternative stands for the whole schema, and properties written beside it are
        // not used. Going back through `make` applies the reference check to it, and the extra
        // level bounds alternatives nested in one another.
        for (std::string_view key : {"oneOf", "anyOf"})
            if (const Json* choices = array_member(*schema, key); choices && !choices->empty())
                return make(choices->front(), depth + 1);
        return by_type(*schema, type_name(*schema), depth);
    }

    Json by_type(const Json& schema, std::string_view type, int depth)
    {
        if (type == "object")
            return object_of(schema, depth);
        if (type == "array")
            return array_of(schema, depth);
        // Pays for the one node of a scalar; objects and arrays have paid for theirs in their own
        // methods. The text "string" thus asks for 1 node and 8 + 6 = 14 bytes in two charges.
        if (!m_budget.charge(1, node_bytes))
            return nullptr;
        if (type == "string")
            return charged_text(string_sample(schema));
        if (type == "integer" || type == "number") {
            const Json* minimum = member(schema, "minimum");
            return minimum ? copied(*minimum) : Json(0);
        }
        if (type == "boolean")
            return true;
        return nullptr;
    }

    Json object_of(const Json& schema, int depth)
    {
        Json object = Json::object();
        if (!m_budget.charge(1, node_bytes))
            return nullptr;
        // Collecting is charged too: wide `allOf` lists cost their length every time.
        auto [properties, work] = collect_with_work(m_context, schema);
        // The collection's work is charged as nodes without bytes, and for the whole list, before
        // it is cut to max_properties.
        if (!m_budget.charge(work, 0))
            return nullptr;
        if (properties.size() > max_properties)
            properties.resize(max_properties);
        const char* hidden_flag = m_use == ExampleUse::Response ? "writeOnly" : "readOnly";
        for (const auto& [name, property] : properties) {
            // The flag is looked up in the resolved schema, so one set inside a referenced schema
            // hides the property too.
            const Json* flag = member(resolved_or_null(m_context, *property), hidden_flag);
            if (flag && flag->is_boolean() && flag->get<bool>())
                continue;
            // Running out here keeps the properties made so far, where a refusal further up gives
            // null for the whole object.
            if (!m_budget.charge(1, node_bytes + name.size()))
                break;
            // The collector lists a name once, so no member is added twice. A null from `make` is
            // kept as the value, so the property still shows.
            append_new_member(object, name, make(*property, depth + 1));
        }
        return object;
    }

    Json array_of(const Json& schema, int depth)
    {
        if (!m_budget.charge(1, node_bytes))
            return nullptr;
        Json array = Json::array();
        if (const Json* items = member(schema, "items")) {
            // A null item is left out. A Node whose `children` is an array of Node gives
            // {"children": []} and not [null].
            Json item = make(*items, depth + 1);
            if (!item.is_null())
                array.push_back(std::move(item));
        }
        return array;
    }

    Json copied(const Json& value)
    {
        // Measured before it is copied, so a large value in the document is not duplicated just to
        // be refused.
        ValueSize size = value_size(value, m_budget_cap);
        return m_budget.charge(size.nodes, size.bytes) ? value : Json();
    }

    Json charged_text(std::string text) { return m_budget.charge(0, text.size()) ? Json(std::move(text)) : Json(); }

    OpenApiContext& m_context;
    ExampleUse m_use;
    std::vector<std::string>& m_ref_path;
    ExampleBudget& m_budget;
    // Bounds the measuring in `copied`. It must not be lower than the node limit the budget
    // enforces, or a value whose count was cut short could be accepted for less than its real
    // size.
    std::size_t m_budget_cap = ExampleLimits {}.nodes_per_example;
};

} // namespace

// Drops the collection's cost: callers from outside charge nothing to the example budget.
PropertyList collect_properties(OpenApiContext& context, const Json& schema)
{
    return collect_with_work(context, schema).first;
}

// Continues in the allowance that is already open; it neither starts nor finishes an example.
Json example_from_schema(
    OpenApiContext& context, const Json& schema, ExampleUse use, int depth, std::vector<std::string>& ref_path)
{
    return ExampleMaker(context, use, ref_path).make(schema, depth);
}

namespace {

// A bare reference names the example made from it: its copies all over a document
// make one example. Other schemas are made each time.
std::optional<std::string> made_example_key(const Json& schema, ExampleUse use)
{
    // Any member beside `$ref` rules out a key. The use is part of the key because requests and
    // responses hide different properties, so "request #/components/schemas/Pet" and "response
    // #/components/schemas/Pet" are separate entries.
    if (!schema.is_object() || schema.size() != 1)
        return std::nullopt;
    const std::string* ref = text_member(schema, "$ref");
    if (!ref)
        return std::nullopt;
    return (use == ExampleUse::Request ? "request " : "response ") + *ref;
}

} // namespace

namespace {

// The outermost example: a kept one when the schema is a bare reference made before
// (its charge repeated), else made now and kept when it can be. Gives the kept entry,
// or none with the value in `made`.
OpenApiContext::MadeExample* outermost_example(OpenApiContext& context, const Json& schema, ExampleUse use, Json& made)
{
    ExampleBudget& budget = context.examples();
    auto& kept = context.made_examples();
    auto key = made_example_key(schema, use);
    // Each path out of this function has to reach finish_example once the value is settled.
    budget.start_example();
    // A repeat is charged at once; where that does not fit, it is made again and
    // cut where the making runs out, as the first one would have been.
    if (auto found = key ? kept.find(*key) : kept.end(); found != kept.end()) {
        if (budget.charge(found->second.nodes, found->second.bytes)) {
            budget.finish_example();
            return &found->second;
        }
        budget.start_example();
    }
    std::vector<std::string> ref_path;
    made = example_from_schema(context, schema, use, 0, ref_path);
    OpenApiContext::MadeExample* entry = nullptr;
    // An example cut short by the budget is not kept, or later uses would repeat the cut even
    // where there is room. An entry whose charge was refused above may still be there, hence
    // insert_or_assign, which also clears its old text. `made` is moved from here, so callers must
    // read the entry when one is returned.
    if (key && !budget.spent())
        entry = &kept.insert_or_assign(*key,
                         OpenApiContext::MadeExample {
                             std::move(made), budget.example_nodes(), budget.example_bytes(), std::nullopt})
                     .first->second;
    budget.finish_example();
    return entry;
}

} // namespace

Json example_from_schema(OpenApiContext& context, const Json& schema, ExampleUse use)
{
    Json made;
    if (const auto* kept = outermost_example(context, schema, use, made))
        return kept->value;
    return made;
}

std::string pretty_example_from_schema(OpenApiContext& context, const Json& schema, ExampleUse use)
{
    Json made;
    // The entry is not const because the text is stored in it on first use. Without an entry the
    // text is written anew at each call.
    auto* kept = outermost_example(context, schema, use, made);
    if (!kept)
        return pretty_json(made);
    if (!kept->pretty_text)
        kept->pretty_text = pretty_json(kept->value);
    return *kept->pretty_text;
}

} // namespace lk::openapi
