// A presenter and an audio device that do nothing, for headless runs.
#pragma once

#include <memory>

#include "platform/runtime/audio_device.h"
#include "platform/runtime/presenter.h"

namespace engine {

std::unique_ptr<presenter> make_null_presenter();
std::unique_ptr<audio_device> make_null_audio();

}  // namespace engine
