(function () {
$SENSITIVE_FIELD_LIBRARY$
  var keys = $KEYS$;
  if (!keys || !keys.length) return JSON.stringify({ ok: false, error: 'give at least one key to press' });
  var NAMED = {
    enter: ['Enter', 'Enter', 13], tab: ['Tab', 'Tab', 9], escape: ['Escape', 'Escape', 27],
    esc: ['Escape', 'Escape', 27], backspace: ['Backspace', 'Backspace', 8], delete: ['Delete', 'Delete', 46],
    arrowup: ['ArrowUp', 'ArrowUp', 38], up: ['ArrowUp', 'ArrowUp', 38],
    arrowdown: ['ArrowDown', 'ArrowDown', 40], down: ['ArrowDown', 'ArrowDown', 40],
    arrowleft: ['ArrowLeft', 'ArrowLeft', 37], left: ['ArrowLeft', 'ArrowLeft', 37],
    arrowright: ['ArrowRight', 'ArrowRight', 39], right: ['ArrowRight', 'ArrowRight', 39],
    home: ['Home', 'Home', 36], end: ['End', 'End', 35], pageup: ['PageUp', 'PageUp', 33],
    pagedown: ['PageDown', 'PageDown', 34], space: [' ', 'Space', 32]
  };
  for (var f = 1; f <= 12; f++) NAMED['f' + f] = ['F' + f, 'F' + f, 111 + f];
  var RELOAD = ['f5', 'ctrl+r', 'cmd+r', 'meta+r', 'command+r', 'control+r', 'ctrl+f5', 'cmd+shift+r', 'ctrl+shift+r'];
  function characters(text) {
    return Array.from ? Array.from(text).length : text.length;
  }
  function press(spec) {
    if (RELOAD.indexOf(spec.toLowerCase().replace(/\s+/g, '')) >= 0) {
      setTimeout(function () {
        location.reload();
      }, 0);
      return { key: spec, ok: true, reloaded: true };
    }
    var parts = spec.split('+');
    var name = parts[parts.length - 1];
    var shift = false;
    var ctrl = false;
    var alt = false;
    var meta = false;
    for (var m = 0; m < parts.length - 1; m++) {
      var modifier = parts[m].toLowerCase();
      if (modifier === 'shift') shift = true;
      else if (modifier === 'ctrl' || modifier === 'control') ctrl = true;
      else if (modifier === 'alt' || modifier === 'option') alt = true;
      else if (modifier === 'meta' || modifier === 'cmd' || modifier === 'command') meta = true;
    }
    var key;
    var code;
    var keyCode;
    var lower = name.toLowerCase();
    if (Object.prototype.hasOwnProperty.call(NAMED, lower)) {
      key = NAMED[lower][0];
      code = NAMED[lower][1];
      keyCode = NAMED[lower][2];
    } else if (characters(name) === 1) {
      key = name;
      code = 'Key' + name.toUpperCase();
      keyCode = name.toUpperCase().charCodeAt(0);
    } else {
      return { key: spec, ok: false, error: 'unknown key' };
    }
    var target = document.activeElement || document.body;
    var printable = characters(key) === 1 && !ctrl && !meta && !alt;
    if (printable) {
      var reason = __olvySensitive(target);
      if (reason) {
        return {
          key: spec,
          ok: false,
          error: 'refused: typing into ' + reason + ' — credentials and payment details are the user\'s to enter'
        };
      }
    }
    var data = {
      bubbles: true, cancelable: true, key: key, code: code, keyCode: keyCode, which: keyCode,
      shiftKey: shift, ctrlKey: ctrl, altKey: alt, metaKey: meta
    };
    target.dispatchEvent(new KeyboardEvent('keydown', data));
    if (printable) {
      target.dispatchEvent(new KeyboardEvent('keypress', data));
      try {
        document.execCommand('insertText', false, key);
      } catch (e) {}
    }
    target.dispatchEvent(new KeyboardEvent('keyup', data));
    return { key: spec, ok: true };
  }
  var reports = [];
  var allOk = true;
  for (var i = 0; i < keys.length; i++) {
    var report = press(String(keys[i]));
    if (!report.ok) allOk = false;
    reports.push(report);
  }
  return JSON.stringify({
    ok: allOk,
    keys: reports,
    note: 'synthetic key events — a control that only accepts trusted input may ignore them; for filling fields use fill_web_form'
  });
})()
