/*
 * Checks how folder, collection and variable documents are written and read, and what callers get
 * when stored text cannot be read. Three kinds of entry point are compared: some return the error,
 * some quietly return a default record or empty list, and the load functions return that default
 * together with the failure. Round trips run through text and through parsed Json, so both readers
 * have to agree with the writer. The last test applies the load rules to requests, auth and
 * scripts as well.
 */
#include <gtest/gtest.h>

#include "documents/folder_data.h"
#include "documents/stored_document.h"

namespace lk::documents {
namespace {

// The two texts differ only in type: a folder starts out with inherit, a collection with none.
const char* const inherit_auth =
    R"({"type":"inherit","bearerToken":"","basicUsername":"","basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header"})";
const char* const none_auth =
    R"({"type":"none","bearerToken":"","basicUsername":"","basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header"})";

TEST(FolderDocument, DefaultsWrittenExactly)
{
    EXPECT_EQ(write_folder_data(FolderData {}),
        std::string(R"({"description":"","auth":)") + inherit_auth + R"(,"scripts":{"prerequest":"","test":""}})");
    // Unlike a folder, a collection writes its variables list even when it is empty.
    EXPECT_EQ(write_collection_data(CollectionData {}),
        std::string(R"({"description":"","auth":)") + none_auth +
            R"(,"variables":[],"scripts":{"prerequest":"","test":""}})");
    EXPECT_EQ(parse_folder_data(write_folder_data(FolderData {})).value(), FolderData {});
    EXPECT_EQ(parse_collection_data(write_collection_data(CollectionData {})), CollectionData {});
}

TEST(FolderDocument, EveryDocumentReadsBackToItself)
{
    CollectionData collection;
    collection.description = "line\none";
    collection.auth = new_auth("bearer");
    collection.auth.bearer_token = "{{token}}";
    // Two variables share the key base and one has an empty key. They must come back in this
    // order, so variables behave as a list and not as a map by key.
    collection.variables = {
        {.key = "base", .value = "https://x", .description = "where"},
        {.key = "base", .value = "second", .enabled = false},
        {.key = "", .value = "empty key", .secret = true},
    };
    collection.scripts = {.prerequest = "a", .test = "b"};
    std::string text = write_collection_data(collection);
    // Only the first variable has a description, and only that one writes the key; enabled and
    // secret are written for all three, even at their defaults.
    EXPECT_NE(
        text.find(
            R"("variables":[{"key":"base","value":"https://x","enabled":true,"secret":false,"description":"where"},)"
            R"({"key":"base","value":"second","enabled":false,"secret":false},{"key":"","value":"empty key","enabled":true,"secret":true}])"),
        std::string::npos)
        << text;
    // This reader reports an error, where parse_collection_data would return a default record and
    // hide the reason.
    auto back = read_collection_document(text);
    ASSERT_TRUE(back.ok()) << back.error().display();
    EXPECT_EQ(back.value(), collection);
    EXPECT_EQ(write_collection_data(back.value()), text);
    EXPECT_EQ(read_collection_data(parse_json(text).value()).value(), collection);

    FolderData folder {.description = "f", .auth = new_auth("basic"), .scripts = {.prerequest = "", .test = "t"}};
    folder.auth.basic_username = "u";
    EXPECT_EQ(parse_folder_data(write_folder_data(folder)).value(), folder);
    EXPECT_EQ(read_folder_data(parse_json(write_folder_data(folder)).value()).value(), folder);

    EXPECT_EQ(parse_variables(write_variables(collection.variables)), collection.variables);
    EXPECT_EQ(write_variables({}), "[]");
    EXPECT_EQ(clone_variables(collection.variables), collection.variables);
}

TEST(FolderDocument, ReadingRules)
{
    EXPECT_EQ(parse_collection_data("{}").auth.type, "none");
    // Two defaults meet here. A missing auth key gives the collection's own none, while an auth
    // object that is present but empty takes the default type of the auth record, inherit.
    EXPECT_EQ(parse_collection_data(R"({"auth":{}})").auth.type, "inherit");
    EXPECT_EQ(read_collection_data(parse_json(R"({"auth":{}})").value()).value().auth.type, "inherit");
    EXPECT_EQ(read_collection_data(Json::object()).value().auth.type, "none");
    EXPECT_EQ(read_collection_data(parse_json(R"({"auth":null})").value()).error().message,
        "invalid type: null, expected struct Auth");
    EXPECT_EQ(parse_folder_data("{}").value().auth.type, "inherit");

    // A folder has no variables, so the key is skipped like an unknown one and is gone after the
    // next write.
    auto with_variables = parse_folder_data(R"({"description":"d","variables":[{"key":"a"}]})");
    ASSERT_TRUE(with_variables.ok());
    EXPECT_EQ(write_folder_data(with_variables.value()).find("variables"), std::string::npos);

    auto variable = parse_variables(R"([{"key":"a"}])");
    ASSERT_EQ(variable.size(), 1u);
    EXPECT_TRUE(variable[0].enabled);
    EXPECT_FALSE(variable[0].secret);
    std::string text;
    write_variable(variable[0], text);
    EXPECT_EQ(text, R"({"key":"a","value":"","enabled":true,"secret":false})");

    // Array items fill key, value, enabled, secret and description in that order. A short array
    // such as ["k2"] leaves the rest at their defaults, and a sixth item is an error.
    auto positional = parse_variables(R"([["k","v",false,true,"d"],["k2"]])");
    ASSERT_EQ(positional.size(), 2u);
    EXPECT_EQ(
        positional[0], (Variable {.key = "k", .value = "v", .enabled = false, .secret = true, .description = "d"}));
    EXPECT_EQ(positional[1], (Variable {.key = "k2"}));
    EXPECT_EQ(parse_variable_list(R"([["k","v",false,true,"d","x"]])").error().message, "trailing characters");

    // Nothing of a partly readable document survives.
    struct Case {
        const char* text;
        const char* failure;
    };
    // In the first row the bad value "yes" ends at column 62, long after description was read, yet
    // that description must not show up in the result.
    const Case unreadable[] = {
        {.text = R"({"description":"kept?","variables":[{"key":"a","enabled":"yes"}]})",
            .failure = "invalid type: string \"yes\", expected a boolean at line 1 column 62"},
        {.text = R"({"description":"kept?","variables":null})",
            .failure = "invalid type: null, expected a sequence at line 1 column 39"},
        {.text = R"({"description":"kept?"} trailing)", .failure = "trailing characters at line 1 column 25"},
        {.text = R"({"description":"a","description":"b"})",
            .failure = "duplicate field `description` at line 1 column 33"},
        {.text = R"("collection")",
            .failure = "invalid type: string \"collection\", expected struct CollectionData at line 1 column 12"},
    };
    for (const auto& c : unreadable) {
        // The same text takes both routes: one hides the failure behind a default record, the
        // other keeps it for the caller.
        EXPECT_EQ(parse_collection_data(c.text), CollectionData {}) << c.text;
        auto kept = load_collection_data(c.text);
        EXPECT_FALSE(kept.readable());
        ASSERT_TRUE(kept.failure.has_value());
        EXPECT_EQ(kept.failure->display(), c.failure) << c.text;
    }
    // parse_variables turns the failure into an empty list; parse_variable_list returns the error
    // instead.
    EXPECT_TRUE(parse_variables(R"([{"key":"a","enabled":"yes"}])").empty());
    EXPECT_EQ(parse_variable_list("null").error().message, "invalid type: null, expected a sequence");
    EXPECT_EQ(parse_variable_list("{}").error().message, "invalid type: map, expected a sequence");
    EXPECT_EQ(parse_folder_data("5").error().message, "invalid type: integer `5`, expected struct FolderData");
    EXPECT_EQ(parse_variable_list("[5]").error().message, "invalid type: integer `5`, expected struct Variable");
}

TEST(StoredDocument, StandInsKeepTheFailure)
{
    // The url is read before method fails, but the value handed back must be the complete default,
    // with nothing carried over from the url.
    auto request = load_request_data(R"({"url":"http://kept","method":null})");
    EXPECT_FALSE(request.readable());
    EXPECT_EQ(request.value, default_request_data());
    EXPECT_EQ(request.failure->display(), "invalid type: null, expected a string at line 1 column 34");

    auto good = load_request_data(R"({"url":"http://x"})");
    EXPECT_TRUE(good.readable());
    EXPECT_EQ(good.value.url, "http://x");

    auto folder = load_folder_data("not json");
    EXPECT_FALSE(folder.readable());
    EXPECT_EQ(folder.value, FolderData {});
    auto variables = load_variables("[{\"key\":1}]");
    EXPECT_FALSE(variables.readable());
    EXPECT_TRUE(variables.value.empty());
    auto auth = load_auth("[");
    EXPECT_FALSE(auth.readable());
    EXPECT_EQ(auth.value.type, "inherit");
    // A missing prerequest is filled by its default and is not a failure, so the result still
    // counts as readable.
    EXPECT_TRUE(load_scripts(R"({"test":"t"})").readable());
}

} // namespace
} // namespace lk::documents
