/*
 * Downloads the picked Postman items in order and gathers their texts and failures into one
 * Downloads value. `download_picks` starts a Download that keeps itself alive: `next` reports
 * progress and calls `fetch`, the answer comes back to `settle`, and `settle` records it, advances
 * `m_next` and calls `next` again until `finish` hands the result over. One pick is handled at a
 * time, so the shared index and result carry no lock. The cancel flag is checked between these
 * steps and ends the run with a message instead of a result. The rest maps the pick, progress and
 * globals types to JSON.
 */
#include "postman_api/api_import.h"

#include <array>
#include <memory>
#include <set>

#include "postman_api/api_messages.h"

namespace lk::postman_api {

namespace {

std::string text_of(const Message& message, Lang lang) { return std::string(message.in(lang)); }

// The downloads of one import, one pick after another.
class Download : public std::enable_shared_from_this<Download> {
public:
    Download(PostmanClient client, std::vector<PostmanPick> picks, const CallRoad& road, ProgressEvent progress,
        DownloadsDone done)
        : m_client(std::move(client)), m_picks(std::move(picks)), m_road(road), m_progress(std::move(progress)),
          m_done(std::move(done))
    {
    }

    void next()
    {
        // Once a failure has halted the run, the picks left are recorded as failures with no call
        // and no progress event. With five picks and a halt at index 1, indexes 2, 3 and 4 are
        // marked here and `m_next` reaches 5.
        while (m_next < m_picks.size() && m_stopped) {
            fail(m_picks[m_next].name, text_of(texts::stopped_above, m_client.lang));
            ++m_next;
        }
        if (m_next == m_picks.size()) {
            finish();
            return;
        }
        const PostmanPick& pick = m_picks[m_next];
        m_progress(DownloadProgress {m_next, m_picks.size(), pick.name});
        if (cancelled())
            return;
        // Must stay the last step: the completion may already be running on a worker and changing
        // `m_next` when this returns.
        fetch(pick);
    }

private:
    bool cancelled()
    {
        // True means `m_done` has been called, so the caller must return at once or it would be
        // called twice.
        if (!m_road.cancel->load())
            return false;
        m_done(text_of(texts::cancelled, m_client.lang));
        return true;
    }

    void fail(const std::string& name, std::string message)
    {
        m_downloads.failures.push_back(importers::SkippedSource {name, std::move(message)});
    }

    void fetch(const PostmanPick& pick)
    {
        if (!is_postman_id(pick.uid))
            return settle(PostmanApiError {text_of(texts::not_an_id, m_client.lang), Reach::ItemOnly});
        // The callbacks hold this pointer, which keeps the Download alive after `download_picks`
        // has dropped its own.
        auto self = shared_from_this();
        auto settle_body = [self](GetResult body) { self->settle(std::move(body)); };
        if (pick.kind == "collection")
            return postman_get(m_client, api_path({"collections", pick.uid}), m_road, settle_body);
        if (pick.kind == "environment")
            return postman_get(m_client, api_path({"environments", pick.uid}), m_road, settle_body);
        if (pick.kind == "globals") {
            return postman_get_json(
                m_client, api_path({"workspaces", pick.uid, "global-variables"}), m_road, [self](JsonResult answer) {
                    if (answer.is_error())
                        return self->settle(answer.release_error());
                    self->settle(globals_document(answer.value()));
                });
        }
        settle(PostmanApiError {text_of(texts::unknown_kind, m_client.lang), Reach::ItemOnly});
    }

    void settle(GetResult result)
    {
        // Checked before the result, since a cancelled transfer also comes back as an error and
        // would otherwise be listed as a failed pick.
        if (cancelled())
            return;
        const std::string& name = m_picks[m_next].name;
        if (result.ok()) {
            m_downloads.documents.push_back(importers::NamedDocument {name, result.release_value()});
        } else {
            // An ItemOnly failure leaves this false, so the next pick is still tried.
            m_stopped = result.error().reach == Reach::Halt;
            fail(name, std::move(result.error().message));
        }
        ++m_next;
        next();
    }

    void finish()
    {
        if (cancelled())
            return;
        m_progress(DownloadProgress {m_picks.size(), m_picks.size(), ""});
        m_done(std::move(m_downloads));
    }

    PostmanClient m_client;
    std::vector<PostmanPick> m_picks;
    CallRoad m_road;
    ProgressEvent m_progress;
    DownloadsDone m_done;

    std::size_t m_next = 0;
    bool m_stopped = false;
    Downloads m_downloads;
};

} // namespace

// The name is not part of the key, so the first label wins: collection/a, globals/a, collection/a
// keeps the first two.
std::vector<PostmanPick> distinct_picks(std::vector<PostmanPick> picks)
{
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<PostmanPick> kept;
    for (auto& pick : picks) {
        if (seen.emplace(pick.kind, pick.uid).second)
            kept.push_back(std::move(pick));
    }
    return kept;
}

std::string globals_document(const Json& answer)
{
    GlobalsDocument document;
    // When the read fails, `values` keeps its default empty array, so a globals file is still
    // written.
    if (auto read = read_json_value<GlobalVariables>(answer); read.ok())
        document.values = std::move(read.value().values);
    return write_json_text(document);
}

void download_picks(PostmanClient client, std::vector<PostmanPick> picks, const CallRoad& road, ProgressEvent progress,
    DownloadsDone done)
{
    std::make_shared<Download>(std::move(client), std::move(picks), road, std::move(progress), std::move(done))->next();
}

} // namespace lk::postman_api

namespace lk {

namespace {

using postman_api::DownloadProgress;
using postman_api::GlobalsDocument;
using postman_api::GlobalVariables;

// The order here is also the order of the array form, [kind, uid, name], so moving a line changes
// what positional input means.
constexpr std::array postman_pick_fields {
    json_field<&postman_api::PostmanPick::kind>("kind", JsonPresence::Required),
    json_field<&postman_api::PostmanPick::uid>("uid", JsonPresence::Required),
    json_field<&postman_api::PostmanPick::name>("name", JsonPresence::Required),
};

constexpr std::array download_progress_fields {
    json_field<&DownloadProgress::done>("done", JsonPresence::Required),
    json_field<&DownloadProgress::total>("total", JsonPresence::Required),
    json_field<&DownloadProgress::name>("name", JsonPresence::Required),
};

constexpr std::array global_variables_fields {
    json_field<&GlobalVariables::values>("values"),
};

constexpr std::array globals_document_fields {
    json_field<&GlobalsDocument::name>("name", JsonPresence::Required),
    json_field<&GlobalsDocument::values>("values", JsonPresence::Required),
    json_field<&GlobalsDocument::scope>("_postman_variable_scope", JsonPresence::Required),
};

} // namespace

Result<postman_api::PostmanPick, JsonError> JsonCodec<postman_api::PostmanPick>::read(JsonSource& source)
{
    return read_json_record(source, "struct PostmanPick", postman_pick_fields, JsonPositional::Always);
}

void JsonCodec<postman_api::PostmanPick>::write(JsonSink& sink, const postman_api::PostmanPick& pick)
{
    write_json_record(sink, pick, postman_pick_fields);
}

LK_JSON_RECORD_CODEC(DownloadProgress, "struct DownloadProgress", download_progress_fields)
LK_JSON_RECORD_CODEC(GlobalVariables, "struct GlobalVariables", global_variables_fields)
LK_JSON_RECORD_CODEC(GlobalsDocument, "struct GlobalsDocument", globals_document_fields)

} // namespace lk
