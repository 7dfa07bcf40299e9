#pragma once

// Starting a load test: the CA bundle as a private temporary file, the cookie jar as
// cookie-file lines, the shard plan, and the run on its own thread "load-conductor".
// Answers once the run is under way; the run's thread then sends its messages.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/cookie_store.h"
#include "db/load_run_store.h"
#include "http/ca_bundle.h"
#include "load/load_plan.h"
#include "load/shard_plan.h"
#include "network/network_settings.h"
#include "support/result.h"

namespace lk::load {

// The most users a run has inside the application; more go to crew processes, one per 150.
constexpr std::uint64_t in_process_users = 100;

struct RunCallbacks {
    // One progress message (a tick, or the end last) as compact JSON text.
    std::function<void(bool end, std::string message)> progress;
    // Stores the finished run; the failure's text.
    std::function<std::optional<std::string>(db::LoadRunRow)> store;
    // The user's secret values, hidden in the error samples the run keeps.
    std::vector<std::string> secrets;
};

Result<SharedShardPlan, std::string> run_load_test(LoadPlan plan, network::NetworkPtr network,
    std::vector<db::Cookie> jar, RunCallbacks callbacks, http::CaBundleCache& ca_bundles);

// Writes the bundle to a new "larkspire-load-{uuid}.pem" in the temporary folder, made
// with O_EXCL and mode 0600; removed when the returned owner goes.
Result<std::unique_ptr<TempCaFile>, std::string> write_run_ca_file(const std::string& bundle);

} // namespace lk::load
