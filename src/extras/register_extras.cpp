// Every class of the extras, as the scenes and the console name them.
#include "extras/register_extras.h"

#include <string>

#include "extras/achievemanager.h"
#include "extras/ads.h"
#include "extras/advertstate.h"
#include "extras/eggcracks.h"
#include "extras/pet.h"
#include "extras/petcues.h"
#include "extras/petnest.h"
#include "extras/rankboards.h"
#include "extras/rankingbutton.h"
#include "extras/rankname.h"
#include "extras/review.h"
#include "extras/sendhint.h"
#include "platform/runtime/registry.h"

namespace game {

namespace {

// Has a function of its own because the panel settings are added in a loop, which needs a named
// definition; the other classes chain straight through to build().
engine::class_info pet_class() {
  using F = foodbutttonmanager;
  // The scenes refer to the class by this exact text, spelling included, so changing it here alone
  // would break their references.
  engine::class_def<F> def("foodbutttonmanager");
  // shared() names a member of the class's state struct, field() a value the component works out
  // while running, setting() a value the scene supplies, and op() a method that can be called by
  // name.
  def.shared("food", &foodbutttonmanager_state::food)
      .shared("growth", &foodbutttonmanager_state::growth)
      .field("petfood2", &F::petfood2)
      .field("petfood", &F::petfood)
      .setting("petfoods", &F::petfoods)
      .setting("petgrowth", &F::petgrowth)
      .field("youwin", &F::youwin)
      .field("youlose", &F::youlose)
      .field("pet", &F::pet)
      .op("Food", &F::Food);
  // The stage panels pet0 .. pet12.
  for (std::size_t k = 0; k < F::stages; ++k)
    def.setting_at("pet" + std::to_string(k), &F::panels, k);
  // Built after the loop, so that all thirteen panels are part of the result.
  return def.build();
}

// Both food spawners have the same three template settings, so one function describes them: S
// supplies the member pointers and name tells the classes apart.
template <class S>
engine::class_info spawner_class(const char* name) {
  return engine::class_def<S>(name)
      .setting("obj0", &S::obj0)
      .setting("obj1", &S::obj1)
      .setting("obj2", &S::obj2)
      .build();
}

}  // namespace

// Adds the extras to the registry it is given. A new component class needs its own add here before
// a scene can name it.
void register_extras(engine::registry& r) {
  r.add(pet_class());
  // These are the two kinds that pet.cpp instantiates; registering another kind needs an
  // instantiation there too.
  r.add(spawner_class<spown2>("spown2"));
  r.add(spawner_class<spown3>("spown3"));
  // Nothing to name: its watched values are private and start() fills them from the store.
  r.add(engine::class_def<petcues>("petcues").build());
  // The scene names count from 1 and the array from 0: crack1 is cracks[0], shown from growth 25,
  // and crack3 is cracks[2], shown from 75.
  r.add(engine::class_def<eggcracks>("eggcracks")
            .setting_at("crack1", &eggcracks::cracks, 0)
            .setting_at("crack2", &eggcracks::cracks, 1)
            .setting_at("crack3", &eggcracks::cracks, 2)
            .build());
  r.add(engine::class_def<petnest>("petnest")
            .setting("nest", &petnest::nest)
            .setting("caption", &petnest::caption)
            .build());
  // The flag belongs to the shared state and not to a component, so it outlasts the drop that
  // raised it and then removed itself.
  r.add(engine::class_def<rideon2>("rideon2")
            .shared("passenger2", &rideon2_state::passenger2)
            .build());

  using A = achievemanager;
  r.add(engine::class_def<A>("achievemanager")
            .setting("winconti5UI", &A::winconti5UI)
            .setting("winconti10UI", &A::winconti10UI)
            .setting("winconti20UI", &A::winconti20UI)
            .setting("win100UI", &A::win100UI)
            .setting("win1000UI", &A::win1000UI)
            .setting("win3000UI", &A::win3000UI)
            .field("youwin", &A::youwin)
            .field("youwinconti", &A::youwinconti)
            .build());

  using V = voreladsshown;
  // _androidAdUnitId is the setting and _adUnitId only a field, because awake() overwrites the
  // second with the first.
  r.add(engine::class_def<V>("voreladsshown")
            .setting("_showAdButton", &V::_showAdButton)
            .setting("_myGameIdAndroid", &V::_myGameIdAndroid)
            .setting("_androidAdUnitId", &V::_androidAdUnitId)
            .field("_adUnitId", &V::_adUnitId)
            .setting("_testMode", &V::_testMode)
            .field("playtoken", &V::playtoken)
            .shared("playtokenad", &voreladsshown_state::playtokenad)
            .op("InitializeAds", &V::InitializeAds)
            .op("LoadAd", &V::LoadAd)
            .op("ShowAd", &V::ShowAd)
            .build());
  // The two ops are also the component's delayed calls. Both check state first: hidenote keeps the
  // note until its time is up, and reload asks for no load unless the button is marked
  // unavailable.
  r.add(engine::class_def<advertstate>("advertstate")
            .setting("button", &advertstate::button)
            .setting("note", &advertstate::note)
            .setting("notetime", &advertstate::notetime)
            .op("hidenote", &advertstate::hidenote)
            .setting("retry", &advertstate::retry)
            .field("unavailable", &advertstate::unavailable)
            .op("reload", &advertstate::reload)
            .build());
  // Has no settings, since callad shows the constant rewarded_unit.
  r.add(engine::class_def<adcall>("adcall").op("callad", &adcall::callad).build());
  r.add(engine::class_def<adset>("adset").setting("gameId", &adset::gameId).build());

  // A field, as on_enable() replaces it with the count from the store.
  r.add(engine::class_def<StoreReviewManager>("StoreReviewManager")
            .field("launchCount", &StoreReviewManager::launchCount)
            .build());
  r.add(engine::class_def<rankname>("rankname")
            .setting("label", &rankname::label)
            .setting("send", &rankname::send)
            .op("change", &rankname::change)
            .build());
  r.add(engine::class_def<rankboards>("rankboards")
            .setting("button", &rankboards::button)
            .op("open", &rankboards::open)
            .build());
  r.add(engine::class_def<sendhint>("sendhint").setting("hint", &sendhint::hint).build());
  // time is a field because start() fills it from the store; board is a compile-time constant and
  // is not exposed.
  r.add(engine::class_def<rankingbutton>("rankingbutton")
            .field("time", &rankingbutton::time)
            .op("rank", &rankingbutton::rank)
            .build());
}

}  // namespace game
