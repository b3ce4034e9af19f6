/*
 * Settles where rankings are sent and builds the objects that send them. The outbox is opened
 * first, because ranking_url_for may read the saved address from it; the outbox then passes by
 * ownership into the client.
 */
#include "platform/host/online_setup.h"

#ifdef ALIFTAXI_ONLINE_DESKTOP
#include "platform/online_desktop/curl_transport.h"
#include "platform/online_desktop/sodium_identity.h"
#endif

namespace engine {

const char* built_in_ranking_url() { return ALIFTAXI_RANKING_URL; }

std::unique_ptr<outbox_store> open_outbox_if_used(
    const cli_options& o, const std::shared_ptr<data_folder>& folder,
    const std::function<void(const std::string&)>& log) {
  // The command line outweighs the build: --ranking-url none makes this false even when a default
  // address is built in.
  const bool named =
      o.ranking_url_given ? !o.ranking_url.empty() : built_in_ranking_url()[0] != '\0';
  // Without a data folder a named service still gets an outbox, held in memory.
  if (!folder) return named ? make_memory_outbox_store() : nullptr;
  // Checking first avoids opening a store for a player who has never had one.
  if (!named && folder->kind_of("outbox.db") == entry_kind::missing) return nullptr;
  return open_outbox_store(folder, log);
}

std::string ranking_url_for(const cli_options& o, const outbox_store* outbox) {
  if (o.ranking_url_given) return o.ranking_url;
  if (outbox) {
    if (const auto set = outbox->address()) return *set;
  }
  return built_in_ranking_url();
}

std::unique_ptr<online_ranking> make_desktop_online(online_options options,
                                                    std::unique_ptr<outbox_store> outbox,
                                                    std::shared_ptr<data_folder> folder,
                                                    std::function<void(const std::string&)> log) {
#ifndef ALIFTAXI_ONLINE_DESKTOP
  (void)options, (void)outbox, (void)folder, (void)log;
  return nullptr;
#else
  return std::make_unique<online_ranking>(std::move(options), std::move(outbox),
                                          make_curl_transport(),
                                          make_sodium_identity(std::move(folder)), std::move(log));
#endif
}

}  // namespace engine
