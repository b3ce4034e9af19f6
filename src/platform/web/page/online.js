// Runs inside aliftaxi.js before the game starts: the online ranking board's
// browser side. Calls to the service go through fetch(); the install's
// identity is an Ed25519 key pair made by WebCrypto as
// non-extractable and kept as the CryptoKey objects themselves in an
// IndexedDB database of its own. The secret key never reaches a script, the
// game's memory or a file; it can only sign, while the page is open.
// Clearing the site's data clears it with the saved progress.
(function () {
  var DB = 'aliftaxi-identity', STORE = 'keys', ID = 'install';
  var me = { publicKey: '', failed: false, making: false, pair: null };

  function open() {
    return new Promise(function (resolve, reject) {
      var req = indexedDB.open(DB, 1);
      req.onupgradeneeded = function () { req.result.createObjectStore(STORE); };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { reject(req.error); };
    });
  }
  function run(mode, act) {
    return open().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(STORE, mode);
        var req = act(tx.objectStore(STORE));
        tx.oncomplete = function () { db.close(); resolve(req && req.result); };
        tx.onerror = tx.onabort = function () { db.close(); reject(tx.error); };
      });
    });
  }
  function base64(buffer) {
    var bytes = new Uint8Array(buffer), text = '';
    for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }
  function take(kept) {
    if (!kept || !kept.privateKey || !kept.publicKey) return;
    me.pair = kept;
    me.publicKey = kept.publicKeyRaw;
  }

  me.make = function () {
    if (me.making || me.publicKey || me.failed) return;
    if (!(globalThis.crypto && crypto.subtle)) { me.failed = true; return; }
    me.making = true;
    crypto.subtle.generateKey({ name: 'Ed25519' }, false, ['sign', 'verify'])
      .then(function (pair) {
        return crypto.subtle.exportKey('raw', pair.publicKey).then(function (raw) {
          var kept = { privateKey: pair.privateKey, publicKey: pair.publicKey, publicKeyRaw: base64(raw) };
          return run('readwrite', function (s) { return s.put(kept, ID); }).then(function () { take(kept); });
        });
      })
      .catch(function (e) {
        console.warn('aliftaxi: no key for the online board (' + (e && e.name || e) + ')');
        me.failed = !(e && e.name === 'QuotaExceededError');
      })
      .then(function () { me.making = false; });
  };
  me.sign = function (data) {
    if (!me.pair) return Promise.reject(new Error('no key'));
    return crypto.subtle.sign({ name: 'Ed25519' }, me.pair.privateKey, data).then(base64);
  };
  me.forget = function () {
    me.pair = null;
    me.publicKey = '';
    run('readwrite', function (s) { return s.delete(ID); }).catch(function () {});
  };
  Module['aliftaxiIdentity'] = me;
  Module['aliftaxiSign'] = function (id, data) {
    var give = function (sig) { Module.ccall('aliftaxi_signed', null, ['number', 'string'], [id, sig]); };
    me.sign(data).then(give, function () { give(''); });
  };

  // One call to the service: no cookies, no cache, no redirects, 15 s at
  // most. The answer, or why there is none (status 0), goes to the game.
  Module['aliftaxiFetch'] = function (id, url, method, headers, body) {
    var init = { method: method, headers: JSON.parse(headers), cache: 'no-store', credentials: 'omit',
                 redirect: 'error' };
    if (body.length > 0) init.body = body;
    var stop = new AbortController();
    var timer = setTimeout(function () { stop.abort(); }, 15000);
    init.signal = stop.signal;
    var done = function (status, text, retry, error) {
      clearTimeout(timer);
      Module.ccall('aliftaxi_fetch_done', null, ['number', 'number', 'string', 'number', 'string'],
                   [id, status, text, retry, error]);
    };
    fetch(url, init)
      .then(function (r) {
        return r.text().then(function (text) {
          // Seconds; an HTTP date is left to the sender's own backoff.
          var after = r.headers.get('Retry-After');
          done(r.status, text, after !== null && /^\d+$/.test(after.trim()) ? Number(after) : -1, '');
        });
      })
      .catch(function (e) {
        done(0, '', -1, e && e.name === 'AbortError' ? 'no answer in 15 s' : String((e && e.message) || e));
      });
  };

  // Read before main(), so a kept key is there at the first send; it starts
  // while the wasm still compiles.
  Module['preInit'] = Module['preInit'] || [];
  Module['preInit'].push(function () {
    if (typeof indexedDB === 'undefined') return;
    addRunDependency('aliftaxi-identity');
    run('readonly', function (s) { return s.get(ID); })
      .then(take, function (e) { console.warn('aliftaxi: the online key could not be read (' + e + ')'); })
      .then(function () { removeRunDependency('aliftaxi-identity'); });
  });
})();
