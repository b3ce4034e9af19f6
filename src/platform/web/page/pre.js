// Runs inside aliftaxi.js before the game starts: /data (saved progress, the
// ranking board, the log) is a folder kept in IndexedDB. It is read in before
// main() and written back when the game asks (after a commit that reached the
// file, after log lines) and when the page is hidden or closed.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('aliftaxi-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('aliftaxi: saved progress could not be read from the browser (' + err + '); starting afresh');
    removeRunDependency('aliftaxi-data');
  });
});

(function () {
  var saving = false, again = false;
  // The folder's files are read in one go, between two frames, so a save
  // never mixes a database file from one frame with a journal from another.
  function save() {
    if (saving) { again = true; return; }
    var mount;
    try { mount = FS.lookupPath('/data').node.mount; } catch (e) { return; }
    saving = true;
    IDBFS.getRemoteSet(mount, function (err, remote) {
      if (err) return done(err);
      IDBFS.getLocalSet(mount, function (err, local) {
        if (err) return done(err);
        IDBFS.reconcile(local, remote, done);
      });
    });
  }
  function done(err) {
    saving = false;
    if (err) console.warn('aliftaxi: progress could not be saved in the browser (' + err + ')');
    Module['aliftaxiSaves'] = (Module['aliftaxiSaves'] || 0) + (err ? 0 : 1);
    if (again) { again = false; save(); }
  }
  Module['aliftaxiSave'] = save;
  Module['aliftaxiSaving'] = function () { return saving || again; };
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') save();
  });
  addEventListener('pagehide', save);
})();
