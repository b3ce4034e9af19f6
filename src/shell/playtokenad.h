// The advert grant flag: raised by the advert controller when a rewarded
// advert was watched to the end, consumed by the first token display to run.
#pragma once

namespace game {

struct voreladsshown_state {
  bool playtokenad = false;  // tokens earned, not yet granted
};

}  // namespace game
