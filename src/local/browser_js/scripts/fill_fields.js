(function () {
$SENSITIVE_FIELD_LIBRARY$
$REF_LIBRARY$
  var fields = $FIELDS$;
  var ENDING = ' — credentials and payment details are the user\'s to enter';
  function isField(el) {
    return el.localName === 'input' || el.localName === 'textarea' || el.localName === 'select';
  }
  function fill(el, value, target) {
    if (!isField(el) && !el.isContentEditable) {
      var inner = el.querySelector('input, textarea, select, [contenteditable="true"], [contenteditable=""]');
      if (inner) el = inner;
    }
    var reason = __olvySensitive(el);
    if (reason) return { selector: target, ok: false, error: 'refused: ' + reason + ENDING };
    if (!isField(el) && el.isContentEditable) {
      el.focus();
      try {
        document.execCommand('selectAll', false, null);
      } catch (e) {}
      var inserted = false;
      try {
        inserted = document.execCommand('insertText', false, String(value));
      } catch (e) {
        inserted = false;
      }
      if (!inserted) el.textContent = String(value);
      el.dispatchEvent(new Event('input', { bubbles: true }));
      return { selector: target, ok: true, kind: 'contenteditable' };
    }
    if (!isField(el)) {
      return {
        selector: target,
        ok: false,
        error: 'not a text field (a ' + el.localName + ' custom control) — click it, then type with press_page_keys'
      };
    }
    var type = String(el.type || '').toLowerCase();
    if (el.localName === 'input' && (type === 'checkbox' || type === 'radio')) {
      var want = value === 'true' || value === true;
      el.checked = want;
      el.dispatchEvent(new Event('change', { bubbles: true }));
      var label = el.innerText || el.value || el.getAttribute('aria-label') || '';
      return {
        selector: target,
        ok: el.checked === want,
        kind: type,
        want: want,
        checked: el.checked,
        label: String(label).trim().slice(0, 80),
        role: String(el.getAttribute('role') || '').toLowerCase(),
        tag: el.localName
      };
    }
    var prototype = el.localName === 'textarea' ? HTMLTextAreaElement.prototype
      : el.localName === 'select' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    var descriptor = Object.getOwnPropertyDescriptor(prototype, 'value');
    if (descriptor && descriptor.set) descriptor.set.call(el, value);
    else el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
    return { selector: target, ok: true };
  }
  var results = [];
  for (var i = 0; i < fields.length; i++) {
    var field = fields[i] || {};
    var target = field.ref || field.selector || '(no target)';
    var el = null;
    if (field.ref) el = __olvyByRef(field.ref);
    if (!el && field.selector) el = document.querySelector(field.selector);
    if (!el) {
      results.push({
        selector: target,
        ok: false,
        error: field.ref && !field.selector ? 'not found — that ref may be stale; read_web_page again' : 'not found'
      });
      continue;
    }
    try {
      results.push(fill(el, field.value, target));
    } catch (e) {
      var message = e && e.message !== undefined ? e.message : e;
      results.push({ selector: target, ok: false, error: String(message).slice(0, 200) });
    }
  }
  return JSON.stringify(results);
})()
