(function () {
  var ref = $REF$;
  var selector = $SELECTOR$;
  var txt = $TEXT$;
  var el = null;
  var store = window.__olvyRefStore;
  if (ref && store && Object.prototype.hasOwnProperty.call(store.byRef, ref)) {
    var stored = store.byRef[ref];
    if (stored && stored.isConnected) el = stored;
  }
  if (!el && selector) el = document.querySelector(selector);
  if (!el && txt) {
    var want = String(txt).trim().toLowerCase();
    var candidates = document.querySelectorAll('a, button, [role=button], [role=link], [role=tab], ' +
      'input[type=submit], input[type=button], label, summary');
    var bestLength = 0;
    for (var i = 0; i < candidates.length; i++) {
      var candidate = candidates[i];
      var text = String(candidate.innerText || candidate.value || '').trim().toLowerCase();
      if (!text) continue;
      var candidateBox = candidate.getBoundingClientRect();
      if (candidateBox.width === 0 && candidateBox.height === 0) continue;
      if (text.indexOf(want) >= 0 && (!el || text.length < bestLength)) {
        el = candidate;
        bestLength = text.length;
      }
    }
  }
  if (!el) return JSON.stringify({ ok: false, error: 'no element matched' });
  el.scrollIntoView({ block: 'center', inline: 'center' });
  var box = el.getBoundingClientRect();
  if (box.width === 0 && box.height === 0) return JSON.stringify({ ok: false, error: 'element is not visible' });
  return JSON.stringify({
    ok: true,
    x: Math.round(box.left + box.width / 2),
    y: Math.round(box.top + box.height / 2),
    label: String(el.innerText || el.value || el.localName).trim().slice(0, 80)
  });
})()
