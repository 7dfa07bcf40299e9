/*
 * Builds one collection document from a map of relative paths to file texts. The root definition
 * is parsed first, then the tree is walked from the root: `v3_folder_to_items` lists one directory
 * and calls `folder_entry` for each subfolder, which calls back for the level below. Broken folder
 * definitions and broken requests become notes, while a broken root definition ends the read. One
 * `V3ReadContext` passes through the whole walk and gathers notes and kept requests, so both are
 * taken out of it after the walk is done.
 */
#include "postman/v3_folder_reader.h"

#include <algorithm>
#include <set>

#include "postman/v3_auth_scripts.h"
#include "postman/v3_request_reader.h"
#include "yaml/yaml_json.h"

namespace lk::postman {

using yaml::YamlNode;

namespace {

constexpr std::string_view definition_file = ".resources/definition.yaml";
constexpr std::string_view request_suffix = ".request.yaml";
constexpr std::string_view collection_schema = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

const std::vector<std::string_view> collection_keys = {
    "$kind", "id", "name", "description", "variables", "scripts", "auth", "uses", "order"};
const std::vector<std::string_view> folder_keys = {"$kind", "id", "name", "description", "scripts", "auth", "order"};

// Separators plus one: "" is 0, "a" is 1 and "a/b" is 2.
std::size_t depth_of(const std::string& dir)
{
    return dir.empty() ? 0 : static_cast<std::size_t>(std::count(dir.begin(), dir.end(), '/')) + 1;
}

// Sets `auth` and `event` only when the conversion gave something, so a definition without them
// leaves no empty members in the document.
void add_auth_and_events(V3ReadContext& context, Json& object, const YamlNode& definition, const Place& place)
{
    Json auth = v3_auth_to_postman(context, yaml_member(&definition, "auth"), place);
    if (auth.is_object())
        object["auth"] = std::move(auth);
    Json events = v3_scripts_to_events(context, yaml_member(&definition, "scripts"), ScriptOwner::Definition, place);
    if (!events.empty())
        object["event"] = std::move(events);
}

// Builds the item of one subfolder, then its children. A folder needs no definition file: when it
// is missing or does not parse, `definition` stays an empty scalar, the directory name serves as
// the name, and the children are still read.
V3SortEntry folder_entry(
    V3ReadContext& context, const std::string& prefix, const std::string& subfolder, const Place& place)
{
    std::string dir = prefix + subfolder;
    std::string definition_path = dir + "/" + std::string(definition_file);
    YamlNode definition = YamlNode::scalar("");
    auto found = context.files.files.find(definition_path);
    if (found != context.files.files.end()) {
        auto loaded = yaml::load_yaml(found->second);
        if (loaded.ok())
            definition = loaded.release_value();
        else
            add_v3_note(context, place,
                V3Note {.kind = V3NoteKind::BrokenFile, .path = definition_path, .detail = loaded.error().message});
    }
    std::string name = given_name(&definition).value_or(subfolder);
    // The children's notes need the folder's own name at the end of their place, so the caller's
    // place is copied and extended. A parse failure above is noted at the parent's place, as no
    // name is known by then.
    Place folder_place = place;
    folder_place.push_back(name);
    note_unknown_v3_keys(context, definition, folder_keys, folder_place);
    Json folder = Json::object();
    if (auto id = yaml_member_text(&definition, "id"); !id.empty())
        folder["id"] = id;
    folder["name"] = name;
    if (auto description = yaml_member_text(&definition, "description"); !description.empty())
        folder["description"] = description;
    // This check ends the mutual recursion with `v3_folder_to_items`. A directory of 64 segments
    // is still listed; one of 65 gets a note and an empty `item` list, so nothing below it is
    // visited.
    if (depth_of(dir) > max_v3_folder_depth) {
        add_v3_note(context, folder_place,
            V3Note {.kind = V3NoteKind::BrokenFile,
                .path = dir,
                .detail = "folders are nested deeper than " + std::to_string(max_v3_folder_depth) + " levels"});
        folder["item"] = Json::array();
    } else {
        folder["item"] = v3_folder_to_items(context, dir, folder_place);
    }
    add_auth_and_events(context, folder, definition, folder_place);
    // Tests whether the file was found, not whether it parsed, so the text of a broken definition
    // is recorded too.
    if (found != context.files.files.end())
        folder["_postman_v3"] = {{"file", definition_path}, {"yaml", found->second}};
    return {given_order(&definition), name, std::move(folder)};
}

// Gives no entry when the text does not parse or the converter returns none. Unlike a folder with
// a broken definition, such a request is left out of the items.
std::optional<V3SortEntry> request_entry(V3ReadContext& context, const std::string& path, const std::string& dir,
    const std::string& text, const Place& place)
{
    auto loaded = yaml::load_yaml(text);
    if (loaded.is_error()) {
        add_v3_note(
            context, place, V3Note {.kind = V3NoteKind::BrokenFile, .path = path, .detail = loaded.error().message});
        return std::nullopt;
    }
    // For a file in the root `rfind` gives npos, and npos + 1 wraps to 0, so the whole path is the
    // file name. The caller has already matched the suffix, which keeps the size subtraction below
    // from underflowing: "a/Get.request.yaml" gives the stem "Get".
    std::string_view file_name = std::string_view(path).substr(path.rfind('/') + 1);
    std::string stem(file_name.substr(0, file_name.size() - request_suffix.size()));
    std::string name = given_name(&loaded.value()).value_or(stem);
    auto item = v3_request_file_to_item(context, loaded.value(), {path, text, dir, stem, name}, place);
    if (!item)
        return std::nullopt;
    return V3SortEntry {given_order(&loaded.value()), name, std::move(*item)};
}

// A list goes to the shared converter. A mapping is accepted as well, with a note, and each of its
// entries becomes a key and value row; any other shape gives an empty array, which the caller
// leaves out.
Json collection_variables(V3ReadContext& context, const YamlNode* node, const Place& place)
{
    if (node && node->is_sequence())
        return v3_variables_to_postman(context, *node, place);
    Json variables = Json::array();
    if (!node || !node->is_mapping())
        return variables;
    add_v3_note(context, place, V3Note {.kind = V3NoteKind::MapForList, .field = "variables"});
    for (const auto& entry : node->entries) {
        auto text = yaml::yaml_text(entry.value);
        // The value is written as a string in both cases: a nested list or mapping, which has no
        // plain text, becomes its JSON text.
        variables.push_back(
            {{"key", entry.key}, {"value", text ? *text : write_json(yaml::yaml_to_json(entry.value))}});
    }
    return variables;
}

// Runs once per read over the whole map. The directory listing skips the same paths silently,
// since it meets a path again at each level and would repeat the note.
void note_outside_paths(V3ReadContext& context, const Place& place)
{
    for (const auto& [path, text] : context.files.files) {
        if (!is_inside_path(path))
            add_v3_note(context, place,
                V3Note {.kind = V3NoteKind::BrokenFile, .path = path, .detail = "the path leads outside the folder"});
    }
}

} // namespace

Json v3_folder_to_items(V3ReadContext& context, const std::string& dir, const Place& place)
{
    std::string prefix = dir.empty() ? "" : dir + "/";
    std::set<std::string> subfolders;
    std::vector<const std::pair<const std::string, std::string>*> requests;
    const auto& files = context.files.files;
    // Keys that share a prefix lie next to each other in the ordered map, so the scan can stop at
    // the first key without it. The trailing slash in the prefix keeps "ab/x" out of the listing
    // of "a"; the root's empty prefix covers the whole map.
    for (auto it = files.lower_bound(prefix); it != files.end() && it->first.starts_with(prefix); ++it) {
        if (!is_inside_path(it->first))
            continue;
        std::string_view rest = std::string_view(it->first).substr(prefix.size());
        auto slash = rest.find('/');
        if (slash != std::string_view::npos) {
            // Directories with a leading dot, such as `.resources`, hold companion files and are
            // no folders of the collection. The set reduces the many files below one subfolder to
            // a single name: under "a/", both "a/b/x" and "a/b/c/y" give "b".
            if (!rest.starts_with('.'))
                subfolders.emplace(rest.substr(0, slash));
        } else if (rest.ends_with(request_suffix)) {
            // Points into the map, which must not change until the requests have been read below.
            requests.push_back(&*it);
        }
    }
    std::vector<V3SortEntry> entries;
    for (const auto& subfolder : subfolders)
        entries.push_back(folder_entry(context, prefix, subfolder, place));
    for (const auto* request : requests) {
        if (auto entry = request_entry(context, request->first, dir, request->second, place))
            entries.push_back(std::move(*entry));
    }
    // Folders and requests go through one sort together, so the result is not bound to list
    // folders first.
    sort_v3_entries(entries);
    Json items = Json::array();
    for (auto& entry : entries)
        items.push_back(std::move(entry.value));
    return items;
}

Result<V3FolderRead, yaml::YamlError> read_v3_folder(const V3FolderFiles& files)
{
    // A missing definition is parsed as empty text, and the name then falls back to `files.name`.
    // The TRY below is the one place where the read can fail.
    auto found = files.files.find(std::string(definition_file));
    std::string text = found == files.files.end() ? "" : found->second;
    YamlNode definition = TRY(yaml::load_yaml(text));
    std::string name = given_name(&definition).value_or(files.name);
    Place place {name};
    V3ReadContext context {.notes = {}, .kept_requests = {}, .files = files};
    for (const auto& [path, reason] : files.unreadable)
        add_v3_note(context, place, V3Note {.kind = V3NoteKind::BrokenFile, .path = path, .detail = reason});
    note_outside_paths(context, place);
    note_unknown_v3_keys(context, definition, collection_keys, place);

    Json info = Json::object();
    if (auto id = yaml_member_text(&definition, "id"); !id.empty())
        info["_postman_id"] = id;
    info["name"] = name;
    if (auto description = yaml_member_text(&definition, "description"); !description.empty())
        info["description"] = description;
    info["schema"] = collection_schema;

    Json document = {{"info", std::move(info)}};
    document["item"] = v3_folder_to_items(context, "", place);
    add_auth_and_events(context, document, definition, place);
    Json variables = collection_variables(context, yaml_member(&definition, "variables"), place);
    if (!variables.empty())
        document["variable"] = std::move(variables);
    // Must follow the walk, because `kept_requests` is filled while the request files are read.
    Json kept = {{"file", std::string(definition_file)}, {"yaml", text}};
    if (!context.kept_requests.empty())
        kept["requests"] = context.kept_requests;
    document["_postman_v3"] = std::move(kept);
    return V3FolderRead {std::move(document), std::move(context.notes)};
}

} // namespace lk::postman
