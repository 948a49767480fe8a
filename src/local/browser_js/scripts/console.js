(function () {
  var capture = window.__olvyConsole;
  if (capture) return JSON.stringify({ ok: true, entries: capture.buf.splice(0, capture.buf.length) });
  capture = { buf: [] };
  function record(level, text) {
    capture.buf.push({ level: level, text: String(text).slice(0, 500) });
    while (capture.buf.length > 200) capture.buf.shift();
  }
  function piece(arg) {
    if (typeof arg === 'string') return arg;
    var json;
    try {
      json = JSON.stringify(arg);
    } catch (e) {
      json = undefined;
    }
    return json === undefined ? String(arg) : json;
  }
  ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
    var own = console[level];
    console[level] = function () {
      try {
        var pieces = [];
        for (var i = 0; i < arguments.length; i++) pieces.push(piece(arguments[i]));
        record(level, pieces.join(' '));
      } catch (e) {}
      if (typeof own === 'function') return own.apply(console, arguments);
    };
  });
  window.addEventListener('error', function (event) {
    try {
      record('error', (event.message || 'error') + ' (' + (event.filename || '') + ':' + (event.lineno || 0) + ')');
    } catch (e) {}
  });
  window.addEventListener('unhandledrejection', function (event) {
    try {
      record('error', 'Unhandled rejection: ' + String(event.reason).slice(0, 300));
    } catch (e) {}
  });
  window.__olvyConsole = capture;
  return JSON.stringify({
    ok: true,
    entries: [],
    note: 'console capture just started on this page — only messages from now on are recorded; act, then read again'
  });
})()
