// Where the online ranking service is and the desktop's way to it: the
// address is --ranking-url's for its run, else the "Online ranking" setting
// (kept in outbox.db), else the build's default (ALIFTAXI_RANKING_URL);
// empty means the on-device board alone, and nothing is said of a network.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/cli.h"
#include "platform/online/online_ranking.h"
#include "platform/store/data_folder.h"
#include "platform/store/outbox_store.h"

namespace engine {

// The build's default address ("" when none was built in).
const char* built_in_ranking_url();

// The outbox when there is one to read (outbox.db exists, or a service is
// named by the command line or the build), else null.
std::unique_ptr<outbox_store> open_outbox_if_used(
    const cli_options& o, const std::shared_ptr<data_folder>& folder,
    const std::function<void(const std::string&)>& log);

// The address this run sends to.
std::string ranking_url_for(const cli_options& o, const outbox_store* outbox);

// The desktop client over libcurl and libsodium; null where the build has none (the browser's is
// its own).
std::unique_ptr<online_ranking> make_desktop_online(online_options options,
                                                    std::unique_ptr<outbox_store> outbox,
                                                    std::shared_ptr<data_folder> folder,
                                                    std::function<void(const std::string&)> log);

}  // namespace engine
