// The page's side of the engine: scaling the canvas to the window (the mouse stays exact because
// the browser's SDL reads positions relative to the canvas's drawn size), full screen, the
// "click to start" that lets the browser play sound, and the saved files kept in IndexedDB.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var scaleChoice = document.getElementById('scale');
  // The game runs in /game (its package); every file it writes (in its folder, or its saves
  // under the data folder in the home folder) is also kept under /persist, at the same path
  // below it, which lives in IndexedDB, and laid over the file system at the next start.
  var gameFolder = '/' + (window.advGame || 'game'), keptFolder = '/persist';

  function fitCanvas() {
    if (!canvas.width || !canvas.height) return;
    var sx = window.innerWidth / canvas.width, sy = window.innerHeight / canvas.height;
    var s = Math.min(sx, sy);
    if (scaleChoice.value === 'integer') s = Math.max(1, Math.floor(s));
    canvas.style.width = Math.floor(canvas.width * s) + 'px';
    canvas.style.height = Math.floor(canvas.height * s) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  // Function keys belong to the game (the demo saves with F5, loads with F9): the browser does
  // not reload or open its tools on them while the page has the focus. F11 stays the browser's
  // full screen.
  window.addEventListener('keydown', function (e) {
    if (/^F([1-9]|10|12)$/.test(e.key)) e.preventDefault();
  }, true);
  scaleChoice.addEventListener('change', fitCanvas);
  document.getElementById('full').addEventListener('click', function () {
    (document.getElementById('stage').requestFullscreen || function () {}).call(
      document.getElementById('stage'));
  });

  function copyTree(from, to) {
    FS.readdir(from).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var a = from + '/' + name, b = (to === '/' ? '' : to) + '/' + name;
      if (FS.isDir(FS.stat(a).mode)) {
        FS.mkdirTree(b);
        copyTree(a, b);
      } else {
        FS.writeFile(b, FS.readFile(a));
      }
    });
  }

  // Files written by the game go to IndexedDB after each write (the engine calls this with the
  // path relative to the game's folder, or absolute).
  function fileWritten(path) {
    var from = PATH.normalize(path.charAt(0) === '/' ? path : FS.cwd() + '/' + path);
    if (from.indexOf(keptFolder + '/') === 0 || from.indexOf('/tmp/') === 0) return;
    var to = keptFolder + from;
    try {
      FS.mkdirTree(to.substring(0, to.lastIndexOf('/')));
      FS.writeFile(to, FS.readFile(from));
    } catch (e) {
      console.warn('cannot keep ' + from + ': ' + e);
      return;
    }
    syncFiles();
  }
  var syncing = false, again = false;
  function syncFiles() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('saving files failed: ' + err);
      if (again) { again = false; syncFiles(); }
    });
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: [gameFolder],
    noInitialRun: true,
    print: function (text) { console.log(text); (Module.output = Module.output || []).push(text); },
    printErr: function (text) { console.warn(text); },
    syncFiles: syncFiles,
    fileWritten: fileWritten,
    onEngineExit: function (status) { Module.exitStatus = status; document.title += ' (ended)'; },
    preRun: [function () {
      // The game's folder is overlaid by IndexedDB for the files it writes.
      Module.addRunDependency('idbfs');
      FS.mkdirTree(keptFolder);
      FS.mount(IDBFS, {}, keptFolder);
      FS.syncfs(true, function (err) {
        if (err) console.warn('reading saved files failed: ' + err);
        Module.removeRunDependency('idbfs');
      });
    }],
    // The engine draws "click to start" and waits for the player's click or key (browsers
    // keep sound off until then); ?autostart skips the wait (tests).
    autostart: new URLSearchParams(location.search).has('autostart'),
    onEngineStart: function () { Module.started = performance.now(); },
    onRuntimeInitialized: function () {
      try { copyTree(keptFolder, '/'); } catch (e) { console.warn('kept files: ' + e); }
      var args = new URLSearchParams(location.search).getAll('arg');
      Module.callMain(args.length ? args : Module.arguments);
      new ResizeObserver(fitCanvas).observe(canvas);
      fitCanvas();
      canvas.focus();
    },
  };
  var load = function (src) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;
    document.body.appendChild(s);
  };
  load('game.data.js');
  load('advengine.js');
})();
