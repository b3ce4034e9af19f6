// The page's side of the game: the command line from the query, the loading
// bar, the canvas, and the offline copy. The game itself is aliftaxi.js.
//   ?mute          no sound (the desktop's --mute)
//   ?fps           the frame rate in a corner
//   ?scene=NAME    start in another scene; ?seed=N the random seed
//   ?ranking=URL   the online ranking service (the desktop's --ranking-url)
//   ?test          window.aliftaxi answers console lines, for the browser tests
//   ?record        (with ?test) the session is recorded, as the desktop's --record
'use strict';
(function () {
  const query = new URLSearchParams(location.search);
  const args = [];
  if (query.has('mute')) args.push('--mute');
  if (query.has('fps')) args.push('--fps');
  for (const name of ['scene', 'seed']) {
    if (query.get(name)) args.push('--' + name, query.get(name));
  }
  if (query.get('ranking')) args.push('--ranking-url', query.get('ranking'));
  const recordingFile = '/tmp/session.rec';
  if (query.has('test') && query.has('record')) args.push('--record', recordingFile);

  const loading = document.getElementById('loading');
  const status = document.getElementById('status');
  const fill = document.getElementById('fill');
  const sizes = (self.aliftaxiSite && self.aliftaxiSite.sizes) || {};
  // The wasm and the asset package carry their contents' hash in their names.
  const hashed = (self.aliftaxiSite && self.aliftaxiSite.hashed) || {};
  const named = (file) => hashed[file] || file;
  const total = (sizes['aliftaxi.wasm'] || 0) + (sizes['aliftaxi.data'] || 0);
  let wasmLoaded = 0;
  let dataLoaded = 0;
  function showProgress() {
    if (!total) return;
    fill.style.width = Math.min(100, (100 * (wasmLoaded + dataLoaded)) / total).toFixed(1) + '%';
  }
  function fail(text) {
    loading.style.display = '';
    loading.classList.add('failed');
    status.textContent = text;
  }

  // firstFrame: ms from navigation start; frames: gaps between animation
  // frames; work: the game's own time in each.
  const timing = { firstFrame: null, frames: [], work: [] };
  let lastFrame = null;
  function countFrame() {
    // The page's own timing: the gap between animation frames while the game runs.
    const now = performance.now();
    if (lastFrame !== null) timing.frames.push(now - lastFrame);
    if (timing.frames.length > 100000) timing.frames.splice(0, 50000);
    lastFrame = now;
    requestAnimationFrame(countFrame);
  }

  const canvas = document.getElementById('canvas');
  // A context menu or a page scroll would steal the game's presses.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    fail('The graphics were lost; reload the page.');
  });

  window.Module = {
    arguments: args,
    canvas: canvas,
    locateFile: (file, prefix) => (prefix || '') + named(file),
    // The wasm streams in while it compiles; its bytes are counted for the bar.
    instantiateWasm: function (imports, receive) {
      fetch(named('aliftaxi.wasm'), { credentials: 'same-origin' })
        .then((response) => {
          if (!response.ok) throw new Error('aliftaxi.wasm: ' + response.status);
          const reader = response.body.getReader();
          const counted = new ReadableStream({
            pull(controller) {
              return reader.read().then(({ done, value }) => {
                if (done) return controller.close();
                wasmLoaded += value.byteLength;
                showProgress();
                controller.enqueue(value);
              });
            },
          });
          return WebAssembly.instantiateStreaming(
            new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }), imports);
        })
        .then((result) => { performance.mark('aliftaxi-wasm'); receive(result.instance, result.module); })
        .catch((e) => fail('The game could not start: ' + e.message));
      return {};
    },
    // The asset package's loader reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        dataLoaded = Number(m[1]);
        showProgress();
      }
    },
    preRun: [() => performance.mark('aliftaxi-prerun')],
    onRuntimeInitialized: () => performance.mark('aliftaxi-runtime'),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => fail('The game stopped: ' + what),
    aliftaxiFrameTime: function (ms) {
      timing.work.push(ms);
      if (timing.work.length > 100000) timing.work.splice(0, 50000);
    },
    aliftaxiFirstFrame: function () {
      timing.firstFrame = performance.now();
      loading.style.display = 'none';
      followOrientation();
      requestAnimationFrame(countFrame);
      // The offline copy is made after the game is up, so it never slows the start.
      if ('serviceWorker' in navigator) {
        navigator.serviceWorker.register('sw.js').catch((e) => console.warn('aliftaxi: no offline copy: ' + e));
      }
    },
  };

  // Upright the page shows the "Turn your phone sideways" panel (CSS, from the
  // first paint); the game, once it runs, pauses under it and goes on when the
  // phone is turned back.
  const upright = window.matchMedia('(max-aspect-ratio: 3/4)');
  let pausedUpright = false;
  function followOrientation() {
    if (!timing.firstFrame || !Module.pauseMainLoop) return;
    if (upright.matches && !pausedUpright) {
      pausedUpright = true;
      Module.pauseMainLoop();
    } else if (!upright.matches && pausedUpright) {
      pausedUpright = false;
      Module.resumeMainLoop();
    }
  }
  upright.addEventListener('change', followOrientation);

  window.aliftaxi = { timing: timing, pausedUpright: () => pausedUpright };
  if (query.has('test')) {
    window.aliftaxi.console = (line) => Module.ccall('aliftaxi_console', 'string', ['string'], [line]);
    window.aliftaxi.saving = () => Module.aliftaxiSaving && Module.aliftaxiSaving();
    window.aliftaxi.overlay = () => Module.ccall('aliftaxi_overlay', 'number', [], []) === 1;
    // The session recorded so far (?record), base64, with the state it has
    // reached: both read between the same two frames.
    window.aliftaxi.recording = () => ({
      recording: bytesToBase64(Module.FS.readFile(recordingFile)),
      state: window.aliftaxi.console('state'),
    });
    // A recording (base64) played headless in the page: "state HEX" or
    // "error: ..." (to `until` seconds into it, as --until); replayLines()
    // the lines that state hashes.
    window.aliftaxi.replay = (b64, until = -1) => {
      const file = '/tmp/replay-in.rec';
      Module.FS.writeFile(file, Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
      try {
        return Module.ccall('aliftaxi_replay', 'string', ['string', 'number'], [file, until]);
      } finally {
        Module.FS.unlink(file);
      }
    };
    window.aliftaxi.replayLines = () => Module.FS.readFile('/tmp/replay.state', { encoding: 'utf8' });
  }

  function bytesToBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  for (const src of ['assets.js', 'aliftaxi.js']) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;  // the assets' loader first: it registers its package with Module
    script.onerror = () => fail('The game could not be loaded (' + src + ').');
    document.body.appendChild(script);
  }
})();
