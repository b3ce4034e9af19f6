// The desktop's install identity: an Ed25519 key pair from libsodium, the
// secret key kept in identity.key in the data folder (mode 0600, written
// aside and renamed, never read through a link).
#pragma once

#include <memory>

#include "platform/online/identity.h"

namespace engine {

class data_folder;

// Without a folder (progress kept in memory) the pair lives for the session.
std::unique_ptr<install_identity> make_sodium_identity(std::shared_ptr<data_folder> folder);

inline constexpr const char* identity_file = "identity.key";

}  // namespace engine
