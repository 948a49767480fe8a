function __olvyFind(ref, sel, txt) {
  var el = null;
  if (ref) el = __olvyByRef(ref);
  if (!el && sel) el = document.querySelector(sel);
  if (!el && txt) {
    var want = String(txt).trim().toLowerCase();
    var candidates = document.querySelectorAll('a, button, [role=button], [role=link], [role=tab], ' +
      '[role=option], input[type=submit], input[type=button], label, summary');
    var bestLength = 0;
    for (var i = 0; i < candidates.length; i++) {
      var candidate = candidates[i];
      var text = String(candidate.innerText || candidate.value || '').trim().toLowerCase();
      if (!text) continue;
      var box = candidate.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      if (text.indexOf(want) >= 0 && (!el || text.length < bestLength)) {
        el = candidate;
        bestLength = text.length;
      }
    }
  }
  return el;
}
function __olvyMissError(ref) {
  return ref
    ? 'no element matched — that ref may be stale (refs reset when the page navigates); read_web_page again'
    : 'no element matched';
}
function __olvyDescribe(el) {
  var label = el.innerText || el.value || el.getAttribute('aria-label') ||
    el.getAttribute('title') || el.getAttribute('name') || '';
  var box = el.getBoundingClientRect();
  return {
    label: String(label).trim().slice(0, 80),
    role: String(el.getAttribute('role') || '').toLowerCase(),
    tag: el.localName,
    type: String(el.type || '').toLowerCase(),
    rect: [Math.round(box.left), Math.round(box.top), Math.round(box.width), Math.round(box.height)]
  };
}
