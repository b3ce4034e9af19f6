// Runs inside aliftaxi.js before the game starts: /data (saved progress, the
// ranking board, the log) is a folder kept in IndexedDB. It is read in before
// main(), starting as soon as the script runs (while the wasm still compiles),
// and written back when the game asks (after a commit that reached the
// file, after log lines) and when the page is hidden or closed.
//
// A write-back takes the folder's files in one go, between two frames, so a
// database file from one frame never meets a journal from another, and it
// hands every write to IndexedDB at once: the page may be closing, with no
// later task to finish in. That needs what IndexedDB holds known beforehand:
// it is read once at the start and then follows each write-back.
//
// One tab at a time keeps the saves, as one copy of the game does on the
// desktop: the first holds a Web Lock for as long as it lives; a tab that
// finds it taken tells the game (which says so and plays on what was saved)
// and never writes back, so neither tab's progress is lost to the other.
(function () {
  var remote = null;  // what IndexedDB holds: the folder's entries and their times
  var writing = 0;
  var elsewhere = false;  // another tab holds the saves

  function mount() {
    return FS.lookupPath('/data').node.mount;
  }

  Module['preInit'] = Module['preInit'] || [];
  Module['preInit'].push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('aliftaxi-data');
    var ready = function (err) {
      if (err) console.warn('aliftaxi: saved progress could not be read from the browser (' + err + '); starting afresh');
      removeRunDependency('aliftaxi-data');
    };
    var read = function () {
      IDBFS.getRemoteSet(mount(), function (err, held) {
        if (err) return ready(err);
        remote = held;
        IDBFS.getLocalSet(mount(), function (err, local) {
          if (err) return ready(err);
          IDBFS.reconcile(held, local, ready);
        });
      });
    };
    if (!navigator.locks) return read();  // no locks to be had: as before, one tab assumed
    navigator.locks.request('aliftaxi-saves', { ifAvailable: true }, function (lock) {
      if (!lock) {
        elsewhere = true;
        ENV['ALIFTAXI_HELD_ELSEWHERE'] = '1';
      }
      read();
      if (lock) return new Promise(function () {});  // held until the page goes
    });
  });

  // Once there is progress to lose, ask the browser not to evict the site's
  // storage when it runs short of space; a refusal changes nothing and shows nothing.
  function keepStorage() {
    var storage = typeof navigator !== 'undefined' && navigator.storage;
    if (!storage || !storage.persist) return;
    storage.persisted()
      .then(function (already) { return already || storage.persist(); })
      .then(function (kept) { Module['aliftaxiStorageKept'] = !!kept; })
      .catch(function () {});
  }

  function save() {
    if (!remote || elsewhere) return;  // not read yet, IndexedDB is not to be had, or not this tab's
    IDBFS.getLocalSet(mount(), function (err, local) {
      if (err) return console.warn('aliftaxi: progress could not be saved in the browser (' + err + ')');
      var before = remote;
      var after = { type: 'remote', db: before.db, entries: {} };
      for (var path in local.entries) after.entries[path] = local.entries[path];
      remote = after;  // the next write-back starts from what this one leaves
      writing++;
      IDBFS.reconcile(local, before, function (err) {
        writing--;
        if (err) {
          console.warn('aliftaxi: progress could not be saved in the browser (' + err + ')');
          // Not known any more: read it again, then write everything that differs.
          remote = null;
          IDBFS.getRemoteSet(mount(), function (e, held) {
            if (!e) { remote = held; save(); }
          });
          return;
        }
        Module['aliftaxiSaves'] = (Module['aliftaxiSaves'] || 0) + 1;
        if (Module['aliftaxiSaves'] === 1) keepStorage();
      });
    });
  }
  Module['aliftaxiSave'] = save;
  Module['aliftaxiSaving'] = function () { return writing > 0; };
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') save();
  });
  addEventListener('pagehide', save);
})();
